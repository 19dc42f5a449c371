/*
 * Holds the logic of the terrain dialog on a plain state value, without widgets.
 * initTerrainDialogState fills the state, each edit is followed by resetTerrainCheck, and
 * checkOrApplyTerrain builds the record and keeps or returns it. The review tick depends on a
 * check result and is tied to the inputs it was given for. Snapshots made by dialogInputs tell
 * whether the inputs are back at the opened or the reviewed ones, in which case the earlier record
 * or tick is reused.
 */
#include "geodata/terrain_dialog_state.hpp"

#include "consumption/german_number_input.hpp"
#include "document/error_sentence.hpp"
#include "document/terrain_review.hpp"
#include "document/utf8_text.hpp"
#include "forms/number_field_state.hpp"
#include "geodata/terrain_model.hpp"
#include "layout/terrain_grid.hpp"
#include "layout/terrain_statistics.hpp"
#include "reports/site_pages.hpp"

namespace vantero {

namespace {

// Lets an origin lying on the edge of the grid count as inside despite rounding: an axis starting
// at 0.0000005 still contains 0.
constexpr double kAxisTolerance = 1e-6;

// The origin is the local point (0, 0). Only the first and last value of an axis are read, so the
// axes must ascend.
bool originWithinAxes(const TerrainGrid& grid) {
    const auto within = [](const std::vector<double>& axis) {
        return !axis.empty() && axis.front() - kAxisTolerance <= 0.0 && 0.0 <= axis.back() + kAxisTolerance;
    };
    return within(grid.east) && within(grid.north);
}

// Without any corner the origin is a pair of nulls, so the record keeps its shape.
Json firstAreaVertex(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array() && !roofs.empty()) {
        const Json& polygon = jsonAt(roofs[0], "polygon");
        if (polygon.is_array() && !polygon.empty()) return polygon[0];
    }
    return Json::array({nullptr, nullptr});
}

// What the user enters, as one value: the mode and what that mode reads.
Json dialogInputs(const TerrainModelDialogState& state) {
    // The stamp is a result of the review, not an input, so it must not make two equal sets of
    // inputs differ.
    Json base = state.baseRecord;
    if (base.is_object()) base.erase("review");
    const auto number = [](const std::optional<double>& value) { return value ? Json(*value) : Json(); };
    Json inputs = Json{{"mode", state.mode}, {"base", std::move(base)}};
    // Only the fields of the active mode count. Text left in the CSV field does not matter while
    // the mode is "plane", and the reverse.
    if (state.mode == "plane") {
        inputs["slope"] = number(state.slope);
        inputs["aspect"] = number(state.aspect);
        inputs["elevation"] = number(state.elevation);
    } else {
        inputs["csv"] = state.csvText;
    }
    return inputs;
}

// A figure derived from the grid as its field shows it: typed again as
// shown, it is the same figure ("3" for a slope of 2,99999999999).
std::optional<double> asShown(const std::optional<double>& value) {
    if (!value) return value;
    return parseGermanNumber(numberFieldDisplayText(Json(*value), true));
}

// Needs a check result, which is dereferenced without a test; both callers make sure of one first.
void rememberReview(TerrainModelDialogState& state) {
    state.reviewedInputs = dialogInputs(state);
    state.reviewedResult = *state.checkResult;
}

}  // namespace

TerrainModelDialogState initTerrainDialogState(const Json& planner) {
    TerrainModelDialogState state;
    state.planner = planner;
    const Json& terrain = jsonAt(planner, "terrain");
    if (!terrain.is_object()) {
        state.baseRecord = Json::object();
        state.baseRecord["origin"] = firstAreaVertex(planner);
        state.baseRecord["source"] = "";
        state.baseRecord["sourceDate"] = "";
        state.baseRecord["datum"] = "";
        state.baseRecord["accuracyM"] = nullptr;
        state.baseRecord["horizontalAccuracyM"] = nullptr;
        return state;
    }
    // Any mode other than "plane" is treated as a grid.
    state.mode = textIs(jsonAt(terrain, "mode"), "plane") ? "plane" : "grid";
    state.baseRecord = deepCopyJson(terrain);
    state.csvText = exportTerrainCsv(terrain);
    const TerrainGrid grid(terrain);
    const Json statistics = terrainStatistics(grid);
    state.slope = asShown(readNumber(jsonAt(statistics, "slope")));
    state.aspect = asShown(readNumber(jsonAt(statistics, "aspect")));
    // The reference height is the ground at the origin. Where the grid does not reach it, the
    // field stays empty and plane mode asks for a value.
    if (originWithinAxes(grid)) state.elevation = asShown(terrainHeightAt(grid, LocalPoint{0.0, 0.0}));
    state.review = isReviewCurrent(terrain);
    state.checkResult = state.baseRecord;
    state.openedRecord = deepCopyJson(terrain);
    // Taken only after mode, CSV and plane values are set, since the snapshot reads them all.
    state.openedInputs = dialogInputs(state);
    if (state.review) rememberReview(state);
    return state;
}

Json buildTerrainFromDialog(const TerrainModelDialogState& state) {
    Json record;
    // openedRecord is null when the planner had no terrain, so the first test keeps a new dialog
    // out of this branch.
    if (state.openedRecord.is_object() && jsonEquals(dialogInputs(state), state.openedInputs)) {
        // Rebuilt from the shown inputs, the grid could differ in its last
        // digits from the one stored: nothing was changed, so nothing is.
        record = deepCopyJson(state.openedRecord);
        // The old stamp is cleared in every branch; the tick alone decides at the end whether a
        // new one is written.
        record["review"] = "";
    } else if (state.mode == "plane") {
        requireCondition(state.slope && state.aspect && state.elevation,
                         "Bezugshöhe, Neigung und Hangrichtung eingeben.");
        record = buildTerrainPlane(state.planner, state.baseRecord, *state.aspect, *state.elevation, *state.slope);
    } else {
        record = parseTerrainCsv(state.csvText, state.baseRecord);
    }
    const TerrainGrid grid(record);
    const Json& roofs = jsonAt(state.planner, "roofs");
    if (roofs.is_array()) {
        // The returned height range is not used; the call is made for the exception it throws when
        // an area fails the check.
        for (const Json& roof : roofs) groundHeightRangeUnderPolygon(grid, jsonAt(roof, "polygon"));
    }
    // Obstacles of height 0 cast no shadow, so they need no ground under them.
    const Json& obstacles = jsonAt(state.planner, "obstacles");
    if (obstacles.is_array()) {
        for (const Json& obstacle : obstacles) {
            if (readNumber(jsonAt(obstacle, "heightM")) > 0.0) {
                groundHeightRangeUnderPolygon(grid, jsonAt(obstacle, "polygon"));
            }
        }
    }
    // Computed last, over the finished record.
    if (state.review) record["review"] = computeTerrainStamp(record);
    return record;
}

// Applying runs the same build as checking, so a record is never handed over unchecked. A failure
// leaves the previous check result in place and sets only the error.
std::optional<Json> checkOrApplyTerrain(TerrainModelDialogState& state, bool apply) {
    try {
        Json record = buildTerrainFromDialog(state);
        state.error.reset();
        if (apply) return record;
        state.checkResult = std::move(record);
    } catch (const std::exception& error) {
        state.error = errorSentence(error);
    }
    return std::nullopt;
}

void resetTerrainCheck(TerrainModelDialogState& state) {
    state.error.reset();
    // The keystrokes on the way back to the reviewed inputs changed
    // nothing the review vouches for.
    if (state.reviewedInputs.is_object() && jsonEquals(dialogInputs(state), state.reviewedInputs)) {
        state.review = true;
        state.checkResult = state.reviewedResult;
        return;
    }
    state.review = false;
    state.checkResult.reset();
}

void setTerrainReview(TerrainModelDialogState& state, bool reviewed) {
    if (!state.checkResult) return;
    state.review = reviewed;
    (*state.checkResult)["review"] = reviewed ? computeTerrainStamp(*state.checkResult) : std::string();
    if (reviewed) {
        rememberReview(state);
    } else {
        // Unticking forgets the snapshot; otherwise the next resetTerrainCheck with the same
        // inputs would set the tick again.
        state.reviewedInputs = Json();
        state.reviewedResult = Json();
    }
}

void takePickedTerrainCsv(TerrainModelDialogState& state, const std::string& text) {
    // The text field holds Unicode text; broken bytes would be altered there
    // unseen, so they are refused here.
    if (!isValidUtf8(text)) {
        // Returns before the text is replaced, so the previous CSV and its check stay as they
        // were.
        state.error = "Gelände-CSV ist kein gültiger UTF-8-Text.";
        return;
    }
    state.csvText = text;
    resetTerrainCheck(state);
}

std::vector<std::string> terrainCheckSummary(const TerrainModelDialogState& state) {
    std::vector<std::string> lines;
    if (!state.checkResult) return lines;
    // terrainReportRows expects an object with a "terrain" member, so the result is wrapped to
    // look like a planner.
    Json holder = Json::object();
    holder["terrain"] = *state.checkResult;
    for (const auto& [label, value] : terrainReportRows(holder)) lines.push_back(label + ": " + value);
    return lines;
}

}  // namespace vantero
