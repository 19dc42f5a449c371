// Enter and Esc in the dialogs of the program: Enter presses the accepting
// button from any field (never "Abbrechen"), Esc cancels, a refused entry
// stays in the open dialog, and no dialog of the sources goes without
// naming its accepting button.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/ui/product_dialogs.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "consumption/consumption_timeline.hpp"
#include "consumption/ui/timeline_editor.hpp"
#include "catalog/ui/sapm_profile_import_dialog.hpp"
#include "design/ui/cable_editor_dialog.hpp"
#include "design/ui/device_profile_dialogs.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "exports/ui/csv_profile_dialog.hpp"
#include "exports/ui/material_extra_dialog.hpp"
#include "exports/ui/site_visit_sheet.hpp"
#include "fake_workspace.hpp"
#include "forms_fixture.hpp"
#include "results/ui/variant_name_dialog.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/field_list.hpp"
#include "shell/german_number_field.hpp"
#include "shell/form_cards.hpp"
#include "shell/new_project_wizard.hpp"

namespace vantero::test {
namespace {

namespace fs = std::filesystem;

// The vehicle dialog's nine typed values, as a user fills them with Tab.
struct TypedValue {
    // The member name in the vehicle's JSON, which is also the key the field list finds its
    // control by.
    std::string key;
    // German notation, as a user enters it: a decimal comma, so "8,5" has to arrive as 8.5.
    QString typed;
    // Its JSON type picks the comparison later: a string is compared as text, anything else as a
    // number.
    Json stored;
};
// The table is built on the first call and shared afterwards, so callers must not expect a copy of
// their own. Its order is the order in which the fields are typed.
const std::vector<TypedValue>& vehicleValues() {
    static const std::vector<TypedValue> values = {
        {"name", "E-Auto", "E-Auto"},       {"source", "Fahrtenbuch", "Fahrtenbuch"},
        {"capacityKwh", "60", 60},          {"initialKwh", "30", 30},
        {"targetKwh", "48", 48},            {"dailyDriveKwh", "8,5", 8.5},
        {"powerKw", "11", 11},              {"minimumKw", "1,4", 1.4},
        {"efficiency", "0,9", 0.9},
    };
    return values;
}

// Gives an empty string for a value that is not a string. A number stored where text belongs
// therefore fails the text comparison instead of throwing out of the test.
std::string storedText(const Json& values, const std::string& key) {
    const Json& value = jsonAt(values, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Types at the cursor and clears nothing itself. The Tab reason makes a line edit select its text
// when it gains the focus, but a line that already has the focus gets no such event, so a caller
// that wants to replace a value selects it first.
void typeIntoLine(QWidget* field, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    // A number field is no line edit itself, so the first cast leaves null for it and the keys go
    // to the line edit inside it.
    if (auto* number = qobject_cast<GermanNumberField*>(field)) edit = number->lineEdit();
    // A fatal assertion in a helper leaves only the helper: the failure is recorded, but the
    // calling test goes on with its next line.
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, text);
}

QWidget* fieldLine(FieldList* list, const std::string& key) {
    return qobject_cast<GermanNumberField*>(list->control(key))->lineEdit();
}

// Shown with show() and not exec(), so no nested event loop holds the test and it can send keys
// and read the dialog from the same function. The activation matters because focus changes reach
// only the active window.
void showDialogAndWait(QDialog& dialog) {
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

// All fields typed as with Tab, then Enter in the one named: the dialog
// takes every value.
TEST(DialogKeys, EnterInAnyFieldOfTheVehicleDialogTakesEveryTypedValue) {
    // Widgets need the application object, so this comes before the first dialog in every test
    // here.
    formsApplication();
    struct Case {
        const char* name;
        std::string enterIn;
    };
    // The same values are typed in each case, and only the field that has the focus when Enter
    // comes differs. The focus returns to "name" or "dailyDriveKwh" after "efficiency" was filled
    // last, so the key is not tied to the field typed last.
    const Case cases[] = {
        {"in the last number field", "efficiency"},
        {"in the first text field", "name"},
        {"in a middle number field", "dailyDriveKwh"},
    };
    for (const Case& c : cases) {
        // A new dialog per case: its result starts empty and no value typed in the case before can
        // satisfy the checks.
        FieldsDialog dialog(vehicleFieldSpecs(), newTimelineVehicle(),
                            QStringLiteral("Fahrzeug mit Anwesenheit und Abfahrtsziel"));
        showDialogAndWait(dialog);
        FieldList* list = dialog.fieldList();
        EXPECT_TRUE(dialog.acceptButton()->isDefault()) << c.name;
        EXPECT_FALSE(dialog.cancelButton()->isDefault()) << c.name;
        for (const TypedValue& v : vehicleValues()) {
            auto* line = qobject_cast<QLineEdit*>(fieldLine(list, v.key));
            // The new vehicle may already hold values, and the first field may already have the
            // focus, in which case the Tab reason selects nothing. Selecting here makes the typed
            // text replace the old in both situations.
            line->selectAll();
            typeIntoLine(line, v.typed);
        }
        QWidget* line = fieldLine(list, c.enterIn);
        line->setFocus(Qt::TabFocusReason);
        QTest::keyClick(line, Qt::Key_Return);
        // FieldsDialog has a result() of its own, the optional JSON, which hides the one of
        // QDialog. The qualified call reads the accepted or rejected code.
        ASSERT_EQ(dialog.QDialog::result(), QDialog::Accepted) << c.name;
        ASSERT_TRUE(dialog.result().has_value()) << c.name;
        for (const TypedValue& v : vehicleValues()) {
            const Json& stored = jsonAt(*dialog.result(), v.key);
            // Text must match exactly. Numbers are compared as doubles, so 60 typed as "60"
            // matches whether the dialog stored an integer or a floating value.
            if (v.stored.is_string()) {
                EXPECT_EQ(storedText(*dialog.result(), v.key), v.stored.get<std::string>()) << c.name << " " << v.key;
            } else {
                EXPECT_DOUBLE_EQ(readNumber(stored), readNumber(v.stored)) << c.name << " " << v.key;
            }
        }
    }
}

// Each half has its own scope, so the first dialog is destroyed before the second is shown and
// cannot take the focus or the keys from it.
TEST(DialogKeys, EscapeCancelsAFieldsDialogAndEnterOnAFocusedButtonPressesIt) {
    formsApplication();
    {
        // Untouched, it closes at once; typed input is asked for (below).
        FieldsDialog dialog(vehicleFieldSpecs(), newTimelineVehicle(), QStringLiteral("Kommentar"));
        showDialogAndWait(dialog);
        QTest::keyClick(fieldLine(dialog.fieldList(), "source"), Qt::Key_Escape);
        // The code alone would not show that Esc did anything, because a dialog that is still open
        // reports Rejected too. The visibility check after it does.
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.result().has_value());
    }
    {
        // Tab onto "Abbrechen": Enter presses the button the user aimed at.
        FieldsDialog dialog(vehicleFieldSpecs(), newTimelineVehicle(), QStringLiteral("Kommentar"));
        showDialogAndWait(dialog);
        // The cancel button is not the default one, and Enter must still go to it while it has the
        // focus: the focused button comes before the accepting button.
        dialog.cancelButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog.cancelButton(), Qt::Key_Return);
        EXPECT_EQ(dialog.QDialog::result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.result().has_value());
    }
}

// The meter import's dialog refuses an empty source: Enter leaves it open
// with its sentence, and the typed value is still there to correct.
TEST(DialogKeys, ARefusedEnterKeepsTheDialogOpenWithItsValuesAndSentence) {
    formsApplication();
    const std::vector<FieldSpec> fields = {
        {"source", "Zähler, Datenquelle und Lastabgrenzung", false, std::nullopt, false},
        {"note", "Hinweis", false, std::nullopt, false}};
    FieldsDialog dialog(fields, Json::object(), QStringLiteral("Messlastgang dieses Teilnehmerzählers"),
                        [](const Json& entered) {
                            // The check runs on the entered values before the dialog closes.
                            // Throwing FormatError refuses them, and the message of the exception
                            // is the sentence the error box shows.
                            if (isBlankText(storedText(entered, "source"))) throw FormatError("Quelle angeben.");
                        });
    showDialogAndWait(dialog);
    EXPECT_FALSE(dialog.cancelButton()->isDefault());
    // Only the note is filled, so the source is still blank when Enter comes and the check has to
    // refuse.
    typeIntoLine(fieldLine(dialog.fieldList(), "note"), QStringLiteral("Schrank im Keller"));
    QTest::keyClick(fieldLine(dialog.fieldList(), "note"), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.result().has_value());
    // isHidden() reads the box's own hidden flag, so the check is about whether the dialog turned
    // the box on.
    EXPECT_FALSE(dialog.errorBox()->isHidden());
    EXPECT_EQ(dialog.errorBox()->text().toStdString(), "Quelle angeben.");
    EXPECT_EQ(qobject_cast<QLineEdit*>(fieldLine(dialog.fieldList(), "note"))->text().toStdString(),
              "Schrank im Keller");

    // The refusal must not be final. With the source filled the check runs again on the second
    // Enter and passes, and the note typed before the refusal is part of the result.
    typeIntoLine(fieldLine(dialog.fieldList(), "source"), QStringLiteral("Netzbetreiber"));
    QTest::keyClick(fieldLine(dialog.fieldList(), "source"), Qt::Key_Return);
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(storedText(*dialog.result(), "note"), "Schrank im Keller");
}

// The name dialogs check the typed name before they close: a refused name
// stays in the open dialog with its sentence, a mended one is taken.
TEST(DialogKeys, ANameDialogRefusesInsideAndKeepsTheTypedName) {
    formsApplication();
    // Lives in the test body and is captured by reference below, so it has to be declared before
    // the dialogs that call it.
    const auto refuseBlank = [](const std::string& name) {
        if (isBlankText(name)) throw FormatError("Name eingeben.");
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QDialog>()> open;
        // The two dialogs share no base class with a refusal label, so each case brings its own
        // access. The downcast in it holds because the same row's open function made that type.
        std::function<QLabel*(QDialog&)> refusal;
    };
    const Case cases[] = {
        {"variant name",
         [&] {
             auto d = std::make_unique<VariantNameDialog>(QString(), false);
             // This dialog hands its check the whole choice, so the name is taken out of it. The
             // package dialog hands over the bare string and takes the check directly.
             d->setCheck([&](const VariantNameChoice& c) { refuseBlank(c.name); });
             return std::unique_ptr<QDialog>(std::move(d));
         },
         [](QDialog& d) { return static_cast<VariantNameDialog&>(d).refusalLabel(); }},
        {"package name",
         [&] {
             auto d = std::make_unique<PackageNameDialog>();
             d->setCheck(refuseBlank);
             return std::unique_ptr<QDialog>(std::move(d));
         },
         [](QDialog& d) { return static_cast<PackageNameDialog&>(d).refusalLabel(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog = c.open();
        showDialogAndWait(*dialog);
        auto* line = dialog->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr) << c.name;
        line->setFocus(Qt::TabFocusReason);
        // Three blanks and not an empty line: the check has to see through whitespace, and the
        // text that must survive the refusal can be told from an untouched field.
        QTest::keyClicks(line, QStringLiteral("   "));
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << c.name;
        EXPECT_EQ(c.refusal(*dialog)->text().toStdString(), "Name eingeben.") << c.name;
        EXPECT_FALSE(c.refusal(*dialog)->isHidden()) << c.name;
        EXPECT_EQ(line->text().toStdString(), "   ") << c.name;
        // The focus is not set again, so the keys also show that the line is still usable after
        // the refusal. The blanks need not be removed, since a name with other characters in it is
        // not blank.
        QTest::keyClicks(line, QStringLiteral("Ost-West"));
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name;
    }
}

// In a multi-line text Enter starts a new line; Ctrl+Enter accepts.
TEST(DialogKeys, AMultiLineTextKeepsEnterForItsLinesAndAcceptsOnCtrlEnter) {
    formsApplication();
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    column->addWidget(text);
    // Cancel stands before the accepting button on purpose for this test: when a dialog has no
    // default button, Qt picks the first push button it meets in the focus chain.
    // setAcceptingButton has to make the other one win.
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
    auto* take = new QPushButton(QStringLiteral("Übernehmen"), &dialog);
    column->addWidget(cancel);
    column->addWidget(take);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(take, &QPushButton::clicked, &dialog, &QDialog::accept);
    setAcceptingButton(take);
    showDialogAndWait(dialog);
    text->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(text, QStringLiteral("Erste"));
    // The text edit takes this Enter as a line break. Had the accepting button been pressed
    // instead, the dialog would be closed and "Zweite" would be missing from the text.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Zweite"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(text->toPlainText().toStdString(), "Erste\nZweite");
    QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
    // Ctrl+Enter accepts without also adding a line break: the text is still two lines, not three.
    EXPECT_EQ(text->toPlainText().toStdString(), "Erste\nZweite");
}

// The dialogs that open without a project: each shows its accepting button
// with the default frame, Enter in its first line presses it and Esc
// closes it unaccepted.
// The dialogs that open without a project, each with a name for the failure.
struct DialogCase {
    // Shown in the failure messages, and compared by one test to leave a dialog out.
    const char* name;
    // A factory and not a dialog, because a test opens the same kind several times and needs it
    // untouched each time. The caller owns what it returns.
    std::function<std::unique_ptr<QDialog>()> open;
};

// A new dialog that can be built without a project belongs in this list; the tests on Enter, on
// discarding and on the first focus all run over it.
std::vector<DialogCase> dialogsWithoutAProject() {
    return {
        {"fields dialog", [] { return std::make_unique<FieldsDialog>(vehicleFieldSpecs(), newTimelineVehicle(), "Fahrzeug"); }},
        {"variant name", [] { return std::make_unique<VariantNameDialog>(QStringLiteral("Variante 2"), false); }},
        {"package name", [] { return std::make_unique<PackageNameDialog>(); }},
        {"material extra", [] { return std::make_unique<MaterialExtraDialog>(Json::object(), false); }},
        {"site visit sheet", [] { return std::make_unique<SiteVisitSheet>(Json::object()); }},
        {"csv profile", [] { return std::make_unique<CsvProfileDialog>(Json::object()); }},
        {"cable editor", [] { return std::make_unique<CableEditorDialog>(Json::object()); }},
        {"module profile", [] { return std::make_unique<ModuleProfileDialog>(Json::object()); }},
        {"inverter curves", [] { return std::make_unique<InverterCurveDialog>(Json::object()); }},
        {"sapm import", [] { return std::make_unique<SapmProfileImportDialog>(); }},
    };
}

TEST(DialogKeys, EnterPressesTheAcceptingButtonOfEachDialogAndEscapeCancelsIt) {
    formsApplication();
    for (const DialogCase& c : dialogsWithoutAProject()) {
        // Enter and Esc each get a new dialog, since the first key may already have closed the one
        // it was sent to.
        for (const bool escape : {false, true}) {
            std::unique_ptr<QDialog> dialog = c.open();
            showDialogAndWait(*dialog);
            QPushButton* accepting = acceptingButtonOf(*dialog);
            ASSERT_NE(accepting, nullptr) << c.name;
            EXPECT_TRUE(accepting->isDefault()) << c.name;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Abbrechen")) {
                    EXPECT_FALSE(button->isDefault()) << c.name;
                }
            }
            // The press is counted, not the closing. A dialog may answer the press by refusing its
            // starting values, and that is no concern of this test.
            int pressed = 0;
            QObject::connect(accepting, &QPushButton::clicked, [&pressed] { ++pressed; });
            auto lines = dialog->findChildren<QLineEdit*>();
            // A dialog without any line edit gets the key itself, which is where an unhandled key
            // from a child would end up anyway.
            QWidget* target = lines.isEmpty() ? static_cast<QWidget*>(dialog.get()) : lines.front();
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, escape ? Qt::Key_Escape : Qt::Key_Return);
            if (escape) {
                EXPECT_EQ(pressed, 0) << c.name;
                // This is the check that proves the closing: Rejected is also the code of a dialog
                // that was never closed.
                EXPECT_FALSE(dialog->isVisible()) << c.name;
                EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.name;
            } else {
                EXPECT_EQ(pressed, 1) << c.name << ": Enter presses \"" << accepting->text().toStdString() << "\"";
            }
        }
    }
}

// The discard question over a dialog, answered once it shows.
struct Question {
    // Stays false when no question came up, which is what the tests for untouched input look for.
    bool asked = false;
    QString sentence;
    // The label of the button that Enter would press, read before the question is answered.
    QString defaultButton;
    bool stop = false;  // no longer waited for
};

// Answers the next question: by Enter, or by the button named.
std::shared_ptr<Question> answerQuestion(const QString& button) {
    // Shared between the caller and the pending timers: the caller gets it back at once, still
    // empty, and reads it after the question has been answered.
    auto seen = std::make_shared<Question>();
    // The function has to start itself again from a timer after this call has returned, so it is
    // held by a shared pointer that each timer copies.
    auto attempt = std::make_shared<std::function<void(int)>>();
    *attempt = [seen, attempt, button](int left) {
        // Checked first on each turn, so a stopped watcher neither answers a question nor starts
        // another timer.
        if (seen->stop) return;
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog under test can itself be the active modal one, so the question is recognised
        // by its object name and not by being modal.
        if (modal == nullptr || modal->objectName() != QLatin1String("confirmDialog")) {
            // Looks again every 10 ms while tries are left. Starting from 200 that is about two
            // seconds, after which it gives up and asked stays false.
            if (left > 0) QTimer::singleShot(10, [attempt, left] { (*attempt)(left - 1); });
            return;
        }
        seen->asked = true;
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            // The sentence is told from other labels by its word wrap; with several wrapped labels
            // the last one found would count.
            if (label->wordWrap()) seen->sentence = label->text();
        }
        for (QPushButton* b : modal->findChildren<QPushButton*>()) {
            if (b->isDefault()) seen->defaultButton = b->text();
        }
        if (button.isEmpty()) {
            QWidget* focus = QApplication::focusWidget();
            // The key goes to the focused widget only if that belongs to the question. Otherwise
            // the focus may still be in the dialog below, and the key is sent to the question
            // itself.
            QTest::keyClick(focus != nullptr && focus->window() == modal ? focus : modal, Qt::Key_Return);
        } else {
            for (QPushButton* b : modal->findChildren<QPushButton*>()) {
                // Leaves the loop with the click: it can close the question, and the remaining
                // buttons must not be touched after that.
                if (b->text() == button) return b->click();
            }
        }
    };
    // Only schedules the first look. The call must come before the action that raises the
    // question, so that the timer fires while that action is still waiting for its answer.
    QTimer::singleShot(10, [attempt] { (*attempt)(200); });
    return seen;
}

// Esc, "Abbrechen" and the window's close of every dialog that takes typed
// input: untouched, the dialog closes at once; typed, it asks, Enter on
// the question keeps the input, and "Verwerfen" closes it with nothing taken.
TEST(DialogKeys, TypedInputInEveryDialogIsAskedForBeforeItGoes) {
    formsApplication();
    const std::vector<FieldSpec> meterFields = {
        {"source", "Zähler, Datenquelle und Lastabgrenzung", false, std::nullopt, false}};
    struct Kind {
        DialogCase dialog;
        // The product editor asks with a sentence of its own, so the expected text belongs to the
        // kind of dialog.
        const char* sentence;
    };
    std::vector<Kind> kinds;
    kinds.push_back({{"meter source", [&] {
                          return std::make_unique<FieldsDialog>(meterFields, Json::object(),
                                                                "Messlastgang dieses Teilnehmerzählers");
                      }},
                     kDiscardTypedInput});
    kinds.push_back({{"product", [] { return std::make_unique<ProductEditorDialog>(std::nullopt); }},
                     kDiscardProductInput});
    for (const DialogCase& c : dialogsWithoutAProject()) {
        // Its one input is a file choice, nothing typed.
        if (std::string_view(c.name) != "sapm import") kinds.push_back({c, kDiscardTypedInput});
    }
    enum class Way { Escape, Cancel, Close };
    // Three routes out of a dialog that must all pass through the same question. The names serve
    // the failure messages only.
    const std::pair<Way, const char*> ways[] = {
        {Way::Escape, "Esc"}, {Way::Cancel, "Abbrechen"}, {Way::Close, "the window's close"}};
    const QString typed = QStringLiteral("Zaehler WE1 MSB");
    for (const Kind& kind : kinds) {
        for (const auto& [way, wayName] : ways) {
            const std::string name = std::string(kind.dialog.name) + ", " + wayName;
            std::unique_ptr<QDialog> dialog = kind.dialog.open();
            showDialogAndWait(*dialog);
            // Gives work queued by the showing, such as setting the first focus, time to finish
            // before the test picks a field.
            QTest::qWait(20);
            QLineEdit* line = nullptr;
            for (QLineEdit* candidate : dialog->findChildren<QLineEdit*>()) {
                // Hidden, disabled and read-only lines would swallow the typing without any
                // change, and the dialog would then rightly ask nothing.
                if (!line && candidate->isVisible() && candidate->isEnabled() && !candidate->isReadOnly()) line = candidate;
            }
            ASSERT_NE(line, nullptr) << name;
            QPushButton* cancel = nullptr;
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (b->text() == QStringLiteral("Abbrechen")) cancel = b;
            }
            // A dialog without a button of this label is still tested by Esc and by the window's
            // close.
            if (way == Way::Cancel && cancel == nullptr) continue;
            // Captures the dialog and the cancel button by reference. That lets the same function
            // act on the dialogs opened further down, provided both variables are renewed before
            // it is called.
            const auto leave = [&] {
                if (way == Way::Escape) {
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get(),
                                    Qt::Key_Escape);
                } else if (way == Way::Cancel) {
                    cancel->click();
                } else {
                    dialog->close();
                }
                QApplication::processEvents();
            };
            line->setFocus(Qt::TabFocusReason);
            line->selectAll();
            QTest::keyClicks(line, typed);
            // Read back and not assumed: a field may limit or reshape what is typed, and the
            // comparison below is with what it showed before the question.
            const QString shown = line->text();

            // The empty name stands for answering with Enter, which presses the default button of
            // the question, expected to be the one that keeps the input.
            auto kept = answerQuestion(QString());
            leave();
            EXPECT_TRUE(kept->asked) << name << ": nothing asked";
            EXPECT_EQ(kept->sentence.toStdString(), kind.sentence) << name;
            EXPECT_EQ(kept->defaultButton.toStdString(), "Abbrechen") << name;
            EXPECT_TRUE(dialog->isVisible()) << name << ": Enter on the question dropped the input";
            EXPECT_EQ(line->text(), shown) << name;

            // The same dialog is left a second time with its input still there, so this also shows
            // that a question answered with "Abbrechen" comes again.
            auto dropped = answerQuestion(QStringLiteral("Verwerfen"));
            leave();
            EXPECT_TRUE(dropped->asked) << name;
            EXPECT_FALSE(dialog->isVisible()) << name;
            EXPECT_EQ(dialog->result(), QDialog::Rejected) << name;
            // Only the fields dialog has an optional result to look at; for the others the
            // rejected code has to do.
            if (auto* fields = dynamic_cast<FieldsDialog*>(dialog.get())) {
                EXPECT_FALSE(fields->result().has_value()) << name;
            }

            // Untouched, or typed back to what it held: closed at once.
            for (const bool typedBack : {false, true}) {
                std::unique_ptr<QDialog> again = kind.dialog.open();
                // Destroys the dialog used before. The line and the cancel button point into it,
                // which is why both are looked up again before anything else uses them.
                dialog = std::move(again);
                showDialogAndWait(*dialog);
                QTest::qWait(20);
                line = nullptr;
                for (QLineEdit* candidate : dialog->findChildren<QLineEdit*>()) {
                    if (!line && candidate->isVisible() && candidate->isEnabled() && !candidate->isReadOnly()) line = candidate;
                }
                cancel = nullptr;
                for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                    if (b->text() == QStringLiteral("Abbrechen")) cancel = b;
                }
                if (typedBack) {
                    line->setFocus(Qt::TabFocusReason);
                    // Drops the selection that the Tab focus made and goes to the end, so that
                    // "Variante 2" becomes "Variante 2x" and Backspace restores it. With the text
                    // still selected, "x" would replace it all. The dialog has to compare values
                    // here, not remember that a key was pressed.
                    line->end(false);
                    QTest::keyClicks(line, QStringLiteral("x"));
                    QTest::keyClick(line, Qt::Key_Backspace);
                }
                // Nothing should be asked, yet a watcher is needed: it records a question that
                // does come up and answers it, so the test fails instead of waiting on an open
                // question.
                auto unasked = answerQuestion(QStringLiteral("Verwerfen"));
                leave();
                EXPECT_FALSE(unasked->asked) << name << (typedBack ? " (typed back)" : " (untouched)");
                EXPECT_FALSE(dialog->isVisible()) << name << (typedBack ? " (typed back)" : " (untouched)");
                // Without this the watcher would go on looking for up to two seconds and could
                // press "Verwerfen" in the next round's question, where Enter is expected to keep
                // the input.
                unasked->stop = true;
            }
        }
    }
}

// Every dialog opens with its first field focused and its value selected,
// so what the user types goes there and replaces it; the meter source
// dialog's fields sit in a scroll area that Qt would focus first.
TEST(DialogKeys, EveryDialogOpensWithItsFirstFieldFocused) {
    formsApplication();
    const std::vector<FieldSpec> meterFields = {
        {"source", "Zähler, Datenquelle und Lastabgrenzung", false, std::nullopt, false},
        {"note", "Hinweis", false, std::nullopt, false}};
    std::vector<DialogCase> cases = dialogsWithoutAProject();
    // Put in front of the shared list because its fields sit in a scroll area, a case the others
    // need not cover.
    cases.insert(cases.begin(), DialogCase{"meter source", [&] {
                                               return std::make_unique<FieldsDialog>(meterFields, Json::object(),
                                                                                     "Messlastgang");
                                           }});
    for (const DialogCase& c : cases) {
        std::unique_ptr<QDialog> dialog = c.open();
        showDialogAndWait(*dialog);
        QTest::qWait(20);
        // The first editable field in the order Tab goes.
        QWidget* first = nullptr;
        // The focus chain is a ring that starts and ends at the dialog, so reaching the dialog
        // again means every widget was visited. Buttons and containers are passed over, because
        // only lines, choices and multi-line texts count as fields.
        for (QWidget* w = dialog->nextInFocusChain(); w != dialog.get() && !first; w = w->nextInFocusChain()) {
            if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
            if (auto* line = qobject_cast<QLineEdit*>(w); line && !line->isReadOnly()) first = w;
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w)) first = w;
        }
        // A dialog with nothing to edit has no first field, so there is nothing to expect of it.
        if (first == nullptr) continue;
        EXPECT_EQ(QApplication::focusWidget(), first)
            << c.name << ": focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        // An empty line has nothing to select; in a filled one the whole text must be selected, so
        // that the first key replaces it.
        if (auto* line = qobject_cast<QLineEdit*>(first); line && !line->text().isEmpty()) {
            EXPECT_EQ(line->selectedText(), line->text()) << c.name;
        }
    }
    // Typing into the meter dialog at once fills its first field.
    FieldsDialog dialog(meterFields, Json::object(), QStringLiteral("Messlastgang"));
    showDialogAndWait(dialog);
    QTest::qWait(20);
    // Sent to whatever has the focus, not to the field by name: the test would otherwise pass even
    // if the dialog had focused something else.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Netzbetreiber"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(fieldLine(dialog.fieldList(), "source"))->text().toStdString(),
              "Netzbetreiber");
}

// A page a dialog switches to later focuses its first field as the dialog
// did on opening: the wizard's second step, however it is reached, takes
// what is typed into "Kunde / Projektname" at once, its shown name
// replaced. A choice that switches the page below it keeps the focus.
TEST(DialogKeys, APageSwitchedToFocusesItsFirstFieldUnlessTheUserStandsInAField) {
    formsApplication();
    // Declared before the service, and the service before each wizard, so each is destroyed only
    // after what was built from it.
    vantero::testing::FakeWorkspace workspace;
    const ProjectDocumentService service(workspace.referenceData(), workspace.currentCompanyProfile());
    struct Case {
        const char* name;
        std::function<void(NewProjectWizard&)> toSecondStep;
    };
    const auto weiter = [](NewProjectWizard& w) {
        QTest::mouseClick(w.primaryButton(), Qt::LeftButton);
    };
    const Case cases[] = {
        {"\"Weiter\" clicked", weiter},
        {"Enter on the first step", [](NewProjectWizard& w) { QTest::keyClick(&w, Qt::Key_Return); }},
        {"a kind card, then \"Weiter\"",
         [&](NewProjectWizard& w) {
             QTest::mouseClick(w.kindCard("ground"), Qt::LeftButton);
             weiter(w);
         }},
        {"back from the second step and on again",
         [&](NewProjectWizard& w) {
             weiter(w);
             QTest::qWait(20);
             // Leaves a name behind for the return. The final typing expects exactly "Familie
             // Sonne", so "Alt" must be selected when the step is shown again; otherwise the new
             // text would be added to it.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Alt"));
             QTest::mouseClick(w.backButton(), Qt::LeftButton);
             QTest::qWait(20);
             weiter(w);
         }},
    };
    for (const Case& c : cases) {
        NewProjectWizard wizard(service);
        showDialogAndWait(wizard);
        QTest::qWait(20);
        c.toSecondStep(wizard);
        QTest::qWait(20);
        // Stops here if the step was not reached, as the focus checks below would only repeat that
        // failure.
        ASSERT_TRUE(wizard.nameField()->isVisible()) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), wizard.nameField())
            << c.name << ": focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Familie Sonne"));
        EXPECT_EQ(wizard.nameField()->text().toStdString(), "Familie Sonne") << c.name;
    }

    // A choice above a switched part keeps the focus where the user is.
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* choice = new QComboBox(&dialog);
    choice->addItems({QStringLiteral("Modul"), QStringLiteral("Wechselrichter")});
    column->addWidget(choice);
    auto* pages = new QStackedWidget(&dialog);
    for (const QString& label : {QStringLiteral("Nennleistung"), QStringLiteral("AC-Nennleistung")}) {
        auto* page = new QWidget(pages);
        (new QVBoxLayout(page))->addWidget(new QLineEdit(label, page));
        pages->addWidget(page);
    }
    column->addWidget(pages);
    // The index of the choice is the index of the page, so the entries and the pages must be added
    // in the same order.
    QObject::connect(choice, &QComboBox::currentIndexChanged, pages, &QStackedWidget::setCurrentIndex);
    auto* take = new QPushButton(QStringLiteral("Übernehmen"), &dialog);
    column->addWidget(take);
    setAcceptingButton(take);
    showDialogAndWait(dialog);
    QTest::qWait(20);
    // The starting point has to hold first: the choice is the first field and has the focus on
    // opening.
    ASSERT_EQ(QApplication::focusWidget(), choice);
    // Moves the choice from entry 0 to entry 1 and with it the second page to the front. That page
    // has a line edit that could take the focus, and it must not, since the user is still in the
    // choice.
    QTest::keyClick(choice, Qt::Key_Down);
    QTest::qWait(20);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), choice);
}

// Every dialog built in the sources (a class over QDialog, a QDialog made
// on the spot) sits in a file that names its accepting button, or says it
// is one to read without one. A new dialog that bypasses the keys fails
// here.
TEST(DialogKeys, EveryDialogOfTheSourcesNamesItsAcceptingButton) {
    const char* data = std::getenv("VANTERO_TEST_DATA_DIR");
    ASSERT_NE(data, nullptr);
    // Two levels up from the data directory and then into src, so for root/tests/data it gives
    // root/src. The variable must be set without a trailing slash, because parent_path() would use
    // up one level on it.
    const fs::path sources = fs::path(data).parent_path().parent_path() / "src";
    ASSERT_TRUE(fs::is_directory(sources)) << sources;
    // A class over QDialog is found by its constructor's definition; a
    // dialog made on the spot by its own file.
    const std::regex classOverDialog(R"(class\s+(\w+)\s+(?:final\s+)?:\s*public\s+QDialog\b)");
    // Matches a local such as "QDialog box(parent)", a new expression and the two make functions.
    // A parameter like "QDialog& box" does not count, since white space must follow the type.
    const std::regex onTheSpot(R"((\bQDialog\s+\w+\s*[({])|(new\s+QDialog\b)|(make_(unique|shared)<QDialog>))");
    // Either call will do: the second is how a dialog that is only read declares that it has no
    // accepting button.
    const std::regex names(R"(\bsetAcceptingButton\s*\(|\bsetWithoutAcceptingButton\s*\()");
    auto read = [](const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // All texts are read before the checks start, because a class in a header has to be matched
    // with a constructor in some other file.
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".cpp" && file.extension() != ".hpp") continue;
        const std::string name = file.filename().string();
        // rfind at position 0 is a prefix test, so the header and the source of dialog_keys both
        // drop out.
        if (name.rfind("dialog_keys.", 0) == 0 || name == "dialog_look.cpp") continue;
        files.emplace_back(file, read(file));
    }
    int dialogs = 0;
    for (const auto& [file, text] : files) {
        const std::string shown = fs::relative(file, sources).string();
        if (file.extension() == ".cpp" && std::regex_search(text, onTheSpot)) {
            // Counts the file once, however many dialogs it builds on the spot.
            ++dialogs;
            EXPECT_TRUE(std::regex_search(text, names)) << shown << " builds a dialog without naming its accepting button";
        }
        for (std::sregex_iterator it(text.begin(), text.end(), classOverDialog), end; it != end; ++it) {
            ++dialogs;
            const std::string cls = (*it)[1].str();
            // For VariantNameDialog this looks for "VariantNameDialog::VariantNameDialog(". A
            // dialog class therefore has to define its constructor outside the class body, or it
            // is reported as not found.
            const std::string constructor = cls + "::" + cls + "(";
            bool found = false;
            for (const auto& [other, body] : files) {
                if (body.find(constructor) == std::string::npos) continue;
                // The loop goes on after a hit, so every file with this text is held to the rule,
                // not just the first.
                found = true;
                EXPECT_TRUE(std::regex_search(body, names))
                    << cls << " (" << fs::relative(other, sources).string() << ") does not name its accepting button";
            }
            EXPECT_TRUE(found) << cls << " of " << shown << ": no constructor found";
        }
    }
    // Guards the scan itself: a wrong directory or an expression that no longer matches would find
    // nothing to complain about and pass. The number is a floor, so adding dialogs does not touch
    // it.
    EXPECT_GT(dialogs, 30) << "the scan found the dialogs of the sources";
}

}  // namespace
}  // namespace vantero::test
