// "Mit Quotara verbinden" offscreen against the HTTPS stand-in on 127.0.0.1.
#include "handover/ui/quotara_connect_dialog.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "handover/service_login.hpp"
#include "handover/ui/login_test_support.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {
namespace {

const std::string kPrefix;

class QuotaraConnect : public ::testing::Test {
protected:
    void SetUp() override { test::ensureLoginUiApplication(); }
    QuotaraConnectDialog& open(const test::LoopbackCertificates& trusted = test::trustedCertificates()) {
        JsonApiTransport transport;
        transport.caInfoFile = trusted.ca();
        dialog = std::make_unique<QuotaraConnectDialog>(dispatcher, QString::fromStdString(api.address("/q/")),
                                                        transport);
        dialog->show();
        test::settle();
        dialog->emailField()->setText(QStringLiteral("büro@example.de "));
        dialog->passwordField()->setText(QStringLiteral("geheim"));
        return *dialog;
    }
    // Clicks and runs the dispatcher until the answer has been worked through. A failed ASSERT in
    // here leaves just this helper, and the calling test runs on.
    void press() {
        dialog->connectButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !dialog->busy(); }));
        test::settle();
    }
    std::string error() const { return dialog->errorText().toStdString(); }

    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    test::ApiStandIn api;
    std::unique_ptr<QuotaraConnectDialog> dialog;
};

// Two-step login: the password answer carries no token but a "vorgang", which has to come back
// with the code in the second request; the token arrives with that answer.
TEST_F(QuotaraConnect, PasswordThenCodeHandsTheConnectionOver) {
    test::ServiceScript script;
    script.passwordAnswer = R"({"zweiterFaktor":"code","vorgang":"q-5"})";
    script.codeAnswer = R"({"token":"tok-q"})";
    api.respond(test::scripted(script));
    QuotaraConnectDialog& d = open();
    EXPECT_EQ(d.windowTitle(), "Mit Quotara verbinden");
    EXPECT_EQ(d.addressField()->text().toStdString(), api.address("/q/"));
    EXPECT_FALSE(d.codeField()->isVisible());
    EXPECT_EQ(d.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.connectButton()->text(), "Verbinden");

    // Clicked directly, since press() would run on to the answer and the locked state in between
    // would be gone.
    d.connectButton()->click();
    EXPECT_EQ(d.connectButton()->text(), "Verbinden …");
    EXPECT_FALSE(d.connectButton()->isEnabled());
    EXPECT_FALSE(d.cancelButton()->isEnabled());
    EXPECT_FALSE(d.addressField()->isEnabled());
    ASSERT_TRUE(dispatcher->runUntil([&] { return !d.busy(); }));
    test::settle();

    // The password is dropped once it has been accepted, and address and e-mail stay locked
    // because the pending code belongs to that login.
    EXPECT_EQ(error(), "");
    EXPECT_TRUE(d.codePending());
    EXPECT_EQ(d.passwordField()->text(), "");
    EXPECT_FALSE(d.passwordField()->isVisible());
    EXPECT_TRUE(d.codeField()->isVisible());
    EXPECT_EQ(d.codeField()->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(d.addressField()->isEnabled());
    EXPECT_FALSE(d.emailField()->isEnabled());
    EXPECT_TRUE(d.codeField()->isEnabled());
    d.codeField()->setText(QStringLiteral(" 4711 "));
    test::saveScreenshot(d, "quotara_connect_code_step");

    press();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const std::shared_ptr<QuotaraConnection> connection = d.takeConnection();
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->hasToken());
    // Entered as "/q/", kept as "/q": the closing slash is dropped, and the login path still reads
    // "/q/api/login".
    EXPECT_EQ(connection->address().text(), api.address("/q"));
    EXPECT_EQ(d.codeField()->text(), "");
    // Handed over, the connection outlives the dialog.
    dialog.reset();
    EXPECT_TRUE(connection->connected());
    EXPECT_TRUE(connection->hasToken());

    const std::vector<test::Seen> seen = api.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/q/api/login");
    EXPECT_EQ(parseJson(seen[0].body), (Json{{"email", "büro@example.de"}, {"password", "geheim"}}));
    EXPECT_EQ(parseJson(seen[1].body), (Json{{"vorgang", "q-5"}, {"code", "4711"}}));
}

// Runs each refusal through a fresh dialog, which must show the text, stay open, allow another try
// and hand out no connection, even where the service sent a token.
TEST_F(QuotaraConnect, RefusalsKeepTheDialogOpen) {
    struct Case {
        const char* name;
        test::ServiceScript script;
        bool codeStep;
        std::string error;
        bool passwordEmptied;
    };
    const auto script = [](std::string password, std::string code = R"({"token":"t"})", int passwordStatus = 200) {
        test::ServiceScript s;
        s.passwordAnswer = std::move(password);
        s.codeAnswer = std::move(code);
        s.passwordStatus = passwordStatus;
        return s;
    };
    // The password field is emptied once the service has answered 200, even if the login is then
    // refused as incomplete. With 403 it keeps its text, so a typing error can be corrected. The
    // first case brings token "t" and is refused all the same, because the password has to be
    // changed.
    const Case cases[] = {
        {"password change required", script(R"({"token":"t","user":{"passwordChangeRequired":true}})"), false,
         kPrefix + kQuotaraLoginIncomplete, true},
        {"no token", script(R"({"user":{}})"), false, kPrefix + kQuotaraLoginIncomplete, true},
        {"second factor not set up", script(R"({"zweiterFaktor":"einrichten"})"), false,
         kPrefix + kQuotaraSecondFactorSetup, true},
        {"wrong password", script(R"({"error":"Zugang abgelehnt."})", "", 403), false, kPrefix + "Zugang abgelehnt.",
         false},
        {"code without token", script(R"({"zweiterFaktor":"code","vorgang":"q"})", R"({"token":null})"), true,
         kPrefix + kCrmLoginNotCompleted, true},
    };
    for (const Case& c : cases) {
        api.respond(test::scripted(c.script));
        QuotaraConnectDialog& d = open();
        press();
        // The first press() has to succeed here; the refusal comes with the second. The refused
        // code stays in its field, unlike an accepted one, which the first test finds emptied.
        if (c.codeStep) {
            ASSERT_TRUE(d.codePending()) << c.name;
            d.codeField()->setText(QStringLiteral("1234"));
            press();
            EXPECT_EQ(d.codeField()->text(), "1234") << c.name;
        }
        EXPECT_EQ(error(), c.error) << c.name;
        EXPECT_TRUE(d.errorLabel()->isVisible()) << c.name;
        // The service's own texts reach this line: never read as markup.
        EXPECT_EQ(d.errorLabel()->textFormat(), Qt::PlainText) << c.name;
        EXPECT_TRUE(d.isVisible()) << c.name;
        EXPECT_NE(d.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(d.passwordField()->text().isEmpty(), c.passwordEmptied) << c.name;
        EXPECT_TRUE(d.connectButton()->isEnabled()) << c.name;
        EXPECT_FALSE(d.takeConnection()) << c.name;
        test::saveScreenshot(d, std::string("quotara_connect_") + c.name);
    }
}

// The first answer already brings a token although the code is still due. Cancelling must close
// that connection and drop its token, not just end the dialog.
TEST_F(QuotaraConnect, CancelAfterThePasswordStepClosesTheConnection) {
    test::ServiceScript script;
    script.passwordAnswer = R"({"token":"tok-früh","zweiterFaktor":"code","vorgang":"q-1"})";
    api.respond(test::scripted(script));
    QuotaraConnectDialog& d = open();
    press();
    ASSERT_TRUE(d.codePending());
    // This second owner keeps the client alive past the cancel, so its state can still be asked.
    const std::shared_ptr<JsonApiClient> held = d.connection();
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->hasToken());
    d.cancelButton()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(held->connected());
    EXPECT_FALSE(held->hasToken());
    EXPECT_FALSE(d.takeConnection());
}

TEST_F(QuotaraConnect, TransportErrorsReadInTheHttpClientsWording) {
    // The stand-in's certificate comes from a CA this client does not trust.
    open(test::strangerCertificates());
    press();
    EXPECT_EQ(error(),
              "Keine sichere Verbindung zu „127.0.0.1“ möglich: Das Zertifikat des Servers wird nicht anerkannt. "
              "Systemzeit und Netzwerk prüfen.");
    EXPECT_EQ(dialog->passwordField()->text(), "geheim");
    EXPECT_TRUE(api.seen().empty());
    // A refused address is a failed check.
    dialog->addressField()->setText(QStringLiteral("https://quotara.example.de/#x"));
    press();
    EXPECT_EQ(error(), kPrefix + kApiAddressRefused);
}

TEST_F(QuotaraConnect, ForeignLinkAddressWaitsForTrust) {
    api.respond(test::scripted(test::ServiceScript{}));
    JsonApiTransport transport;
    transport.caInfoFile = test::trustedCertificates().ca();
    const QString stored = QStringLiteral("https://quotara.example.de");
    const QString link = QString::fromStdString(api.address("/q/"));
    dialog = std::make_unique<QuotaraConnectDialog>(dispatcher, stored, transport);
    dialog->offerForeignAddress(link);
    dialog->show();
    test::settle();
    QuotaraConnectDialog& d = *dialog;
    EXPECT_TRUE(d.foreignAddressLabel()->isVisible());
    EXPECT_EQ(d.foreignAddressLabel()->text(), "Der Angebotslink nennt eine andere Quotara-Adresse: 127.0.0.1:" +
                                                   QString::fromStdString(api.address()).section(':', 2, 2).section('/', 0, 0));
    EXPECT_EQ(d.addressField()->text(), stored);
    EXPECT_FALSE(d.awaitingTrust());
    d.emailField()->setText(QStringLiteral("a@b.de"));
    d.passwordField()->setText(QStringLiteral("geheim"));

    // The link's address typed in by hand is still not trusted.
    d.addressField()->setText(link);
    EXPECT_TRUE(d.awaitingTrust());
    EXPECT_FALSE(d.connectButton()->isEnabled());
    // Called past the disabled button: the method itself has to refuse an address that awaits
    // trust.
    d.connectToQuotara();
    EXPECT_FALSE(d.busy());
    test::saveScreenshot(d, "quotara_connect_foreign_address");
    d.addressField()->setText(stored);

    d.trustBox()->setChecked(true);
    EXPECT_EQ(d.addressField()->text().toStdString(), api.address("/q"));
    d.trustBox()->setChecked(false);
    EXPECT_EQ(d.addressField()->text(), stored);
    EXPECT_TRUE(api.seen().empty());

    d.trustBox()->setChecked(true);
    press();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(api.seen().size(), 1u);
    EXPECT_EQ(api.seen()[0].path, "/q/api/login");

    // An equal address is not offered at all.
    QuotaraConnectDialog plain(dispatcher, link, transport);
    // plain is not shown, so isVisible() would be false in either case; isVisibleTo() tells
    // whether the label would appear with its dialog.
    EXPECT_FALSE(plain.foreignAddressLabel()->isVisibleTo(&plain));
}

}  // namespace
}  // namespace vantero
