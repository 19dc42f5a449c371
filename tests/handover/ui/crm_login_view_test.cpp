// The CRM login view offscreen on a started workspace, against the HTTPS
// stand-in on 127.0.0.1.
#include "handover/ui/crm_login_view.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "handover/service_login.hpp"
#include "handover/ui/login_test_support.hpp"
#include "workspace/project_store.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Exercises the sign-in form by filling its fields and pressing its button against an in-process
// HTTPS server with scripted answers. The view sends the password, then a code if the service asks
// for one, and fetches the CRM state once it has a token. The tests check what the user sees at
// each stop, what reached the server, and that secrets stay out of the store, the project and the
// log. Results arrive while the dispatcher runs, so press() keeps it going until the view is idle.
const std::string kToken = "tok-geheim-7";
// The spaces at both ends belong to the password: it has to reach the service unchanged, while the
// e-mail address and the code are trimmed.
const QString kPassword = QStringLiteral(" Pa55 wört! ");

// Qt calls a message handler on whichever thread logs, so appending to the shared text needs a
// lock.
std::mutex logMutex;
std::string capturedLog;
// While installed it replaces Qt's own output, so the secret test has to collect stderr
// separately.
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(logMutex);
    capturedLog += text.toStdString() + "\n";
}

// open() builds the view on demand, because it picks its address when it is made and some tests
// set that up first.
class CrmLogin : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        test::ensureLoginUiApplication();
        WorkspaceFixture::SetUp();
        start();
    }
    void TearDown() override {
        view.reset();
        WorkspaceFixture::TearDown();
    }
    // Replaces the former view, so a reference from an earlier call is dead afterwards; tests that
    // reopen in a loop read through view.
    CrmLoginView& open(bool handOver = false) {
        view = std::make_unique<CrmLoginView>(*controller, handOver, test::trustingTransport());
        view->resize(620, 420);
        view->show();
        test::settle();
        return *view;
    }
    // The default address ends in "/crm///" and has to be cut to "/crm", the form crmAddress()
    // gives.
    void fill(const std::string& address = "") {
        view->addressField()->setText(QString::fromStdString(address.empty() ? api.address("/crm///") : address));
        view->emailField()->setText(QStringLiteral("  planer@example.de "));
        view->passwordField()->setText(kPassword);
    }
    // busy() lasts until the CRM state is there too, so one press covers the login and the state
    // request.
    void press() {
        view->signInButton()->click();
        ASSERT_TRUE(dispatcher->runUntil([&] { return !view->busy(); }));
        test::settle();
    }
    std::string error() const { return view->errorText().toStdString(); }
    std::string crmAddress() { return api.address("/crm"); }

    test::ApiStandIn api;
    std::unique_ptr<CrmLoginView> view;
};

TEST_F(CrmLogin, SignedOutViewStartsWithTheStoredAddress) {
    writeSetting(controller->store(), "crm.url", "https://crm.example.de");
    CrmLoginView& v = open();
    test::saveScreenshot(v, "crm_login_signed_out");
    EXPECT_EQ(v.addressField()->text(), "https://crm.example.de");
    EXPECT_EQ(v.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(v.codeField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(v.passwordField()->styleSheet(), "lineedit-password-character: 8226;");
    EXPECT_TRUE(v.passwordField()->isVisible());
    EXPECT_FALSE(v.codeField()->isVisible());
    EXPECT_EQ(v.signInButton()->text(), "Anmelden");
    EXPECT_FALSE(v.errorLabel()->isVisible());
    QStringList texts;
    for (const QLabel* label : v.findChildren<QLabel*>()) {
        // The error label exists but is hidden, so only text the user can read is compared.
        if (label->isVisible()) texts << label->text();
    }
    EXPECT_EQ(texts, (QStringList{"Mit Ihrem CRM-Zugang anmelden. Passwort und Sitzung werden nur für diesen Dialog "
                                  "verwendet.",
                                  "CRM-Adresse (https://…)", "E-Mail", "Passwort"}));
    view.reset();
    // The project's own CRM address comes first.
    controller->project()["crm"] = {{"baseUrl", "https://havik.example.de/a"}};
    EXPECT_EQ(open().addressField()->text(), "https://havik.example.de/a");
}

TEST_F(CrmLogin, PasswordThenCodeThenStateAndNoSecretLeftBehind) {
    qInstallMessageHandler(captureMessage);
    ::testing::internal::CaptureStderr();
    test::ServiceScript script;
    // No token yet, but a process id that the code request must send back.
    script.passwordAnswer = R"({"zweiterFaktor":"code","vorgang":"v-1"})";
    // "customers" is missing here; the view has to supply an empty array.
    script.stateAnswer = R"({"projects":[{"id":"0123456789abcdef01234567","number":"P-1"}]})";
    api.respond(test::scripted(script));
    CrmLoginView& v = open();
    fill();
    // Not press(), which would wait past the busy state checked next.
    v.signInButton()->click();
    EXPECT_TRUE(v.busy());
    EXPECT_EQ(v.signInButton()->text(), "Anmelden …");
    EXPECT_FALSE(v.signInButton()->isEnabled());
    EXPECT_FALSE(v.passwordField()->isEnabled());
    ASSERT_TRUE(dispatcher->runUntil([&] { return !v.busy(); }));
    test::settle();
    test::saveScreenshot(v, "crm_login_code_step");

    EXPECT_EQ(error(), "");
    EXPECT_TRUE(v.codePending());
    EXPECT_EQ(v.passwordField()->text(), "");
    EXPECT_FALSE(v.passwordField()->isVisible());
    EXPECT_FALSE(v.addressField()->isVisible());
    EXPECT_TRUE(v.codeField()->isVisible());
    EXPECT_EQ(v.signInButton()->text(), "Anmelden");

    v.codeField()->setText(QStringLiteral(" 654321 "));
    press();
    EXPECT_EQ(error(), "");
    EXPECT_TRUE(v.signedIn());
    EXPECT_FALSE(v.codePending());
    EXPECT_EQ(v.codeField()->text(), "");
    EXPECT_EQ(v.crmState()["projects"][0]["number"], "P-1");
    EXPECT_EQ(v.crmState()["customers"], Json::array());
    ASSERT_TRUE(v.client());
    EXPECT_TRUE(v.client()->hasToken());
    EXPECT_EQ(setting("crm.url"), crmAddress());

    const std::vector<test::Seen> seen = api.seen();
    // Password, code and state, in that order. The bodies show the e-mail trimmed, the password
    // with its spaces and the code " 654321 " cut to "654321".
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(parseJson(seen[0].body), (Json{{"email", "planer@example.de"}, {"password", kPassword.toStdString()}}));
    EXPECT_EQ(parseJson(seen[1].body), (Json{{"vorgang", "v-1"}, {"code", "654321"}}));
    EXPECT_EQ(seen[2].authorization, "Bearer " + kToken);

    // Nothing of the token or the password in the store, the project or the log.
    controller->markProjectChanged();
    passAutosaveDelay();
    waitForSave();
    // Dropped while both captures still run, so anything logged on destruction is searched too.
    view.reset();
    qInstallMessageHandler(nullptr);
    const std::string log = capturedLog + ::testing::internal::GetCapturedStderr();
    std::string stored;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (std::filesystem::exists(storePath() + suffix)) stored += test::fileBytes(storePath() + suffix);
    }
    // Shows that the searched bytes are those the settings go to; on empty bytes the checks below
    // would prove nothing.
    ASSERT_NE(stored.find(crmAddress()), std::string::npos);
    const std::string project = writeJson(controller->project());
    for (const std::string& secret : {kToken, kPassword.toStdString(), std::string("654321")}) {
        EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
        EXPECT_EQ(project.find(secret), std::string::npos) << secret;
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(CrmLogin, AnswersThatStopTheSignIn) {
    struct Case {
        const char* name;
        int status;
        const char* answer;
        std::string error;
        bool passwordEmptied;
    };
    // An answer with status 200 empties the password even if the sign-in stops there, while 401
    // and 502 keep it for another try. A code request without a process id cannot go on but shows
    // no message, so its expected error is empty.
    const Case cases[] = {
        {"second factor not set up", 200, R"({"zweiterFaktor":"einrichten"})",
         std::string() + kCrmSecondFactorSetup, true},
        {"neither token nor factor", 200, R"({"user":{}})", std::string() + kCrmSignInFirst, true},
        {"code without process", 200, R"({"zweiterFaktor":"code"})", "", true},
        {"wrong password", 401, R"({"error":"E-Mail oder Passwort falsch."})",
         "E-Mail oder Passwort falsch.", false},
        {"unreadable", 502, "<html>Bad Gateway</html>", std::string() + kApiUnreadableAnswer, false},
    };
    for (const Case& c : cases) {
        test::ServiceScript script;
        script.passwordStatus = c.status;
        script.passwordAnswer = c.answer;
        api.respond(test::scripted(script));
        open();
        fill();
        press();
        EXPECT_EQ(error(), c.error) << c.name;
        EXPECT_EQ(view->errorLabel()->isVisible(), !c.error.empty()) << c.name;
        EXPECT_EQ(view->passwordField()->text().isEmpty(), c.passwordEmptied) << c.name;
        EXPECT_FALSE(view->signedIn()) << c.name;
        EXPECT_FALSE(view->codePending()) << c.name;
        EXPECT_TRUE(view->passwordField()->isVisible()) << c.name;
        EXPECT_TRUE(view->signInButton()->isEnabled()) << c.name;
        // The address is kept only after a complete sign-in.
        EXPECT_FALSE(setting("crm.url")) << c.name;
        test::saveScreenshot(*view, std::string("crm_login_") + c.name);
    }
}

TEST_F(CrmLogin, RefusedAddressSendsNothing) {
    CrmLoginView& v = open();
    // One without TLS, one with a name and password before the host.
    for (const std::string address : {"http://127.0.0.1/crm", "https://ich:pw@127.0.0.1/"}) {
        fill(address);
        press();
        EXPECT_EQ(error(), std::string() + kApiAddressRefused) << address;
        EXPECT_EQ(v.passwordField()->text(), kPassword);
    }
    EXPECT_TRUE(api.seen().empty());
}

TEST_F(CrmLogin, HandOverFindsTheLinkedFolder) {
    test::ServiceScript script;
    script.stateAnswer = R"({"projects":[{"id":"0123456789abcdef01234567","customerId":"k1","number":"P-7"}]})";
    api.respond(test::scripted(script));
    struct Case {
        const char* name;
        Json crm;
        std::string error;
        bool linked;
    };
    const std::string folder = "0123456789abcdef01234567";
    // The project's address must match exactly: crmAddress() plus a slash counts as another CRM,
    // and no folder is reported. A changed customer, k2 against k1 in the state, is an error as
    // well, but the folder with number P-7 is still returned.
    const Case cases[] = {
        {"linked", {{"baseUrl", crmAddress()}, {"projectId", folder}, {"customerId", "k1"}}, "", true},
        {"customer changed", {{"baseUrl", crmAddress()}, {"projectId", folder}, {"customerId", "k2"}},
         std::string() + kCrmLinkedProjectMissing, true},
        {"other address", {{"baseUrl", crmAddress() + "/"}, {"projectId", folder}, {"customerId", "k1"}},
         std::string() + kCrmProjectNotFromThisCrm, false},
    };
    for (const Case& c : cases) {
        controller->project()["crm"] = c.crm;
        open(true);
        fill();
        press();
        EXPECT_EQ(error(), c.error) << c.name;
        EXPECT_TRUE(view->signedIn()) << c.name;
        EXPECT_FALSE(view->isHidden()) << c.name;
        EXPECT_EQ(jsonAt(view->linkedProject(), "number") == "P-7", c.linked) << c.name;
    }
}

TEST_F(CrmLogin, ClosedWhileWaitingDropsTheAnswer) {
    std::atomic<bool> arrived{false};
    api.respond([&](const httplib::Request&, httplib::Response& r) {
        // Set on the server's thread; the test waits for it, so the login is under way when the
        // view goes.
        arrived = true;
        while (!api.released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r.set_content(R"({"token":"tok-geheim-7"})", "application/json");
    });
    open();
    fill();
    view->signInButton()->click();
    while (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Has to return without waiting for the answer, which is released only afterwards.
    view.reset();
    api.released = true;
    // Lets a queued result run with the view already gone; it must not store the address.
    dispatcher->runPending();
    EXPECT_FALSE(setting("crm.url"));
}

}  // namespace
}  // namespace vantero
