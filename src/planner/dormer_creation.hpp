#pragma once
// Dormers as extra faces of the planner's roofs: one face for a shed or
// flat dormer, two halves cut along the front for a gable dormer.
#include <cstdint>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

class PlannerScreenState;

inline constexpr const char* kDormerAdded =
    "Gaube angelegt. Höhe und Dachwerte prüfen, dann Module platzieren. Das Hauptdach wird automatisch ausgespart.";

// "Schleppgaube", "Flachdachgaube", "Satteldachgaube", "Gaube aus 3D-Modell";
// empty for an unknown kind.
std::string dormerKindName(const std::string& kind);
// The tilt the dialog proposes for the kind: shed 20, flat 12, gable 30.
double defaultDormerTilt(const std::string& kind);

// "roof-<n>" for the smallest n from counter up that no roof uses as id or
// roofGroup; the counter moves past it.
std::string nextRoofId(const Json& roofs, std::int64_t& counter);

// A new planner with the dormer's faces on the main roof at parentIndex;
// the input is not changed. Throws the first broken rule's sentence.
Json createDormer(const Json& planner, std::int64_t parentIndex, const Json& outline, const std::string& kind,
                  double azimuth, double clearance, double tilt);

// What the dormer dialog edits; a number is none while its field is empty
// or unreadable.
struct DormerDialogState {
    std::string kind = "shed";
    std::optional<double> tilt = 20.0;
    std::optional<double> azimuth = 0.0;
    std::optional<double> clearance = 0.3;
};
// The state for a main roof: its azimuth, 0 when missing.
DormerDialogState initDormerDialogState(const Json& mainRoof);
// A kind choice resets the tilt to that kind's default.
void chooseDormerKind(DormerDialogState& state, const std::string& kind);
// "Gaube hinzufügen" is enabled: every value set and within its range.
bool dormerAnswerReady(const DormerDialogState& state);
// {kind, tilt, azimuth, clearance}.
Json dormerAnswer(const DormerDialogState& state);

// The dialog's answer applied to the drawing in progress; a refusal throws
// and leaves the planner and the drawing as they were.
void applyDormerAnswer(PlannerScreenState& state, const Json& answer);

}  // namespace vantero
