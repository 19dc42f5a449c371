// The hourly market profile file: hour labels, writing, reading and every
// refusal of the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/format_failure.hpp"
#include "parks/market_profile_csv.hpp"
#include "parks/park_structure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

const std::string kHeader = "timestamp_cet,price_ct_kwh,export_limit_kw";
// One sentence answers both a wrong header and a wrong number of rows, so the cases with a row too
// many or too few expect it as well.
const std::string kHeaderMessage = "Kopfzeile der Vorlage erforderlich: „timestamp_cet,price_ct_kwh,export_limit_kw“ (die Spaltennamen der Datei), dazu 8.760 Stundenzeilen.";

std::string hourMessage(int line) {
    return "Markt-CSV: fehlende, doppelte oder verschobene Stunde in Zeile " + std::to_string(line) +
           ". Zeitbasis durchgehend MEZ.";
}

// Keeps empty pieces: empty text gives one empty line, and a final newline gives an extra empty
// element. The line counts below therefore also show whether the text ends in a newline.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return lines;
        start = end + 1;
    }
}

// Puts newlines only between lines, so it exactly undoes splitLines and adds none at the end.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

// A profile of 2025 with a price and a limit for every hour.
Json filledProfile() {
    Json profile = defaultParkMarketProfile();
    for (int h = 0; h < 8760; ++h) {
        // Steps of 0.125 are exact in binary, so prices survive the trip through text unchanged.
        // They run from -5.25 to 6.75 (remainder 96), which covers negative prices and stays
        // inside the reader's range.
        profile["pricesCt"].push_back(-5.25 + 0.125 * (h % 97));
        // Both branches share the type double, so the 0 is stored as 0.0 and is written that way.
        profile["exportLimitsKw"].push_back(h % 24 < 6 ? 0 : 750.5);
    }
    return profile;
}

TEST(MarketProfileCsv, HourLabelsOnTheFixedClock) {
    const std::vector<std::string> lines = splitLines(writeMarketProfileCsv(defaultParkMarketProfile(), true));
    // 8,760 hours plus the header; a newline after the last row would make it 8,762.
    ASSERT_EQ(lines.size(), 8761u);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines[1], "2025-01-01T00:00,,");
    // Line 2116 is the hour of the spring clock change, still 02:00.
    EXPECT_EQ(lines[2115], "2025-03-30T02:00,,");
    // The next label follows directly, so no hour is skipped or repeated at the clock change.
    EXPECT_EQ(lines[2116], "2025-03-30T03:00,,");
    EXPECT_EQ(lines[8760], "2025-12-31T23:00,,");
    // Hours count from 0: 8759 is 364 * 24 + 23, the last hour of a 365-day year.
    EXPECT_EQ(marketHourLabel(2026, 8759), "2026-12-31T23:00");
    EXPECT_EQ(marketProfileFileName(defaultParkMarketProfile()), "Marktprofil-MEZ-2025.csv");
    Json noYear = defaultParkMarketProfile();
    // A year stored as text is refused rather than converted.
    noYear["referenceYear"] = "2025";
    EXPECT_EQ(sentenceOf([&] { writeMarketProfileCsv(noYear, true); }), "Marktprofil: Referenzjahr fehlt.");
}

TEST(MarketProfileCsv, WrittenProfileReadsBack) {
    const Json profile = filledProfile();
    const std::string text = writeMarketProfileCsv(profile, false);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.substr(0, 3), "tim");  // no byte order mark
    EXPECT_EQ(splitLines(text)[1], "2025-01-01T00:00,-5.25,0.0");
    // Element 8 is hour 7: -5.25 + 7 * 0.125 = -4.375, and 7 is past the first six hours of the
    // day, so the limit is 750.5.
    EXPECT_EQ(splitLines(text)[8], "2025-01-01T07:00,-4.375,750.5");
    const Json empty = defaultParkMarketProfile();
    const Json read = readMarketProfileCsv(text, empty);
    EXPECT_EQ(read["pricesCt"], profile["pricesCt"]);
    // Limits are compared as numbers, and ASSERT stops at the first differing hour instead of
    // reporting thousands.
    for (std::size_t h = 0; h < 8760; ++h) {
        ASSERT_EQ(readNumber(read["exportLimitsKw"][h]), readNumber(profile["exportLimitsKw"][h])) << h;
    }
    // The given profile stays as it was.
    EXPECT_TRUE(empty["pricesCt"].empty());

    // Byte order marks, CR LF and a last empty line read like the plain file.
    std::string dressed = "\xEF\xBB\xBF";
    // The last row gets its CR LF too, so the extra one below forms a truly empty line.
    for (const std::string& line : splitLines(text)) dressed += line + "\r\n";
    dressed += "\r\n";
    EXPECT_EQ(readMarketProfileCsv(dressed, empty)["pricesCt"], profile["pricesCt"]);
}

TEST(MarketProfileCsv, RefusalsNameTheirLine) {
    const std::vector<std::string> good = splitLines(writeMarketProfileCsv(filledProfile(), false));
    const Json profile = defaultParkMarketProfile();
    // Each change damages a copy of a good file, and message is the full sentence expected for it.
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
        std::string message;
    };
    // The damaged element l[n] is line n + 1 in the message. A decimal comma yields four fields
    // and so fails as a bad hour line, not as a bad number. Inserting or removing a row changes
    // the row count and brings the header sentence. Well-formed numbers outside their range, such
    // as 1000.5 against a maximum of 1,000, get the sentence of the profile rule, which names no
    // line.
    const std::vector<Case> cases = {
        {"empty template", [](auto& l) { l = splitLines(writeMarketProfileCsv(defaultParkMarketProfile(), true)); },
         "Markt-CSV: Preis/Grenze in Zeile 2 ungültig."},
        {"summer time", [](auto& l) { l[2115] = "2025-03-30T03:00,1,1"; }, hourMessage(2116)},
        {"file for 2026", [](auto& l) { l[1] = "2026-01-01T00:00,1,1"; }, hourMessage(2)},
        {"decimal comma", [](auto& l) { l[9] = "2025-01-01T08:00,12,5,100"; }, hourMessage(10)},
        {"blank before label", [](auto& l) { l[3] = " 2025-01-01T02:00,1,1"; }, hourMessage(4)},
        {"two fields", [](auto& l) { l[3] = "2025-01-01T02:00,1"; }, hourMessage(4)},
        {"blank line between hours", [](auto& l) { l.insert(l.begin() + 5, ""); }, kHeaderMessage},
        {"semicolons", [](auto& l) { for (auto& line : l) for (char& c : line) if (c == ',') c = ';'; }, kHeaderMessage},
        {"missing hour", [](auto& l) { l.pop_back(); }, kHeaderMessage},
        {"other header", [](auto& l) { l[0] = "timestamp,price,limit"; }, kHeaderMessage},
        {"hex price", [](auto& l) { l[2] = "2025-01-01T01:00,0x10,1"; }, "Markt-CSV: Preis/Grenze in Zeile 3 ungültig."},
        {"inf price", [](auto& l) { l[2] = "2025-01-01T01:00,inf,1"; }, "Markt-CSV: Preis/Grenze in Zeile 3 ungültig."},
        {"nan limit", [](auto& l) { l[2] = "2025-01-01T01:00,1,nan"; }, "Markt-CSV: Preis/Grenze in Zeile 3 ungültig."},
        {"huge exponent", [](auto& l) { l[2] = "2025-01-01T01:00,1e999,1"; },
         "Markt-CSV: Preis/Grenze in Zeile 3 ungültig."},
        {"bare sign", [](auto& l) { l[2] = "2025-01-01T01:00,-,1"; }, "Markt-CSV: Preis/Grenze in Zeile 3 ungültig."},
        {"price out of range", [](auto& l) { l[7000] = marketHourLabel(2025, 6999) + ",1000.5,1"; },
         "Stündlicher Marktpreis: gültige Zahl von −1.000 bis 1.000 erforderlich."},
        {"negative limit", [](auto& l) { l[7] = "2025-01-01T06:00,1,-1"; },
         "Stündliche Einspeisegrenze: gültige Zahl von 0 bis 10.000 erforderlich."},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one change from leaking into the next.
        std::vector<std::string> lines = good;
        c.change(lines);
        EXPECT_EQ(sentenceOf([&] { readMarketProfileCsv(joinLines(lines), profile); }), c.message) << c.name;
    }
}

TEST(MarketProfileCsv, NumbersReadStrictlyButWithExponentAndBlanks) {
    std::vector<std::string> lines = splitLines(writeMarketProfileCsv(filledProfile(), false));
    // Blanks and tabs are accepted around numbers, although a blank before the label is refused
    // above. The fields read as 1000 and 0.25.
    lines[1] = "2025-01-01T00:00, 1e3 ,\t+2.5E-1 ";
    lines[2] = "2025-01-01T01:00,.5,7.";
    const Json read = readMarketProfileCsv(joinLines(lines), defaultParkMarketProfile());
    EXPECT_EQ(read["pricesCt"][0], Json(1000.0));
    EXPECT_EQ(read["exportLimitsKw"][0], Json(0.25));
    EXPECT_EQ(read["pricesCt"][1], Json(0.5));
    EXPECT_EQ(read["exportLimitsKw"][1], Json(7.0));
}

TEST(MarketProfileCsv, SizeAndProfileRulesComeFromTheReader) {
    const std::string text = writeMarketProfileCsv(filledProfile(), false);
    // 1048577 is 1024 * 1024 + 1, one byte over the limit. The text has no header either, so the
    // size must be checked first for this sentence to appear.
    EXPECT_EQ(sentenceOf([&] { readMarketProfileCsv(std::string(1048577, ' '), defaultParkMarketProfile()); }),
              "Markt-CSV höchstens 1 MiB.");
    // A correct file into a profile whose storage breaks its rules.
    Json broken = defaultParkMarketProfile();
    // Charging below 10 and discharging above 5 overlap; the reader checks the target profile's
    // own settings along with the file.
    broken["storage"]["chargeBelowCt"] = 10.0;
    broken["storage"]["dischargeAboveCt"] = 5.0;
    EXPECT_EQ(sentenceOf([&] { readMarketProfileCsv(text, broken); }),
              "Entladepreisgrenze muss über der Ladepreisgrenze liegen.");
    Json leap = filledProfile();
    // A leap year has 8,784 hours and cannot fit 8,760 rows. Writing and reading both run inside
    // the lambda, so the refusal may come from either.
    leap["referenceYear"] = 2024;
    EXPECT_EQ(sentenceOf([&] { readMarketProfileCsv(writeMarketProfileCsv(leap, false), leap); }),
              "Marktprofil benötigt ein Jahr ohne Schalttag.");
}

}  // namespace
}  // namespace vantero
