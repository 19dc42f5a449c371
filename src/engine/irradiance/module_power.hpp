#pragma once
// Cell temperature (Faiman) and module power (linear coefficient or SAPM)
// of a module response block, read once into plain numbers.
#include "document/json.hpp"

namespace vantero {

struct ModuleResponseModel {
    bool enabled = false;
    bool sapm = false;
    double gammaP = 0.0;      // 1/K
    double u0 = 0.0;          // W/m²K
    double u1 = 0.0;          // W·s/m³K
    double cellDeltaT = 0.0;  // K
    // SAPM coefficients of the profile
    double N = 0.0;
    double C0 = 0.0;
    double C1 = 0.0;
    double C2 = 0.0;
    double C3 = 0.0;
    double Aimp = 0.0;
    double Vmpo = 0.0;
    double Bvmpo = 0.0;
    double Mbvmp = 0.0;
    double cellsInSeries = 0.0;
    // validity range of the profile
    double irradianceMin = 0.0;
    double irradianceMax = 0.0;
    double temperatureMin = 0.0;
    double temperatureMax = 0.0;
    // W/m², the irradiance of the reference conditions. Read at run time,
    // so that the series loops keep their divisions unconditional and
    // vectorise.
    double referenceIrradiance = 1000.0;
};

// Missing numbers read as 0; a null block gives a disabled linear model.
ModuleResponseModel readModuleResponseModel(const Json& block);

// °C, from plane-of-array irradiance (W/m²), ambient °C and wind m/s.
double cellTemperature(const ModuleResponseModel& model, double irradiance, double ambient,
                       double wind);
// DC power in kW, never negative; exactly kWp at 1000 W/m² and 25 °C.
double modulePower(const ModuleResponseModel& model, double irradiance, double cellTemp, double kwp);
// True when a SAPM hour lies outside the profile's range (bounds inclusive).
bool outsideProfileRange(const ModuleResponseModel& model, double irradiance, double cellTemp);

// The same over the 8,760 hours of a year, value for value; cellTemp null
// takes 25 °C for every hour.
void cellTemperatures(const ModuleResponseModel& model, const double* irradiance, const double* ambient,
                      const double* wind, double* out);
void modulePowers(const ModuleResponseModel& model, const double* irradiance, const double* cellTemp, double kwp,
                  double* out);

}  // namespace vantero
