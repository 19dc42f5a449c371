#include "workspace/http_client.hpp"

#include <gtest/gtest.h>

#include "loopback_server.hpp"

namespace vantero {
namespace {

using namespace std::chrono_literals;

struct HttpClientTest : ::testing::Test {
    test::LoopbackServer loopback;
    HttpClient http;

    void SetUp() override {
        auto& s = loopback.server();
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Antwort", "ja");
            res.set_content("Hallo " + req.get_header_value("X-Kunde"), "text/plain");
        });
        s.Post("/post", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 201;
            res.set_content("erhalten:" + req.body, "text/plain");
        });
        s.Get("/weiter", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });
        s.Get("/gross", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1001, 'x'), "text/plain");
        });
        s.Get("/langsam", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("spät", "text/plain");
        });
        s.Get("/stockt", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("erstes Stück", 13);
                    return true;
                }
                std::this_thread::sleep_for(1500ms);
                sink.done();
                return true;
            });
        });
        // A body that trickles in: each piece comes in time, the whole does not.
        s.Get("/tropft", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 40) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(100ms);
                sink.write("x", 1);
                return true;
            });
        });
        loopback.start();
    }
};

TEST_F(HttpClientTest, GetAndPostWithHeaders) {
    const HttpResponse got = http.get(loopback.url("/echo"), {{"X-Kunde", "Weiß"}});
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "Hallo Weiß");
    EXPECT_EQ(got.header("x-antwort"), "ja");
    EXPECT_EQ(got.header("X-ANTWORT"), "ja");

    const HttpResponse posted = http.post(loopback.url("/post"), "{\"a\":1}", {{"Content-Type", "application/json"}});
    EXPECT_EQ(posted.status, 201);
    EXPECT_EQ(posted.body, "erhalten:{\"a\":1}");
}

TEST_F(HttpClientTest, RedirectsOnlyWhenAsked) {
    EXPECT_EQ(http.get(loopback.url("/weiter")).status, 302);
    HttpRequest request;
    request.url = loopback.url("/weiter");
    request.followRedirects = true;
    request.headers = {{"X-Kunde", "Nord"}};
    const HttpResponse followed = http.send(request);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "Hallo Nord");
}

TEST_F(HttpClientTest, BodyCapAndStreamedPieces) {
    HttpRequest request;
    request.url = loopback.url("/gross");
    request.maxBodyBytes = 1000;
    try {
        http.send(request);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::TooLarge);
        EXPECT_STREQ(e.what(), kHttpTooLarge);
    }
    request.maxBodyBytes = 1001;
    std::string streamed;
    request.onBodyPiece = [&](std::string_view piece) { streamed += piece; };
    const HttpResponse response = http.send(request);
    EXPECT_EQ(streamed, std::string(1001, 'x'));
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, SlowAnswerAndStalledBodyTimeOut) {
    for (const char* path : {"/langsam", "/stockt"}) {
        HttpRequest request;
        request.url = loopback.url(path);
        request.answerTimeout = 300ms;
        request.readTimeout = 300ms;
        try {
            http.send(request);
            ADD_FAILURE() << path;
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), HttpError::Kind::Timeout) << path;
            EXPECT_STREQ(e.what(), "Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet.");
        }
    }
}

TEST_F(HttpClientTest, WholeExchangeDeadlineAndCancelFlag) {
    HttpRequest request;
    request.url = loopback.url("/tropft");
    request.readTimeout = 1000ms;
    request.totalTimeout = 500ms;
    try {
        http.send(request);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    }

    auto cancel = std::make_shared<std::atomic<bool>>(false);
    request.totalTimeout = 0ms;
    request.cancel = cancel;
    request.onBodyPiece = [&](std::string_view) { cancel->store(true); };
    try {
        http.send(request);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Cancelled);
    }
    // A flag set before the start sends nothing.
    request.url = loopback.url("/echo");
    EXPECT_THROW(http.send(request), HttpError);
}

TEST_F(HttpClientTest, RefusedConnectionAndForeignSchemes) {
    const std::string url = loopback.url("/echo");
    loopback.stop();
    try {
        http.get(url);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Connect);
        EXPECT_EQ(std::string(e.what()).rfind("Verbindung fehlgeschlagen: ", 0), 0u) << e.what();
    }
    EXPECT_THROW(http.get("file:///etc/passwd"), HttpError);
    EXPECT_THROW(http.get(url, {{"X-Kunde", "a\r\nX-Mehr: b"}}), std::invalid_argument);
}

}  // namespace
}  // namespace vantero
