#include "parks/protection_curve_csv.hpp"

#include <optional>
#include <string>

#include "consumption/german_number_input.hpp"
#include "document/trim_text.hpp"
#include "parks/protection_selectivity.hpp"

namespace vantero {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A cell as a German number. A lone "." would be a decimal point in plain
// notation; the curve file takes the decimal comma only, so "1.5" is refused
// rather than read in one of two ways.
std::optional<double> curveNumber(std::string_view cell) {
    const std::string_view t = trimWhitespace(cell);
    const std::size_t firstPoint = t.find('.');
    if (firstPoint != std::string_view::npos && t.find(',') == std::string_view::npos &&
        t.find('.', firstPoint + 1) == std::string_view::npos) {
        return std::nullopt;
    }
    return parseGermanNumber(t);
}

// Splits at LF, CR LF or CR; next() gives the lines one by one.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (done_) return false;
        const char* data = text_.data();
        const std::size_t n = text_.size();
        std::size_t end = pos_;
        while (end < n && data[end] != '\n' && data[end] != '\r') ++end;
        line = text_.substr(pos_, end - pos_);
        if (end == n) {
            done_ = true;
            return true;
        }
        pos_ = end + ((data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? 2 : 1);
        done_ = pos_ == n;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

}  // namespace

Json parseProtectionCurveCsv(std::string_view input) {
    requireCondition(input.size() <= kProtectionCurveMaxBytes, "Datei ist zu groß.");
    std::string text(input);
    const std::size_t mark = text.find(kByteOrderMark);
    if (mark != std::string::npos) text.erase(mark, kByteOrderMark.size());

    LineReader lines(text);
    std::string_view line;
    bool header = false;
    Json curve = Json::array();
    std::size_t points = 0;
    while (lines.next(line)) {
        if (line.empty()) continue;
        const std::string_view trimmed = trimWhitespace(line);
        if (trimmed.empty()) continue;
        if (!header) {
            requireCondition(trimmed == "A;min_s;max_s", "Kennlinienkopf: A;min_s;max_s");
            header = true;
            continue;
        }
        const std::size_t first = line.find(';');
        const std::size_t second = first == std::string_view::npos ? first : line.find(';', first + 1);
        requireCondition(second != std::string_view::npos && line.find(';', second + 1) == std::string_view::npos,
                         "Drei Kennlinienspalten erforderlich.");
        const std::optional<double> current = curveNumber(line.substr(0, first));
        const std::optional<double> min = curveNumber(line.substr(first + 1, second - first - 1));
        const std::optional<double> max = curveNumber(line.substr(second + 1));
        requireCondition(current && min && max, "Kennlinienzahl ungültig.");
        // Every line is checked, so a bad one is named by its own sentence;
        // points past the limit are only counted, which keeps a large file small.
        if (++points <= static_cast<std::size_t>(kMaxCurvePoints))
            curve.push_back(Json::object({{"current", *current}, {"min", *min}, {"max", *max}}));
    }
    requireCondition(header, "Kennlinienkopf: A;min_s;max_s");
    requireCondition(!curve.empty(), "Kennlinie leer.");
    // The curve check's own count sentence, for the points it was not given.
    requireCondition(points <= static_cast<std::size_t>(kMaxCurvePoints), "Kennlinie benötigt 2–1.000 Stützpunkte.");
    interpolateTripTime(curve, "min", readNumber(curve[0]["current"]));
    return curve;
}

}  // namespace vantero
