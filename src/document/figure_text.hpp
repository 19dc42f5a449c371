#pragma once
// Figures a person reads, on screens, in PDFs, sheets, snack bars and
// refusal sentences: decimal comma, "." grouping from 1.000 on, rounded half
// away from zero, never an exponent, and the decimals fixed by the kind of
// quantity so that a figure reads the same on the screen and on paper.
// Machine files (JSON, Leitplan, market CSV) keep their own number forms and
// never use these.
#include <cstdint>
#include <string>

#include "document/json.hpp"

namespace vantero {

// Kinds of quantity and the decimals each is written with.
enum class Figure {
    Count,         // whole, grouped: "4", "8.352"
    Year,          // whole, never grouped: "2025"
    EnergyKwh,     // whole: "4.500"
    EnergyKwhFine, // one decimal, for small balances: "198,1"
    PowerKw,       // two decimals: "43,00"
    PeakPowerKwp,  // two decimals: "9,90"
    Percent,       // one decimal: "2,8"
    Voltage,       // one decimal: "400,0"
    Current,       // one decimal: "14,5"
    CrossSection,  // as the cross-section is named: "6", "2,5", "1,5"
    ShortCircuitKa,// three decimals: "4,956"
    Resistance,    // four decimals: "0,0125"
    Euro,          // two decimals: "1.234,50"
    EuroWhole,     // whole: "12.345"
    CentPerKwh,    // two decimals: "8,11"
    Length,        // up to two decimals: "10,5"
    Angle,         // up to one decimal: "35", "12,5"
    Ratio,         // up to three decimals, for factors such as cos φ: "0,95"
    PowerW,        // one decimal, for cable losses: "56,8"
    ApparentPowerKva, // up to one decimal, for transformer and device ratings: "630", "1.000"
    VoltageKv,     // up to three decimals: "20", "19,74"
    TemperatureC,  // up to one decimal: "70", "-10", "25,5"
    CapacityKwh,   // up to two decimals, for storage capacities: "9,6", "5,12", "2.000"
    EnergyResidualKwh, // two decimals, for energy balance residuals: "0,00"
    VoltageDropPercent, // two decimals, read against limits of a few per cent: "1,23"
};

// The figure without its unit; "–" for a value that is not finite.
std::string figureText(double value, Figure kind);
std::string figureText(const Json& value, Figure kind);

// The figure with the kind's unit and a blank between: "43,00 kW",
// "6 mm²", "35 °". Count, Year and Ratio have no unit and give the figure alone.
std::string figureWithUnit(double value, Figure kind);
std::string figureWithUnit(const Json& value, Figure kind);

// The unit a kind is written with ("kW", "mm²", "€"); empty for kinds without one.
const char* figureUnit(Figure kind);

// A file size: "850 Byte", "11 KB", "2,4 MB" (1 KB = 1.024 Byte).
std::string fileSizeText(std::uint64_t bytes);

// A calendar date as TT.MM.JJJJ, "19.12.2026", from "YYYY-MM-DD" or an ISO
// date-time (its calendar date as written). A text that is no date is
// returned as it stands.
std::string germanDateText(const std::string& isoDate);
// The local calendar date of an instant (the active clock's offset): "19.12.2026".
std::string germanLocalDateText(std::int64_t micros);

// The one clock text a person reads, in documents and on screens: the
// instant in German time (the active clock's offset, Europe/Berlin on every
// machine), "19.12.2026, 13:02 Uhr". From an ISO-8601 date-time (seconds and
// zone optional; one without a zone is German time already); a text that is
// no date-time is returned as it stands.
std::string germanDateTimeText(std::int64_t micros);
std::string germanDateTimeText(const std::string& isoDateTime);
// The same for a value that must be a date-time; throws a FormatError
// ("Zeitpunkt ungültig …") for anything else.
std::string germanTimestampText(const Json& value);
// A stored time stamp of either kind: an ISO instant as germanDateTimeText,
// a calendar date as germanDateText, any other text as it stands.
std::string germanDateOrTimeText(const std::string& isoText);

}  // namespace vantero
