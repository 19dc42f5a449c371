#pragma once
#include <functional>
// The small building blocks every screen shares: error snack bar,
// confirmation dialog, saving through the save dialog, hint box, section
// card and the company logo preview.
#include <QString>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "document/error_sentence.hpp"
#include "document/json.hpp"

class QWidget;
class QFrame;
class QLabel;
class QBoxLayout;

namespace vantero {

inline constexpr int kSnackBarMs = 7000;
// A widget with this property set to true is where the snack bars of its
// window appear (the status line of the workspace).
inline constexpr const char* kSnackBarAreaProperty = "snackBarArea";

// The text a snack bar shows for an error: its message with the first
// "FormatException: " removed.
QString errorSnackBarText(const std::exception& error);
QString errorSnackBarText(std::exception_ptr error);
QString stripFormatPrefix(const QString& text);

// A snack bar floating over the window of context for 7 s; nothing when
// context is null (the screen was closed). Never throws.
void showSnackBar(QWidget* context, const QString& text, int durationMs = kSnackBarMs);
// The same with a text button at its end: a click closes the snack bar and
// runs action (its error goes to a new snack bar).
void showSnackBarWithAction(QWidget* context, const QString& text, const QString& actionLabel,
                            std::function<void()> action, int durationMs = kSnackBarMs);
// An offer to undo: the snack bar with action stays while offered() holds
// (until the next edit makes the offer stale), and in any case for
// kUndoSnackBarMs and while the pointer is over it; another snack bar
// takes its place as always. offered() is asked after each input and each
// second: the action's button shows only while it holds; the text stays
// for its time.
inline constexpr int kUndoSnackBarMs = 30000;
// How often a held offer is looked at again once its time is up.
inline constexpr int kUndoSnackBarRecheckMs = 1000;
void showUndoSnackBar(QWidget* context, const QString& text, const QString& actionLabel, std::function<void()> action,
                      std::function<bool()> offered);
void showErrorSnackBar(QWidget* context, const std::exception& error);
void showErrorSnackBar(QWidget* context, std::exception_ptr error);

// A page action that marks the page busy while it runs: a failure goes to
// the snack bar; busy is reset and the page refreshed only while it still
// exists (the action may close it).
void runBusyPageAction(QWidget* page, bool& busy, const std::function<void()>& refresh,
                       const std::function<void()>& action);
// The snack bar currently shown in the window of widget, or null.
QFrame* currentSnackBar(QWidget* widget);

// Shows text in label within at most `lines` lines at the label's width, as
// the width changes too: a text that needs more ends its last line in "…"
// and is whole in the label's tool tip, so the label never grows.
void showWithinLines(QLabel* label, const QString& text, int lines);
// The whole text given to showWithinLines (the label's own text otherwise).
QString wholeText(const QLabel* label);

// The place of a dialog's notices ("Rückgängig", refusals), added to the
// row of its buttons. The row keeps one height whether a notice shows or
// not: the room of a notice of two lines with its button is kept from the
// start, and a longer notice is shortened to it.
QWidget* addDialogNoticeArea(QBoxLayout* buttonRow, QWidget* dialog);
// Another project was opened in the window of widget: a notice with an
// action (an undo, a jump to a page) acted on the project left and goes,
// shown with its action or not; a plain word stays its time.
void dropNoticeOfLeftProject(QWidget* widget);

// "Bitte bestätigen" with "Abbrechen" (false) and "Fortfahren" (true);
// any other way of closing answers false. Enter answers "Fortfahren".
bool confirmAction(QWidget* context, const QString& message);
// The same for a question whose yes throws typed input away or deletes:
// "Abbrechen" has the focus and the default, so Enter keeps everything;
// only a click on its yes button (or a key on it) answers yes. The yes
// button says "Fortfahren" unless the question names its loss ("Verwerfen").
bool confirmLoss(QWidget* context, const QString& message, const QString& yes = QStringLiteral("Fortfahren"));

// The save dialog with the suggested name, showing files of its kind (by
// its extension, else the MIME type), then the bytes into the chosen file
// and a snack bar naming it; false when cancelled. Write errors pass on.
bool saveBytesWithDialog(QWidget* context, const QString& suggestedName, const std::string& bytes,
                         const QString& mimeType);
// The object as two-space indented UTF-8 JSON without a trailing line break.
bool saveJsonWithDialog(QWidget* context, const QString& suggestedName, const Json& value);

QFrame* buildHintBox(const QString& text, QWidget* parent = nullptr);
// A flat white card: semi-bold title, then the children in order.
QFrame* buildSectionCard(const QString& title, const std::vector<QWidget*>& children, QWidget* parent = nullptr);

// 128 × 64 px: the sun for an empty logo, the picture of a data URI, the
// broken-image mark for anything unreadable.
QLabel* buildCompanyLogoPreview(const Json& logo, QWidget* parent = nullptr);

bool isNotBlankText(std::string_view text);

// A label for a button or menu entry: "&" shows as itself, not as a shortcut mark.
QString buttonText(const QString& label);

}  // namespace vantero
