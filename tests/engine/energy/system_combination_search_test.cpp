/*
 * Checks the search that combines stored layout entries with inverter and storage options and
 * returns rows, rejections and suggestions. The helpers below assemble an input from settings,
 * reference data, catalog and entries, and each test changes the one part it is about. Start
 * checks refuse the whole search with a sentence, while a single unsuitable combination is listed
 * as rejected and the rest goes on. If nothing is left, the search fails with a sentence that
 * gathers the reasons. The ranking is also tested alone on hand-made rows, and the last test
 * reaches the search through the planning job dispatch.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/energy/electrical_rooftop_fixture.hpp"
#include "engine/energy/planning_job_dispatch.hpp"
#include "engine/energy/system_combination_search.hpp"
#include "results/analysis_workspace.hpp"
#include "support/format_failure.hpp"

using namespace vantero;
using testing_support::sentenceOf;

namespace {

// Built once on first use and shared by the tests. Helpers copy from it, so a test may change its
// own input without affecting the next.
const test::Rooftop& house() {
    static const test::Rooftop r = test::rooftop();
    return r;
}


// The wired house on the simple yield model.
Json houseProject() {
    Json project = house().simple;
    project["system"].erase("electricalYield");
    return project;
}

// Makes the default job ready to start: it needs both the confirmation and a source that is not
// blank, as StartChecks shows by taking away one at a time.
Json jobSettings() {
    Json settings = defaultOptimizationJob();
    settings["confirmed"] = true;
    settings["source"] = "Angebot Elektro Muster 2026";
    return settings;
}

// The id comes back in a result row as sourceId, and the name becomes the first part of the row's
// name.
Json entry(const std::string& id, const std::string& name, const Json& project) {
    return Json{{"id", id}, {"name", name}, {"project", project}};
}

// Settings and entries are taken by value and moved in, so a test can pass its variables again
// later. The catalog is a copy, which lets tests add products to the input alone.
Json searchInput(Json settings, Json entries) {
    Json input = Json::object();
    input["settings"] = std::move(settings);
    input["data"] = *test::studyReferenceData();
    input["catalog"] = house().catalog;
    input["entries"] = std::move(entries);
    return input;
}

// The costDelta of 500 is what the search adds to the project's investment when this inverter
// replaces the present one; AlternativesAreNamedAndApplied checks that sum.
Json inverterOption(const std::string& id) {
    return Json{{"id", id}, {"costDelta", 500}, {"replacementCost", 1500}, {"source", "Angebot"}};
}

// Appended, not concatenated: g++ 12 warns on the temporary strings.
std::string numbered(const char* prefix, int i) {
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

// Power and cost follow from the capacity: size 5 gets power 2.5 and cost 5000.
Json storageSize(double capacity) {
    return Json{{"capacity", capacity}, {"power", capacity / 2}, {"cost", 1000 * capacity}, {"replacementCost", 0}};
}

}  // namespace

TEST(SystemCombinationSearch, OneEntryAsItStands) {
    const Json project = houseProject();
    // The default settings hold only the present inverter and the present storage, so one entry
    // gives 1 x 1 x 1 = 1 combination.
    const Json result = searchSystemCombinations(searchInput(jobSettings(), Json::array({entry("v1", "Haus", project)})));
    // An ASSERT because the next line reads row 0. On failure it prints the rejections, which tell
    // why the row is absent.
    ASSERT_EQ(result["rows"].size(), 1u) << writeJson(result["rejected"]);
    const Json& row = result["rows"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : row.items()) keys.push_back(key);
    // The comparison covers the order of the keys as well as their names, so moving a field in the
    // row breaks this test.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "project", "sourceId", "sourceStamp", "kwp", "acKw",
                                              "storageKwh", "invest", "npv", "selfUse", "autarky", "pv",
                                              "clippingPercent", "storageAssumption", "reason"}));
    EXPECT_EQ(row["id"], "0");
    EXPECT_EQ(row["name"], "Haus · vorhandener WR · vorhandener Speicher");
    EXPECT_EQ(row["sourceId"], "v1");
    // The stamp is taken over the project without these three keys. A change to one of them leaves
    // the stamp as it is, while a change elsewhere in the project alters it.
    EXPECT_EQ(row["sourceStamp"], fingerprint(objectWithout(project, {"analysisWorkspace", "revisionInfo", "schemaVersion"})));
    EXPECT_EQ(row["storageAssumption"], false);
    EXPECT_TRUE(row["npv"].is_number());
    EXPECT_GE(row["clippingPercent"].get<double>(), 0.0);
    // With a single row every goal has to point to it.
    for (const Json& suggestion : result["suggestions"]) EXPECT_EQ(suggestion["id"], "0");
    EXPECT_EQ(result["suggestions"][0]["goal"], "Höchster Projektkapitalwert");
    EXPECT_TRUE(result["rejected"].empty());
    EXPECT_TRUE(result["assumptionDifferences"].empty());
    // rfind with position 0 matches only at the start, so this compares a prefix and leaves the
    // rest of the sentence open.
    EXPECT_EQ(result["scope"].get<std::string>().rfind("Endliche Suche über gespeicherte", 0), 0u);
}

TEST(SystemCombinationSearch, StartChecks) {
    const Json project = houseProject();
    const Json one = Json::array({entry("v1", "Haus", project)});
    Json eight = Json::array();
    for (int i = 0; i < 8; ++i) eight.push_back(entry(numbered("v", i), "Haus", project));
    Json wide = jobSettings();
    // Six options join the default one on each side, giving 7 inverters and 7 storage sizes. With
    // eight entries that is 8 x 7 x 7 = 392 combinations, beyond the bound, although eight entries
    // alone are still allowed.
    for (int i = 0; i < 6; ++i) {
        wide["inverters"].push_back(inverterOption(numbered("wr-", i)));
        wide["storage"].push_back(storageSize(2.0 + i));
    }
    Json unconfirmed = jobSettings();
    unconfirmed["confirmed"] = false;
    Json blank = jobSettings();
    // Blanks alone count as no source.
    blank["source"] = "  ";
    Json other = project;
    other["economics"]["electricityPrice"] = readNumber(project["economics"]["electricityPrice"]) + 5;
    struct Case {
        const char* name;
        Json input;
        std::string sentenceStart;
    };
    const Case cases[] = {
        {"unconfirmed", searchInput(unconfirmed, one), "Suchraum, vollständige Mehrkosten und Speicherannahmen bestätigen."},
        {"blank source", searchInput(blank, one), "Suchraum, vollständige Mehrkosten und Speicherannahmen bestätigen."},
        {"no entry", searchInput(jobSettings(), Json::array()), "Eine bis acht tatsächliche Belegungsvarianten vergleichen."},
        {"different assumptions", searchInput(jobSettings(), Json::array({entry("a", "A", project), entry("b", "B", other)})),
         "Für eine gemeinsame Optimierung zuerst dieselben Vergleichsannahmen verwenden: "},
        {"8 x 7 x 7 = 392", searchInput(wide, eight), kCombinationSearchTooLarge},
    };
    for (const Case& c : cases) {
        // Counts the calls of the cancel check. It must stay 0, which shows that these refusals
        // come before the search begins its work on the combinations.
        int checks = 0;
        const std::string sentence = sentenceOf([&] { searchSystemCombinations(c.input, [&] { ++checks; }); });
        EXPECT_EQ(sentence.rfind(c.sentenceStart, 0), 0u) << c.name << ": " << sentence;
        EXPECT_EQ(checks, 0) << c.name;
    }
    // 2 x 4 x 6 = 48 passes the bound: here every entry lacks its layout.
    Json bare = project;
    bare["roof"] = nullptr;
    Json medium = jobSettings();
    for (int i = 0; i < 3; ++i) medium["inverters"].push_back(inverterOption(numbered("wr-", i)));
    for (int i = 0; i < 5; ++i) medium["storage"].push_back(storageSize(2.0 + i));
    // Each entry is refused as a whole, so the sentence holds two reasons and not 48. That the
    // search gets this far also shows that 48 combinations lie within the bound, without the time
    // for 48 calculations.
    EXPECT_EQ(sentenceOf([&] {
                  searchSystemCombinations(searchInput(medium, Json::array({entry("a", "A", bare), entry("b", "B", bare)})));
              }),
              "Keine zulässige Kombination. A: Tatsächliche Belegung zuerst übernehmen. · B: Tatsächliche Belegung "
              "zuerst übernehmen.");
}

TEST(SystemCombinationSearch, RejectionsKeepTheSearchGoing) {
    const Json project = houseProject();
    Json settings = jobSettings();
    // The catalog holds this id twice.
    const std::string twice = house().catalog["products"][1]["id"].get<std::string>();
    settings["inverters"].push_back(inverterOption(twice));
    settings["inverters"].push_back(inverterOption("missing"));
    Json input = searchInput(settings, Json::array({entry("v1", "Haus", project)}));
    // This second copy makes the id ambiguous. The search then treats it like an unknown id and
    // gives the same reason instead of taking the first match. Only the input's catalog is
    // changed, not the shared one.
    input["catalog"]["products"].push_back(house().catalog["products"][1]);
    const Json result = searchSystemCombinations(input);
    ASSERT_EQ(result["rows"].size(), 1u);
    // Rejections are expected in the order of the inverter options, the duplicate before the
    // missing one.
    EXPECT_EQ(result["rejected"],
              (Json::array({Json{{"name", "Haus · " + twice + " · vorhandener Speicher"},
                                 {"reason", "Wechselrichter im Katalog nicht gefunden."}},
                            Json{{"name", "Haus · missing · vorhandener Speicher"},
                                 {"reason", "Wechselrichter im Katalog nicht gefunden."}}})));
}

TEST(SystemCombinationSearch, WholeEntriesAndLimitsRejected) {
    Json ggv = houseProject();
    ggv["ggv"]["enabled"] = true;
    // An entry refused as a whole appears under its own name alone. The limits below are checked
    // per combination, so their sentences name the inverter and the storage too.
    EXPECT_EQ(sentenceOf([&] { searchSystemCombinations(searchInput(jobSettings(), Json::array({entry("g", "GGV-Haus", ggv)}))); }),
              "Keine zulässige Kombination. GGV-Haus: GGV-Varianten über den Betreibervergleich bewerten.");
    Json budget = jobSettings();
    budget["budget"] = 1.0;
    EXPECT_EQ(sentenceOf([&] { searchSystemCombinations(searchInput(budget, Json::array({entry("v", "Haus", houseProject())}))); }),
              "Keine zulässige Kombination. Haus · vorhandener WR · vorhandener Speicher: Investitionsgrenze überschritten.");
    Json ac = jobSettings();
    ac["maxAcKw"] = 0.5;
    EXPECT_EQ(sentenceOf([&] { searchSystemCombinations(searchInput(ac, Json::array({entry("v", "Haus", houseProject())}))); }),
              "Keine zulässige Kombination. Haus · vorhandener WR · vorhandener Speicher: AC-Leistungsgrenze überschritten.");
    Json autarky = jobSettings();
    // The present house does not cover its whole demand, so a target of 100 percent leaves no
    // combination.
    autarky["minAutarkyPercent"] = 100.0;
    EXPECT_EQ(sentenceOf([&] { searchSystemCombinations(searchInput(autarky, Json::array({entry("v", "Haus", houseProject())}))); }),
              "Keine zulässige Kombination. Haus · vorhandener WR · vorhandener Speicher: Energieziel nicht erreicht.");
}

TEST(SystemCombinationSearch, Suggestions) {
    const auto row = [](const char* id, double npv, double invest, double selfUse, double pv) {
        return Json{{"id", id}, {"npv", npv}, {"invest", invest}, {"selfUse", selfUse}, {"pv", pv}};
    };
    // Rows 1 and 2 tie on npv, invest and selfUse and differ only in pv, 7000 against 9000. The
    // earlier row wins each goal, so the higher pv does not break the tie on self-use.
    const Json rows = Json::array({row("0", 100, 9000, 3000, 8000), row("1", 500, 8000, 3500, 7000),
                                   row("2", 500, 8000, 3500, 9000)});
    const Json suggestions = suggestSystemCombinations(rows);
    EXPECT_EQ(suggestions[0]["id"], "1");
    EXPECT_EQ(suggestions[1]["id"], "1");
    EXPECT_EQ(suggestions[2]["id"], "1");
    EXPECT_EQ(suggestions[1]["goal"], "Niedrigste Investition");
    // No row has any self-use here, so the third goal is decided by pv and 9000 beats 8000.
    const Json feedIn = Json::array({row("0", 1, 1, 0, 8000), row("1", 1, 1, 0, 9000)});
    EXPECT_EQ(suggestSystemCombinations(feedIn)[2]["id"], "1");
    EXPECT_EQ(suggestSystemCombinations(feedIn)[2]["goal"], "Höchste Eigenversorgung / Erzeugung");
}

TEST(SystemCombinationSearch, AlternativesAreNamedAndApplied) {
    Json settings = jobSettings();
    settings["inverters"].push_back(inverterOption("inv-alt"));
    settings["storage"].push_back(storageSize(5));
    Json input = searchInput(settings, Json::array({entry("v1", "Haus", houseProject())}));
    // The option names only an id; without this product in the catalog its two combinations would
    // be rejected as not found.
    input["catalog"]["products"].push_back(design_fixtures::inverterVariant("inv-alt"));
    const Json result = searchSystemCombinations(input);
    std::vector<std::string> names;
    for (const Json& row : result["rows"]) names.push_back(row["name"].get<std::string>());
    // Rejections join the same list with their reason, so a combination that fails unexpectedly
    // shows why in the comparison below.
    for (const Json& rejection : result["rejected"]) names.push_back("abgelehnt: " + rejection["name"].get<std::string>() + ": " + rejection["reason"].get<std::string>());
    // Storage changes fastest, then the inverter: 1 x 2 x 2 = 4 names. The ids follow the same
    // order, which is why the last row has id 3.
    EXPECT_EQ(names, (std::vector<std::string>{"Haus · vorhandener WR · vorhandener Speicher",
                                               "Haus · vorhandener WR · 5 kWh", "Haus · inv-alt · vorhandener Speicher",
                                               "Haus · inv-alt · 5 kWh"}));
    if (result["rows"].size() == 4) {
        EXPECT_EQ(result["rows"][1]["storageAssumption"], true);
        EXPECT_EQ(result["rows"][3]["id"], "3");
        // Row 2 has the new inverter and the present storage, so its investment grows by the 500
        // of the inverter alone.
        EXPECT_EQ(result["rows"][2]["project"]["economics"]["invest"],
                  readNumber(houseProject()["economics"]["invest"]) + 500);
    }
}

TEST(SystemCombinationSearch, RunsAsThePlanningStudyJoint) {
    Json unconfirmed = jobSettings();
    unconfirmed["confirmed"] = false;
    // An unconfirmed job is enough to prove the routing: the sentence is the search's own start
    // check, and no combination has to be calculated.
    EXPECT_EQ(sentenceOf([&] {
                  dispatchPlanningJob("joint", searchInput(unconfirmed, Json::array({entry("v", "Haus", houseProject())})),
                                      nullptr);
              }),
              "Suchraum, vollständige Mehrkosten und Speicherannahmen bestätigen.");
}
