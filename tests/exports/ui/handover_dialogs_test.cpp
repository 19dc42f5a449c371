// The hand-over screen's material and attachment dialogs offscreen: what
// they show, what "Speichern" and "Zuordnen" refuse in the dialog and what
// reaches the project only after they closed.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "exports/attachment_assignment.hpp"
#include "exports/material_extras_editing.hpp"
#include "exports/ui/attachment_assignment_dialog.hpp"
#include "exports/ui/handover_dialog_actions.hpp"
#include "exports/ui/material_extra_dialog.hpp"
#include "exports/ui/site_visit_sheet.hpp"
#include "exports/handoff_section.hpp"
#include "support/test_application.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "support/number_field_typing.hpp"

namespace vantero {
namespace {

// Drives the dialogs through their widgets in two ways. Some tests construct a dialog, click in it
// and read result(); others call the screen's action functions, which open the dialog modally and
// store through the Host. For the modal way the answer is registered with answerNextModal before
// the action is called, because the action does not return until the dialog has closed. Host keeps
// the project in memory and counts replacements, so a test can tell an edit that was never stored
// from one that stored an equal project. Refusals inside a dialog are read from its error box,
// those of the screen from the snack bar.
struct Host final : HandoffSectionHost {
    Json project = Json::object();
    int stores = 0;
    const Json& currentProject() const override { return project; }
    std::string currentProjectId() const override { return "p-8"; }
    void replaceCurrentProject(const Json& next, const std::string&) override {
        project = next;
        ++stores;
    }
};

// A complete row that can be saved as it is: manufacturer, sku and notes may be empty, while name,
// unit and quantity are filled. Tests break or change one part of it and can trace the outcome to
// that part.
Json row(const std::string& id) {
    return Json{{"id", id},  {"kind", "cable"}, {"name", "Solarkabel"}, {"manufacturer", ""},
                {"sku", ""}, {"quantity", 2.5}, {"unit", "m"},          {"notes", ""}};
}

// Gives an empty string when no bar is shown. The texts of all labels are joined by blanks, so
// comparing with one exact sentence also rules out further text in the bar.
std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

void choose(LabelledCombo* combo, const QString& value) {
    // The value is set first because the index sent with the signal is read afterwards. Qt emits
    // activated for user choices and not for changes made by code, so it is emitted by hand to
    // reach whatever listens for a user's choice.
    combo->setCurrentValue(value);
    emit combo->comboBox()->activated(combo->comboBox()->currentIndex());
}

class HandoverDialogs : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is constructed, and the test bodies
    // construct widgets right away.
    void SetUp() override { test::testApplication(); }
};

TEST_F(HandoverDialogs, NewMaterialRowShowsItsDefaults) {
    // The second argument tells a new row from an existing one: false gives the title "ergänzen",
    // true gives "bearbeiten", as the last check shows.
    MaterialExtraDialog dialog(newMaterialExtraRow(), false);
    EXPECT_EQ(dialog.windowTitle(), "Materialposition ergänzen");
    EXPECT_EQ(dialog.kindChoice()->comboBox()->currentText(), "Montage");
    EXPECT_EQ(dialog.field("quantity")->text(), "1");
    EXPECT_EQ(dialog.field("unit")->text(), "Stück");
    EXPECT_EQ(dialog.field("name")->labelText(), "Bezeichnung");
    EXPECT_EQ(dialog.kindChoice()->comboBox()->count(), 4);
    EXPECT_EQ(MaterialExtraDialog(row("a"), true).windowTitle(), "Materialposition bearbeiten");
}

TEST_F(HandoverDialogs, SpeichernRefusesABrokenRowInTheDialog) {
    struct Case {
        const char* name;
        const char* field;
        QString text;
        const char* sentence;
    };
    // Each case spoils one field of a valid row, so the sentence can be traced to that field.
    // Blanks count as an empty unit, 0 lies below the lower limit of 0,001, and an empty or
    // unreadable quantity gets the same sentence as one out of range.
    const Case cases[] = {
        {"no name", "name", "", "Materialname, Einheit und eindeutige Kennung erforderlich."},
        {"unit of blanks", "unit", "   ", "Materialname, Einheit und eindeutige Kennung erforderlich."},
        {"quantity 0", "quantity", "0", "Materialmenge: gültige Zahl von 0,001 bis 1.000.000 erforderlich."},
        {"quantity empty", "quantity", "", "Materialmenge: gültige Zahl von 0,001 bis 1.000.000 erforderlich."},
        {"quantity unreadable", "quantity", "zwei", "Materialmenge: gültige Zahl von 0,001 bis 1.000.000 erforderlich."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so an error box left from the case before cannot satisfy the
        // checks.
        MaterialExtraDialog dialog(row("a"), true);
        dialog.show();
        test::retypeNumberField(dialog.field(c.field), c.text);
        dialog.saveButton()->click();
        // A refusal leaves no result and keeps the dialog open, so the user can correct the field
        // without typing the rest again.
        EXPECT_FALSE(dialog.result().has_value());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.errorBox()->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.errorBox()->text().toStdString(), c.sentence);
    }
}

TEST_F(HandoverDialogs, SpeichernHandsBackTheEditedRowWithItsOtherKeys) {
    Json stored = row("a");
    // A key the test never touches in the dialog. It has to come back with the row, which means
    // the dialog edits a copy of the stored row and does not build a new one from its fields.
    stored["mountingImport"] = true;
    MaterialExtraDialog dialog(stored, true);
    dialog.show();
    choose(dialog.kindChoice(), "accessory");
    // German notation: the point groups thousands and the comma starts the decimals, so "1.250,5"
    // becomes 1250.5. Half is exact in binary, so comparing for equality holds.
    test::retypeNumberField(dialog.field("quantity"), "1.250,5");
    test::retypeNumberField(dialog.field("manufacturer"), "Kabelwerk");
    dialog.saveButton()->click();
    // Fatal, because the optional is dereferenced in each check below.
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ((*dialog.result())["kind"], "accessory");
    EXPECT_EQ((*dialog.result())["quantity"], 1250.5);
    EXPECT_EQ((*dialog.result())["manufacturer"], "Kabelwerk");
    EXPECT_EQ((*dialog.result())["id"], "a");
    EXPECT_EQ((*dialog.result())["mountingImport"], true);
}

TEST_F(HandoverDialogs, The301stRowClosesTheDialogAndIsRefusedByTheScreen) {
    QWidget screen;
    // Marks the widget as the place for snack bars, so the refusal can be looked up on this screen
    // afterwards.
    screen.setProperty(kSnackBarAreaProperty, true);
    screen.show();
    Host host;
    host.project["materialExtras"] = Json::array();
    // Exactly 300 rows, r0 to r299: the list is full but still valid, and one more row is the
    // first to be refused.
    for (int i = 0; i < 300; ++i) host.project["materialExtras"].push_back(row("r" + std::to_string(i)));
    const Json before = host.project;
    bool dialogClosed = false;
    test::answerNextModal<MaterialExtraDialog>([&](MaterialExtraDialog& d) {
        test::retypeNumberField(d.field("name"), "Dachhaken");
        d.saveButton()->click();
        // Read inside the answer, while the dialog object certainly exists; after the action has
        // returned there is nothing left to ask.
        dialogClosed = !d.isVisible();
    });
    // nullopt asks for a new row. The row itself is valid, so the dialog accepts it and closes;
    // the limit on the list is applied afterwards, when the screen tries to add it.
    openMaterialExtraDialog(&screen, host, std::nullopt);
    EXPECT_TRUE(dialogClosed);
    EXPECT_EQ(snackText(&screen), "Höchstens 300 zusätzliche Materialpositionen.");
    EXPECT_EQ(host.project, before);
    // Zero stores shows that the refusal came before the project was replaced, and not that an
    // unchanged project was written back.
    EXPECT_EQ(host.stores, 0);

    // A row of the list is edited in place.
    test::answerNextModal<MaterialExtraDialog>([&](MaterialExtraDialog& d) {
        test::retypeNumberField(d.field("name"), "Kabel 6 mm²");
        d.saveButton()->click();
    });
    // The row handed in has just an id and a kind, without unit or quantity, yet saving succeeds:
    // the id finds the stored row, and that one fills the dialog. The size stays at 300, so the
    // limit stops additions and not edits in a full list.
    editMaterialExtra(&screen, host, Json{{"id", "r7"}, {"kind", "Kabel"}});
    EXPECT_EQ(host.project["materialExtras"][7]["name"], "Kabel 6 mm²");
    EXPECT_EQ(host.project["materialExtras"].size(), 300u);
}

// A data sheet of 1.5 MB and the plan's three bindable products.
Json datasheetRecord() {
    // 1572864 bytes are 1.5 · 1024 · 1024, shown as "1,5 MB". Of the two bindings, the one for
    // auto-module carries a key that differs from the current product's, and the one for
    // auto-battery carries the same key, so one is stale and one still holds.
    return Json{{"id", "blatt"},
                {"name", "Modul-Datenblatt.pdf"},
                {"path", "/daten/blatt.pdf"},
                {"category", "datasheet"},
                {"sha256", sha256Hex("blatt")},
                {"addedAt", "2026-03-02T08:30:00.000Z"},
                {"size", 1572864},
                {"notes", "Rev. 2"},
                {"productBindings", Json::array({Json{{"positionId", "auto-module"}, {"productKey", sha256Hex("alt")}},
                                                 Json{{"positionId", "auto-battery"},
                                                      {"productKey", sha256Hex("bat")}}})}};
}

Json bindableRows() {
    // The order matters, because the dialog's entries are addressed by index: 0 is the module with
    // a changed key, 1 the inverter that is not selected, 2 the battery whose key matches the
    // record's binding.
    return Json::array(
        {Json{{"positionId", "auto-module"}, {"productKey", sha256Hex("neu")}, {"name", "Modul 430"}, {"selected", true}},
         Json{{"positionId", "auto-inverter"}, {"productKey", sha256Hex("wr")}, {"name", "Wechselrichter"},
              {"selected", false}},
         Json{{"positionId", "auto-battery"}, {"productKey", sha256Hex("bat")}, {"name", "Speicher 10 kWh"},
              {"selected", true}}});
}

TEST_F(HandoverDialogs, DataSheetEntriesShowTheirState) {
    AttachmentAssignmentDialog dialog(datasheetRecord(), bindableRows());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Projektunterlage zuordnen");
    EXPECT_EQ(dialog.summaryLine()->text(), "Modul-Datenblatt.pdf · 1,5 MB");
    EXPECT_TRUE(dialog.datasheetBlock()->isVisible());
    EXPECT_FALSE(dialog.noProductsText()->isVisible());
    struct Expected {
        bool ticked;
        bool enabled;
        const char* subtitle;
    };
    // The module is bound under an old key, so it starts unticked but can be ticked again. The
    // inverter is not selected and cannot be ticked at all. The battery's position and key both
    // match, so it starts ticked and needs no hint.
    const Expected expected[] = {{false, true, "Produktstand geändert. Zuordnung erneut prüfen."},
                                 {false, false, "Hersteller und Modell sind noch offen."},
                                 {true, true, ""}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.productEntry(i)->isChecked(), expected[i].ticked);
        EXPECT_EQ(dialog.productEntry(i)->isEnabled(), expected[i].enabled);
        EXPECT_EQ(dialog.productSubtitle(i)->text().toStdString(), expected[i].subtitle);
    }
    EXPECT_EQ(dialog.noteField()->toPlainText(), "Rev. 2");

    // Left unticked, the stale binding goes on "Zuordnen".
    dialog.assignButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ((*dialog.result())["productBindings"],
              Json::array({Json{{"positionId", "auto-battery"}, {"productKey", sha256Hex("bat")}}}));

    // With no bindable products the block shows its explaining text in place of entries.
    AttachmentAssignmentDialog empty(datasheetRecord(), Json::array());
    empty.show();
    EXPECT_TRUE(empty.noProductsText()->isVisible());
}

TEST_F(HandoverDialogs, SwitchingToPhotoStoresNoBindings) {
    AttachmentAssignmentDialog dialog(datasheetRecord(), bindableRows());
    dialog.show();
    dialog.productEntry(0)->setChecked(true);  // ticked again, then the category changes
    // Goes through the helper so that the dialog sees the change as a user's choice and can hide
    // the data sheet block.
    choose(dialog.categoryChoice(), "photo");
    EXPECT_FALSE(dialog.datasheetBlock()->isVisible());
    dialog.noteField()->setPlainText("  Zählerschrank  ");
    dialog.assignButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ((*dialog.result())["category"], "photo");
    // The key remains with an empty array. Neither the battery's valid binding nor the module
    // ticked a moment ago may survive, since bindings belong to data sheets.
    EXPECT_EQ((*dialog.result())["productBindings"], Json::array());
    // Blanks around the note are cut off before it is handed back.
    EXPECT_EQ((*dialog.result())["notes"], "Zählerschrank");
}

TEST_F(HandoverDialogs, ZuordnenRefusesAnOverlongNoteInTheDialog) {
    AttachmentAssignmentDialog dialog(datasheetRecord(), bindableRows());
    dialog.show();
    // One character over the limit of 1,000. Unlike the 301st material row, this is refused while
    // the dialog is still open, so the text can be shortened there.
    dialog.noteField()->setPlainText(QString(1001, QLatin1Char('n')));
    dialog.assignButton()->click();
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.errorBox()->text(), "Projektunterlage Hinweis: Text mit höchstens 1.000 Zeichen erforderlich.");
}

TEST_F(HandoverDialogs, ReassignmentOfAnAttachmentRemovedMeanwhileIsReported) {
    QWidget screen;
    screen.setProperty(kSnackBarAreaProperty, true);
    screen.show();
    Host host;
    host.project = parseJson(R"({"meta": {"projectNo": "", "title": "", "customerName": "", "customerStreet": "",
        "customerCity": ""}, "system": {"moduleCount": 20, "modulePowerWp": 430}, "battery": {"enabled": false}})");
    host.project["handoff"] = Json{{"attachments", Json::array({datasheetRecord()})}};
    // A copy taken before any change. It goes on describing the data sheet while the project moves
    // on, as a screen would that still shows an older state.
    const Json stored = host.project["handoff"]["attachments"][0];
    test::answerNextModal<AttachmentAssignmentDialog>([&](AttachmentAssignmentDialog& d) {
        choose(d.categoryChoice(), "photo");
        d.assignButton()->click();
    });
    // The control: while the attachment exists, the same call stores the new category and clears
    // the bindings.
    reassignAttachment(&screen, host, Json{{"products", Json::array()}}, stored);
    EXPECT_EQ(host.project["handoff"]["attachments"][0]["category"], "photo");
    EXPECT_EQ(host.project["handoff"]["attachments"][0]["productBindings"], Json::array());

    // The copy still says "datasheet" while the stored record is a photo by now, and the removal
    // succeeds all the same, so the category and the bindings play no part in finding the
    // attachment.
    removeAttachmentAction(&screen, host, stored);
    EXPECT_EQ(host.project["handoff"]["attachments"], Json::array());
    // The dialog still opens from the copy and accepts the click; that the attachment is gone
    // comes out when the result is applied, and the screen reports it.
    test::answerNextModal<AttachmentAssignmentDialog>([](AttachmentAssignmentDialog& d) { d.assignButton()->click(); });
    reassignAttachment(&screen, host, Json{{"products", Json::array()}}, stored);
    EXPECT_EQ(snackText(&screen), "Projektunterlage wurde nicht gefunden.");
}

TEST_F(HandoverDialogs, SiteSheetStoresTheSiteRecordIntoTheSection) {
    QWidget screen;
    screen.show();
    Host host;
    host.project["handoff"] = Json{{"attachments", Json::array({datasheetRecord()})}};
    test::answerNextModal<SiteVisitSheet>([](SiteVisitSheet& sheet) {
        // Surrounding blanks are typed on purpose; the stored number must come without them.
        sheet.lineInput("meterNumber")->setText("  1ESY1160123456  ");
        sheet.checkBox("photosComplete")->setChecked(true);
        sheet.saveButton()->click();
    });
    openSiteSheetEditor(&screen, host);
    // Refers into the host's project and is good until that project is replaced, so all its uses
    // come before the sheet is opened again.
    const Json& handoff = host.project["handoff"];
    EXPECT_EQ(handoff["site"]["meterNumber"], "1ESY1160123456");
    EXPECT_EQ(handoff["site"]["photosComplete"], true);
    // Storing the site record must leave the section's other parts in place, here the one
    // attachment.
    EXPECT_EQ(handoff["attachments"].size(), 1u);

    // Cancelled: nothing is stored.
    test::answerNextModal<SiteVisitSheet>([](SiteVisitSheet& sheet) { sheet.cancelButton()->click(); });
    openSiteSheetEditor(&screen, host);
    // The single store is the one from the first sheet; the cancelled one adds none.
    EXPECT_EQ(host.stores, 1);
}

TEST_F(HandoverDialogs, SiteSheetOneLineFieldsTakeNoLineBreak) {
    SiteVisitSheet sheet(defaultHandoffSection()["site"]);
    sheet.show();
    // The twelve short details are line inputs, the four notes take lines.
    for (const HandoffLabel& detail : kSiteDetails) {
        // The four keys with a multi-line field are listed by hand, so a detail that changes its
        // kind of field fails here until this list is changed too.
        const bool notes = std::string(detail.key) == "roofCondition" || std::string(detail.key) == "measurements" ||
                           std::string(detail.key) == "photoNotes" || std::string(detail.key) == "openNotes";
        // Asking for a key with the wrong accessor gives null, so the two checks together require
        // exactly one kind of field for each detail.
        EXPECT_EQ(sheet.lineInput(detail.key) == nullptr, notes) << detail.key;
        EXPECT_EQ(sheet.textInput(detail.key) == nullptr, !notes) << detail.key;
    }
    QPlainTextEdit* notes = sheet.textInput("roofCondition");
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("Ziegel"));
    // In a note field Return adds a line break and must not save the sheet, or the text typed next
    // would be absent from the result.
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, QStringLiteral("Gaube"));
    QLineEdit* pasted = sheet.lineInput("contact");
    // A line break can still get in when text is set or pasted as a whole. The result must hold a
    // blank in its place: "Frau Berg Haus 2".
    pasted->setText(QStringLiteral("Frau Berg\nHaus 2"));
    // Enter in a one-line field saves the sheet instead of breaking the line.
    QLineEdit* meter = sheet.lineInput("meterNumber");
    // Filled last, because Return in this field saves the sheet and fixes what the result
    // contains.
    meter->setFocus();
    QTest::keyClicks(meter, QStringLiteral("1ESY"));
    QTest::keyClick(meter, Qt::Key_Return);
    // Key_Return is the main key and Key_Enter the one on the number pad. This one arrives after
    // the sheet has already been saved and must leave the result as it is.
    QTest::keyClick(meter, Qt::Key_Enter);
    ASSERT_TRUE(sheet.result().has_value());
    EXPECT_EQ((*sheet.result())["meterNumber"], "1ESY");
    EXPECT_EQ((*sheet.result())["contact"], "Frau Berg Haus 2");
    EXPECT_EQ((*sheet.result())["roofCondition"], "Ziegel\nGaube");
}

}  // namespace
}  // namespace vantero
