/*
 * Turns CSV text into the operating-data record, stopping with a FormatError at the first broken
 * rule. After byte order marks are stripped, LineReader hands out one line at a time; the first
 * has to be the header, and each later one is split, stamped, checked and appended as a row. The
 * views returned by the reader and the splitter point into the text buffer, so that buffer has to
 * outlive the loop. The finished record passes through validateOperatingData before it is
 * returned.
 */
#include "consumption/operating_data_csv.hpp"

#include <array>
#include <cstdint>
#include <unordered_set>

#include "consumption/german_number_input.hpp"
#include "consumption/interval_stamp.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "results/analysis_workspace.hpp"

namespace vantero {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The byte order mark read as three single-byte characters (ï»¿), in UTF-8.
constexpr std::string_view kMisreadBom = "\xC3\xAF\xC2\xBB\xC2\xBF";

constexpr const char* kHeaderMessage =
    "CSV-Kopf: Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2";
constexpr const char* kSixColumns = "Betriebsdaten benötigen sechs Spalten.";
constexpr const char* kStampForm = "Lokale normalisierte Intervallanfangszeit JJJJ-MM-TTThh:mm erforderlich.";
constexpr const char* kStampInvalid = "Messzeit ungültig.";
constexpr const char* kOneYear = "Ein Messjahr ohne doppelte Zeiten erforderlich.";
constexpr const char* kBadValue = "Ungültiger Messwert.";
constexpr const char* kPvRequired = "PV-Erzeugung je Intervall ist erforderlich.";
constexpr const char* kPoaPair = "Wettervergleich benötigt Ist- und Referenz-POA gemeinsam.";
constexpr const char* kRowCount = "1–35.136 Messintervalle erforderlich.";

[[noreturn]] void fail(const char* sentence) { throw FormatError(sentence); }

// Exactly JJJJ-MM-TTThh:mm, nothing around it.
bool readStamp(std::string_view s, IntervalStamp& stamp) {
    // The length test comes first, so that the fixed positions after it are always inside the
    // text. Only the form is checked here; whether the date exists is left to isRealStamp.
    return s.size() == 16 && readStampDigits(s, 0, 4, stamp.year) && s[4] == '-' &&
           readStampDigits(s, 5, 2, stamp.month) && s[7] == '-' && readStampDigits(s, 8, 2, stamp.day) &&
           s[10] == 'T' && readStampDigits(s, 11, 2, stamp.hour) && s[13] == ':' &&
           readStampDigits(s, 14, 2, stamp.minute);
}

// One cell: null when blank, else a number in 0 … 100,000,000.
Json readValue(std::string_view cell) {
    const std::string_view text = trimWhitespace(cell);
    // A blank cell becomes null and not 0, which keeps "not measured" apart from a measured zero.
    if (text.empty()) return nullptr;
    const std::optional<double> value = parseGermanNumber(text);
    if (!value) fail(kBadValue);
    return *value;
}

// Splits at ";" into exactly six cells; false for any other count.
bool splitSix(std::string_view line, std::array<std::string_view, 6>& cells) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t at = line.find(';', start);
        if (i == 5) {
            // The sixth cell has to reach the end of the line. "a;b;c;d;e;" passes with a blank
            // last cell, while one more ";" is refused.
            if (at != std::string_view::npos) return false;
            cells[i] = line.substr(start);
            return true;
        }
        if (at == std::string_view::npos) return false;
        cells[i] = line.substr(start, at - start);
        start = at + 1;
    }
    return false;
}

// Walks the non-blank lines one by one, so that a huge file is refused
// without first splitting all of it.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        const std::size_t n = text_.size();
        // A text that ends in a line break leaves pos_ equal to n; that last pass sees an empty
        // candidate and sets done_.
        while (pos_ <= n && !done_) {
            std::size_t end = pos_;
            while (end < n && text_[end] != '\n' && text_[end] != '\r') ++end;
            const std::string_view candidate = text_.substr(pos_, end - pos_);
            if (end >= n) {
                done_ = true;
            } else {
                // "\r\n" counts as one break: in "a\r\nb" end is 1 and pos_ moves to 3.
                pos_ = end + ((text_[end] == '\r' && end + 1 < n && text_[end + 1] == '\n') ? 2 : 1);
            }
            if (!isBlankText(candidate)) {
                line = candidate;
                return true;
            }
        }
        return false;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace

Json parseOperatingDataCsv(std::string_view input, const std::string& source, int minutes) {
    // Checked before any row is read, because minutes is the divisor of the minute test below.
    if (minutes != 15 && minutes != 60) fail("Messintervall 15 oder 60 Minuten wählen.");

    std::string_view text = input;
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    std::string withoutMisreadBom;
    // Removes the first occurrence wherever it stands, not only at the start. The joined copy is
    // declared outside this block because text, and every line and cell cut from it, goes on
    // pointing into it.
    if (const std::size_t at = text.find(kMisreadBom); at != std::string_view::npos) {
        withoutMisreadBom.reserve(text.size());
        withoutMisreadBom.append(text.substr(0, at));
        withoutMisreadBom.append(text.substr(at + kMisreadBom.size()));
        text = withoutMisreadBom;
    }

    LineReader lines(text);
    std::string_view line;
    // The header is compared without trimming, so even a trailing space is refused; blank lines
    // before it are skipped.
    if (!lines.next(line) || line != kOperatingDataHeader) fail(kHeaderMessage);

    Json rows = Json::array();
    // Only a capacity estimate, capped at the row limit so that a huge text can't reserve more:
    // 2,400 bytes reserve 101 rows.
    rows.get_ref<Json::array_t&>().reserve(std::min<std::size_t>(kMaxOperatingRows, text.size() / 24 + 1));
    std::unordered_set<std::int64_t> seen;
    seen.reserve(std::min<std::size_t>(kMaxOperatingRows, text.size() / 24 + 1) * 2);
    int firstYear = 0;
    std::array<std::string_view, 6> cells;
    while (lines.next(line)) {
        if (rows.size() >= kMaxOperatingRows) fail(kRowCount);
        if (!splitSix(line, cells)) fail(kSixColumns);
        IntervalStamp stamp;
        if (!readStamp(cells[0], stamp)) fail(kStampForm);
        // With 15 minutes only 00, 15, 30 and 45 pass, with 60 only 00; 10:07 fails since 7 % 15
        // is 7.
        if (!isRealStamp(stamp) || stamp.minute % minutes != 0) fail(kStampInvalid);
        if (rows.empty()) firstYear = stamp.year;
        // Minutes on one continuous scale, so equal stamps give equal keys; 10:30 adds 630 to the
        // start of its day.
        const std::int64_t instant =
            daysFromCivil(stamp.year, static_cast<unsigned>(stamp.month), static_cast<unsigned>(stamp.day)) * 1440 +
            stamp.hour * 60 + stamp.minute;
        // The first row sets the year for the whole file. insert reports false for a stamp already
        // seen, which makes this line the duplicate check too.
        if (stamp.year != firstYear || !seen.insert(instant).second) fail(kOneYear);

        std::array<Json, 5> values;
        for (std::size_t i = 0; i < 5; ++i) values[i] = readValue(cells[i + 1]);
        if (values[0].is_null()) fail(kPvRequired);
        // readValue sets no bounds itself; the range is enforced here, and null cells are passed
        // over as they stand for missing values.
        for (const Json& value : values) {
            if (!value.is_null()) requireNumberInRange(value, "Messwert", Json(0.0), Json(100000000.0));
        }
        if (values[3].is_null() != values[4].is_null()) fail(kPoaPair);

        Json row = Json::object();
        row["time"] = std::string(cells[0]);
        row["pv"] = std::move(values[0]);
        row["imp"] = std::move(values[1]);
        row["feed"] = std::move(values[2]);
        row["poa"] = std::move(values[3]);
        row["referencePoa"] = std::move(values[4]);
        rows.push_back(std::move(row));
    }

    Json record = Json::object();
    record["version"] = 1;
    record["source"] = source;
    record["minutes"] = minutes;
    record["rows"] = std::move(rows);
    validateOperatingData(record);
    return record;
}

}  // namespace vantero
