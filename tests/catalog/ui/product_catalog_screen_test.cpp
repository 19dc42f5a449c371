// "Produkte & Preise" offscreen on a started workspace: the real controller
// and store, dialogs answered by the test.
#include "catalog/ui/product_catalog_screen.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_store.hpp"
#include "catalog/product_packages.hpp"
#include "catalog/ui/catalog_product_list.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "catalog/ui/product_dialogs.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "shell/controller_model.hpp"
#include "shell/cost_sections.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/said_edit.hpp"
#include "support/catalog_samples.hpp"
#include "workspace/new_project.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

#include "catalog_ui_application.hpp"
#include "editor_test_steps.hpp"

namespace vantero {
namespace {

// Called after a step whose effect arrives through posted events, such as a resize, a new screen
// or an undo. Three rounds also catch events posted while others are handled, and the middle call
// carries out pending deleteLater() requests.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The texts of the bar's labels joined by blanks, or an empty string when no bar is shown, so a
// missing notice fails a comparison and does not crash.
std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

// Types text into a number field as a user would and ends the edit.
void typeInto(GermanNumberField* field, const QString& text) {
    field->lineEdit()->setFocus();
    // With everything selected, the typed text replaces the old value and is not added to it.
    field->lineEdit()->selectAll();
    // One key event with no key code carries the whole text. finishEdit() then ends the edit,
    // which typing alone does not do.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field->lineEdit(), &press);
    field->finishEdit();
}

// Answers the next "Bitte bestätigen" with "Fortfahren".
void confirmNext() {
    // Has to be queued before the action that asks, because the confirmation blocks in its own
    // event loop; the timer fires inside that loop and clicks. If no confirmation is visible by
    // then, nothing happens.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "confirmDialog" && w->isVisible()) {
                for (QPushButton* b : w->findChildren<QPushButton*>()) {
                    if (b->text() == "Fortfahren") b->click();
                }
            }
        }
    });
}

// Opens the real catalog screen on a started workspace whose stock is extended by a module, an
// inverter and a battery. The tests count on ten products in total, so another article here
// changes their expected texts.
class CatalogScreen : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        test::ensureCatalogUiApplication();
        WorkspaceFixture::SetUp();
        start();
        // The store is used through the controller while the fixture still owns it; the move below
        // hands the controller to the model.
        const ProjectStore& store = controller->store();
        upsertCatalogArticle(store, samples::moduleArticle());
        upsertCatalogArticle(store, samples::inverterArticle());
        upsertCatalogArticle(store, samples::batteryArticle());
        // The upserts write to the store alone. Reloading brings the articles into the catalog
        // snapshot that the screen reads.
        reloadCatalogSnapshot(*controller);
        model = std::make_unique<ControllerModel>(std::move(controller));
    }
    void TearDown() override {
        // The screen refers to the model and goes before it. The model may go only after a running
        // save has ended.
        screen.reset();
        if (model && c().saveRunning()) {
            EXPECT_TRUE(dispatcher->runUntil([&] { return !c().saveRunning(); }));
        }
        model.reset();
    }
    WorkspaceController& c() { return *model->workspaceController(); }
    ProductCatalogScreen& open(int width = 1280) {
        // The new screen is built before the assignment destroys the old one. A test that needs
        // the old screen gone first, for instance to look at the restored view state, resets it
        // beforehand.
        screen = std::make_unique<ProductCatalogScreen>(*model, [](int) {});
        screen->resize(width, 900);
        screen->show();
        settle();
        return *screen;
    }
    // The position in the screen's current product list, as its methods expect it. Deleting or
    // reloading can shift it, so look it up right before use. An unknown id fails the test and
    // returns 0, so the test goes on with the first product.
    std::size_t indexOf(const std::string& id) {
        const Json& products = screen->searchModel().products();
        for (std::size_t k = 0; k < products.size(); ++k) {
            if (products[k]["id"] == id) return k;
        }
        ADD_FAILURE() << id;
        return 0;
    }
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<ProductCatalogScreen> screen;
};

TEST_F(CatalogScreen, MainPathFilterCompareAddAndAdoptCosts) {
    ProductCatalogScreen& s = open();
    EXPECT_EQ(s.countLine()->text(), "10 von 10 Produkten");
    s.categoryChoice()->setCurrentValue("inverter");
    // Setting a combo box from code does not emit activated(), the signal of a user's choice, so
    // it is emitted by hand.
    s.categoryChoice()->comboBox()->activated(s.categoryChoice()->comboBox()->currentIndex());
    EXPECT_EQ(s.countLine()->text(), "3 von 10 Produkten");
    // The first entry lifts the category filter, so that the search below runs over the ten
    // products again.
    s.categoryChoice()->comboBox()->setCurrentIndex(0);
    s.categoryChoice()->comboBox()->activated(0);

    s.searchField()->setFocus();
    s.searchField()->setText("HX-10");
    EXPECT_EQ(s.countLine()->text(), "1 von 10 Produkten");
    EXPECT_EQ(s.searchField()->text(), "HX-10");
    // The row's power in German, no ",000" that reads as thousands.
    ASSERT_EQ(s.productList()->rowsInView().size(), 1u);
    EXPECT_TRUE(s.productList()->rowsInView()[0]->summary->text().startsWith("HX-10 · 10 kW AC · "))
        << s.productList()->rowsInView()[0]->summary->text().toStdString();
    s.searchField()->setText("");

    // Tick two rows in view and compare them.
    std::vector<CatalogProductRow*> rows = s.productList()->rowsInView();
    ASSERT_GE(rows.size(), 3u);
    rows[0]->compare->click();
    // One ticked product is not enough for a comparison; the button needs two.
    EXPECT_FALSE(s.compareButton()->isEnabled());
    EXPECT_EQ(s.compareButton()->text(), "1 Produkt vergleichen");
    rows[1]->compare->click();
    EXPECT_TRUE(s.compareButton()->isEnabled());
    int columns = 0;
    s.setDialogRunner([&](QDialog& d) {
        auto& comparison = dynamic_cast<ProductComparisonDialog&>(d);
        // The dialog exists only while the runner runs, so the count is copied out. Two products
        // give three columns, one more than the products compared.
        columns = comparison.table()->columnCount();
        return int(QDialog::Rejected);
    });
    s.compareButton()->click();
    EXPECT_EQ(columns, 3);

    // Add the module twice, then adopt.
    s.addToPositions(indexOf("mod-400"));
    // Adding the same article again makes a second line and does not raise the quantity of the
    // first.
    s.addToPositions(indexOf("mod-400"));
    ASSERT_EQ(s.positions().items.size(), 2u);
    EXPECT_TRUE(c().project().contains("catalogDraft"));
    EXPECT_TRUE(s.draftHint()->isVisibleTo(&s));
    EXPECT_TRUE(s.applyButton()->isEnabled());
    EXPECT_EQ(s.positionsTitle()->text(), "Positionen für dieses Projekt · Brutto");
    s.applyButton()->click();
    EXPECT_FALSE(c().project().contains("catalogDraft"));
    EXPECT_EQ(c().project()["offerItems"].size(), 2u);
    // The two equal lines add up to 241, so each brings 120.50.
    EXPECT_DOUBLE_EQ(readNumber(c().project()["economics"]["invest"]), 241.0);
    EXPECT_EQ(snackText(&s), "Kosten übernommen. Technische Anlagendaten separat prüfen.");
    // Adoption used up the draft, so there is nothing left to take over.
    EXPECT_FALSE(s.applyButton()->isEnabled());
}

// Null when no notice is shown or when the notice offers no action.
QPushButton* undoButton(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    return bar ? bar->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
}

// The offer of a module and an inverter for a project with a planned
// storage and typed storage and other costs: the adoption switches the
// storage off and takes both costs to 0 €, says so, and "Rückgängig" puts
// store and screen back.
TEST_F(CatalogScreen, AdoptionSaysWhatTheOfferSwitchedAndRueckgaengigPutsItBack) {
    // These edits go straight into the document, so the model is told about the change afterwards.
    Json& project = model->editableProject();
    project["battery"]["enabled"] = true;
    project["battery"]["usableKwh"] = 10.2;
    project["economics"]["investBattery"] = 7200;
    project["economics"]["investOther"] = 750;
    model->markProjectChanged(false);
    ProductCatalogScreen& s = open();
    // As the page frame does: every notification refreshes the page.
    const auto listener = model->addListener([&] { s.refresh(); });
    s.addToPositions(indexOf("mod-400"));
    s.addToPositions(indexOf("inv-10"));
    // A copy taken after both positions were added: undoing must bring back the draft too, not
    // just the costs.
    const Json before = c().project();
    struct Case {
        const char* name;
        std::function<void()> adopt;
    };
    // Two ways to adopt the same draft, from the screen's button and from the choice offered
    // before a calculation. Both must switch the same things and say so in the same words. The
    // second case can run because the undo of the first restores the draft.
    const Case cases[] = {
        {"Kosten in Projekt übernehmen", [&] { s.applyButton()->click(); }},
        {"Neue Kosten übernehmen before a calculation", [&] {
             EXPECT_TRUE(adoptCatalogDraftCosts(&s, *model, [](QDialog& d) {
                 dynamic_cast<CatalogDraftCostDialog&>(d).applyButton()->click();
                 return d.result();
             }));
         }},
    };
    for (const Case& k : cases) {
        k.adopt();
        EXPECT_EQ(c().project()["battery"]["enabled"], Json(false)) << k.name;
        EXPECT_EQ(readNumber(c().project()["economics"]["investBattery"]), 0.0) << k.name;
        EXPECT_EQ(snackText(&s),
                  "Kosten übernommen. Technische Anlagendaten separat prüfen. Batteriespeicher ausgeschaltet: das "
                  "Angebot hat keine Speicherposition. Speicherpreis 7.200 € → 0 €. Sonstige Anlagenkosten 750 € → 0 €.")
            << k.name;
        QPushButton* undo = undoButton(&s);
        ASSERT_NE(undo, nullptr) << k.name;
        EXPECT_EQ(undo->text(), "Rückgängig");
        undo->click();
        settle();
        EXPECT_EQ(canonicalJson(c().project()), canonicalJson(before)) << k.name;
        EXPECT_EQ(s.positions().items.size(), 2u) << k.name;
        EXPECT_TRUE(s.draftHint()->isVisibleTo(&s)) << k.name;
        EXPECT_TRUE(s.applyButton()->isEnabled()) << k.name;
    }
    // The listener refers to the screen, so it has to be removed before TearDown destroys that
    // screen.
    model->removeListener(listener);
}

// "Rückgängig" of an added position takes it off the screen's list too:
// the next addition stores the article once, not twice.
TEST_F(CatalogScreen, AnUndoneAdditionLeavesTheListAndIsNotStoredAgain) {
    ProductCatalogScreen& s = open();
    const auto listener = model->addListener([&] { s.refresh(); });
    s.addToPositions(indexOf("mod-400"));
    // The document with one position. It is handed to the notice below as the state to return to.
    const Json before = c().project();
    s.addToPositions(indexOf("inv-10"));
    ASSERT_EQ(c().project()["catalogDraft"]["items"].size(), 2u);
    showDocumentUndoNotice(&s, *model, before, QStringLiteral("Position hinzugefügt."));
    ASSERT_NE(undoButton(&s), nullptr);
    undoButton(&s)->click();
    settle();
    EXPECT_EQ(canonicalJson(c().project()), canonicalJson(before));
    EXPECT_EQ(s.positions().items.size(), 1u);
    // The field of the second position is gone, so the visible list followed the undo and not just
    // the document.
    EXPECT_EQ(s.quantityField(1), nullptr);
    s.addToPositions(indexOf("inv-10"));
    // Taken after the addition, because the undo before it replaced the document. Had the screen
    // kept its old list, inv-10 would now stand here twice and the size would be 3.
    const Json& items = c().project()["catalogDraft"]["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], "mod-400");
    EXPECT_EQ(items[1]["id"], "inv-10");
    EXPECT_EQ(s.positions().items.size(), 2u);
    model->removeListener(listener);
}

TEST_F(CatalogScreen, TwoColumnsFromExactly1050Pixels) {
    ProductCatalogScreen& s = open(1050);
    EXPECT_TRUE(s.twoColumns());
    // One pixel below the limit the columns fold into one, with the positions card above the
    // product list.
    s.resize(1049, 900);
    settle();
    EXPECT_FALSE(s.twoColumns());
    EXPECT_LT(s.positionsCard()->y(), s.productList()->mapTo(&s, QPoint()).y());
}

TEST_F(CatalogScreen, AFourthTickIsRefusedAndTheViewStateReturnsPerProject) {
    ProductCatalogScreen& s = open();
    for (const char* id : {"mod-400", "inv-10", "bat-9"}) s.setCompared(id, true);
    // The fourth product is refused with a notice, and the three ticked before stay in the order
    // of their ticks.
    s.setCompared("hk-wr-string-6", true);
    EXPECT_EQ(s.comparison().size(), 3u);
    EXPECT_EQ(snackText(&s), "Bis zu drei Produkte gleichzeitig vergleichen.");
    s.searchField()->setText("wandel");
    s.balconyChip()->click();
    const std::string first = c().projectId();
    // Destroying the screen means that the search text, the chip and the ticks can only come back
    // from what the controller keeps under the project's id.
    screen.reset();

    ProductCatalogScreen& again = open();
    EXPECT_EQ(again.searchField()->text(), "wandel");
    EXPECT_TRUE(again.balconyChip()->isChecked());
    EXPECT_EQ(again.comparison(), (std::vector<std::string>{"mod-400", "inv-10", "bat-9"}));
    // The restored filters are applied and not just shown: "wandel" together with the balcony chip
    // fits none of the ten products. The hint for no match appears, which is a different one from
    // that of an empty catalog.
    EXPECT_EQ(again.countLine()->text(), "0 von 10 Produkten");
    EXPECT_TRUE(again.noMatchHint()->isVisibleTo(&again));
    EXPECT_EQ(c().catalogViewStates.count(first), 1u);
}

TEST_F(CatalogScreen, EmptyCatalogShowsTheStockHint) {
    // Deleted directly in the database, so the snapshot has to be reloaded before the screen can
    // see it.
    Statement(c().store().connection(), "DELETE FROM products").run();
    reloadCatalogSnapshot(c());
    ProductCatalogScreen& s = open();
    EXPECT_EQ(s.countLine()->text(), "0 von 0 Produkten");
    EXPECT_TRUE(s.emptyHint()->isVisibleTo(&s));
    EXPECT_TRUE(s.loadStockButton()->isVisibleTo(&s));
    // With no products at all, the hint about the filters would mislead, so the offer to load the
    // stock stands alone.
    EXPECT_FALSE(s.noMatchHint()->isVisibleTo(&s));
}

TEST_F(CatalogScreen, BasisSwitchKeepsPositionsAndRefusesMixing) {
    ProductCatalogScreen& s = open();
    s.addToPositions(indexOf("inv-10"));
    // Switches the catalog and leaves the project alone: the position keeps its gross basis and
    // its price of 2400.
    s.choosePriceBasis("net");
    EXPECT_EQ(c().catalog()["priceBasis"], "net");
    EXPECT_EQ(s.positions().priceBasis, "gross");
    EXPECT_EQ(s.positions().items[0]["price"], 2400);
    s.addToPositions(indexOf("mod-400"));
    EXPECT_EQ(snackText(&s), "Projekt und Katalog haben verschiedene Preisbasen. Positionen zuerst entfernen.");
    // Removing the last position drops the draft and with it the gross basis, so the next article
    // can bring in net.
    s.removePosition(0);
    EXPECT_FALSE(c().project().contains("catalogDraft"));
    s.addToPositions(indexOf("mod-400"));
    EXPECT_EQ(s.positionsTitle()->text(), "Positionen für dieses Projekt · Netto");
}

// The positions card names the basis the project's prices stand in: the
// wizard prices a ground park net and a home gross, and the catalog (gross
// here) decides only once its first article is added.
TEST_F(CatalogScreen, PositionsTitleNamesTheProjectsPriceBasis) {
    // The titles below say something only if the catalog is gross; a net catalog would make the
    // ground park case pass for the wrong reason.
    ASSERT_EQ(c().catalog()["priceBasis"], "gross");
    const struct Case {
        const char* name;
        const char* kind;
        const char* title;
    } cases[] = {
        {"home priced gross", "home", "Positionen für dieses Projekt · Brutto"},
        {"ground park priced net", "ground", "Positionen für dieses Projekt · Netto"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The old screen goes before its project is replaced, so that it does not act on the new
        // one.
        screen.reset();
        c().replaceCurrentProject(projectTemplateForKind(c().documents(), k.kind));
        ProductCatalogScreen& s = open();
        EXPECT_EQ(s.positionsTitle()->text().toStdString(), k.title);
        // Kept when leaving and coming back with nothing added.
        screen.reset();
        EXPECT_EQ(open().positionsTitle()->text().toStdString(), k.title);
    }
    // On the net ground park, an article of the gross catalog makes the
    // positions gross: prices are never converted.
    ProductCatalogScreen& s = *screen;
    s.addToPositions(indexOf("mod-400"));
    EXPECT_EQ(s.positionsTitle()->text(), "Positionen für dieses Projekt · Brutto");
    EXPECT_EQ(c().project()["catalogDraft"]["priceBasis"], "gross");
}

TEST_F(CatalogScreen, DeletionKeepsTheFavouriteAndLeavesTheComparison) {
    ProductCatalogScreen& s = open();
    s.toggleFavorite("bat-9");
    EXPECT_EQ(setting("catalog.favorites"), "[\"bat-9\"]");
    s.setCompared("bat-9", true);
    // Queued first, since deleteProduct waits for the confirmation.
    confirmNext();
    s.deleteProduct(indexOf("bat-9"));
    // The deleted product leaves the comparison, where it could no longer be shown, while the
    // stored favourite stays, as the last check confirms.
    EXPECT_TRUE(s.comparison().empty());
    EXPECT_EQ(s.countLine()->text(), "9 von 9 Produkten");
    EXPECT_EQ(setting("catalog.favorites"), "[\"bat-9\"]");
}

TEST_F(CatalogScreen, EmptiedQuantityIsSavedAndRefusedOnAdoption) {
    ProductCatalogScreen& s = open();
    s.addToPositions(indexOf("mod-400"));
    // A null value stands for an emptied field. The quantity is removed from the stored position
    // and not replaced by 0 or 1.
    s.setPositionQuantity(0, Json());
    EXPECT_FALSE(c().project()["catalogDraft"]["items"][0].contains("quantity"));
    // Adoption is where the missing quantity is refused; the draft survives, so the user can
    // correct it.
    s.applyPositions();
    EXPECT_EQ(snackText(&s), "Menge: gültige Zahl von 0,001 bis 100.000 erforderlich.");
    EXPECT_TRUE(c().project().contains("catalogDraft"));
    s.setPositionQuantity(0, 4);
    ASSERT_NE(s.quantityField(0), nullptr);
    EXPECT_EQ(c().project()["catalogDraft"]["items"][0]["quantity"], 4);
}

TEST_F(CatalogScreen, AnEditWhileTheStorageDialogIsOpenStopsTheAdoption) {
    Json device = samples::inverterArticle();
    device["id"] = "aio-1";
    device["name"] = "Kompakt 10";
    // The built-in battery is what makes adoption ask for the storage values in a dialog of its
    // own.
    device["manufacturerSpec"] = Json{{"integratedBattery", {{"nominalKwh", 10.0}, {"usableKwh", 9.0}}}};
    upsertCatalogArticle(c().store(), device);
    reloadCatalogSnapshot(c());
    ProductCatalogScreen& s = open();
    s.addToPositions(indexOf("aio-1"));
    s.setDialogRunner([&](QDialog& d) {
        auto& storage = dynamic_cast<IntegratedStorageDialog&>(d);
        typeInto(storage.capacityField(), "8");
        typeInto(storage.powerField(), "5");
        // Changes the project while the dialog is open. The values typed in were chosen for the
        // earlier state, so accepting them must write nothing: the draft stays and no integrated
        // storage appears.
        c().setProjectField("meta.customerName", Json("Inzwischen"));
        storage.acceptButton()->click();
        return d.result();
    });
    s.applyPositions();
    EXPECT_EQ(snackText(&s), "Projekt inzwischen geändert. Kostenstand erneut wählen.");
    EXPECT_TRUE(c().project().contains("catalogDraft"));
    EXPECT_FALSE(c().project().contains("integratedStorage"));
}

TEST_F(CatalogScreen, DraftCostChoiceChecksTheRevisionAndAnOpenPrice) {
    ProductCatalogScreen& s = open();
    s.addToPositions(indexOf("mod-400"));
    // "keep" after an edit in another view.
    const DialogRunner editThenKeep = [&](QDialog& d) {
        c().setProjectField("meta.customerName", Json("Anders"));
        dynamic_cast<CatalogDraftCostDialog&>(d).keepButton()->click();
        return d.result();
    };
    // Keeping the old costs is refused as well, because they belong to the state before the edit.
    // The refusal arrives as an exception and not as a notice.
    try {
        adoptCatalogDraftCosts(&s, *model, editThenKeep);
        ADD_FAILURE() << "no refusal";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Projekt inzwischen geändert. Kostenstand erneut wählen.");
    }
    // "apply" adopts the draft.
    EXPECT_TRUE(adoptCatalogDraftCosts(&s, *model, [](QDialog& d) {
        dynamic_cast<CatalogDraftCostDialog&>(d).applyButton()->click();
        return d.result();
    }));
    EXPECT_FALSE(c().project().contains("catalogDraft"));
    // An open price disables "Neue Kosten übernehmen".
    Json project = c().project();
    Json open = samples::moduleArticle();
    open.erase("price");
    open["pricePending"] = true;
    open["quantity"] = 1;
    // The draft is set in a copy, and the dialog is built from that copy, so the controller's
    // project stays as it was.
    project["catalogDraft"] = Json{{"items", Json::array({open})}, {"priceBasis", "gross"}};
    CatalogDraftCostDialog dialog(project);
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
}

TEST_F(CatalogScreen, PackagesAreAddedSavedAndDeleted) {
    ProductCatalogScreen& s = open();
    s.addToPositions(indexOf("mod-400"));
    s.setDialogRunner([](QDialog& d) {
        auto& name = dynamic_cast<PackageNameDialog&>(d);
        // The blanks around the name are trimmed before it is stored.
        name.nameField()->setText("  Eigenes Dach  ");
        return int(QDialog::Accepted);
    });
    s.savePackageButton()->click();
    // Read from the store and not from the screen, so the package was really written.
    const Json own = loadOwnPackages(c().store());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["name"], "Eigenes Dach");
    const std::string ownId = own[0]["id"].get<std::string>();

    s.setDialogRunner([&](QDialog& d) {
        auto& packages = dynamic_cast<SystemPackagesDialog&>(d);
        // The supplied starter package has a card but no delete button, and here it cannot be
        // added. The package saved above offers both.
        EXPECT_NE(packages.card("starter:efh-6"), nullptr);
        EXPECT_EQ(packages.deleteButton("starter:efh-6"), nullptr);
        EXPECT_FALSE(packages.addButton("starter:efh-6")->isEnabled());
        EXPECT_NE(packages.deleteButton(ownId), nullptr);
        packages.addButton(ownId)->click();
        return d.result();
    });
    s.addPackage();
    // The position already there plus the single one in the package.
    EXPECT_EQ(s.positions().items.size(), 2u);
    EXPECT_EQ(c().project()["catalogDraft"]["items"].size(), 2u);
}


// The list reuses its row widgets while it scrolls: the focus goes with the
// product it stood on, and leaves the rows when that product leaves the
// view, so Enter never adds another article.
TEST_F(CatalogScreen, TheFocusScrollsWithItsProduct) {
    ProductCatalogScreen& s = open();
    CatalogProductList* list = s.productList();
    // The test scrolls by five rows, so the list needs enough products for that.
    ASSERT_GE(list->rows().size(), 8u);
    // Finds the widget that shows a product at this moment. Widgets change their product while
    // scrolling, so a pointer kept across a scroll may show another one.
    const auto rowOf = [&](int product) -> CatalogProductRow* {
        for (CatalogProductRow* row : list->rowsInView()) {
            if (row->index == product) return row;
        }
        return nullptr;
    };
    const int product = static_cast<int>(list->rows()[1]);
    // Qt reports a focus widget only in an active window.
    s.window()->activateWindow();
    rowOf(product)->add->setFocus();
    settle();
    const int yBefore = rowOf(product)->add->mapTo(list, QPoint()).y();

    // Ten pixels more than a row: the second product is now cut off at the top but still in view,
    // so it must keep the focus and move up by exactly the distance scrolled.
    list->setScrollOffset(CatalogProductList::kRowHeight + 10);
    settle();
    CatalogProductRow* row = rowOf(product);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), row->add);
    EXPECT_EQ(row->add->mapTo(list, QPoint()).y(), yBefore - CatalogProductList::kRowHeight - 10);

    // Five rows down, the second product has left the view. Its widget may now show another
    // article, so the focus goes to the list itself.
    list->setScrollOffset(5 * CatalogProductList::kRowHeight);
    settle();
    EXPECT_EQ(rowOf(product), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), list);
    const std::size_t positions = s.positions().items.size();
    // If the focus had stayed on the reused button, this key press would add whichever article
    // that button now belongs to.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_EQ(s.positions().items.size(), positions);
}

// Tab never stops on a control that deletes, in any list of the catalog
// screens: the positions' "✕", "Tracker entfernen" and "Paket löschen" are
// reached by click only, so a Space meant for the next field removes nothing.
TEST_F(CatalogScreen, TabNeverStopsOnAControlThatDeletes) {
    ProductCatalogScreen& s = open();
    s.addToPositions(indexOf("mod-400"));
    s.addToPositions(indexOf("inv-10"));
    settle();
    // Two positions are needed, so that Tab has a next quantity field to reach past the first
    // position's delete button.
    ASSERT_NE(s.quantityField(1), nullptr);
    s.setDialogRunner([](QDialog& d) {
        dynamic_cast<PackageNameDialog&>(d).nameField()->setText("Eigenes Dach");
        return int(QDialog::Accepted);
    });
    // Saves a package of the user's own, which gives the packages dialog below its one delete
    // button.
    s.savePackageButton()->click();

    // Walks by Tab from start and checks the window's delete controls on the way; "deletes" is how
    // many of them are expected. The road is returned so that a caller can check single stops.
    const auto walk = [](const char* name, QWidget* start, std::size_t deletes) {
        QWidget* window = start->window();
        const std::vector<QAbstractButton*> controls = test::deleteControlsIn(window);
        // Without this count, a search that finds no controls would let the checks below pass with
        // nothing checked.
        EXPECT_EQ(controls.size(), deletes) << name;
        for (QAbstractButton* control : controls) {
            EXPECT_TRUE(isClickOnlyDelete(control)) << name << ": " << control->text().toStdString();
        }
        // The number of widgets bounds the walk in small windows, and 160 bounds it in large ones.
        const int presses = std::min<int>(160, static_cast<int>(window->findChildren<QWidget*>().size()));
        const std::vector<QWidget*> road = test::tabRoad(start, presses);
        EXPECT_FALSE(road.empty()) << name;
        for (QWidget* w : road) {
            // The message is built only on failure. The widget is then one of the delete buttons,
            // so the cast in it succeeds.
            EXPECT_EQ(std::find(controls.begin(), controls.end(), w), controls.end())
                << name << ": Tab stopped on " << qobject_cast<QAbstractButton*>(w)->toolTip().toStdString();
        }
        return road;
    };

    // "Menge" of one position leads to "Menge" of the next, not to its "✕".
    const std::vector<QWidget*> road = walk("Produkte & Preise", s.quantityField(0)->lineEdit(), 2);
    ASSERT_FALSE(road.empty());
    EXPECT_EQ(road[0], s.quantityField(1)->lineEdit());

    ProductEditorDialog editor(samples::inverterArticle());
    editor.show();
    settle();
    // The last field of the first tracker, so that a delete button in the tab order would be met
    // early in the walk.
    GermanNumberField* lastTrackerField = editor.datasheetEditor()->valueField("tracker-0", "maxPvKw");
    ASSERT_NE(lastTrackerField, nullptr);
    walk("Produkt prüfen und bearbeiten", lastTrackerField->lineEdit(), 2);
    editor.close();

    s.setDialogRunner([&](QDialog& d) {
        auto& packages = dynamic_cast<SystemPackagesDialog&>(d);
        // The runner replaces the modal run, so the dialog has to be shown here before focus and
        // Tab work in it.
        packages.show();
        settle();
        walk("Systempakete", packages.findChild<QPushButton*>(), 1);
        return int(QDialog::Rejected);
    });
    s.addPackage();
}


// "Speicherkapazität im Projekt verwenden" takes the article's power where it
// has one: the smaller of its charge and discharge limits, since the project
// keeps one power for both. Without one the planned power stays.
TEST_F(CatalogScreen, UsingTheCapacityTakesTheArticlePower) {
    struct Case {
        const char* name;
        Json charge;
        Json discharge;
        double plannedKw;
        Json expectedKw;
        std::string replaced;  // the sentence naming a planned power replaced
    };
    // With limits of 6 and 4.5 the project gets 4.5. With charge alone it gets 3.3, and the
    // planned 7 that this replaces is named in the notice. A planned 0 is replaced without
    // mention, and without limits the planned power stays, be it 0 or 3.
    const Case cases[] = {
        {"both limits", Json(5.0), Json(5.0), 0.0, Json(5.0), ""},
        {"smaller limit", Json(6.0), Json(4.5), 0.0, Json(4.5), ""},
        {"charge only", Json(3.3), Json(), 7.0, Json(3.3), " Lade-/Entladeleistung 7,00 kW → 3,30 kW."},
        {"none, planned 0", Json(), Json(), 0.0, Json(0.0), ""},
        {"none, planned 3", Json(), Json(), 3.0, Json(3.0), ""},
    };
    for (const Case& k : cases) {
        Json article = samples::batteryArticle();
        article["id"] = "bat-power";
        article["sku"] = "ST-POWER";
        Json& limits = article["batterySpec"];
        // Both limits are removed first, so that each case has just the ones it sets. The id is
        // the same throughout, so each case overwrites the article of the one before.
        limits.erase("maxChargeKw");
        limits.erase("maxDischargeKw");
        if (!k.charge.is_null()) limits["maxChargeKw"] = k.charge;
        if (!k.discharge.is_null()) limits["maxDischargeKw"] = k.discharge;
        upsertCatalogArticle(c().store(), article);
        reloadCatalogSnapshot(c());
        // A planned storage switched off, as a new project has it.
        c().setProjectField("battery.enabled", false);
        c().setProjectField("battery.usableKwh", 0);
        c().setProjectField("battery.powerKw", k.plannedKw);

        // Taken as text before the button is pressed; the undo at the end has to lead back to
        // exactly this document.
        const std::string planned = canonicalJson(c().project());
        ProductCatalogScreen& s = open();
        s.searchField()->setText("ST-POWER");
        std::vector<CatalogProductRow*> rows = s.productList()->rowsInView();
        ASSERT_FALSE(rows.empty()) << k.name;
        ASSERT_TRUE(rows[0]->useCapacity->isVisibleTo(rows[0])) << k.name;
        rows[0]->useCapacity->click();

        // Refers to the live document, so it is read before the undo further down changes that
        // document.
        const Json& battery = c().project()["battery"];
        EXPECT_EQ(battery["enabled"], Json(true)) << k.name;
        EXPECT_TRUE(jsonEquals(battery["usableKwh"], Json(9.6))) << k.name;
        EXPECT_TRUE(jsonEquals(battery["powerKw"], k.expectedKw)) << k.name << " " << battery["powerKw"];
        EXPECT_EQ(snackText(&s),
                  "9,60 kWh übernommen. Lade-/Entladeleistung und Kompatibilität für die gewählte Kombination "
                  "prüfen." + k.replaced)
            << k.name;
        // The document the button leaves is one the autosave stores.
        scheduler.advance(kAutosaveDelay);
        ASSERT_TRUE(dispatcher->runUntil([&] { return !c().saveRunning(); })) << k.name;
        EXPECT_EQ(c().status(), kStatusSaved) << k.name;
        ASSERT_NE(undoButton(&s), nullptr) << k.name;
        // The undo is still offered after the document has been saved.
        undoButton(&s)->click();
        EXPECT_EQ(canonicalJson(c().project()), planned) << k.name;
        // Closes the screen before the next case changes the catalog and the project under it.
        screen.reset();
    }
}

}  // namespace
}  // namespace vantero
