/*
 * Checks a release record in two stages: status, text lengths and revision for every record, then
 * the review evidence for a released one. The checks throw at the first broken rule, so later ones
 * can build on earlier ones.
 */
#include "document/release_status.hpp"

#include "document/clock.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// A missing (or null) text counts as the empty text.
const Json& textOrEmpty(const Json& record, std::string_view key) {
    // Static, because the function hands out a reference that must outlive the call.
    static const Json empty = "";
    const Json& value = jsonAt(record, key);
    return value.is_null() ? empty : value;
}

}  // namespace

void validateReleaseStatus(const Json& release) {
    const Json& status = jsonAt(release, "status");
    requireCondition(textIs(status, "draft") || textIs(status, "released") || textIs(status, "blocked"),
                     "Freigabestatus ungültig.");
    for (const char* key : {"reviewer", "reviewedAt", "documentVersion", "reason"}) {
        requireTextMaxLength(textOrEmpty(release, key), std::string("release.") + key, 1500);
    }
    requireNumberInRange(jsonAt(release, "revision"), "Produktrevision", Json(1.0), Json(1000000000.0),
                         true);
    // Draft and blocked records end here, so they pass without reviewer, document version or date.
    if (!textIs(status, "released")) return;
    requireCondition(!isBlankText(textOrEmpty(release, "reviewer").get_ref<const std::string&>()),
                     "Prüfer fehlt.");
    requireCondition(!isBlankText(textOrEmpty(release, "documentVersion").get_ref<const std::string&>()),
                     "Datenblattstand fehlt.");
    const Json& reviewedAt = textOrEmpty(release, "reviewedAt");
    requireIsoDate(reviewedAt, "Freigabedatum");
    // Comparing as text gives date order only for the fixed-width ISO form, so the format check
    // has to come first. Today's date still passes.
    requireCondition(reviewedAt.get_ref<const std::string&>() <= localTodayIso(),
                     "Freigabe liegt in der Zukunft.");
    requireTextMaxLength(jsonAt(release, "fingerprint"), "Prüfumfang", 100000);
}

void validateReleaseStatus(const Json& release, const std::string& /*label*/) {
    validateReleaseStatus(release);
}

}  // namespace vantero
