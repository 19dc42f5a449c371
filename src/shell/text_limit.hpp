#pragma once
// A line edit that holds at most a number of characters (UTF-16 code
// units, as the text rules count them). A longer text, typed or pasted, is
// cut to the limit, and a note under the field says so; setMaxLength would
// cut it without a word.
#include <QString>

class QLabel;
class QLineEdit;

namespace vantero {

// "Auf <limit> Zeichen gekürzt."
QString textCutNote(int limit);

// Limits edit to limit characters; note shows textCutNote from a cut until
// the text is below the limit again.
void limitLineEdit(QLineEdit* edit, int limit, QLabel* note);

}  // namespace vantero
