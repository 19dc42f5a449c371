/*
 * Checks how numbers, file sizes, dates and times are written for German readers. The Figure kind
 * passed with a value decides its decimals, grouping and unit; figureText writes the bare number
 * and figureWithUnit adds the unit. The date tests come in two forms: one pins the clock with a
 * fixed offset, the other keeps the system clock and changes the machine's zone. In both, text
 * that cannot be read as a date or time is expected back unchanged or is not tried.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "support/scoped_zone.hpp"

using namespace vantero;

TEST(FigureText, EachKindHasItsDecimalsAndUnit) {
    // Some kinds keep their decimals, as in "43,00 kW", while others drop trailing zeros: a
    // cross-section of 6.0 reads "6 mm²" and one of 2.5 reads "2,5 mm²". The same goes for ratio,
    // kV and storage capacity. Count, year and ratio have no unit, so nothing follows the number.
    // A year is not grouped, a count is.
    const struct {
        const char* name;
        double value;
        Figure kind;
        const char* text;
    } cases[] = {
        {"count", 4.0, Figure::Count, "4"},
        {"large count", 8352.0, Figure::Count, "8.352"},
        {"year", 2025.0, Figure::Year, "2025"},
        {"kWh whole", 4500.0, Figure::EnergyKwh, "4.500 kWh"},
        {"kWh fine", 198.073, Figure::EnergyKwhFine, "198,1 kWh"},
        {"zero balance", 0.0, Figure::EnergyKwhFine, "0,0 kWh"},
        {"kW", 43.0, Figure::PowerKw, "43,00 kW"},
        {"kWp", 3591.36, Figure::PeakPowerKwp, "3.591,36 kWp"},
        {"percent", 2.8149, Figure::Percent, "2,8 %"},
        {"voltage", 400.0, Figure::Voltage, "400,0 V"},
        {"current", 14.5, Figure::Current, "14,5 A"},
        {"whole cross-section", 6.0, Figure::CrossSection, "6 mm²"},
        {"named cross-section", 2.5, Figure::CrossSection, "2,5 mm²"},
        {"short circuit", 4.95649, Figure::ShortCircuitKa, "4,956 kA"},
        {"resistance", 0.012463, Figure::Resistance, "0,0125 Ω"},
        {"euro", 1234.5, Figure::Euro, "1.234,50 €"},
        {"euro whole", 12345.4, Figure::EuroWhole, "12.345 €"},
        {"tariff", 8.11, Figure::CentPerKwh, "8,11 ct/kWh"},
        {"length", 10.5, Figure::Length, "10,5 m"},
        {"angle", 35.0, Figure::Angle, "35 °"},
        {"ratio", 1.0, Figure::Ratio, "1"},
        {"power factor", 0.95, Figure::Ratio, "0,95"},
        {"cable loss", 56.789, Figure::PowerW, "56,8 W"},
        {"transformer rating", 1000.0, Figure::ApparentPowerKva, "1.000 kVA"},
        {"device rating", 27.5, Figure::ApparentPowerKva, "27,5 kVA"},
        {"node voltage", 19.74, Figure::VoltageKv, "19,74 kV"},
        {"nominal kV", 20.0, Figure::VoltageKv, "20 kV"},
        {"conductor temperature", 70.0, Figure::TemperatureC, "70 °C"},
        {"cold cell", -10.04, Figure::TemperatureC, "−10 °C"},
        {"storage capacity", 9.6, Figure::CapacityKwh, "9,6 kWh"},
        {"storage capacity of two decimals", 5.12, Figure::CapacityKwh, "5,12 kWh"},
        {"park storage", 2000.0, Figure::CapacityKwh, "2.000 kWh"},
        {"balance residual", 1.23e-5, Figure::EnergyResidualKwh, "0,00 kWh"},
        {"negative residual", -0.004, Figure::EnergyResidualKwh, "0,00 kWh"},
        {"voltage drop", 1.234, Figure::VoltageDropPercent, "1,23 %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figureWithUnit(c.value, c.kind), c.text) << c.name;
    }
}

TEST(FigureText, RoundsHalfAwayFromZeroAndNeverWritesAnExponent) {
    // 0.125 and -2.25 are exact in binary, so they are true halves and the result depends on the
    // rounding rule alone. A value that rounds to zero loses its sign: -0.004 reads "0,00". 1.5e22
    // is beyond a 64-bit integer, so the digits cannot be produced by way of one.
    const struct {
        const char* name;
        double value;
        Figure kind;
        const char* text;
    } cases[] = {
        {"half up", 0.125, Figure::PowerKw, "0,13"},       // printf gives 0.12
        {"half of negative", -2.25, Figure::Current, "−2,3"},
        {"negative grouped", -12345.678, Figure::Euro, "−12.345,68"},
        {"negative rounding to zero", -0.004, Figure::Euro, "0,00"},
        {"tiny", 1.23e-5, Figure::EnergyKwhFine, "0,0"},
        {"huge", 1.5e22, Figure::EnergyKwh, "15.000.000.000.000.000.000.000"},
        {"year not grouped", 2025.4, Figure::Year, "2025"},
        {"unrounded double", 0.2629355966406255, Figure::Ratio, "0,263"},
        {"imported sum", 12606.024999999994, Figure::EnergyKwh, "12.606"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figureText(c.value, c.kind), c.text) << c.name;
    }
    // A value that is not finite has no digits to show and becomes a dash.
    EXPECT_EQ(figureText(std::numeric_limits<double>::infinity(), Figure::PowerKw), "–");
    // A JSON text is not read as a number even if it looks like one. The dash takes the number's
    // place and the unit stays.
    EXPECT_EQ(figureWithUnit(Json("43"), Figure::PowerKw), "– kW");
    EXPECT_EQ(figureWithUnit(Json(43), Figure::PowerKw), "43,00 kW");
}

TEST(FigureText, FileSizesTakeTheirUnitByMagnitude) {
    EXPECT_EQ(fileSizeText(0), "0 Byte");
    EXPECT_EQ(fileSizeText(600), "600 Byte");
    EXPECT_EQ(fileSizeText(11 * 1024), "11 KB");
    // Ten bytes short of a megabyte would round to 1024 KB, so the unit has to be chosen with the
    // rounding in mind and the size moves up to "1,0 MB".
    EXPECT_EQ(fileSizeText(1024 * 1024 - 10), "1,0 MB");
    EXPECT_EQ(fileSizeText(2516582), "2,4 MB");
    // The ULL suffix keeps the product in 64 bits; three gigabytes do not fit a 32-bit int.
    EXPECT_EQ(fileSizeText(3ULL * 1024 * 1024 * 1024), "3,0 GB");
}

TEST(FigureText, DatesAndTimesForPeople) {
    std::int64_t micros = 0;
    ASSERT_TRUE(parseIsoInstant("2026-12-19T12:02:30.860Z", micros));
    // Winter time in Germany: one hour ahead of UTC.
    const FixedClock winter(micros, 3600);
    // Must be in place before the table below, because its texts are computed while the table is
    // being built.
    const ScopedClock scoped(winter);
    const auto instant = [](const char* iso) {
        std::int64_t at = 0;
        EXPECT_TRUE(parseIsoInstant(iso, at)) << iso;
        return at;
    };
    // germanDateText takes the date as written, without shifting it, while the local forms add the
    // offset: 23:30 UTC on 31 December becomes 00:30 on 1 January. Seconds are dropped, not
    // rounded, so 22:59:59 UTC reads 23:59. That case also lies before 1970 and so has a negative
    // count of microseconds.
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"calendar date", germanDateText("2026-12-19"), "19.12.2026"},
        {"date of a date-time as written", germanDateText("2026-02-01T10:00:00Z"), "01.02.2026"},
        {"no date stays", germanDateText("offen"), "offen"},
        {"date with trailing text stays", germanDateText("2026-12-19x"), "2026-12-19x"},
        {"local date with leading zeros", germanLocalDateText(instant("2027-03-07T09:00:00Z")), "07.03.2027"},
        {"local date after midnight", germanLocalDateText(instant("2026-12-31T23:30:00Z")), "01.01.2027"},
        {"local time", germanDateTimeText("2026-12-19T12:02:30.860Z"), "19.12.2026, 13:02 Uhr"},
        {"local time over new year", germanDateTimeText("2026-12-31T23:30:00Z"), "01.01.2027, 00:30 Uhr"},
        {"no instant stays", germanDateTimeText("gestern"), "gestern"},
        {"stored instant as local time", germanDateOrTimeText("2026-12-19T12:02:30Z"), "19.12.2026, 13:02 Uhr"},
        {"stored date as date", germanDateOrTimeText("2026-12-19"), "19.12.2026"},
        {"stored text stays", germanDateOrTimeText("unbekannt"), "unbekannt"},
        {"instant before 1970", germanDateTimeText(instant("1969-12-31T22:59:59Z")), "31.12.1969, 23:59 Uhr"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

namespace {

// The clock text of the system clock under every machine zone: the same
// German time each time.
TEST(FigureText, ClockTextIsGermanTimeInEveryMachineZone) {
    const auto instant = [](const char* iso) {
        std::int64_t at = 0;
        EXPECT_TRUE(parseIsoInstant(iso, at)) << iso;
        return at;
    };
    // 18:47 at -04:00 is 22:47 UTC, hence 00:47 in German summer time. A text without a zone is
    // taken as German time already and keeps its 22:47. At 01:30 UTC on 26 October 2025 the change
    // of 01:00 UTC has passed, so one hour is added, giving 02:30 and not 03:30.
    const struct Case {
        const char* name;
        // A function rather than a finished text, so that it runs inside the loop, after the
        // machine's zone has been set. A text computed with the table would be the same string on
        // each pass and test nothing about the zone.
        std::function<std::string()> text;
        const char* expected;
    } cases[] = {
        {"summer evening in UTC", [] { return germanDateTimeText("2025-07-14T22:47:00Z"); }, "15.07.2025, 00:47 Uhr"},
        {"winter", [] { return germanDateTimeText("2025-01-14T22:47:00.5Z"); }, "14.01.2025, 23:47 Uhr"},
        {"offset of another zone", [] { return germanDateTimeText("2025-07-14T18:47:00-04:00"); },
         "15.07.2025, 00:47 Uhr"},
        {"no zone is German time", [] { return germanDateTimeText("2025-07-14T22:47"); }, "14.07.2025, 22:47 Uhr"},
        {"hour after the autumn change", [] { return germanDateTimeText("2025-10-26T01:30:00Z"); },
         "26.10.2025, 02:30 Uhr"},
        {"export time stamp", [] { return germanTimestampText("2025-07-14T22:47:00Z"); }, "15.07.2025, 00:47 Uhr"},
        {"stored instant", [] { return germanDateOrTimeText("2025-07-14T22:47:00Z"); }, "15.07.2025, 00:47 Uhr"},
        {"instant", [&] { return germanDateTimeText(instant("2025-07-14T22:47:00Z")); }, "15.07.2025, 00:47 Uhr"},
        {"date of an instant", [&] { return germanLocalDateText(instant("2025-07-14T22:47:00Z")); }, "15.07.2025"},
    };
    for (const char* zone : testing_support::kMachineZones) {
        // Lives for one pass of the loop, so each zone is in force for the full set of cases. No
        // ScopedClock is used here, which leaves the offset to the system clock.
        const testing_support::ScopedZone machine(zone);
        for (const Case& c : cases) EXPECT_EQ(c.text(), c.expected) << c.name << " in " << zone;
    }
}

}  // namespace
