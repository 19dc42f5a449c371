// The supply structure section of the electrician plan offscreen over a
// started workspace: GGV outlets and participation, the park structure.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "consumption/ggv_section.hpp"
#include "consumption/ui/supply_structure_editor.hpp"
#include "forms_fixture.hpp"
#include "shell/field_list.hpp"

namespace vantero::test {
namespace {

// Runs the editor with its dialogs replaced by functions. A click on a button reaches the dialog
// runner, which changes the initial values through edit, applies the editor's own check and
// returns the values or nothing. The tests then read the project to see what was written.
class SupplyStructureEditorTest : public FormsFixture {
protected:
    // Text of the last refused check. A later accepted dialog does not reset it, so a test clears
    // it between two dialogs.
    std::string refusal;
    // Plays the user's typing in the dialog. Left empty, the dialog is accepted with its initial
    // values.
    std::function<void(Json&)> edit;
    std::unique_ptr<SupplyStructureEditor> editor() {
        auto created = std::make_unique<SupplyStructureEditor>(*host, [] {});
        created->setDialogRunner([this](const std::vector<FieldSpec>&, const Json& initial, const QString&,
                                        const FieldsCheck& check) -> std::optional<Json> {
            // Works on a copy, as the initial values are handed in const.
            Json values = initial;
            if (edit) edit(values);
            try {
                if (check) check(values);
            } catch (const std::exception& error) {
                refusal = error.what();
                // No values means that the dialog was not accepted, the same answer a cancelled
                // one would give.
                return std::nullopt;
            }
            return values;
        });
        // Every confirmation is declined, so whatever asks first must leave the project as it was.
        created->setConfirm([](const QString&) { return false; });
        return created;
    }
    // Returns null if no such child exists, which some tests expect of a part that must not be
    // shown.
    template <typename T>
    static T* child(SupplyStructureEditor& e, const char* name) {
        return e.findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(SupplyStructureEditorTest, OutletsSwitchWritesAnEmptyUnitsSection) {
    auto e = editor();
    auto* outlets = child<QCheckBox>(*e, "ggvOutlets");
    ASSERT_NE(outlets, nullptr);
    EXPECT_TRUE(outlets->isEnabled());
    outlets->click();
    EXPECT_EQ(value("ggv.enabled"), Json(true));
    EXPECT_EQ(value("ggv.inputMode"), Json("units"));
    EXPECT_TRUE(value("ggv.units").empty());
    // The count stays 6 beside an empty list, so the number of units cannot be taken from the
    // list's length here.
    EXPECT_EQ(value("ggv.unitCount"), Json(6));
    // Declining the confirmation leaves the plant kind alone.
    child<QPushButton>(*e, "createPark")->click();
    EXPECT_NE(value("system.installationType"), Json("ground"));
}

TEST_F(SupplyStructureEditorTest, BuildingModeTextAndUnitsMadeExplicitly) {
    Json ggv = defaultGgvSection(controller->project());
    // Stored as a floating-point number on purpose of the check below: the label has to begin with
    // "8 ", not "8.0".
    ggv["unitCount"] = 8.0;
    ggv["participantCount"] = 8;
    ggv["dataQuality"] = "bill";
    controller->setProjectField("ggv", ggv);
    auto e = editor();
    bool found = false;
    for (QLabel* label : e->findChildren<QLabel*>()) {
        found |= label->text().startsWith("8 vorläufige Einheiten aus der Gebäudeangabe.");
    }
    EXPECT_TRUE(found);
    // Turns the estimate into a real list: a count of 8 gives 8 entries numbered from 1, so index
    // 7 holds "unit-8". The data quality entered before is kept.
    child<QPushButton>(*e, "editUnits")->click();
    ASSERT_EQ(value("ggv.units").size(), 8u);
    EXPECT_EQ(value("ggv.units")[7]["id"], Json("unit-8"));
    EXPECT_EQ(value("ggv.dataQuality"), Json("bill"));
    EXPECT_EQ(value("ggv.inputMode"), Json("units"));
}

TEST_F(SupplyStructureEditorTest, UnitDialogRefusesALongNameAndNewUnitsDoNotTakePart) {
    Json ggv = defaultGgvSection(controller->project());
    ggv["inputMode"] = "units";
    controller->setProjectField("ggv", ggv);
    auto e = editor();
    // One character over the limit of 120, the shortest name that must be refused.
    edit = [](Json& unit) { unit["name"] = std::string(121, 'x'); };
    child<RepeatableEntryList>(*e, "unitList")->addButton()->click();
    EXPECT_EQ(refusal, "Einheit: Text mit höchstens 120 Zeichen erforderlich.");
    // The check threw, the runner returned nothing, and so no half-made unit got into the project.
    EXPECT_TRUE(value("ggv.units").empty());
    edit = nullptr;
    // Otherwise the message of the first attempt would fail the assertion after the second.
    refusal.clear();
    child<RepeatableEntryList>(*e, "unitList")->addButton()->click();
    ASSERT_TRUE(refusal.empty()) << refusal;
    ASSERT_EQ(value("ggv.units").size(), 1u);
    EXPECT_EQ(value("ggv.units")[0]["participating"], Json(false));
    EXPECT_EQ(value("ggv.units")[0]["name"], Json("Neue Nutzungseinheit"));
}

TEST_F(SupplyStructureEditorTest, GroundProjectLocksTheOutletsAndOffersThePark) {
    controller->setProjectField("system.installationType", "ground");
    auto e = editor();
    EXPECT_FALSE(child<QCheckBox>(*e, "ggvOutlets")->isEnabled());
    // On a ground project the button that creates the park is gone, and the tick for the park
    // takes its place.
    EXPECT_EQ(child<QPushButton>(*e, "createPark"), nullptr);
    child<QCheckBox>(*e, "parkEnabled")->click();
    EXPECT_EQ(value("groundPark.enabled"), Json(true));
    auto* stations = child<RepeatableEntryList>(*e, "stations");
    ASSERT_NE(stations, nullptr);
    EXPECT_EQ(stations->addButton()->isEnabled(), true);
}

// A line planned with "Leitung planen" shows its Kennung beside the fields that need it.
TEST_F(SupplyStructureEditorTest, TheParkStructureNamesTheKennungOfEachPlannedLine) {
    controller->setProjectField("system.installationType", "ground");
    auto e = editor();
    child<QCheckBox>(*e, "parkEnabled")->click();
    EXPECT_EQ(child<QLabel>(*e, "plannedCableIds"), nullptr);
    Json design = controller->project()["electricalDesign"];
    // The section may not be an object yet, and the cables are set under a key of one.
    if (!design.is_object()) design = Json::object();
    design["cables"] = Json::array({Json::object({{"id", "mj7k2x9a"}, {"name", "AC1"}})});
    // Only the cable's id and name matter here; the edit check would refuse
    // the incomplete record, so it is written in place.
    controller->project()["electricalDesign"] = design;
    // The write in place bypassed setProjectField, so the controller has to be told of the change
    // separately.
    controller->markProjectChanged(false);
    // A new editor reads the cables as it is built. The assignment destroys the old one, so
    // pointers to its children must not be used after this.
    e = editor();
    auto* ids = child<QLabel>(*e, "plannedCableIds");
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->text(), QStringLiteral("Kennungen der geplanten Leitungen · „AC1“: mj7k2x9a. In „Elektrische "
                                          "Infrastruktur & Vermarktung“ stehen die Leitungen auch zur Wahl."));
}

}  // namespace
}  // namespace vantero::test
