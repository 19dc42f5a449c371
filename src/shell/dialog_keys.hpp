#pragma once
// Enter and Esc in every dialog of the program: Enter presses the dialog's
// accepting button (never "Abbrechen"), Esc cancels. A focused button is
// pressed by Enter as the user aimed at it. In a multi-line text Enter
// starts a new line and Ctrl+Enter accepts.
#include <QString>
#include <functional>

class QDialog;
class QPushButton;
class QWidget;

namespace vantero {

// Names the button Enter presses in its dialog; it carries the default
// frame. Every dialog that takes input names one.
void setAcceptingButton(QPushButton* button);

// A question whose yes throws typed input away or deletes: Enter presses
// keep (its "Abbrechen"), which carries the default frame and the focus;
// the yes button answers only a click or a key on it.
void setKeepingButton(QPushButton* keep);

// A dialog to read or to pick from by click (a preview, a help page, a
// list of projects): it has no button that accepts input, and Enter
// presses only the focused button.
void setWithoutAcceptingButton(QDialog& dialog);
bool isWithoutAcceptingButton(const QDialog& dialog);

// The button named for dialog, else the accept or yes button of its button
// box, or null.
QPushButton* acceptingButtonOf(const QDialog& dialog);

// A dialog opens with its first field (a text, number or date input, a
// drop-down) focused, its value selected, unless it focused one itself.
// A page the dialog switches to later (a wizard's next step, a tab) does
// the same, unless the focus stands in a field still shown.
//
// A dialog's own scroll area holds its page still under the hand
// (holdPagePlace), as the window's page does.
//
// When a dialog closes, the focus goes back to the widget that had it when
// the dialog opened (mostly the button that opened it), while that is still
// shown, unless code placed the focus elsewhere meanwhile.
//
// Typed input never goes unasked: Esc, "Abbrechen" and the window's close of
// every dialog ask kDiscardTypedInput (or the dialog's own sentence) once
// the user typed, chose or ticked something there that differs from what
// the field held when the user first touched it; the safe answer keeps the
// input and is what Enter and Esc give. A dialog with nothing changed
// closes at once. Code that calls reject() itself is not asked.
//
// Installs the keys on the running application once; called with the
// input guard.
void installDialogKeys();

inline constexpr const char* kDiscardTypedInput = "Die Eingaben wurden nicht gespeichert. Verwerfen?";

// The dialog's own question before its input goes, and whether its input
// changed, where the dialog knows that better than its fields show (a
// content that is rebuilt, an input taken along elsewhere). An empty
// changed keeps the comparison of the fields.
void setDiscardQuestion(QDialog& dialog, const QString& sentence, std::function<bool()> changed = {});

// Asks sentence over context with "Abbrechen" (keeps the input, Enter's and
// Esc's answer) and "Verwerfen"; true when the user chose "Verwerfen".
bool askDiscardTypedInput(QWidget* context, const QString& sentence);

}  // namespace vantero
