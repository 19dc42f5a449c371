// The JSON client against an HTTPS server on 127.0.0.1 whose certificate
// a throw-away CA signed; the client trusts that CA through its file.
#include "handover/json_api_client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "handover/api_test_server.hpp"
#include "support/format_failure.hpp"
#include "workspace/http_client.hpp"

namespace vantero {
namespace {

using namespace std::chrono_literals;
using testing_support::sentenceOf;
using test::JsonApiClientTest;

// The frame {"a":""} takes 8 bytes, so size - 8 letters give a body of exactly size bytes. The
// size must be at least 8, as the unsigned subtraction would wrap around below that.
std::string jsonOfSize(std::size_t size) { return "{\"a\":\"" + std::string(size - 8, 'x') + "\"}"; }

TEST(ApiBaseAddress, AcceptsHttpsAndDropsTrailingSlashes) {
    struct Case {
        const char* typed;
        const char* text;
    };
    // Blanks around the address and the slashes at its end go, while port and inner path stay.
    // Request paths begin with a slash themselves, so a slash left at the end would be doubled
    // when the two are joined.
    const Case cases[] = {
        {"  https://h:8443/base///  ", "https://h:8443/base"},
        {"https://crm.example.de/", "https://crm.example.de"},
        {"https://crm.example.de", "https://crm.example.de"},
        {"\thttps://127.0.0.1:9443/a/b/\n", "https://127.0.0.1:9443/a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseApiBaseAddress(c.typed).text(), c.text) << c.typed;
}

TEST(ApiBaseAddress, RefusesEverythingButPlainHttps) {
    // A lone question mark is refused like a full query, and 99999 lies above the highest port,
    // 65535. All of them give the same sentence, which does not tell which rule was broken.
    const char* refused[] = {
        "http://crm.example.de",          "https://user@crm.example.de",   "https://user:pw@crm.example.de/",
        "https://crm.example.de/?a=1",    "https://crm.example.de/?",      "https://crm.example.de/#teil",
        "https://crm.example.de/a b",     "crm.example.de/base",           "ftp://crm.example.de",
        "https://",                       "https:///base",                 "kein Link",
        "https:/crm.example.de",
        "",                               "https://crm.example.de:99999/",
    };
    for (const char* text : refused) {
        EXPECT_EQ(sentenceOf([&] { parseApiBaseAddress(text); }), kApiAddressRefused) << text;
    }
}

TEST_F(JsonApiClientTest, HeadersAndAddressOfPostAndGet) {
    auto c = client("/base///");
    // The presence of a body decides the method: with one the request is a POST whose content type
    // names the charset, without one a GET with an empty body.
    EXPECT_EQ(c->requestJson("/api/login", Json{{"x", 1}}), (Json{{"ok", true}}));
    EXPECT_EQ(c->requestJson("/api/state"), (Json{{"ok", true}}));
    respondWith(200, R"({"token":"tok-1"})");
    c->loginWithPassword("a@b.de", SecretText("pw"));
    respond(nullptr);
    c->requestJson("/api/state");

    // Two requests before signing in, the login itself as s[2], and one after it that has to carry
    // the token from the login answer.
    const std::vector<test::Seen> s = seen();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].method, "POST");
    EXPECT_EQ(s[0].path, "/base/api/login");
    EXPECT_EQ(s[0].contentType, "application/json; charset=utf-8");
    EXPECT_EQ(s[0].body, R"({"x":1})");
    EXPECT_FALSE(s[0].authorized);
    EXPECT_EQ(s[1].method, "GET");
    EXPECT_EQ(s[1].path, "/base/api/state");
    EXPECT_EQ(s[1].contentType, "application/json");
    EXPECT_EQ(s[1].body, "");
    EXPECT_FALSE(s[1].authorized);
    EXPECT_EQ(s[3].authorization, "Bearer tok-1");
}

TEST_F(JsonApiClientTest, PathOutsideApiIsRefusedBeforeAnyConnection) {
    auto c = signedInClient();
    // Signing in has already reached the server, so the count is compared with its value at this
    // point and not with 0.
    const std::size_t before = seen().size();
    // The slash after api and the lower case both matter: /apistate and /API/state are refused
    // like a path without a leading slash. The refusal happens locally, so it leaves the token
    // alone.
    for (const char* path : {"api/state", "/apistate", "/state", "", "/API/state"}) {
        EXPECT_EQ(sentenceOf([&] { c->requestJson(path); }), kApiPathRefused) << path;
    }
    EXPECT_EQ(seen().size(), before);
    EXPECT_TRUE(c->hasToken());
}

TEST_F(JsonApiClientTest, AnswersThatFail) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* type;
        std::string sentence;
    };
    // The body has to be readable before the status decides: an HTML page gives the same sentence
    // for 200 and 500. With a readable object, a failing status shows the error value, a number as
    // its text, and a null counts as absent. A list is unreadable here even with status 200,
    // because an object is required. In the UTF-8 case the byte C3 opens a two-byte sequence that
    // 28 cannot continue.
    const Case cases[] = {
        {"500 without error", 500, "{}", "application/json", "CRM-Anfrage fehlgeschlagen (500)."},
        {"500 with error", 500, R"({"error":"X"})", "application/json", "X"},
        {"403 with error number", 403, R"({"error":7})", "application/json", "7"},
        {"404 with null error", 404, R"({"error":null})", "application/json", "CRM-Anfrage fehlgeschlagen (404)."},
        {"200 list", 200, "[{}]", "application/json", kApiUnreadableAnswer},
        {"200 html", 200, "<html></html>", "text/html", kApiUnreadableAnswer},
        {"500 html", 500, "<html></html>", "text/html", kApiUnreadableAnswer},
        {"malformed UTF-8", 200, "{\"a\":\"\xC3\x28\"}", "application/json", kApiUnreadableAnswer},
        {"17 levels", 200, std::string(17, '[') + std::string(17, ']'), "application/json", kApiUnreadableAnswer},
        {"prototype key", 200, R"({"__proto__":{}})", "application/json", kApiUnreadableAnswer},
        {"empty body", 200, "", "application/json", kApiUnreadableAnswer},
    };
    // One client serves all the cases, so a failed answer must leave it usable for the next
    // request.
    auto c = client();
    for (const Case& k : cases) {
        respondWith(k.status, k.body, k.type);
        EXPECT_EQ(sentenceOf([&] { c->requestJson("/api/state"); }), k.sentence) << k.name;
    }
}

TEST_F(JsonApiClientTest, SuccessIsReturnedWholeEvenWithAnErrorKey) {
    auto c = client();
    // The error key has a meaning only with a failing status; with 201 it is ordinary data and
    // must reach the caller.
    respondWith(201, R"({"error":"egal","n":1.5})");
    EXPECT_EQ(c->requestJson("/api/state"), (Json{{"error", "egal"}, {"n", 1.5}}));
}

TEST_F(JsonApiClientTest, RedirectIsRefusedNotFollowed) {
    auto c = client();
    // The target is on the same server, so a redirect that was followed would show up as a second
    // request in seen().
    respond([this](const httplib::Request& q, httplib::Response& r) {
        if (q.path == "/base/api/target") return;
        r.status = 302;
        r.set_header("Location", api_.address("/base/api/target"));
        r.set_content("{}", "application/json");
    });
    EXPECT_EQ(sentenceOf([&] { c->requestJson("/api/state"); }), kApiRedirectRefused);
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(JsonApiClientTest, A401WithJsonClearsTheTokenOneWithHtmlKeepsIt) {
    auto c = signedInClient();
    // A 401 ends the session only if its body is readable JSON. An HTML page, as a proxy might
    // send, must not sign the user out.
    respondWith(401, "<html>nein</html>", "text/html");
    EXPECT_EQ(sentenceOf([&] { c->requestJson("/api/state"); }), kApiUnreadableAnswer);
    EXPECT_TRUE(c->hasToken());
    respondWith(401, R"({"error":"Sitzung abgelaufen."})");
    EXPECT_EQ(sentenceOf([&] { c->requestJson("/api/state"); }), "Sitzung abgelaufen.");
    EXPECT_FALSE(c->hasToken());
    respond(nullptr);
    c->requestJson("/api/state");
    // s[0] is the login. The request that met the JSON 401, s[2], still carried the token; the one
    // after it goes without.
    const std::vector<test::Seen> s = seen();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1].authorization, "Bearer tok-1");
    EXPECT_EQ(s[2].authorization, "Bearer tok-1");
    EXPECT_FALSE(s[3].authorized);
}

TEST_F(JsonApiClientTest, SizeCapWithAndWithoutLength) {
    const std::size_t cap = kApiMaxAnswerBytes;
    for (const bool chunked : {false, true}) {
        // The cap is inclusive: a body of exactly that size passes and one byte more is refused.
        for (const std::size_t size : {cap, cap + 1}) {
            respond([chunked, size](const httplib::Request&, httplib::Response& r) {
                // The chunk provider runs after this handler has returned, so it shares ownership
                // of the body; a reference to a local string would dangle.
                auto body = std::make_shared<std::string>(jsonOfSize(size));
                if (!chunked) {
                    r.set_content(*body, "application/json");
                    return;
                }
                // A chunked answer announces no length, so the client can notice the excess only
                // by counting what arrives. The offset is what has been sent so far; pieces of up
                // to 65536 bytes follow until the end of the body, where done() closes the stream.
                r.set_chunked_content_provider("application/json", [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body->data() + offset, std::min<std::size_t>(65536, body->size() - offset));
                });
            });
            auto c = client();
            const std::string what = std::string(chunked ? "chunked " : "with length ") + std::to_string(size);
            if (size == cap) {
                EXPECT_EQ(c->requestJson("/api/state")["a"].get_ref<const std::string&>().size(), cap - 8) << what;
            } else {
                EXPECT_EQ(sentenceOf([&] { c->requestJson("/api/state"); }), kApiAnswerTooLarge) << what;
            }
        }
    }
}

TEST_F(JsonApiClientTest, StalledBodyEndsWithTheTimeOut) {
    // Set before the client is made, to shorten the wait; a default JsonApiTransport allows 30 s,
    // as checked at the end.
    readTimeout = 200ms;
    auto c = signedInClient();
    respond([this](const httplib::Request&, httplib::Response& r) {
        // The first call sends 5 bytes and the next one blocks until released is set, so the
        // client sees a body that has begun and does not go on. Returning false then aborts the
        // answer.
        r.set_chunked_content_provider("application/json", [this](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0) return sink.write("{\"a\":", 5);
            while (!api_.released) std::this_thread::sleep_for(5ms);
            return false;
        });
    });
    // Kind and text of the error are both compared, hence the try block. ADD_FAILURE reports a
    // call that returns normally, which would otherwise pass unnoticed.
    try {
        c->requestJson("/api/state");
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
        EXPECT_STREQ(e.what(), "Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet.");
    }
    EXPECT_TRUE(c->hasToken());
    // Lets the provider leave its waiting loop; until then it occupies a thread of the server.
    api_.released = true;
    EXPECT_EQ(JsonApiTransport().answerTimeout, 30s);
    EXPECT_EQ(JsonApiTransport().readTimeout, 30s);
}

TEST(JsonApiClientCertificate, ServerFromAnotherCaIsRefused) {
    test::HttpsLoopback stranger(test::strangerCertificates());
    // Atomic because the handler counts on a server thread while the test reads the value on its
    // own.
    std::atomic<int> requests{0};
    stranger.server().Get(".*", [&](const httplib::Request&, httplib::Response& r) {
        ++requests;
        r.set_content("{}", "application/json");
    });
    stranger.start();
    JsonApiTransport transport;
    // The client trusts the CA of the other test server, so the certificate of this one leads to
    // an issuer it does not know.
    transport.caInfoFile = test::trustedCertificates().ca();
    JsonApiClient c(parseApiBaseAddress(stranger.address()), std::make_unique<HttpClient>(), transport);
    try {
        c.requestJson("/api/state");
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Connect);
        EXPECT_STREQ(e.what(),
                     "Keine sichere Verbindung zu „127.0.0.1“ möglich: Das Zertifikat des Servers wird nicht "
                     "anerkannt. Systemzeit und Netzwerk prüfen.");
    }
    // The TLS handshake fails before any HTTP is sent, so neither path nor headers reach the
    // unknown server.
    EXPECT_EQ(requests, 0);
}

TEST_F(JsonApiClientTest, DisconnectClearsTheTokenAndClosesTheClient) {
    auto c = signedInClient();
    c->disconnectJsonClient();
    EXPECT_FALSE(c->hasToken());
    EXPECT_FALSE(c->connected());
    // A disconnected client stays closed. Using it is reported as std::logic_error, a mistake of
    // the caller, and not as a failed connection; hasToken and connected can still be asked.
    EXPECT_THROW(c->requestJson("/api/state"), std::logic_error);
}

}  // namespace
}  // namespace vantero
