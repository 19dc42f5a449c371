#include "catalog/zoned_timestamp.hpp"

#include <limits>
#include <string_view>

#include "document/clock.hpp"

namespace vantero {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads n digits at pos as a number; false when one is no digit.
bool digits(std::string_view t, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > t.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isDigit(t[pos + i])) return false;
        v = v * 10 + (t[pos + i] - '0');
    }
    out = v;
    return true;
}

struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fractionMicros = 0;
    int offsetMinutes = 0;  // local minus UTC
};

// The whole text must have the shape; ranges of the time fields are part of
// the shape, the calendar date is checked separately.
bool matchShape(std::string_view t, Parts& p) {
    if (!digits(t, 0, 4, p.year) || t.size() < 19 || t[4] != '-' || !digits(t, 5, 2, p.month) ||
        t[7] != '-' || !digits(t, 8, 2, p.day) || t[10] != 'T' || !digits(t, 11, 2, p.hour) ||
        t[13] != ':' || !digits(t, 14, 2, p.minute) || t[16] != ':' || !digits(t, 17, 2, p.second))
        return false;
    if (p.hour > 23 || p.minute > 59 || p.second > 59) return false;
    std::size_t pos = 19;
    if (pos < t.size() && t[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        std::int64_t micros = 0;
        while (pos < t.size() && isDigit(t[pos])) {
            // Digits past the microsecond are read but do not count.
            if (pos - start < 6) micros = micros * 10 + (t[pos] - '0');
            ++pos;
        }
        if (pos == start) return false;
        for (std::size_t n = pos - start; n < 6; ++n) micros *= 10;
        p.fractionMicros = micros;
    }
    if (pos >= t.size()) return false;
    if (t[pos] == 'Z') return pos + 1 == t.size();
    if (t[pos] != '+' && t[pos] != '-') return false;
    int oh = 0, om = 0;
    if (pos + 6 != t.size() || !digits(t, pos + 1, 2, oh) || t[pos + 3] != ':' ||
        !digits(t, pos + 4, 2, om) || oh > 23 || om > 59)
        return false;
    p.offsetMinutes = (t[pos] == '-' ? -1 : 1) * (oh * 60 + om);
    return true;
}

}  // namespace

std::int64_t parseZonedTimestamp(const Json& value, const std::string& label) {
    Parts p;
    const bool shaped = value.is_string() && matchShape(value.get_ref<const std::string&>(), p);
    requireCondition(shaped, label + ": Zeitstempel mit Zeitzone erforderlich.");
    const std::string& text = value.get_ref<const std::string&>();
    requireIsoDate(Json(text.substr(0, 10)), label);
    const std::int64_t days =
        daysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
    const std::int64_t seconds = days * 86400 + p.hour * 3600 + p.minute * 60 + p.second -
                                 static_cast<std::int64_t>(p.offsetMinutes) * 60;
    // Four-digit years keep this far inside the range of microseconds.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000000 - 1;
    requireCondition(seconds > -limit && seconds < limit, label + ": ungültiger Zeitstempel.");
    return seconds * 1000000 + p.fractionMicros;
}

}  // namespace vantero
