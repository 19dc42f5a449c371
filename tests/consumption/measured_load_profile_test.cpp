/*
 * Checks the validation of a measured yearly load record and the rounded sum of its hourly values.
 * The validation tests take a record from measuredRecord, change a field or two and compare what
 * check returns with the expected German sentence; an empty string means the record passed. Some
 * records break several rules at once, so the tests also pin which rule speaks first. The sum is
 * tested apart from validation and copes with entries that validation refuses.
 */
#include <gtest/gtest.h>

#include "consumption/measured_load_profile.hpp"
#include "consumption_fixtures.hpp"

namespace vantero {
namespace {

using testing_fixtures::failureOf;
using testing_fixtures::measuredRecord;

std::string check(const Json& record) {
    return failureOf([&] { validateMeasuredLoadProfile(record); });
}

TEST(MeasuredLoadProfile, ValidRecordsPass) {
    EXPECT_EQ(check(measuredRecord(false)), "");
    EXPECT_EQ(check(measuredRecord(true)), "");
    Json nullQuarters = measuredRecord(false);
    nullQuarters["intervalMinutes"] = 15;
    nullQuarters["intervalKwh"] = nullptr;  // counts as absent
    EXPECT_EQ(check(nullQuarters), "");
    // The source must be text of at most 300 characters, yet it may be empty; null is refused
    // further down.
    Json emptySource = measuredRecord(false);
    emptySource["source"] = "";
    EXPECT_EQ(check(emptySource), "");
    // 2100 is the upper end of the permitted years and still belongs to the range.
    Json lastYear = measuredRecord(false);
    lastYear["year"] = 2100;
    EXPECT_EQ(check(lastYear), "");
}

TEST(MeasuredLoadProfile, RefusesBrokenFieldsWithTheirSentences) {
    struct Case {
        const char* key;
        Json value;
        const char* sentence;
    };
    // The values sit just outside a rule or have the wrong type: 301 characters against a limit of
    // 300, the fractional year 2024.5, a yearly amount of 0 below the minimum of 0.001. The text
    // "8760" shows that numeric strings are not converted.
    const Case cases[] = {
        {"source", nullptr, "Lastgangquelle: Text mit höchstens 300 Zeichen erforderlich."},
        {"source", std::string(301, 'x'), "Lastgangquelle: Text mit höchstens 300 Zeichen erforderlich."},
        {"year", 2024.5, "Messjahr: gültige Zahl von 2000 bis 2100 erforderlich."},
        {"year", 1999, "Messjahr: gültige Zahl von 2000 bis 2100 erforderlich."},
        {"timeBasis", "utc", "Zeitbasis des Lastgangs unbekannt."},
        {"intervalMinutes", 30, "Messintervall ungültig."},
        {"unit", "kWh", "Messgröße ungültig."},
        {"originalKwh", 0, "Gemessener Jahresverbrauch: gültige Zahl von 0,001 bis 10.000.000 erforderlich."},
        {"originalKwh", "8760", "Gemessener Jahresverbrauch: gültige Zahl von 0,001 bis 10.000.000 erforderlich."},
        {"hourlyKwh", Json::array({1.0}), "Genau 8.760 Stundenwerte erforderlich."},
    };
    for (const Case& c : cases) {
        // A fresh record per case keeps the broken field of one case from hiding the sentence of
        // the next.
        Json record = measuredRecord(false);
        record[c.key] = c.value;
        EXPECT_EQ(check(record), c.sentence) << c.key;
    }
    EXPECT_EQ(check(Json::array()), "Gemessener Lastgang fehlt.");
    EXPECT_EQ(check(nullptr), "Gemessener Lastgang fehlt.");

    // 8,761 values: the count must match exactly, so one too many fails just like the single value
    // in the table above.
    Json longList = measuredRecord(false);
    longList["hourlyKwh"].push_back(1.0);
    EXPECT_EQ(check(longList), "Genau 8.760 Stundenwerte erforderlich.");
    Json textValue = measuredRecord(false);
    textValue["hourlyKwh"][4000] = "1";
    EXPECT_EQ(check(textValue), "Stundenverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich.");
    // Index 8759 is the last hour of the year, so this also shows that the value check reaches the
    // end of the list.
    Json negative = measuredRecord(false);
    negative["hourlyKwh"][8759] = -0.5;
    EXPECT_EQ(check(negative), "Stundenverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich.");
}

TEST(MeasuredLoadProfile, QuarterHoursMustMatchTheirHours) {
    // Quarter-hour values together with a 60-minute interval are refused with the count sentence,
    // although the list itself was not touched.
    Json hourlyOnly = measuredRecord(true);
    hourlyOnly["intervalMinutes"] = 60;
    EXPECT_EQ(check(hourlyOnly), "Genau 35.040 Viertelstundenwerte erforderlich.");
    Json shortList = measuredRecord(true);
    shortList["intervalKwh"].erase(shortList["intervalKwh"].size() - 1);
    EXPECT_EQ(check(shortList), "Genau 35.040 Viertelstundenwerte erforderlich.");

    // Quarters summing to 1.0: the tolerance is (1 + 1) × 1e-7.
    Json inside = measuredRecord(true);
    // The hour is off by 1.9e-7, just under the tolerance of about 2e-7; the 3e-7 used for the
    // outside record lies above it.
    inside["hourlyKwh"][10] = 1.00000019;
    // Raised above the hourly sum of about 8760.0000002, so that the comparison with the original
    // yearly amount cannot decide the result.
    inside["originalKwh"] = 8761.0;
    EXPECT_EQ(check(inside), "");
    Json outside = inside;
    outside["hourlyKwh"][10] = 1.0000003;
    EXPECT_EQ(check(outside), "Stunden- und Viertelstundenmengen widersprechen sich.");

    // A bad quarter of a later hour is reported only after the earlier
    // hours passed: the mismatch in hour 3 comes first.
    Json order = measuredRecord(true);
    // Hour 3 is made of quarters 12 to 15, which sum to 1.0 and now face 2.0. Quarter 400 belongs
    // to hour 100 (400 / 4), so it is reached later.
    order["hourlyKwh"][3] = 2.0;
    order["intervalKwh"][400] = "x";
    EXPECT_EQ(check(order), "Stunden- und Viertelstundenmengen widersprechen sich.");
    order["hourlyKwh"][3] = 1.0;
    EXPECT_EQ(check(order), "Intervallverbrauch: gültige Zahl von 0 bis 10.000.000 erforderlich.");
}

TEST(MeasuredLoadProfile, TotalsAreBounded) {
    Json zeros = measuredRecord(false);
    for (Json& v : zeros["hourlyKwh"]) v = 0.0;
    EXPECT_EQ(check(zeros), "Lastgang muss einen positiven Jahresverbrauch bis 10 GWh haben.");

    // 8,760 × 2,000 = 17,520,000 kWh. The original amount is put at its own maximum of 10,000,000,
    // so that field stays valid; the sum exceeds it too, yet the sentence about the 10 GWh bound
    // comes first.
    Json huge = measuredRecord(false);
    for (Json& v : huge["hourlyKwh"]) v = 2000.0;  // 17.52 GWh
    huge["originalKwh"] = 10000000.0;
    EXPECT_EQ(check(huge), "Lastgang muss einen positiven Jahresverbrauch bis 10 GWh haben.");

    // The hourly sum of 8,760 may exceed the original amount by a small margin: 0.0005 kWh too
    // much passes, 0.002 is refused.
    Json slightlyAbove = measuredRecord(false);
    slightlyAbove["originalKwh"] = 8760.0 - 0.0005;
    EXPECT_EQ(check(slightlyAbove), "");
    slightlyAbove["originalKwh"] = 8760.0 - 0.002;
    EXPECT_EQ(check(slightlyAbove), "Stundenwerte übersteigen die Original-Jahresmenge.");
}

TEST(MeasuredLoadProfile, SumsInListOrderCountingNonNumbersAsZero) {
    Json record = measuredRecord(false);
    EXPECT_DOUBLE_EQ(sumMeasuredHourlyKwh(record), 8760.0);
    // Text and null each remove one hour of 1.0 from the sum, hence 8,758. The function does not
    // throw here, so it can be called on a record that has not been validated.
    record["hourlyKwh"][0] = "viel";
    record["hourlyKwh"][1] = nullptr;
    EXPECT_DOUBLE_EQ(sumMeasuredHourlyKwh(record), 8758.0);
}

TEST(MeasuredLoadProfile, SumIsRoundedAtTheDecimalsOfItsEntries) {
    struct Case {
        const char* name;
        double entry;      // every hour
        double lastEntry;  // the last hour
        double sum;
    };
    // The finest entry sets the decimals: 8,759 × 0.5 + 0.0625 = 4,379.5625 keeps four places
    // because of a single hour. 0.1 + 0.2 is slightly more than 0.3 in binary, and the limit of
    // nine decimals removes that rest, giving 8,760 × 0.3 = 2,628.
    const Case cases[] = {
        {"tenths", 0.1, 0.1, 876.0},
        {"thousandths", 1.357, 0.001, 11885.964},
        {"one finer entry", 0.5, 0.0625, 4379.5625},
        {"binary rests stop at nine decimals", 0.1 + 0.2, 0.3, 2628.0},
        {"large whole", 1141.0, 1141.0, 9995160.0},
        {"large entries", 2500000.5, 2500000.5, 21900004380.0},
    };
    for (const Case& c : cases) {
        Json record = measuredRecord(false);
        for (Json& hour : record["hourlyKwh"]) hour = c.entry;
        record["hourlyKwh"][8759] = c.lastEntry;
        // EXPECT_EQ demands the identical double, whereas EXPECT_DOUBLE_EQ would let a rest of a
        // few units in the last place through.
        EXPECT_EQ(sumMeasuredHourlyKwh(record), c.sum) << c.name;
    }
}

}  // namespace
}  // namespace vantero
