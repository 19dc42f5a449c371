// The cable editor offscreen: take-over with its route and field checks,
// the segment list's limit and entry check, drop-downs and "Abbrechen".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "design/electrician_plan_defaults.hpp"
#include "design/ui/cable_editor_dialog.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "ui_application.hpp"
#include "support/number_field_typing.hpp"

namespace vantero {
namespace {

class CableEditorDialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built. The dialogs are created in
    // the test bodies, which run after this.
    void SetUp() override { test::designUiApplication(); }

    // The note stands for a value the user does not edit: it has to survive a take-over. Two calls
    // give equal records, which the tests rely on when they compare with a second cable().
    static Json cable() {
        Json c = newCableRecord("k7");
        c["note"] = "nicht gezeigt";
        return c;
    }

    static void retype(GermanNumberField* field, const QString& text) { test::retypeNumberField(field, text); }
};

// A refused take-over must leave the dialog usable: no result, a message, and both the typed name
// and the faulty route text still there to be corrected.
TEST_F(CableEditorDialogTest, BadCoordinateKeepsTheDialogOpenWithItsEdits) {
    CableEditorDialog dialog(cable());
    EXPECT_EQ(dialog.windowTitle(), "Leitung und Teilprüfungen");
    for (CollapsibleGroup* group : dialog.groups()) EXPECT_FALSE(group->isOpen()) << group->key().toStdString();
    retype(dialog.field("name"), QStringLiteral("Zuleitung HAK"));
    // The second point lacks its third coordinate.
    dialog.routeEdit()->setPlainText(QStringLiteral("0;0;0\n1;2;"));
    dialog.acceptButton()->click();

    EXPECT_FALSE(dialog.editedCable().has_value());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The dialog is never shown, so isVisible() would be false for the box in any case. isHidden()
    // tells whether the box itself was hidden.
    EXPECT_FALSE(dialog.errorBox()->isHidden());
    EXPECT_EQ(dialog.errorBox()->text(), "Ungültige Trassenkoordinate.");
    EXPECT_EQ(dialog.dialogState().cable["name"], "Zuleitung HAK");
    EXPECT_EQ(dialog.routeEdit()->toPlainText(), "0;0;0\n1;2;");

    // Empty lines, in the middle or at the end, are skipped, and the decimal comma is read:
    // "12,5;3;0" becomes [12.5, 3.0, 0.0].
    dialog.routeEdit()->setPlainText(QStringLiteral("0;0;0\n\n12,5;3;0\n"));
    dialog.acceptButton()->click();
    ASSERT_TRUE(dialog.editedCable().has_value());
    const Json& edited = *dialog.editedCable();
    EXPECT_EQ(edited["route"], parseJson("[[0.0,0.0,0.0],[12.5,3.0,0.0]]"));
    EXPECT_EQ(edited["name"], "Zuleitung HAK");
    EXPECT_EQ(edited["id"], "k7");
    EXPECT_EQ(edited["note"], "nicht gezeigt");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CableEditorDialogTest, EmptiedOrUnreadableSectionIsRefusedOnTakeOver) {
    // Both inputs put null into the state instead of leaving the former number there, so the
    // take-over sees that the field has no valid value.
    for (const QString& text : {QString(), QStringLiteral("sechs")}) {
        CableEditorDialog dialog(cable());
        retype(dialog.field("section"), text);
        EXPECT_TRUE(dialog.dialogState().cable["section"].is_null()) << text.toStdString();
        dialog.acceptButton()->click();
        EXPECT_FALSE(dialog.editedCable().has_value());
        // Named by the field's label, not by the cable's key.
        EXPECT_EQ(dialog.errorBox()->text(), "Querschnitt: gültige Zahl von 0,1 bis 2.500 erforderlich.")
            << text.toStdString();
    }
    // A new cable taken over unchanged comes back with the empty route.
    CableEditorDialog unchanged(cable());
    // Equality with a new record also shows that opening and accepting the dialog adds, drops or
    // converts nothing.
    unchanged.acceptButton()->click();
    ASSERT_TRUE(unchanged.editedCable().has_value());
    EXPECT_EQ(*unchanged.editedCable(), cable());
}

// Starts with 23 segments, one below the limit, so a single addition goes from an enabled to a
// disabled button.
TEST_F(CableEditorDialogTest, SegmentListStopsAtTwentyFour) {
    Json c = cable();
    Json segment = newCableSegment(c);
    segment["length"] = 5.0;
    segment["r20OhmKm"] = 3.08;
    segment["izBase"] = 41.0;
    // The three values set above make each copy a valid segment; a new one starts with zeros.
    c["segments"] = Json(std::vector<Json>(23, segment));
    CableEditorDialog dialog(c);
    RepeatableEntryList* list = dialog.segmentList();
    ASSERT_EQ(list->rowCount(), 23);
    EXPECT_TRUE(list->addButton()->isEnabled());

    Json proposed;
    std::string refusal;
    // Takes the place of the entry dialog, so the click on the add button runs straight through.
    // It receives what the dialog would get, and the entry it returns is appended.
    list->setDialogRunner([&](const std::vector<FieldSpec>& columns, const Json& initial, const QString& title,
                              const FieldsCheck& check) -> std::optional<Json> {
        EXPECT_EQ(columns.size(), 12u);
        EXPECT_EQ(title, "Verlegeabschnitt");
        proposed = initial;
        try {
            // Caught here so that the refusal can be compared later and the runner can go on with
            // a corrected entry.
            check(initial);  // length 0 and R20 0 of a new segment are refused
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        Json entry = initial;
        entry["length"] = 7.5;
        entry["r20OhmKm"] = 3.08;
        entry["izBase"] = 41.0;
        // Not caught: the completed entry must pass the same check that refused the empty one.
        check(entry);
        return entry;
    });
    list->addButton()->click();
    // The proposal starts from zeros although the list already holds segments with length 5 and
    // izBase 41.
    EXPECT_EQ(proposed["length"], 0.0);
    EXPECT_EQ(proposed["izBase"], 0.0);
    EXPECT_EQ(refusal, "Verlegeabschnitt Einfache Länge ohne Zuschlag: gültige Zahl von 0,01 bis 100.000 erforderlich.");
    EXPECT_EQ(list->rowCount(), 24);
    EXPECT_EQ(dialog.dialogState().cable["segments"].size(), 24u);
    EXPECT_EQ(dialog.dialogState().cable["segments"][23]["length"], 7.5);
    // A 25th segment cannot be added.
    EXPECT_FALSE(list->addButton()->isEnabled());
    // Qt ignores click() on a disabled button, so the runner is not called again.
    list->addButton()->click();
    EXPECT_EQ(list->rowCount(), 24);

    // Segments with a route: the segment rules ask to remove the route.
    dialog.routeEdit()->setPlainText(QStringLiteral("0;0;0\n1;0;0"));
    // Both route points are readable this time, so the refusal comes from having segments and a
    // route together.
    dialog.acceptButton()->click();
    EXPECT_EQ(dialog.errorBox()->text(),
              "Bei Verlegeabschnitten die Gesamttrasse entfernen und ihre Längen auf die Abschnitte verteilen.");
}

TEST_F(CableEditorDialogTest, DropDownsWriteTheirValues) {
    CableEditorDialog dialog(cable());
    QComboBox* sign = dialog.dropDown("reactiveSign");
    QComboBox* circuit = dialog.dropDown("circuit");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(circuit->currentText(), "Drehstrom · symmetrisch");
    EXPECT_EQ(sign->currentText(), "Induktiv");
    // Emits the signal that Qt sends when a user picks an entry. Setting the index in code would
    // not send it.
    sign->activated(1);
    EXPECT_EQ(dialog.dialogState().cable["reactiveSign"], -1);
    // Checked separately because -1 and -1.0 compare equal as JSON numbers.
    EXPECT_TRUE(dialog.dialogState().cable["reactiveSign"].is_number_integer());
    dialog.dropDown("material")->activated(1);
    EXPECT_EQ(dialog.dialogState().cable["material"], "al");

    Json odd = cable();
    // A value outside the list must appear as no selection. Falling back to the first entry would
    // show a circuit the cable does not have.
    odd["circuit"] = "hvdc";
    CableEditorDialog shown(odd);
    EXPECT_EQ(shown.dropDown("circuit")->currentIndex(), -1);
}

TEST_F(CableEditorDialogTest, CancelReturnsNothing) {
    const Json original = cable();
    CableEditorDialog dialog(original);
    retype(dialog.field("length"), QStringLiteral("12,5"));
    // Proves that the edit reached the dialog's state, so the missing result below is due to the
    // cancelling. The record passed in stays as it was.
    EXPECT_EQ(dialog.dialogState().cable["length"], 12.5);
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.editedCable().has_value());
    EXPECT_EQ(original, cable());
}

}  // namespace
}  // namespace vantero
