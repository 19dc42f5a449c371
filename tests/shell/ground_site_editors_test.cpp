// The ground site views offscreen over a started workspace: the evidence
// card with its confirmations, the agri-PV editor, the park card with its
// opener, and the park tile's row checks.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "consumption/ui/supply_structure_editor.hpp"
#include "document/error_sentence.hpp"
#include "forms_fixture.hpp"
#include "parks/ground_site_review.hpp"
#include "parks/ground_park.hpp"
#include "parks/park_structure.hpp"
#include "parks/ui/agri_pv_editor.hpp"
#include "parks/ui/ground_park_infrastructure_card.hpp"
#include "parks/ui/ground_site_evidence_section.hpp"
#include "shell/field_list.hpp"
#include "shell/german_number_field.hpp"

namespace vantero::test {
namespace {

// Edits go in through the real widgets or straight through the controller, and value() then reads
// them back from the stored project, so a passing check means the edit reached the document and
// not just the screen. Views are refreshed by hand after a change. Dialogs are replaced by
// callbacks that return a result at once. The area below is a triangle mounted on the ground, and
// tests copy it into planner.roofs, so changing it changes their starting point.
const Json kArea = parseJson(R"({"name": "Feld A", "polygon": [[50.0, 8.0], [50.0, 8.001], [50.001, 8.0]],
    "mounting": "ground", "tilt": 20, "azimuth": 0, "table": {"columns": 4, "rows": 2, "gap": 0.5}})");

// Starts each test on a project of type "ground". The project has no areas until addArea() is
// called.
class GroundSiteEditorsTest : public FormsFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because the next line already uses the controller.
        FormsFixture::SetUp();
        controller->setProjectField("system.installationType", "ground");
    }
    // Replaces the whole roof list instead of appending, so a second call would still leave one
    // area.
    void addArea() {
        Json& project = controller->project();
        project["planner"]["roofs"] = Json::array({kArea});
        // The area was written through a reference, past setProjectField, so the change has to be
        // reported here.
        controller->markProjectChanged();
    }
    static QStringList labels(QWidget& widget) {
        QStringList texts;
        for (QLabel* label : widget.findChildren<QLabel*>()) texts << label->text();
        return texts;
    }
};

// A confirmation is stored as a stamp of the evidence it covers, and the box shows ticked only
// while that stamp matches the current data. The steps follow one stamp from locked through
// confirmed and outdated to withdrawn.
TEST_F(GroundSiteEditorsTest, ConfirmationsNeedEvidenceAndFollowTheData) {
    GroundSiteEvidenceSection section(*host);
    EXPECT_EQ(section.title(), "Grundstück & Nachweise");
    for (const char* kind : {"boundary", "use", "grid"}) {
        EXPECT_FALSE(section.confirmation(kind)->isEnabled()) << kind;
        EXPECT_EQ(section.confirmationSubtitle(kind)->text(), "Offen · Nachweis ergänzen und aktuellen Flächenstand prüfen");
    }
    addArea();
    section.refresh();
    // Source and date filled, the origin still unknown: not operable.
    retype(section.field("source")->lineEdit(), "Vermessungsplan 12");
    retype(section.field("sourceDate")->lineEdit(), "2025-04-01");
    EXPECT_EQ(value("groundSite.source"), Json("Vermessungsplan 12"));
    EXPECT_EQ(value("groundSite.sourceDate"), Json("2025-04-01"));
    // Refreshed before the check, so that a box still locked is down to the missing origin and not
    // to an outdated view.
    section.refresh();
    EXPECT_FALSE(section.confirmation("boundary")->isEnabled());
    // setCurrentIndex alone does not emit activated, which Qt keeps for the user's own choice, so
    // the next line emits it by hand.
    section.sourceKindChoice()->setCurrentIndex(1);
    emit section.sourceKindChoice()->activated(1);
    EXPECT_EQ(value("groundSite.sourceKind"), Json("survey"));
    section.refresh();
    ASSERT_TRUE(section.confirmation("boundary")->isEnabled());
    section.confirmation("boundary")->click();
    // The expected stamp is computed after the click, when the project already holds the review.
    // The two can only agree if the stamp leaves its own stored field out.
    EXPECT_EQ(value("groundSite.boundaryReview"), Json(computeGroundEvidenceStamp(controller->project(), "boundary")));
    section.refresh();
    EXPECT_TRUE(section.confirmation("boundary")->isChecked());
    EXPECT_EQ(section.confirmationSubtitle("boundary")->text(), "Für den aktuellen Flächenstand bestätigt");

    retype(section.field("useReference")->lineEdit(), "Pachtvertrag");
    section.refresh();
    section.confirmation("use")->click();
    const Json useStamp = value("groundSite.useReview");
    // A click on a disabled box does nothing, so the length of 64 also proves that the box could
    // be operated.
    EXPECT_EQ(useStamp.get<std::string>().size(), 64u);
    typeText(section.field("useReference")->lineEdit(), " 2");
    section.refresh();
    EXPECT_FALSE(section.confirmation("use")->isChecked());
    // The outdated stamp stays in the project. The tick is lost by comparison with the data, not
    // by clearing the stored value.
    EXPECT_EQ(value("groundSite.useReview"), useStamp);
    // The grid reference leaves the boundary review current.
    retype(section.field("gridReference")->lineEdit(), "Netzauskunft 7");
    section.refresh();
    EXPECT_TRUE(section.confirmation("boundary")->isChecked());
    // Clicking a ticked box withdraws the confirmation, which is stored as an empty string and not
    // as null.
    section.confirmation("boundary")->click();
    EXPECT_EQ(value("groundSite.boundaryReview"), Json(""));
}

// Refused input leaves the stored value as it was, so the project can still be saved afterwards.
TEST_F(GroundSiteEditorsTest, FieldsRefuseWhatTheSiteRulesRefuse) {
    GroundSiteEvidenceSection section(*host);
    // Well formed but impossible, as February 2025 has 28 days: the field checks the calendar and
    // not just the pattern.
    retype(section.field("sourceDate")->lineEdit(), "2025-02-30");
    EXPECT_EQ(value("groundSite.sourceDate"), Json(""));
    EXPECT_EQ(section.field("sourceDate")->shownError(), "Stand der Flächendaten: Den 30.02.2025 gibt es nicht.");
    // The paste is refused as a whole and not cut to a permitted length, so the stored source
    // stays empty.
    pasteText(section.field("source")->lineEdit(), QString(2001, QLatin1Char('x')));
    EXPECT_EQ(value("groundSite.source"), Json(""));
    save();
    // The sentence is built only when there is an error. A good save compares two empty strings,
    // and a failed one prints its reason.
    EXPECT_EQ(controller->lastSaveError() ? errorSentence(controller->lastSaveError()) : std::string(), "");
}

TEST_F(GroundSiteEditorsTest, AgriPvFirstSwitchMakesTheRecordAndListsItsPoints) {
    GroundSiteEvidenceSection section(*host);
    AgriPvEditor& agri = *section.agriPvEditor();
    // The section is never shown, so isVisible() would be false for every child. isVisibleTo()
    // asks whether the field would appear once its parent does.
    EXPECT_FALSE(agri.field("use")->isVisibleTo(&agri));
    agri.enabledSwitch()->click();
    section.refresh();
    EXPECT_EQ(value("groundSite.agri.enabled"), Json(true));
    // In a new record an unfilled text is an empty string, while an unfilled number is null.
    EXPECT_EQ(value("groundSite.agri.use"), Json(""));
    EXPECT_TRUE(value("groundSite.agri.clearanceM").is_null());
    EXPECT_EQ(value("schemaVersion").get<int>() >= 17, true);
    const QStringList points = agri.openPoints();
    // Stops the test here if the list is too short, since the next lines read entries 0 and 1.
    ASSERT_GE(points.size(), 2);
    EXPECT_TRUE(points[0].startsWith("Agri-PV: Nutzung, Vorgaben"));
    EXPECT_EQ(points[1], "Agri-PV: mindestens einen landwirtschaftlichen Fahrweg als Ausschlussfläche erfassen");
    EXPECT_FALSE(agri.reviewBox()->isEnabled());

    // The German decimal comma is read, so "2,5" is stored as the number 2.5.
    retype(agri.field("clearanceM")->lineEdit(), "2,5");
    EXPECT_EQ(value("groundSite.agri.clearanceM"), Json(2.5));
    // 25 lies above the limit of 20: the field shows the error while the project keeps the last
    // valid 2.5.
    retype(agri.field("clearanceM")->lineEdit(), "25");
    EXPECT_EQ(value("groundSite.agri.clearanceM"), Json(2.5));
    EXPECT_EQ(agri.field("clearanceM")->shownError(), "Agri-PV Erforderliche Durchfahrtshöhe: gültige Zahl von 0 bis 20 erforderlich.");
    clearText(agri.field("clearanceM")->lineEdit());
    // Return commits the emptied field, which stores null. A 0 would be a valid height and not a
    // missing one.
    pressReturn(agri.field("clearanceM")->lineEdit());
    EXPECT_TRUE(value("groundSite.agri.clearanceM").is_null());
    // Switching off keeps the values.
    retype(agri.field("use")->lineEdit(), "Grünland");
    agri.enabledSwitch()->click();
    EXPECT_EQ(value("groundSite.agri.enabled"), Json(false));
    EXPECT_EQ(value("groundSite.agri.use"), Json("Grünland"));
    save();
    EXPECT_EQ(controller->lastSaveError() ? errorSentence(controller->lastSaveError()) : std::string(), "");
}

// A ground park of one group of three 33.3 kW inverters.
Json smallPark() {
    Json park = defaultGroundPark();
    park["enabled"] = true;
    Json group = newParkInverterGroup("g1");
    group["units"] = 3;
    // Three units of 33.3 kW make 99.9 kW, which the card's summary shows as "99,90 kW AC".
    group["unitAcKw"] = 33.3;
    park["blocks"].push_back(group);
    return park;
}

// The editor runner takes the place of the park form: it receives the project and hands back an
// edited copy, or nothing if closed. The card decides whether the copy is applied, and the four
// runners below cover a stale, an invalid, a valid and an absent result.
TEST_F(GroundSiteEditorsTest, ParkCardSummaryAndOpener) {
    GroundParkInfrastructureCard card(*host);
    EXPECT_EQ(card.summaryLabel()->text(),
              "Wechselrichtergruppen, Trafostationen, Kabeltrassen und Stromabnahmevertrag erfassen.");
    EXPECT_TRUE(card.openPoints().isEmpty());
    controller->setProjectField("groundPark", smallPark());
    card.refresh();
    EXPECT_EQ(card.summaryLabel()->text(), "1 Wechselrichtergruppe · 99,90 kW AC");
    EXPECT_EQ(card.openPoints().back(), "Preisstatus nach dem Erfassen der zusätzlichen Parkkosten erneut bestätigen.");
    EXPECT_EQ(card.openButton()->objectName(), "open-ground-park");

    // Edited elsewhere while the form was open: nothing applied.
    card.setEditorRunner([this](const Json& project, std::int64_t, QWidget*) -> std::optional<Json> {
        // Changes the project while the form counts as open, so the copy returned below rests on
        // an older state. Applying it would overwrite the new title.
        controller->setProjectField("meta.title", "Anderswo geändert");
        Json edited = project;
        edited["groundPark"]["blocks"][0]["units"] = 1;
        return edited;
    });
    card.openButton()->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Projekt inzwischen geändert. Parkplanung erneut öffnen.");
    // Still three units: the refused copy was dropped whole.
    EXPECT_EQ(value("groundPark.blocks")[0]["units"], Json(3));

    // A result the document rules refuse is not applied either.
    card.setEditorRunner([](const Json& project, std::int64_t, QWidget*) -> std::optional<Json> {
        Json edited = project;
        edited["groundPark"]["blocks"][0]["units"] = 5;
        return edited;
    });
    card.openButton()->click();
    // The error list keeps growing over the test, so the new message is at index 1.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1], "Wechselrichteranzahl: gültige Zahl von 1 bis 4 erforderlich.");

    card.setEditorRunner([](const Json& project, std::int64_t, QWidget*) -> std::optional<Json> {
        Json edited = project;
        edited["groundPark"]["blocks"][0]["units"] = 1;
        return edited;
    });
    // Taken just before the click, so that the later comparison measures this one edit alone.
    const std::int64_t revision = controller->editRevision();
    card.openButton()->click();
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(value("groundPark.blocks")[0]["units"], Json(1));
    EXPECT_GT(controller->editRevision(), revision);
    // Closed without result: nothing changes.
    card.setEditorRunner([](const Json&, std::int64_t, QWidget*) { return std::optional<Json>(); });
    const std::int64_t unchanged = controller->editRevision();
    card.openButton()->click();
    // An equal revision shows that nothing was written at all, not even the same values again.
    EXPECT_EQ(controller->editRevision(), unchanged);
}

// Runs the park tile's row dialogs without a window. A test sets the edit, presses a button and
// reads the refusal.
class ParkTileTest : public GroundSiteEditorsTest {
protected:
    std::string refusal;
    // Applied to the dialog's starting values. When empty, they go to the check unchanged.
    std::function<void(Json&)> edit;
    std::unique_ptr<SupplyStructureEditor> editor() {
        auto created = std::make_unique<SupplyStructureEditor>(*host, [] {});
        // The callback reads edit and refusal from the fixture at each run, so a test can swap the
        // edit between clicks without building a new editor.
        created->setDialogRunner([this](const std::vector<FieldSpec>&, const Json& initial, const QString&,
                                        const FieldsCheck& check) -> std::optional<Json> {
            Json values = initial;
            if (edit) edit(values);
            // Cleared on each run, so that a message from an earlier click is not taken for this
            // one's.
            refusal.clear();
            try {
                if (check) check(values);
            } catch (const std::exception& error) {
                refusal = error.what();
                // A refused row returns no values, just as a cancelled dialog would, so nothing is
                // stored.
                return std::nullopt;
            }
            return values;
        });
        return created;
    }
};

TEST_F(ParkTileTest, RowChecksRefuseInTheDialogWhatWouldBlockTheSave) {
    Json park = smallPark();
    park["blocks"][0]["allocations"].push_back(newParkStringAllocation());
    controller->setProjectField("groundPark", park);
    auto e = editor();
    auto* blocks = e->findChild<RepeatableEntryList*>("blocks");
    ASSERT_NE(blocks, nullptr);
    // Three inverters stored: a new group of two makes five.
    edit = [](Json& group) { group["units"] = 2; };
    blocks->addButton()->click();
    EXPECT_EQ(refusal, "Elektrische Infrastruktur: bestehende Grenze von vier Wechselrichtern insgesamt.");
    EXPECT_EQ(value("groundPark.blocks").size(), 1u);
    // Three stored and one new make four, exactly the limit, so this group is accepted.
    edit = [](Json& group) { group["units"] = 1; };
    blocks->addButton()->click();
    EXPECT_EQ(refusal, "");
    ASSERT_EQ(value("groundPark.blocks").size(), 2u);

    // Builds a fresh editor from the changed project. The old one is destroyed with its children,
    // so the blocks pointer must not be used after this line.
    e = editor();
    auto* allocations = e->findChild<RepeatableEntryList*>("allocations");
    ASSERT_NE(allocations, nullptr);
    // The index counts from 0, so 20 is the first value past the permitted 19.
    edit = [](Json& allocation) { allocation["surface"] = 20; };
    allocations->addButton()->click();
    EXPECT_EQ(refusal, "Teilflächenindex: gültige Zahl von 0 bis 19 erforderlich.");
    // The stored allocation is at surface 0: a second one there is refused too.
    edit = nullptr;
    allocations->addButton()->click();
    EXPECT_EQ(refusal, "Teilfläche innerhalb der Gruppe doppelt zugeordnet.");
    // Editing the stored one in place passes.
    edit = [](Json& allocation) { allocation["strings"] = 12; };
    // The row keeps its surface 0, so the check for duplicates has to leave out the row being
    // edited or it would clash with itself.
    allocations->rowButton(0)->click();
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(value("groundPark.blocks")[0]["allocations"][0]["strings"], Json(12));
    save();
    // The rows the dialog accepted also pass the save, so its checks let nothing through here that
    // the document refuses.
    EXPECT_EQ(controller->lastSaveError() ? errorSentence(controller->lastSaveError()) : std::string(), "");
}

// Built on the plain forms fixture, because GroundSiteEditorsTest would already have set the type
// to "ground".
class RooftopTileTest : public FormsFixture {};

TEST_F(RooftopTileTest, CreateOnlyWithoutAreasAndThenAGroundPark) {
    {
        // The inner block destroys this editor before the project is rewritten below.
        auto e = std::make_unique<SupplyStructureEditor>(*host, [] {});
        // Answers the confirmation question with yes, so that no dialog waits for a user.
        e->setConfirm([](const QString&) { return true; });
        ASSERT_NE(e->findChild<QPushButton*>("createPark"), nullptr);
        e->findChild<QPushButton*>("createPark")->click();
        EXPECT_EQ(value("system.installationType"), Json("ground"));
        EXPECT_EQ(value("groundPark.enabled"), Json(true));
        e->refresh();
        EXPECT_NE(e->findChild<QCheckBox*>("parkEnabled"), nullptr);
    }
    Json& project = controller->project();
    project["system"]["installationType"] = "rooftop";
    // Removes the park created above, so the second editor meets a rooftop project without one.
    project.erase("groundPark");
    project["planner"]["roofs"] = Json::array({kArea});
    // The copied area is mounted on the ground, so its mounting is changed to suit a roof. The
    // shared constant is not touched.
    project["planner"]["roofs"][0]["mounting"] = "pitched";
    controller->markProjectChanged();
    auto e = std::make_unique<SupplyStructureEditor>(*host, [] {});
    EXPECT_EQ(e->findChild<QPushButton*>("createPark"), nullptr);
    bool line = false;
    // A house with its roof placed is told what it is, not asked to choose a type it can no longer change.
    for (QLabel* label : e->findChildren<QLabel*>()) {
        // Collected with "or", so that one matching label is enough wherever it stands, while the
        // check below must hold for every label.
        line |= label->text() == "Eine Parkstruktur gehört zu einer Freiflächenanlage. Dieses Projekt ist eine Dachanlage "
                                 "mit bereits erfassten Flächen; für einen Solarpark ein neues Projekt anlegen.";
        EXPECT_FALSE(label->text().contains("Anlagenart vor dem Erfassen")) << label->text().toStdString();
    }
    EXPECT_TRUE(line);
}

}  // namespace
}  // namespace vantero::test
