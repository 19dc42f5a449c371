// Downloads against a local HTTPS server whose certificate comes from a
// throw-away CA made at start. Resolver, address policy and port mapping
// only ever lead to 127.0.0.1. Debian's cpp-httplib is built with OpenSSL.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "catalog/datasheet_download.hpp"
#include "document/json.hpp"
#include "support/format_failure.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using testing_support::sentenceOf;

// URL, certificate and resolver must agree on this name: the certificate is issued for it, and
// LoopbackResolver throws for any other host.
constexpr const char* kHost = "datasheets.example.com";

// CA and server certificate for kHost, made with the openssl command.
class TestCertificates {
public:
    // Four openssl commands make a self-signed CA, a server key with its request, a file with the
    // alternative name, and the certificate signed by the CA. The name goes in through the
    // extension file at signing because host checks look at subjectAltName. -nodes leaves the keys
    // without a passphrase, so the server can load them unattended. The && chain stops at the
    // first failure and makes std::system return non-zero.
    TestCertificates() {
        const std::string d = dir_.path().string();
        const std::string script =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Test-CA "
            ">/dev/null 2>&1 && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=" + std::string(kHost) +
            " >/dev/null 2>&1 && "
            "printf 'subjectAltName=DNS:" + std::string(kHost) + "\\n' > ext.cnf && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf >/dev/null 2>&1";
        if (std::system(script.c_str()) != 0) throw std::runtime_error("openssl failed");
    }
    std::string ca() const { return dir_.file("ca.pem"); }
    std::string cert() const { return dir_.file("server.pem"); }
    std::string key() const { return dir_.file("server.key"); }

private:
    // Holds the keys and certificates, so the paths handed out are good only while this object
    // lives.
    test::TempDir dir_;
};

// The static is made on first use and kept until the program ends, so the slow key generation runs
// once for all tests and the files outlast each server.
const TestCertificates& certificates() {
    static const TestCertificates made;
    return made;
}

// Size 10 gives "%PDF-xxxxx". The size must be at least 5, because replace() puts in all five
// signature bytes even when fewer are there to be replaced.
std::string pdfOfSize(std::size_t size) {
    std::string bytes(size, 'x');
    bytes.replace(0, 5, "%PDF-");
    return bytes;
}

// Stands in for name lookup and counts it. The count goes up before the host is checked, so a
// lookup of an unexpected name is counted too. Tests replace answers to feed other addresses to
// the connection policy.
class LoopbackResolver final : public HostResolver {
public:
    std::vector<ResolvedAddress> answers = {{AF_INET, {127, 0, 0, 1}}};
    std::atomic<int> calls{0};
    std::vector<ResolvedAddress> resolve(const std::string& host, std::chrono::milliseconds) override {
        ++calls;
        if (host != kHost) throw std::runtime_error("unexpected host " + host);
        return answers;
    }
};

// Every test gets its own server, port, resolver and cache folder, so the counters start at zero.
// The handlers run on server threads, which is why requests is atomic; /tiny, /html and /chunked
// do not count.
class DatasheetDownloadTest : public ::testing::Test {
protected:
    static inline const std::string kSheet = "%PDF-1.7\nDatenblatt\n%%EOF\n";

    void SetUp() override {
        server_ = std::make_unique<httplib::SSLServer>(certificates().cert().c_str(), certificates().key().c_str());
        auto& s = *server_;
        s.Get("/sheet.pdf", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.set_content(kSheet, "application/pdf");
        });
        // /rN answers with N redirects in a row: /r3 leads to /r2, /r1 and then the sheet. The
        // last target is the relative "sheet.pdf", which resolves against /r1 to /sheet.pdf, so
        // both absolute paths and relative targets are followed.
        s.Get(R"(/r(\d))", [this](const httplib::Request& q, httplib::Response& r) {
            ++requests;
            const int n = std::stoi(q.matches[1]);
            r.status = 302;
            r.set_header("Location", n > 1 ? "/r" + std::to_string(n - 1) : "sheet.pdf");
        });
        s.Get("/to-http", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.status = 301;
            r.set_header("Location", std::string("http://") + kHost + "/sheet.pdf");
        });
        // A redirect status without a Location header, which leaves the client nothing to follow.
        s.Get("/no-target", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.status = 307;
        });
        s.Get("/missing", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.status = 404;
            r.set_content("nicht da", "text/plain");
        });
        s.Get("/tiny", [](const httplib::Request&, httplib::Response& r) { r.set_content("%PDF", "application/pdf"); });
        s.Get("/html", [](const httplib::Request&, httplib::Response& r) { r.set_content("<html></html>", "text/html"); });
        // set_content knows the full body, so the answer announces its length. This is the case
        // where the size can be seen in the headers.
        s.Get(R"(/sized/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            ++requests;
            r.set_content(pdfOfSize(std::stoul(q.matches[1])), "application/pdf");
        });
        // Chunked answers announce no length, so the limit can only be found by counting the
        // received bytes. The provider is called after the handler has returned, hence the shared
        // pointer that keeps the body alive. It sends pieces of at most 65536 bytes from the given
        // offset and calls done() once the offset reaches the end.
        s.Get(R"(/chunked/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
            auto body = std::make_shared<std::string>(pdfOfSize(std::stoul(q.matches[1])));
            r.set_chunked_content_provider("application/pdf", [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                const std::size_t n = std::min<std::size_t>(65536, body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
        });
        // Binding comes before the thread starts, so port_ is set before a client factory reads
        // it. The wait for is_running keeps a test from connecting to or stopping a server that is
        // not yet accepting.
        port_ = s.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();
    }
    void TearDown() override {
        // stop() makes listen_after_bind return, and only then can join() finish. Destroying a
        // thread that was not joined would end the program.
        server_->stop();
        thread_.join();
    }

    // Each client gets a policy turned towards the test server: only the loopback address counts
    // as public, port 443 is mapped to the port bound in SetUp, every other port gives -1, and the
    // throw-away CA is the trust anchor. The URLs keep their usual form without a port.
    DatasheetDownloader downloader() {
        DatasheetDownloader d;
        d.cacheFolder = cacheDir.path() / "product-datasheets";
        d.clientFactory = [this] {
            PublicConnectionPolicy policy;
            policy.resolver = resolver;
            policy.isPublic = [](const std::vector<std::uint8_t>& b) {
                return b == std::vector<std::uint8_t>{127, 0, 0, 1};
            };
            const int port = port_;
            policy.mapPort = [port](int p) { return p == 443 ? port : -1; };
            policy.caInfoFile = certificates().ca();
            return std::make_unique<DatasheetHttpClient>(policy);
        };
        return d;
    }
    // The expected hash comes from the bytes passed in, not from what the server sends. Passing
    // other bytes is how a test asks for a checksum mismatch.
    static DatasheetSource source(const std::string& path, const std::string& bytes) {
        return {std::string("https://") + kHost + path, sha256Hex(bytes), ""};
    }
    // Lists every name in the folder, so a leftover partial file would show up as well. A folder
    // that was never created counts as empty.
    std::vector<std::string> cacheEntries() const {
        std::vector<std::string> names;
        const fs::path folder = cacheDir.path() / "product-datasheets";
        if (!fs::exists(folder)) return names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }

    std::atomic<int> requests{0};
    std::shared_ptr<LoopbackResolver> resolver = std::make_shared<LoopbackResolver>();
    test::TempDir cacheDir;
    int port_ = 0;

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
};

TEST_F(DatasheetDownloadTest, FetchesVerifiesAndCachesUnderTheHash) {
    const FetchedDatasheet fetched = fetchCachedDatasheet(downloader(), source("/sheet.pdf", kSheet));
    EXPECT_EQ(fetched.size, kSheet.size());
    EXPECT_EQ(fetched.sha256, sha256Hex(kSheet));
    EXPECT_EQ(fs::path(fetched.path), fs::absolute(cacheDir.path() / "product-datasheets" / (fetched.sha256 + ".pdf")));
    EXPECT_EQ(test::fileBytes(fetched.path), kSheet);
    // Exactly one entry: the download leaves no temporary file beside the finished one.
    EXPECT_EQ(cacheEntries(), std::vector<std::string>{fetched.sha256 + ".pdf"});
    EXPECT_EQ(resolver->calls.load(), 1);

    // The right file in the cache costs no request.
    fetchCachedDatasheet(downloader(), source("/sheet.pdf", kSheet));
    EXPECT_EQ(requests.load(), 1);
}

// The shortened file keeps its name, which still states the full hash. The second request shows
// that the cached content is checked and not just the name, and the file is then replaced.
TEST_F(DatasheetDownloadTest, TruncatedCachedFileIsFetchedAgain) {
    const FetchedDatasheet fetched = fetchCachedDatasheet(downloader(), source("/sheet.pdf", kSheet));
    test::writeBytes(fetched.path, kSheet.substr(0, 10));
    fetchCachedDatasheet(downloader(), source("/sheet.pdf", kSheet));
    EXPECT_EQ(requests.load(), 2);
    EXPECT_EQ(test::fileBytes(fetched.path), kSheet);
}

// /r3 needs three redirects and so four requests, the last for the sheet itself. /r4 would need a
// fourth redirect and is refused. A redirect without a target ends with the same sentence.
TEST_F(DatasheetDownloadTest, RedirectsUpToThreeAndOnlyToHttps) {
    EXPECT_EQ(sentenceOf([&] { downloadDatasheet(downloader(), source("/r3", kSheet)); }), "");
    EXPECT_EQ(requests.load(), 4);
    EXPECT_EQ(sentenceOf([&] { downloadDatasheet(downloader(), source("/r4", kSheet)); }), kTooManyRedirects);
    EXPECT_EQ(sentenceOf([&] { downloadDatasheet(downloader(), source("/no-target", kSheet)); }), kTooManyRedirects);
    // Reset so that the next count covers /to-http alone. One request means that the http target
    // was refused before anything was sent to it.
    requests = 0;
    EXPECT_EQ(sentenceOf([&] { downloadDatasheet(downloader(), source("/to-http", kSheet)); }), kNotPublicHttpsSource);
    EXPECT_EQ(requests.load(), 1);
}

TEST_F(DatasheetDownloadTest, RefusedAnswersLeaveNothingInTheCache) {
    struct Case {
        const char* path;
        std::string expected;
        std::string sentence;
    };
    // For /tiny and /html the expected hash matches the body, so only the PDF check can refuse
    // them. The last case is the reverse: a valid PDF whose hash differs from the expected one.
    const Case cases[] = {
        {"/missing", kSheet, "Herstellerdownload fehlgeschlagen (HTTP 404)."},
        {"/tiny", "%PDF", kNotAPdf},
        {"/html", "<html></html>", kNotAPdf},
        {"/sheet.pdf", "anders", kPdfChanged},
    };
    for (const Case& c : cases) {
        const DatasheetSource s = source(c.path, c.expected);
        EXPECT_EQ(sentenceOf([&] { fetchCachedDatasheet(downloader(), s); }), c.sentence) << c.path;
    }
    EXPECT_TRUE(cacheEntries().empty());
}

// The expected hash of the larger body is its true hash, so the refusal can only come from the
// size. Both ways of sending are tried because only one of them announces a length.
TEST_F(DatasheetDownloadTest, TenMebibytesAcceptedOneByteMoreRefused) {
    const std::string exact = pdfOfSize(kMaxDatasheetBytes);
    const std::string over = pdfOfSize(kMaxDatasheetBytes + 1);
    for (const char* kind : {"/sized/", "/chunked/"}) {
        const std::string exactPath = kind + std::to_string(kMaxDatasheetBytes);
        const std::string overPath = kind + std::to_string(kMaxDatasheetBytes + 1);
        EXPECT_EQ(downloadDatasheet(downloader(), source(exactPath, exact)).size(), kMaxDatasheetBytes) << kind;
        EXPECT_EQ(sentenceOf([&] { downloadDatasheet(downloader(), source(overPath, over)); }), kDatasheetTooLarge)
            << kind;
    }
}

TEST_F(DatasheetDownloadTest, CertificateOutsideTheTrustIsRefused) {
    DatasheetDownloader d = downloader();
    // Like the policy in downloader() but without caInfoFile, so the test CA is unknown and the
    // TLS handshake fails. No handler runs, which is why the request count stays at zero.
    d.clientFactory = [this] {
        PublicConnectionPolicy policy;
        policy.resolver = resolver;
        policy.isPublic = [](const std::vector<std::uint8_t>& b) { return b == std::vector<std::uint8_t>{127, 0, 0, 1}; };
        const int port = port_;
        policy.mapPort = [port](int) { return port; };
        return std::make_unique<DatasheetHttpClient>(policy);
    };
    // describeDatasheetError takes an exception_ptr, so the lambda is called on the spot to turn
    // the throw into one. Without a throw it would yield a null pointer.
    const std::string text = describeDatasheetError([&] {
        try {
            fetchCachedDatasheet(d, source("/sheet.pdf", kSheet));
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    }());
    EXPECT_EQ(text, "Herstellerdownload nicht möglich. Internetverbindung prüfen und erneut versuchen.");
    EXPECT_EQ(requests.load(), 0);
    EXPECT_TRUE(cacheEntries().empty());
}

TEST_F(DatasheetDownloadTest, SpentDeadlineEndsAsTimeOut) {
    DatasheetDownloader d = downloader();
    // Zero milliseconds are used up before the fetch begins. The failure must be described as a
    // time-out and not as a connection problem, and no request may go out.
    d.deadline = std::chrono::milliseconds(0);
    std::exception_ptr error;
    try {
        fetchCachedDatasheet(d, source("/sheet.pdf", kSheet));
    } catch (...) {
        error = std::current_exception();
    }
    EXPECT_EQ(describeDatasheetError(error), "Herstellerdownload hat zu lange gedauert. Erneut versuchen.");
    EXPECT_EQ(requests.load(), 0);
    EXPECT_TRUE(cacheEntries().empty());
}

// The first source names port 8443 in its URL. The second has 64 characters that are hex digits,
// but in upper case, and is treated as having no checksum. Both fail before the host name is even
// looked up.
TEST_F(DatasheetDownloadTest, AddressRuleComesBeforeAnyRequest) {
    const DatasheetSource s{"https://datasheets.example.com:8443/sheet.pdf", sha256Hex(kSheet), ""};
    EXPECT_EQ(sentenceOf([&] { fetchCachedDatasheet(downloader(), s); }), kNotPublicHttpsSource);
    const DatasheetSource noHash{std::string("https://") + kHost + "/sheet.pdf", std::string(64, 'A'), ""};
    EXPECT_EQ(sentenceOf([&] { fetchCachedDatasheet(downloader(), noHash); }), kMissingChecksum);
    EXPECT_EQ(resolver->calls.load(), 0);
    EXPECT_EQ(requests.load(), 0);
}

// The program's address policy on resolver answers; no answer here is one
// it would connect to, except the IPv6 case where only the target is made.
TEST(PublicConnection, RealPolicyOnResolverAnswers) {
    auto resolver = std::make_shared<LoopbackResolver>();
    // isPublic and mapPort keep their defaults here, unlike in the fixture, so the loopback
    // address is now refused.
    PublicConnectionPolicy policy;
    policy.resolver = resolver;
    const std::string url = std::string("https://") + kHost + "/a.pdf";
    struct Case {
        const char* name;
        std::vector<ResolvedAddress> answers;
    };
    // One private address among the answers is enough to refuse the host, even next to a public
    // one. An empty answer is refused with the same sentence.
    const Case refused[] = {
        {"public and private", {{AF_INET, {93, 184, 216, 34}}, {AF_INET, {10, 0, 0, 1}}}},
        {"loopback", {{AF_INET, {127, 0, 0, 1}}}},
        {"none", {}},
        {"unique local v6", {{AF_INET6, {0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}},
    };
    for (const Case& c : refused) {
        resolver->answers = c.answers;
        EXPECT_EQ(sentenceOf([&] { openPublicConnection(policy, url); }), kNotPublicAddress) << c.name;
        DatasheetDownloader d;
        d.clientFactory = [&policy] { return std::make_unique<DatasheetHttpClient>(policy); };
        // The same refusal must come through the downloader unchanged. The hash is 64 lower-case
        // digits, so it passes the checksum rule and the address is what fails.
        EXPECT_EQ(sentenceOf([&] { downloadDatasheet(d, {url, std::string(64, 'a'), ""}); }), kNotPublicAddress)
            << c.name;
    }
    resolver->answers = {{AF_INET6, {0x20, 0x01, 0x48, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}};
    const PublicConnection target = openPublicConnection(policy, url);
    // The text joins host and port with the address and port to connect to. An IPv6 address stands
    // in brackets with its run of zero bytes shortened to "::", and without a port mapping 443
    // stays 443.
    EXPECT_EQ(target.connectTo(), std::string(kHost) + ":443:[2001:4860::1]:443");
}

}  // namespace
}  // namespace vantero
