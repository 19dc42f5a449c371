// Every document kind built from the fixture projects and read as a reader
// would: each rule below names one way a figure or a line is unfinished,
// and no document may show it. A new check is one more row of kRules.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "document_text_scan.hpp"

namespace vantero::document_text_scan {
namespace {

using Finder = std::vector<std::string> (*)(const std::string& line);

struct Rule {
    const char* name;  // a test name: letters and digits only
    const char* says;  // what a hit is, for the failure message
    Finder find;       // the offending parts of one line
};

std::vector<std::string> matchesOf(const std::string& line, const std::regex& pattern, int group = 0) {
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[group].str());
    return out;
}

// Units a figure stands before, longest first so "kWh" is not read as "kW".
const char* const kUnits =
    "kWh/kWp|kWh|MWh|kWp|Wp|kW|MW|kVA|MVA|kvar|Mvar|kV|V|kA|mA|A|mm²|m²|mm|cm|km|m|mΩ|Ω|%|€|ct/kWh|ct|°C|°|"
    "pu|Hz|h|Jahre|t|kg|W/m²|W";

// "43.00 kW", "0.01 Ω", "1000.0 kVA": a point that is no German thousands
// grouping ("1.000 kWh", "12.345,6 €").
std::vector<std::string> decimalPointsBeforeUnit(const std::string& line) {
    static const std::regex figure(std::string("(?:^|[^0-9A-Za-z.,])([0-9][0-9.,]*[0-9]|[0-9]) ?(?:") + kUnits +
                                   ")(?![A-Za-z0-9])");
    static const std::regex grouping("[1-9][0-9]{0,2}(\\.[0-9]{3})+(,[0-9]+)?");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), figure); it != std::sregex_iterator(); ++it) {
        const std::string number = (*it)[1].str();
        if (number.find('.') != std::string::npos && !std::regex_match(number, grouping)) out.push_back(it->str());
    }
    return out;
}

// "0.00e+0 kWh", "1e-07".
std::vector<std::string> exponents(const std::string& line) {
    static const std::regex pattern("(?:^|[^0-9A-Za-z])[0-9]+(?:[.,][0-9]+)?[eE][+-]?[0-9]+(?![0-9A-Za-z])");
    return matchesOf(line, pattern);
}

// "0,2629355966406255": five or more decimals, coordinates ("51,12345° N",
// "Breite 51,123456", "WGS84 51,123456 / 7,123456") aside.
std::vector<std::string> longDecimals(const std::string& line) {
    static const std::regex pattern("([0-9]+[.,][0-9]{5,})(?![0-9])");
    static const std::regex coordinateBefore(
        "(Breite|Länge|Koordinate|lat|lon|Lat|Lon|GPS)[^0-9]{0,12}$|WGS84[^A-Za-z]{0,20}$");
    static const std::regex coordinateAfter("^ ?(?:°)? ?[NOSWE](?![A-Za-z])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern); it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        const std::string before = line.substr(at >= 24 ? at - 24 : 0, at >= 24 ? 24 : at);
        const std::string after = line.substr(at + static_cast<std::size_t>(it->length()));
        if (std::regex_search(before, coordinateBefore) || std::regex_search(after, coordinateAfter)) continue;
        out.push_back(it->str());
    }
    return out;
}

// "4.0 ×", "2,0 Stück": a count written as a real.
std::vector<std::string> realCounts(const std::string& line) {
    static const std::regex pattern(
        "(?:^|[^0-9.,])[0-9]+[.,]0+ ?(?:×|x(?![A-Za-z])|Stück|Stk|Module|Strings|Wechselrichter)");
    return matchesOf(line, pattern);
}

// "2026-12-19", "2026-12-19T12:55:42.860Z": a date or time for machines.
// Addresses and file names ("…/2026-10-17/…", "bericht-2026-12-19.pdf") aside.
std::vector<std::string> machineDateTimes(const std::string& line) {
    static const std::regex pattern(
        "(?:^|[^0-9A-Za-z/_.-])([12][0-9]{3}-[01][0-9]-[0-3][0-9](?:[T ][0-2][0-9]:[0-5][0-9](?::[0-5][0-9](?:\\.[0-9]+)?)?"
        "(?:Z|[+-][0-2][0-9]:?[0-5][0-9])?)?)(?![0-9A-Za-z/_.-])");
    return matchesOf(line, pattern, 1);
}

// "Mein Solarbetrieb ·", "· 32839 Steinheim", "Netzsystem:", "TAB / Stand: ·":
// a separator or label with nothing on one side of it.
std::vector<std::string> danglingSeparators(const std::string& line) {
    // A colon ends a label of up to three words; a longer line ending in one
    // leads in to what follows ("Quellen, geprüft am 01.10.2026 (anklickbar):").
    static const std::regex pattern(
        "^\\s*(?:·|—)(?:\\s.*|$)|.*\\s(?:·|—)\\s*$|^\\s*(?:\\S+\\s+){0,2}\\S+:\\s*$|.*:\\s+·.*|.*·\\s+·.*");
    // Running text wrapped after a separator ends a line of 80 and more characters.
    static const std::regex wrapped(".{80,}\\s(?:·|—)\\s*");
    std::vector<std::string> out;
    if (std::regex_match(line, pattern) && !std::regex_match(line, wrapped)) out.push_back(line);
    return out;
}

// Keys and ids of the stored document where a name belongs: "ac3 · cu",
// (a sheet's continuation mark "-> H1" points at a sheet and stays),
// "B-NA1.trip -> Q-INT1.trip · trip", "measurement", "Bereich: media",
// "elektro · Zähler", "grid bezeichnet".
std::vector<std::string> rawKeys(const std::string& line) {
    static const std::regex pattern(
        "->(?! ?(?:[A-Z]{1,3}[0-9]+\\b|$))|(?:^|[^A-Za-z0-9])(?:ac1|ac3|dc) · (?:cu|al)(?![A-Za-z])|[A-Z][-A-Z0-9]*\\.(?:trip|measure|control|aux|in|out)"
        "(?![A-Za-z])|(?:^|[^A-Za-z])(?:measurement|trip|control|aux)(?:$|[^A-Za-z])|Bereich: "
        "(?:objekt|roof|elektro|speicher|media|closing)(?![A-Za-z])|^(?:objekt|roof|elektro|speicher|media|closing) ·|"
        "(?:^|[^A-Za-z])(?:grid|feedIn|selfUse) bezeichnet");
    return matchesOf(line, pattern);
}

const Rule kRules[] = {
    {"DecimalPointBeforeUnit", "Dezimalpunkt vor einer Einheit", decimalPointsBeforeUnit},
    {"Exponent", "Exponentschreibweise", exponents},
    {"FiveOrMoreDecimals", "fünf oder mehr Dezimalen", longDecimals},
    {"CountAsReal", "Anzahl als Kommazahl", realCounts},
    {"MachineDateTime", "Datum oder Zeit in Maschinenform", machineDateTimes},
    {"DanglingSeparator", "Trennzeichen oder Bezeichnung ohne Inhalt", danglingSeparators},
    {"RawKey", "interner Schlüssel statt Bezeichnung", rawKeys},
};

// The rules on lines of known answer, so a rule that finds nothing is not
// taken for a clean document.
TEST(DocumentTextScan, RulesFindWhatTheyName) {
    const struct Case {
        const char* name;
        const char* rule;
        const char* line;
        std::size_t hits;
    } cases[] = {
        {"point before kW", "DecimalPointBeforeUnit", "Bezugsleistung: 43.00 kW", 1},
        {"point before Ω and kA", "DecimalPointBeforeUnit", "Ik3 4.96 kA · R 0.01 Ω", 2},
        {"json real before kVA", "DecimalPointBeforeUnit", "Bemessungsleistung 1000.0 kVA", 1},
        {"point before %", "DecimalPointBeforeUnit", "2.81 % der Energie", 1},
        {"point before mm²", "DecimalPointBeforeUnit", "cu 6.00 mm² · 400.00 V · 14.50 A", 3},
        {"German grouping", "DecimalPointBeforeUnit", "4.500 kWh · 12.345,60 € · 1.000 kVA", 0},
        {"decimal comma", "DecimalPointBeforeUnit", "4,956 kA · R 0,0125 Ω · 749,6 V", 0},
        {"leading zero is no grouping", "DecimalPointBeforeUnit", "0.013 Ω", 1},
        {"unit inside a word", "DecimalPointBeforeUnit", "Version 5.3 Vorlage", 0},
        {"exponent", "Exponent", "Maximale Energiebilanzabweichung 0.00e+0 kWh", 1},
        {"json exponent", "Exponent", "Wert 1e-07", 1},
        {"no exponent in a word", "Exponent", "Seite 2e Kabel W1e", 0},
        {"unrounded double", "FiveOrMoreDecimals", "Anteil 0,2629355966406255", 1},
        {"four decimals", "FiveOrMoreDecimals", "R 0,0125 Ω", 0},
        {"coordinates", "FiveOrMoreDecimals", "Breite 51,123456 · 7,654321° O · 52,52000 N / 13,40500 O", 0},
        {"WGS84 pair", "FiveOrMoreDecimals", "DHHN2016 · WGS84 51,123456 / 7,123456", 0},
        {"count as real", "CountAsReal", "4.0 × Modul · 2,0 Stück", 2},
        {"whole count", "CountAsReal", "4 × Modul · 10 Stück · 2,5 mm²", 0},
        {"machine time stamp", "MachineDateTime", "Gespeicherter Projektstand: 30 · 2026-12-19T12:55:42.860Z", 1},
        {"iso date", "MachineDateTime", "Prüfdatum: 2026-12-19", 1},
        {"german date and time", "MachineDateTime", "Stand dieser Unterlagen: 19.12.2026, 13:02 Uhr", 0},
        {"date in an address or file name", "MachineDateTime", "https://x.de/2026-10-17/a · bericht-2026-12-19.pdf", 0},
        {"norm edition", "MachineDateTime", "VDE-AR-N 4105:2026-03", 0},
        {"separator at the end", "DanglingSeparator", "Mein Solarbetrieb ·", 1},
        {"separator at the start", "DanglingSeparator", "· 32839 Steinheim", 1},
        {"label without value", "DanglingSeparator", "Netzsystem:", 1},
        {"label then separator", "DanglingSeparator", "TAB / Stand: · 2026", 1},
        {"two separators", "DanglingSeparator", "Grund · · 31.12.2026", 1},
        {"dash at the end", "DanglingSeparator", "Elektrische Vorplanung —", 1},
        {"finished line", "DanglingSeparator", "Netzsystem: TN-S · Zuständig: Büro", 0},
        {"lead-in to a list", "DanglingSeparator", "Quellen, geprüft am 01.10.2026 (anklickbar):", 0},
        {"running text wrapped after a separator", "DanglingSeparator",
         "F: Sicherung · Q: Schaltgerät · T: Transformator · TA / TV: Strom- / Spannungswandler · U: Wechselrichter ·", 0},
        {"cable key and port words", "RawKey", "ac3 · cu 6 mm² · W13 · B-NA1.trip -> Q-INT1.trip · trip", 5},
        {"connection kind key", "RawKey", "W7 · Z0 · measurement", 1},
        {"survey section key", "RawKey", "Bereich: media", 1},
        {"survey section key in notes", "RawKey", "roof · Süddach Nordseite", 1},
        {"help key", "RawKey", "grid bezeichnet den Netzanschlusspunkt", 1},
        {"sheet continuation", "RawKey", "X-GEN · Erzeugung -> S1 -> H1 · P ->", 0},
        {"names and German kinds", "RawKey", "Hauszuleitung · von HAK nach ZS · Drehstrom · Kupfer · Auslösung", 0},
    };
    for (const Case& c : cases) {
        const Rule* rule = nullptr;
        for (const Rule& r : kRules)
            if (std::string(r.name) == c.rule) rule = &r;
        ASSERT_NE(rule, nullptr) << c.name;
        EXPECT_EQ(rule->find(c.line).size(), c.hits) << c.name;
    }
}

TEST(DocumentTextScan, EveryKindBuilds) {
    const std::vector<ScannedDocument>& documents = scannedDocuments();
    EXPECT_GT(documents.size(), 20u);
    for (const ScannedDocument& d : documents) {
        EXPECT_EQ(d.failure, "") << d.name;
        if (d.failure.empty()) {
            EXPECT_FALSE(d.lines.empty()) << d.name;
        }
    }
}

// gtest names the rule instead of dumping its bytes.
void PrintTo(const Rule& rule, std::ostream* out) { *out << rule.name; }

class DocumentText : public ::testing::TestWithParam<Rule> {};

TEST_P(DocumentText, NoDocumentShowsIt) {
    const Rule& rule = GetParam();
    std::size_t hits = 0;
    std::string shown;
    for (const ScannedDocument& d : scannedDocuments()) {
        for (const std::string& line : d.lines) {
            const std::vector<std::string> found = rule.find(line);
            if (found.empty()) continue;
            hits += found.size();
            shown += "  " + d.name + ": " + line + "\n";
        }
    }
    EXPECT_EQ(hits, 0u) << rule.says << ":\n" << shown;
}

INSTANTIATE_TEST_SUITE_P(DocumentTextScan, DocumentText, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantero::document_text_scan
