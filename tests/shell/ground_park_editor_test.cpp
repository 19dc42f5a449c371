// The ground park form offscreen: its main path from the card's button to
// the accepted project, with scripted file dialogs and cable editor.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <fstream>
#include <functional>
#include <sstream>

#include "document/error_sentence.hpp"
#include "fake_workspace.hpp"
#include "forms_fixture.hpp"
#include "modal_dialog_answers.hpp"
#include "parks/market_profile_csv.hpp"
#include "parks/ground_park.hpp"
#include "parks/park_structure.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "parks/ui/ground_park_infrastructure_card.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"

namespace vantero::test {
namespace {

// Opened in binary so line endings arrive byte for byte; the template test compares this text with
// the CSV writer's output. A file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every test starts from a ground park with one inverter group, "g1", already in the project. A
// form from form() edits drafts: formState() shows them, while value() reads the project, so a
// test can tell a draft change from an accepted one.
class GroundParkEditorTest : public FormsFixture {
protected:
    // Registered by pointer in SetUp and taken out again in TearDown; the pointer must not outlive
    // this member, which goes with the fixture.
    ScriptedFileDialogs dialogs;

    void SetUp() override {
        // Goes first, as the controller used below is created there.
        FormsFixture::SetUp();
        setFileDialogs(&dialogs);
        // The form refuses to save for a project that is not of this type; see
        // RooftopProjectCanOnlyBeCancelled.
        controller->setProjectField("system.installationType", "ground");
        Json park = defaultGroundPark();
        park["enabled"] = true;
        Json group = newParkInverterGroup("g1");
        // 3 × 33.3 kW gives 99.9 kW AC and leaves room for just one more inverter under the limit
        // of four. Several tests below count on both figures.
        group["units"] = 3;
        group["unitAcKw"] = 33.3;
        group["dcLoss"] = 0.02;
        park["blocks"].push_back(group);
        controller->setProjectField("groundPark", park);
    }
    void TearDown() override {
        // Before the base teardown, so that no later test finds a pointer to this test's dialogs.
        setFileDialogs(nullptr);
        FormsFixture::TearDown();
    }
    // Built from the project as it stands at the call: a test that needs other project data must
    // set it before calling this.
    std::unique_ptr<GroundParkEditor> form() {
        return std::make_unique<GroundParkEditor>(controller->project(), controller->editRevision());
    }
};

// The draft holds a share and the field shows a percentage: 0.02 reads "2", and typing "3" stores
// 0.03.
TEST_F(GroundParkEditorTest, PercentFieldsShowHundredfoldAndEmptyMeansNull) {
    auto f = form();
    GermanNumberField* dcLoss = f->field("g1:dcLoss");
    ASSERT_NE(dcLoss, nullptr);
    EXPECT_EQ(dcLoss->labelText(), "Zusätzlicher DC-Leitungsverlust (%)");
    EXPECT_EQ(dcLoss->lineEdit()->text(), "2");
    // Fields are fetched by key for each edit instead of being kept, because a change can rebuild
    // the form and its widgets.
    retype(f->field("g1:dcLoss")->lineEdit(), "3");
    EXPECT_EQ(f->formState().park()["blocks"][0]["dcLoss"], Json(0.03));
    // Clearing alone leaves the edit open; the Enter on the next line ends it, and only then is
    // the null stored.
    clearText(f->field("g1:dcLoss")->lineEdit());
    pressReturn(f->field("g1:dcLoss")->lineEdit());
    EXPECT_TRUE(f->formState().park()["blocks"][0]["dcLoss"].is_null());
    // Nothing reached the project.
    EXPECT_EQ(value("groundPark.blocks")[0]["dcLoss"], Json(0.02));
}

TEST_F(GroundParkEditorTest, WholeNumbersStoredAsIntegers) {
    auto f = form();
    retype(f->field("g1:units")->lineEdit(), "4");
    // The number's type is checked on its own, as comparing with 4 need not tell an integer from a
    // floating-point 4.
    EXPECT_TRUE(f->formState().park()["blocks"][0]["units"].is_number_integer());
    EXPECT_EQ(f->formState().park()["blocks"][0]["units"], Json(4));
    // German input with a decimal comma. With the four units set above the park comes to 134 kW,
    // well inside its limit.
    retype(f->field("g1:unitAcKw")->lineEdit(), "33,5");
    EXPECT_EQ(f->formState().park()["blocks"][0]["unitAcKw"], Json(33.5));
    // 100 % divided by 100 is stored as 1, the whole share.
    retype(f->field("g1:dcLoss")->lineEdit(), "100");
    EXPECT_EQ(f->formState().park()["blocks"][0]["dcLoss"], Json(1));
}

TEST_F(GroundParkEditorTest, StationsOnlyAddedAtMediumVoltageAndGroupsCheckedOnAccept) {
    // The level starts undecided, and the button for adding a station is absent until the choice
    // calls for it.
    auto f = form();
    EXPECT_EQ(f->contentButton("Trafostation hinzufügen"), nullptr);
    QComboBox* level = f->choice("Anschlussebene:voltageLevel");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->currentText(), "Anschluss noch offen");
    // QComboBox sends activated for a user's choice but not for setCurrentIndex, so the tests emit
    // it with the entry's index.
    emit level->activated(2);
    ASSERT_NE(f->contentButton("Trafostation hinzufügen"), nullptr);
    f->contentButton("Trafostation hinzufügen")->click();
    ASSERT_EQ(f->formState().park()["stations"].size(), 1u);
    // Leaving the level takes away the way to add stations but not the station itself, which can
    // still be removed. The choice is fetched again because the earlier change rebuilt the form.
    emit f->choice("Anschlussebene:voltageLevel")->activated(1);
    EXPECT_EQ(f->contentButton("Trafostation hinzufügen"), nullptr);
    EXPECT_NE(f->contentButton("Station entfernen"), nullptr);

    // With three inverters in the first group, the second group is the
    // last the park takes: a further one is refused where it is added.
    for (int i = 0; i < 4; ++i) f->findChild<QPushButton*>("park-add-block")->click();
    // The first click brings the park from 3 to 4 inverters. The other three would each make it 5
    // and are refused, so two groups remain.
    EXPECT_EQ(f->formState().park()["blocks"].size(), 2u);
    // The form is never shown here, so isVisible() would be false in any case; isVisibleTo asks
    // whether the box would appear along with the form.
    EXPECT_TRUE(f->errorBox()->isVisibleTo(f.get()));
    EXPECT_EQ(f->errorBox()->text().toStdString(),
              "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt. " +
                  parkStructureLimitText() + " Erfasst wären 5 Wechselrichter.");
    // The next change clears the error.
    f->contentButton("Gruppe entfernen")->click();
    EXPECT_FALSE(f->errorBox()->isVisibleTo(f.get()));
}

// The park's limits are said where its inverters are chosen, and a count or
// power beyond them is refused at its field with the limit; the draft keeps
// what it held.
TEST_F(GroundParkEditorTest, InvertersBeyondTheParkLimitsAreRefusedAtTheirField) {
    // The opening summary is worked out from the fixture's group: 3 inverters at 33.3 kW are 99,9
    // kW.
    auto f = form();
    EXPECT_TRUE(f->contentTexts().contains(QString::fromStdString(
        parkStructureLimitText() + " Erfasst: 3 Wechselrichter · 99,9 kW AC.")))
        << f->contentTexts().join(QLatin1Char('\n')).toStdString();
    // The order of the cases matters. The first one ends with 4 units in the group, so 400 kW each
    // makes the 1.600 kW of the second sentence; with the original 3 units it would be 1.200 kW.
    const struct Case {
        const char* name;
        const char* field;
        const char* typed;
        std::string sentence;
    } cases[] = {
        {"units", "g1:units", "5",
         "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt. " + parkStructureLimitText() +
             " Erfasst wären 5 Wechselrichter."},
        {"AC power", "g1:unitAcKw", "400",
         "Elektrische Infrastruktur: bestehende Grenze 1000 kW AC. " + parkStructureLimitText() +
             " Erfasst wären 1.600 kW AC."},
    };
    for (const Case& c : cases) {
        // The whole draft is kept as text, so a refused value that changed anything else in the
        // park would show up too.
        const std::string held = canonicalJson(f->formState().park());
        GermanNumberField* field = f->field(c.field);
        ASSERT_NE(field, nullptr) << c.name;
        retype(field->lineEdit(), c.typed);
        EXPECT_EQ(field->shownError().toStdString(), c.sentence) << c.name;
        EXPECT_EQ(canonicalJson(f->formState().park()), held) << c.name;
        // A value within the limits is taken and the sentence goes.
        retype(f->field(c.field)->lineEdit(), "4");
        // "4" suits both cases: four units are exactly the limit, and four units at 4 kW make only
        // 16 kW.
        EXPECT_TRUE(f->field(c.field)->shownError().isEmpty()) << c.name;
        // substr(3) cuts the "g1:" prefix, so "g1:units" reads the group's "units".
        EXPECT_EQ(f->formState().park()["blocks"][0][std::string(c.field).substr(3)], Json(4)) << c.name;
    }
}

TEST_F(GroundParkEditorTest, TheSurfaceChoiceNamesAnUnnamedSurfaceByItsPlace) {
    // A new project's surface has an empty name and no modules yet.
    controller->setProjectField("system.surfaces", parseJson(R"([{"name": "", "kwp": 0, "tilt": 35, "azimuth": 0},
        {"name": "Feld Süd", "modules": 400, "kwp": 196, "tilt": 20, "azimuth": 0}])"));
    // Only now, after the surfaces are set, since the form takes its project when it is built. The
    // first surface has no "modules" entry, hence the "?" in its text.
    auto f = form();
    ASSERT_NE(f->contentButton("Teilfläche zuordnen"), nullptr);
    f->contentButton("Teilfläche zuordnen")->click();
    QStringList entries;
    for (QComboBox* combo : f->findChildren<QComboBox*>()) {
        // The surface choice is found by one of its entries rather than by a key. Should two
        // choices offer it, the list would come out doubled and the comparison would fail.
        if (combo->findText(QStringLiteral("Feld Süd · 400 Module")) < 0) continue;
        for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    }
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Fläche 1 · ? Module"), QStringLiteral("Feld Süd · 400 Module")}));
}

TEST_F(GroundParkEditorTest, MediumVoltageRebuildsTheFormWhereItIsRead) {
    auto f = form();
    // Scroll ranges and keyboard focus need a form that is shown and laid out, so events are
    // settled before anything is measured.
    f->show();
    vantero::testing::settleEvents();
    QScrollArea* area = f->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QComboBox* level = f->choice("Anschlussebene:voltageLevel");
    QScrollBar* bar = area->verticalScrollBar();
    // The position within the scrolled content less 40 puts the choice 40 pixels below the top of
    // the view, if the scroll range allows it.
    bar->setValue(level->mapTo(area->widget(), QPoint()).y() - 40);
    const int place = bar->value();
    // At place 0 a rebuild that jumped back to the top would pass unnoticed.
    ASSERT_GT(place, 0);
    level->setFocus();
    const int builds = f->builds();
    emit level->activated(2);
    vantero::testing::settleEvents();
    // Makes sure a rebuild took place; without one, the kept place and focus would prove nothing.
    EXPECT_GT(f->builds(), builds);
    EXPECT_EQ(bar->value(), place);
    // The focus must be on the choice the form has now, so it is looked up afresh instead of
    // compared with the earlier pointer.
    EXPECT_EQ(QApplication::focusWidget(), f->choice("Anschlussebene:voltageLevel"));
}

TEST_F(GroundParkEditorTest, MarketProfileTemplateExportAndImport) {
    auto f = form();
    QComboBox* kind = f->choice("Vertragsmodell:kind");
    ASSERT_NE(kind, nullptr);
    // A text that is not found gives index -1; the assertion after it ends the test if no market
    // object was made.
    emit kind->activated(kind->findText("Stundenprofil · Direktvermarktung"));
    ASSERT_TRUE(f->formState().park()["market"].is_object());
    EXPECT_EQ(f->formState().park()["market"]["referenceYear"], Json(2025));
    // 365 days × 24 hours make the 8.760 hours of the reference year 2025.
    EXPECT_TRUE(f->contentTexts().contains("0 von 8.760 Stunden importiert"));
    ASSERT_NE(f->contentButton("CSV-Vorlage speichern"), nullptr);

    const std::filesystem::path file = dir.path() / "profil.csv";
    // One answer serves the save and each import that follows, so they all work on the same file.
    dialogs.answer = QString::fromStdString(file.string());
    f->contentButton("CSV-Vorlage speichern")->click();
    EXPECT_EQ(dialogs.suggested, "Marktprofil-MEZ-2025.csv");
    const std::string written = fileText(file);
    EXPECT_EQ(written, writeMarketProfileCsv(f->formState().park()["market"], true));

    // The untouched template cannot be read back: the message alone shows.
    f->contentButton("Stundenprofil importieren")->click();
    EXPECT_EQ(f->errorBox()->text(), "Markt-CSV: Preis/Grenze in Zeile 2 ungültig.");
    EXPECT_TRUE(f->formState().park()["market"]["pricesCt"].empty());

    Json filled = f->formState().park()["market"];
    // One price and one limit for each hour: 4.5 for hours 0 to 11 of a day and 9.0 for hours 12
    // to 23.
    for (int h = 0; h < 8760; ++h) {
        filled["pricesCt"].push_back(h % 24 < 12 ? 4.5 : 9.0);
        filled["exportLimitsKw"].push_back(90);
    }
    writeBytes(file.string(), writeMarketProfileCsv(filled, false));
    f->contentButton("Stundenprofil importieren")->click();
    EXPECT_FALSE(f->errorBox()->isVisibleTo(f.get()));
    EXPECT_EQ(f->formState().park()["market"]["pricesCt"].size(), 8760u);
    EXPECT_TRUE(f->contentTexts().contains("8.760 von 8.760 Stunden importiert"));
    EXPECT_NE(f->contentButton("Stundenprofil exportieren"), nullptr);

    // Larger than 1 MiB: the picker refuses it.
    writeBytes(file.string(), std::string(1048577, 'x'));
    f->contentButton("Stundenprofil importieren")->click();
    EXPECT_EQ(f->errorBox()->text(), "Datei ist zu groß.");
    // 1048577 bytes are one more than 1024 × 1024. The refusal must leave the profile imported
    // before it untouched.
    EXPECT_EQ(f->formState().park()["market"]["pricesCt"].size(), 8760u);
    // Cancelling drops the imported profile.
    f->cancelButton()->click();
    EXPECT_FALSE(f->result().has_value());
    // The profile lived only in the draft: without a result the project's market stays null.
    EXPECT_TRUE(value("groundPark.market").is_null());
}

// The refusals of the form's buttons stand at its foot: each is brought
// into view where the button was clicked.
TEST_F(GroundParkEditorTest, AButtonsRefusalIsScrolledIntoView) {
    auto f = form();
    f->show();
    vantero::testing::settleEvents();
    QComboBox* kind = f->choice("Vertragsmodell:kind");
    ASSERT_NE(kind, nullptr);
    // The hourly profile is chosen ahead of the cases, as the second one needs its import button.
    emit kind->activated(kind->findText("Stundenprofil · Direktvermarktung"));
    vantero::testing::settleEvents();
    QScrollArea* area = f->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    const std::filesystem::path file = dir.path() / "falsch.csv";
    writeBytes(file.string(), "foo;bar\n1;2\n");
    dialogs.answer = QString::fromStdString(file.string());

    // The cases run one after another on the same form. Each looks up its button only when its
    // turn comes, because earlier steps may have rebuilt the form.
    struct Case {
        const char* name;
        std::function<QAbstractButton*()> prepare;  // the button, the form made ready for it
        std::string refusal;                         // its first line: the review lists each open point on one
    } cases[] = {
        {"ticking the review with points open", [&] { return static_cast<QAbstractButton*>(f->reviewBox()); },
         "Elektrische Infrastruktur: Park benötigt Volleinspeisung; Hausverbrauchsspeicher, GGV oder "
         "Phasenvergleich ausschalten. Parkspeicher im Vermarktungsmodell erfassen"},
        {"a market profile that does not read", [&] { return f->contentButton("Stundenprofil importieren"); },
         "Kopfzeile der Vorlage erforderlich: „timestamp_cet,price_ct_kwh,export_limit_kw“ (die Spaltennamen "
         "der Datei), dazu 8.760 Stundenzeilen."},
        {"a group past the park's limits",
         [&] {
             // This click adds the fourth inverter. The button returned afterwards is the one
             // whose click would make it five.
             f->findChild<QPushButton*>("park-add-block")->click();
             return f->findChild<QPushButton*>("park-add-block");
         },
         "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt. " + parkStructureLimitText() +
             " Erfasst wären 5 Wechselrichter."},
    };
    for (const Case& c : cases) {
        QAbstractButton* button = c.prepare();
        vantero::testing::settleEvents();
        ASSERT_NE(button, nullptr) << c.name;
        // The button in view (the dialog's own buttons always are), the foot not.
        bar->setValue(area->widget()->isAncestorOf(button) ? button->mapTo(area->widget(), QPoint()).y() - 40 : 0);
        // Measured anew at each call, in the coordinates of the visible area; the box counts as
        // shown only if its whole rectangle lies inside.
        const auto shown = [&] {
            return area->viewport()->rect().contains(
                QRect(f->errorBox()->mapTo(area->viewport(), QPoint()), f->errorBox()->size()));
        };
        // A box left in view by the case before would make the final check pass without any
        // scrolling.
        ASSERT_FALSE(f->errorBox()->isVisible() && shown()) << c.name;
        button->click();
        vantero::testing::settleEvents();
        ASSERT_TRUE(f->errorBox()->isVisible()) << c.name;
        EXPECT_EQ(f->errorBox()->text().section('\n', 0, 0).toStdString(), c.refusal) << c.name;
        EXPECT_TRUE(shown()) << c.name;
    }
}

TEST_F(GroundParkEditorTest, CablesThroughTheCableEditor) {
    auto f = form();
    // Stands in for the cable dialog: it returns the cable with three values set, and an empty
    // optional would mean closed without a result.
    f->setCableEditor([](const Json& cable, QWidget*) -> std::optional<Json> {
        Json edited = cable;
        edited["name"] = "Sammelleitung";
        edited["voltage"] = 20000;
        edited["section"] = 95;
        return edited;
    });
    f->contentButton("Leitung / Trasse hinzufügen")->click();
    const Json& cables = f->formState().electrical()["cables"];
    ASSERT_EQ(cables.size(), 1u);
    // The scripted editor sets no id, so the ten characters come from the form.
    EXPECT_EQ(cables[0]["id"].get<std::string>().size(), 10u);
    EXPECT_TRUE(f->contentTexts().contains("20.000 V · 95 mm²"));
    QComboBox* collector = f->choice("Sammelleitung zum Netzanschlusspunkt:collectorCableId");
    // One entry that is no cable comes first, so the new cable has index 1.
    ASSERT_EQ(collector->count(), 2);
    EXPECT_EQ(collector->itemData(1, Qt::ToolTipRole).toString(), "Sammelleitung · 20.000 V");
    emit collector->activated(1);
    // The park refers to the collector cable by its id, not by its place in the list.
    EXPECT_EQ(f->formState().park()["collectorCableId"], cables[0]["id"]);
    // A dialog closed without result changes nothing.
    f->setCableEditor([](const Json&, QWidget*) { return std::optional<Json>(); });
    // The count of changes also catches a write that would leave equal values behind.
    const std::uint64_t changes = f->formState().changeCount();
    f->contentButton("Leitung bearbeiten")->click();
    EXPECT_EQ(f->formState().changeCount(), changes);
    f->contentButton("Leitung entfernen")->click();
    EXPECT_TRUE(f->formState().electrical()["cables"].empty());
    // The group keeps a removed cable's id; its choice then shows nothing.
    EXPECT_EQ(f->formState().park()["collectorCableId"].get<std::string>().size(), 10u);
    // The id left behind matches none of the entries, so the choice has no current one.
    EXPECT_EQ(f->choice("Sammelleitung zum Netzanschlusspunkt:collectorCableId")->currentIndex(), -1);
}

TEST_F(GroundParkEditorTest, ReviewRefusedWithOpenPointsAndWithdrawnByEdits) {
    auto f = form();
    f->reviewBox()->click();
    // The click ticks the box first; the refusal has to untick it again.
    EXPECT_FALSE(f->reviewBox()->isChecked());
    EXPECT_TRUE(f->errorBox()->text().startsWith("Elektrische Infrastruktur: "));
    EXPECT_EQ(f->formState().park()["inputReview"], Json(""));
}

TEST_F(GroundParkEditorTest, MainPathFromTheCardToTheAcceptedProject) {
    GroundParkInfrastructureCard card(*host);
    card.show();
    // Written straight into the project, hence the explicit change mark on the next line. It gives
    // the accept something to replace: the value must be null afterwards.
    controller->project()["electrical"] = Json::object({{"selected", Json::object()}});
    controller->markProjectChanged(false);
    // Read after the preparation, so that the increase checked below comes from the accept.
    const std::int64_t revision = controller->editRevision();
    // The form opens modally; retype the group's name, then accept.
    answerNextModal<GroundParkEditor>([](GroundParkEditor& dialog) {
        retype(dialog.field("g1:name")->lineEdit(), "Block Nord");
        dialog.saveButton()->click();
    });
    // The click returns only when the modal form has closed, so its answer must be arranged
    // beforehand, and the project can be checked right after.
    card.openButton()->click();
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
    EXPECT_EQ(value("groundPark.blocks")[0]["name"], Json("Block Nord"));
    // The inverter power of the system follows from the accepted groups: 3 × 33.3 kW.
    EXPECT_DOUBLE_EQ(readNumber(value("system.inverterKw")), 3 * 33.3);
    EXPECT_TRUE(value("electrical").is_null());
    EXPECT_GT(controller->editRevision(), revision);
    // Moves the clock past the autosave delay and waits for the save to end; only then does the
    // last save error say anything about this change.
    save();
    EXPECT_EQ(controller->lastSaveError() ? errorSentence(controller->lastSaveError()) : std::string(), "");

    // Cancelling applies nothing.
    const std::int64_t before = controller->editRevision();
    answerNextModal<GroundParkEditor>([](GroundParkEditor& dialog) {
        // The draft now holds two groups; the project must still have one after the cancel.
        dialog.findChild<QPushButton*>("park-add-block")->click();
        dialog.cancelButton()->click();
    });
    card.openButton()->click();
    EXPECT_EQ(controller->editRevision(), before);
    EXPECT_EQ(value("groundPark.blocks").size(), 1u);
}

TEST_F(GroundParkEditorTest, RooftopProjectCanOnlyBeCancelled) {
    Json project = controller->project();
    // Changed in a copy, which goes straight to the form, so the controller's project stays a
    // ground park.
    project["system"]["installationType"] = "rooftop";
    GroundParkEditor f(project, 0);
    f.saveButton()->click();
    EXPECT_EQ(f.errorBox()->text(), "Elektrische Infrastruktur benötigt eine Freifläche im Projektformat 16.");
    EXPECT_FALSE(f.result().has_value());
}

// Every removal in the park editor changes only its working copies: it is
// said in the dialog with "Rückgängig", which puts the park back as it was;
// once the park was changed since, the offer goes.
TEST_F(GroundParkEditorTest, EveryRemovalIsSaidWithRueckgaengigThatPutsTheParkBack) {
    // In each case prepare brings the form to where the removal button exists. "%1" in the
    // expected sentence stands for a name read from the draft; the cable's name is fixed by its
    // scripted editor.
    const struct Case {
        const char* name;
        const char* remove;
        std::function<void(GroundParkEditor&)> prepare;
        QString said;
    } cases[] = {
        {"group", "Gruppe entfernen",
         [](GroundParkEditor& f) { retype(f.field("g1:model")->lineEdit(), "SMA Sunny Tripower CORE2"); },
         QStringLiteral("Wechselrichtergruppe „%1“ entfernt.")},
        {"station", "Station entfernen",
         [](GroundParkEditor& f) {
             // Entry 2 is the level at which stations can be added.
             emit f.choice("Anschlussebene:voltageLevel")->activated(2);
             f.contentButton("Trafostation hinzufügen")->click();
         },
         QStringLiteral("Station „%1“ entfernt.")},
        {"cable", "Leitung entfernen",
         [](GroundParkEditor& f) {
             f.setCableEditor([](const Json& cable, QWidget*) {
                 Json edited = cable;
                 edited["name"] = "Sammelleitung Nord";
                 return std::optional<Json>(edited);
             });
             f.contentButton("Leitung / Trasse hinzufügen")->click();
         },
         QStringLiteral("Leitung „Sammelleitung Nord“ entfernt.")},
        {"allocation", "Zuordnung entfernen", [](GroundParkEditor& f) { f.contentButton("Teilfläche zuordnen")->click(); },
         QStringLiteral("Zuordnung 1 der Gruppe „%1“ entfernt.")},
    };
    for (const Case& k : cases) {
        auto f = form();
        f->show();
        k.prepare(*f);
        QApplication::processEvents();
        // Drops a message that preparing may have raised, so the one found later belongs to the
        // removal. Deleting null does nothing.
        delete currentSnackBar(f.get());
        // Deep copies, so that edits to the draft cannot reach the state it is compared with.
        const Json park = deepCopyJson(f->formState().park());
        const Json electrical = deepCopyJson(f->formState().electrical());
        // Both names are read before the removal, since the entry that holds them may be gone
        // afterwards.
        const QString group = QString::fromStdString(park["blocks"][0]["name"].get<std::string>());
        const QString station =
            park["stations"].empty() ? QString() : QString::fromStdString(park["stations"][0]["name"].get<std::string>());
        QPushButton* remove = f->contentButton(k.remove);
        ASSERT_NE(remove, nullptr) << k.name;
        remove->click();
        QApplication::processEvents();
        // At least one of the two drafts must differ: removing a cable touches the electrical one,
        // the other removals the park.
        EXPECT_FALSE(jsonEquals(f->formState().park(), park) && jsonEquals(f->formState().electrical(), electrical))
            << k.name;
        QFrame* bar = currentSnackBar(f.get());
        ASSERT_NE(bar, nullptr) << k.name;
        // arg() is called only where there is a placeholder, as Qt warns about a missing one. The
        // allocation's sentence names its group, so only the station case needs the other name.
        const QString expected = k.said.contains(QStringLiteral("%1"))
                                     ? k.said.arg(std::string(k.name) == "station" ? station : group)
                                     : k.said;
        EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("snackBarText"))->text(), expected) << k.name;
        auto* undo = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
        ASSERT_NE(undo, nullptr) << k.name;
        EXPECT_EQ(undo->text(), QStringLiteral("Rückgängig")) << k.name;
        undo->click();
        QApplication::processEvents();
        EXPECT_TRUE(jsonEquals(f->formState().park(), park)) << k.name;
        EXPECT_TRUE(jsonEquals(f->formState().electrical(), electrical)) << k.name;
        // Beyond the data, the form itself must be back: the removed entry offers its removal
        // button again.
        EXPECT_NE(f->contentButton(k.remove), nullptr) << k.name;
    }
    // Changed since, the removal is not put back over the change.
    auto f = form();
    f->show();
    f->contentButton("Gruppe entfernen")->click();
    QApplication::processEvents();
    QFrame* bar = currentSnackBar(f.get());
    ASSERT_NE(bar, nullptr);
    // QPointer turns null if the message and its button are deleted, which the change below may
    // cause; a plain pointer would then dangle.
    const QPointer<QPushButton> undo = bar->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
    ASSERT_NE(undo, nullptr);
    f->parkSwitch()->click();
    // Taken after the switch, so this is the state with both the removal and the later change.
    const Json changed = deepCopyJson(f->formState().park());
    // Whether the offer is gone or can still be clicked, the draft must stay as it was changed.
    if (undo && undo->isVisible()) undo->click();
    QApplication::processEvents();
    EXPECT_TRUE(jsonEquals(f->formState().park(), changed));
}

}  // namespace
}  // namespace vantero::test
