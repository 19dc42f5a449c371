#pragma once
// The hourly loss chain of a ground park from the surfaces through blocks,
// cables, transformers and stations to the grid connection point.
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/electrical_yield.hpp"
#include "engine/energy/series_map.hpp"

namespace vantero {

// {<cable id>: {resistanceOhm}} of every cable of electricalDesign.cables.
Json buildCableResistances(const Json& project);

// The series pv (at the grid connection point, before marketing),
// parkInput, parkDcLoss, acClipping, parkCableLoss, parkTransformerLoss,
// parkStationClipping and parkAuxImport in kWh per hour, or none when the
// park has nothing to chain. surfaceSeries: one hourly PV series per plant
// surface; blocks: the electrical model's block results or null; factor:
// the operating year's yield factor.
std::optional<SeriesMap> simulateParkChain(const Json& project, const std::vector<std::vector<double>>& surfaceSeries,
                                           const Json& cableResistances, const std::vector<BlockAcResult>* blocks,
                                           double factor);

}  // namespace vantero
