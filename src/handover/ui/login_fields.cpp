/*
 * Builds the labelled fields of a login form, carries their secrets into a request and turns a
 * failure into text. startLoginStep copies what it needs out of the fields before the call starts,
 * so the operation never touches a widget. Emptying the fields afterwards with releaseField is
 * left to the caller.
 */
#include "handover/ui/login_fields.hpp"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <sodium.h>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "handover/json_api_client.hpp"
#include "handover/service_login.hpp"

namespace vantero {

LoginField addLoginField(QVBoxLayout* column, const QString& label, bool secret, QWidget* parent) {
    LoginField field;
    field.row = new QWidget(parent);
    auto* rowColumn = new QVBoxLayout(field.row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(4);
    auto* caption = new QLabel(label, field.row);
    field.edit = new QLineEdit(field.row);
    caption->setBuddy(field.edit);
    if (secret) {
        field.edit->setEchoMode(QLineEdit::Password);
        // U+2022, whatever the style would draw.
        field.edit->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    }
    rowColumn->addWidget(caption);
    rowColumn->addWidget(field.edit);
    column->addWidget(field.row);
    return field;
}

SecretText fieldSecret(const QLineEdit* field) {
    QByteArray bytes = field->text().toUtf8();
    SecretText secret(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Wiped only after the secret has been built, since it is built from these bytes.
    sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return secret;
}

void releaseField(QLineEdit* field) {
    // setText also drops the undo history, so undo cannot bring the text back; a null field is
    // skipped.
    if (field) field->setText(QString());
}

void startLoginStep(JsonClientCall& call, std::shared_ptr<MainThreadDispatcher> dispatcher,
                    std::shared_ptr<JsonApiClient> client, const std::optional<std::string>& pendingProcess,
                    const QLineEdit* email, const QLineEdit* password, const QLineEdit* code,
                    std::function<void(JsonClientOutcome)> onPassword, std::function<void(JsonClientOutcome)> onCode) {
    if (!pendingProcess) {
        const std::string address = email->text().toStdString();
        // Shared so that copies of the operation refer to one secret, which lives until the last
        // of them is gone.
        auto secret = std::make_shared<SecretText>(fieldSecret(password));
        call.start(
            std::move(dispatcher), std::move(client),
            [address, secret](JsonApiClient& c) { return c.loginWithPassword(address, *secret); },
            std::move(onPassword));
        return;
    }
    // Copied because the caller may reset its optional while the request is still running.
    const std::string process = *pendingProcess;
    auto secret = std::make_shared<SecretText>(fieldSecret(code));
    call.start(
        std::move(dispatcher), std::move(client),
        [process, secret](JsonApiClient& c) {
            // The confirmation yields no data, so onCode gets a null result and can judge the step
            // only by the outcome's error.
            c.confirmSecondFactor(process, *secret);
            return Json();
        },
        std::move(onCode));
}

QString loginErrorText(std::exception_ptr error) {
    try {
        // A null pointer, or an exception not derived from std::exception, ends at the general
        // sentence below.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
    }
    return QStringLiteral("Anmeldung fehlgeschlagen.");
}

}  // namespace vantero
