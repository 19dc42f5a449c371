// The CRM document package: preparing a set with ten data sheets of 6 MB
// (reading and checking the files, Base64 and digests of every entry), and
// uploading that set to a local HTTPS server one request per file, the
// folder check and the re-check of every entry included. The server's
// certificate comes from a CA made here with the openssl command.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "catalog/product_datasheets.hpp"
#include "example_project.hpp"
#include "handover/crm_documents.hpp"
#include "handover/json_api_client.hpp"
#include "workspace/http_client.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// Used in the server's load answer and in the upload call, so both name the same folder.
const std::string kFolderId = "0123456789abcdef01234567";
constexpr int kSheets = 10;

// Writes the ten sheets to a folder of this process and fills the inputs to match. The order
// matters: the attachment list must exist before the loop appends to it, and the selection key
// comes after the loop.
struct Fixture {
    Fixture() {
        dir = fs::temp_directory_path() / ("vantero-crm-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        inputs.project = bench::exampleProject();
        inputs.catalog = Json{{"products", Json::array()}};
        inputs.project["handoff"] = Json{{"attachments", Json::array()}};
        Json products = Json::array();
        for (int i = 0; i < kSheets; ++i) {
            // Distinct 6 MB PDFs, so none is skipped as a duplicate.
            std::string bytes = "%PDF-1.7\n" + std::to_string(i) + "\n";
            // Keeps the short head and fills up to 6,000,000 bytes with a letter that differs for
            // each sheet.
            bytes.resize(6000000, static_cast<char>('a' + i));
            const fs::path file = dir / ("sheet-" + std::to_string(i) + ".pdf");
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before anything reads it.
            std::ofstream(file, std::ios::binary) << bytes;
            const std::string id = "att-" + std::to_string(i);
            // Digest and size come from the same bytes as the file, so a check of the file against
            // this entry finds them equal.
            inputs.project["handoff"]["attachments"].push_back(
                Json{{"id", id}, {"name", id + ".pdf"}, {"path", file.string()}, {"category", "datasheet"},
                     {"sha256", sha256Hex(bytes)}, {"size", bytes.size()}, {"addedAt", "2026-03-15T12:00:00.000Z"}});
            products.push_back(Json{{"status", "attached"}, {"name", "Produkt " + std::to_string(i)},
                                    {"productId", id}, {"productKey", sha256Hex(id)}, {"reason", "geprüft"},
                                    {"attachmentIds", Json::array({id})}, {"positionIds", Json::array()}});
        }
        // The key is computed from the project and the catalog as they stand now. Changes to
        // either belong above this line, or the stored key may no longer fit them.
        inputs.project["handoff"]["datasheets"] =
            Json{{"selectionKey", datasheetSelectionKey(inputs.project, inputs.catalog)},
                 {"checkedAt", "2026-03-15T12:00:00.000Z"},
                 {"products", products}};
        inputs.materialCsv = "\xEF\xBB\xBF\"Artikel\";\"Menge\"\r\n\"Modul\";\"20\"\r\n";
        inputs.reportPdf = "%PDF-1.4\n" + std::string(2000000, 'r');
        inputs.applicationVersion = "0.1.0+1";
    }
    ~Fixture() {
        // With an error code remove_all does not report file errors by throwing, which would end
        // the program from inside a destructor.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
    CrmDocumentInputs inputs;
};

Fixture& fixture() {
    // Built on first use and shared by both benchmarks and the server, so the 60 MB are written
    // once. The server's constructor calls this function, so the fixture is complete before the
    // server is and is destroyed after it.
    static Fixture f;
    return f;
}

class BenchServer {
public:
    BenchServer() {
        dir_ = fixture().dir / "tls";
        fs::create_directories(dir_);
        // Three openssl steps: a self-signed CA, a key and request for the server, and the request
        // signed by that CA. The && chain makes a failed step show in the exit status. The
        // extension file adds the IP address as subjectAltName, the field a client compares when
        // it connects to an address instead of a host name.
        const std::string script =
            "cd '" + dir_.string() +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Bench-CA "
            ">/dev/null 2>&1 && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
            "-subj /CN=127.0.0.1 >/dev/null 2>&1 && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf >/dev/null 2>&1";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("openssl failed");
        server_ = std::make_unique<httplib::SSLServer>((dir_ / "server.pem").c_str(), (dir_ / "server.key").c_str());
        // A 6,000,000-byte sheet grows to 8,000,000 characters in Base64, well below this limit of
        // 64 MiB.
        server_->set_payload_max_length(64 * 1024 * 1024);
        server_->Post("/api/projects/load", [](const httplib::Request&, httplib::Response& r) {
            // The customer id in this answer is the same k-7 that the upload call passes.
            r.set_content(R"({"project":{"id":")" + kFolderId + R"(","customerId":"k-7"}})", "application/json");
        });
        server_->Post("/api/projects/file/add", [](const httplib::Request&, httplib::Response& r) {
            // Answers without storing or looking at the file, so the server adds little work of
            // its own beyond receiving it.
            r.set_content(R"({"ok":true})", "application/json");
        });
        // The port is bound before the thread starts, so port_ is final when address() is called.
        // The constructor then waits until the server runs, and no request can come too early.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();
    }
    ~BenchServer() {
        // stop() makes the listening call return, and only then can join() finish. The join is
        // required: destroying a thread that is still joinable ends the program.
        server_->stop();
        thread_.join();
    }
    std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string ca() const { return (dir_ / "ca.pem").string(); }

private:
    fs::path dir_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

void BM_PrepareCrmDocumentsTenSheets(benchmark::State& state) {
    const CrmDocumentInputs& inputs = fixture().inputs;
    for (auto _ : state) {
        const std::vector<CrmFile> sheets = collectCrmDatasheets(inputs);
        Json entries = buildCrmDocumentEntries(inputs, sheets);
        // Four other entries go with the ten sheets. A sheet that was left out would make the run
        // look faster, so a different count stops it.
        if (entries.size() != 4 + kSheets) throw std::runtime_error("unexpected document count");
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_PrepareCrmDocumentsTenSheets)->Unit(benchmark::kMillisecond);

void BM_UploadCrmDocumentsTenSheets(benchmark::State& state) {
    const CrmDocumentInputs& inputs = fixture().inputs;
    // Prepared once before the loop, so reading the sheets and building their entries is not timed
    // here.
    const Json entries = buildCrmDocumentEntries(inputs, collectCrmDatasheets(inputs));
    // Static because the benchmark library may call this function several times to find its number
    // of passes; certificates and server are then made only once.
    static BenchServer server;
    JsonApiTransport transport;
    // The server's certificate is signed by the CA made for this run, which no system store
    // contains, so the client has to be given its file.
    transport.caInfoFile = server.ca();
    JsonApiClient client(parseApiBaseAddress(server.address()), std::make_unique<HttpClient>(), transport);
    for (auto _ : state) {
        Json answers = uploadCrmFiles(client, kFolderId, "k-7", entries);
        benchmark::DoNotOptimize(answers);
    }
}
BENCHMARK(BM_UploadCrmDocumentsTenSheets)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
