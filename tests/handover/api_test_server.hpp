/*
 * Gives client tests a server to talk to and clients that accept its certificate. ApiStandIn sends
 * GET and POST requests through one handler, which stores a Seen and then runs the current
 * Responder or, without one, answers {"ok":true}. JsonApiClientTest owns such a server and builds
 * clients on its address. The record and the responder are shared by server threads and the test
 * under one mutex.
 */
#pragma once
// An HTTPS stand-in for the CRM and Quotara on 127.0.0.1: every request is
// recorded, and the test sets the answer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "handover/json_api_client.hpp"
#include "support/https_loopback.hpp"
#include "workspace/http_client.hpp"

namespace vantero::test {

struct Seen {
    std::string method;
    std::string path;
    std::string contentType;
    // Kept beside the value because a missing header and an empty one both read as an empty
    // string.
    bool authorized = false;
    std::string authorization;
    std::string body;
};

using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

class ApiStandIn {
public:
    explicit ApiStandIn(const LoopbackCertificates& certificates = trustedCertificates()) : server_(certificates) {
        auto handler = [this](const httplib::Request& q, httplib::Response& r) {
            Responder respond;
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({q.method, q.path, q.get_header_value("Content-Type"), q.has_header("Authorization"),
                                 q.get_header_value("Authorization"), q.body});
                // Copied so that it runs outside the lock; a responder that waits would otherwise
                // block seen() and respond().
                respond = respond_;
            }
            if (respond) {
                respond(q, r);
            } else {
                r.set_content("{\"ok\":true}", "application/json");
            }
        };
        // Routes are registered before start(), since the server reads them while it handles
        // requests.
        server_.server().Get(".*", handler);
        server_.server().Post(".*", handler);
        server_.start();
    }
    ~ApiStandIn() {
        // Set before the stop, because a handler still polling it could keep the server from
        // ending.
        released = true;
        server_.stop();
    }

    // Takes effect from the next request on; nullptr brings back the default answer.
    void respond(Responder f) {
        std::lock_guard lock(mutex_);
        respond_ = std::move(f);
    }
    void respondWith(int status, std::string body, std::string type = "application/json") {
        respond([status, body, type](const httplib::Request&, httplib::Response& r) {
            r.status = status;
            r.set_content(body, type);
        });
    }
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::string address(const std::string& path = "") const { return server_.address(path); }
    // Handlers that wait for the test end poll this.
    std::atomic<bool> released{false};

private:
    // Members declared later are destroyed first, so the destructor stops the server itself while
    // the mutex and the record still exist.
    HttpsLoopback server_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
    Responder respond_;
};

inline JsonApiTransport trustingTransport() {
    JsonApiTransport transport;
    transport.caInfoFile = trustedCertificates().ca();
    return transport;
}

class JsonApiClientTest : public ::testing::Test {
protected:
    void respond(Responder f) { api_.respond(std::move(f)); }
    void respondWith(int status, std::string body, std::string type = "application/json") {
        api_.respondWith(status, std::move(body), std::move(type));
    }
    std::vector<Seen> seen() { return api_.seen(); }

    std::unique_ptr<JsonApiClient> client(const std::string& base = "/base") {
        JsonApiTransport transport = trustingTransport();
        transport.readTimeout = readTimeout;
        return std::make_unique<JsonApiClient>(parseApiBaseAddress(api_.address(base)),
                                               std::make_unique<HttpClient>(), transport);
    }
    // A client holding the token "tok-1".
    std::unique_ptr<JsonApiClient> signedInClient() {
        // The token answer must be in place before the login. Afterwards the default answer
        // returns, but the login request stays in seen().
        auto c = client();
        respondWith(200, R"({"token":"tok-1"})");
        c->loginWithPassword("a@b.de", SecretText("pw"));
        EXPECT_TRUE(c->hasToken());
        respond(nullptr);
        return c;
    }

    // Read when client() builds a transport, so a test that needs another value sets it first.
    std::chrono::milliseconds readTimeout{30000};
    ApiStandIn api_;
};

}  // namespace vantero::test
