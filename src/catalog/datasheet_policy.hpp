#pragma once
// What a manufacturer data sheet download may reach and what it must bring
// back: a public HTTPS address whose host resolves only to public Internet
// addresses, and a PDF of at most 10 MiB with the catalog's SHA-256.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantero {

inline constexpr std::size_t kMaxDatasheetBytes = 10485760;

inline constexpr const char* kNotPublicHttpsSource = "Datenblattquelle muss eine öffentliche HTTPS-Adresse sein.";
inline constexpr const char* kNotPublicAddress = "Datenblattquelle ist keine öffentliche Internetadresse.";
inline constexpr const char* kNotAPdf = "Die Quelle liefert keine PDF-Datei bis 10 MB.";
inline constexpr const char* kPdfChanged =
    "Das PDF wurde beim Hersteller geändert. Katalogquelle und Dokumentversion zuerst prüfen.";
inline constexpr const char* kDatasheetTooLarge = "Das Datenblatt überschreitet 10 MB.";
inline constexpr const char* kTooManyRedirects = "Datenblattquelle leitet zu häufig oder ohne Ziel weiter.";
inline constexpr const char* kMissingChecksum = "Datenblatt-Prüfsumme fehlt.";
inline constexpr const char* kInvalidCache = "Ungültiger lokaler Cache.";

// The parts of an address the download works with.
struct HttpsAddress {
    std::string url;   // normalised
    std::string host;  // lower case, without brackets
    int port = 443;
};

// The parsed address, when it passes the address rule; else a FormatError
// with kNotPublicHttpsSource.
HttpsAddress requirePublicHttpsSource(std::string_view url);
// The location of a redirect resolved against the current address (relative
// locations allowed); the address rule is not applied here.
std::string resolveRedirectLocation(const std::string& base, const std::string& location);

// Raw bytes of a resolved address: 4 (IPv4) or 16 (IPv6).
bool isPublicInternetAddress(const std::vector<std::uint8_t>& bytes);

// Fails with kNotAPdf or kPdfChanged.
void checkDatasheetPdf(std::string_view bytes, std::string_view expectedSha256);

// True for 64 lower-case hex digits.
bool isLowerHexSha256(std::string_view text);

// A time-out of the download or of the name resolution.
class DatasheetTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The cache folder cannot be created, read or written.
class DatasheetFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The German text of a failed fetch for a status row.
std::string describeDatasheetError(const std::exception_ptr& error);

}  // namespace vantero
