/*
 * Signs a user in to the CRM with up to three requests: the password, then a second-factor code if
 * the answer asks for one, then the CRM state. Each request moves client_ into the call, and the
 * handler of its answer puts it back first, so client_ is null while a request runs.
 * pendingProcess_ decides which step signInToCrm starts, and a filled crmState_ means the sign-in
 * is complete. Failures go through fail or, after the state has arrived, straight into errorText_;
 * finish then ends the busy state.
 */
#include "handover/ui/crm_login_view.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "handover/service_login.hpp"
#include "handover/ui/login_fields.hpp"
#include "shell/dialog_keys.hpp"
#include "workspace/http_client.hpp"
#include "workspace/project_store.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// Read by initialCrmAddress and written by afterState; under another key, addresses stored earlier
// would no longer be found.
constexpr const char* kCrmUrlSetting = "crm.url";

// The project's own CRM address first, then the last successful one.
QString initialCrmAddress(WorkspaceController& controller) {
    const Json& base = jsonAt(jsonAt(controller.project(), "crm"), "baseUrl");
    if (base.is_string()) return QString::fromStdString(base.get<std::string>());
    // Reached when the project holds no address, or one that is not a string.
    if (const std::optional<std::string> stored = readSetting(controller.store(), kCrmUrlSetting)) {
        return QString::fromStdString(*stored);
    }
    return QString();
}

}  // namespace

CrmLoginView::CrmLoginView(WorkspaceController& controller, bool handOver, JsonApiTransport transport, QWidget* parent)
    : QWidget(parent), controller_(controller), handOver_(handOver), transport_(std::move(transport)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    login_ = new QWidget(this);
    auto* column = new QVBoxLayout(login_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* intro = new QLabel(QStringLiteral("Mit Ihrem CRM-Zugang anmelden. Passwort und Sitzung werden nur für "
                                            "diesen Dialog verwendet."),
                             login_);
    intro->setWordWrap(true);
    column->addWidget(intro);

    passwordRows_ = new QWidget(login_);
    auto* rows = new QVBoxLayout(passwordRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    address_ = addLoginField(rows, QStringLiteral("CRM-Adresse (https://…)"), false, passwordRows_).edit;
    email_ = addLoginField(rows, QStringLiteral("E-Mail"), false, passwordRows_).edit;
    password_ = addLoginField(rows, QStringLiteral("Passwort"), true, passwordRows_).edit;
    column->addWidget(passwordRows_);
    const LoginField code = addLoginField(column, QStringLiteral("Einmalcode / Wiederherstellungscode"), true, login_);
    codeRow_ = code.row;
    code_ = code.edit;

    signIn_ = new QPushButton(login_);
    setAcceptingButton(signIn_);
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(signIn_);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);
    outer->addWidget(login_);

    error_ = new QLabel(this);
    error_->setWordWrap(true);
    // The CRM's own error texts are shown as they are, never as markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setStyleSheet(QString::fromLatin1(kLoginErrorStyle));
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(error_);
    outer->addStretch(1);

    address_->setText(initialCrmAddress(controller_));
    const QPointer<CrmLoginView> self(this);
    const auto run = [self] {
        if (self) self->signInToCrm();
    };
    connect(signIn_, &QPushButton::clicked, this, run);
    // Enter in a field does the same as the button; signInToCrm drops a second call that arrives
    // while the first is running.
    for (QLineEdit* field : {address_, email_, password_, code_}) connect(field, &QLineEdit::returnPressed, this, run);
    refresh();
}

CrmLoginView::~CrmLoginView() {
    call_.cancel();
    // client_ is null after takeClient or while a request holds it, so only a client still owned
    // here is closed.
    if (client_) client_->disconnectJsonClient();
    for (QLineEdit* field : {address_, email_, password_, code_}) releaseField(field);
}

void CrmLoginView::signInToCrm() {
    // A second start would find client_ already moved into the running call.
    if (busy_ || signedIn()) return;
    busy_ = true;
    errorText_.clear();
    refresh();
    emit busyChanged(true);
    const QPointer<CrmLoginView> self(this);
    try {
        // Only the password step builds a client, closing the one from an earlier try, so a
        // corrected address takes effect. The code step must keep the client that made the
        // password login. A malformed address throws before a new client exists and leaves client_
        // null.
        if (!pendingProcess_) {
            if (client_) client_->disconnectJsonClient();
            client_.reset();
            ApiBaseAddress address = parseApiBaseAddress(address_->text().toStdString());
            client_ = std::make_shared<JsonApiClient>(std::move(address), std::make_unique<HttpClient>(), transport_);
        }
        // The handlers test self because the view may be gone when the answer arrives.
        startLoginStep(
            call_, controller_.dispatcher(), std::move(client_), pendingProcess_, email_, password_, code_,
            [self](JsonClientOutcome outcome) {
                if (self) self->afterPasswordLogin(std::move(outcome));
            },
            [self](JsonClientOutcome outcome) {
                if (self) self->afterCode(std::move(outcome));
            });
    } catch (...) {
        // Without this, an exception such as one from the address parser would leave busy_ set and
        // the form disabled.
        fail(std::current_exception());
    }
}

void CrmLoginView::afterPasswordLogin(JsonClientOutcome outcome) {
    // Taken back before the error check, so that after a failed login the next try or the
    // destructor can still close it.
    client_ = std::move(outcome.client);
    if (outcome.error) return fail(outcome.error);
    // Emptied only after a successful login; after a failure the typed password stays for
    // correction.
    releaseField(password_);
    switch (secondFactorOf(outcome.result)) {
        case SecondFactor::Setup:
            // Ends as an error with no pending process, so the next try starts again with the
            // password.
            return fail(std::make_exception_ptr(FormatError(kCrmSecondFactorSetup)));
        case SecondFactor::Code:
            // Without a process the form stays at the password step.
            pendingProcess_ = pendingProcessOf(outcome.result);
            // Ends the busy state without a CRM state: refresh swaps the password rows for the
            // code row, and the next signInToCrm confirms the code.
            return finish();
        case SecondFactor::None:
            break;
    }
    // busy_ stays set from the login through to the state's arrival, so the form does not unlock
    // in between.
    loadState();
}

void CrmLoginView::afterCode(JsonClientOutcome outcome) {
    client_ = std::move(outcome.client);
    // pendingProcess_ survives an error here, so the code row stays and another code can be
    // entered.
    if (outcome.error) return fail(outcome.error);
    releaseField(code_);
    // Cleared before the state is loaded: if that fails, the form returns to the password step,
    // where the emptied password has to be typed again.
    pendingProcess_.reset();
    loadState();
}

void CrmLoginView::loadState() {
    const QPointer<CrmLoginView> self(this);
    try {
        call_.start(
            controller_.dispatcher(), std::move(client_), [](JsonApiClient& client) { return client.loadCrmState(); },
            [self](JsonClientOutcome outcome) {
                if (self) self->afterState(std::move(outcome));
            });
    } catch (...) {
        fail(std::current_exception());
    }
}

void CrmLoginView::afterState(JsonClientOutcome outcome) {
    client_ = std::move(outcome.client);
    if (outcome.error) return fail(outcome.error);
    // Stored before the checks below, so signedIn() is true even if one of them throws; their
    // error is then shown beside a valid sign-in.
    crmState_ = std::move(outcome.result);
    try {
        // The address is remembered only once the state has loaded, so a mistyped one never
        // replaces the last that worked.
        writeSetting(controller_.store(), kCrmUrlSetting, client_->address().text());
        if (handOver_) checkCrmHandoverLink(controller_.project(), client_->address().text(), *crmState_, linkedProject_);
    } catch (...) {
        errorText_ = loginErrorText(std::current_exception());
    }
    finish();
    // Last: the host may replace this view when it hears of the sign-in.
    emit signedInChanged();
}

void CrmLoginView::fail(std::exception_ptr error) {
    // Leaves pendingProcess_ alone, so the form stays at the step that failed.
    errorText_ = loginErrorText(std::move(error));
    finish();
}

void CrmLoginView::finish() {
    // Must precede refresh, which derives the enabled fields and the button text from busy_.
    busy_ = false;
    refresh();
    emit busyChanged(false);
}

void CrmLoginView::refresh() {
    login_->setVisible(!signedIn());
    passwordRows_->setVisible(!codePending());
    codeRow_->setVisible(codePending());
    for (QLineEdit* field : {address_, email_, password_, code_}) field->setEnabled(!busy_);
    signIn_->setEnabled(!busy_);
    signIn_->setText(busy_ ? QStringLiteral("Anmelden …") : QStringLiteral("Anmelden"));
    // The label lies outside login_, so an error from the checks after sign-in stays visible when
    // the form is hidden.
    error_->setVisible(!errorText_.isEmpty());
    error_->setText(errorText_);
}

}  // namespace vantero
