/*
 * Turns irradiance and cell temperature into the DC power of a module, for one hour or for a whole
 * year. A JSON block is first read into a plain ModuleResponseModel, which the other functions
 * take as their only source of parameters. Cell temperature comes first, from irradiance and
 * weather, and then feeds the power formulas. The sapm flag picks between a linear temperature
 * coefficient and a logarithmic voltage model. The year loops call the same scalar formulas as the
 * single-hour functions, so the two cannot drift apart.
 */
#include "engine/irradiance/module_power.hpp"

#include <algorithm>
#include <cmath>

#include "document/year_axis.hpp"
#include "engine/electrical/pv_response_settings.hpp"

namespace vantero {

namespace {

constexpr double kBoltzmannOverCharge = 8.617333262145179e-5;  // V/K
constexpr double kZeroCelsius = 273.15;

double number(const Json& object, const char* key) { return readNumber(jsonAt(object, key), 0.0); }

// With gammaP = -0.004, 800 W/m², 45 °C and 10 kWp this gives 10 * 0.8 * 0.92 = 7.36 kW. The outer
// max catches a cell so hot that the temperature factor turns negative.
double linearPower(double gammaP, double reference, double irradiance, double cellTemp, double kwp) {
    const double g = std::max(irradiance, 0.0);
    return std::max(0.0, kwp * (g / reference) * (1.0 + gammaP * (cellTemp - 25.0)));
}

double sapmPower(const ModuleResponseModel& model, double irradiance, double cellTemp, double kwp) {
    // Written as negated comparisons so that NaN also returns 0. The logarithm below therefore
    // sees only a positive irradiance.
    if (!(irradiance > 0.0) || !(kwp > 0.0)) return 0.0;
    const double ee = irradiance / model.referenceIrradiance;
    // At the reference irradiance ee is 1 and its logarithm 0, so the C2 and C3 terms vanish and
    // the voltage rests on Vmpo alone.
    const double x = model.N * kBoltzmannOverCharge * (cellTemp + kZeroCelsius) * std::log(ee);
    double vmp = model.Vmpo + model.C2 * model.cellsInSeries * x + model.C3 * model.cellsInSeries * x * x +
                 (model.Bvmpo + model.Mbvmp * (1.0 - ee)) * (cellTemp - 25.0);
    // Clamped before the product, since a negative voltage times a negative current would
    // otherwise come out as positive power.
    vmp = std::max(vmp, 0.0);
    // Dividing by C0 + C1 scales the current to 1 at ee = 1 and 25 °C.
    const double current = (model.C0 * ee + model.C1 * ee * ee) / (model.C0 + model.C1) *
                           (1.0 + model.Aimp * (cellTemp - 25.0));
    // Vmp / Vmpo first, so the reference point gives kWp exactly.
    return std::max(0.0, kwp * current * (vmp / model.Vmpo));
}

// One loop per model and temperature source; a null cellTemp is 25 °C.
void linearPowers(const ModuleResponseModel& model, const double* __restrict irradiance,
                  const double* __restrict cellTemp, double kwp, double* __restrict out) {
    const double gammaP = model.gammaP;
    const double reference = model.referenceIrradiance;
    if (cellTemp == nullptr) {
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            out[h] = linearPower(gammaP, reference, irradiance[h], 25.0, kwp);
        }
    } else {
        for (std::size_t h = 0; h < kHoursPerYear; ++h) {
            out[h] = linearPower(gammaP, reference, irradiance[h], cellTemp[h], kwp);
        }
    }
}

// The logarithm keeps these loops scalar.
void sapmPowers(const ModuleResponseModel& model, const double* __restrict irradiance,
                const double* __restrict cellTemp, double kwp, double* __restrict out) {
    if (cellTemp == nullptr) {
        for (std::size_t h = 0; h < kHoursPerYear; ++h) out[h] = sapmPower(model, irradiance[h], 25.0, kwp);
    } else {
        for (std::size_t h = 0; h < kHoursPerYear; ++h) out[h] = sapmPower(model, irradiance[h], cellTemp[h], kwp);
    }
}

}  // namespace

ModuleResponseModel readModuleResponseModel(const Json& block) {
    // referenceIrradiance is not read from the block and keeps its default of 1000 W/m².
    ModuleResponseModel m;
    const Json& enabled = jsonAt(block, "enabled");
    // Only a JSON boolean true enables the model; a number or a string leaves it off.
    m.enabled = enabled.is_boolean() && enabled.get<bool>();
    m.sapm = isSapmPowerModel(block);
    m.gammaP = number(block, "gammaP");
    m.u0 = number(block, "u0");
    m.u1 = number(block, "u1");
    m.cellDeltaT = number(block, "cellDeltaT");
    const Json& profile = jsonAt(block, "profile");
    const Json& c = jsonAt(profile, "coefficients");
    m.N = number(c, "N");
    m.C0 = number(c, "C0");
    m.C1 = number(c, "C1");
    m.C2 = number(c, "C2");
    m.C3 = number(c, "C3");
    m.Aimp = number(c, "Aimp");
    m.Vmpo = number(c, "Vmpo");
    m.Bvmpo = number(c, "Bvmpo");
    m.Mbvmp = number(c, "Mbvmp");
    m.cellsInSeries = number(c, "Cells_in_Series");
    const Json& range = jsonAt(profile, "range");
    m.irradianceMin = number(range, "irradianceMin");
    m.irradianceMax = number(range, "irradianceMax");
    m.temperatureMin = number(range, "temperatureMin");
    m.temperatureMax = number(range, "temperatureMax");
    return m;
}

double cellTemperature(const ModuleResponseModel& model, double irradiance, double ambient,
                       double wind) {
    // With both inputs clamped, a dark hour leaves the cell at ambient temperature, and a negative
    // wind cannot shrink the divisor.
    const double g = std::max(irradiance, 0.0);
    const double v = std::max(wind, 0.0);
    // At 20 °C, 800 W/m², wind 1 m/s, u0 = 25, u1 = 5 and cellDeltaT = 3 this is 20 + 26.67 + 2.4
    // = 49.07 °C.
    return ambient + g / (model.u0 + model.u1 * v) + g / model.referenceIrradiance * model.cellDeltaT;
}

double modulePower(const ModuleResponseModel& model, double irradiance, double cellTemp, double kwp) {
    return model.sapm ? sapmPower(model, irradiance, cellTemp, kwp)
                      : linearPower(model.gammaP, model.referenceIrradiance, irradiance, cellTemp, kwp);
}

bool outsideProfileRange(const ModuleResponseModel& model, double irradiance, double cellTemp) {
    // The linear model has no profile to leave, and dark hours carry no energy, so neither counts
    // as outside.
    if (!model.sapm || !(irradiance > 0.0)) return false;
    return irradiance < model.irradianceMin || irradiance > model.irradianceMax ||
           cellTemp < model.temperatureMin || cellTemp > model.temperatureMax;
}

void cellTemperatures(const ModuleResponseModel& model, const double* __restrict irradiance,
                      const double* __restrict ambient, const double* __restrict wind, double* __restrict out) {
    for (std::size_t h = 0; h < kHoursPerYear; ++h) out[h] = cellTemperature(model, irradiance[h], ambient[h], wind[h]);
}

void modulePowers(const ModuleResponseModel& model, const double* irradiance, const double* cellTemp, double kwp,
                  double* out) {
    if (model.sapm) {
        sapmPowers(model, irradiance, cellTemp, kwp, out);
    } else {
        linearPowers(model, irradiance, cellTemp, kwp, out);
    }
}

}  // namespace vantero
