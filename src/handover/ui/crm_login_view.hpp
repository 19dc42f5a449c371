#pragma once
// The login part of the CRM hand-over screen: address, e-mail and password,
// then the one-time code when the account asks for it, then the CRM state.
// The view runs its sign-in itself (busy state, error line below it); the
// screen that hosts it takes the client and the state once signedIn fires.
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "handover/json_api_client.hpp"
#include "handover/json_client_call.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantero {

class WorkspaceController;

class CrmLoginView final : public QWidget {
    Q_OBJECT
public:
    // handOver: opened to hand documents over (the project must come from
    // this CRM), not to take a project over.
    CrmLoginView(WorkspaceController& controller, bool handOver, JsonApiTransport transport = {},
                 QWidget* parent = nullptr);
    // Closes the client and releases the four fields.
    ~CrmLoginView() override;

    // The "Anmelden" button.
    void signInToCrm();

    bool busy() const { return busy_; }
    bool codePending() const { return pendingProcess_.has_value(); }
    bool signedIn() const { return crmState_.has_value(); }
    // {projects, customers}; null while signed out.
    Json crmState() const { return crmState_.value_or(Json()); }
    // The hand-over's linked CRM project, or null.
    const Json& linkedProject() const { return linkedProject_; }
    // Null while signed out before the first login and while a request runs.
    const std::shared_ptr<JsonApiClient>& client() const { return client_; }
    // Hands the client to the host screen once signed in; the view then no
    // longer closes it.
    std::shared_ptr<JsonApiClient> takeClient() { return std::move(client_); }
    QString errorText() const { return errorText_; }

    QLineEdit* addressField() const { return address_; }
    QLineEdit* emailField() const { return email_; }
    QLineEdit* passwordField() const { return password_; }
    QLineEdit* codeField() const { return code_; }
    QPushButton* signInButton() const { return signIn_; }
    QLabel* errorLabel() const { return error_; }

signals:
    void busyChanged(bool busy);
    // The CRM state is held from now on (also when a later check failed);
    // sent after everything else of the sign-in.
    void signedInChanged();

private:
    void afterPasswordLogin(JsonClientOutcome outcome);
    void afterCode(JsonClientOutcome outcome);
    void loadState();
    void afterState(JsonClientOutcome outcome);
    void fail(std::exception_ptr error);
    void finish();
    void refresh();

    WorkspaceController& controller_;
    const bool handOver_;
    const JsonApiTransport transport_;
    std::shared_ptr<JsonApiClient> client_;
    JsonClientCall call_;
    std::optional<std::string> pendingProcess_;
    std::optional<Json> crmState_;
    Json linkedProject_;
    QString errorText_;
    bool busy_ = false;

    QWidget* login_ = nullptr;
    QWidget* passwordRows_ = nullptr;
    QWidget* codeRow_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QLabel* error_ = nullptr;
};

}  // namespace vantero
