#pragma once
// What the dialog "Gelände und Tischhöhen" edits and checks, apart from its
// widgets: the mode, the directly edited record fields, the CSV text or the
// plane values, the review tick and the last successful check.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct TerrainModelDialogState {
    Json planner;           // deep copy of the planner working copy
    std::string mode = "grid";
    Json baseRecord;        // origin, source, sourceDate, datum, accuracyM, horizontalAccuracyM (+ kept keys)
    std::string csvText;
    std::optional<double> slope;
    std::optional<double> aspect;
    std::optional<double> elevation;
    bool review = false;
    std::optional<std::string> error;
    std::optional<Json> checkResult;
    // The stored record the dialog opened with and its inputs (null
    // without one): inputs back at them give that record again.
    Json openedRecord;
    Json openedInputs;
    // The inputs the review was given for and the check result it covers
    // (null while none is given): inputs typed back to them give it back.
    Json reviewedInputs;
    Json reviewedResult;
};

// The state a dialog opens with, from the planner's stored terrain or, without
// one, from the first vertex of the first area.
TerrainModelDialogState initTerrainDialogState(const Json& planner);

// The record of the current inputs, checked against the planner's areas;
// review set only with the tick. Inputs as the dialog opened with give the
// stored record itself. Throws the first broken rule.
Json buildTerrainFromDialog(const TerrainModelDialogState& state);
// "Geländedaten prüfen" (apply false) keeps a successful record as the check
// result; "Gelände übernehmen" (apply true) returns it. A failure becomes
// the error text and gives none.
std::optional<Json> checkOrApplyTerrain(TerrainModelDialogState& state, bool apply);

// Every edit of the inputs: the tick goes off, check result and error go;
// inputs back at those the tick was given for bring tick and result back.
void resetTerrainCheck(TerrainModelDialogState& state);
// The tick: only with a check result; writes or clears its review stamp.
void setTerrainReview(TerrainModelDialogState& state, bool reviewed);
// A picked CSV file's text: it replaces the CSV text (and resets the
// check), or the refusal becomes the error text.
void takePickedTerrainCsv(TerrainModelDialogState& state, const std::string& text);

// "<label>: <value>" per row of the check result's summary; none without one.
std::vector<std::string> terrainCheckSummary(const TerrainModelDialogState& state);

}  // namespace vantero
