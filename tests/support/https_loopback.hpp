#pragma once
// An HTTPS server on 127.0.0.1 (cpp-httplib, built with OpenSSL) whose
// certificate comes from a throw-away CA the test makes with the openssl
// command. Clients trust that CA through its file; nothing switches
// certificate checks off, and nothing leaves the loopback address.
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "workspace/temp_dir.hpp"

namespace vantero::test {

// A CA and a server certificate for 127.0.0.1 signed by it.
class LoopbackCertificates {
public:
    LoopbackCertificates() {
        const std::string script =
            "cd '" + dir_.path().string() +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Test-CA "
            ">/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
            "-subj /CN=127.0.0.1 >/dev/null 2>&1 && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf >/dev/null 2>&1";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("openssl failed");
    }
    std::string ca() const { return dir_.file("ca.pem"); }
    std::string cert() const { return dir_.file("server.pem"); }
    std::string key() const { return dir_.file("server.key"); }

private:
    TempDir dir_;
};

// The CA the clients under test trust.
inline const LoopbackCertificates& trustedCertificates() {
    static const LoopbackCertificates made;
    return made;
}
// A CA nobody trusts.
inline const LoopbackCertificates& strangerCertificates() {
    static const LoopbackCertificates made;
    return made;
}

class HttpsLoopback {
public:
    explicit HttpsLoopback(const LoopbackCertificates& certificates = trustedCertificates())
        : server_(certificates.cert().c_str(), certificates.key().c_str()) {}
    ~HttpsLoopback() { stop(); }
    HttpsLoopback(const HttpsLoopback&) = delete;
    HttpsLoopback& operator=(const HttpsLoopback&) = delete;

    httplib::SSLServer& server() { return server_; }
    // Call after the handlers are registered.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::string address(const std::string& path = "") const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace vantero::test
