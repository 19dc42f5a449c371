// Every document kind built from the fixture projects and read as a reader
// would: each rule of the shared figure scan names one way a figure or a
// line is unfinished, and no document may show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "document_text_scan.hpp"
#include "support/figure_scan_rules.hpp"

namespace vantero::document_text_scan {
namespace {

using figure_scan::kRules;
using figure_scan::Rule;

// The rules on lines of known answer, so a rule that finds nothing is not
// taken for a clean document.
TEST(DocumentTextScan, RulesFindWhatTheyName) {
    // The hits are the exact number of finds in the line, not merely whether there is one: "cu
    // 6.00 mm² · 400.00 V · 14.50 A" must give 3. Cases with 0 hits are as important, since they
    // hold what a rule must let through. "4.500 kWh" is German grouping and passes, while "0.013
    // Ω" has three decimals too but a leading zero, and counts as a decimal point.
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
        {"grouped count", "CountAsReal", "bis 5.000 Module · 1.000 × Modul · 4.00 ×", 1},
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
        {"typed arrows", "RawKey", "X-GEN · Erzeugung -> S1 -> H1 · P ->", 3},
        {"arrow signs", "RawKey", "X-GEN · Erzeugung → S1 → H1 · P →", 0},
        {"names and German kinds", "RawKey", "Hauszuleitung · von HAK nach ZS · Drehstrom · Kupfer · Auslösung", 0},
        {"document key in a path", "DocumentKey", "consumption.annualKwh: gültige Zahl erforderlich.", 1},
        {"document key in a sentence", "DocumentKey", "Meta customerCity: Text erforderlich.", 1},
        {"units and product names", "DocumentKey", "9,90 kWp · 4.500 kWh · 630 kVA · SolarEdge · eBike", 0},
        {"camelCase word that is no key", "DocumentKey", "Modul iPhoneHalter", 0},
        {"hyphen before figures", "HyphenMinusBeforeFigure", "-10° · Δ -0,040 m · (-2.032,4 kWh) · Start: -21.000 €", 4},
        {"minus signs and hyphens in names", "HyphenMinusBeforeFigure",
         "−10° · Δ −0,040 m · 2027-017 · SUN2000-10KTL · VDE-AR-N 4105 · E-3 · Seite 2 - 3", 0},
        {"backup abbreviation", "BackupAbbreviation", "U-PV · EPS-Anschluss · Übrige Verbraucher · ohne EPS", 2},
        {"designations and reference systems", "BackupAbbreviation", "F-EPS · UV-EPS · Q-EPS · F-EPS-N · EPSG:3857", 0},
        {"pieces as reals", "CountAsReal", "48,00 Module · 2,00 Einheiten · 3,0 Stationen", 3},
        {"library", "LibraryName", "BDEW-Lastprofile über demandlib · pvlib-Modell", 2},
        {"library-like words", "LibraryName", "Demand · Bibliothek · Qualität · Pangolin", 0},
        {"ungrouped figures", "UngroupedFigure", "35040 Intervalle erwartet · Summe 12345 kWh · 10000 Module gesamt", 3},
        {"years, postcodes, norms and ids", "UngroupedFigure",
         "EEG 2023 · 32839 Steinheim · VDE-AR-N 4100 und 4105 · DIN EN 62446 · 2027-017 · SUN2000 · 0,0000356 · 35.040",
         0},
        {"place of two words and a type", "UngroupedFigure", "Hauptstr. 1, 60311 Frankfurt am Main · KS 1000 · 1.000 kVA", 0},
    };
    // Rules are found by name in both lists, the shared one and the one for documents only, so a
    // case need not say which list its rule is in. Should a name stand in both, the later list
    // wins.
    for (const Case& c : cases) {
        // Reset for each case, so a misspelled rule name cannot pick up the rule of the case
        // before.
        const Rule* rule = nullptr;
        for (const Rule& r : kRules)
            if (std::string(r.name) == c.rule) rule = &r;
        for (const Rule& r : figure_scan::kDocumentRules)
            if (std::string(r.name) == c.rule) rule = &r;
        // ASSERT and not EXPECT, because the next line dereferences the pointer. An unknown rule
        // name ends the whole test here, and the cases after it are not run.
        ASSERT_NE(rule, nullptr) << c.name;
        // A wrong count is reported with the case's name and the loop goes on, so one run shows
        // every case that a changed rule breaks.
        EXPECT_EQ(rule->find(c.line).size(), c.hits) << c.name;
    }
}

// Guards the rule tests below against passing on nothing: a document that failed to build has no
// lines, and a rule finds no fault in an empty one.
TEST(DocumentTextScan, EveryKindBuilds) {
    const std::vector<ScannedDocument>& documents = scannedDocuments();
    // VANTERO_DOCUMENT_TEXT_DUMP names a file to write every line read, for a person to look over.
    if (const char* dump = std::getenv("VANTERO_DOCUMENT_TEXT_DUMP"); dump != nullptr && *dump != '\0') {
        // Written before the checks, so the dump is there even when they fail. An existing file is
        // overwritten, and a variable set to nothing counts as not set.
        std::ofstream out(dump);
        for (const ScannedDocument& d : documents)
            for (const std::string& line : d.lines) out << d.name << " | " << line << "\n";
    }
    // A lower bound and not the exact number, so that adding a kind needs no change here while
    // losing a large part of the table is noticed.
    EXPECT_GT(documents.size(), 20u);
    for (const ScannedDocument& d : documents) {
        EXPECT_EQ(d.failure, "") << d.name;
        // Only a document that was built is asked for lines; otherwise a single build error would
        // be reported twice.
        if (d.failure.empty()) {
            EXPECT_FALSE(d.lines.empty()) << d.name;
        }
    }
}

// Runs once for each rule and not once for each document, so a failing test names the broken rule
// and lists the documents in its message.
class DocumentText : public ::testing::TestWithParam<Rule> {};

TEST_P(DocumentText, NoDocumentShowsIt) {
    const Rule& rule = GetParam();
    std::size_t hits = 0;
    std::string shown;
    // The documents are shared with the other tests through the static list, so going through them
    // once per rule builds nothing again.
    for (const ScannedDocument& d : scannedDocuments()) {
        for (const std::string& line : d.lines) {
            const std::vector<std::string> found = rule.find(line);
            if (found.empty()) continue;
            // Finds are counted one by one, but the line is shown once: a line with three bare
            // decimal points adds 3 to the hits and a single row to the message.
            hits += found.size();
            shown += "  " + d.name + ": " + line + "\n";
        }
    }
    // Checked after all documents are through, so one run lists every offending line with its
    // document, below the rule's own wording.
    EXPECT_EQ(hits, 0u) << rule.says << ":\n" << shown;
}

// The rule's name becomes the last part of the test name, which lets a filter pick a single rule.
// GoogleTest accepts only letters, digits and underscores there and wants each name once within a
// list, so a new rule has to be named accordingly.
INSTANTIATE_TEST_SUITE_P(DocumentTextScan, DocumentText, ::testing::ValuesIn(kRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });
// The same test over the rules that apply to documents only. It needs a prefix of its own, because
// two instantiations of one suite must not share theirs.
INSTANTIATE_TEST_SUITE_P(DocumentTextOnly, DocumentText, ::testing::ValuesIn(figure_scan::kDocumentRules),
                         [](const ::testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantero::document_text_scan
