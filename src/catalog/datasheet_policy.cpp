/*
 * Holds the rules a data sheet source has to meet, from the URL down to the PDF bytes, and the
 * messages for failures. The URL is judged first by its text, then the resolved addresses by their
 * bytes, and at the end the content by size, signature and checksum. URL and content rules throw a
 * FormatError, while the address test returns a bool for the caller to act on.
 * describeDatasheetError shows the text of a FormatError unchanged, so those messages have to be
 * fit for users.
 */
#include "catalog/datasheet_policy.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include "document/format_error.hpp"
#include "document/json.hpp"
#include "workspace/http_client.hpp"

namespace vantero {
namespace {

// Frees the handle on every way out, including the exceptions thrown by refuse().
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// One part of a parsed address, or nothing.
bool urlPart(CURLU* url, CURLUPart part, std::string& out, unsigned flags = 0) {
    // curl allocates the text, so it is copied and released with curl_free. False stands for a
    // missing part as well as for an error, and `out` then keeps its old value.
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return false;
    out = text;
    curl_free(text);
    return true;
}

bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// OpenSSL uses the CPU's SHA instructions: a 10 MiB file hashes several
// times faster than with the portable implementation.
std::string fastSha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32) {
        // If OpenSSL can't deliver the digest, the program's own implementation computes it
        // instead.
        return sha256Hex(bytes);
    }
    static const char* const kHex = "0123456789abcdef";
    std::string out(64, '0');
    for (unsigned i = 0; i < 32; ++i) {
        // High half first, in lower case: the byte 0xAF becomes "af". checkDatasheetPdf compares
        // the text exactly, so the case matters.
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return out;
}

[[noreturn]] void refuse() { throw FormatError(kNotPublicHttpsSource); }

bool isAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    if (inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1) return true;
    // Shortened and numeric IPv4 forms ("127.1", "0x7f.1"): no top-level
    // domain is numeric.
    const auto dot = host.rfind('.');
    const std::string last = dot == std::string::npos ? host : host.substr(dot + 1);
    return !last.empty() && std::all_of(last.begin(), last.end(), [](unsigned char c) {
        return std::isdigit(c) || c == 'x' || c == 'X';
    }) && std::isdigit(static_cast<unsigned char>(last.front()));
}

}  // namespace

// Returns the address as curl writes it and the host in lower case; a broken rule throws. No name
// is resolved here, so what the host points to is tested later, in openPublicConnection.
HttpsAddress requirePublicHttpsSource(std::string_view url) {
    UrlHandle handle(curl_url());
    if (!handle) throw std::bad_alloc();
    const std::string text(url);
    if (text.find_first_of(" \t\r\n") != std::string::npos) refuse();
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) refuse();
    std::string scheme, host, part;
    if (!urlPart(handle.get(), CURLUPART_SCHEME, scheme) || scheme != "https") refuse();
    // A missing port passes, and so does an explicit 443; 8443 is refused.
    if (urlPart(handle.get(), CURLUPART_PORT, part) && part != "443") refuse();
    if (urlPart(handle.get(), CURLUPART_USER, part) || urlPart(handle.get(), CURLUPART_PASSWORD, part) ||
        urlPart(handle.get(), CURLUPART_OPTIONS, part)) {
        refuse();
    }
    if (urlPart(handle.get(), CURLUPART_FRAGMENT, part)) refuse();
    // A "#" with nothing after it still names a fragment.
    if (text.find('#') != std::string::npos) refuse();
    if (!urlPart(handle.get(), CURLUPART_HOST, host) || host.empty()) refuse();
    // curl returns IPv6 hosts in brackets, so this catches them before the name rules.
    if (host.front() == '[') refuse();
    // Lower case first, or "printer.LOCAL" would get past the endings compared below.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Requiring a dot also refuses bare names such as "localhost".
    if (host.find('.') == std::string::npos || endsWith(host, ".") || endsWith(host, ".localhost") ||
        endsWith(host, ".local") || endsWith(host, ".internal")) {
        refuse();
    }
    if (isAddressLiteral(host)) refuse();
    HttpsAddress address;
    if (!urlPart(handle.get(), CURLUPART_URL, address.url)) refuse();
    address.host = host;
    return address;
}

// Setting a second URL on a handle that already holds one makes curl resolve it against the first:
// "c.pdf" on a base path /a/b.pdf gives /a/c.pdf. The result is not judged here; downloadDatasheet
// tests it at the start of its next pass.
std::string resolveRedirectLocation(const std::string& base, const std::string& location) {
    UrlHandle handle(curl_url());
    if (!handle) throw std::bad_alloc();
    if (curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        refuse();
    }
    std::string out;
    if (!urlPart(handle.get(), CURLUPART_URL, out)) refuse();
    return out;
}

bool isPublicInternetAddress(const std::vector<std::uint8_t>& b) {
    if (b.size() == 16) {
        // The mask keeps the top three bits, so first bytes from 0x20 to 0x3F pass. IPv4-mapped,
        // loopback, link-local and unique local addresses all fall outside that range.
        if ((b[0] & 0xE0) != 0x20) return false;
        if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;
        if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00) return false;
        if (b[0] == 0x20 && b[1] == 0x02) return false;
        return true;
    }
    // Anything that is neither 16 nor 4 bytes long counts as not public.
    if (b.size() != 4) return false;
    // Here `a`, `c` and `d` are the first, second and third octet; the fourth plays no part.
    const unsigned a = b[0], c = b[1], d = b[2];
    if (a == 0 || a == 10 || a == 127 || a >= 224) return false;
    // Matches second octets 64 to 127.
    if (a == 100 && (c & 0xC0) == 64) return false;
    if (a == 169 && c == 254) return false;
    // Matches second octets 16 to 31: 20 & 0xF0 is 16 and is refused, 32 & 0xF0 is 32 and passes.
    if (a == 172 && (c & 0xF0) == 16) return false;
    if (a == 192 && c == 168) return false;
    if (a == 192 && c == 0) return false;
    if (a == 192 && c == 88 && d == 99) return false;
    // Clearing the lowest bit covers 18 and 19 in one comparison.
    if (a == 198 && (c & 0xFE) == 18) return false;
    if (a == 198 && c == 51 && d == 100) return false;
    if (a == 203 && c == 0 && d == 113) return false;
    return true;
}

// Capital letters are refused because the digest is compared as text and also names the cache
// file, which should have one spelling.
bool isLowerHexSha256(std::string_view text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void checkDatasheetPdf(std::string_view bytes, std::string_view expectedSha256) {
    // The cheap tests come first, so the hash is computed just for input of permitted size that
    // starts like a PDF.
    if (bytes.size() < 5 || bytes.size() > kMaxDatasheetBytes || bytes.substr(0, 5) != "%PDF-") {
        throw FormatError(kNotAPdf);
    }
    if (fastSha256Hex(bytes) != expectedSha256) throw FormatError(kPdfChanged);
}

// Rethrows the stored exception to sort it by type, so `error` must hold one.
std::string describeDatasheetError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const FormatError& e) {
        return e.what();
    } catch (const DatasheetTimeout&) {
        return "Herstellerdownload hat zu lange gedauert. Erneut versuchen.";
    } catch (const HttpError& e) {
        // Other kinds of HttpError leave the handler without a return and end at the general
        // message below.
        if (e.kind() == HttpError::Kind::Timeout) return "Herstellerdownload hat zu lange gedauert. Erneut versuchen.";
    } catch (const DatasheetFileError&) {
        return "Lokaler Datenblattordner ist nicht verfügbar.";
    } catch (const std::filesystem::filesystem_error&) {
        return "Lokaler Datenblattordner ist nicht verfügbar.";
    } catch (...) {
    }
    return "Herstellerdownload nicht möglich. Internetverbindung prüfen und erneut versuchen.";
}

}  // namespace vantero
