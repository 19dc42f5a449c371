#include "handover/ui/login_fields.hpp"

#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <sodium.h>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"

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
    sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    return secret;
}

void releaseField(QLineEdit* field) {
    if (field) field->setText(QString());
}

QString loginErrorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (isPendingMarker(e)) return QString::fromUtf8(kFunctionNotAvailable);
        return QString::fromStdString(e.what());
    } catch (...) {
    }
    return QStringLiteral("Anmeldung fehlgeschlagen.");
}

}  // namespace vantero
