/*
 * Computes a module's current-voltage curve from the irradiance on its cells. The network
 * description is read and checked once into a ModuleCellModel, which the curve calculation then
 * uses without touching Json. Even light takes a shortcut with a single diode evaluation for the
 * whole module. Otherwise cell curves are joined in series to paths, paths in parallel to stages
 * with a bypass floor, and stages in series to the module.
 */
#include "engine/electrical/module_curve.hpp"

#include <utility>

#include "engine/electrical/settings_checks.hpp"

namespace vantero {

namespace {

constexpr const char* kGridMismatch = "Einstrahlungsraster passt nicht zum Modul.";

std::size_t wholeCount(const Json& value) {
    const double n = readNumber(value);
    // Comparing before the cast keeps negative values and NaN away from the unsigned conversion;
    // fractions are cut off.
    return n >= 1.0 ? static_cast<std::size_t>(n) : 0;
}

// Cell curves by exact irradiance; a shaded module has only a handful.
class CellCurveTable {
public:
    // Holds the model by reference and one fixed temperature, so a table serves a single
    // moduleCurve call.
    CellCurveTable(const ModuleCellModel& model, double cellTemperature)
        : model_(model), cellTemperature_(cellTemperature) {}

    // The returned reference points into entries_ and may dangle after the next call, so callers
    // copy the pointer at once. Cells with equal irradiance get the same curve object, which
    // combineSeries then evaluates only once.
    const IvCurvePtr& curveAt(double irradiance) {
        for (const auto& [g, curve] : entries_)
            if (g == irradiance) return curve;
        DiodeCellState s = diodeStateAt(model_.reference, irradiance, cellTemperature_);
        // Scales the module's diode parameters down to one cell. With 2 paths and 60 cells in
        // series, 10 A becomes 5 A per cell and 0.3 Ω becomes 0.01 Ω.
        const double p = model_.paths;
        const double n = model_.seriesCells;
        s.photoCurrent /= p;
        s.saturationCurrent /= p;
        s.seriesResistance *= p / n;
        s.shuntResistance *= p / n;
        s.modifiedIdeality /= n;
        // A single cell may be driven far into reverse; its stage's bypass
        // diode is what limits the stage.
        s.bypassVoltage = 200.0;
        entries_.emplace_back(irradiance, std::make_shared<const IvCurve>(ivCurveFromCell(s)));
        return entries_.back().second;
    }

private:
    const ModuleCellModel& model_;
    double cellTemperature_;
    std::vector<std::pair<double, IvCurvePtr>> entries_;
};

}  // namespace

ModuleCellModel readModuleCellModel(const Json& network) {
    ModuleCellModel m;
    settings::checkRange(jsonAt(network, "rows"), "Zellraster Zeilen", 1.0, 30.0, true);
    settings::checkRange(jsonAt(network, "columns"), "Zellraster Spalten", 1.0, 30.0, true);
    m.rows = wholeCount(jsonAt(network, "rows"));
    m.columns = wholeCount(jsonAt(network, "columns"));
    // Cell numbers count from 0, so a grid of 6 by 10 ends at 59.
    const double lastCell = static_cast<double>(m.rows * m.columns) - 1.0;
    const Json& stages = jsonAt(network, "stages");
    settings::require(stages.is_array() && !stages.empty(), "Bypassgruppen des Moduls fehlen.");
    for (const Json& stage : stages) {
        settings::require(stage.is_array() && !stage.empty(), "Parallele Zellpfade fehlen.");
        auto& paths = m.stages.emplace_back();
        for (const Json& path : stage) {
            settings::require(path.is_array() && !path.empty(), "Leerer Zellpfad.");
            auto& cells = paths.emplace_back();
            for (const Json& cell : path) {
                settings::checkRange(cell, "Zellnummer", 0.0, lastCell, true);
                cells.push_back(static_cast<std::size_t>(readNumber(cell)));
            }
        }
    }
    // The first stage gives the path count and the first path of each stage its cell count; three
    // stages of 20 cells make 60. The scaling to one cell therefore takes the stages and paths to
    // be alike.
    m.paths = static_cast<double>(m.stages.front().size());
    m.seriesCells = 0.0;
    for (const auto& paths : m.stages) m.seriesCells += static_cast<double>(paths.front().size());
    const Json& reference = jsonAt(network, "reference");
    settings::require(reference.is_object(), "Diodenparameter des Moduls fehlen.");
    m.reference = readDiodeReference(reference);
    return m;
}

IvCurvePtr moduleCurve(const ModuleCellModel& model, std::span<const double> irradiance, double cellTemperature) {
    // Together with the cell number check in readModuleCellModel, this keeps irradiance[cell]
    // within the list.
    settings::require(irradiance.size() == model.rows * model.columns, kGridMismatch);
    const double first = irradiance.front();
    bool uniform = true;
    for (const double g : irradiance) uniform = uniform && g == first;
    if (uniform) {
        // All bypass diodes conduct together once the module is driven past
        // its photo current.
        DiodeCellState s = diodeStateAt(model.reference, first, cellTemperature);
        // Three stages with 0.5 V each let the module go down to −1.5 V.
        s.bypassVoltage = model.reference.bypass * static_cast<double>(model.stages.size());
        return std::make_shared<const IvCurve>(ivCurveFromCell(s));
    }

    CellCurveTable cells(model, cellTemperature);
    std::vector<IvCurvePtr> stageCurves;
    std::vector<IvCurvePtr> pathCurves;
    std::vector<IvCurvePtr> cellCurves;
    stageCurves.reserve(model.stages.size());
    for (const auto& paths : model.stages) {
        pathCurves.clear();
        for (const auto& path : paths) {
            cellCurves.clear();
            for (const std::size_t cell : path) cellCurves.push_back(cells.curveAt(irradiance[cell]));
            // No bypass is passed for a path, so its voltage may go far below zero until the
            // stage's floor takes effect.
            pathCurves.push_back(combineSeries(cellCurves));
        }
        const IvCurvePtr parallel = combineParallel(pathCurves);
        // A one-member series network adds no voltage here; it serves to apply the bypass floor to
        // the joined paths.
        stageCurves.push_back(combineSeries(std::span<const IvCurvePtr>(&parallel, 1), 0.0, model.reference.bypass));
    }
    return combineSeries(stageCurves);
}

IvCurve moduleCurveFromIrradiance(const Json& network, const std::vector<double>& irradiance, double cellTemperature) {
    // Checked on the raw counts before the network is read, so a grid mismatch is reported ahead
    // of other faults in the network.
    settings::require(irradiance.size() == wholeCount(jsonAt(network, "rows")) * wholeCount(jsonAt(network, "columns")),
                      kGridMismatch);
    return *moduleCurve(readModuleCellModel(network), irradiance, cellTemperature);
}

}  // namespace vantero
