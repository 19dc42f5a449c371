/*
 * Checks how a reviewer's confirmation of a ground site is tied to the data confirmed. A helper
 * builds a ground project whose three reviews hold freshly computed stamps; the tests then edit a
 * copy and ask which reviews still hold and which open points appear. A stored stamp matches only
 * while the data behind it is unchanged, so a confirmed record needs a new stamp after such an
 * edit.
 */
#include <gtest/gtest.h>

#include "parks/ground_evidence.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"

namespace vantero {
namespace {

// The evidence fields are filled in before the loop takes the stamps; a stamped field set later
// would leave its review stale. Writing one review does not disturb the next stamp, since reviews
// are not part of the stamped record.
Json reviewedProject() {
    Json site = defaultGroundSiteEvidence();
    site["sourceKind"] = "survey";
    site["source"] = "Vermessung 2025";
    site["sourceDate"] = "2025-04-01";
    site["useReference"] = "Pachtvertrag";
    site["gridReference"] = "Netzauskunft 12";
    Json project = Json::object({{"system", Json::object({{"installationType", "ground"}})},
                                 {"groundSite", site},
                                 {"planner", Json::parse(R"({"roofs":[{"name":"Feld A","polygon":[[50,8],[50,8.1],
                                     [50.1,8]],"mounting":"ground","tilt":20}],"obstacles":[{"name":"Weg",
                                     "polygon":[],"groundRole":"access"}]})")}});
    for (const char* kind : {"boundary", "use", "grid"}) {
        project["groundSite"][std::string(kind) + "Review"] = computeGroundEvidenceStamp(project, kind);
    }
    return project;
}

TEST(GroundSiteReview, StampCoversTheSiteData) {
    const Json project = reviewedProject();
    // The boundary stamp of this project, written out: every key present,
    // null where a record lacks it.
    const Json expected = Json::parse(
        R"({"source":"Vermessung 2025","sourceDate":"2025-04-01","sourceKind":"survey",)"
        R"("surfaces":[{"name":"Feld A","polygon":[[50,8],[50,8.1],[50.1,8]],"dataSource":null,)"
        R"("sourceDate":null,"sourceKind":null}],"exclusions":[{"name":"Weg","polygon":[],"groundRole":"access",)"
        R"("dataSource":null,"sourceDate":null,"sourceKind":null}]})");
    EXPECT_EQ(computeGroundEvidenceStamp(project, "boundary"), fingerprint(expected));
    Json withReference = expected;
    // The use stamp is the boundary record plus a reference key holding useReference, so an edit
    // to the shared part reopens both reviews.
    withReference["reference"] = "Pachtvertrag";
    EXPECT_EQ(computeGroundEvidenceStamp(project, "use"), fingerprint(withReference));
    // The two failures stay apart: missing project data gives FormatError, an unknown kind gives
    // std::invalid_argument even for a complete project.
    EXPECT_THROW(computeGroundEvidenceStamp(Json::object(), "boundary"), FormatError);
    EXPECT_THROW(computeGroundEvidenceStamp(project, "roof"), std::invalid_argument);
}

TEST(GroundSiteReview, ChangesReopenOnlyTheirChecks) {
    Json project = reviewedProject();
    for (const char* kind : {"boundary", "use", "grid"}) EXPECT_TRUE(isGroundSiteReviewCurrent(project, kind));
    EXPECT_TRUE(checkGroundSiteEvidence(project).empty());

    Json grid = project;
    grid["groundSite"]["gridReference"] = "Netzauskunft 13";
    EXPECT_TRUE(isGroundSiteReviewCurrent(grid, "boundary"));
    EXPECT_TRUE(isGroundSiteReviewCurrent(grid, "use"));
    EXPECT_FALSE(isGroundSiteReviewCurrent(grid, "grid"));

    // useReview stays filled in, but its stamp no longer fits, and that alone brings back its open
    // point.
    Json use = project;
    use["groundSite"]["useReference"] = "Pachtvertrag 2";
    EXPECT_FALSE(isGroundSiteReviewCurrent(use, "use"));
    EXPECT_EQ(checkGroundSiteEvidence(use), (std::vector<std::string>{"Freifläche: Eigentums-/Nutzungszuordnung nachweisen"}));

    Json moved = project;
    moved["planner"]["obstacles"][0]["name"] = "Zufahrt";
    for (const char* kind : {"boundary", "use", "grid"}) EXPECT_FALSE(isGroundSiteReviewCurrent(moved, kind));

    Json tilted = project;  // keys outside the stamp leave it alone
    tilted["planner"]["roofs"][0]["tilt"] = 25;
    EXPECT_TRUE(isGroundSiteReviewCurrent(tilted, "boundary"));

    // A project with nothing to stamp counts as not reviewed; the query returns false instead of
    // throwing.
    EXPECT_FALSE(isGroundSiteReviewCurrent(Json::object(), "grid"));
}

TEST(GroundSiteReview, EvidenceAndOpenPoints) {
    const std::string areaPoint = "Freifläche am tatsächlichen Grundstück erfassen";
    const std::string boundaryPoint = "Freifläche: Quellen, Grenzen und Ausschlussflächen prüfen";
    const std::string usePoint = "Freifläche: Eigentums-/Nutzungszuordnung nachweisen";

    Json rooftop = reviewedProject();
    rooftop["system"]["installationType"] = "roof";
    EXPECT_TRUE(checkGroundSiteEvidence(rooftop).empty());

    Json noAreas = reviewedProject();
    // Without areas the use evidence fails although its reference is still there. The points come
    // in a fixed order: area, boundary, use.
    noAreas["planner"]["roofs"] = Json::array();
    EXPECT_FALSE(hasGroundEvidence(noAreas, "use"));
    EXPECT_EQ(checkGroundSiteEvidence(noAreas), (std::vector<std::string>{areaPoint, boundaryPoint, usePoint}));

    Json unknownKind = reviewedProject();
    unknownKind["groundSite"]["sourceKind"] = "unknown";
    EXPECT_FALSE(hasGroundEvidence(unknownKind, "boundary"));
    Json blankSource = reviewedProject();
    blankSource["groundSite"]["source"] = "  ";
    EXPECT_FALSE(hasGroundEvidence(blankSource, "boundary"));
    Json noDate = reviewedProject();
    noDate["groundSite"].erase("sourceDate");
    EXPECT_FALSE(hasGroundEvidence(noDate, "boundary"));
    EXPECT_TRUE(hasGroundEvidence(reviewedProject(), "boundary"));

    // Confirmed but without a reference: entered evidence is missing.
    Json noReference = reviewedProject();
    noReference["groundSite"]["useReference"] = "";
    // Stamping again after blanking the reference keeps the review current, so the open point
    // below can only come from the empty reference, not from a stale stamp.
    noReference["groundSite"]["useReview"] = computeGroundEvidenceStamp(noReference, "use");
    EXPECT_TRUE(isGroundSiteReviewCurrent(noReference, "use"));
    EXPECT_EQ(checkGroundSiteEvidence(noReference), (std::vector<std::string>{usePoint}));

    // A project without a planner is treated like one with an empty list of areas. The empty grid
    // reference adds no point of its own.
    Json fresh = Json::object({{"system", Json::object({{"installationType", "ground"}})},
                               {"groundSite", defaultGroundSiteEvidence()}});
    EXPECT_EQ(checkGroundSiteEvidence(fresh), (std::vector<std::string>{areaPoint, boundaryPoint, usePoint}));
}

}  // namespace
}  // namespace vantero
