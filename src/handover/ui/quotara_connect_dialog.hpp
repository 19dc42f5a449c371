#pragma once
// "Mit Quotara verbinden": address, e-mail and password, then the
// confirmation code when the account asks for it. On success the dialog
// hands its connection (token set) to the caller; otherwise it closes the
// connection itself when it ends.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "handover/json_api_client.hpp"
#include "handover/json_client_call.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantero {

class MainThreadDispatcher;

class QuotaraConnectDialog final : public QDialog {
    Q_OBJECT
public:
    QuotaraConnectDialog(std::shared_ptr<MainThreadDispatcher> dispatcher, const QString& initialAddress,
                         JsonApiTransport transport = {}, QWidget* parent = nullptr);
    // Releases the four fields; closes the connection unless handed over.
    ~QuotaraConnectDialog() override;

    // The "Verbinden" button.
    void connectToQuotara();
    // Closes the connection unless it was handed over.
    void reject() override;

    // After acceptance: the connection, handed over once.
    std::shared_ptr<QuotaraConnection> takeConnection();
    // Null while a request runs.
    const std::shared_ptr<JsonApiClient>& connection() const { return connection_; }
    bool busy() const { return busy_; }
    bool codePending() const { return pendingProcess_.has_value(); }
    QString errorText() const { return errorText_; }

    QLineEdit* addressField() const { return address_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    QLineEdit* codeField() const { return code_; }
    QPushButton* connectButton() const { return connect_; }
    QPushButton* cancelButton() const { return cancel_; }
    QLabel* errorLabel() const { return error_; }

private:
    void afterPasswordLogin(JsonClientOutcome outcome);
    void afterCode(JsonClientOutcome outcome);
    void fail(std::exception_ptr error);
    void closeConnection();
    void refresh();

    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    const JsonApiTransport transport_;
    std::shared_ptr<JsonApiClient> connection_;
    JsonClientCall call_;
    std::optional<std::string> pendingProcess_;
    QString errorText_;
    bool busy_ = false;
    bool handedOver_ = false;

    QWidget* passwordRow_ = nullptr;
    QWidget* codeRow_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* connect_ = nullptr;
};

// Opens the dialog modally: the connected QuotaraConnection, or null when
// it was cancelled.
std::shared_ptr<QuotaraConnection> showQuotaraConnectDialog(QWidget* parent,
                                                            std::shared_ptr<MainThreadDispatcher> dispatcher,
                                                            const QString& initialAddress);

}  // namespace vantero
