/*
 * Converts between typed date text and the stored ISO form. For a day, the digits are split first,
 * dots before hyphens, and only then does isIsoDate decide whether the calendar has that day,
 * which gives wrong form and impossible day separate refusals. A blank text is neither a date nor
 * an error: both parts of the entry stay empty.
 */
#include "forms/date_entry.hpp"

#include <cstdio>
#include <optional>

#include "document/figure_text.hpp"
#include "document/trim_text.hpp"
#include "forms/form_field_definitions.hpp"

namespace vantero {

namespace {

constexpr const char* kDayForm = "Datum als TT.MM.JJJJ oder JJJJ-MM-TT eintragen.";
constexpr const char* kMonthForm = "Monat als JJJJ-MM oder MM.JJJJ eintragen.";

// Numbers as typed, not yet checked against the calendar: 31.2.2027 still fits in here.
struct TypedDay {
    int year = 0, month = 0, day = 0;
};

// Splits text at sep into three runs of digits with the given most digits
// each (a run of year digits must be whole); nothing for any other text.
std::optional<TypedDay> splitDay(std::string_view text, char sep, bool yearFirst) {
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const char c : text) {
        if (c == sep) {
            // Leaving at the third separator keeps part within the arrays.
            if (++part > 2) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            const int yearPart = yearFirst ? 0 : 2;
            // The limit of four or two digits also keeps the sums far below an int overflow.
            if (++digits[part] > (part == yearPart ? 4 : 2)) return std::nullopt;
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    // An empty run such as the month in "1..2027" has both separators but no digits.
    if (part != 2 || digits[0] == 0 || digits[1] == 0 || digits[2] == 0) return std::nullopt;
    // A short year is refused, not completed: "1.2.27" gets the sentence about the form.
    if (digits[yearFirst ? 0 : 2] != 4) return std::nullopt;
    return yearFirst ? TypedDay{parts[0], parts[1], parts[2]} : TypedDay{parts[2], parts[1], parts[0]};
}

DateEntry readDay(std::string_view text) {
    std::optional<TypedDay> typed = splitDay(text, '.', false);
    if (!typed) typed = splitDay(text, '-', true);
    if (!typed) return {{}, kDayForm};
    char iso[16];
    // Padding makes "1.2.2027" into "2027-02-01", the form isIsoDate is asked about.
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", typed->year, typed->month, typed->day);
    if (!isIsoDate(iso)) {
        char german[16];
        std::snprintf(german, sizeof german, "%02d.%02d.%04d", typed->day, typed->month, typed->year);
        return {{}, std::string("Den ") + german + " gibt es nicht."};
    }
    return {iso, {}};
}

}  // namespace

DateEntry readDateEntry(std::string_view text, DateKind kind) {
    const std::string_view t = trimWhitespace(text);
    if (t.empty()) return {};
    if (kind == DateKind::Day) return readDay(t);
    if (auto month = isoMonthFromText(t)) return {*month, {}};
    return {{}, kMonthForm};
}

std::string shownDateEntry(const Json& stored, DateKind kind) {
    if (!stored.is_string()) return {};
    const std::string& text = stored.get_ref<const std::string&>();
    if (kind == DateKind::Day) return isIsoDate(text) ? germanDateText(text) : text;
    // Adding "-01" lets the day check judge a month. "2027-03" and "2027-03-15" both show 03.2027,
    // while "2027-03-99" stays as stored.
    if (text.size() >= 7 && isIsoDate(text.substr(0, 7) + "-01") && (text.size() == 7 || isIsoDate(text))) {
        return text.substr(5, 2) + "." + text.substr(0, 4);
    }
    return text;
}

std::string dateEntryFormSentence(DateKind kind) { return kind == DateKind::Day ? kDayForm : kMonthForm; }

const char* dateEntryPattern(DateKind kind) { return kind == DateKind::Day ? "TT.MM.JJJJ" : "MM.JJJJ"; }

std::string dateFieldLabel(std::string_view label, DateKind kind) {
    return std::string(label) + " (" + dateEntryPattern(kind) + ")";
}

}  // namespace vantero
