// The way out of a proposal refused for an open product review: the
// sentence on released products and "Als eigenes Produkt anlegen" under the
// refused module and at each refused inverter, the editor opened for a new
// article with the refused one's data, and the own article proposed and
// adopted. The catalog lives in the store here, since saving reloads it.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_store.hpp"
#include "catalog/manufacturer_catalog.hpp"
#include "catalog/ui/editor_test_steps.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "design/electrical_selection.hpp"
#include "design/string_design_screen_state.hpp"
#include "design/string_design_texts.hpp"
#include "design/string_design_workspace.hpp"
#include "design/ui/battery_selection_card.hpp"
#include "design/ui/string_design_cards.hpp"
#include "design/ui/string_design_screen.hpp"
#include "design/ui/ui_application.hpp"
#include "shell/controller_model.hpp"
#include "shell/form_cards.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {
namespace {

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shipped article as the first import leaves it.
Json awaitingReview(Json article) {
    article["release"] = {{"status", "draft"}, {"reason", kUnsignedFirstImportReason}, {"revision", 1}};
    return article;
}

// The article less what an own copy may differ in.
Json withoutReleaseData(Json article) {
    article.erase("id");
    article.erase("name");
    article.erase("release");
    article["electrical"].erase("reviewed");
    return article;
}

QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root)) texts << label->text();
    }
    return texts;
}

class OwnProductOfferTest : public test::StringDesignWorkspace {
protected:
    std::unique_ptr<ControllerModel> model;
    WorkspaceController* c = nullptr;
    std::unique_ptr<StringDesignScreen> screen;
    WorkspaceModel::ListenerId listener = 0;
    // What the editor did when the test answered it.
    QString editorTitle;
    Json editorStart;
    bool saveEditor = true;

    void SetUp() override {
        test::designUiApplication();
        StringDesignWorkspace::SetUp();
        c = controller.get();
        model = std::make_unique<ControllerModel>(std::move(controller));
        listener = model->addListener([this] {
            if (screen) screen->refresh();
        });
    }
    void TearDown() override {
        if (screen && screen->state()) dispatcher->runUntil([this] { return !screen->state()->busy(); });
        model->removeListener(listener);
        screen.reset();
        model.reset();
        StringDesignWorkspace::TearDown();
    }
    void store(const Json& products) {
        for (const Json& article : products) upsertCatalogArticle(c->store(), article);
        reloadCatalogSnapshot(*c);
    }
    void open(const std::string& moduleId) {
        screen = std::make_unique<StringDesignScreen>(*model, [](int) {});
        // The editor as a planner answers it: looks, confirms the data-sheet
        // values of the copy and saves.
        screen->setDialogRunner([this](QDialog& d) {
            auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
            editorTitle = dialog.windowTitle();
            editorStart = dialog.working();
            if (!saveEditor) return static_cast<int>(QDialog::Rejected);
            EXPECT_FALSE(dialog.datasheetEditor()->reviewedBox()->isChecked());
            dialog.datasheetEditor()->reviewedBox()->click();
            dialog.trySave();
            EXPECT_EQ(test::snackText(&dialog), "");
            return dialog.result();
        });
        screen->resize(1280, 2400);
        screen->show();
        settle();
        screen->state()->selectDesignModule(moduleId);
        settle();
    }
    void run() {
        screen->runButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->state()->busy(); }));
        settle();
    }
    const Json* article(const std::string& id) { return findCatalogArticle(c->catalog(), id); }
    std::size_t productCount() { return c->catalog()["products"].size(); }
    void adoptFirstMatch() {
        ASSERT_NE(screen->resultCards(), nullptr);
        auto* tile = screen->resultCards()->findChild<CollapsibleGroup*>(QStringLiteral("proposalTile"));
        ASSERT_NE(tile, nullptr) << labelTexts(screen->resultCards()).join('\n').toStdString();
        tile->setOpen(true);
        tile->findChild<QPushButton*>(QStringLiteral("adoptProposal"))->click();
        settle();
    }
};

TEST_F(OwnProductOfferTest, ARefusedModuleBecomesAnOwnModuleThatIsAdopted) {
    const Json shipped = awaitingReview(module);
    store(Json::array({shipped, inverter, battery}));
    open("mod-400");
    // Offered under the module hint before any run is refused.
    EXPECT_TRUE(screen->ownProductOffer()->isVisibleTo(screen.get()));
    run();
    EXPECT_EQ(screen->errorHint()->text(), QStringLiteral("Produktprüfung offen."));
    ASSERT_TRUE(screen->ownProductOffer()->isVisibleTo(screen.get()));
    EXPECT_EQ(labelTexts(screen->ownProductOffer()),
              QStringList{QStringLiteral("Ein freigegebenes Produkt stammt aus einem signierten Katalog-Update oder "
                                         "ist ein eigenes Produkt.")});
    EXPECT_EQ(screen->ownProductButton()->text(), QStringLiteral("Als eigenes Produkt anlegen"));

    const std::size_t before = productCount();
    screen->ownProductButton()->click();
    settle();
    // A new article with the refused one's data, not the refused one edited.
    EXPECT_EQ(editorTitle, QStringLiteral("Produkt anlegen"));
    EXPECT_NE(editorStart["id"], "mod-400");
    EXPECT_FALSE(editorStart.contains("release"));
    EXPECT_EQ(withoutReleaseData(editorStart), withoutReleaseData(shipped));
    // Named so that the two can be told apart in every list.
    EXPECT_EQ(editorStart["name"], "Sonnwerk 400 (eigenes Produkt)");
    const std::string ownId = editorStart["id"].get<std::string>();
    ASSERT_EQ(productCount(), before + 1);
    ASSERT_NE(article("mod-400"), nullptr);
    EXPECT_EQ(*article("mod-400"), shipped);
    ASSERT_NE(article(ownId), nullptr);
    EXPECT_FALSE(article(ownId)->contains("release"));
    EXPECT_EQ((*article(ownId))["electrical"]["reviewed"], true);

    // Chosen in place of the refused module, which keeps its name.
    EXPECT_EQ(screen->moduleChoice()->currentValue(), QString::fromStdString(ownId));
    EXPECT_EQ(screen->moduleChoice()->comboBox()->currentText(), QStringLiteral("Sonnwerk 400 (eigenes Produkt)"));
    EXPECT_EQ((*article("mod-400"))["name"], "Sonnwerk 400");
    EXPECT_TRUE(screen->ownProductOffer()->isHidden());
    run();
    EXPECT_TRUE(screen->errorHint()->isHidden()) << screen->errorHint()->text().toStdString();
    adoptFirstMatch();
    EXPECT_TRUE(isElectricalSelectionCurrent(c->project()));
    EXPECT_EQ(c->project()["electrical"]["module"]["id"], ownId);
    EXPECT_NE(screen->adoptedCard(), nullptr);
}

// The test clock stands still, so both copies are made within one tick.
TEST_F(OwnProductOfferTest, ASecondOwnCopyInTheSameTickKeepsTheFirst) {
    store(Json::array({awaitingReview(module), inverter, battery}));
    open("mod-400");
    run();
    screen->ownProductButton()->click();
    settle();
    const std::string first = editorStart["id"].get<std::string>();
    const Json firstStored = *article(first);

    screen->state()->selectDesignModule("mod-400");
    settle();
    run();
    ASSERT_TRUE(screen->ownProductOffer()->isVisibleTo(screen.get()));
    screen->ownProductButton()->click();
    settle();
    const std::string second = editorStart["id"].get<std::string>();
    EXPECT_NE(second, first);
    ASSERT_NE(article(first), nullptr);
    EXPECT_EQ(*article(first), firstStored);
    ASSERT_NE(article(second), nullptr);
}

TEST_F(OwnProductOfferTest, TheOfferFollowsTheRefusalOfTheChosenModule) {
    struct Case {
        const char* name;
        Json release;
        bool offered;
    };
    const Case cases[] = {
        {"draft", {{"status", "draft"}, {"reason", "Herstellerangaben – Prüfung offen"}, {"revision", 1}}, true},
        {"blocked", {{"status", "blocked"}, {"reason", "Rückruf"}, {"revision", 1}}, false},
    };
    for (const Case& k : cases) {
        Json refused = module;
        refused["release"] = k.release;
        store(Json::array({refused, inverter, battery}));
        open("mod-400");
        run();
        EXPECT_FALSE(screen->errorHint()->isHidden()) << k.name;
        EXPECT_EQ(screen->ownProductOffer()->isVisibleTo(screen.get()), k.offered) << k.name;
        screen.reset();
    }

    // Cancelled: nothing stored, the refused module stays chosen and offered.
    store(Json::array({awaitingReview(module)}));
    const std::size_t before = productCount();
    saveEditor = false;
    open("mod-400");
    run();
    screen->ownProductButton()->click();
    settle();
    EXPECT_EQ(editorTitle, QStringLiteral("Produkt anlegen"));
    EXPECT_EQ(productCount(), before);
    EXPECT_EQ(screen->state()->moduleId(), "mod-400");
    EXPECT_TRUE(screen->ownProductOffer()->isVisibleTo(screen.get()));

    // Another module chosen: the refusal no longer concerns it.
    Json other = samples::moduleArticle();
    other["id"] = "mod-ok";
    store(Json::array({samples::released(other)}));
    screen->state()->selectDesignModule("mod-ok");
    settle();
    EXPECT_TRUE(screen->ownProductOffer()->isHidden());
}

TEST_F(OwnProductOfferTest, ARefusedInverterBecomesAnOwnInverterThatIsAdopted) {
    const Json shipped = awaitingReview(inverter);
    store(Json::array({module, shipped, battery}));
    open("mod-400");
    run();
    EXPECT_TRUE(screen->ownProductOffer()->isHidden());
    ASSERT_NE(screen->resultCards(), nullptr);
    auto* rejected = screen->resultCards()->findChild<QWidget*>(QStringLiteral("rejectedCard"));
    ASSERT_NE(rejected, nullptr);
    EXPECT_TRUE(labelTexts(rejected).contains(QString::fromUtf8(kOwnProductOffer)));
    // The store holds the shipped stock as well: the row of the sample inverter.
    QPushButton* create = nullptr;
    for (QWidget* row : rejected->findChildren<QWidget*>(QStringLiteral("rejectionRow"))) {
        if (row->findChild<QLabel*>(QStringLiteral("rowTitle"))->text() == QStringLiteral("Gerät a")) {
            create = row->findChild<QPushButton*>(QStringLiteral("createOwnProduct"));
        }
    }
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), QStringLiteral("Als eigenes Produkt anlegen"));

    create->click();
    settle();
    EXPECT_EQ(editorTitle, QStringLiteral("Produkt anlegen"));
    EXPECT_EQ(withoutReleaseData(editorStart), withoutReleaseData(shipped));
    EXPECT_EQ(editorStart["name"], "Gerät a (eigenes Produkt)");
    const std::string ownId = editorStart["id"].get<std::string>();
    EXPECT_EQ(*article("a"), shipped);
    ASSERT_NE(article(ownId), nullptr);

    run();
    adoptFirstMatch();
    EXPECT_TRUE(isElectricalSelectionCurrent(c->project()));
    EXPECT_EQ(c->project()["electrical"]["selected"]["inverter"]["id"], ownId);
    EXPECT_EQ(c->project()["electrical"]["selected"]["inverter"]["name"], "Gerät a (eigenes Produkt)");
}

// Module and inverter await their review; the planner makes and reviews an
// own copy of each. No "Produktprüfung offen." stays behind, and the
// proposals follow the second copy without another click.
TEST_F(OwnProductOfferTest, HintsAndProposalsFollowBothReviewedOwnCopies) {
    store(Json::array({awaitingReview(module), awaitingReview(inverter), battery}));
    open("mod-400");
    run();
    ASSERT_EQ(screen->errorHint()->text(), QStringLiteral("Produktprüfung offen."));
    screen->ownProductButton()->click();
    settle();
    // The refused module is no longer the chosen one: its refusal goes.
    EXPECT_TRUE(screen->errorHint()->isHidden()) << screen->errorHint()->text().toStdString();

    run();
    ASSERT_TRUE(screen->errorHint()->isHidden()) << screen->errorHint()->text().toStdString();
    ASSERT_NE(screen->resultCards(), nullptr);
    QPushButton* create = nullptr;
    for (QWidget* row : screen->resultCards()->findChildren<QWidget*>(QStringLiteral("rejectionRow"))) {
        if (row->findChild<QLabel*>(QStringLiteral("rowTitle"))->text() == QStringLiteral("Gerät a")) {
            create = row->findChild<QPushButton*>(QStringLiteral("createOwnProduct"));
        }
    }
    ASSERT_NE(create, nullptr);
    create->click();
    settle();
    const std::string ownInverter = editorStart["id"].get<std::string>();
    ASSERT_TRUE(dispatcher->runUntil([this] { return !screen->state()->busy(); }));
    settle();
    EXPECT_TRUE(screen->errorHint()->isHidden()) << screen->errorHint()->text().toStdString();
    const std::optional<Json>& result = screen->state()->lastResult();
    ASSERT_TRUE(result.has_value());
    bool proposed = false;
    for (const Json& match : (*result)["matches"]) proposed = proposed || match["inverter"]["id"] == ownInverter;
    EXPECT_TRUE(proposed);
    for (const Json& rejection : (*result)["rejected"]) {
        EXPECT_NE(rejection["name"], "Gerät a (eigenes Produkt)") << rejection["reason"];
    }
    // Nothing changed since: no further run.
    EXPECT_FALSE(screen->state()->outcomeBehindCatalog());
}

// An own copy of a battery never passes the pair check, which asks for the
// central release: the card offers none, and says how the plan goes on.
TEST_F(OwnProductOfferTest, TheShippedBatteryIsOfferedNoOwnCopy) {
    const Json shipped = awaitingReview(battery);
    store(Json::array({module, inverter, shipped}));
    open("mod-400");
    BatterySelectionCard* card = screen->batteryCard();
    test::choose(card->inverterChoice(), QString::fromStdString(inverter["id"].get<std::string>()));
    test::choose(card->batteryChoice(), QString::fromStdString(shipped["id"].get<std::string>()));
    settle();
    EXPECT_TRUE(card->findChildren<QPushButton*>(QStringLiteral("createOwnProduct")).isEmpty());
    EXPECT_FALSE(card->useButton()->isVisibleTo(screen.get()));
    EXPECT_TRUE(card->guidance()->text().contains(QStringLiteral("nicht für eigene Produkte")))
        << card->guidance()->text().toStdString();
}

TEST(OwnProductOfferCards, OnlyRowsRefusedForTheOpenReviewOfferAnOwnProduct) {
    test::designUiApplication();
    const Json result = parseJson(R"({"matches": [], "rejected": [
        {"name": "Gerät a", "reason": "Produktprüfung offen."},
        {"name": "Gerät b", "reason": "Phasenanzahl passt nicht."},
        {"name": "Gerät c", "reason": "Produktprüfung offen."}]})");
    std::vector<std::string> asked;
    std::unique_ptr<QWidget> cards(
        buildResultCards(result, {}, [&](const std::string& name) { asked.push_back(name); }, nullptr));
    QList<QLabel*> offers = cards->findChildren<QLabel*>(QStringLiteral("ownProductOffer"));
    EXPECT_EQ(offers.size(), 1);
    const QList<QPushButton*> buttons = cards->findChildren<QPushButton*>(QStringLiteral("createOwnProduct"));
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    EXPECT_EQ(asked, std::vector<std::string>{"Gerät c"});

    // Without a handler the cards stay as they were.
    std::unique_ptr<QWidget> plain(buildResultCards(result, {}));
    EXPECT_TRUE(plain->findChildren<QLabel*>(QStringLiteral("ownProductOffer")).isEmpty());
    EXPECT_TRUE(plain->findChildren<QPushButton*>(QStringLiteral("createOwnProduct")).isEmpty());
}

}  // namespace
}  // namespace vantero
