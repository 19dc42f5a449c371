// The login exchange, the CRM state and the hand-over link, against the
// HTTPS stand-in on 127.0.0.1.
#include "handover/service_login.hpp"

#include <gtest/gtest.h>

#include "handover/api_test_server.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Adds nothing of its own; the base provides the test server, the clients and the list of received
// requests.
class ServiceLogin : public test::JsonApiClientTest {};

TEST_F(ServiceLogin, EmailAndCodeAreTrimmedThePasswordIsSentAsTyped) {
    auto c = client();
    respondWith(200, R"({"zweiterFaktor":"code","vorgang":"v-9"})");
    // The address is surrounded by a space, a no-break space and a tab, which must all go. The
    // password keeps its outer spaces, and its quotation mark must survive being written as JSON.
    const Json answer = c->loginWithPassword(" \u00a0a@b.de\t", SecretText("  geheim \" ü "));
    EXPECT_EQ(answer, (Json{{"zweiterFaktor", "code"}, {"vorgang", "v-9"}}));
    // An answer that asks for the second factor brings no token, so the client is not signed in
    // yet.
    EXPECT_FALSE(c->hasToken());
    respondWith(200, R"({"token":"tok-2"})");
    // Only the outer spaces of the code are removed; the one in the middle is sent.
    c->confirmSecondFactor("v-9", SecretText(" 123 456 "));
    EXPECT_TRUE(c->hasToken());

    const std::vector<test::Seen> s = seen();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(parseJson(s[0].body), (Json{{"email", "a@b.de"}, {"password", "  geheim \" ü "}}));
    EXPECT_EQ(parseJson(s[1].body), (Json{{"vorgang", "v-9"}, {"code", "123 456"}}));
    EXPECT_EQ(s[1].path, "/base/api/login");
}

TEST_F(ServiceLogin, TokenOfTheLoginAnswer) {
    struct Case {
        const char* name;
        const char* answer;
        bool refused;
        bool token;
    };
    // A null or absent token is a valid answer that leaves the client signed out, as when a second
    // factor follows. Any other type is refused, and so is a text with a line break, which an HTTP
    // header value cannot hold.
    const Case cases[] = {
        {"text", R"({"token":"tok-3","user":{"id":1}})", false, true},
        {"null", R"({"token":null})", false, false},
        {"absent", R"({"user":{}})", false, false},
        {"number", R"({"token":17})", true, false},
        {"object", R"({"token":{"t":"x"}})", true, false},
        {"line break", R"({"token":"a\r\nX-Evil: 1"})", true, false},
    };
    for (const Case& k : cases) {
        // The client starts with a token, so the cases without a new one also prove that the old
        // one is dropped, even when the answer is refused.
        auto c = signedInClient();
        respondWith(200, k.answer);
        Json answer;
        const std::string sentence = sentenceOf([&] { answer = c->loginWithPassword("a@b.de", SecretText("pw")); });
        EXPECT_EQ(sentence, k.refused ? kApiUnreadableAnswer : "") << k.name;
        EXPECT_EQ(c->hasToken(), k.token) << k.name;
        // The token stays in the client only.
        if (!k.refused) {
            EXPECT_FALSE(answer.contains("token")) << k.name;
        }
    }
}

TEST_F(ServiceLogin, CodeConfirmationNeedsATextToken) {
    auto c = client();
    // After the code no further step can follow, so a missing or null token is an error here,
    // unlike in the password login.
    for (const char* answer : {R"({})", R"({"token":null})", R"({"token":5})"}) {
        respondWith(200, answer);
        EXPECT_EQ(sentenceOf([&] { c->confirmSecondFactor("v", SecretText("1")); }), kCrmLoginNotCompleted) << answer;
        EXPECT_FALSE(c->hasToken());
    }
    // A refused code arrives as the service's own sentence.
    respondWith(400, R"({"error":"Code ungültig."})");
    EXPECT_EQ(sentenceOf([&] { c->confirmSecondFactor("v", SecretText("1")); }), "Code ungültig.");
}

TEST_F(ServiceLogin, CrmStateNeedsATokenAndFillsMissingLists) {
    auto c = client();
    EXPECT_EQ(sentenceOf([&] { c->loadCrmState(); }), kCrmSignInFirst);
    // The refusal comes before anything is sent, so the server has seen no request.
    EXPECT_TRUE(seen().empty());

    c = signedInClient();
    struct Case {
        const char* answer;
        Json state;
    };
    const Json project = {{"id", "0123456789abcdef01234567"}, {"customerId", "k1"}};
    // Lists that are absent or null become empty ones. The whole state is compared, so the field
    // "extra" must not be passed on.
    const Case cases[] = {
        {R"({})", {{"projects", Json::array()}, {"customers", Json::array()}}},
        {R"({"projects":null,"customers":[{"id":"k1"}],"extra":1})",
         {{"projects", Json::array()}, {"customers", Json::array({{{"id", "k1"}}})}}},
        {R"({"customers":[],"projects":[{"id":"0123456789abcdef01234567","customerId":"k1"}]})",
         {{"projects", Json::array({project})}, {"customers", Json::array()}}},
    };
    for (const Case& k : cases) {
        respondWith(200, k.answer);
        EXPECT_EQ(c->loadCrmState(), k.state) << k.answer;
    }
    // A list entry that is not an object makes the whole answer unreadable; it is not skipped.
    respondWith(200, R"({"projects":[1]})");
    EXPECT_EQ(sentenceOf([&] { c->loadCrmState(); }), kApiUnreadableAnswer);
    EXPECT_EQ(seen().back().path, "/base/api/state");
    EXPECT_EQ(seen().back().method, "GET");
}

TEST(CrmHandoverLink, RecordAddressFolderAndCustomer) {
    const std::string address = "https://crm.example.de/havik";
    // The number p1 appears twice with different customers, to show which entry the lookup takes.
    const Json state = {{"projects", Json::array({{{"id", "p0"}, {"customerId", "k0"}},
                                                  {{"id", "p1"}, {"customerId", "k1"}, {"title", "erste"}},
                                                  {{"id", "p1"}, {"customerId", "k2"}, {"title", "zweite"}}})},
                        {"customers", Json::array()}};
    const auto project = [&](Json crm) { return Json{{"meta", Json::object()}, {"crm", std::move(crm)}}; };
    const auto record = [&](std::string base, std::string projectId, std::string customerId) {
        return Json{{"baseUrl", base}, {"projectId", projectId}, {"customerId", customerId}, {"number", ""}};
    };
    struct Case {
        const char* name;
        Json project;
        std::string sentence;
        std::string linkedTitle;  // "" for none
    };
    // The address is compared exactly, so a trailing slash already counts as another CRM. For the
    // changed customer k2 the second p1 would fit, but the first match by number decides and the
    // link is refused.
    const Case cases[] = {
        {"linked", project(record(address, "p1", "k1")), "", "erste"},
        {"no record", Json{{"meta", Json::object()}}, kCrmProjectNotFromThisCrm, ""},
        {"other address", project(record(address + "/", "p1", "k1")), kCrmProjectNotFromThisCrm, ""},
        {"folder missing", project(record(address, "p9", "k1")), kCrmLinkedProjectMissing, ""},
        {"customer changed", project(record(address, "p1", "k2")), kCrmLinkedProjectMissing, "erste"},
    };
    for (const Case& k : cases) {
        // Starts with a text, so that a result set to null can be told apart from one never
        // touched.
        Json linked = "before";
        EXPECT_EQ(sentenceOf([&] { checkCrmHandoverLink(k.project, address, state, linked); }), k.sentence) << k.name;
        // The linked project is not looked at when the record belongs to another address.
        if (k.sentence == kCrmProjectNotFromThisCrm) continue;
        if (k.linkedTitle.empty()) {
            EXPECT_TRUE(linked.is_null()) << k.name;
        } else {
            // With a changed customer the project found is handed out although the check refuses
            // the link.
            EXPECT_EQ(jsonAt(linked, "title"), k.linkedTitle) << k.name;
        }
    }
}

}  // namespace
}  // namespace vantero
