#include <gtest/gtest.h>

#include <cmath>

#include "consumption/load_profile_csv.hpp"
#include "consumption/measured_load_profile.hpp"
#include "consumption_fixtures.hpp"
#include "consumption/german_number_input.hpp"
#include "document/clock.hpp"
#include "document/number_digits.hpp"
#include "forms/number_field_state.hpp"

namespace vantero {
namespace {

using testing_fixtures::CsvLine;
using testing_fixtures::failureOf;
using testing_fixtures::joinCsv;
using testing_fixtures::yearLines;

std::string constantValue(std::size_t, int) { return "1"; }

// Gives the refusal sentence, or an empty text when the file was read, so comparing with "" means
// acceptance.
std::string parseFailure(const std::string& text) {
    return failureOf([&] { parseLoadProfileCsv(text); });
}

// 0,1 … 0,9 kWh cycling, written with a decimal comma.
std::string cyclingValue(std::size_t index, int) { return "0," + std::to_string(index % 9 + 1); }

TEST(LoadProfileCsv, ReadsAnHourlyYear) {
    const std::string text = joinCsv("Zeitstempel;kWh", yearLines(2025, 60, cyclingValue));
    const Json record = parseLoadProfileCsv(text);
    EXPECT_EQ(writeJson(jsonAt(record, "source")), "\"CSV-Import\"");
    EXPECT_TRUE(numberIs(jsonAt(record, "year"), 2025));
    EXPECT_TRUE(numberIs(jsonAt(record, "intervalMinutes"), 60));
    EXPECT_TRUE(textIs(jsonAt(record, "timeBasis"), "local-normalized"));
    EXPECT_TRUE(textIs(jsonAt(record, "unit"), "kwh"));
    EXPECT_FALSE(record.contains("intervalKwh"));
    const Json& hourly = jsonAt(record, "hourlyKwh");
    ASSERT_EQ(hourly.size(), 8760u);
    EXPECT_DOUBLE_EQ(hourly[0].get<double>(), 0.1);
    // The last index is 8759 and 8759 % 9 is 2, so the expected reading is 0,3. Checking both ends
    // shows that no hour was shifted or lost.
    EXPECT_DOUBLE_EQ(hourly[8759].get<double>(), (8759 % 9 + 1) / 10.0);
    EXPECT_NEAR(readNumber(jsonAt(record, "originalKwh")), sumMeasuredHourlyKwh(record), 1e-9);
    const std::string keys = [&] {
        std::string k;
        for (const auto& item : record.items()) k += item.key() + ",";
        return k;
    }();
    // The keys are not in alphabetical order, so this fixes the order in which the parser inserts
    // them. An hourly file has no intervalKwh.
    EXPECT_EQ(keys, "source,year,intervalMinutes,timeBasis,unit,originalKwh,hourlyKwh,");
    EXPECT_EQ(writeJson(jsonAt(parseLoadProfileCsv(text, "Netzportal"), "source")), "\"Netzportal\"");
}

TEST(LoadProfileCsv, LeapYearDropsTheTwentyNinthOfFebruary) {
    // 2024: 8,784 data lines; 29 February holds 5 kWh per hour, every other hour 1.
    const std::int64_t leapStart = daysFromCivil(2024, 2, 29) * 1440;
    std::vector<CsvLine> lines = yearLines(2024, 60, constantValue);
    ASSERT_EQ(lines.size(), 8784u);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::int64_t minute = daysFromCivil(2024, 1, 1) * 1440 + static_cast<std::int64_t>(k) * 60;
        // The different values make each part traceable: a 5 in the result would mean that a leap
        // day hour was kept, and the 2 marks the hour that has to follow 28 February directly.
        if (minute >= leapStart && minute < leapStart + 1440) lines[k].value = "5";
        if (minute == leapStart + 1440) lines[k].value = "2";  // 1 March 00:00
    }
    const Json record = parseLoadProfileCsv(joinCsv("Zeitstempel;kWh", lines));
    const Json& hourly = jsonAt(record, "hourlyKwh");
    ASSERT_EQ(hourly.size(), 8760u);
    EXPECT_DOUBLE_EQ(hourly[59 * 24].get<double>(), 2.0);   // 1 March is day 59 of the 365-day year
    EXPECT_DOUBLE_EQ(hourly[59 * 24 - 1].get<double>(), 1.0);
    // 8,759 hours of 1 kWh plus the marked hour of 2 kWh give 8,761.
    EXPECT_DOUBLE_EQ(sumMeasuredHourlyKwh(record), 8761.0);
    // The original sum still includes the dropped day, 24 × 5 = 120 kWh more, so it differs from
    // the hourly sum in a leap year.
    EXPECT_DOUBLE_EQ(readNumber(jsonAt(record, "originalKwh")), 8761.0 + 24 * 5);
}

TEST(LoadProfileCsv, QuarterHourPowerBecomesEnergy) {
    // kW averages: 4 kW over a quarter hour is 1 kWh; a leap year has 35,136 lines.
    const std::string text = joinCsv("Zeitstempel;kW", yearLines(2024, 15, [](std::size_t k, int) {
                                         return k % 4 == 0 ? std::string("4") : std::string("2");
                                     }));
    const Json record = parseLoadProfileCsv(text);
    EXPECT_TRUE(textIs(jsonAt(record, "unit"), "kw"));
    EXPECT_TRUE(numberIs(jsonAt(record, "intervalMinutes"), 15));
    const Json& quarters = jsonAt(record, "intervalKwh");
    // 365 days of 96 quarter hours remain once 29 February is dropped.
    ASSERT_EQ(quarters.size(), 35040u);
    EXPECT_DOUBLE_EQ(quarters[0].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(quarters[1].get<double>(), 0.5);
    // One quarter of 1 kWh and three of 0.5 kWh add up to 2.5 kWh for the hour.
    EXPECT_DOUBLE_EQ(jsonAt(record, "hourlyKwh")[0].get<double>(), 2.5);
    EXPECT_DOUBLE_EQ(sumMeasuredHourlyKwh(record), 2.5 * 8760);
    EXPECT_DOUBLE_EQ(readNumber(jsonAt(record, "originalKwh")), 2.5 * 8784);
}

// Sums keep the decimals of the readings: the stored figures are the ones a
// person adds up, so a field that shows them and is read again changes nothing.
TEST(LoadProfileCsv, SumsKeepTheDecimalsOfTheReadings) {
    struct Case {
        const char* name;
        const char* unit;
        int minutes;
        std::string (*value)(std::size_t, int);
    };
    const auto kwh = [](std::size_t k, int) { return std::string(k % 3 == 0 ? "0,089" : k % 3 == 1 ? "0,357" : "1,1"); };
    const auto kw = [](std::size_t k, int) { return std::string(k % 2 == 0 ? "1,3" : "0,7"); };
    // The unary plus turns each lambda, which captures nothing, into the plain function pointer
    // that the struct holds.
    const Case cases[] = {
        {"kWh per quarter hour", "kWh", 15, +kwh},
        {"kW per quarter hour", "kW", 15, +kw},
        {"kWh per hour", "kWh", 60, +kwh},
    };
    for (const Case& c : cases) {
        const std::vector<CsvLine> lines = yearLines(2025, c.minutes, c.value);
        const Json record = parseLoadProfileCsv(joinCsv(std::string("Zeitstempel;") + c.unit, lines));
        // The exact sum in 1/100000 kWh: readings have three decimals, a quarter hour of kW two more.
        std::int64_t exact = 0;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string& v = lines[k].value;
            // Each reading is counted as a whole number of 1/100000 kWh. For kW the quarter hour
            // is already applied: 1,3 kW × 0.25 h = 0.325 kWh, which is 32,500 units.
            const std::int64_t units = v == "0,089" ? 8900 : v == "0,357" ? 35700 : v == "1,1" ? 110000
                                       : v == "1,3" ? 32500 : 17500;
            exact += units;
        }
        const double sum = sumMeasuredHourlyKwh(record);
        // Compared for exact equality on purpose: adding thousands of binary fractions one by one
        // can drift in the last digits, and a tolerance would hide that. The integer sum is
        // rounded just once, by the division.
        EXPECT_EQ(sum, static_cast<double>(exact) / 100000.0) << c.name;
        EXPECT_EQ(readNumber(jsonAt(record, "originalKwh")), sum) << c.name;
        for (const Json& hour : jsonAt(record, "hourlyKwh")) {
            ASSERT_LE(writtenDecimals(hour.get<double>()), 5) << c.name;
        }
        const Json project = applyMeasuredLoadProfile(parseJson(R"({"consumption":{"profile":"H0"}})"), record);
        const Json& annual = jsonAt(jsonAt(project, "consumption"), "annualKwh");
        EXPECT_EQ(annual.get<double>(), sum) << c.name;
        // Read again from the field's text, the figure stays what it was.
        const std::string shown = numberFieldDisplayText(annual, true);
        // Display and parsing must be inverse for this figure, otherwise opening and leaving the
        // field would change the annual consumption.
        EXPECT_EQ(parseGermanNumber(shown), std::optional<double>(sum)) << c.name << ": " << shown;
    }
}

TEST(LoadProfileCsv, CommaSeparatorAndLineEnds) {
    std::vector<CsvLine> lines = yearLines(2025, 60, [](std::size_t, int) { return std::string("1.5"); });
    // A blank instead of the T and seconds of 00 are both accepted in a stamp.
    lines[0].stamp = "2025-01-01 00:00";
    lines[1].stamp = "2025-01-01T01:00:00";
    const Json record = parseLoadProfileCsv(joinCsv("Timestamp,kWh", lines, ','));
    EXPECT_DOUBLE_EQ(jsonAt(record, "hourlyKwh")[0].get<double>(), 1.5);

    lines[5].value = "1,5";
    EXPECT_EQ(parseFailure(joinCsv("Timestamp,kWh", lines, ',')), "Zeile 7: genau zwei Spalten erforderlich.");

    // CR LF, lone CR, a byte order mark (also misread as ï»¿), quotes and blank lines.
    std::vector<CsvLine> quoted = yearLines(2025, 60, constantValue);
    for (CsvLine& line : quoted) {
        line.stamp = "\"" + line.stamp + "\"";
        line.value = "\"" + line.value + "\"";
    }
    for (const char* bom : {"\xEF\xBB\xBF", "\xC3\xAF\xC2\xBB\xC2\xBF"}) {
        // The third line end puts two lines of blanks and a tab after each reading; the sum of
        // 8,760 shows that they are skipped and no reading is lost.
        for (const char* end : {"\r\n", "\r", "\n \n\t\n"}) {
            const std::string text = std::string(bom) + joinCsv("\"Zeitstempel\";\"KWH\"", quoted, ';', end);
            EXPECT_DOUBLE_EQ(sumMeasuredHourlyKwh(parseLoadProfileCsv(text)), 8760.0);
        }
    }
}

TEST(LoadProfileCsv, NumbersAreReadTheGermanWay) {
    // A point together with a decimal comma, as in "1.500,0", can only separate thousands, so it
    // is accepted.
    for (const char* accepted : {"1500", "1.500,0", "1 500", "1,5", "0"}) {
        std::vector<CsvLine> lines = yearLines(2025, 60, constantValue);
        lines[10].value = accepted;
        EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", lines)), "") << accepted;
    }
    std::vector<CsvLine> lines = yearLines(2025, 60, constantValue);
    // On its own, "1.500" could mean 1500 or 1.5. It is refused with a hint instead of being read
    // one way, which could be wrong by a factor of 1,000.
    lines[10].value = "1.500";
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", lines)),
              "Zeile 12: nichtnegative eindeutige Zahl erforderlich. Mehrdeutiger Punkt: Tausender mit Leerzeichen "
              "(9 000), Dezimalstellen mit Komma (9,000).");
    for (const char* refused : {"-1", "abc", "", "10000000,5"}) {
        lines[10].value = refused;
        EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", lines)),
                  "Zeile 12: nichtnegative eindeutige Zahl erforderlich. Zahl eingeben, z. B. 1234,56 oder 1.234,56")
            << refused;
    }
}

TEST(LoadProfileCsv, RefusesAClockTimeExportWithDaylightSaving) {
    // 2025: 30 March 02:00 does not exist, 26 October 02:00 comes twice.
    const std::int64_t springGap = daysFromCivil(2025, 3, 30) * 1440 + 120;
    const std::int64_t autumnRepeat = daysFromCivil(2025, 10, 26) * 1440 + 120;
    std::vector<CsvLine> both, springOnly;
    // One list loses the spring hour and repeats the autumn hour, the other only loses the spring
    // hour. The first therefore has 8760 - 1 + 1 = 8760 lines, and its length alone would not give
    // the clock change away.
    for (const CsvLine& line : yearLines(2025, 60, constantValue)) {
        if (line.stamp == testing_fixtures::stampOf(springGap)) continue;
        both.push_back(line);
        springOnly.push_back(line);
        if (line.stamp == testing_fixtures::stampOf(autumnRepeat)) both.push_back(line);
    }
    ASSERT_EQ(both.size(), 8760u);
    // 30 March is day 88; its 03:00 is data line 88 × 24 + 2 (02:00 missing), line number + 2.
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", both)),
              "Zeile " + std::to_string(88 * 24 + 2 + 2) +
                  ": Lücke, doppelte Zeit oder ungeordnetes Intervall. Zeitumstellung explizit aufbereiten.");
    // With 8,759 lines the minimum count is reported although there is a gap as well, so the count
    // is tested before the order of the stamps.
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", springOnly)),
              "Ein vollständiges Jahr mit mindestens 8.760 Werten ist erforderlich.");

    std::vector<CsvLine> duplicate = yearLines(2025, 60, constantValue);
    duplicate[500].stamp = duplicate[499].stamp;
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", duplicate)),
              "Zeile 502: Lücke, doppelte Zeit oder ungeordnetes Intervall. Zeitumstellung explizit aufbereiten.");
}

TEST(LoadProfileCsv, BlankLinesDoNotShiftLineNumbers) {
    std::vector<CsvLine> lines = yearLines(2025, 60, constantValue);
    lines[100].value = "x";
    std::string text = "Zeitstempel;kWh\n\n   \n";
    for (std::size_t k = 0; k < lines.size(); ++k) {
        text += lines[k].stamp + ";" + lines[k].value + "\n";
        if (k % 10 == 0) text += "\r\n \t\r\n";
    }
    EXPECT_EQ(parseFailure(text),
              "Zeile 102: nichtnegative eindeutige Zahl erforderlich. Zahl eingeben, z. B. 1234,56 oder 1.234,56");
}

TEST(LoadProfileCsv, StartYearAndInterval) {
    std::vector<CsvLine> late = yearLines(2025, 60, constantValue);
    late.erase(late.begin());
    // The extra hour keeps the count at 8,760, so the start is what gets refused and not the
    // length.
    late.push_back({"2026-01-01T00:00", "1"});
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", late)), "Lastgang muss am 1. Januar um 00:00 beginnen.");
    // This year does start on 1 January at 00:00; it is refused for the year itself, with the same
    // sentence.
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", yearLines(1999, 60, constantValue))),
              "Lastgang muss am 1. Januar um 00:00 beginnen.");
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", yearLines(2025, 30, constantValue))),
              "Nur Intervalle von 15 oder 60 Minuten werden unterstützt.");
}

TEST(LoadProfileCsv, RefusesAnIncompleteYear) {
    std::vector<CsvLine> hourly = yearLines(2025, 60, constantValue);
    hourly.pop_back();
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", hourly)),
              "Ein vollständiges Jahr mit mindestens 8.760 Werten ist erforderlich.");

    std::vector<CsvLine> quarters = yearLines(2025, 15, constantValue);
    // 35,039 readings are far above the general minimum of 8,760, so the count expected for this
    // year and interval has to catch the missing one.
    quarters.pop_back();
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", quarters)),
              "Unvollständiges Jahr: 35.040 Intervalle erwartet, 35.039 erhalten.");
    // The first line restores the full year and the second adds one interval of the next, which
    // gives a sentence of its own.
    quarters.push_back({"2025-12-31T23:45", "1"});
    quarters.push_back({"2026-01-01T00:00", "1"});
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", quarters)),
              "Lastgang reicht über das Jahr 2025 hinaus: 35.040 Intervalle erwartet, 35.041 erhalten.");

    // 2024 hourly has 8,784 intervals: a 2025-sized file is too short.
    std::vector<CsvLine> leap = yearLines(2024, 60, constantValue);
    leap.resize(8760);
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", leap)),
              "Unvollständiges Jahr: 8.784 Intervalle erwartet, 8.760 erhalten.");
}

TEST(LoadProfileCsv, TimeStampsMustBeLocalIntervalStarts) {
    // Seconds other than 00, fractions of a second, time zones, missing leading zeros, a double
    // blank and slashes are refused by form, before the date is looked at.
    const char* const forms[] = {"2025-01-01T01:00:30", "2025-01-01T01:00:00.000", "2025-01-01T01:00Z",
                                 "2025-01-01T01:00+01:00", "2025-1-01T01:00", "2025-01-01  01:00",
                                 "2025/01/01T01:00", "2025-01-01T1:00"};
    for (const char* stamp : forms) {
        std::vector<CsvLine> lines = yearLines(2025, 60, constantValue);
        lines[1].stamp = stamp;
        EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", lines)),
                  "Zeile 3: lokale Intervallanfangszeit JJJJ-MM-TTThh:mm ohne Zeitzone erforderlich.")
            << stamp;
    }
    // These have the right form but name no real time: 2025 is not a leap year, and hour 24,
    // minute 60 and month 0 do not exist.
    for (const char* stamp : {"2025-02-30T00:00", "2025-01-01T24:00", "2025-01-01T00:60", "2025-13-01T00:00",
                              "2025-02-29T00:00", "2025-00-10T00:00"}) {
        std::vector<CsvLine> lines = yearLines(2025, 60, constantValue);
        lines[1].stamp = stamp;
        EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", lines)), "Zeile 3: ungültiges Datum.") << stamp;
    }
}

TEST(LoadProfileCsv, HeaderSizeAndValues) {
    const std::vector<CsvLine> lines = yearLines(2025, 60, constantValue);
    for (const char* header : {"Zeit;kWh", "Zeitstempel;Wh", "Zeitstempel;kWh;Hinweis", "Zeitstempel"}) {
        EXPECT_EQ(parseFailure(joinCsv(header, lines)), "CSV-Kopf: Zeitstempel;kWh oder Zeitstempel;kW.") << header;
    }
    // Case and surrounding blanks in the header do not matter.
    EXPECT_EQ(parseFailure(joinCsv(" TIMESTAMP ; kw ", lines)), "");

    std::vector<CsvLine> three = lines;
    three[3].value = "1;2";
    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", three)), "Zeile 5: genau zwei Spalten erforderlich.");

    EXPECT_EQ(parseFailure(joinCsv("Zeitstempel;kWh", yearLines(2025, 60, [](std::size_t, int) {
                                       return std::string("0");
                                   }))),
              "Lastgang muss einen positiven Jahresverbrauch bis 10 GWh haben.");

    std::string big = joinCsv("Zeitstempel;kWh", lines);
    // Newlines are padding that adds no readings, which brings the text to exactly one character
    // over the limit. The generated year has to be shorter than the limit, or the unsigned
    // subtraction would wrap around.
    big.append(kMaxLoadProfileChars + 1 - big.size(), '\n');
    EXPECT_EQ(parseFailure(big), "Lastgangdatei zu groß (maximal 8 MB).");
    big.pop_back();  // exactly at the limit is read
    EXPECT_EQ(parseFailure(big), "");
    // The limit counts characters: 8 MiB of bytes in two-byte letters pass the size test.
    std::string wide = joinCsv("Zeitstempel;kWh", lines);
    while (wide.size() + 3 <= kMaxLoadProfileChars + 100) wide += "\xC3\xA4\n";
    // Each added line is three bytes but two characters, so the text exceeds the limit in bytes
    // only. The lines are no valid readings, hence the test just rules out the size sentence.
    EXPECT_NE(parseFailure(wide), "Lastgangdatei zu groß (maximal 8 MB).");
}

}  // namespace
}  // namespace vantero
