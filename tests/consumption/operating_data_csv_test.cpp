/*
 * Checks the reader that turns semicolon-separated meter readings into a JSON record with version,
 * source, interval length and rows. Accepted texts are compared cell by cell, refused ones by the
 * sentence that sentenceOf catches from the reader. The texts are put together from a correct
 * header and a few rows, so a refusal can be traced to one deviation. A generated year of quarter
 * hours covers the upper row limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "consumption/operating_data_csv.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Header line including its line feed; kOperatingDataHeader comes without one, so tests that use
// the constant add their own ending.
const std::string kHead = "Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2\n";

// The argument order differs from the reader's: minutes come before source here, since most
// callers vary the interval and keep the default source.
std::string failure(const std::string& text, int minutes = 60, const std::string& source = "Zähler WR-1") {
    return sentenceOf([&] { parseOperatingDataCsv(text, source, minutes); });
}

TEST(OperatingDataCsv, ReadsRowsWithBomLineEndsAndEmptyCells) {
    // Mixes the three line endings CR LF, lone CR and lone LF in one text and adds a line of
    // blanks, which must not become a row. In 1.234,5 the point groups thousands and the comma is
    // the decimal sign, giving 1234.5.
    const std::string text = "\xEF\xBB\xBF" + std::string(kOperatingDataHeader) +
                             "\r\n2025-06-01T13:00;1,25;0,1;;650;700\r\n   \r\n2025-06-01T12:00;2;;0,5;;\r"
                             "2025-06-01T14:00;1.234,5;;;;\n";
    const Json record = parseOperatingDataCsv(text, "Zähler WR-1", 60);
    EXPECT_EQ(record["version"], 1);
    EXPECT_EQ(record["minutes"], 60);
    EXPECT_EQ(record["source"], "Zähler WR-1");
    // ASSERT ends the test on a wrong count, because the lines below index rows 0 to 2.
    ASSERT_EQ(record["rows"].size(), 3u);
    const Json& first = record["rows"][0];
    EXPECT_EQ(first["time"], "2025-06-01T13:00");
    EXPECT_DOUBLE_EQ(first["pv"].get<double>(), 1.25);
    EXPECT_DOUBLE_EQ(first["imp"].get<double>(), 0.1);
    // An empty cell becomes null and not 0, so a missing reading stays distinguishable from a
    // measured zero.
    EXPECT_TRUE(first["feed"].is_null());
    EXPECT_DOUBLE_EQ(first["poa"].get<double>(), 650.0);
    EXPECT_DOUBLE_EQ(first["referencePoa"].get<double>(), 700.0);
    // Lines may come in any order; they stay in file order.
    EXPECT_EQ(record["rows"][1]["time"], "2025-06-01T12:00");
    EXPECT_TRUE(record["rows"][1]["poa"].is_null());
    EXPECT_DOUBLE_EQ(record["rows"][2]["pv"].get<double>(), 1234.5);
}

TEST(OperatingDataCsv, MisreadByteOrderMarkIsDropped) {
    // These six bytes are what results when the three bytes of a UTF-8 byte order mark are read as
    // Latin-1 and encoded as UTF-8 again. Left in place, they would make the header comparison
    // fail.
    const std::string text = "\xC3\xAF\xC2\xBB\xC2\xBF" + kHead + "2025-01-01T00:00;0;;;;\n";
    EXPECT_EQ(parseOperatingDataCsv(text, "Zähler", 60)["rows"].size(), 1u);
}

TEST(OperatingDataCsv, RefusesBrokenFilesWithTheirSentence) {
    struct Case {
        const char* name;
        std::string text;
        int minutes;
        std::string expected;
    };
    // Spells the columns out instead of using kOperatingDataHeader, so changing the constant alone
    // makes the header cases fail.
    const std::string header = "CSV-Kopf: Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2";
    // Time stamps pass two stages. Seconds, a zone or a trailing blank break the form; 24:00, 31
    // April or a minute off the interval grid fit the form but are refused as times. The duplicate
    // case has another row between the equal stamps, so comparing neighbours would not be enough.
    // A PV cell holding a blank counts as missing, and 1.234 is refused because it could mean 1234
    // or a fraction.
    const Case cases[] = {
        {"interval", kHead + "2025-01-01T00:00;1;;;;\n", 30, "Messintervall 15 oder 60 Minuten wählen."},
        {"empty file", "", 60, header},
        {"header trailing semicolon", std::string(kOperatingDataHeader) + ";\n2025-01-01T00:00;1;;;;\n", 60, header},
        {"header other case", "zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2\n", 60,
         header},
        {"header with blank", " " + kHead, 60, header},
        {"five cells", kHead + "2025-01-01T00:00;1;;;\n", 60, "Betriebsdaten benötigen sechs Spalten."},
        {"seven cells", kHead + "2025-01-01T00:00;1;;;;;\n", 60, "Betriebsdaten benötigen sechs Spalten."},
        {"trailing blank in stamp", kHead + "2025-01-01T00:00 ;1;;;;\n", 60,
         "Lokale normalisierte Intervallanfangszeit JJJJ-MM-TTThh:mm erforderlich."},
        {"seconds", kHead + "2025-01-01T00:00:00;1;;;;\n", 60,
         "Lokale normalisierte Intervallanfangszeit JJJJ-MM-TTThh:mm erforderlich."},
        {"zone", kHead + "2025-01-01T00:00Z;1;;;;\n", 60,
         "Lokale normalisierte Intervallanfangszeit JJJJ-MM-TTThh:mm erforderlich."},
        {"minute 10 in 15-minute file", kHead + "2025-01-01T00:10;1;;;;\n", 15, "Messzeit ungültig."},
        {"minute 15 in hourly file", kHead + "2025-01-01T00:15;1;;;;\n", 60, "Messzeit ungültig."},
        {"31 April", kHead + "2025-04-31T00:00;1;;;;\n", 60, "Messzeit ungültig."},
        {"29 February 2025", kHead + "2025-02-29T00:00;1;;;;\n", 60, "Messzeit ungültig."},
        {"hour 24", kHead + "2025-01-01T24:00;1;;;;\n", 60, "Messzeit ungültig."},
        {"second year", kHead + "2025-12-31T23:00;1;;;;\n2026-01-01T00:00;1;;;;\n", 60,
         "Ein Messjahr ohne doppelte Zeiten erforderlich."},
        {"duplicate", kHead + "2025-03-01T10:00;1;;;;\n2025-03-01T11:00;1;;;;\n2025-03-01T10:00;1;;;;\n", 60,
         "Ein Messjahr ohne doppelte Zeiten erforderlich."},
        {"unreadable value", kHead + "2025-01-01T00:00;abc;;;;\n", 60, "Ungültiger Messwert."},
        {"ambiguous point", kHead + "2025-01-01T00:00;1;1.234;;;\n", 60, "Ungültiger Messwert."},
        {"pv missing", kHead + "2025-01-01T00:00; ;1;;;\n", 60, "PV-Erzeugung je Intervall ist erforderlich."},
        {"negative", kHead + "2025-01-01T00:00;-1;;;;\n", 60,
         "Messwert: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"too large", kHead + "2025-01-01T00:00;1;;;200000000;1\n", 60,
         "Messwert: gültige Zahl von 0 bis 100.000.000 erforderlich."},
        {"lone poa", kHead + "2025-01-01T00:00;1;;;500;\n", 60,
         "Wettervergleich benötigt Ist- und Referenz-POA gemeinsam."},
        {"lone reference", kHead + "2025-01-01T00:00;1;;;;500\n", 60,
         "Wettervergleich benötigt Ist- und Referenz-POA gemeinsam."},
        {"header only", kHead, 60, "1–35.136 Messintervalle erforderlich."},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(c.text, c.minutes), c.expected) << c.name;
}

TEST(OperatingDataCsv, BlankSourceIsRefusedByTheRecordRules) {
    // Header and row are valid, so the refusal comes from the source alone: two blanks do not
    // count as documentation.
    EXPECT_EQ(failure(kHead + "2025-01-01T00:00;1;;;;\n", 60, "  "),
              "Messgeräte, Zeitraum, AC-Messpunkt und POA-Quellen dokumentieren.");
}

// A whole leap year of quarter hours has 35,136 intervals: exactly the limit.
std::string quarterHourYear(int year, int extraRows) {
    std::string text = kHead;
    // Divisibility by 4 is enough for the years 1901 to 2099; the tests use 2024.
    int days = (year % 4 == 0) ? 366 : 365;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 1, day = 1;
    char stamp[64];
    for (int d = 0; d < days; ++d) {
        // q counts the quarter hours of a day: q = 53 gives hour 53 / 4 = 13 and minute (53 % 4) ×
        // 15 = 15.
        for (int q = 0; q < 96; ++q) {
            std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d;0,1;;;;\n", year, month, day, q / 4,
                          (q % 4) * 15);
            text += stamp;
        }
        // February has 28 days in the table and gets its 29th here. The length is read before the
        // month advances, so the index stays within the table even on 31 December, after which
        // month becomes 13 and is not used again.
        const int length = month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
        if (++day > length) {
            day = 1;
            ++month;
        }
    }
    // Rows beyond the limit: the reader stops at the first of them.
    for (int i = 0; i < extraRows; ++i) text += "not a row at all\n";
    return text;
}

TEST(OperatingDataCsv, AcceptsTheLimitAndStopsAtTheFirstRowBeyondIt) {
    // 366 days × 96 quarters = 35,136 rows, which must still be accepted.
    EXPECT_EQ(parseOperatingDataCsv(quarterHourYear(2024, 0), "Zähler", 15)["rows"].size(), 35136u);
    // The extra line is malformed; the count refusal comes first, before any cell is read.
    EXPECT_EQ(failure(quarterHourYear(2024, 1), 15), "1–35.136 Messintervalle erforderlich.");
}

}  // namespace
}  // namespace vantero
