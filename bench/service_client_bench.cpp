// The JSON client receiving a CRM state of 24 MiB (about 90,000 project
// entries, just under the size cap) from a local HTTPS server: transfer,
// UTF-8 and import checks and parsing together, and the checks and parsing
// alone on the same bytes. The server's certificate comes from a CA made
// here with the openssl command.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "document/json.hpp"
#include "document/utf8_text.hpp"
#include "handover/json_api_client.hpp"
#include "workspace/http_client.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// One project entry of the CRM state, umlauts included.
void appendProject(std::string& out, int i) {
    // The number is padded with zeros to eight digits, so 42 gives an id of 16 fixed characters,
    // six zeros and 42. The min keeps the unsigned subtraction from wrapping once a number has
    // more than eight digits.
    const std::string n = std::to_string(i);
    out += R"({"id":"0123456789abcdef)" + std::string(8 - std::min<std::size_t>(8, n.size()), '0') + n +
           R"(","number":"P-2026-)" + n + R"(","title":"Dachanlage Süd )" + n +
           R"(","customerName":"Müller & Söhne GmbH )" + n + R"(","customerId":"k)" + n +
           R"(","area":12.5,"modules":)" + n + R"(,"notes":"Zählerschrank prüfen, Gerüst bestellen"})";
}

// Adds whole entries until the next one would no longer fit, so the text stays valid JSON and ends
// at or just below the limit. The opening and closing parts alone take 30 bytes, which is the
// least it returns, whatever the limit.
std::string stateOfSize(std::size_t limit) {
    std::string out = R"({"customers":[],"projects":[)";
    std::string entry;
    for (int i = 0;; ++i) {
        entry.clear();
        if (i > 0) entry += ',';
        appendProject(entry, i);
        // The entry already carries its leading comma; the 2 keeps room for the closing bracket
        // and brace.
        if (out.size() + entry.size() + 2 > limit) break;
        out += entry;
    }
    out += "]}";
    return out;
}

// Holds a running HTTPS server for as long as it lives. The constructor goes in a fixed order:
// certificates, server, body, route, port, thread. The body must be complete before the thread
// starts, because the handler reads it there without a lock.
class BenchServer {
public:
    BenchServer() {
        // The process id keeps two runs at the same time out of each other's directory.
        dir_ = fs::temp_directory_path() / ("vantero-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Makes a self-signed CA, then a server key and request, and signs the request with the
        // CA. The address goes into subjectAltName, where TLS clients look for it. -nodes leaves
        // the keys without a passphrase, so nothing prompts, and the && chain turns any failed
        // step into a non-zero exit.
        const std::string script =
            "cd '" + dir_.string() +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Bench-CA "
            ">/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
            "-subj /CN=127.0.0.1 >/dev/null 2>&1 && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf >/dev/null 2>&1";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("openssl failed");
        server_ = std::make_unique<httplib::SSLServer>((dir_ / "server.pem").c_str(), (dir_ / "server.key").c_str());
        body = stateOfSize(kApiMaxAnswerBytes);
        server_->Get("/api/state", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(body, "application/json");
        });
        // The system picks a free port; address() is only meaningful after this.
        port_ = server_->bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop() is called, hence a thread of its own.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();
    }
    ~BenchServer() {
        // Stopping comes first, since join would otherwise wait forever. The directory goes last,
        // with the overload that reports errors instead of throwing out of a destructor.
        server_->stop();
        thread_.join();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string ca() const { return (dir_ / "ca.pem").string(); }

    std::string body;

private:
    fs::path dir_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// Started by whichever benchmark asks first and shared by both, so the certificates and the body
// are made once.
BenchServer& server() {
    static BenchServer s;
    return s;
}

void BM_ReceiveCrmState24MiB(benchmark::State& state) {
    BenchServer& s = server();
    JsonApiTransport transport;
    // The client has to be given this CA, because no system store knows it.
    transport.caInfoFile = s.ca();
    JsonApiClient client(parseApiBaseAddress(s.address()), std::make_unique<HttpClient>(), transport);
    for (auto _ : state) {
        Json answer = client.requestJson("/api/state");
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.body.size()));
    state.counters["bytes"] = static_cast<double>(s.body.size());
}
BENCHMARK(BM_ReceiveCrmState24MiB)->Unit(benchmark::kMillisecond);

void BM_CheckAndParse24MiB(benchmark::State& state) {
    // The very bytes the server sends, so the difference between the two benchmarks is the cost of
    // the transfer.
    const std::string& body = server().body;
    for (auto _ : state) {
        benchmark::DoNotOptimize(isValidUtf8(body));
        Json answer = parseJson(body, 64);
        checkImportedJson(answer);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CheckAndParse24MiB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
