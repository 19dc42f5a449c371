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

class QCheckBox;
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

    // Names the link's address above the fields; ticking the trust box puts
    // it into the address field, unticking brings the first address back.
    void offerForeignAddress(const QString& linkAddress);
    // True while the address field holds the offered address unconfirmed.
    bool awaitingTrust() const;

    // The "Verbinden" button; does nothing while awaitingTrust.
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
    QLabel* foreignAddressLabel() const { return foreign_; }
    QCheckBox* trustBox() const { return trust_; }

protected:
    void showEvent(QShowEvent* event) override;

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
    QString initialAddress_;
    std::optional<std::string> foreignAddress_;

    QWidget* passwordRow_ = nullptr;
    QWidget* codeRow_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* foreignBox_ = nullptr;
    QLabel* foreign_ = nullptr;
    QCheckBox* trust_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* connect_ = nullptr;
};

// Opens the dialog modally: the connected QuotaraConnection, or null when
// it was cancelled. A foreign address is offered as offerForeignAddress does.
std::shared_ptr<QuotaraConnection> showQuotaraConnectDialog(QWidget* parent,
                                                            std::shared_ptr<MainThreadDispatcher> dispatcher,
                                                            const QString& initialAddress,
                                                            const std::optional<QString>& foreignAddress = std::nullopt,
                                                            const JsonApiTransport& transport = {});

}  // namespace vantero
