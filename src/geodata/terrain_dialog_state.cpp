#include "geodata/terrain_dialog_state.hpp"

#include "document/error_sentence.hpp"
#include "document/terrain_review.hpp"
#include "document/utf8_text.hpp"
#include "geodata/terrain_model.hpp"
#include "layout/terrain_grid.hpp"
#include "layout/terrain_statistics.hpp"
#include "reports/site_pages.hpp"

namespace vantero {

namespace {

constexpr double kAxisTolerance = 1e-6;

bool originWithinAxes(const TerrainGrid& grid) {
    const auto within = [](const std::vector<double>& axis) {
        return !axis.empty() && axis.front() - kAxisTolerance <= 0.0 && 0.0 <= axis.back() + kAxisTolerance;
    };
    return within(grid.east) && within(grid.north);
}

Json firstAreaVertex(const Json& planner) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array() && !roofs.empty()) {
        const Json& polygon = jsonAt(roofs[0], "polygon");
        if (polygon.is_array() && !polygon.empty()) return polygon[0];
    }
    return Json::array({nullptr, nullptr});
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
    state.mode = textIs(jsonAt(terrain, "mode"), "plane") ? "plane" : "grid";
    state.baseRecord = deepCopyJson(terrain);
    state.csvText = exportTerrainCsv(terrain);
    const TerrainGrid grid(terrain);
    const Json statistics = terrainStatistics(grid);
    state.slope = readNumber(jsonAt(statistics, "slope"));
    state.aspect = readNumber(jsonAt(statistics, "aspect"));
    if (originWithinAxes(grid)) state.elevation = terrainHeightAt(grid, LocalPoint{0.0, 0.0});
    state.review = isReviewCurrent(terrain);
    state.checkResult = state.baseRecord;
    return state;
}

Json buildTerrainFromDialog(const TerrainModelDialogState& state) {
    Json record;
    if (state.mode == "plane") {
        requireCondition(state.slope && state.aspect && state.elevation,
                         "Bezugshöhe, Neigung und Hangrichtung eingeben.");
        record = buildTerrainPlane(state.planner, state.baseRecord, *state.aspect, *state.elevation, *state.slope);
    } else {
        record = parseTerrainCsv(state.csvText, state.baseRecord);
    }
    const TerrainGrid grid(record);
    const Json& roofs = jsonAt(state.planner, "roofs");
    if (roofs.is_array()) {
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
    if (state.review) record["review"] = computeTerrainStamp(record);
    return record;
}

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
    state.review = false;
    state.checkResult.reset();
    state.error.reset();
}

void setTerrainReview(TerrainModelDialogState& state, bool reviewed) {
    if (!state.checkResult) return;
    state.review = reviewed;
    (*state.checkResult)["review"] = reviewed ? computeTerrainStamp(*state.checkResult) : std::string();
}

void takePickedTerrainCsv(TerrainModelDialogState& state, const std::string& text) {
    // The text field holds Unicode text; broken bytes would be altered there
    // unseen, so they are refused here.
    if (!isValidUtf8(text)) {
        state.error = "Gelände-CSV ist kein gültiger UTF-8-Text.";
        return;
    }
    state.csvText = text;
    resetTerrainCheck(state);
}

std::vector<std::string> terrainCheckSummary(const TerrainModelDialogState& state) {
    std::vector<std::string> lines;
    if (!state.checkResult) return lines;
    Json holder = Json::object();
    holder["terrain"] = *state.checkResult;
    for (const auto& [label, value] : terrainReportRows(holder)) lines.push_back(label + ": " + value);
    return lines;
}

}  // namespace vantero
