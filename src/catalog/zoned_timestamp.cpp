#include "catalog/zoned_timestamp.hpp"

#include "document/clock.hpp"

namespace vantero {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of exactly count digits at pos; false when one is missing.
bool readDigits(const std::string& text, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (!isDigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

struct ZonedParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t micros = 0;
    int offsetMinutes = 0;
};

bool matchZonedForm(const std::string& t, ZonedParts& p) {
    if (!readDigits(t, 0, 4, p.year) || t.size() < 20 || t[4] != '-' || !readDigits(t, 5, 2, p.month) ||
        t[7] != '-' || !readDigits(t, 8, 2, p.day) || t[10] != 'T' || !readDigits(t, 11, 2, p.hour) ||
        t[13] != ':' || !readDigits(t, 14, 2, p.minute) || t[16] != ':' || !readDigits(t, 17, 2, p.second)) {
        return false;
    }
    if (p.hour > 23 || p.minute > 59 || p.second > 59) return false;
    std::size_t pos = 19;
    if (t[pos] == '.') {
        ++pos;
        const std::size_t start = pos;
        std::int64_t micros = 0;
        while (pos < t.size() && isDigit(t[pos])) {
            // Digits past the microsecond are dropped, not rounded.
            if (pos - start < 6) micros = micros * 10 + (t[pos] - '0');
            ++pos;
        }
        if (pos == start) return false;
        for (std::size_t n = pos - start; n < 6; ++n) micros *= 10;
        p.micros = micros;
    }
    if (pos >= t.size()) return false;
    if (t[pos] == 'Z') return pos + 1 == t.size();
    if (t[pos] != '+' && t[pos] != '-') return false;
    int oh = 0, om = 0;
    if (pos + 6 != t.size() || !readDigits(t, pos + 1, 2, oh) || t[pos + 3] != ':' ||
        !readDigits(t, pos + 4, 2, om) || oh > 23 || om > 59) {
        return false;
    }
    p.offsetMinutes = (oh * 60 + om) * (t[pos] == '-' ? -1 : 1);
    return true;
}

}  // namespace

std::int64_t parseZonedTimestamp(const Json& value, const std::string& label) {
    ZonedParts parts;
    if (!value.is_string() || !matchZonedForm(value.get_ref<const std::string&>(), parts)) {
        throw FormatError(label + ": Zeitstempel mit Zeitzone erforderlich.");
    }
    const std::string& text = value.get_ref<const std::string&>();
    requireIsoDate(Json(text.substr(0, 10)), label);
    const std::int64_t days = daysFromCivil(parts.year, static_cast<unsigned>(parts.month),
                                            static_cast<unsigned>(parts.day));
    const std::int64_t seconds = days * 86400 + parts.hour * 3600 + parts.minute * 60 + parts.second -
                                 static_cast<std::int64_t>(parts.offsetMinutes) * 60;
    return seconds * 1000000 + parts.micros;
}

}  // namespace vantero
