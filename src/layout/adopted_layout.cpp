/*
 * Tests whether the surfaces stored in a project still match what its own planner section yields
 * today. The check recomputes the planner layout, adopts it into a fresh copy of the project and
 * compares terrain stamp, system surfaces and roof surfaces with the stored ones. A mismatch ends
 * in a FormatError with the stale sentence; the other sentence helper only rewords the size
 * failure.
 */
#include "layout/adopted_layout.hpp"

#include "document/planning_workflow.hpp"
#include "forms/cost_texts.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/planner_layout.hpp"
#include "layout/roof_layout_setup.hpp"

namespace vantero {

namespace {

// Provenance keys an older adoption may not have written yet.
constexpr const char* kOptionalProvenance[] = {"azimuthSource",    "tiltSource", "azimuthConfirmed",
                                               "tiltConfirmed",    "roofTilt",   "dataSource"};

bool sameCanonical(const Json& a, const Json& b) { return canonicalJson(a) == canonicalJson(b); }

}  // namespace

// Nothing is caught here, so a refusal raised while recomputing or adopting reaches the caller
// instead of the stale sentence.
void checkAdoptedLayoutIsCurrent(const Json& project) {
    const Json& planner = jsonAt(project, "planner");
    const Json recomputed = recomputePlannerLayout(planner);
    Json fresh = adoptLayoutIntoProject(project, recomputed);

    const Json& stored = jsonAt(jsonAt(project, "roof"), "surfaces");
    Json& freshSurfaces = fresh["roof"]["surfaces"];
    // With unequal counts the records cannot be paired by index, and the comparison below fails
    // anyway.
    if (stored.is_array() && freshSurfaces.is_array() && stored.size() == freshSurfaces.size()) {
        for (std::size_t j = 0; j < stored.size(); ++j) {
            for (const char* key : kOptionalProvenance) {
                const bool held = stored[j].is_object() && stored[j].contains(key);
                // Only a key the stored record lacks is dropped; a stored key with another value
                // still counts as stale.
                if (!held && freshSurfaces[j].is_object()) freshSurfaces[j].erase(key);
            }
        }
    }
    const bool current =
        sameCanonical(jsonAt(fresh["roof"], "terrainStamp"), jsonAt(jsonAt(project, "roof"), "terrainStamp")) &&
        sameCanonical(jsonAt(fresh["system"], "surfaces"), jsonAt(jsonAt(project, "system"), "surfaces")) &&
        sameCanonical(freshSurfaces, stored);
    if (!current) throw FormatError(staleAdoptedLayoutSentence(project));
}

std::string staleAdoptedLayoutSentence(const Json& project) {
    return layoutStepName(project) + " und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.";
}

std::string layoutFailureSentence(const Json& project, std::string sentence) {
    if (sentence == kAreaTooLarge) return describeSurfaceKind(project) + " zu groß; kleinere Teilflächen zeichnen.";
    return sentence;
}

}  // namespace vantero
