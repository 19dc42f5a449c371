#include "engine/energy/ggv_calculation.hpp"

#include "document/pending.hpp"

namespace vantero {

Json prepareGgvCalculation(const Json& project) {
    if (jsonAt(jsonAt(project, "ggv"), "enabled") != Json(true)) return project;
    VANTERO_PENDING("prepareGgvCalculation");
}

std::vector<std::vector<double>> buildGgvUnitLoadSeries(const CalculationEngine&, const Json&,
                                                        const std::vector<DayRecord>&, const std::vector<double>&,
                                                        const std::vector<double>&, bool, Json&, Json&) {
    VANTERO_PENDING("buildGgvUnitLoadSeries");
}

Json allocateGgvEnergy(const Json&, const SeriesMap&, const std::vector<std::vector<double>>&, double, double) {
    VANTERO_PENDING("allocateGgvEnergy");
}

Json computeGgvResult(const Json&, const CalculationEngine&) { VANTERO_PENDING("computeGgvResult"); }

}  // namespace vantero
