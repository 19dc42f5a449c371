/*
 * Writes quantities, file sizes and points in time as German text. One table gives each kind its
 * decimals, zero trimming and unit, so a figure with and without its unit shows the same digits.
 * Instants in microseconds are shifted by the active clock and split into date and time. ISO texts
 * are read by position once their form is checked, and those with a zone become an instant and
 * take that same path. Missing or non-finite figures become "–".
 */
#include "document/figure_text.hpp"

#include <cmath>
#include <cstdio>

#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/iso_date_time.hpp"

namespace vantero {

namespace {

struct KindRule {
    int decimals;
    bool trimZeros;  // up to `decimals`, without trailing zeros
    // Never null: kinds without a unit carry "", because figureWithUnit looks at the first
    // character.
    const char* unit;
};

KindRule ruleOf(Figure kind) {
    switch (kind) {
        case Figure::Count: return {0, false, ""};
        case Figure::Year: return {0, false, ""};
        case Figure::EnergyKwh: return {0, false, "kWh"};
        case Figure::EnergyKwhFine: return {1, false, "kWh"};
        case Figure::PowerKw: return {2, false, "kW"};
        case Figure::PeakPowerKwp: return {2, false, "kWp"};
        case Figure::Percent: return {1, false, "%"};
        case Figure::Voltage: return {1, false, "V"};
        case Figure::Current: return {1, false, "A"};
        case Figure::CrossSection: return {1, true, "mm²"};
        case Figure::ShortCircuitKa: return {3, false, "kA"};
        case Figure::Resistance: return {4, false, "Ω"};
        case Figure::Euro: return {2, false, "€"};
        case Figure::EuroWhole: return {0, false, "€"};
        case Figure::CentPerKwh: return {2, false, "ct/kWh"};
        case Figure::Length: return {2, true, "m"};
        case Figure::Angle: return {1, true, "°"};
        case Figure::Ratio: return {3, true, ""};
        case Figure::PowerW: return {1, false, "W"};
        case Figure::ApparentPowerKva: return {1, true, "kVA"};
        case Figure::VoltageKv: return {3, true, "kV"};
        case Figure::TemperatureC: return {1, true, "°C"};
        case Figure::CapacityKwh: return {2, true, "kWh"};
        case Figure::EnergyResidualKwh: return {2, false, "kWh"};
        case Figure::VoltageDropPercent: return {2, false, "%"};
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind lacks its rule.
    return {0, false, ""};
}

// Compares the length before reading, so a text that is too short gives false.
bool isDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::string twoDigits(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u", value % 100u);
    return buffer;
}

}  // namespace

std::string figureText(double value, Figure kind) {
    if (!std::isfinite(value)) return "–";
    if (kind == Figure::Year) {
        // Years are never grouped: "2025", not "2.025".
        const double rounded = roundHalfAwayFromZero(value, 0);
        // Below 1e15 the cast to long long cannot overflow; larger values take the grouped form
        // instead.
        if (std::fabs(rounded) >= 1e15) return formatGermanNumber(value, 0);
        return std::to_string(static_cast<long long>(rounded));
    }
    const KindRule rule = ruleOf(kind);
    return rule.trimZeros ? formatGermanNumberUpTo(value, rule.decimals) : formatGermanNumber(value, rule.decimals);
}

std::string figureText(const Json& value, Figure kind) {
    if (!value.is_number()) return "–";
    return figureText(readNumber(value), kind);
}

// A value that is not finite keeps its unit ("– kW"), and a kind without a unit gets no trailing
// blank.
std::string figureWithUnit(double value, Figure kind) {
    std::string text = figureText(value, kind);
    const char* unit = ruleOf(kind).unit;
    if (*unit != '\0') {
        text += ' ';
        text += unit;
    }
    return text;
}

std::string figureWithUnit(const Json& value, Figure kind) {
    // NaN takes the double overload's path, so a missing value also reads "– kW" and not a bare
    // dash.
    if (!value.is_number()) return figureWithUnit(std::nan(""), kind);
    return figureWithUnit(readNumber(value), kind);
}

const char* figureUnit(Figure kind) { return ruleOf(kind).unit; }

std::string fileSizeText(std::uint64_t bytes) {
    constexpr double kib = 1024.0;
    if (bytes < 1024) return formatGermanNumber(static_cast<double>(bytes)) + " Byte";
    const double kb = static_cast<double>(bytes) / kib;
    // 1.023,6 KB would round to "1.024 KB": from there on it reads as MB.
    if (roundHalfAwayFromZero(kb, 0) < 1024.0) return formatGermanNumber(kb, 0) + " KB";
    const double mb = kb / kib;
    // Tests the rounded figure, as for KB: 1023.96 MB would print as "1.024,0 MB", so it goes on
    // as "1,0 GB".
    if (roundHalfAwayFromZero(mb, 1) < 1024.0) return formatGermanNumber(mb, 1) + " MB";
    return formatGermanNumber(mb / kib, 1) + " GB";
}

std::string germanDateText(const std::string& isoDate) {
    // The first isDigits and the length test must stand before the indexed reads, which rely on
    // ten characters being there.
    if (!isDigits(isoDate, 0, 4) || isoDate.size() < 10 || isoDate[4] != '-' || !isDigits(isoDate, 5, 2) ||
        isoDate[7] != '-' || !isDigits(isoDate, 8, 2)) {
        return isoDate;
    }
    // A longer text counts only if a time follows the day. That time and its zone are ignored:
    // "2026-12-19T23:30Z" gives "19.12.2026", without a shift to local time.
    if (isoDate.size() > 10 && isoDate[10] != 'T' && isoDate[10] != ' ') return isoDate;
    return isoDate.substr(8, 2) + "." + isoDate.substr(5, 2) + "." + isoDate.substr(0, 4);
}

namespace {

struct LocalTime {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0;
};

LocalTime localTimeOf(std::int64_t micros) {
    // Rounds down where plain division would round towards zero: -1 µs becomes second -1, not 0.
    // The offset is asked for this very instant, so it can differ between summer and winter.
    const std::int64_t seconds = (micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000) +
                                 activeClock().localOffsetSeconds(micros);
    // Rounds down again, which keeps secondOfDay within 0 to 86399. Second -1 gives day -1 and
    // second 86399, so 23:59; a negative remainder would wrap in the unsigned fields.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t secondOfDay = seconds - days * 86400;
    LocalTime local;
    civilFromDays(days, local.year, local.month, local.day);
    local.hour = static_cast<unsigned>(secondOfDay / 3600);
    local.minute = static_cast<unsigned>((secondOfDay % 3600) / 60);
    return local;
}

std::string dateOf(const LocalTime& local) {
    return twoDigits(local.day) + "." + twoDigits(local.month) + "." + std::to_string(local.year);
}

// The one clock text a person reads: "15.07.2025, 00:47 Uhr".
std::string dateTimeOf(const LocalTime& local) {
    return dateOf(local) + ", " + twoDigits(local.hour) + ":" + twoDigits(local.minute) + " Uhr";
}

}  // namespace

std::string germanLocalDateText(std::int64_t micros) { return dateOf(localTimeOf(micros)); }

std::string germanDateTimeText(std::int64_t micros) { return dateTimeOf(localTimeOf(micros)); }

namespace {

// Checks nothing: the caller must know that these positions exist and hold digits.
int timestampDigits(const std::string& t, std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t k = pos; k < pos + count; ++k) value = value * 10 + (t[k] - '0');
    return value;
}

// A date-time isIsoDateTime accepts, in German time: its zone (or none, which
// is read as German time already) turned into the offset of that instant.
std::string germanTextOfDateTime(const std::string& text) {
    const int year = timestampDigits(text, 0, 4);
    const unsigned month = static_cast<unsigned>(timestampDigits(text, 5, 2));
    const unsigned day = static_cast<unsigned>(timestampDigits(text, 8, 2));
    const int hour = timestampDigits(text, 11, 2);
    const int minute = timestampDigits(text, 14, 2);
    // Just past "YYYY-MM-DDTHH:MM"; seconds, fraction and zone are optional from here on.
    std::size_t pos = 16;
    int second = 0;
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == ':') {
        second = timestampDigits(text, pos + 1, 2);
        pos += 3;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            std::size_t digits = 0;
            for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
                // Scales to microseconds: ".5" becomes 500000 through the padding below, and
                // ".1234567" becomes 123456. Further digits are still stepped over, so that pos
                // ends at the zone.
                if (digits < 6) fraction = fraction * 10 + (text[pos] - '0');
            }
            for (; digits < 6; ++digits) fraction *= 10;
        }
    }
    const std::int64_t days = daysFromCivil(year, month, day);
    const std::string zone = text.substr(pos);
    // Already German time, so the fields are printed as written and the clock is not asked.
    if (zone.empty()) {
        LocalTime local;
        local.year = year;
        local.month = month;
        local.day = day;
        local.hour = static_cast<unsigned>(hour);
        local.minute = static_cast<unsigned>(minute);
        return dateTimeOf(local);
    }
    std::int64_t offset = 0;
    if (zone != "Z") {
        const bool colon = zone.size() == 6;
        // Minutes start at 4 in "+05:30" and at 3 in "+0530"; both give 19800 seconds. The sign
        // covers hours and minutes together.
        offset = (timestampDigits(zone, 1, 2) * 60 + timestampDigits(zone, colon ? 4 : 3, 2)) * 60 * (zone[0] == '-' ? -1 : 1);
    }
    // Local time minus its offset is UTC: 13:02 at +01:00 is 12:02.
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
    return germanDateTimeText(seconds * 1000000 + fraction);
}

}  // namespace

std::string germanDateTimeText(const std::string& isoDateTime) {
    if (!isIsoDateTime(isoDateTime)) return isoDateTime;
    return germanTextOfDateTime(isoDateTime);
}

std::string germanTimestampText(const Json& value) {
    // A value that is no string is taken as its JSON text, so the refusal sentence can quote it.
    const std::string text = value.is_string() ? value.get<std::string>() : writeJson(value);
    if (!isIsoDateTime(text)) throw FormatError("Zeitpunkt ungültig (ISO-8601 erwartet): \"" + text + "\".");
    return germanTextOfDateTime(text);
}

std::string germanDateOrTimeText(const std::string& isoText) {
    // Must be tried first: germanDateText also takes a date-time, but would drop its time and
    // zone.
    if (isIsoDateTime(isoText)) return germanTextOfDateTime(isoText);
    return germanDateText(isoText);
}

}  // namespace vantero
