/*
 * Reads one year of metered values from CSV text and writes the resulting record into a project.
 * parseLoadProfileCsv splits the text into non-blank lines, turns each into a start minute and a
 * value, and checks that the year is complete. A second pass over the values builds the hourly
 * sums and, for 15-minute data, the quarter-hour list. applyMeasuredLoadProfile puts such a record
 * into a deep copy of a project. Both functions run validateMeasuredLoadProfile, so a record from
 * elsewhere meets the same rules.
 */
#include "document/trim_text.hpp"
#include "consumption/load_profile_csv.hpp"

#include <cstdint>
#include <vector>

#include "consumption/german_number_input.hpp"
#include "consumption/interval_stamp.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption/range_check.hpp"
#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/schema_version.hpp"

namespace vantero {
namespace {

using consumption_detail::isTrue;

// The byte order mark read as three single-byte characters (ï»¿), in UTF-8.
constexpr std::string_view kMisreadBom = "\xC3\xAF\xC2\xBB\xC2\xBF";

[[noreturn]] void fail(const std::string& sentence) { throw FormatError(sentence); }

[[noreturn]] void failLine(std::size_t line, const char* rest) {
    fail("Zeile " + std::to_string(line) + ": " + rest);
}

// Trimmed, then one leading and one trailing double quote removed.
std::string_view cellText(std::string_view cell) {
    cell = trimWhitespace(cell);
    if (!cell.empty() && cell.front() == '"') cell.remove_prefix(1);
    if (!cell.empty() && cell.back() == '"') cell.remove_suffix(1);
    return cell;
}

// Splits a line into exactly two cells; false for any other count.
bool splitTwo(std::string_view line, char separator, std::string_view& first, std::string_view& second) {
    const std::size_t at = line.find(separator);
    if (at == std::string_view::npos) return false;
    if (line.find(separator, at + 1) != std::string_view::npos) return false;
    first = cellText(line.substr(0, at));
    second = cellText(line.substr(at + 1));
    return true;
}

// Changes only A to Z, whatever the locale; the bytes of other UTF-8 characters pass unchanged.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

using Stamp = IntervalStamp;

// JJJJ-MM-TT, "T" or one blank, hh:mm, optionally ":00"; nothing else.
bool readStampForm(std::string_view s, Stamp& stamp) {
    // The length is settled first, because the reads below use fixed positions up to 15.
    // "2023-01-01T00:00" has 16 characters; the longer form is accepted only with the seconds
    // ":00".
    if (s.size() != 16 && !(s.size() == 19 && s[16] == ':' && s[17] == '0' && s[18] == '0')) return false;
    return readStampDigits(s, 0, 4, stamp.year) && s[4] == '-' && readStampDigits(s, 5, 2, stamp.month) &&
           s[7] == '-' && readStampDigits(s, 8, 2, stamp.day) && (s[10] == 'T' || s[10] == ' ') &&
           readStampDigits(s, 11, 2, stamp.hour) && s[13] == ':' && readStampDigits(s, 14, 2, stamp.minute);
}

// Minutes on one continuous axis without clock changes, so neighbouring intervals differ by
// exactly 15 or 60, also across midnight and month ends. The stamp must have passed isRealStamp.
std::int64_t minutesOf(const Stamp& s) {
    return daysFromCivil(s.year, static_cast<unsigned>(s.month), static_cast<unsigned>(s.day)) * 1440 +
           s.hour * 60 + s.minute;
}

std::int64_t yearStartMinutes(int year) { return daysFromCivil(year, 1, 1) * 1440; }

// The non-blank lines of the text, in order.
std::vector<std::string_view> contentLines(std::string_view text) {
    // The views point into text, which must outlive the returned list.
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 16 + 1);
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start <= n) {
        std::size_t end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(start, end - start);
        if (!isBlankText(line)) lines.push_back(line);
        if (end >= n) break;
        // "\r\n" counts as one line break, a lone "\r" or "\n" as one too.
        start = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace

Json parseLoadProfileCsv(std::string_view input, const std::string& source) {
    // UTF-8 text never has more UTF-16 units than bytes, so the byte count alone accepts smaller
    // files and the costlier count runs only above the limit.
    if (input.size() > kMaxLoadProfileChars && utf16Length(input) > kMaxLoadProfileChars)
        fail("Lastgangdatei zu groß (maximal 8 MB).");

    // Declared at function level because text and all cell views may point into it until the last
    // line is read.
    std::string withoutBom;
    std::string_view text = input;
    if (const std::size_t at = input.find(kMisreadBom); at != std::string_view::npos) {
        withoutBom.reserve(input.size());
        withoutBom.append(input.substr(0, at));
        withoutBom.append(input.substr(at + kMisreadBom.size()));
        text = withoutBom;
    }

    const std::vector<std::string_view> lines = contentLines(text);
    // One header and the 8,760 hours of a common year. This also guarantees that lines[0] and
    // instants[1] below exist.
    if (lines.size() < 8761) fail("Ein vollständiges Jahr mit mindestens 8.760 Werten ist erforderlich.");

    // A semicolon in the header wins. With a comma as separator a decimal comma is refused:
    // "2023-01-01T00:00,1,5" has a second separator and fails in splitTwo.
    const char separator = lines[0].find(';') != std::string_view::npos ? ';' : ',';
    std::string_view timeHead, valueHead;
    if (!splitTwo(lines[0], separator, timeHead, valueHead)) fail("CSV-Kopf: Zeitstempel;kWh oder Zeitstempel;kW.");
    const std::string timeName = asciiLower(timeHead);
    const std::string unit = asciiLower(valueHead);
    if ((timeName != "zeitstempel" && timeName != "timestamp") || (unit != "kwh" && unit != "kw"))
        fail("CSV-Kopf: Zeitstempel;kWh oder Zeitstempel;kW.");

    const std::size_t count = lines.size() - 1;
    std::vector<std::int64_t> instants;
    std::vector<double> values;
    instants.reserve(count);
    values.reserve(count);
    int firstYear = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t lineNumber = k + 2;
        std::string_view stampCell, valueCell;
        if (!splitTwo(lines[k + 1], separator, stampCell, valueCell))
            failLine(lineNumber, "genau zwei Spalten erforderlich.");
        Stamp stamp;
        if (!readStampForm(stampCell, stamp))
            failLine(lineNumber, "lokale Intervallanfangszeit JJJJ-MM-TTThh:mm ohne Zeitzone erforderlich.");
        if (!isRealStamp(stamp)) failLine(lineNumber, "ungültiges Datum.");
        const std::optional<double> value = parseGermanNumber(valueCell);
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!value || !(*value >= 0.0 && *value <= 10000000.0)) {
            fail("Zeile " + std::to_string(lineNumber) + ": nichtnegative eindeutige Zahl erforderlich. " +
                 germanNumberHint(valueCell));
        }
        if (k == 0) firstYear = stamp.year;
        instants.push_back(minutesOf(stamp));
        values.push_back(*value);
    }

    const std::int64_t first = instants[0];
    if (firstYear < 2000 || firstYear > 2100 || first != yearStartMinutes(firstYear))
        fail("Lastgang muss am 1. Januar um 00:00 beginnen.");
    // The first two lines set the interval for the whole file; the later pass holds every line to
    // it.
    const std::int64_t interval = instants[1] - first;
    if (interval != 15 && interval != 60) fail("Nur Intervalle von 15 oder 60 Minuten werden unterstützt.");
    // For 2023 this is 525,600 minutes / 60 = 8,760 or / 15 = 35,040; a leap year such as 2024
    // gives 8,784 or 35,136.
    const std::int64_t expected = (yearStartMinutes(firstYear + 1) - first) / interval;
    if (static_cast<std::int64_t>(count) != expected) {
        // More lines than the year holds is no incomplete year: the file runs into the next one.
        const std::string counts = figureText(static_cast<double>(expected), Figure::Count) + " Intervalle erwartet, " +
                                   figureText(static_cast<double>(count), Figure::Count) + " erhalten.";
        if (static_cast<std::int64_t>(count) > expected) {
            fail("Lastgang reicht über das Jahr " + std::to_string(firstYear) + " hinaus: " + counts);
        }
        fail("Unvollständiges Jahr: " + counts);
    }

    // 29 February is left out of the 365-day axis.
    std::int64_t leapDayStart = -1, leapDayEnd = -1;
    // In a common year both bounds stay equal at -1, so the range is empty and the test in the
    // loop below keeps every value.
    if (isLeapYear(firstYear)) {
        leapDayStart = daysFromCivil(firstYear, 2, 29) * 1440;
        leapDayEnd = leapDayStart + 1440;
    }
    const bool power = unit == "kw";
    const bool quarterHours = interval == 15;
    const std::size_t perHour = static_cast<std::size_t>(60 / interval);
    // Energies and their sums keep the decimals of the readings (a power
    // over a quarter hour two more), so a stored sum is the one a person adds up.
    int decimals = 0;
    // Finds the most decimals of any value, since each call starts from the maximum so far.
    for (double value : values) decimals = measuredDecimals(value, decimals);
    // A quarter hour divides the power by 4, which adds at most two decimals: 1.3 kW becomes 0.325
    // kWh. At 60 minutes the factor is 1 and nothing is added.
    if (power && quarterHours) decimals += 2;
    std::vector<double> hourly(kHoursPerYear, 0.0);
    Json quarterList = Json::array();
    if (quarterHours) quarterList.get_ref<Json::array_t&>().reserve(kQuartersPerYear);
    double originalKwh = 0.0;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int64_t instant = instants[k];
        // Together with the matching count this proves that each interval of the year occurs once
        // and in order. The count alone would miss a gap made up for by a duplicate.
        if (instant != first + static_cast<std::int64_t>(k) * interval)
            failLine(k + 2, "Lücke, doppelte Zeit oder ungeordnetes Intervall. Zeitumstellung explizit aufbereiten.");
        const double energy =
            power ? roundMeasuredKwh(values[k] * static_cast<double>(interval) / 60.0, decimals) : values[k];
        if (instant < leapDayStart || instant >= leapDayEnd) {
            if (quarterHours) quarterList.push_back(energy);
            // kept counts only the values outside 29 February, so 1 March follows 28 February
            // directly and the index stays below 8,760. With 15-minute data the values 0 to 3 go
            // to hour 0 and value 4 to hour 1.
            hourly[kept / perHour] += energy;
            ++kept;
        }
        // Includes 29 February, so in a leap year originalKwh can exceed the sum of the hourly
        // values.
        originalKwh += energy;
    }

    double hourlySum = 0.0;
    Json hourlyList = Json::array();
    hourlyList.get_ref<Json::array_t&>().reserve(kHoursPerYear);
    for (double value : hourly) {
        // Removes the binary rest of adding quarters: 0.1 + 0.2 gives 0.30000000000000004 and is
        // stored as 0.3.
        value = roundMeasuredKwh(value, decimals);
        hourlyList.push_back(value);
        hourlySum += value;
    }
    // A file of zeros is told as such, not as an out-of-range total.
    if (!(hourlySum > 0.0)) fail("Lastgang muss einen positiven Jahresverbrauch bis 10 GWh haben.");

    Json record = Json::object();
    record["source"] = source;
    record["year"] = firstYear;
    record["intervalMinutes"] = static_cast<int>(interval);
    record["timeBasis"] = "local-normalized";
    record["unit"] = unit;
    record["originalKwh"] = roundMeasuredKwh(originalKwh, decimals);
    record["hourlyKwh"] = std::move(hourlyList);
    if (quarterHours) record["intervalKwh"] = std::move(quarterList);
    // Applies the rules not tested above, such as the upper limit of the yearly sum and the source
    // text.
    validateMeasuredLoadProfile(record);
    return record;
}

Json applyMeasuredLoadProfile(const Json& project, const Json& record) {
    validateMeasuredLoadProfile(record);
    // A project with ggv enabled is refused before anything is copied.
    consumption_detail::require(!isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")),
                                "GGV verwendet Einzelprofile; Gesamtlastgang hier nicht anwendbar.");
    consumption_detail::require(project.is_object(), "Projektdaten ungültig.");
    Json copy = deepCopyJson(project);
    // A missing entry is created as null by the access and becomes an object next; a list or a
    // number is refused.
    Json& consumption = copy["consumption"];
    if (consumption.is_null()) consumption = Json::object();
    consumption_detail::require(consumption.is_object(), "Verbrauchsangaben ungültig.");
    consumption["profile"] = "measured";
    consumption["measured"] = record;
    // Taken from the hourly values and not from originalKwh, so it matches the 365-day axis.
    consumption["annualKwh"] = sumMeasuredHourlyKwh(record);
    for (const char* key : {"heatPump", "ev"}) {
        Json& block = consumption[key];
        if (block.is_null()) block = Json::object();
        if (!block.is_object()) fail(std::string("Verbraucher ") + key + " ungültig.");
        // Only the flag changes; other settings in the block stay for a later switch back on.
        block["enabled"] = false;
    }
    raiseSchemaVersion(copy);
    return copy;
}

}  // namespace vantero
