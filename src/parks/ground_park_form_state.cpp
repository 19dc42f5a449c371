/*
 * Keeps the working state of the park form: copies of the park and electrical records, made on
 * first use, which the user edits while the opened project stays as it was. Changes go through
 * update, which decides whether the given review still holds and raises a counter. preview puts
 * the copies into a draft of the project, validates it and keeps the result, or the failure, until
 * that counter moves. setParkInputReview sets or withdraws the review on the basis of that draft.
 */
#include "parks/ground_park_form_state.hpp"

#include "document/confirmation_rule.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "design/park_inverter_power.hpp"
#include "design/park_review_stamp.hpp"
#include "document/error_sentence.hpp"
#include "document/schema_version.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "engine/energy/ground_park.hpp"
#include "parks/ground_park.hpp"
#include "parks/park_infrastructure.hpp"
#include "parks/park_structure.hpp"

namespace vantero {

GroundParkFormState::GroundParkFormState(Json project, std::int64_t openedRevision)
    : project_(std::move(project)), openedRevision_(openedRevision) {}

// Every entry point that needs the copies calls this first; after the first call it does nothing.
// A missing record is replaced by its default, so the form always has something to edit.
void GroundParkFormState::ensureCopies() {
    if (copiesMade_) return;
    const Json& park = jsonAt(project_, "groundPark");
    park_ = park.is_object() ? deepCopyJson(park) : defaultGroundPark();
    const Json& design = jsonAt(project_, "electricalDesign");
    electrical_ = design.is_object() ? deepCopyJson(design) : defaultElectricalDesign();
    copiesMade_ = true;
    const Json& review = jsonAt(park_, "inputReview");
    // A review already in the opened project is remembered too, so an edit that is undone can
    // restore it. Both copies must be filled before this.
    if (review.is_string() && !review.get_ref<const std::string&>().empty()) rememberReview();
}

void GroundParkFormState::rememberReview() {
    reviewedPark_ = deepCopyJson(park_);
    // The review text is no part of what was reviewed; left in, it would make the comparison fail
    // as soon as update clears it.
    reviewedPark_.erase("inputReview");
    reviewedElectrical_ = deepCopyJson(electrical_);
    givenReview_ = park_["inputReview"].get<std::string>();
}

// An empty givenReview_ means there is no review to give back. The electrical record is compared
// first, which avoids copying the park when it already differs.
bool GroundParkFormState::backAtReviewedCopies() const {
    if (givenReview_.empty() || !jsonEquals(electrical_, reviewedElectrical_)) return false;
    Json park = park_;
    park.erase("inputReview");
    return jsonEquals(park, reviewedPark_);
}

// Hands out the working copy itself. Edits made through this reference do not raise changes_, so a
// cached preview would not notice them; update is the way to change values.
Json& GroundParkFormState::park() {
    ensureCopies();
    return park_;
}

Json& GroundParkFormState::electrical() {
    ensureCopies();
    return electrical_;
}

void GroundParkFormState::update(const std::function<void(Json& park, Json& electrical)>& change) {
    ensureCopies();
    // Full copies, because change edits the members in place and the old state is needed for the
    // comparison.
    const Json park = park_;
    const Json electrical = electrical_;
    change(park_, electrical_);
    // The review goes with a real change of what it vouches for.
    if (!jsonEquals(electrical, electrical_)) {
        // An electrical change is handled apart, since the helper below compares only the park
        // records. Renaming a group from A to B clears the review; typing A again restores it
        // further down.
        park_["inputReview"] = "";
    } else {
        clearConfirmationOnChange(park, park_, "inputReview", "");
    }
    // A value typed back to what the review saw gives the review back: the
    // keystrokes on the way were no change of what it vouches for.
    if (backAtReviewedCopies()) park_["inputReview"] = givenReview_;
    error_.reset();
    // Makes the next preview build a new draft.
    ++changes_;
}

// Tries the change on copies, so the form itself stays untouched whatever the outcome.
std::string GroundParkFormState::limitRefusal(const std::function<void(Json& park, Json& electrical)>& change) {
    ensureCopies();
    Json park = deepCopyJson(park_);
    Json electrical = deepCopyJson(electrical_);
    change(park, electrical);
    std::string refused = parkLimitRefusal(park);
    // A park that already holds 5 inverters gives the same text before and after a new name, so
    // that edit goes through. Raising it to 6 changes the text and is refused.
    if (refused.empty() || refused == parkLimitRefusal(park_)) return {};
    return refused;
}

const Json& GroundParkFormState::preview() {
    ensureCopies();
    if (!cached_ || cachedAt_ != changes_) {
        // Set before the attempt so that a failure is cached as well: later calls rethrow it
        // without building the draft again.
        cached_ = true;
        cachedAt_ = changes_;
        preview_ = Json();
        previewError_ = nullptr;
        previewStamp_.clear();
        previewReviewed_ = false;
        try {
            Json result = project_;
            result["groundPark"] = deepCopyJson(park_);
            result["electricalDesign"] = deepCopyJson(electrical_);
            if (isGroundParkProject(result)) {
                // The project's inverter power follows from the park's groups, so it is derived
                // here instead of being edited separately.
                result["system"]["inverterKw"] = sumParkInverterAcKw(park_);
                // A missing record reads as none already: the park adds no key
                // an unchanged form would have to answer for.
                if (result.contains("electrical")) result["electrical"] = nullptr;
            }
            // Has to run before the validation, which refuses a park below format 16 and hourly
            // marketing below 17.
            raiseSchemaVersion(result);
            validateGroundPark(result);
            validateElectricalDesign(result["electricalDesign"]);
            previewStamp_ = computeParkReviewStamp(result);
            previewReviewed_ = isParkReviewCurrent(result);
            // Moved in last, so a draft that fails a check leaves preview_ null.
            preview_ = std::move(result);
        } catch (...) {
            previewError_ = std::current_exception();
        }
    }
    if (previewError_) std::rethrow_exception(previewError_);
    return preview_;
}

// A draft that cannot be validated counts as not reviewed. The call to preview also brings
// previewReviewed_ up to date.
bool GroundParkFormState::isParkInputReviewCurrent() {
    try {
        preview();
    } catch (...) {
        return false;
    }
    return previewReviewed_;
}

bool GroundParkFormState::setParkInputReview(bool on) {
    try {
        const Json& draft = preview();
        const std::vector<std::string> open = checkParkElectricalInfrastructure(draft, false);
        // Open points block only giving the review, not withdrawing it. Both need a valid draft,
        // as preview throws otherwise.
        if (on && !open.empty()) {
            std::string joined;
            for (const std::string& line : open) {
                if (!joined.empty()) joined.push_back('\n');
                joined += line;
            }
            error_ = std::move(joined);
            return false;
        }
        const std::string review = on ? previewStamp_ : std::string();
        park_["inputReview"] = review;
        // The stamp leaves inputReview out, so the cached preview stays
        // right with the new review set in it.
        preview_["groundPark"]["inputReview"] = review;
        previewReviewed_ = on;
        if (on) {
            rememberReview();
        } else {
            // Without this, the next update that leaves the copies as reviewed would bring the
            // withdrawn review back.
            givenReview_.clear();
        }
        error_.reset();
        return true;
    } catch (const std::exception& failure) {
        error_ = errorSentence(failure);
        return false;
    }
}

void setParkContractKind(Json& park, const std::string& kind) {
    if (!park["contract"].is_object()) park["contract"] = Json::object();
    park["contract"]["kind"] = kind;
    // An existing profile is kept, so switching to another kind and back does not lose the entered
    // prices.
    if (kind == "market" && jsonAt(park, "market").is_null()) park["market"] = defaultParkMarketProfile();
}

}  // namespace vantero
