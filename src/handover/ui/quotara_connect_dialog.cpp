/*
 * Logs in to a Quotara address in one or two steps and holds the connection until the caller takes
 * it. A click leads to connectToQuotara, which moves the connection into a login step; a callback
 * brings it back and then asks for a code, shows an error or accepts the dialog. The widgets
 * follow from the busy flag, the pending process, the error text and the offered address, so a
 * change to these needs a refresh unless the dialog ends. handedOver_ decides who closes the
 * connection and must be set before accept.
 */
#include "handover/ui/quotara_connect_dialog.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "handover/quotara_link.hpp"
#include "handover/service_login.hpp"
#include "handover/ui/login_fields.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "workspace/http_client.hpp"

namespace vantero {

namespace {
constexpr int kContentWidth = 440;
}

QuotaraConnectDialog::QuotaraConnectDialog(std::shared_ptr<MainThreadDispatcher> dispatcher,
                                           const QString& initialAddress, JsonApiTransport transport, QWidget* parent)
    : QDialog(parent), dispatcher_(std::move(dispatcher)), transport_(std::move(transport)) {
    setWindowTitle(QStringLiteral("Mit Quotara verbinden"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    foreignBox_ = new QFrame(content);
    foreignBox_->setObjectName(QStringLiteral("foreignAddress"));
    foreignBox_->setStyleSheet(
        QStringLiteral("#foreignAddress { background: #fdecea; border: 1px solid #b3261e; border-radius: 6px; }"));
    auto* foreignColumn = new QVBoxLayout(foreignBox_);
    foreign_ = new QLabel(foreignBox_);
    foreign_->setWordWrap(true);
    // The host comes from outside: never markup.
    foreign_->setTextFormat(Qt::PlainText);
    foreign_->setStyleSheet(QStringLiteral("font-weight: 600; color: #b3261e;"));
    trust_ = new QCheckBox(QStringLiteral("Dieser Adresse vertrauen"), foreignBox_);
    foreignColumn->addWidget(foreign_);
    foreignColumn->addWidget(trust_);
    foreignBox_->hide();
    column->addWidget(foreignBox_);
    address_ = addLoginField(column, QStringLiteral("Quotara-Adresse (HTTPS)"), false, content).edit;
    email_ = addLoginField(column, QStringLiteral("E-Mail"), false, content).edit;
    const LoginField password = addLoginField(column, QStringLiteral("Passwort"), true, content);
    passwordRow_ = password.row;
    password_ = password.edit;
    const LoginField code = addLoginField(column, QStringLiteral("Bestätigungscode"), false, content);
    codeRow_ = code.row;
    code_ = code.edit;
    auto* note = new QLabel(QStringLiteral("Zugangsdaten werden nur für diese Verbindung verwendet. Alternativ können "
                                           "Angebotskosten und Bericht als Austauschdateien übertragen werden."),
                            content);
    note->setWordWrap(true);
    column->addWidget(note);
    error_ = new QLabel(content);
    error_->setWordWrap(true);
    error_->setStyleSheet(QString::fromLatin1(kLoginErrorStyle));
    // A service error text is shown as it is, never as markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);
    outer->addWidget(content);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect_ = new QPushButton(this);
    setAcceptingButton(connect_);
    buttons->addWidget(cancel_);
    buttons->addWidget(connect_);
    outer->addLayout(buttons);

    // Set before textChanged is connected, so no refresh runs yet. The copy is what unticking the
    // trust box restores, whatever was typed meanwhile.
    address_->setText(initialAddress);
    initialAddress_ = initialAddress;
    const QPointer<QuotaraConnectDialog> self(this);
    connect(trust_, &QCheckBox::toggled, this, [self](bool trusted) {
        if (!self || !self->foreignAddress_) return;
        self->address_->setText(trusted ? QString::fromStdString(*self->foreignAddress_) : self->initialAddress_);
        // Needed although setText can already refresh through textChanged: if the field holds the
        // offered address anyway, ticking leaves the text as it is, yet awaitingTrust changes.
        self->refresh();
    });
    // The typed address affects the widgets through awaitingTrust alone, so without an offered
    // address there is nothing to update.
    connect(address_, &QLineEdit::textChanged, this, [self] {
        if (self && self->foreignAddress_) self->refresh();
    });
    connect(cancel_, &QPushButton::clicked, this, [self] {
        if (self) self->reject();
    });
    connect(connect_, &QPushButton::clicked, this, [self] {
        if (self) self->connectToQuotara();
    });
    refresh();
}

QuotaraConnectDialog::~QuotaraConnectDialog() {
    closeConnection();
    for (QLineEdit* field : {address_, email_, password_, code_}) releaseField(field);
}

// While a request runs connection_ is null and the cancel ends the work; otherwise the disconnect
// does. After a handover both later steps are skipped, because the caller now owns the connection.
// A second call, from the destructor after reject, finds nothing left to disconnect.
void QuotaraConnectDialog::closeConnection() {
    call_.cancel();
    if (connection_ && !handedOver_) connection_->disconnectJsonClient();
    if (!handedOver_) connection_.reset();
}

void QuotaraConnectDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Style sheets reach the foreign-address box only now; fit again.
    if (foreignAddress_) fitDialogToText(*this, kContentWidth);
}

// Escape and the window's close button also end up here, even while the cancel button is disabled,
// so a running request must be cancelled too.
void QuotaraConnectDialog::reject() {
    closeConnection();
    QDialog::reject();
}

std::shared_ptr<QuotaraConnection> QuotaraConnectDialog::takeConnection() {
    if (!handedOver_ || !connection_) return nullptr;
    // The downcast relies on connectToQuotara creating the client as a QuotaraConnection; storing
    // another client type there would break it.
    return std::static_pointer_cast<QuotaraConnection>(std::move(connection_));
}

void QuotaraConnectDialog::offerForeignAddress(const QString& linkAddress) {
    try {
        // Kept in its parsed form, the same form awaitingTrust compares with. An address that does
        // not parse is dropped: the box stays hidden and the login goes on without an offer.
        foreignAddress_ = parseApiBaseAddress(linkAddress.toStdString()).text();
    } catch (const std::exception&) {
        return;
    }
    foreign_->setText(QStringLiteral("Der Angebotslink nennt eine andere Quotara-Adresse: ") +
                      QString::fromStdString(addressHost(*foreignAddress_)));
    foreignBox_->show();
    refresh();
}

bool QuotaraConnectDialog::awaitingTrust() const {
    if (!foreignAddress_ || trust_->isChecked()) return false;
    try {
        return parseApiBaseAddress(address_->text().toStdString()).text() == *foreignAddress_;
    } catch (const std::exception&) {
        // Text that does not parse cannot equal the offered address. Verbinden stays enabled, and
        // connectToQuotara then reports the parse error.
        return false;
    }
}

void QuotaraConnectDialog::connectToQuotara() {
    // Checked here as well as in refresh, because this method is public and can be called without
    // the button.
    if (busy_ || awaitingTrust()) return;
    busy_ = true;
    errorText_.clear();
    refresh();
    const QPointer<QuotaraConnectDialog> self(this);
    try {
        // A pending process belongs to the connection of the password step, so the code step
        // reuses that connection. Otherwise the one left from a failed try is closed and a new one
        // is built from the address as it reads now.
        if (!pendingProcess_) {
            if (connection_) connection_->disconnectJsonClient();
            connection_.reset();
            ApiBaseAddress address = parseApiBaseAddress(address_->text().toStdString());
            connection_ =
                std::make_shared<QuotaraConnection>(std::move(address), std::make_unique<HttpClient>(), transport_);
        }
        startLoginStep(
            call_, dispatcher_, std::move(connection_), pendingProcess_, email_, password_, code_,
            [self](JsonClientOutcome outcome) {
                if (self) self->afterPasswordLogin(std::move(outcome));
            },
            [self](JsonClientOutcome outcome) {
                if (self) self->afterCode(std::move(outcome));
            });
    } catch (...) {
        // An address that does not parse ends here before a login step starts; the fields become
        // editable again.
        fail(std::current_exception());
    }
}

void QuotaraConnectDialog::afterPasswordLogin(JsonClientOutcome outcome) {
    // Put back before the error check, so that after a failed login the next try or
    // closeConnection can still disconnect it.
    connection_ = std::move(outcome.client);
    if (outcome.error) return fail(outcome.error);
    releaseField(password_);
    switch (secondFactorOf(outcome.result)) {
        case SecondFactor::Setup:
            return fail(std::make_exception_ptr(FormatError(kQuotaraSecondFactorSetup)));
        case SecondFactor::Code:
            // From here codePending is true: refresh swaps the password row for the code row, and
            // the next click takes the code step. Nothing in this class resets the value, so the
            // dialog stays in that step until it ends.
            pendingProcess_ = pendingProcessOf(outcome.result);
            busy_ = false;
            return refresh();
        case SecondFactor::None:
            break;
    }
    if (!connection_->hasToken() || passwordChangeRequired(outcome.result)) {
        return fail(std::make_exception_ptr(FormatError(kQuotaraLoginIncomplete)));
    }
    // Must precede accept: takeConnection returns null without the flag, and the destructor would
    // disconnect the client.
    handedOver_ = true;
    busy_ = false;
    accept();
}

void QuotaraConnectDialog::afterCode(JsonClientOutcome outcome) {
    connection_ = std::move(outcome.client);
    // The pending process is kept on an error, so another code can be entered for the same login.
    if (outcome.error) return fail(outcome.error);
    releaseField(code_);
    handedOver_ = true;
    busy_ = false;
    accept();
}

void QuotaraConnectDialog::fail(std::exception_ptr error) {
    errorText_ = loginErrorText(std::move(error));
    busy_ = false;
    refresh();
}

// Can be called in any state after construction, since it sets each widget anew from the current
// values. With a code pending and no request running, address, e-mail and trust box are locked
// while the code field stays editable.
void QuotaraConnectDialog::refresh() {
    const bool pending = codePending();
    address_->setEnabled(!busy_ && !pending);
    email_->setEnabled(!busy_ && !pending);
    passwordRow_->setVisible(!pending);
    password_->setEnabled(!busy_);
    codeRow_->setVisible(pending);
    code_->setEnabled(!busy_);
    error_->setVisible(!errorText_.isEmpty());
    error_->setText(errorText_);
    cancel_->setEnabled(!busy_);
    trust_->setEnabled(!busy_ && !pending);
    connect_->setEnabled(!busy_ && !awaitingTrust());
    connect_->setText(busy_ ? QStringLiteral("Verbinden …") : QStringLiteral("Verbinden"));
    // An error line or the code field changes the height the texts need.
    fitDialogToText(*this, kContentWidth);
}

std::shared_ptr<QuotaraConnection> showQuotaraConnectDialog(QWidget* parent,
                                                            std::shared_ptr<MainThreadDispatcher> dispatcher,
                                                            const QString& initialAddress,
                                                            const std::optional<QString>& foreignAddress,
                                                            const JsonApiTransport& transport) {
    QuotaraConnectDialog dialog(std::move(dispatcher), initialAddress, transport, parent);
    if (foreignAddress) dialog.offerForeignAddress(*foreignAddress);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    // The return value is built before the local dialog is destroyed, so its destructor already
    // sees the handover and leaves the connection open.
    return dialog.takeConnection();
}

}  // namespace vantero
