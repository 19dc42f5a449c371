// Reading and writing the hourly market profile CSV. This file alone keeps
// to its own format, not to the program's CSV conventions (semicolon, BOM,
// CRLF, quoted cells).
#include "parks/market_profile_csv.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "document/clock.hpp"
#include "parks/ground_park.hpp"

namespace vantero {
namespace {

// Reading compares the first line with this text character by character, so a changed name makes
// files written earlier unreadable.
constexpr std::string_view kHeader = "timestamp_cet,price_ct_kwh,export_limit_kw";
// 365 days of 24 hours. In a leap year the profile therefore ends on 30 December at 23:00.
constexpr int kHours = 8760;
constexpr const char* kNoYear = "Marktprofil: Referenzjahr fehlt.";

int referenceYearOf(const Json& profile) {
    const Json& year = jsonAt(profile, "referenceYear");
    const double value = readNumber(year, std::nan(""));
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. A fraction is cut off: 2025.7 counts as 2025.
    requireCondition(year.is_number() && std::isfinite(value) && value >= 1.0 && value <= 9999.0, kNoYear);
    return static_cast<int>(value);
}

// Expects a value below 100; 7 becomes "07".
void appendTwoDigits(std::string& out, unsigned value) {
    out.push_back(static_cast<char>('0' + value / 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with "." as point, optional sign and exponent, blanks
// around it allowed; no hex, "inf" or "nan" (which from_chars would take).
bool readDecimal(std::string_view text, double& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so "5." and ".5" get past this test and a lone "."
    // does not.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    // Empty text ends here too, which is why text[0] can be read below.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && isDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Anything left over is refused, such as the unit in "12kW" or the x in "0x10".
    if (i != text.size()) return false;
    // from_chars takes no leading "+".
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    // A number too large for a double, such as 1e999, comes back with an error and is refused.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

std::string marketHourLabel(int year, int hour) {
    // Counts plain days of 24 hours without summer time, so no label is skipped or repeated. Hour
    // 744 is 31 full days and gives 1 February, 00:00.
    const std::int64_t days = daysFromCivil(year, 1, 1) + hour / 24;
    int y = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days, y, month, day);
    std::string label;
    label.reserve(16);
    label += std::to_string(y);
    label.push_back('-');
    appendTwoDigits(label, month);
    label.push_back('-');
    appendTwoDigits(label, day);
    label.push_back('T');
    appendTwoDigits(label, static_cast<unsigned>(hour % 24));
    label += ":00";
    return label;
}

std::string marketProfileFileName(const Json& profile) {
    return "Marktprofil-MEZ-" + std::to_string(referenceYearOf(profile)) + ".csv";
}

// A template needs only the reference year and leaves price and limit empty. readMarketProfileCsv
// refuses it until both columns are filled in.
std::string writeMarketProfileCsv(const Json& profile, bool asTemplate) {
    const Json& prices = jsonAt(profile, "pricesCt");
    const Json& limits = jsonAt(profile, "exportLimitsKw");
    if (!asTemplate) {
        // Also makes the indexing in the loop below valid, as both lists then hold one value for
        // each hour.
        requireCondition(prices.is_array() && limits.is_array() && prices.size() == kHours && limits.size() == kHours,
                         "Marktprofil: genau 8.760 Stunden erforderlich.");
    }
    const int year = referenceYearOf(profile);
    std::string out;
    out.reserve(kHours * 32);
    out += kHeader;
    for (int h = 0; h < kHours; ++h) {
        // The line break goes before each row, so the text ends without one.
        out.push_back('\n');
        out += marketHourLabel(year, h);
        out.push_back(',');
        if (!asTemplate) appendNumberText(out, readNumber(prices[static_cast<std::size_t>(h)]));
        out.push_back(',');
        if (!asTemplate) appendNumberText(out, readNumber(limits[static_cast<std::size_t>(h)]));
    }
    return out;
}

Json readMarketProfileCsv(const std::string& text, const Json& profile) {
    // Tested before the text is copied and split, which bounds the work for a huge file.
    requireCondition(text.size() <= kMarketCsvMaxBytes, "Markt-CSV höchstens 1 MiB.");
    // U+FEFF is EF BB BF in UTF-8.
    std::string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the mark wherever it occurs, not just at the start. The casts are needed because
        // char may be signed, and 0xEF would then never match.
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
            static_cast<unsigned char>(text[i + 1]) == 0xBB && static_cast<unsigned char>(text[i + 2]) == 0xBF) {
            i += 2;
            continue;
        }
        clean.push_back(text[i]);
    }
    std::string_view view(clean);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!view.empty() && isSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && isSpace(view.back())) view.remove_suffix(1);

    // The views point into clean, which must stay unchanged while they are in use.
    std::vector<std::string_view> lines;
    lines.reserve(kHours + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = view.find('\n', start);
        std::string_view line = view.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Stops one line past the expected count: that is enough for the check below to refuse the
        // file, however many lines follow.
        if (end == std::string_view::npos || lines.size() > kHours + 1) break;
        start = end + 1;
    }
    // The column names are the file's own, as the template writes them; a
    // person reads them as names to keep, not as words to translate.
    requireCondition(lines.size() == kHours + 1 && lines[0] == kHeader,
                     "Kopfzeile der Vorlage erforderlich: „timestamp_cet,price_ct_kwh,export_limit_kw“ (die "
                     "Spaltennamen der Datei), dazu 8.760 Stundenzeilen.");

    // Changes go into a copy, so a failure at any row leaves the caller's profile as it was. The
    // year comes from the profile, and the file's labels must match it.
    Json copy = deepCopyJson(profile);
    const int year = referenceYearOf(copy);
    Json prices = Json::array();
    Json limits = Json::array();
    auto& priceValues = prices.get_ref<Json::array_t&>();
    auto& limitValues = limits.get_ref<Json::array_t&>();
    priceValues.reserve(kHours);
    limitValues.reserve(kHours);
    for (int h = 0; h < kHours; ++h) {
        const std::string_view line = lines[static_cast<std::size_t>(h) + 1];
        const std::string n = std::to_string(h + 2);
        const std::size_t first = line.find(',');
        const std::size_t second = first == std::string_view::npos ? first : line.find(',', first + 1);
        // Exactly two commas are allowed. A decimal comma as in "8,5" adds a third and is refused
        // instead of shifting the columns.
        const bool threeFields = second != std::string_view::npos && line.find(',', second + 1) == std::string_view::npos;
        if (!threeFields || line.substr(0, first) != marketHourLabel(year, h)) {
            throw FormatError("Markt-CSV: fehlende, doppelte oder verschobene Stunde in Zeile " + n +
                              ". Zeitbasis durchgehend MEZ.");
        }
        double price = 0.0;
        double limit = 0.0;
        if (!readDecimal(line.substr(first + 1, second - first - 1), price) ||
            !readDecimal(line.substr(second + 1), limit)) {
            throw FormatError("Markt-CSV: Preis/Grenze in Zeile " + n + " ungültig.");
        }
        priceValues.emplace_back(price);
        limitValues.emplace_back(limit);
    }
    copy["pricesCt"] = std::move(prices);
    copy["exportLimitsKw"] = std::move(limits);
    // validateParkMarket takes a whole project, so the copy is wrapped in a minimal one. It is
    // moved out again only if the check does not throw.
    Json trial = Json::object();
    trial["schemaVersion"] = 17;
    trial["groundPark"] = Json::object();
    trial["groundPark"]["market"] = std::move(copy);
    validateParkMarket(trial);
    return std::move(trial["groundPark"]["market"]);
}

}  // namespace vantero
