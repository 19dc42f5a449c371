#pragma once
// The state of the ground park form: working copies of groundPark and of
// electricalDesign over the project as it was when the form opened, the
// error text, and the preview (the project with both copies applied). The
// opened project is only read; nothing is written until the opener takes
// the preview.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class GroundParkFormState {
public:
    // openedRevision is the workspace's edit revision at opening; with the
    // change counter it keys the cached preview.
    explicit GroundParkFormState(Json project, std::int64_t openedRevision = 0);

    const Json& openedProject() const { return project_; }
    // Made on first use: a deep copy of the project's record, or the
    // default record when it has none.
    Json& park();
    Json& electrical();

    // updateParkFormState: runs change on the copies, withdraws the input
    // review, clears the error text and counts the change.
    void update(const std::function<void(Json& park, Json& electrical)>& change);
    // The park limit (inverters, kW AC) the change would newly break, with
    // what the park would then hold; empty when it stays within them or
    // breaks only what the copy broke already. The copies are not touched.
    std::string limitRefusal(const std::function<void(Json& park, Json& electrical)>& change);
    std::uint64_t changeCount() const { return changes_; }

    // previewParkDraft: a copy of the opened project with both copies in
    // place; for a park in use system.inverterKw = the park's AC power and
    // electrical null; the format version raised; groundPark and
    // electricalDesign validated. Throws the first broken rule. Cached
    // until the next change.
    const Json& preview();
    bool isParkInputReviewCurrent();
    // Ticking needs the park checks (without their review point) to report
    // nothing; their texts, one a line, become the error text otherwise. A
    // failure leaves inputReview as it was. True when the review was set.
    bool setParkInputReview(bool on);

    const std::optional<std::string>& errorText() const { return error_; }
    void setErrorText(std::string sentence) { error_ = std::move(sentence); }
    void clearErrorText() { error_.reset(); }

private:
    void ensureCopies();
    // The copies as the input review was given (opened with or ticked).
    void rememberReview();
    bool backAtReviewedCopies() const;

    Json project_;
    std::int64_t openedRevision_ = 0;
    bool copiesMade_ = false;
    Json park_;
    Json electrical_;
    std::optional<std::string> error_;
    std::uint64_t changes_ = 0;
    Json reviewedPark_;
    Json reviewedElectrical_;
    std::string givenReview_;

    // The preview of (openedRevision_, cachedAt_): the document or its failure.
    bool cached_ = false;
    std::uint64_t cachedAt_ = 0;
    Json preview_;
    std::exception_ptr previewError_;
    std::string previewStamp_;
    // Whether the draft's review vouches for the preview (in either stamp form).
    bool previewReviewed_ = false;
};

// The contract kind as the form sets it: "market" creates the market
// profile when the park has none; a profile once made stays.
void setParkContractKind(Json& park, const std::string& kind);

}  // namespace vantero
