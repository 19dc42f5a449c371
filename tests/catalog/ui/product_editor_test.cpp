// The product dialog and its data-sheet editor offscreen: what each control
// writes into the working copy, the rebuilds, and saving through
// openProductEditor into the store of a started workspace.
#include "catalog/ui/product_editor.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

#include "catalog/catalog_reload.hpp"
#include "catalog/catalog_search.hpp"
#include "catalog/product_comparison.hpp"
#include "catalog/supplier_price_list.hpp"
#include "catalog/catalog_store.hpp"
#include "catalog/product_edit_rules.hpp"
#include "catalog/product_release.hpp"
#include "catalog/product_templates.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/page_place.hpp"
#include "support/catalog_samples.hpp"
#include "workspace/catalog_snapshot.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

#include "catalog_ui_application.hpp"
#include "editor_test_steps.hpp"

namespace vantero {
namespace {

using test::choose;
using test::snackText;
using test::typeInto;

// Exercises the product dialog and its data-sheet editor on two levels. Tests on this fixture
// build the widgets directly, act on them through typeInto, choose, clicks and keys, and compare
// the JSON working copy, the notice, the field errors and the focus. Tests on the flow fixture
// further down start a workspace and give openProductEditor a callback that plays the user and
// returns the dialog's result, then look the article up in the catalog. Many tests run a table of
// cases with a fresh dialog per case. Because a rebuild replaces widgets, controls are asked for
// again after such a step. The QApplication has to exist before the first widget, which is why
// SetUp ensures it.
class ProductEditor : public ::testing::Test {
protected:
    void SetUp() override { test::ensureCatalogUiApplication(); }
};

TEST_F(ProductEditor, NewArticleKeepsPriceZeroUntilTouched) {
    // No article given means a new one. Its price of 0 counts as a real number as long as nobody
    // touches the field: saving is accepted and no pricePending key is written, unlike after
    // emptying the field.
    ProductEditorDialog dialog(std::nullopt);
    EXPECT_EQ(dialog.windowTitle(), "Produkt anlegen");
    EXPECT_EQ(dialog.field("unit")->text(), "Stück");
    EXPECT_EQ(dialog.field("price")->text(), "0");
    EXPECT_EQ(dialog.importHint(), nullptr);
    typeInto(dialog.field("name"), "Eigenes Zubehör");
    dialog.trySave();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.working()["name"], "Eigenes Zubehör");
    EXPECT_EQ(dialog.working()["price"], 0);
    EXPECT_FALSE(dialog.working().contains("pricePending"));
}

TEST_F(ProductEditor, PriceEntries) {
    ProductEditorDialog dialog(samples::moduleArticle());
    // An emptied price is not zero: the article holds null and is marked as pending.
    typeInto(dialog.field("price"), "");
    EXPECT_TRUE(dialog.working()["price"].is_null());
    EXPECT_EQ(dialog.working()["pricePending"], true);
    // A word is no number, so the save is refused and the dialog stays open with the allowed range
    // in the notice.
    typeInto(dialog.field("price"), "zwölf");
    dialog.trySave();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(snackText(&dialog), "Preis: gültige Zahl von 0 bis 10.000.000 erforderlich.");
    // German notation: the dot groups thousands and the comma starts the decimals, so "1.234,5"
    // becomes 1234.5. The pending mark is set to false, not removed, once a price stands again.
    typeInto(dialog.field("price"), "1.234,5");
    EXPECT_EQ(dialog.working()["price"], 1234.5);
    EXPECT_EQ(dialog.working()["pricePending"], false);
}

// The data-sheet rules name their values by key; the dialog says the label.
TEST_F(ProductEditor, DatasheetRefusalsNameTheLabel) {
    Json article = samples::moduleArticle();
    // A missing value matters here because the block is marked as reviewed on the next line; the
    // two together provoke the refusal.
    article["electrical"]["maxReverseCurrent"] = nullptr;
    article["electrical"]["reviewed"] = true;
    ProductEditorDialog dialog(article);
    dialog.trySave();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(snackText(&dialog),
              "Zulässiger Rückstrom ohne Sicherung: gültige Zahl von 0 bis 100 erforderlich.");
}

TEST_F(ProductEditor, CategorySwitchesRebuildTheDialog) {
    ProductEditorDialog battery(samples::batteryArticle());
    // A battery shows the capacity field where other categories offer the electrical switch, so
    // one accessor returns a widget and the other null.
    ASSERT_NE(battery.capacityField(), nullptr);
    EXPECT_EQ(battery.electricalSwitch(), nullptr);
    // Typing a capacity also sets locallyEdited, which keeps the value recognisable as the user's
    // own.
    typeInto(battery.capacityField(), "9,2");
    EXPECT_EQ(battery.working()["batterySpec"]["usableKwh"], 9.2);
    EXPECT_EQ(battery.working()["batterySpec"]["locallyEdited"], true);
    choose(battery.categoryChoice(), "other");
    // The accessor is asked again after the switch: the field is gone from the rebuilt dialog, and
    // its batterySpec has left the article with it.
    EXPECT_EQ(battery.capacityField(), nullptr);
    EXPECT_FALSE(battery.working().contains("batterySpec"));

    ProductEditorDialog module(samples::moduleArticle());
    ASSERT_NE(module.datasheetEditor(), nullptr);
    EXPECT_TRUE(module.electricalSwitch()->isChecked());
    // Module data does not fit an inverter, so the switch of category drops the block and turns
    // the electrical switch off. Clicking that switch afterwards starts from the inverter
    // template, not from the old module values.
    choose(module.categoryChoice(), "inverter");
    EXPECT_FALSE(module.working().contains("electrical"));
    EXPECT_FALSE(module.electricalSwitch()->isChecked());
    EXPECT_EQ(module.datasheetEditor(), nullptr);
    module.electricalSwitch()->click();
    ProductDatasheetEditor* editor = module.datasheetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->trackerCards(), 1);
    // The list of remove buttons has an entry for the tracker card, but it is null while that
    // tracker is the last one, so an inverter block cannot lose its final tracker here.
    EXPECT_EQ(editor->removeTrackerButtons()[0], nullptr);
    EXPECT_EQ(editor->phasesChoice()->currentValue(), "3");
    EXPECT_FALSE(editor->hybridSwitch()->isChecked());
    // Equality with the plain template shows that building the editor's controls writes nothing
    // into the block by itself.
    EXPECT_EQ(module.working()["electrical"], newElectricalTemplate("inverter"));

    Json registered = samples::inverterArticle();
    // A registry record ties the article to its category, so the choice is shown but disabled.
    registered["registry"] = samples::registryRecord("HX-10");
    ProductEditorDialog locked(registered);
    EXPECT_FALSE(locked.categoryChoice()->isEnabled());
}

TEST_F(ProductEditor, ImportHintShowsEachWarningOnItsOwnLine) {
    Json article = samples::moduleArticle();
    // Two warnings are given so that the separator shows: the fixed sentence comes first, then one
    // line per warning.
    article["manufacturerSpec"] = parseJson(R"({"deviceImport": {"warnings": ["Erste Warnung.", "Zweite Warnung."]}})");
    ProductEditorDialog dialog(article);
    EXPECT_EQ(dialog.windowTitle(), "Produkt prüfen und bearbeiten");
    ASSERT_NE(dialog.importHint(), nullptr);
    const auto* label = dialog.importHint()->findChild<QLabel*>();
    EXPECT_EQ(label->text(),
              "Geräteimport als ungeprüfter Artikel mit offenem Preis. Fehlende Werte vor der Nutzung ergänzen.\n"
              "Erste Warnung.\nZweite Warnung.");
}

TEST_F(ProductEditor, DatasheetChangesClearTheTick) {
    Json block = samples::inverterArticle()["electrical"];
    // The editor gets a function returning the block, not a copy, so what it writes can be read
    // from the local block straight away.
    ProductDatasheetEditor editor([&]() -> Json& { return block; });
    EXPECT_TRUE(editor.reviewedBox()->isChecked());
    // Text that cannot be read as a number is stored as null, and like other changes of a value it
    // withdraws the confirmation.
    typeInto(editor.valueField("block", "startVoltage"), "hoch");
    EXPECT_TRUE(block["startVoltage"].is_null());
    EXPECT_FALSE(editor.reviewedBox()->isChecked());
    EXPECT_EQ(block["reviewed"], false);

    editor.reviewedBox()->click();
    EXPECT_EQ(block["reviewed"], true);
    // Field identities count trackers from zero: "tracker-1" writes to trackers[1], the one that
    // messages call MPP-Tracker 2.
    typeInto(editor.valueField("tracker-1", "maxI"), "18");
    EXPECT_EQ(block["trackers"][1]["maxI"], 18.0);
    EXPECT_FALSE(editor.reviewedBox()->isChecked());

    editor.backupSwitch()->click();
    ASSERT_NE(editor.backupReviewedBox(), nullptr);
    // A value is typed before switching off to show that it is forgotten: off stores null, and on
    // again starts with a fresh backup record instead of the 7 kW from before.
    typeInto(editor.valueField("backup", "peakKw"), "7");
    editor.backupSwitch()->click();
    EXPECT_TRUE(block["backup"].is_null());
    editor.backupSwitch()->click();
    EXPECT_EQ(block["backup"], newBackupPowerRecord());

    editor.reviewedBox()->click();
    // Confirming the backup data is itself a change to the surrounding block, so it clears the
    // main tick set one line above. The order of the two clicks is the point of this step.
    editor.backupReviewedBox()->click();
    EXPECT_EQ(block["backup"]["reviewed"], true);
    EXPECT_FALSE(editor.reviewedBox()->isChecked());
    EXPECT_EQ(block["reviewed"], false);
}

TEST_F(ProductEditor, SixteenTrackersAtMost) {
    Json block = newElectricalTemplate("inverter");
    ProductDatasheetEditor editor([&]() -> Json& { return block; });
    // The template brings one tracker, so 15 clicks reach 16. The button is looked up anew in each
    // pass because adding a tracker rebuilds the content.
    for (int k = 0; k < 15; ++k) editor.addTrackerButton()->click();
    EXPECT_EQ(editor.trackerCards(), 16);
    EXPECT_FALSE(editor.addTrackerButton()->isEnabled());
    EXPECT_NE(editor.removeTrackerButtons()[0], nullptr);
    typeInto(editor.valueField("tracker-15", "minV"), "150");
    // Removing index 3 moves the later trackers down by one, so the 150 typed into "tracker-15" is
    // now found at index 14. With 15 trackers left, adding is possible again.
    editor.removeTrackerButtons()[3]->click();
    EXPECT_EQ(block["trackers"].size(), 15u);
    EXPECT_EQ(block["trackers"][14]["minV"], 150.0);
    EXPECT_TRUE(editor.addTrackerButton()->isEnabled());
}

// Returns null both when no notice stands and when the notice has no action, so callers can use it
// to prove that no undo is offered as well as to press it.
QPushButton* undoAction(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    return bar ? bar->findChild<QPushButton*>(QStringLiteral("snackBarAction")) : nullptr;
}

// Removing a filled tracker is said with "Rückgängig", which brings its
// values back; the focus goes to the tracker now in its place, never to
// "Abbrechen", and the notice stands beside the buttons, not over them.
TEST_F(ProductEditor, RemovingATrackerIsSaidWithRueckgaengig) {
    struct Case {
        const char* name;
        std::size_t removed;
        bool editedSince;  // a value typed between removal and undo
        const char* notice;
        // Zero-based, like the field identities. It is 0 in both cases: without the second tracker
        // the first one is left, and without the first the former second moves up to index 0.
        std::size_t focusedTracker;
    };
    const Case cases[] = {
        {"second tracker, undone at once", 1, false, "MPP-Tracker 2 mit 8 Werten entfernt.", 0},
        {"first tracker, undone after an edit", 0, true, "MPP-Tracker 1 mit 8 Werten entfernt.", 0},
    };
    for (const Case& c : cases) {
        const Json original = samples::inverterArticle();
        ProductEditorDialog dialog(original);
        dialog.show();
        QApplication::processEvents();
        ProductDatasheetEditor* editor = dialog.datasheetEditor();
        ASSERT_EQ(editor->trackerCards(), 2) << c.name;
        // Copied before the click, so the undo can be compared with the values as they were.
        const Json removedTracker = original["electrical"]["trackers"][c.removed];
        // A click made by code does not move the focus. The button therefore takes it first, as
        // under a real user, and loses it when the rebuild removes that button.
        editor->removeTrackerButtons()[c.removed]->setFocus();
        editor->removeTrackerButtons()[c.removed]->click();
        QApplication::processEvents();
        const Json& block = dialog.working()["electrical"];
        ASSERT_EQ(block["trackers"].size(), 1u) << c.name;
        EXPECT_EQ(snackText(&dialog), c.notice) << c.name;
        GermanNumberField* neighbour =
            editor->valueField(QStringLiteral("tracker-%1").arg(c.focusedTracker), "minV");
        ASSERT_NE(neighbour, nullptr) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), neighbour->lineEdit()) << c.name;
        EXPECT_NE(QApplication::focusWidget(), dialog.cancelButton()) << c.name;
        QFrame* bar = currentSnackBar(&dialog);
        ASSERT_NE(bar, nullptr) << c.name;
        // Bar and buttons have different parents, so both are mapped into the dialog's coordinates
        // before their rectangles are compared.
        const QRect barPlace(bar->mapTo(&dialog, QPoint()), bar->size());
        for (QPushButton* b : {dialog.cancelButton(), dialog.saveButton()}) {
            EXPECT_FALSE(barPlace.intersects(QRect(b->mapTo(&dialog, QPoint()), b->size()))) << c.name;
        }

        // The offer stays past the plain notice's 7 s while nothing changed since.
        if (QTimer* timer = bar->findChild<QTimer*>(QStringLiteral("snackBarTimer"))) {
            EXPECT_GE(timer->interval(), kUndoSnackBarMs) << c.name;
            // Firing the timer by hand stands in for the waiting time; the very same bar has to be
            // there afterwards.
            QMetaObject::invokeMethod(timer, "timeout");
            QApplication::processEvents();
        }
        ASSERT_EQ(currentSnackBar(&dialog), bar) << c.name;

        // The edit lies outside the trackers. Putting back a snapshot of the whole block would
        // lose the 12, so the undo has to bring back the tracker alone.
        if (c.editedSince) typeInto(editor->valueField("block", "acKw"), "12");
        ASSERT_NE(undoAction(&dialog), nullptr) << c.name;
        EXPECT_EQ(undoAction(&dialog)->text(), "Rückgängig") << c.name;
        undoAction(&dialog)->click();
        QApplication::processEvents();
        // Fetched again so that the checks read what the undo left, not a reference taken before
        // it.
        const Json& restored = dialog.working()["electrical"];
        ASSERT_EQ(restored["trackers"].size(), 2u) << c.name;
        EXPECT_EQ(restored["trackers"][c.removed], removedTracker) << c.name;
        EXPECT_EQ(editor->trackerCards(), 2) << c.name;
        // The JSON alone would not show whether the rebuilt card displays the values, so one
        // field's text is compared too.
        EXPECT_EQ(editor->valueField(QStringLiteral("tracker-%1").arg(c.removed), "inputs")->text(),
                  QString::number(removedTracker["inputs"].get<int>()))
            << c.name;
        if (c.editedSince) {
            // The value typed since stays; the tick it cleared stays cleared.
            EXPECT_EQ(restored["acKw"], 12.0) << c.name;
            EXPECT_EQ(restored["reviewed"], false) << c.name;
        } else {
            // Nothing changed since: the block exactly as before, the tick included.
            EXPECT_EQ(restored, original["electrical"]) << c.name;
        }
        EXPECT_EQ(QApplication::focusWidget(),
                  editor->valueField(QStringLiteral("tracker-%1").arg(c.removed), "minV")->lineEdit())
            << c.name;
    }
}

// Shows the dialog as a user meets it, laid out and active.
void showForKeys(ProductEditorDialog& dialog) {
    dialog.show();
    // Focus and key checks depend on an active window; without it QApplication::focusWidget() may
    // report nothing.
    dialog.activateWindow();
    QApplication::processEvents();
    // A second round for what the first one posted, such as layout requests.
    QApplication::processEvents();
}

// Screen coordinates make a widget comparable with its replacement after a rebuild, and with
// widgets under another parent.
QPoint screenPlace(QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); }

// A category switch or the electrical switch turned off drops data-sheet
// values: never without a word. "Rückgängig" brings back the category and
// the values exactly, and a name typed since stays; a fresh empty block goes
// unsaid.
TEST_F(ProductEditor, DataSheetValuesDroppedBySwitchingAreSaidWithRueckgaengig) {
    Json freshInverter = samples::inverterArticle();
    // This block equals the template and holds nothing the user could lose, which is why its case
    // expects no notice.
    freshInverter["electrical"] = newElectricalTemplate("inverter");
    struct Case {
        const char* name;
        Json article;
        std::function<void(ProductEditorDialog&)> act;
        // The notice's start; empty: nothing is said.
        const char* said;
        bool typedSince;
    };
    const Case cases[] = {
        {"inverter with its values to module", samples::inverterArticle(),
         [](ProductEditorDialog& d) { choose(d.categoryChoice(), "module"); }, "„Modul“ gewählt: ", false},
        {"inverter to other, a name typed before the undo", samples::inverterArticle(),
         [](ProductEditorDialog& d) { choose(d.categoryChoice(), "other"); }, "„Sonstiges“ gewählt: ", true},
        {"battery to other drops its storage data", samples::batteryArticle(),
         [](ProductEditorDialog& d) { choose(d.categoryChoice(), "other"); }, "„Sonstiges“ gewählt: ", false},
        {"electrical data switched off", samples::inverterArticle(),
         [](ProductEditorDialog& d) { d.electricalSwitch()->click(); }, "Elektrische Daten ausgeschaltet: ", false},
        {"an untouched fresh block to module", freshInverter,
         [](ProductEditorDialog& d) { choose(d.categoryChoice(), "module"); }, "", false},
    };
    for (const Case& c : cases) {
        ProductEditorDialog dialog(c.article);
        showForKeys(dialog);
        // Taken from the opened dialog and not from the case's article, so the undo is measured
        // against the state the user really started from.
        const Json before = dialog.working();
        c.act(dialog);
        QApplication::processEvents();
        const std::string notice = snackText(&dialog);
        if (std::string(c.said).empty()) {
            EXPECT_EQ(notice, "") << c.name;
            EXPECT_EQ(undoAction(&dialog), nullptr) << c.name;
            // Without a notice there is no undo to press, so the case ends here.
            continue;
        }
        // rfind with position 0 looks at the start alone, which makes it a prefix test. Start and
        // end of the sentence are fixed by the two checks; what stands between them is left open.
        EXPECT_EQ(notice.rfind(c.said, 0), 0u) << c.name << ": " << notice;
        EXPECT_TRUE(notice.ends_with(" Datenblattwerte entfernt.")) << c.name << ": " << notice;
        ASSERT_NE(undoAction(&dialog), nullptr) << c.name;
        if (c.typedSince) typeInto(dialog.field("name"), "Hybrid X");
        undoAction(&dialog)->click();
        QApplication::processEvents();
        // The expected article is the old state plus the name typed since. An undo that put the
        // whole article back would pass the other cases but lose "Hybrid X" here.
        Json expected = before;
        if (c.typedSince) expected["name"] = "Hybrid X";
        EXPECT_EQ(dialog.working(), expected) << c.name;
        EXPECT_EQ(dialog.categoryChoice()->currentValue(), QString::fromStdString(before["category"].get<std::string>()))
            << c.name;
    }
}

// A switch, a choice or "MPP-Tracker hinzufügen" rebuilds the content: the
// focus stays on the control acted on (or goes to the first field of what
// it added) at its place on screen, and Tab goes on to the next control
// shown, never to "Abbrechen", whose Space would throw the article away.
TEST_F(ProductEditor, ARebuildKeepsTheFocusWhereTheUserActedAndTabGoesOnFromThere) {
    // Controls are described by functions, not pointers, because the action under test destroys
    // and recreates them. Each function is called at the moment its widget is needed. A case
    // without preparatory steps leaves "before" null.
    struct Case {
        const char* name;
        std::optional<Json> article;
        std::function<void(ProductEditorDialog&)> before;  // steps up to the control
        std::function<QWidget*(ProductEditorDialog&)> control;
        std::function<void(QWidget*)> act;
        // Where the focus stands after the rebuild, and where Tab goes from it.
        std::function<QWidget*(ProductEditorDialog&)> focused;
        std::function<QWidget*(ProductEditorDialog&)> next;
        bool samePlace;  // the acted control itself stands where it stood
    };
    const auto space = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); };
    // Builds a finder for one data-sheet input, run later against the dialog of the case. The
    // captured pointers are string literals, so they stay valid for as long as the table does.
    const auto field = [](const char* identity, const char* key) {
        return [identity, key](ProductEditorDialog& d) -> QWidget* {
            return d.datasheetEditor()->valueField(identity, key)->lineEdit();
        };
    };
    // The first case picks the category by typing into the combo box without opening its list; the
    // others press Space on the focused control. In the tracker case the focus is expected to move
    // on: the inverter has two trackers, so the added one is "tracker-2" and its minV is the field
    // to go to.
    const Case cases[] = {
        {"cost category typed as W", std::nullopt, nullptr,
         [](ProductEditorDialog& d) -> QWidget* { return d.categoryChoice()->comboBox(); },
         [](QWidget* w) { QTest::keyClicks(w, QStringLiteral("W")); },
         [](ProductEditorDialog& d) -> QWidget* { return d.categoryChoice()->comboBox(); },
         [](ProductEditorDialog& d) -> QWidget* { return d.electricalSwitch(); }, true},
        {"electrical data ticked by Space", std::nullopt,
         [](ProductEditorDialog& d) { choose(d.categoryChoice(), "inverter"); },
         [](ProductEditorDialog& d) -> QWidget* { return d.electricalSwitch(); }, space,
         [](ProductEditorDialog& d) -> QWidget* { return d.electricalSwitch(); }, field("block", "acKw"), true},
        {"island data ticked by Space", samples::inverterArticle(), nullptr,
         [](ProductEditorDialog& d) -> QWidget* { return d.datasheetEditor()->backupSwitch(); }, space,
         [](ProductEditorDialog& d) -> QWidget* { return d.datasheetEditor()->backupSwitch(); },
         [](ProductEditorDialog& d) -> QWidget* {
             // The first choice of the island card that appeared below the switch.
             return d.datasheetEditor()->backupSwitch()->nextInFocusChain();
         },
         true},
        {"MPP tracker added by Space", samples::inverterArticle(), nullptr,
         [](ProductEditorDialog& d) -> QWidget* { return d.datasheetEditor()->addTrackerButton(); }, space,
         field("tracker-2", "minV"), field("tracker-2", "maxV"), false},
    };
    for (const Case& c : cases) {
        ProductEditorDialog dialog(c.article);
        showForKeys(dialog);
        if (c.before) c.before(dialog);
        QApplication::processEvents();
        QWidget* control = c.control(dialog);
        ASSERT_NE(control, nullptr) << c.name;
        // Scrolled into view before its place is measured; a control outside the viewport would
        // have to be scrolled to later and could not keep its place.
        if (auto* area = enclosingScrollArea(control)) area->ensureWidgetVisible(control);
        QApplication::processEvents();
        control->setFocus(Qt::TabFocusReason);
        // Measured before the action, since the widget may no longer exist after it.
        const QPoint place = screenPlace(control);
        c.act(control);
        QApplication::processEvents();
        QApplication::processEvents();
        QWidget* focused = c.focused(dialog);
        ASSERT_NE(focused, nullptr) << c.name;
        // The old pointer serves as an address to compare with and is not dereferenced any more. A
        // different address shows that the content was really rebuilt, without which the focus
        // check would prove little.
        EXPECT_NE(focused, control) << c.name << ": the content was built anew";
        EXPECT_EQ(QApplication::focusWidget(), focused) << c.name;
        if (c.samePlace) {
            // Horizontal and vertical shift together may be 2 pixels, which leaves room for
            // rounding in the layout but not for a jump of the scrolled content.
            EXPECT_LE((screenPlace(focused) - place).manhattanLength(), 2) << c.name;
        } else {
            // What was added is shown where the user goes on typing.
            QScrollArea* area = enclosingScrollArea(focused);
            ASSERT_NE(area, nullptr) << c.name;
            // The viewport's rectangle on screen; the whole field has to lie inside it, not just
            // its top left corner.
            const QRect seen(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
            EXPECT_TRUE(seen.contains(QRect(screenPlace(focused), focused->size()))) << c.name;
        }
        // Looked up after the rebuild, because the expected neighbour may have come into being
        // with it.
        QWidget* next = c.next(dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << c.name;
        EXPECT_NE(QApplication::focusWidget(), dialog.cancelButton()) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
    }
}

// Answers the next "Bitte bestätigen" with the button of that text, or
// with Enter once it took its focus, and notes the question.
void answerNextConfirmation(const QString& button, QString* question) {
    // Call this before the action that opens the question. That action blocks in the question's
    // own event loop, and the timer queued here fires inside that loop. If no such question is
    // open by then, nothing is pressed and the caller's text stays empty.
    QTimer::singleShot(0, [button, question] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("confirmDialog")) return;
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            // The question is the label that wraps its text; other labels of the dialog are passed
            // over.
            if (label->wordWrap()) *question = label->text();
        }
        if (button == QLatin1String("Enter")) {
            // The delay gives the question time to place its own focus, so that Enter meets
            // whatever it has focused by default. With the dialog as context object, the timer
            // lapses if the dialog is destroyed first.
            QTimer::singleShot(30, modal, [modal] {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_Return);
            });
            return;
        }
        for (QPushButton* b : modal->findChildren<QPushButton*>()) {
            if (b->text() == button) b->click();
        }
    });
}

// "Abbrechen", Esc or the window's close after typing ask before the input
// is thrown away; an untouched dialog closes at once. Enter on the question
// keeps the input: only "Fortfahren" itself throws it away.
TEST_F(ProductEditor, CancellingTypedInputAsksFirst) {
    struct Case {
        const char* name;
        bool typed;
        const char* answer;  // the confirmation's button, or none asked
        bool closes;
    };
    const Case cases[] = {
        {"nothing typed", false, nullptr, true},
        {"typed, kept", true, "Abbrechen", false},
        {"typed, discarded", true, "Verwerfen", true},
        {"typed, Enter on the question", true, "Enter", false},
    };
    for (const Case& c : cases) {
        // The same case runs twice with a fresh dialog, once through "Abbrechen" and once through
        // Esc, because both ways have to ask.
        for (const bool escape : {false, true}) {
            ProductEditorDialog dialog(std::nullopt);
            showForKeys(dialog);
            if (c.typed) {
                typeInto(dialog.field("name"), "Hybrid 10");
                choose(dialog.categoryChoice(), "inverter");
            }
            QString question;
            // Armed before the click or key below, which does not return until the question is
            // answered.
            if (c.answer) answerNextConfirmation(QString::fromUtf8(c.answer), &question);
            if (escape) {
                // The key goes to an input field, not to the dialog, as it would for someone still
                // typing; the line edit passes it on to the dialog.
                QTest::keyClick(dialog.field("sku")->lineEdit(), Qt::Key_Escape);
            } else {
                dialog.cancelButton()->click();
            }
            QApplication::processEvents();
            // This also catches a question that was not asked: the text would then be empty
            // although the case names an answer. For the untouched dialog, empty is what is
            // wanted.
            EXPECT_EQ(question.toStdString(), c.answer ? kDiscardProductInput : "") << c.name;
            EXPECT_EQ(dialog.isVisible(), !c.closes) << c.name << (escape ? " (Esc)" : "");
            if (!c.closes) {
                // Keeping the input means more than a visible dialog: both the article and the
                // field must still hold the name.
                EXPECT_EQ(dialog.working()["name"], "Hybrid 10") << c.name;
                EXPECT_EQ(dialog.field("name")->text(), "Hybrid 10") << c.name;
            }
        }
    }
}

// A data-sheet value past its bound is refused where it was typed, with the
// rule's sentence; the article keeps the value from before. "Speichern"
// then goes to the first refused field and names its tracker.
TEST_F(ProductEditor, AValuePastItsBoundIsRefusedAtItsFieldAndNamedOnSaving) {
    // Two sentences are given because they can differ: at the field the tracker is plain from its
    // place, while the notice on saving has to name it.
    struct Case {
        const char* name;
        Json article;
        const char* identity;
        const char* key;
        const char* typed;
        const char* atField;
        const char* onSaving;
        const char* corrected;
    };
    // Each typed value lies above its range: 20 with 1 to 16 allowed, 5000 with 0,1 to 1.000, and
    // 4800 with 1 to 200, as when the comma of 48,00 is forgotten. The corrected values 3, 12 and
    // 49,1 lie inside.
    const Case cases[] = {
        {"inputs of the second tracker", samples::inverterArticle(), "tracker-1", "inputs", "20",
         "Anzahl Stringanschlüsse: gültige Zahl von 1 bis 16 erforderlich.",
         "MPP-Tracker 2: Anzahl Stringanschlüsse: gültige Zahl von 1 bis 16 erforderlich.", "3"},
        {"AC power of the inverter", samples::inverterArticle(), "block", "acKw", "5000",
         "AC-Nennleistung: gültige Zahl von 0,1 bis 1.000 erforderlich.",
         "AC-Nennleistung: gültige Zahl von 0,1 bis 1.000 erforderlich.", "12"},
        {"open-circuit voltage of a module", samples::moduleArticle(), "block", "voc", "4800",
         "Leerlaufspannung Voc: gültige Zahl von 1 bis 200 erforderlich.",
         "Leerlaufspannung Voc: gültige Zahl von 1 bis 200 erforderlich.", "49,1"},
    };
    for (const Case& c : cases) {
        ProductEditorDialog dialog(c.article);
        showForKeys(dialog);
        ProductDatasheetEditor* editor = dialog.datasheetEditor();
        GermanNumberField* input = editor->valueField(c.identity, c.key);
        ASSERT_NE(input, nullptr) << c.name;
        // The whole article is kept for comparison, so the check below also shows that a refused
        // entry leaves the review tick as it was.
        const Json before = dialog.working();
        typeInto(input, QString::fromUtf8(c.typed));
        EXPECT_EQ(input->shownError().toStdString(), c.atField) << c.name;
        // The refused text stays in the field, where it can be corrected instead of typed again.
        EXPECT_EQ(input->text().toStdString(), c.typed) << c.name;
        EXPECT_EQ(dialog.working(), before) << c.name << ": the refused value is not in the article";

        // The focus is moved away first; otherwise it could still be in the refused field from
        // typing, and the check after saving would prove nothing.
        dialog.saveButton()->setFocus();
        dialog.trySave();
        QApplication::processEvents();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(snackText(&dialog), c.onSaving) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), input->lineEdit()) << c.name;

        // The error goes away as soon as a value within the range is typed, and the next save is
        // accepted.
        typeInto(input, QString::fromUtf8(c.corrected));
        EXPECT_EQ(input->shownError().toStdString(), "") << c.name;
        dialog.trySave();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
    }
}

// A rule between two values is said on "Speichern" at the later of its two
// fields, whichever of them was typed, with its tracker named, and that
// field takes the focus; mending either value takes the sentence away.
TEST_F(ProductEditor, ARuleBetweenTwoValuesIsSaidAtTheLaterFieldOnSaving) {
    // The pair that valueField needs to find one input: which card, and which value on it.
    struct Place {
        const char* identity;
        const char* key;
    };
    // Three places per case, since the value typed, the field that shows the sentence and the
    // value that mends it can all be different fields.
    struct Case {
        const char* name;
        Json article;
        Place typedAt;
        const char* typed;
        Place saidAt;
        const char* sentence;
        const char* onSaving;
        Place mendedAt;
        const char* mended;
    };
    // In the second case 1100 exceeds the maximum DC voltage and is mended not there but by
    // raising that maximum to 1200. In the third, lowering the maximum to 120 puts it below the
    // start voltage, and the sentence appears at the start voltage although that field was not
    // touched.
    const Case cases[] = {
        {"MPP minimum above the maximum in the second tracker", samples::inverterArticle(), {"tracker-1", "minV"},
         "960", {"tracker-1", "maxV"}, "MPP-Spannungsbereich ungültig.",
         "MPP-Tracker 2: MPP-Spannungsbereich ungültig.", {"tracker-1", "minV"}, "200"},
        {"MPP maximum of the first tracker above the maximum DC voltage", samples::inverterArticle(),
         {"tracker-0", "maxV"}, "1100", {"tracker-0", "maxV"}, "MPP-Obergrenze überschreitet maximale DC-Spannung.",
         "MPP-Tracker 1: MPP-Obergrenze überschreitet maximale DC-Spannung.", {"block", "maxDcVoltage"}, "1200"},
        {"start voltage above the maximum DC voltage", samples::inverterArticle(), {"block", "maxDcVoltage"}, "120",
         {"block", "startVoltage"}, "Startspannung überschreitet die maximale DC-Spannung.",
         "Startspannung überschreitet die maximale DC-Spannung.", {"block", "maxDcVoltage"}, "1000"},
        {"module Vmp not below Voc", samples::moduleArticle(), {"block", "voc"}, "39", {"block", "vmp"},
         "MPP-Spannung muss unter Voc liegen.", "MPP-Spannung muss unter Voc liegen.", {"block", "voc"}, "48"},
        {"module Imp above Isc", samples::moduleArticle(), {"block", "isc"}, "9,5", {"block", "imp"},
         "MPP-Strom darf Isc nicht überschreiten.", "MPP-Strom darf Isc nicht überschreiten.", {"block", "isc"},
         "10,8"},
    };
    for (const Case& c : cases) {
        ProductEditorDialog dialog(c.article);
        showForKeys(dialog);
        ProductDatasheetEditor* editor = dialog.datasheetEditor();
        GermanNumberField* typedField = editor->valueField(c.typedAt.identity, c.typedAt.key);
        GermanNumberField* said = editor->valueField(c.saidAt.identity, c.saidAt.key);
        GermanNumberField* mend = editor->valueField(c.mendedAt.identity, c.mendedAt.key);
        ASSERT_TRUE(typedField && said && mend) << c.name;
        typeInto(typedField, QString::fromUtf8(c.typed));
        // Typed in either order, so not refused while typing.
        EXPECT_EQ(typedField->shownError().toStdString(), "") << c.name;
        EXPECT_EQ(said->shownError().toStdString(), "") << c.name;

        // As before, the focus starts on "Speichern" so that finding it in the named field is the
        // work of the refused save.
        dialog.saveButton()->setFocus();
        dialog.trySave();
        QApplication::processEvents();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(snackText(&dialog), c.onSaving) << c.name;
        EXPECT_EQ(said->shownError().toStdString(), c.sentence) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), said->lineEdit()) << c.name;

        // In several cases this is not the field that shows the sentence, so the error there has
        // to react to a change of its partner.
        typeInto(mend, QString::fromUtf8(c.mended));
        EXPECT_EQ(said->shownError().toStdString(), "") << c.name << ": mended by the other value";
        dialog.trySave();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
    }
}

// A confirmed block wants every value: the one left empty in a tracker is
// named with its tracker on saving, and its field takes the focus.
TEST_F(ProductEditor, AnEmptyValueOfAConfirmedTrackerIsNamedWithItsTracker) {
    Json article = samples::inverterArticle();
    // The second tracker is emptied, index 1, so the notice has to say "MPP-Tracker 2". The
    // sample's block is already confirmed, which is what makes the missing value a reason to
    // refuse.
    article["electrical"]["trackers"][1]["maxI"] = nullptr;
    ProductEditorDialog dialog(article);
    showForKeys(dialog);
    dialog.trySave();
    QApplication::processEvents();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(snackText(&dialog), "MPP-Tracker 2: Max. Betriebsstrom gesamt: gültige Zahl von 0,1 bis 1.000 erforderlich.");
    EXPECT_EQ(QApplication::focusWidget(), dialog.datasheetEditor()->valueField("tracker-1", "maxI")->lineEdit());
}

// A notice beside the buttons, even a long one, covers no control of the
// dialog: not the buttons, not "MPP-Tracker hinzufügen" nor a field at the
// foot of the scrolled content; and the buttons' row keeps its height, so
// "Abbrechen" and "Speichern" stay where the hand is.
TEST_F(ProductEditor, ANoticeCoversNoControl) {
    struct Case {
        const char* name;
        std::function<void(ProductEditorDialog&)> say;
    };
    // The notices come from different sources: a removal with its undo action, a refused value, a
    // rule between two values, and a text shown directly. The last is longer than the room
    // available whatever the rules happen to say.
    const Case cases[] = {
        {"tracker removed",
         [](ProductEditorDialog& d) { d.datasheetEditor()->removeTrackerButtons()[1]->click(); }},
        {"refusal naming a tracker",
         [](ProductEditorDialog& d) {
             typeInto(d.datasheetEditor()->valueField("tracker-1", "inputs"), "20");
             d.trySave();
         }},
        {"rule between two values of a tracker",
         [](ProductEditorDialog& d) {
             // 600 as minimum and 200 as maximum each pass on their own; the pair breaks the rule,
             // so the notice appears on saving and not while typing.
             typeInto(d.datasheetEditor()->valueField("tracker-0", "minV"), "600");
             typeInto(d.datasheetEditor()->valueField("tracker-0", "maxV"), "200");
             d.trySave();
         }},
        {"refusal longer than the room beside the buttons",
         [](ProductEditorDialog& d) {
             showSnackBar(&d, QStringLiteral("MPP-Tracker 2: Max. Betriebsstrom gesamt: gültige Zahl von 0,1 bis "
                                             "1.000 erforderlich. Die Werte des Datenblatts sind vor dem Speichern "
                                             "mit dem Hersteller abzugleichen, sonst bleibt das Produkt gesperrt."));
         }},
    };
    for (const Case& c : cases) {
        ProductEditorDialog dialog(samples::inverterArticle());
        showForKeys(dialog);
        // The content's foot in view, where the add button stands.
        QScrollArea* area = enclosingScrollArea(dialog.datasheetEditor());
        ASSERT_NE(area, nullptr);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
        // Buttons and viewport height are measured before the notice appears. If it took room from
        // the layout, the buttons would shift or the scrolled content would shrink.
        const QPoint cancelAt = screenPlace(dialog.cancelButton());
        const QPoint saveAt = screenPlace(dialog.saveButton());
        const int viewHeight = area->viewport()->height();
        c.say(dialog);
        QApplication::processEvents();
        EXPECT_EQ(screenPlace(dialog.cancelButton()), cancelAt) << c.name;
        EXPECT_EQ(screenPlace(dialog.saveButton()), saveAt) << c.name;
        EXPECT_EQ(area->viewport()->height(), viewHeight) << c.name;
        // Back to the foot once more, because a removal or a refused save can move the view to the
        // field that gets the focus.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QApplication::processEvents();
        QFrame* bar = currentSnackBar(&dialog);
        ASSERT_NE(bar, nullptr) << c.name;
        const QRect notice(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const QRect seen(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        int checked = 0;
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            // Buttons, line edits and combo boxes count as controls. The notice's own action is
            // left out below, as it naturally lies within the notice.
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QComboBox*>(w);
            if (!control || !w->isVisible() || bar->isAncestorOf(w)) continue;
            QRect place(w->mapToGlobal(QPoint(0, 0)), w->size());
            // A control of the scrolled content counts with its visible part alone. Without the
            // cut, a field scrolled out of view could seem to lie beneath the notice; one wholly
            // outside has an empty rectangle and is skipped.
            if (area->widget()->isAncestorOf(w)) place &= seen;
            if (place.isEmpty()) continue;
            ++checked;
            EXPECT_FALSE(place.intersects(notice)) << c.name << ": covers \"" << w->objectName().toStdString()
                                                   << "\" " << w->metaObject()->className();
        }
        // Guards the loop itself: if nearly everything had been skipped, the absence of overlaps
        // would mean nothing.
        EXPECT_GT(checked, 3) << c.name;
        EXPECT_TRUE(dialog.datasheetEditor()->addTrackerButton()->isVisible()) << c.name;
        // Shortened to its room, the whole sentence in its tool tip.
        auto* text = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        ASSERT_NE(text, nullptr) << c.name;
        // An empty tool tip stands for a text that fits; otherwise it has to carry the whole
        // sentence, not the shortened one.
        EXPECT_TRUE(text->toolTip().isEmpty() || text->toolTip() == wholeText(text)) << c.name;
        EXPECT_LE(text->height(), bar->height()) << c.name;
    }
}

// The storage note below the capacity is drawn whole: its box as tall as
// its wrapped text needs at the width it gets, inside the dialog's column.
TEST_F(ProductEditor, TheStorageNoteIsDrawnWhole) {
    ProductEditorDialog dialog(samples::batteryArticle());
    dialog.show();
    QApplication::processEvents();
    // The height of wrapped text depends on the width it is given, so the layout may need a second
    // round to settle.
    QApplication::processEvents();
    QWidget* box = dialog.capacityHint();
    ASSERT_NE(box, nullptr);
    auto* text = box->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    // heightForWidth gives the height the text needs once wrapped at its actual width; a smaller
    // label would cut off its last lines.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_GE(box->height(), box->heightForWidth(box->width()));
    EXPECT_EQ(box->width(), dialog.capacityField()->parentWidget()->width());
    // Nothing below the box overlaps it.
    QWidget* column = box->parentWidget();
    const QRect place = box->geometry();
    // Direct children share the column's coordinates with the box, so their geometries can be
    // compared as they are. Deeper widgets count from another origin.
    for (QWidget* other : column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != box && other->isVisible()) {
            EXPECT_FALSE(other->geometry().intersects(place));
        }
    }
}

TEST_F(ProductEditor, NumberFieldsTwoPerRowAboveSixHundredPixels) {
    Json block = newElectricalTemplate("module");
    // The group is built here without dialog or editor. It reads from the local block, and the
    // callback for changes does nothing, as the layout alone is tested.
    DatasheetNumberGroup* group = buildDatasheetNumberFields(
        [&]() -> const Json& { return block; }, moduleDatasheetFields(), "block", [](const char*, const Json&) {});
    group->resize(1000, 900);
    group->show();
    QApplication::processEvents();
    const auto& fields = group->fields();
    EXPECT_EQ(group->columns(), 2);
    // Two columns share 1000 pixels less a gap of 12: (1000 - 12) / 2 = 494. The second field
    // therefore starts 494 + 12 = 506 pixels after the first.
    EXPECT_EQ(fields[0]->width(), 494);
    EXPECT_EQ(fields[1]->x() - fields[0]->x(), 494 + 12);
    EXPECT_EQ(fields[1]->y(), fields[0]->y());
    // Exactly 600 still belongs to the single column; a second one needs more than that.
    group->resize(600, 900);
    QApplication::processEvents();
    EXPECT_EQ(group->columns(), 1);
    EXPECT_EQ(fields[0]->width(), 600);
    EXPECT_GT(fields[1]->y(), fields[0]->y());
    // The group has no parent widget that would delete it, so the test does.
    delete group;
}

// openProductEditor on a started workspace: the dialog answered by the test.
class ProductEditorFlow : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        test::ensureCatalogUiApplication();
        WorkspaceFixture::SetUp();
        start();
        // The parent for the dialogs, created once the workspace is running and taken down before
        // it in TearDown.
        screen = std::make_unique<QWidget>();
    }
    void TearDown() override {
        screen.reset();
        WorkspaceFixture::TearDown();
    }
    // Looks the article up in the controller's current catalog and returns null if the id is
    // missing. The pointer leads into that catalog, so it must not be kept across a save or
    // reload; ask again afterwards.
    const Json* stored(const std::string& id) {
        for (const Json& product : controller->catalog()["products"]) {
            if (product["id"] == id) return &product;
        }
        return nullptr;
    }
    std::unique_ptr<QWidget> screen;
};

TEST_F(ProductEditorFlow, NewInverterWithTwoTrackersIsStored) {
    std::string id;
    openProductEditor(screen.get(), *controller, std::nullopt, [&](QDialog& d) {
        // The cast to a reference throws if another kind of dialog arrives, so a wrong one cannot
        // go unnoticed.
        auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
        // Noted inside the callback, because the new article's id is needed after the dialog is
        // done in order to find it in the catalog.
        id = dialog.working()["id"].get<std::string>();
        typeInto(dialog.field("name"), "Wechselrichter 8");
        typeInto(dialog.field("sku"), "WR-8");
        typeInto(dialog.field("price"), "1.890,00");
        choose(dialog.categoryChoice(), "inverter");
        // The category comes first: changing it drops the electrical block, so values entered
        // before would be lost.
        dialog.electricalSwitch()->click();
        ProductDatasheetEditor* editor = dialog.datasheetEditor();
        typeInto(editor->valueField("block", "acKw"), "8");
        typeInto(editor->valueField("block", "maxDcVoltage"), "1000");
        editor->addTrackerButton()->click();
        typeInto(editor->valueField("tracker-0", "minV"), "160");
        typeInto(editor->valueField("tracker-1", "maxV"), "850");
        dialog.trySave();
        // An empty notice shows that the save was not refused; the result returned next tells
        // openProductEditor how the dialog ended.
        EXPECT_EQ(snackText(&dialog), "");
        return dialog.result();
    });
    const Json* article = stored(id);
    ASSERT_NE(article, nullptr);
    EXPECT_EQ((*article)["name"], "Wechselrichter 8");
    EXPECT_EQ((*article)["price"], 1890.0);
    // A product created by the user gets no release record, unlike the shipped article in a later
    // test.
    EXPECT_FALSE(article->contains("release"));
    const Json& e = (*article)["electrical"];
    EXPECT_EQ(e["acKw"], 8.0);
    ASSERT_EQ(e["trackers"].size(), 2u);
    EXPECT_EQ(e["trackers"][0]["minV"], 160.0);
    EXPECT_EQ(e["trackers"][1]["maxV"], 850.0);
}

// The maker typed in the dialog is where the catalog's articles keep it: the
// data sheet, the comparison, the "Hersteller" filter and the supplier price
// list (Hersteller;Artikelnummer) find the own article by it.
TEST_F(ProductEditorFlow, TheMakerTypedIsFoundEverywhereTheCatalogLooks) {
    std::string id;
    openProductEditor(screen.get(), *controller, std::nullopt, [&](QDialog& d) {
        auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
        id = dialog.working()["id"].get<std::string>();
        EXPECT_EQ(dialog.field("manufacturer")->labelText(), "Hersteller");
        dialog.show();
        QApplication::processEvents();
        // Between the product's name and its article number.
        EXPECT_GT(dialog.field("manufacturer")->y(), dialog.field("name")->y());
        EXPECT_LT(dialog.field("manufacturer")->y(), dialog.field("sku")->y());
        typeInto(dialog.field("name"), "Eigener Speicher");
        typeInto(dialog.field("manufacturer"), "Sonnwerk");
        typeInto(dialog.field("sku"), "SW-9");
        choose(dialog.categoryChoice(), "other");
        dialog.trySave();
        return dialog.result();
    });
    const Json* article = stored(id);
    ASSERT_NE(article, nullptr);
    EXPECT_EQ((*article)["manufacturer"], "Sonnwerk");
    EXPECT_EQ(describeProductDetails(*article).identity, "Sonnwerk · SW-9");
    EXPECT_EQ(formatComparisonValue(*article, "manufacturer", "gross"), "Sonnwerk");
    const CatalogSearchModel model(controller->catalog()["products"]);
    // The other criteria are empty, so the maker alone narrows the list. The result holds
    // positions in model.products(), not ids.
    const std::vector<std::size_t> found = filterCatalogProducts(model, "", "", "Sonnwerk", "");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(model.products()[found[0]]["id"], id);
    // One line is added to the template's bytes in its column order: maker, article number, price.
    // The article is matched by the first two, which works only if the typed maker is stored where
    // the price list looks.
    const Json preview = buildPriceUpdatePreview(priceTemplateBytes() + "Sonnwerk;SW-9;99,50\r\n",
                                                 controller->catalog(), "gross", true);
    ASSERT_EQ(preview["updates"].size(), 1u);
    EXPECT_EQ(preview["updates"][0]["id"], id);

    // An article stored without a maker keeps none while the field stays empty.
    Json old = samples::moduleArticle();
    old.erase("manufacturer");
    ProductEditorDialog dialog(old);
    typeInto(dialog.field("manufacturer"), "X");
    // Typing and then emptying removes the key again instead of leaving an empty text behind, so
    // the article looks as it did before.
    typeInto(dialog.field("manufacturer"), "");
    EXPECT_FALSE(dialog.working().contains("manufacturer"));
}

TEST_F(ProductEditorFlow, RefusedSaveStoresNothingAndCancelChangesNothing) {
    const std::size_t before = controller->catalog()["products"].size();
    openProductEditor(screen.get(), *controller, std::nullopt, [&](QDialog& d) {
        auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
        dialog.trySave();  // no name
        // The refused save leaves the result at its initial value, so the callback returns no
        // acceptance and the number of products stays the same.
        EXPECT_EQ(snackText(&dialog), "Artikelname und ID fehlen.");
        return dialog.result();
    });
    EXPECT_EQ(controller->catalog()["products"].size(), before);
}

TEST_F(ProductEditorFlow, PriceKeepsTheReleaseANameChangeDraftsIt) {
    const Json original = samples::released(samples::moduleArticle());
    // Written straight into the store, past the controller. Without the reload that follows,
    // neither stored() nor the dialog would see the article.
    upsertCatalogArticle(controller->store(), original);
    reloadCatalogSnapshot(*controller);
    const auto edit = [&](const char* key, const QString& text) {
        // A copy, not a reference into the catalog, which changes while the edit is saved.
        const Json current = *stored("mod-400");
        openProductEditor(screen.get(), *controller, current, [&](QDialog& d) {
            auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
            typeInto(dialog.field(key), text);
            dialog.trySave();
            return dialog.result();
        });
    };
    // A price is not technical data: it is stored and the release record stays exactly as it was.
    edit("price", "99");
    EXPECT_EQ((*stored("mod-400"))["price"], 99.0);
    EXPECT_EQ((*stored("mod-400"))["release"], original["release"]);
    // The name does count as technical data here, so the release falls back to a draft with a
    // reason and the confirmation of the electrical values is withdrawn.
    edit("name", "Sonnwerk 400 Schwarz");
    const Json& release = (*stored("mod-400"))["release"];
    EXPECT_EQ(release["status"], "draft");
    EXPECT_EQ(release["reason"], "Technische Daten beim Kunden geändert – Prüfung offen");
    EXPECT_EQ((*stored("mod-400"))["electrical"]["reviewed"], false);
}

// Every shipped article carries a release record and awaits its review.
TEST_F(ProductEditorFlow, TheTickOfAShippedArticleLeadsToAnOwnProduct) {
    Json shipped = samples::moduleArticle();
    shipped["electrical"]["reviewed"] = false;
    // It is the release record that marks the article as shipped and locks the review tick; the
    // own product in the next test has none.
    shipped["release"] = {{"status", "draft"}, {"reason", "Unsignierter Erstimport – Prüfung offen"}, {"revision", 1}};
    upsertCatalogArticle(controller->store(), shipped);
    reloadCatalogSnapshot(*controller);
    const std::size_t before = controller->catalog()["products"].size();
    int dialogs = 0;
    std::string ownId;
    openProductEditor(screen.get(), *controller, *stored("mod-400"), [&](QDialog& d) {
        auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
        ProductDatasheetEditor* editor = dialog.datasheetEditor();
        // The callback is run once per dialog. The first run is the shipped article, the second
        // the copy that opens after the button for an own product is pressed.
        if (++dialogs == 1) {
            // Not offered where it cannot count: disabled, with the reason
            // and the way out beside it.
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Produkt prüfen und bearbeiten"));
            EXPECT_FALSE(editor->reviewedBox()->isEnabled());
            EXPECT_EQ(dynamic_cast<QLabel*>(editor->reviewLockReason())->text().toStdString(), kLocalReviewRefused);
            EXPECT_EQ(editor->ownCopyButton()->text(), QStringLiteral("Als eigenes Produkt anlegen"));
            // What was corrected here goes into the copy.
            typeInto(editor->valueField("block", "voc"), "48,5");
            // This ends the first dialog without saving the shipped article; the typed 48,5
            // travels on into the copy.
            editor->ownCopyButton()->click();
            return dialog.result();
        }
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Produkt anlegen"));
        EXPECT_EQ(editor->reviewLockReason(), nullptr);
        EXPECT_TRUE(editor->reviewedBox()->isEnabled());
        EXPECT_FALSE(editor->reviewedBox()->isChecked());
        editor->reviewedBox()->click();
        // The copy has an id of its own, which is needed to find it next to the original.
        ownId = dialog.working()["id"].get<std::string>();
        dialog.trySave();
        EXPECT_EQ(snackText(&dialog), "");
        return dialog.result();
    });
    EXPECT_EQ(dialogs, 2);
    // The shipped article is unchanged to the last key, although a voltage was corrected in its
    // dialog; the correction is found in the copy alone, which adds exactly one product.
    EXPECT_EQ(*stored("mod-400"), shipped);
    ASSERT_EQ(controller->catalog()["products"].size(), before + 1);
    const Json* own = stored(ownId);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->contains("release"));
    EXPECT_EQ((*own)["electrical"]["reviewed"], true);
    EXPECT_EQ((*own)["electrical"]["voc"], 48.5);
    EXPECT_EQ(checkProductRelease(*own), std::nullopt);
}

TEST_F(ProductEditorFlow, AnOwnProductKeepsItsTickWhileARefusedValueIsCorrected) {
    Json own = samples::moduleArticle();
    // Starts unconfirmed and without a release record, so the tick is offered directly and no
    // button for a copy is shown.
    own["electrical"]["reviewed"] = false;
    upsertCatalogArticle(controller->store(), own);
    reloadCatalogSnapshot(*controller);
    openProductEditor(screen.get(), *controller, *stored("mod-400"), [&](QDialog& d) {
        auto& dialog = dynamic_cast<ProductEditorDialog&>(d);
        ProductDatasheetEditor* editor = dialog.datasheetEditor();
        EXPECT_TRUE(editor->reviewedBox()->isEnabled());
        EXPECT_EQ(editor->ownCopyButton(), nullptr);
        typeInto(editor->valueField("block", "voc"), "4800");
        // Ticked while 4800 still stands refused in the field. The article keeps its old voltage
        // at this point, and the save below is turned down because of the refused text.
        editor->reviewedBox()->click();
        dialog.trySave();
        EXPECT_NE(snackText(&dialog), "");
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        typeInto(editor->valueField("block", "voc"), "48,5");
        // A new value normally clears the tick. Here it was set while the faulty entry was
        // standing, so correcting that entry must not cost the user the confirmation.
        EXPECT_TRUE(editor->reviewedBox()->isChecked());
        dialog.trySave();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return dialog.result();
    });
    // Both arrive in the store together: the corrected voltage and the tick set before the
    // correction.
    EXPECT_EQ((*stored("mod-400"))["electrical"]["voc"], 48.5);
    EXPECT_EQ((*stored("mod-400"))["electrical"]["reviewed"], true);
}

}  // namespace
}  // namespace vantero
