// The tracker and agri-PV open points and the agri-PV review stamp, and
// how the planning check files them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/planning_check.hpp"
#include "document/project_document.hpp"
#include "document/planning_workflow.hpp"
#include "parks/ground_evidence.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"

namespace vantero {
namespace {

using Texts = std::vector<std::string>;

// These texts are compared in full with what the checks return, and the planning check looks up
// step and target by the same text. A change of wording therefore has to be made on both sides.
const std::string kFormat = "Tracker benötigen Freiflächenformat 17";
const std::string kShading = "Tracker benötigen die jährliche 3D-Verschattung";
const std::string kUniform = "Trackerfelder benötigen denselben Schwenkbereich, Backtracking und Belegungsgrad";
const std::string kAgriTexts =
    "Agri-PV: Nutzung, Vorgaben, Wegeprüfung und Nutzungseinschränkungen ergänzen (auch keine ausdrücklich angeben)";
const std::string kAgriPath = "Agri-PV: mindestens einen landwirtschaftlichen Fahrweg als Ausschlussfläche erfassen";
const std::string kAgriReview = "Agri-PV: aktuellen Nutzungsplan und freie Wege prüfen";

// The area name stands first, so two areas with open confirmations give two distinct points.
std::string confirmPoint(const std::string& name) { return name + ": Trackerparameter anhand der Herstellerdaten bestätigen"; }

// Both fields of a project come from here and differ in name alone, so they count as uniform until
// a case changes one. Two rows of 1.762 m modules with a 0.02 m gap make a table depth of 3.544 m,
// and with the row gap of 5 m a pitch of 8.544 m.
Json trackerArea(const std::string& name) {
    Json area = parseJson(R"({"mounting": "ground", "tilt": 0.0, "azimuth": -90.0, "rowGap": 5.0,
        "lowerEdgeM": 2.0, "table": {"columns": 4, "rows": 2, "gap": 0.5}})");
    area["name"] = name;
    area["polygon"] = parseJson("[[50.0, 8.0], [50.0, 8.001], [50.001, 8.0]]");
    area["tracker"] = defaultTrackerRecord();
    area["tracker"]["source"] = "Datenblatt Tracker";
    return area;
}

// Each stamp is taken from the area and planner as they are now. A later edit to the data it
// covers makes the confirmation stale, so a case that wants valid confirmations calls this after
// its last change.
void confirmTrackers(Json& project) {
    for (Json& area : project["planner"]["roofs"]) {
        area["tracker"]["confirmed"] = true;
        area["tracker"]["review"] = computeTrackerReviewStamp(area, project["planner"]);
    }
}

// A ground project of format 17 with two confirmed, equal tracker fields.
Json trackerProject() {
    Json project = Json::object();
    project["schemaVersion"] = 17;
    project["system"] = Json::object({{"installationType", "ground"}});
    project["groundSite"] = defaultGroundSiteEvidence();
    project["planner"] = parseJson(R"({"spec": {"w": 1.134, "h": 1.762}, "gap": 0.02, "orientation": "portrait",
        "shadingEnabled": true, "shadingModel": "scene3d", "obstacles": []})");
    project["planner"]["roofs"] = Json::array({trackerArea("Feld A"), trackerArea("Feld B")});
    // Comes last because the stamp also covers planner data such as the module spec and the gap,
    // which must be in place by then.
    confirmTrackers(project);
    return project;
}

TEST(TrackerFields, OpenPointsInOrder) {
    Json none = trackerProject();
    // With every tracker disabled, the old format 13 is no open point either: the demands hang on
    // a tracker in use, not on the record being present.
    for (Json& area : none["planner"]["roofs"]) area["tracker"]["enabled"] = false;
    none["schemaVersion"] = 13;
    EXPECT_TRUE(checkTrackerFields(none).empty());
    EXPECT_TRUE(checkTrackerFields(trackerProject()).empty());

    Json open = trackerProject();
    open["schemaVersion"] = 16;
    // Each edit from here on breaks a different rule, so one call shows the order: project-wide
    // format and shading first, then one point per area, then the comparison between the areas.
    open["planner"]["shadingModel"] = "approx";
    open["planner"]["roofs"][0]["tracker"]["source"] = "  ";
    open["planner"]["roofs"][1]["tracker"]["maxAngle"] = 55.0;
    // Changing the angle made the second confirmation stale too.
    EXPECT_EQ(checkTrackerFields(open), (Texts{kFormat, kShading, confirmPoint("Feld A"), confirmPoint("Feld B"), kUniform}));

    Json rooftop = trackerProject();
    // The format stays at 17, yet the installation type alone raises the format point. The
    // confirmations remain valid, so the change of type is not part of the tracker stamp.
    rooftop["system"]["installationType"] = "roof";
    EXPECT_EQ(checkTrackerFields(rooftop), (Texts{kFormat}));
    Json unconfirmed = trackerProject();
    unconfirmed["planner"]["roofs"][1]["tracker"]["confirmed"] = false;
    // Shading switched off gives the same point as the approximate model above. Both angles are
    // still equal here, so no uniformity point follows.
    unconfirmed["planner"]["shadingEnabled"] = false;
    EXPECT_EQ(checkTrackerFields(unconfirmed), (Texts{kShading, confirmPoint("Feld B")}));
}

// Fields are compared by coverage ratio, depth over pitch, and not by row gap or table rows as
// such. The base is 3.544 / 8.544, about 0.41. A gap of 5.5 m gives 3.544 / 9.044, about 0.39, and
// three rows give 5.326 / 10.326, about 0.52. The side gap between tables does not enter the
// ratio.
TEST(TrackerFields, UniformityNeedsAngleBacktrackingAndCoverage) {
    struct Case {
        const char* name;
        std::function<void(Json& second)> change;
        bool differs;
    };
    const std::vector<Case> cases = {
        {"equal", [](Json&) {}, false},
        {"angle 55 against 60", [](Json& a) { a["tracker"]["maxAngle"] = 55.0; }, true},
        {"angle 60 as integer", [](Json& a) { a["tracker"]["maxAngle"] = 60; }, false},
        {"no backtracking", [](Json& a) { a["tracker"]["backtrack"] = false; }, true},
        {"wider row gap", [](Json& a) { a["rowGap"] = 5.5; }, true},
        {"three table rows", [](Json& a) { a["table"]["rows"] = 3; }, true},
        {"wider side gap only", [](Json& a) { a["table"]["gap"] = 1.0; }, false},
    };
    for (const Case& c : cases) {
        Json project = trackerProject();
        c.change(project["planner"]["roofs"][1]);
        // Stamps again after the change. Otherwise the second field's confirmation would be stale
        // and its point would join the uniformity point under test.
        confirmTrackers(project);
        const Texts expected = c.differs ? Texts{kUniform} : Texts{};
        EXPECT_EQ(checkTrackerFields(project), expected) << c.name;
    }
}

// Guards the division by the pitch, which is table depth plus row gap.
TEST(TrackerFields, CoverageRatioWithoutPitchIsZero) {
    const Json planner = trackerProject()["planner"];
    Json area = trackerArea("Feld A");
    // Two portrait modules and the gap between them: 3.524 + 0.02 = 3.544 m. A row gap of -3.544 m
    // makes the pitch exactly zero.
    const double depth = 2 * 1.762 + 0.02;
    area["rowGap"] = -depth;
    EXPECT_EQ(groundCoverageRatio(area, planner), 0.0);
    // The pitch is now -1 m. A negative pitch must also give 0, not a negative ratio.
    area["rowGap"] = -depth - 1.0;
    EXPECT_EQ(groundCoverageRatio(area, planner), 0.0);
    // Without rows there is no table depth, and with a row gap of 0 no pitch is left to divide by.
    area["table"]["rows"] = 0;
    area["rowGap"] = 0.0;
    EXPECT_EQ(groundCoverageRatio(area, planner), 0.0);
}

// A ground project with agri-PV on, every text and clearance entered, a
// driving path and one area that keeps the clearances, reviewed.
Json agriProject() {
    Json project = trackerProject();
    // Trackers are removed so that the cases below see agri-PV points alone; a case that needs a
    // tracker adds it back. The second area goes too, which leaves Feld A at index 0.
    for (Json& area : project["planner"]["roofs"]) area.erase("tracker");
    project["planner"]["roofs"].erase(1);
    project["planner"]["obstacles"] = parseJson(R"([{"name": "Fahrweg", "polygon": [], "groundRole": "agriAccess"}])");
    Json agri = defaultAgriPvRecord();
    agri["enabled"] = true;
    agri["use"] = "Grünland";
    agri["reference"] = "Nutzungsplan 2025";
    agri["pathReference"] = "Wegeplan";
    agri["restrictions"] = "keine";
    // The three limits equal the values of the area (lower edge 2.0, row gap 5.0, side gap 0.5).
    // The area just passes, so a small cut to any one of them is enough to fail a case.
    agri["clearanceM"] = 2.0;
    agri["rowGapM"] = 5.0;
    agri["sideGapM"] = 0.5;
    project["groundSite"]["agri"] = agri;
    // The stamp is taken after everything else is entered, as it covers the agri record, the areas
    // and the obstacles. It leaves out the review entry itself, so storing it there does not make
    // it stale.
    project["groundSite"]["agri"]["review"] = computeAgriPvReviewStamp(project);
    return project;
}

TEST(AgriPv, OpenPointsInOrder) {
    EXPECT_TRUE(checkAgriPvRequirements(agriProject()).empty());
    Json off = agriProject();
    // The switch goes before the content: the blank use raises nothing once agri-PV is off, and
    // neither does the review, though the record no longer matches its stamp.
    off["groundSite"]["agri"]["enabled"] = false;
    off["groundSite"]["agri"]["use"] = "";
    EXPECT_TRUE(checkAgriPvRequirements(off).empty());

    Json fresh = agriProject();
    // A default record that is merely switched on has no texts and no review. With the obstacles
    // emptied and the table erased as well, all four points are open at once, which fixes their
    // order.
    Json agri = defaultAgriPvRecord();
    agri["enabled"] = true;
    fresh["groundSite"]["agri"] = agri;
    fresh["planner"]["obstacles"] = Json::array();
    fresh["planner"]["roofs"][0].erase("table");
    const Texts points = {kAgriTexts, kAgriPath, "Feld A: Agri-PV-Durchfahrtshöhe oder lichte Tischabstände unterschritten",
                          kAgriReview};
    EXPECT_EQ(checkAgriPvRequirements(fresh), points);
    // With false as second argument the review point, which stands last, is left out and the
    // others stay as they are.
    EXPECT_EQ(checkAgriPvRequirements(fresh, false), Texts(points.begin(), points.end() - 1));
}

// The shortfalls that pass are 5e-9 m, such as 2.0 against 1.999999995, and those that fail are
// 0.01 m. The tolerance absorbs rounding and no real shortfall. All three clearances share one
// text, so the case name tells which was short.
TEST(AgriPv, ClearancesWithTolerance) {
    const std::string below = "Feld A: Agri-PV-Durchfahrtshöhe oder lichte Tischabstände unterschritten";
    struct Case {
        const char* name;
        const char* key;  // of the area, or "gap" of its table
        double value;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"lower edge within tolerance", "lowerEdgeM", 1.999999995, true},
        {"lower edge below", "lowerEdgeM", 1.99, false},
        {"row gap within tolerance", "rowGap", 4.999999995, true},
        {"row gap below", "rowGap", 4.99, false},
        {"side gap below", "gap", 0.49, false},
        {"side gap above", "gap", 0.6, true},
    };
    for (const Case& c : cases) {
        Json project = agriProject();
        Json& area = project["planner"]["roofs"][0];
        if (std::string(c.key) == "gap") {
            area["table"]["gap"] = c.value;
        } else {
            area[c.key] = c.value;
        }
        const Texts expected = c.passes ? Texts{} : Texts{below};
        // The area was edited after the stamp was taken, so the review is stale by now. Passing
        // false keeps that point out and leaves the clearance result alone.
        EXPECT_EQ(checkAgriPvRequirements(project, false), expected) << c.name;
    }
    // The wording of the Part: clearance 5 m, lower edge 4.999999995 passes, 4.99 fails.
    Json high = agriProject();
    // The limit is stored as an integer here and compared with a fractional lower edge, so the
    // check must not depend on the JSON number type.
    high["groundSite"]["agri"]["clearanceM"] = 5;
    high["planner"]["roofs"][0]["lowerEdgeM"] = 4.999999995;
    EXPECT_TRUE(checkAgriPvRequirements(high, false).empty());
    high["planner"]["roofs"][0]["lowerEdgeM"] = 4.99;
    EXPECT_EQ(checkAgriPvRequirements(high, false), (Texts{below}));
    // A missing lower edge counts as 0.
    high["planner"]["roofs"][0].erase("lowerEdgeM");
    EXPECT_EQ(checkAgriPvRequirements(high, false), (Texts{below}));
}

TEST(AgriPv, ReviewStampCoversPlanNotLayoutResults) {
    const Json project = agriProject();
    const std::string stamp = computeAgriPvReviewStamp(project);
    // Rebuilds the stamped content by hand, so a key added to or dropped from the stamp fails
    // here. Stored reviews would turn stale with such a change. A planner without terrain enters
    // as an explicit null, not as a missing key.
    Json expected = Json::object();
    expected["agri"] = objectWithout(project["groundSite"]["agri"], {"review"});
    expected["roofs"] = project["planner"]["roofs"];
    expected["obstacles"] = project["planner"]["obstacles"];
    expected["terrain"] = nullptr;
    EXPECT_EQ(stamp, fingerprint(expected));

    Json withResult = project;
    // Layout results are written back into the area, and a new layout run must not undo the
    // review. The result is therefore left out of the stamp, as is the review entry itself.
    withResult["planner"]["roofs"][0]["result"] = Json::object({{"modules", 12}});
    withResult["groundSite"]["agri"]["review"] = "";
    EXPECT_EQ(computeAgriPvReviewStamp(withResult), stamp);
    Json renamedObstacle = project;
    // Obstacles count with all their content, the name included, so a mere renaming asks for a new
    // review. Nothing else becomes open.
    renamedObstacle["planner"]["obstacles"][0]["name"] = "Weg 2";
    EXPECT_NE(computeAgriPvReviewStamp(renamedObstacle), stamp);
    EXPECT_EQ(checkAgriPvRequirements(renamedObstacle), (Texts{kAgriReview}));
    Json terrain = project;
    terrain["planner"]["terrain"] = Json::object({{"source", "DGM1"}});
    EXPECT_NE(computeAgriPvReviewStamp(terrain), stamp);

    Json noAgri = project;
    noAgri["groundSite"].erase("agri");
    // Without an agri record there is nothing to stamp. The call throws instead of returning a
    // stamp of an empty record.
    EXPECT_THROW(computeAgriPvReviewStamp(noAgri), FormatError);
}

TEST(GroundPlanningCheck, TrackerAndAgriPointsFollowTheEvidence) {
    Json project = agriProject();
    // One edit opens two points: the default tracker is unconfirmed, and adding it after the stamp
    // was taken makes the agri-PV review stale.
    project["planner"]["roofs"][0]["tracker"] = defaultTrackerRecord();
    project["planner"]["roofs"][0]["name"] = "Gelände Nord";
    const Texts missing = missingPlanningInputs(project);
    // A text that is not found gives missing.size(), one past the last index. Checking that agri
    // lies below the size, and then evidence < tracker < agri, thus proves that all three texts
    // are present as well as ordered.
    const auto at = [&](const std::string& text) { return std::find(missing.begin(), missing.end(), text) - missing.begin(); };
    const auto evidence = at("Freifläche: Quellen, Grenzen und Ausschlussflächen prüfen");
    const auto tracker = at("Gelände Nord: Trackerparameter anhand der Herstellerdaten bestätigen");
    const auto agri = at(kAgriReview);
    ASSERT_LT(agri, static_cast<long>(missing.size()));
    EXPECT_LT(evidence, tracker);
    EXPECT_LT(tracker, agri);
    // Per-area texts begin with the area's name, so this one lands on step 1.
    EXPECT_EQ(stepForMissingInput("Gelände Nord: Trackerparameter anhand der Herstellerdaten bestätigen"), 1);
    // The uniformity point concerns the fields together and starts with no area name, so it is
    // found by its own wording and lands on another step than the per-area points.
    EXPECT_EQ(stepForMissingInput(kUniform), 3);
}

// Four places have to agree on a point: the check that raises it, the lookup of its step, the
// lookup of its target field and the issue in the planning report. Each case opens exactly one
// point and follows it through all four.
TEST(GroundPlanningCheck, EachAgriPvPointOpensTheFieldThatMendsIt) {
    const std::string below = "Feld A: Agri-PV-Durchfahrtshöhe oder lichte Tischabstände unterschritten";
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string point;
        int step;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"plan texts missing", [](Json& p) { p["groundSite"]["agri"]["use"] = ""; }, kAgriTexts, 0, "groundSite.agri"},
        {"clearance cleared", [](Json& p) { p["groundSite"]["agri"]["clearanceM"] = nullptr; }, kAgriTexts, 0,
         "groundSite.agri"},
        {"no driving path", [](Json& p) { p["planner"]["obstacles"] = Json::array(); }, kAgriPath, 1, ""},
        {"review stale", [](Json& p) { p["groundSite"]["agri"]["review"] = ""; }, kAgriReview, 0,
         "groundSite.agri.review"},
        {"lower edge 0,8 m under 0,9 m", [](Json& p) {
             // The limit drops to 0.9 m for both areas. The first keeps its lower edge of 2.0 m
             // and passes; the second with 0.8 m falls short.
             p["groundSite"]["agri"]["clearanceM"] = 0.9;
             p["planner"]["roofs"][1]["lowerEdgeM"] = 0.8;
         }, below, 1, "planner.roofs.1.lowerEdgeM"},
        {"row gap under the plan", [](Json& p) { p["planner"]["roofs"][1]["rowGap"] = 4.0; }, below, 1,
         "planner.roofs.1.rowGap"},
        {"side gap under the plan", [](Json& p) { p["planner"]["roofs"][1]["table"]["gap"] = 0.3; }, below, 1,
         "planner.roofs.1.table.gap"},
        {"no tables", [](Json& p) { p["planner"]["roofs"][1].erase("table"); }, below, 1, "planner.roofs.1.table"},
    };
    for (const Case& c : cases) {
        // A first area that keeps the plan, so that the one short of it is the second.
        Json project = agriProject();
        // The copy is taken before the change, so it still keeps the plan. As the second area is
        // the short one, a target that always named index 0 would fail, and the point text has to
        // lead to Feld A by its name.
        Json kept = project["planner"]["roofs"][0];
        kept["name"] = "Feld Süd";
        project["planner"]["roofs"] = Json::array({kept, project["planner"]["roofs"][0]});
        c.change(project);
        // The change made the stamp stale, so it is renewed to leave one open point. The review
        // case is exempt because there the emptied stamp is the very point under test.
        if (c.point != kAgriReview) project["groundSite"]["agri"]["review"] = computeAgriPvReviewStamp(project);
        ASSERT_EQ(checkAgriPvRequirements(project), Texts{c.point}) << c.name;
        EXPECT_EQ(stepForMissingInput(c.point), c.step) << c.name;
        EXPECT_EQ(targetForMissingInput(project, c.point), c.target) << c.name;
        // The planning check files it so.
        const Json report = buildPlanningCheck(project, Json::object(), Json::object(), false);
        // The loop skips issues with other titles, so without this flag a point absent from the
        // report would pass unnoticed.
        bool filed = false;
        for (const Json& issue : report["issues"]) {
            if (issue["title"] != Json(c.point)) continue;
            filed = true;
            EXPECT_EQ(issue["step"], Json(c.step)) << c.name;
            // A point without a field of its own is sent to the page of its step: the missing
            // driving path has step 1 and an empty target, which the report turns into route.1.
            EXPECT_EQ(issue["target"], Json(c.target.empty() ? "route." + std::to_string(c.step) : c.target)) << c.name;
        }
        EXPECT_TRUE(filed) << c.name;
    }
}

}  // namespace
}  // namespace vantero
