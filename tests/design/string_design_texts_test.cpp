/*
 * Feeds hand-written JSON records to the functions that word the string design in German and
 * compares the results with exact texts. Most records are complete samples from which a test
 * removes or replaces single values, so a difference in the text can be traced to that one change.
 * Table cells, proposal lines, article hints, rule facts and the sketch check are covered
 * separately. The tests share no state; the hint test alone sets a fixed clock, and it does so
 * before building its articles.
 */
#include "design/string_design_texts.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

// Builds a new record on each call, so what one case erases or overwrites cannot reach the next.
// The module indices count from zero here and from one in the cell: 0, 1, 2 becomes "1 - 2 - 3".
Json stringRecord() {
    return parseJson(R"({"id": "WR1-M1-S1", "surface": "Süddach", "length": 12, "moduleIndices": [0, 1, 2],
      "vocCold": 1024.4, "vmpHot": 380.5, "vmpCold": 499.5, "isc": 11.43, "imp": 10.96,
      "device": 1, "tracker": 1, "port": 1, "roofIndex": 0})");
}

TEST(StringsTable, CellsInGermanNotation) {
    struct Case {
        const char* name;
        // Edits the record in place. The lambdas below capture nothing, which is what lets them
        // convert to a plain function pointer.
        void (*change)(Json&);
        StringsTableRow expected;
    } cases[] = {
        {"complete", [](Json&) {},
         {"WR1-M1-S1", "Süddach", "12", "1 - 2 - 3", "1.024 V", "381 / 500 V", "11,4 / 11,0 A"}},
        {"missing values", [](Json& s) {
             // A key that is absent and a key that is null count alike as missing: both end as a
             // dash.
             s.erase("vocCold");
             s["vmpHot"] = nullptr;
             // With both currents gone the cell shrinks to a single dash. The voltage pair loses
             // only its hot value and keeps its shape, "– / 500 V".
             s.erase("isc");
             s.erase("imp");
             s["moduleIndices"] = Json::array();
         },
         {"WR1-M1-S1", "Süddach", "12", "", "–", "– / 500 V", "–"}},
        {"not finite", [](Json& s) {
             // JSON text has no notation for infinity or NaN, so these values are set in code.
             // They must be shown as missing, not printed.
             s["vocCold"] = INFINITY;
             s["vmpCold"] = NAN;
         },
         {"WR1-M1-S1", "Süddach", "12", "1 - 2 - 3", "–", "381 / – V", "11,4 / 11,0 A"}},
    };
    for (const Case& c : cases) {
        Json s = stringRecord();
        c.change(s);
        EXPECT_EQ(stringsTableRow(s), c.expected) << c.name;
    }
    // Half a volt rounds away from zero, as every German display number does.
    Json half = stringRecord();
    // 1023.5 is exact in binary, so this is a real tie, and cutting off the decimals would give
    // 1.023 V.
    half["vocCold"] = 1023.5;
    EXPECT_EQ(stringsTableRow(half)[4], "1.024 V");
}

TEST(StringsTable, OneRowPerStringInTheProposalsOrder) {
    Json proposal = Json::object({{"strings", Json::array()}});
    // The ids are deliberately out of alphabetical order: a function that sorted its rows would
    // fail here.
    for (const char* id : {"WR1-M2-S1", "WR1-M1-S1"}) {
        Json s = stringRecord();
        s["id"] = id;
        proposal["strings"].push_back(s);
    }
    const auto rows = stringsTableRows(proposal);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "WR1-M2-S1");
    EXPECT_EQ(rows[1][0], "WR1-M1-S1");
    EXPECT_TRUE(stringsTableRows(Json::object()).empty());
}

TEST(ProposalTexts, TitlesAndLines) {
    // The strings are empty objects because these lines need only their number. The ratio 1.1875
    // rounds to 1,19, and the 3 among the warnings is dropped because it is not text.
    const Json proposal = parseJson(R"({"units": 2, "inverter": {"id": "a", "name": "Hybrid 10"}, "acKw": 20.0,
      "dcAcRatio": 1.1875, "strings": [{}, {}, {}], "warnings": ["Rückstrom prüfen.", 3]})");
    EXPECT_EQ(proposalTitle(proposal), "2 × Hybrid 10");
    EXPECT_EQ(proposalSubtitle(proposal), "20,00 kW AC · 3 Strings · DC/AC 1,19");
    EXPECT_EQ(proposalWarnings(proposal), std::vector<std::string>{"Rückstrom prüfen."});
    EXPECT_TRUE(proposalWarnings(Json::object()).empty());
    const Json electrical = Json::object({{"kwp", 23.76}, {"selected", proposal}});
    EXPECT_EQ(adoptedProposalLine(electrical), "20,00 kW AC · 23,76 kWp PV · 3 Strings");
    EXPECT_EQ(rejectionCountText(350), "350 Geräte ausgeschlossen; angezeigt werden bis zu 200 Gründe.");
}

TEST(ProposalTexts, OneStringIsCountedInTheSingular) {
    const char* expected[] = {"0 Strings", "1 String", "2 Strings"};
    // Only exactly one takes the singular; zero is worded like two.
    for (std::size_t n = 0; n < 3; ++n) {
        Json proposal = Json::object({{"acKw", 8.0}, {"dcAcRatio", 1.2}, {"strings", Json::array()}});
        for (std::size_t i = 0; i < n; ++i) proposal["strings"].push_back(Json::object());
        EXPECT_EQ(proposalSubtitle(proposal), std::string("8,00 kW AC · ") + expected[n] + " · DC/AC 1,20") << n;
        const Json electrical = Json::object({{"kwp", 9.6}, {"selected", proposal}});
        EXPECT_EQ(adoptedProposalLine(electrical), std::string("8,00 kW AC · 9,60 kWp PV · ") + expected[n]) << n;
    }
    EXPECT_EQ(rejectionCountText(1), "1 Gerät ausgeschlossen; angezeigt werden bis zu 200 Gründe.");
}

TEST(ModuleDataHint, NamesTheReleaseReasonAndTheMissingData) {
    // Declared before the scope that uses it, so it is destroyed after it.
    FixedClock clock{samples::kNow, 3600};
    ScopedClock scoped{clock};
    const Json released = samples::released(samples::moduleArticle());
    EXPECT_FALSE(moduleDataHint(released).has_value());

    Json open = samples::moduleArticle();
    // The right side of an assignment is evaluated first, so the fingerprint is taken before the
    // draft release is written into the article.
    open["release"] = {{"status", "draft"}, {"reviewer", ""}, {"reviewedAt", ""}, {"documentVersion", ""},
                       {"reason", ""},      {"revision", 1},  {"fingerprint", fingerprintProduct(open)}};
    const std::optional<std::string> hint = moduleDataHint(open);
    ASSERT_TRUE(hint.has_value());
    // A local edit cannot release it: the hint leads to the own copy.
    EXPECT_EQ(*hint, "Produktprüfung offen.\nMit „Als eigenes Produkt anlegen“ die Daten in ein eigenes Produkt "
                     "übernehmen, vervollständigen und dort prüfen.");

    Json incomplete = samples::moduleArticle();
    incomplete["electrical"].erase("voc");
    const std::optional<std::string> missing = moduleDataHint(incomplete);
    ASSERT_TRUE(missing.has_value());
    // Only the beginning and the end are compared, which leaves the wording of the list of missing
    // data open.
    EXPECT_TRUE(missing->starts_with("Produktdaten unvollständig.\nNoch zu ergänzen: ")) << *missing;
    // An own article is completed where it stands.
    EXPECT_TRUE(missing->ends_with("\nUnter „Produkte & Datenblätter pflegen“ den Artikel öffnen, Daten "
                                   "vervollständigen und die Produktprüfung abschließen."))
        << *missing;
}

TEST(BatteryRuleFacts, OneLinePerFactWithOpenNumbers) {
    // The rule has no maxModules. The expected "2–" is therefore followed by a second en dash,
    // written as its three UTF-8 bytes, in place of the upper number.
    const Json rule = parseJson(R"({"source": "Liste", "documentVersion": "2026-01", "minModules": 2,
      "maxChargeKw": 5, "maxDischargeKw": 4.6, "inverterFirmware": "1.2", "batteryFirmware": "B-4",
      "accessories": "Zähler"})");
    EXPECT_EQ(batteryRuleFacts(rule),
              "Herstellerquelle: Liste\nDokument: 2026-01\nBatteriemodule: 2–\xE2\x80\x93\nLaden / Entladen: 5,00 / "
              "4,60 kW\nWechselrichter-Firmware: 1.2\nBMS-Firmware: B-4\nZubehör: Zähler");
}

// A face needs an extent in both directions. In the two cases with a malformed point, the
// remaining points [0, 0] and [10, 5] would span 10 by 5, so the refusal comes from the bad point
// itself: one such point rules out the whole polygon.
TEST(StringSketch, OnlyFacesWithWidthAndHeightAreSketched) {
    struct Case {
        const char* name;
        Json surface;
        bool sketched;
    } cases[] = {
        {"rectangle", parseJson(R"({"polygon": [[0, 0], [10, 0], [10, 5], [0, 5]]})"), true},
        {"no polygon", Json::object(), false},
        {"empty polygon", parseJson(R"({"polygon": []})"), false},
        {"one point", parseJson(R"({"polygon": [[1, 1]]})"), false},
        {"a line along the eave", parseJson(R"({"polygon": [[0, 0], [10, 0]]})"), false},
        {"a line up the slope", parseJson(R"({"polygon": [[2, 0], [2, 5]]})"), false},
        {"a point without v", parseJson(R"({"polygon": [[0, 0], [10], [10, 5]]})"), false},
        {"text coordinates", parseJson(R"({"polygon": [[0, 0], ["10", 0], [10, 5]]})"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(canSketchSurface(c.surface), c.sketched) << c.name;
}

}  // namespace
}  // namespace vantero
