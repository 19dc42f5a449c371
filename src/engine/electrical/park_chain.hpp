#pragma once
// The hourly loss chain of a ground park from the surfaces through blocks,
// cables, transformers and stations to the grid connection point.
#include <string>
#include <optional>
#include <utility>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/electrical_yield.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// {<cable id>: copy of the cable record of electricalDesign.cables with
// `resistance` added: Ω of one conductor over the whole run, 0 when the run
// lacks length or voltage}. A later cable of the same id replaces an earlier.
Json buildCableResistances(const Json& project);

// Loss in kW (never negative) of a three-phase run of the cable table
// carrying powerKw of either sign: 3·I²·R with I = P / (√3 · voltage · cosPhi).
// Refuses a loss of 20 % or more of the power and a cable whose voltage ×
// cosPhi is not above 0.
double acLineLossKw(const Json& cable, double powerKw);

// The series pv (at the grid connection point, before marketing, never
// negative), parkInput, parkDcLoss, acClipping, parkCableLoss,
// parkTransformerLoss, parkStationClipping and parkAuxImport (never
// negative) in kWh per interval of the surface series. surfaceSeries: one
// PV series per entry of system.surfaces; cableResistances: the table of
// buildCableResistances; blocks: the cell-level model's block results (they
// replace the DC loss and AC limit of their block) or null; factor: the
// operating year's yield factor. Always gives a map for a park.
std::optional<SeriesMap> simulateParkChain(const Json& project, const std::vector<std::vector<double>>& surfaceSeries,
                                           const Json& cableResistances, const std::vector<BlockAcResult>* blocks,
                                           double factor);

// The chain's display labels by series key, in display order, followed by
// `curtail` and `feed` of the later calculation steps.
const std::vector<std::pair<std::string, std::string>>& parkLossLabels();

}  // namespace vantero
