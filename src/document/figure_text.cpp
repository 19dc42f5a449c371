#include "document/figure_text.hpp"

#include <cmath>
#include <cstdio>

#include "document/clock.hpp"
#include "document/german_number.hpp"

namespace vantero {

namespace {

struct KindRule {
    int decimals;
    bool trimZeros;  // up to `decimals`, without trailing zeros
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
    return {0, false, ""};
}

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
    if (roundHalfAwayFromZero(mb, 1) < 1024.0) return formatGermanNumber(mb, 1) + " MB";
    return formatGermanNumber(mb / kib, 1) + " GB";
}

std::string germanDateText(const std::string& isoDate) {
    if (!isDigits(isoDate, 0, 4) || isoDate.size() < 10 || isoDate[4] != '-' || !isDigits(isoDate, 5, 2) ||
        isoDate[7] != '-' || !isDigits(isoDate, 8, 2)) {
        return isoDate;
    }
    if (isoDate.size() > 10 && isoDate[10] != 'T' && isoDate[10] != ' ') return isoDate;
    return isoDate.substr(8, 2) + "." + isoDate.substr(5, 2) + "." + isoDate.substr(0, 4);
}

namespace {

struct LocalTime {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0;
};

LocalTime localTimeOf(std::int64_t micros) {
    const std::int64_t seconds = (micros >= 0 ? micros / 1000000 : (micros - 999999) / 1000000) +
                                 activeClock().localOffsetSeconds(micros);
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

}  // namespace

std::string germanLocalDateText(std::int64_t micros) { return dateOf(localTimeOf(micros)); }

std::string germanDateTimeText(std::int64_t micros) {
    const LocalTime local = localTimeOf(micros);
    return dateOf(local) + ", " + twoDigits(local.hour) + ":" + twoDigits(local.minute) + " Uhr";
}

std::string germanDateTimeText(const std::string& isoInstant) {
    std::int64_t micros = 0;
    if (!parseIsoInstant(isoInstant, micros)) return isoInstant;
    return germanDateTimeText(micros);
}

std::string germanDateOrTimeText(const std::string& isoText) {
    std::int64_t micros = 0;
    if (parseIsoInstant(isoText, micros)) return germanDateTimeText(micros);
    return germanDateText(isoText);
}

}  // namespace vantero
