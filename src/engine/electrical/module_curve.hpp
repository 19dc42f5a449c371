#pragma once
// The module's I-V curve from the irradiance on each of its cells: cells in
// series paths, parallel paths under one bypass diode per stage, stages in
// series.
#include <span>
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/diode_cell.hpp"
#include "engine/electrical/iv_curve.hpp"

namespace vantero {

// A ModuleCellNetwork read once, so that the hourly curves need no Json.
struct ModuleCellModel {
    std::size_t rows = 0;
    std::size_t columns = 0;
    DiodeReference reference;
    // stages[s][p]: the cell numbers of path p of stage s, in series order.
    std::vector<std::vector<std::vector<std::size_t>>> stages;
    double paths = 1.0;        // P: parallel paths of the first stage
    double seriesCells = 1.0;  // N: cells along one path through all stages
};

// FormatError for a network whose structure or reference parameters are
// broken, or whose cell numbers name no cell of the grid.
ModuleCellModel readModuleCellModel(const Json& network);

// irradiance: W/m², one value per cell, row after row; cellTemperature in °C.
IvCurvePtr moduleCurve(const ModuleCellModel& model, std::span<const double> irradiance, double cellTemperature);

IvCurve moduleCurveFromIrradiance(const Json& network, const std::vector<double>& irradiance, double cellTemperature);

}  // namespace vantero
