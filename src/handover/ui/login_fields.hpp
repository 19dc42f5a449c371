#pragma once
// Pieces both login forms share: a labelled text field (secret fields show
// "•"), taking a field's text as a wiped secret, and the text an error
// shows in the form.
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "handover/json_client_call.hpp"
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

// Starts the step a login form is at on the client's worker: the password
// login, or with a pending process the confirmation of the code. The
// secret goes out as a wiped copy of its field; the answer reaches
// onPassword or onCode.
void startLoginStep(JsonClientCall& call, std::shared_ptr<MainThreadDispatcher> dispatcher,
                    std::shared_ptr<JsonApiClient> client, const std::optional<std::string>& pendingProcess,
                    const QLineEdit* email, const QLineEdit* password, const QLineEdit* code,
                    std::function<void(JsonClientOutcome)> onPassword, std::function<void(JsonClientOutcome)> onCode);

// The error's German sentence, without its type name; transport failures
// in the HTTP client's wording.
QString loginErrorText(std::exception_ptr error);

inline constexpr const char* kLoginErrorStyle = "color: #b3261e;";

}  // namespace vantero
