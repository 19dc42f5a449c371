/*
 * Runs HttpClient against servers on the loopback address and checks the reply or the kind and
 * German wording of the HttpError it throws. Most tests share a fixture whose routes echo,
 * redirect, overrun a size cap, stall or trickle; two build their own peer, a listener that never
 * answers and a TLS server with a self-signed certificate. Causes that cannot be staged locally go
 * straight into httpFailureCause, whose result httpFailureSentence turns into text. The delays in
 * the routes and the timeouts in the tests are tuned to each other and must be changed together.
 */
#include "workspace/http_client.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "loopback_server.hpp"
#include "temp_dir.hpp"
#include "workspace/http_failure_text.hpp"

namespace vantero {
namespace {

using namespace std::chrono_literals;

// Googletest builds a fresh fixture for each test, so a test may stop its server without
// disturbing the others. The routes are registered before the server starts.
struct HttpClientTest : ::testing::Test {
    test::LoopbackServer loopback;
    HttpClient http;

    void SetUp() override {
        auto& s = loopback.server();
        // Puts the request's X-Kunde value into the body, which lets a test see whether its header
        // really arrived.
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
            // One byte more than the cap of 1000 used in the body cap test.
            res.set_content(std::string(1001, 'x'), "text/plain");
        });
        s.Get("/langsam", [](const httplib::Request&, httplib::Response& res) {
            // Nothing, not even a status line, is sent for 1.5 seconds, five times the 300 ms the
            // timeout test allows.
            std::this_thread::sleep_for(1500ms);
            res.set_content("spät", "text/plain");
        });
        s.Get("/stockt", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The provider is called again until it reports done, with `offset` counting the
                // bytes sent so far. The first call sends 13 bytes, the ü taking two in UTF-8; the
                // next finds offset 13 and stalls, so the silence falls in the middle of the body.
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
                // One byte per call with a pause of 100 ms makes 40 bytes in about 4 seconds.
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

// Covers the way out and back: headers and a UTF-8 value reach the server, status and body return.
// The reply header is sent as X-Antwort and must be found whatever the case of the name asked for.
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

// By default the 302 itself is the result. With followRedirects the second request goes to /echo
// and must carry the caller's header too, or the body would lack "Nord".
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
    // The body has 1001 bytes, so a cap of 1000 must end in an error, not in a shortened body.
    request.maxBodyBytes = 1000;
    try {
        http.send(request);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::TooLarge);
        EXPECT_STREQ(e.what(), kHttpTooLarge);
    }
    // The cap is inclusive: 1001 bytes pass a limit of 1001.
    request.maxBodyBytes = 1001;
    std::string streamed;
    // With a piece callback the body goes there alone and response.body stays empty. The pieces
    // are joined because their sizes are not fixed.
    request.onBodyPiece = [&](std::string_view piece) { streamed += piece; };
    const HttpResponse response = http.send(request);
    EXPECT_EQ(streamed, std::string(1001, 'x'));
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpClientTest, SlowAnswerAndStalledBodyTimeOut) {
    // The first path delays the whole answer, the second stops after the first piece. Both must
    // end in the same kind and sentence.
    for (const char* path : {"/langsam", "/stockt"}) {
        HttpRequest request;
        request.url = loopback.url(path);
        request.answerTimeout = 300ms;
        request.readTimeout = 300ms;
        try {
            http.send(request);
            // Records the failure and goes on, so the second path is still tried; FAIL would leave
            // the test.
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
    // The pauses of 100 ms stay well under the read timeout of 1000 ms, so only the total limit of
    // 500 ms can end this exchange of about 4 seconds.
    request.readTimeout = 1000ms;
    request.totalTimeout = 500ms;
    try {
        http.send(request);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
    }

    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // Zero switches the total limit off; otherwise the kind could be Timeout instead of Cancelled.
    request.totalTimeout = 0ms;
    request.cancel = cancel;
    // The flag is raised from within the transfer, at the first piece. It is shared through a
    // shared_ptr between the request and this test, and stays set for the last call below.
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
    // The address is taken while the server runs. Once it has stopped, nothing listens on that
    // port and the connection is refused.
    const std::string url = loopback.url("/echo");
    loopback.stop();
    try {
        http.get(url);
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Connect);
        EXPECT_STREQ(e.what(),
                     "Der Server „127.0.0.1“ lehnt die Verbindung ab. Später erneut versuchen oder Serveradresse "
                     "prüfen.");
        // curl's own words stay out of the sentence, kept for logs.
        EXPECT_FALSE(e.detail().empty());
        EXPECT_EQ(std::string(e.what()).find(e.detail()), std::string::npos);
    }
    try {
        // curl can read file addresses itself, so the client has to turn the scheme down.
        http.get("file:///etc/passwd");
        FAIL() << "no error";
    } catch (const HttpError& e) {
        EXPECT_STREQ(e.what(), "Die Serveradresse ist ungültig; unterstützt werden nur http- und https-Adressen.");
    }
    // A line break inside a value would end that header and begin a second one, here X-Mehr. This
    // is a mistake of the caller, hence std::invalid_argument and not HttpError.
    EXPECT_THROW(http.get(url, {{"X-Kunde", "a\r\nX-Mehr: b"}}), std::invalid_argument);
}

// A listener whose accept queue is full: the kernel drops further SYNs, so
// a connection attempt to it waits without an answer.
TEST(HttpClientConnect, SilentServerTimesOutInGerman) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    // The port stays 0 from the empty initialiser, so the kernel picks a free one; getsockname
    // reads it back for the URL.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, since a connect that gets no answer would otherwise hold up the test
        // itself. The results are ignored: some of the four attempts are meant to hang. The
        // sockets are kept open until the request is over so the queue stays full.
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    request.connectTimeout = 300ms;
    try {
        HttpClient().send(request);
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Timeout);
        EXPECT_STREQ(e.what(),
                     "Der Server „127.0.0.1“ antwortet nicht (Zeitüberschreitung beim Verbindungsaufbau). "
                     "Internetverbindung prüfen und erneut versuchen.");
    }
    for (const int filler : fillers) ::close(filler);
    ::close(listener);
}

// A server certificate that no trusted root signed.
TEST(HttpClientConnect, UntrustedCertificateIsNamedInGerman) {
    test::TempDir dir;
    // Makes a self-signed certificate whose alternative name is the address 127.0.0.1. The host
    // check therefore fits, and the missing trust is the one thing left to fail. The openssl
    // command has to be installed.
    const std::string script = "cd '" + dir.path().string() +
                               "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 "
                               "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(script.c_str()), 0);
    httplib::SSLServer server(dir.file("cert.pem").c_str(), dir.file("key.pem").c_str());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ja", "text/plain"); });
    // Binding comes before the thread starts, so the port is known here without any hand-over
    // between threads.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(1ms);

    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(port) + "/";
    request.httpsOnly = true;
    request.noProxy = true;
    try {
        HttpClient().send(request);
        // FAIL would return at once and destroy a thread that is still joinable, which ends the
        // whole program.
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Connect);
        EXPECT_STREQ(e.what(),
                     "Keine sichere Verbindung zu „127.0.0.1“ möglich: Das Zertifikat des Servers wird nicht "
                     "anerkannt. Systemzeit und Netzwerk prüfen.");
    }
    // Trusted, the same server answers.
    request.caInfoFile = dir.file("cert.pem");
    // A self-signed certificate is its own root, so naming it as the CA file makes the same server
    // acceptable. This shows that the error above came from trust alone.
    EXPECT_EQ(HttpClient().send(request).body, "ja");
    // The thread sits in listen_after_bind until the server stops, so stopping has to come before
    // the join.
    server.stop();
    thread.join();
}

// Causes that a loopback server cannot produce: an unknown name and a
// machine without network.
TEST(HttpFailureText, CausesWithoutLoopback) {
    struct Case {
        const char* name;
        int curlCode;
        long osErrno;
        bool networkUp;
        const char* host;
        const char* sentence;
    };
    // The sentence depends on more than the curl code. A failed name lookup reads as a wrong
    // address while the network is up and as no network when it is down; a failed connect is told
    // apart by its errno, ENETUNREACH giving the no-network sentence even with networkUp true. The
    // last two rows pass no host, and their sentences speak of the server without a name.
    const Case cases[] = {
        {"unknown name", CURLE_COULDNT_RESOLVE_HOST, 0, true, "re.jrc.ec.europa.eu",
         "Der Server „re.jrc.ec.europa.eu“ wurde nicht gefunden. Internetverbindung und Serveradresse prüfen."},
        {"offline, name lookup", CURLE_COULDNT_RESOLVE_HOST, 0, false, "re.jrc.ec.europa.eu",
         "Keine Netzwerkverbindung. Internetzugang prüfen und erneut versuchen."},
        {"network unreachable", CURLE_COULDNT_CONNECT, ENETUNREACH, true, "www.opengeodata.nrw.de",
         "Keine Netzwerkverbindung. Internetzugang prüfen und erneut versuchen."},
        {"host unreachable", CURLE_COULDNT_CONNECT, EHOSTUNREACH, true, "www.opengeodata.nrw.de",
         "Der Server „www.opengeodata.nrw.de“ ist nicht erreichbar. Internetverbindung prüfen und später erneut "
         "versuchen."},
        {"broken off", CURLE_RECV_ERROR, ECONNRESET, true, "opengeodata.lgl-bw.de",
         "Die Verbindung zu „opengeodata.lgl-bw.de“ wurde unterbrochen. Erneut versuchen."},
        {"handshake", CURLE_SSL_CONNECT_ERROR, 0, true, "",
         "Die sichere Verbindung zum Server konnte nicht aufgebaut werden. Später erneut versuchen."},
        {"anything else", CURLE_WRITE_ERROR, 0, true, "",
         "Die Datenübertragung mit dem Server ist fehlgeschlagen. Erneut versuchen."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(httpFailureSentence(httpFailureCause(c.curlCode, c.osErrno, c.networkUp), c.host), c.sentence)
            << c.name;
    }
}

}  // namespace
}  // namespace vantero
