// The two profile dialogs offscreen: the module dialog's PVsyst block,
// stage text and refusals; the curve dialog's row limit, sorting and the
// unchanged take-over of stored curves.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "design/ui/device_profile_dialogs.hpp"
#include "engine/electrical/cell_network_fixture.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "support/park_fixtures.hpp"
#include "ui_application.hpp"
#include "support/number_field_typing.hpp"

namespace vantero {
namespace {

// Drives the module and curve dialogs as a user would: a stored profile goes in through the
// constructor, fields are retyped, and a click on accept or cancel ends the attempt. The outcome
// is read from editedProfile(), which stays empty until an accept passes the checks, and from the
// error box, which carries the sentence of a refusal. Since a refused dialog keeps its edits, a
// test can correct the input and accept again on the same object.
class DeviceProfileDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { test::designUiApplication(); }

    // The key must belong to a number field, otherwise the cast gives null. The assertion then
    // leaves this helper but not the calling test, which runs on with the field unchanged.
    static void retype(FieldList* list, const std::string& key, const QString& text) {
        auto* field = qobject_cast<GermanNumberField*>(list->control(key));
        ASSERT_NE(field, nullptr) << key;
        test::retypeNumberField(field, text);
    }
};

TEST_F(DeviceProfileDialogsTest, ModuleDialogReadsStagesAndKeepsEditsOnRefusal) {
    Json profile = testing_support::cellNetwork(1, 300.0, 2, 2);
    // Stored cell indices start at 0 while the stage text counts from 1, so [0,1] and [2,3] appear
    // as "1,2 | 3,4".
    profile["stages"] = parseJson("[[[0,1],[2,3]]]");
    ModuleProfileDialog dialog(profile);
    EXPECT_EQ(dialog.windowTitle(), "Modulkennlinie und Zellverschaltung");
    EXPECT_EQ(dialog.stageEdit()->toPlainText(), "1,2 | 3,4");
    EXPECT_EQ(dialog.pvsystFields(), nullptr);

    retype(dialog.profileFields(), "source", QStringLiteral("Fit 2026"));
    retype(dialog.referenceFields(), "rs", QStringLiteral("0,25"));
    // Cell 0 does not exist in the one-based text, so this stage has to be refused.
    dialog.stageEdit()->setPlainText(QStringLiteral("1,2 | 3,0"));
    dialog.acceptButton()->click();
    EXPECT_FALSE(dialog.editedProfile().has_value());
    EXPECT_FALSE(dialog.errorBox()->isHidden());
    EXPECT_EQ(dialog.errorBox()->text(), "Zellbereich ungültig.");
    // The source typed before the refused accept is still in the working profile, although no
    // edited profile is handed out.
    EXPECT_EQ(dialog.workingProfile()["source"], "Fit 2026");

    // A range is a second way to write the same cells: "1-2 | 3-4" comes back as the stages the
    // profile started with.
    dialog.stageEdit()->setPlainText(QStringLiteral("1-2 | 3-4"));
    dialog.acceptButton()->click();
    ASSERT_TRUE(dialog.editedProfile().has_value());
    EXPECT_EQ((*dialog.editedProfile())["stages"], parseJson("[[[0,1],[2,3]]]"));
    EXPECT_DOUBLE_EQ(readNumber((*dialog.editedProfile())["reference"]["rs"]), 0.25);
    EXPECT_EQ((*dialog.editedProfile())["source"], "Fit 2026");
}

TEST_F(DeviceProfileDialogsTest, ModuleDialogShowsTheImportedPvsystBlock) {
    Json profile = parseJson(R"({"version": 1, "source": "PAN-Datei", "rows": null, "columns": null,
        "reference": {"model": "pvsyst", "il": 9.1, "gamma": 1.05}, "stages": []})");
    ModuleProfileDialog dialog(profile);
    ASSERT_NE(dialog.pvsystFields(), nullptr);
    EXPECT_EQ(qobject_cast<GermanNumberField*>(dialog.pvsystFields()->control("gamma"))->text(), "1,05");
    EXPECT_EQ(dialog.stageEdit()->toPlainText(), "");
    dialog.acceptButton()->click();  // rows missing: the network check refuses
    EXPECT_FALSE(dialog.editedProfile().has_value());
    // rfind with start position 0 matches at the very beginning or not at all, so this checks how
    // the sentence starts and leaves its end open.
    EXPECT_EQ(dialog.errorBox()->text().toStdString().rfind("Zellraster Zeilen: gültige Zahl von 1", 0), 0u)
        << dialog.errorBox()->text().toStdString();
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.editedProfile().has_value());
}

TEST_F(DeviceProfileDialogsTest, CurveDialogTakesStoredCurvesOverUnchanged) {
    Json profile = park_fixtures::curve();
    profile["curves"][0]["points"] = parseJson("[[0.0, 0.0], [5.125, 0.9], [10000.0, 0.97]]");
    InverterCurveDialog dialog(profile);
    EXPECT_EQ(dialog.windowTitle(), "Wechselrichter-Wirkungsgrad");
    // The text form differs from the stored numbers, for example 5.125 is shown as "5.1250".
    // Accepting without an edit must still give back a profile equal to the input.
    EXPECT_EQ(dialog.rows()[0]["points"], "0.0:0.0;5.1250:0.9;10000.0:0.97");
    dialog.acceptButton()->click();
    ASSERT_TRUE(dialog.editedProfile().has_value());
    EXPECT_EQ(*dialog.editedProfile(), profile);
}

TEST_F(DeviceProfileDialogsTest, CurveDialogLimitsRowsAndSortsByVoltage) {
    Json profile = park_fixtures::curve();
    Json curves = Json::array();
    for (int i = 0; i < 12; ++i) {
        // Voltages fall from 1000 at i = 0 to 450 at i = 11, so the expected ascending order after
        // accepting is the exact reverse of the input.
        curves.push_back(Json{{"voltage", 1000.0 - 50.0 * i}, {"points", parseJson("[[0.0, 0.0], [500.0, 0.9]]")}});
    }
    profile["curves"] = curves;
    InverterCurveDialog full(profile);
    EXPECT_EQ(full.curveList()->rowCount(), 12);
    // Twelve rows fill the list, so no further row can be added, yet accepting a full list still
    // works.
    EXPECT_FALSE(full.curveList()->addButton()->isEnabled());
    full.acceptButton()->click();
    ASSERT_TRUE(full.editedProfile().has_value());
    EXPECT_EQ((*full.editedProfile())["curves"][0]["voltage"], 450.0);
    EXPECT_EQ((*full.editedProfile())["curves"][11]["voltage"], 1000.0);

    // An empty list may be opened and extended, but accepting it is refused because at least one
    // curve is required.
    profile["curves"] = Json::array();
    InverterCurveDialog empty(profile);
    EXPECT_TRUE(empty.curveList()->addButton()->isEnabled());
    empty.acceptButton()->click();
    EXPECT_EQ(empty.errorBox()->text(), "Mindestens eine belegte Wirkungsgradkennlinie erforderlich.");
}

}  // namespace
}  // namespace vantero
