#include "design/park_review_stamp.hpp"

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/cabinet_assessment.hpp"

namespace vantero {

namespace {

std::string parkReviewStampOf(const Json& project, bool withStudies) {
    const Json& park = jsonAt(project, "groundPark");
    requireCondition(park.is_object(), "Freiflächenpark fehlt.");
    Json parkCopy = park;
    parkCopy.erase("inputReview");
    const Json& stored = jsonAt(project, "electricalDesign");
    Json design = stored.is_object() ? stored : defaultElectricalDesign();
    for (const char* key : {"reviews", "meteringStamp", "meteringApproved", "enabled"}) design.erase(key);
    // The network studies' inputs are no park input the review confirms: the
    // park form shows none of them, they change neither yield nor costs, and
    // their results carry their own stamp of the park and its cables. Taking
    // the network over or typing a fault level leaves the review standing.
    if (!withStudies) design.erase("studies");
    // Like the approval, documenting the cabinet assessment leaves a park review standing.
    if (design.contains("cabinetAssessment")) {
        design["cabinetAssessment"] = assessmentForOtherStamps(design["cabinetAssessment"]);
    }
    const Json& system = jsonAt(project, "system");
    return fingerprint(Json::object({{"park", std::move(parkCopy)},
                                     {"design", std::move(design)},
                                     {"surfaces", jsonAt(system, "surfaces")},
                                     {"roof", jsonAt(project, "roof")},
                                     {"losses", jsonAt(system, "losses")},
                                     {"date", jsonAt(system, "commissioningDate")}}));
}

}  // namespace

std::string computeParkReviewStamp(const Json& project) { return parkReviewStampOf(project, false); }

std::string parkReviewStampInForce(const Json& project) {
    std::string stamp = computeParkReviewStamp(project);
    const Json& review = jsonAt(jsonAt(project, "groundPark"), "inputReview");
    if (!review.is_string() || review.get_ref<const std::string&>() == stamp) return stamp;
    if (!jsonAt(jsonAt(project, "electricalDesign"), "studies").is_null()) {
        std::string earlier = parkReviewStampOf(project, true);
        if (review.get_ref<const std::string&>() == earlier) return earlier;
    }
    return stamp;
}

bool isParkReviewCurrent(const Json& project) {
    return textIs(jsonAt(jsonAt(project, "groundPark"), "inputReview"), parkReviewStampInForce(project));
}

}  // namespace vantero
