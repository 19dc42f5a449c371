// The quote round trip's requests against the HTTPS stand-in on 127.0.0.1.
#include "handover/quotara_quotes.hpp"

#include <gtest/gtest.h>

#include "handover/api_test_server.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

class QuotaraQuotes : public test::JsonApiClientTest {};

// Runs each case against one signed-in client: the server is given an answer, the call is made,
// then its result and the request the server recorded are checked. Every case is answered with
// status 200, so a refusal here comes from the body alone, such as {} in place of a list or "ok"
// in place of a receipt object.
TEST_F(QuotaraQuotes, RequestsAndTheirAnswers) {
    auto client = signedInClient();
    struct Case {
        const char* name;
        std::function<Json(JsonApiClient&)> call;
        std::string answer;
        std::string path;
        std::string body;
        // The JSON text is compared with writeJson's output, so key order and spacing count.
        std::string result;  // JSON text, or the sentence after "!"
    };
    const Json envelope = Json::object({{"format", "vantero.quotara-report"}});
    const Case cases[] = {
        {"quote list", [](JsonApiClient& c) { return listQuotes(c, "p-17"); },
         R"({"quotes":[{"id":"q1"}]})", "/base/api/planning-imports/quote-list", R"({"projectId":"p-17"})",
         R"([{"id":"q1"}])"},
        {"empty quote list", [](JsonApiClient& c) { return listQuotes(c, "p-17"); }, R"({"quotes":[]})",
         "/base/api/planning-imports/quote-list", R"({"projectId":"p-17"})", std::string("!") + kNoQuotesReady},
        {"quote list without list", [](JsonApiClient& c) { return listQuotes(c, "p-17"); }, R"({"quotes":{}})",
         "/base/api/planning-imports/quote-list", R"({"projectId":"p-17"})", std::string("!") + kNoQuotesReady},
        {"quote load", [](JsonApiClient& c) { return loadQuote(c, "Q 17"); }, R"({"quote":{"format":"x"}})",
         "/base/api/planning-imports/quote-load", R"({"quoteId":"Q 17"})", R"({"format":"x"})"},
        {"report apply", [envelope](JsonApiClient& c) { return applyReport(c, envelope); },
         R"({"receipt":{"id":"rc-1"}})", "/base/api/planning-imports/report-apply",
         R"({"report":{"format":"vantero.quotara-report"}})", R"({"id":"rc-1"})"},
        {"report apply without receipt", [envelope](JsonApiClient& c) { return applyReport(c, envelope); },
         R"({"receipt":"ok"})", "/base/api/planning-imports/report-apply",
         R"({"report":{"format":"vantero.quotara-report"}})", std::string("!") + kReportNotConfirmed},
    };
    for (const Case& c : cases) {
        respondWith(200, c.answer);
        // Requests pile up in seen() over the cases, so the count is taken before the call and
        // must grow by exactly one.
        const std::size_t before = seen().size();
        Json result;
        const std::string sentence = sentenceOf([&] { result = c.call(*client); });
        // A refusal is compared without its "!" mark. The request checks below apply to it as
        // well, because the call has to reach the server before it can refuse the answer.
        if (c.result.starts_with("!")) {
            EXPECT_EQ(sentence, c.result.substr(1)) << c.name;
        } else {
            // An empty sentence stands for a call that refused nothing.
            EXPECT_EQ(sentence, "") << c.name;
            EXPECT_EQ(writeJson(result), c.result) << c.name;
        }
        const std::vector<test::Seen> requests = seen();
        // ASSERT leaves the test on a mismatch, so back() is not called on an empty list.
        ASSERT_EQ(requests.size(), before + 1) << c.name;
        EXPECT_EQ(requests.back().method, "POST") << c.name;
        EXPECT_EQ(requests.back().path, c.path) << c.name;
        EXPECT_EQ(requests.back().authorization, "Bearer tok-1") << c.name;
        EXPECT_EQ(requests.back().body, c.body) << c.name;
    }
    EXPECT_EQ(quoteProjectId(Json::object({{"payload", {{"source", {{"projectId", "p-3"}}}}}})), "p-3");
    // A source of null gives an empty id instead of an error.
    EXPECT_EQ(quoteProjectId(Json::object({{"payload", {{"source", nullptr}}}})), "");
}

}  // namespace
}  // namespace vantero
