#pragma once
// Pieces both login forms share: a labelled text field (secret fields show
// "•"), taking a field's text as a wiped secret, and the text an error
// shows in the form.
#include <QString>

#include <exception>

#include "handover/secret_text.hpp"

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace vantero {

struct LoginField {
    QWidget* row = nullptr;  // label and field, hidden together
    QLineEdit* edit = nullptr;
};

// Appends the label above a field to column.
LoginField addLoginField(QVBoxLayout* column, const QString& label, bool secret, QWidget* parent);

// The field's text as UTF-8 in a secret holder; the temporary copy is wiped.
SecretText fieldSecret(const QLineEdit* field);

// Empties a field and its undo history.
void releaseField(QLineEdit* field);

// The error's German sentence, without its type name; transport failures
// in the HTTP client's wording.
QString loginErrorText(std::exception_ptr error);

inline constexpr const char* kLoginErrorStyle = "color: #b3261e;";

}  // namespace vantero
