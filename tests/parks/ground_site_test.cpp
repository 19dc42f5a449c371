/*
 * Checks the stored form of a ground site: the default records, two yes/no queries, the validation
 * rules with their exact German sentences, and the ground coverage ratio. Most rule checks start
 * from one complete project that validation accepts, damage it in one place and compare the
 * sentence that comes back, where an empty string means accepted. Because validation stops at the
 * first broken rule, the cases with two faults also fix the order in which the rules run.
 */
#include <gtest/gtest.h>

#include "support/rule_cases.hpp"
#include "parks/ground_site.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using testing_support::RuleCase;
using testing_support::text;

// Turns the outcome of validation into text, so that accepted and refused projects can be compared
// in the same way: the refusal sentence, or an empty string when nothing is thrown.
std::string check(const Json& project) {
    return sentenceOf([&] { validateGroundSite(project); });
}

// Has the form a site review must have when it is not empty: 64 lower-case hexadecimal digits.
// Validation looks at the form only, so this value passes without belonging to any project data.
const std::string kStamp = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A ground project of format 17 with evidence, agri-PV, one area and one
// obstacle.
Json siteProject() {
    // This baseline has to pass validation as it stands, because the cases that expect an empty
    // string make one harmless change to it. The reviews left at their default show that an empty
    // review is accepted next to a filled one.
    Json site = defaultGroundSiteEvidence();
    site["sourceKind"] = "cadastral";
    site["source"] = "Flurkarte";
    site["sourceDate"] = "2025-04-01";
    site["boundaryReview"] = kStamp;
    // The agri record is present but not enabled, and its presence alone makes the project depend
    // on format 17 and a ground installation.
    site["agri"] = defaultAgriPvRecord();
    site["agri"]["clearanceM"] = 4.5;
    // The empty source date is deliberate: an area may leave its date open, while a filled one
    // must be a real calendar date.
    Json area = Json::object({{"name", "Feld A"},
                              {"mounting", "ground"},
                              {"sourceKind", "survey"},
                              {"sourceDate", ""},
                              {"table", defaultTableGrid()},
                              {"tracker", defaultTrackerRecord()}});
    // The null source kind stands for an unstated origin and passes, whereas an empty string in
    // the same field is refused.
    Json obstacle = Json::object({{"name", "Weg"},
                                  {"groundRole", "agriAccess"},
                                  {"sourceKind", nullptr},
                                  {"dataSource", "Luftbild"},
                                  {"sourceDate", "2024-12-31"}});
    return Json::object({{"schemaVersion", 17},
                         {"system", Json::object({{"installationType", "ground"}})},
                         {"groundSite", site},
                         {"planner", Json::object({{"roofs", Json::array({area})},
                                                   {"obstacles", Json::array({obstacle})}})}});
}

TEST(GroundSite, DefaultRecords) {
    // Comparing the written text, not the parsed values, also pins the order of the keys and the
    // number format, such as 60.0 instead of 60.
    EXPECT_EQ(writeJson(defaultGroundSiteEvidence()),
              R"({"version":1,"sourceKind":"unknown","source":"","sourceDate":"","boundaryReview":"",)"
              R"("useReference":"","useReview":"","gridReference":"","gridReview":""})");
    EXPECT_EQ(writeJson(defaultAgriPvRecord()),
              R"({"enabled":false,"use":"","reference":"","pathReference":"","restrictions":"",)"
              R"("clearanceM":null,"rowGapM":null,"sideGapM":null,"review":""})");
    EXPECT_EQ(writeJson(defaultTrackerRecord()),
              R"({"enabled":true,"maxAngle":60.0,"backtrack":true,"source":"","confirmed":false,"review":""})");
    EXPECT_EQ(writeJson(defaultTableGrid()), R"({"columns":4,"rows":2,"gap":0.5})");

    // Without an agri record the older format 13 is accepted, and neither a planner nor any
    // filled-in evidence is needed.
    Json fresh = Json::object({{"schemaVersion", 13}, {"system", Json::object({{"installationType", "ground"}})}});
    fresh["groundSite"] = defaultGroundSiteEvidence();
    EXPECT_EQ(check(fresh), "");
}

TEST(GroundSite, Predicates) {
    Json project = siteProject();
    // The two defaults differ: a new agri record starts disabled, a new tracker record starts
    // enabled. Both flags are then flipped, so each query is seen giving both answers.
    EXPECT_FALSE(isAgriPvEnabled(project));
    EXPECT_TRUE(hasTrackerSurface(project));
    project["groundSite"]["agri"]["enabled"] = true;
    project["planner"]["roofs"][0]["tracker"]["enabled"] = false;
    EXPECT_TRUE(isAgriPvEnabled(project));
    EXPECT_FALSE(hasTrackerSurface(project));
    // Only the boolean true switches a feature on; the text "true" and the number 1 both count as
    // off.
    project["groundSite"]["agri"]["enabled"] = "true";
    project["planner"]["roofs"][0]["tracker"]["enabled"] = 1;
    EXPECT_FALSE(isAgriPvEnabled(project));
    EXPECT_FALSE(hasTrackerSurface(project));
    EXPECT_FALSE(isAgriPvEnabled(Json::object()));
    EXPECT_FALSE(hasTrackerSurface(Json::object()));
    // The queries can run on data that has not been validated: roofs that are not a list, an entry
    // that is a bare number and a null tracker all give false, not an exception.
    EXPECT_FALSE(hasTrackerSurface(Json::parse(R"({"planner":{"roofs":{"a":1}}})")));
    EXPECT_FALSE(hasTrackerSurface(Json::parse(R"({"planner":{"roofs":[1,{"tracker":null}]}})")));
}

TEST(GroundSite, RulesInOrder) {
    const std::string format17 = "Agri-PV benötigt Freiflächenformat 17.";
    const std::string missing = "Freiflächen-Nachweise fehlen oder sind ungültig.";
    const std::string kind = "Herkunft der Flächendaten ungültig.";
    const std::string review = "Freiflächen-Prüfstatus ungültig.";
    const std::string mounting =
        "Freiflächen benötigen Bodenaufständerung. Bestehende Dachflächen nicht als Grundstück umdeuten.";
    // These helpers state Json& as their return type because a lambda with a deduced type would
    // return a copy, and the edit would never reach the project under test.
    const auto site = [](Json& p) -> Json& { return p["groundSite"]; };
    const auto agri = [](Json& p) -> Json& { return p["groundSite"]["agri"]; };
    const auto area = [](Json& p) -> Json& { return p["planner"]["roofs"][0]; };
    const auto obstacle = [](Json& p) -> Json& { return p["planner"]["obstacles"][0]; };
    // The limits are tested on both sides where they matter: a clearance of 20 passes and 20.5
    // fails, a name of 120 characters passes and 121 fails. Null is judged field by field: it
    // passes as an agri record, dormer kind or ground role, but not as a site review or as the
    // agri enabled flag.
    const std::vector<RuleCase> cases = {
        {"agri in format 16", [](Json& p) { p["schemaVersion"] = 16; }, format17},
        {"agri in a rooftop project", [](Json& p) { p["system"]["installationType"] = "roof"; }, format17},
        {"agri enabled null", [&](Json& p) { agri(p)["enabled"] = nullptr; }, format17},
        {"agri as text", [&](Json& p) { agri(p) = "ja"; }, format17},
        {"agri before the site",
         [&](Json& p) {
             // Both the agri record and the site version are broken here. The agri sentence wins,
             // so the agri rules run before the site rules.
             agri(p)["use"] = 5;
             site(p)["version"] = 2;
         },
         "Agri-PV Landwirtschaftliche Nutzung / Kultur: Text erforderlich."},
        {"agri restrictions", [&](Json& p) { agri(p).erase("restrictions"); },
         "Agri-PV Nutzungseinschränkungen: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"agri review", [&](Json& p) { agri(p)["review"] = text(65); },
         "Agri-PV-Prüfstand: Text mit höchstens 64 Zeichen erforderlich."},
        {"clearance 20", [&](Json& p) { agri(p)["clearanceM"] = 20; }, ""},
        {"clearance 20.5", [&](Json& p) { agri(p)["clearanceM"] = 20.5; },
         "Agri-PV Erforderliche Durchfahrtshöhe: gültige Zahl von 0 bis 20 erforderlich."},
        {"side gap", [&](Json& p) { agri(p)["sideGapM"] = -0.1; },
         "Agri-PV Mindestabstand seitlich zwischen Tischen: gültige Zahl von 0 bis 20 erforderlich."},
        {"agri null", [&](Json& p) { agri(p) = nullptr; }, ""},
        {"no site", [](Json& p) { p.erase("groundSite"); }, missing},
        {"site version", [&](Json& p) { site(p)["version"] = 2; }, missing},
        {"label as source kind", [&](Json& p) { site(p)["sourceKind"] = "Vermessung"; }, kind},
        {"source too long", [&](Json& p) { site(p)["source"] = text(2001); },
         "Freiflächen-Nachweis: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"grid reference missing", [&](Json& p) { site(p).erase("gridReference"); },
         "Freiflächen-Nachweis: Text mit höchstens 2.000 Zeichen erforderlich."},
        {"source date", [&](Json& p) { site(p)["sourceDate"] = "2025-13-01"; },
         "Stand der Flächendaten: gültiges Datum erforderlich."},
        {"source date missing", [&](Json& p) { site(p).erase("sourceDate"); },
         "Stand der Flächendaten: gültiges Datum erforderlich."},
        {"upper-case review", [&](Json& p) {
             // The digits and the length stay the same and only the letter case changes, so the
             // refusal comes from the case alone. The cast to unsigned char is needed because
             // std::toupper is undefined for negative char values.
             std::string upper = kStamp;
             for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             site(p)["boundaryReview"] = upper;
         },
         review},
        {"review of 63 digits", [&](Json& p) { site(p)["useReview"] = kStamp.substr(1); }, review},
        {"review null", [&](Json& p) { site(p)["gridReview"] = nullptr; }, review},
        {"review missing", [&](Json& p) { site(p).erase("useReview"); }, review},
        {"area source kind", [&](Json& p) { area(p)["sourceKind"] = "lidar"; }, kind},
        {"area source kind null", [&](Json& p) { area(p)["sourceKind"] = nullptr; }, ""},
        {"pitched area", [&](Json& p) { area(p)["mounting"] = "pitched"; }, mounting},
        {"east-west area", [&](Json& p) { area(p)["mounting"] = "eastWest"; }, ""},
        {"dormer", [&](Json& p) { area(p)["dormerKind"] = "flat"; }, mounting},
        {"dormer null", [&](Json& p) { area(p)["dormerKind"] = nullptr; }, ""},
        {"area source date", [&](Json& p) { area(p)["sourceDate"] = "1.4.2025"; },
         "Quellenstand: gültiges Datum erforderlich."},
        {"areas before obstacles",
         [&](Json& p) {
             // The area and the obstacle are both wrong, and the area is reported first. The date
             // is a number here, which gives the same sentence as a malformed text.
             area(p)["sourceDate"] = 20250401;
             obstacle(p)["groundRole"] = "road";
         },
         "Quellenstand: gültiges Datum erforderlich."},
        {"obstacle source kind", [&](Json& p) { obstacle(p)["sourceKind"] = ""; }, kind},
        {"label as ground role", [&](Json& p) { obstacle(p)["groundRole"] = "Zufahrt"; },
         "Art der Ausschlussfläche ungültig."},
        {"ground role null", [&](Json& p) { obstacle(p)["groundRole"] = nullptr; }, ""},
        {"obstacle name 120", [&](Json& p) { obstacle(p)["name"] = text(120); }, ""},
        {"obstacle name 121", [&](Json& p) { obstacle(p)["name"] = text(121); },
         "Flächenname: Text mit höchstens 120 Zeichen erforderlich."},
        {"obstacle data source", [&](Json& p) { obstacle(p)["dataSource"] = 3; },
         "Flächenquelle: Text erforderlich."},
        {"obstacle source date", [&](Json& p) { obstacle(p)["sourceDate"] = "2023-02-29"; },
         "Quellenstand: gültiges Datum erforderlich."},
        {"no planner", [](Json& p) { p.erase("planner"); }, ""},
    };
    // Each case gets its own project, so one change cannot leak into the next; the case name is
    // printed when the sentences differ.
    for (const RuleCase& c : cases) {
        Json project = siteProject();
        c.change(project);
        EXPECT_EQ(check(project), c.expected) << c.name;
    }
}

TEST(GroundSite, RooftopAreasKeepTheirMounting) {
    Json project = siteProject();
    project["system"]["installationType"] = "roof";
    // The agri record has to go first, since a rooftop project that carries one is refused before
    // its areas are looked at.
    project["groundSite"].erase("agri");
    project["planner"]["roofs"][0]["mounting"] = "pitched";
    project["planner"]["roofs"][0]["dormerKind"] = "gable";
    EXPECT_EQ(check(project), "");
    // The mounting and dormer rules apply to ground projects only, but the list of allowed source
    // kinds holds for rooftop areas too.
    project["planner"]["roofs"][0]["sourceKind"] = "osm";
    EXPECT_EQ(check(project), "Herkunft der Flächendaten ungültig.");
}

TEST(GroundSite, GroundCoverageRatio) {
    const Json planner = parseJson(R"({"spec": {"w": 1.134, "h": 1.762}, "gap": 0.02, "orientation": "portrait"})");
    // The table's own gap of 0.5 and its four columns do not enter the ratio. At tilt 0 the table
    // lies flat, so its whole depth of 3.544 m covers ground: 3.544 / (3.544 + 3.0) is about
    // 0.5416.
    Json area = parseJson(R"({"mounting": "ground", "tilt": 0, "rowGap": 3.0,
        "table": {"columns": 4, "rows": 2, "gap": 0.5}})");
    // Two portrait modules up the table with the planner's gap between them.
    const double depth = 2 * 1.762 + 0.02;
    EXPECT_NEAR(groundCoverageRatio(area, planner), depth / (depth + 3.0), 1e-12);
    // With no space between the rows the divisor equals the depth, so the ground counts as fully
    // covered.
    area["rowGap"] = 0.0;
    EXPECT_DOUBLE_EQ(groundCoverageRatio(area, planner), 1.0);
}

}  // namespace
}  // namespace vantero
