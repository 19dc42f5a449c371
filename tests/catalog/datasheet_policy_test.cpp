/*
 * Checks the rules for fetching a manufacturer's data sheet in the order a download meets them:
 * the address text, a redirect target, the raw bytes of an IP address, the received file, and last
 * the sentence shown for a failure. The functions are called directly with fixed input, and no
 * test opens a connection. The address rule judges host names, while the byte rule judges numeric
 * addresses, so a host name accepted by the first can still lead to an address that the second
 * refuses.
 */
#include "catalog/datasheet_policy.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/json.hpp"
#include "support/format_failure.hpp"
#include "workspace/http_client.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

TEST(DatasheetAddressRule, OnlyPublicHttpsAddressesPass) {
    struct Case {
        const char* url;
        bool passes;
    };
    // Port 443 may be written out because it is the https default; 8443 is refused. Even an empty
    // fragment, a bare '#', is refused, as are one-word hosts, a trailing dot and numeric hosts,
    // including the short form 127.1.
    const Case cases[] = {
        {"https://download.example.com/sheets/a.pdf", true},
        {"https://download.example.com/a.pdf?rev=3&x=1", true},
        {"https://download.example.com:443/a.pdf", true},
        {"https://Download.Example.COM/a.pdf", true},
        {"http://download.example.com/a.pdf", false},
        {"ftp://download.example.com/a.pdf", false},
        {"https://download.example.com:8443/a.pdf", false},
        {"https://user:pw@download.example.com/a.pdf", false},
        {"https://user@download.example.com/a.pdf", false},
        {"https://download.example.com/a.pdf#seite=2", false},
        {"https://download.example.com/a.pdf#", false},
        {"https://intranet/a.pdf", false},
        {"https://drucker.local/a.pdf", false},
        {"https://app.localhost/a.pdf", false},
        {"https://wiki.corp.internal/a.pdf", false},
        {"https://download.example.com./a.pdf", false},
        {"https://93.184.216.34/a.pdf", false},
        {"https://127.1/a.pdf", false},
        {"https://[2001:4860::1]/a.pdf", false},
        {"https://[::1]/a.pdf", false},
        {"keine adresse", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::string sentence = sentenceOf([&] { requirePublicHttpsSource(c.url); });
        // An accepted address gives an empty sentence. All refusals share one text, so the url is
        // printed to tell the cases apart.
        EXPECT_EQ(sentence, c.passes ? "" : kNotPublicHttpsSource) << c.url;
    }
    // The returned host is in lower case, whatever the spelling of the input.
    EXPECT_EQ(requirePublicHttpsSource("https://Download.Example.COM/a.pdf").host, "download.example.com");
}

TEST(DatasheetAddressRule, RedirectLocationsResolveAgainstTheCurrentAddress) {
    // A plain name replaces the last path segment, so y.pdf becomes z.pdf under /x/. A leading
    // slash replaces the whole path.
    EXPECT_EQ(resolveRedirectLocation("https://a.example.com/x/y.pdf", "z.pdf"), "https://a.example.com/x/z.pdf");
    EXPECT_EQ(resolveRedirectLocation("https://a.example.com/x/y.pdf", "/b.pdf"), "https://a.example.com/b.pdf");
    // A full address is returned as it is, even with http. Resolving does not judge, so the result
    // still has to pass requirePublicHttpsSource.
    EXPECT_EQ(resolveRedirectLocation("https://a.example.com/x", "http://b.example.com/c.pdf"),
              "http://b.example.com/c.pdf");
}

TEST(PublicInternetAddress, RawBytesByTheRules) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool isPublic;
        const char* label;
    };
    // Puts the given bytes at the front of 16 zeros and sets the last to 1: 20 01 48 60 becomes
    // 2001:4860::1, and a single 0 becomes ::1.
    auto v6 = [](std::initializer_list<std::uint8_t> head) {
        std::vector<std::uint8_t> b(16, 0);
        std::copy(head.begin(), head.end(), b.begin());
        b[15] = 1;
        return b;
    };
    // Blocks are tested near their edges: 172.16 to 172.31 is refused and 172.32 passes, 100.64 to
    // 100.127 is refused and 100.128 passes, 198.18 and 198.19 are refused and 198.20 passes.
    // Lists of three bytes or none are no address and count as not public.
    const Case cases[] = {
        {{93, 184, 216, 34}, true, "public v4"},
        {{100, 128, 0, 1}, true, "100.128.0.1"},
        {{172, 32, 0, 1}, true, "172.32.0.1"},
        {{192, 0, 2, 1}, false, "192.0.2.1"},
        {{192, 0, 7, 1}, false, "192.0.0.0/16"},
        {{198, 19, 0, 1}, false, "198.19.0.1"},
        {{198, 18, 0, 1}, false, "198.18.0.1"},
        {{198, 20, 0, 1}, true, "198.20.0.1"},
        {{0, 1, 2, 3}, false, "0/8"},
        {{10, 1, 1, 1}, false, "10/8"},
        {{127, 0, 0, 1}, false, "loopback"},
        {{224, 0, 0, 1}, false, "multicast"},
        {{255, 255, 255, 255}, false, "broadcast"},
        {{100, 64, 0, 1}, false, "shared"},
        {{100, 127, 255, 255}, false, "shared end"},
        {{169, 254, 1, 1}, false, "link local"},
        {{172, 16, 0, 1}, false, "172.16/12"},
        {{172, 31, 255, 255}, false, "172.16/12 end"},
        {{192, 168, 1, 1}, false, "192.168/16"},
        {{192, 88, 99, 1}, false, "6to4 relay"},
        {{198, 51, 100, 1}, false, "test net 2"},
        {{203, 0, 113, 1}, false, "test net 3"},
        {v6({0x20, 0x01, 0x48, 0x60}), true, "global v6"},
        {v6({0x2a, 0x00, 0x14, 0x50}), true, "2a00::"},
        {v6({0x20, 0x01, 0x0d, 0xb8}), false, "documentation"},
        {v6({0x20, 0x01, 0x00, 0x10}), false, "2001:0000::/24"},
        {v6({0x20, 0x02, 0xc0, 0xa8}), false, "6to4"},
        {v6({0xfe, 0x80}), false, "link local v6"},
        {v6({0xfc, 0x00}), false, "unique local"},
        {v6({0x00}), false, "::1"},
        {{1, 2, 3}, false, "three bytes"},
        {{}, false, "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(isPublicInternetAddress(c.bytes), c.isPublic) << c.label;
}

TEST(DatasheetPdfCheck, SizeMagicAndHash) {
    const std::string pdf = "%PDF-1.7\nInhalt";
    const std::string hash = sha256Hex(pdf);
    EXPECT_EQ(sentenceOf([&] { checkDatasheetPdf(pdf, hash); }), "");
    // The hash fits in this case and the next, so only the start of the file can be the reason.
    // "%PDF" lacks the dash that the full mark "%PDF-" has.
    EXPECT_EQ(sentenceOf([&] { checkDatasheetPdf("%PDF", sha256Hex("%PDF")); }), kNotAPdf);
    EXPECT_EQ(sentenceOf([&] { checkDatasheetPdf("<html></html>", sha256Hex("<html></html>")); }), kNotAPdf);
    // A real PDF start with the hash of other content gets a different sentence, for a changed
    // file.
    EXPECT_EQ(sentenceOf([&] { checkDatasheetPdf(pdf, sha256Hex("anders")); }), kPdfChanged);
    // Exactly the allowed size; replacing five characters with five keeps the length.
    std::string exact(kMaxDatasheetBytes, 'x');
    exact.replace(0, 5, "%PDF-");
    EXPECT_EQ(sentenceOf([&] { checkDatasheetPdf(exact, sha256Hex(exact)); }), "");
    // One byte more is refused, and with the same sentence as a wrong start. The hash is computed
    // anew, so only the size can decide.
    exact.push_back('x');
    EXPECT_EQ(sentenceOf([&] { checkDatasheetPdf(exact, sha256Hex(exact)); }), kNotAPdf);
}

TEST(DatasheetErrorText, ByKindOfFailure) {
    // The generic parameter keeps each error's own class inside the exception pointer, which the
    // sorting by type depends on.
    auto text = [](auto error) { return describeDatasheetError(std::make_exception_ptr(error)); };
    // A FormatError already carries a sentence for the user and passes through; the "x" texts
    // below must not show up.
    EXPECT_EQ(text(FormatError(kNotPublicAddress)), kNotPublicAddress);
    EXPECT_EQ(text(DatasheetTimeout("x")), "Herstellerdownload hat zu lange gedauert. Erneut versuchen.");
    // An HttpError is told apart by its kind: Timeout shares the sentence of DatasheetTimeout,
    // while Connect gets the connection one.
    EXPECT_EQ(text(HttpError(HttpError::Kind::Timeout, "x")), "Herstellerdownload hat zu lange gedauert. Erneut versuchen.");
    EXPECT_EQ(text(DatasheetFileError("x")), "Lokaler Datenblattordner ist nicht verfügbar.");
    // filesystem_error derives from runtime_error, so it has to be recognised before the general
    // case that the last check covers.
    EXPECT_EQ(text(std::filesystem::filesystem_error("x", std::error_code())), "Lokaler Datenblattordner ist nicht verfügbar.");
    EXPECT_EQ(text(HttpError(HttpError::Kind::Connect, "x")),
              "Herstellerdownload nicht möglich. Internetverbindung prüfen und erneut versuchen.");
    EXPECT_EQ(text(std::runtime_error("tls")),
              "Herstellerdownload nicht möglich. Internetverbindung prüfen und erneut versuchen.");
}

}  // namespace
}  // namespace vantero
