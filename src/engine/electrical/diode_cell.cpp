#include "engine/electrical/diode_cell.hpp"

#include <cmath>
#include <limits>

#include "engine/electrical/settings_checks.hpp"

namespace vantero {

namespace {

constexpr double kBoltzmannEv = 8.617333262145e-5;
constexpr double kKelvin = 273.15;
constexpr double kDeSotoReferenceK = 298.15;

double number(const Json& parameters, std::string_view key) { return readNumber(jsonAt(parameters, key)); }

DiodeCellState deSotoState(const Json& p, double irradiance, double celsius, int sections) {
    const double t = celsius + kKelvin;
    const double n = sections;
    DiodeCellState s;
    s.photoCurrent = irradiance / 1000.0 * (number(p, "il") + number(p, "alpha") * (celsius - 25.0));
    const double bandGap = 1.121 * (1.0 - 0.0002677 * (t - kDeSotoReferenceK));
    s.saturationCurrent = number(p, "io") * std::pow(t / kDeSotoReferenceK, 3.0) *
                          std::exp(43.63127558027138 - bandGap / (kBoltzmannEv * t));
    s.seriesResistance = number(p, "rs") / n;
    s.shuntResistance =
        irradiance != 0.0 ? number(p, "rsh") * 1000.0 / irradiance / n : std::numeric_limits<double>::infinity();
    s.modifiedIdeality = number(p, "a") * t / kDeSotoReferenceK / n;
    s.bypassVoltage = number(p, "bypass");
    return s;
}

DiodeCellState pvsystState(const Json& p, double irradiance, double celsius, int sections) {
    using settings::checkRange;
    checkRange(jsonAt(p, "gamma"), "PVsyst gamma", 0.5, 3.0);
    checkRange(jsonAt(p, "muGamma"), "PVsyst muGamma", -0.02, 0.02);
    checkRange(jsonAt(p, "rsh0"), "PVsyst rsh0", 0.1, 100000000.0);
    checkRange(jsonAt(p, "rshExp"), "PVsyst rshExp", 0.01, 30.0);
    checkRange(jsonAt(p, "cellsSeries"), "PVsyst cellsSeries", 1.0, 300.0);
    checkRange(jsonAt(p, "gref"), "PVsyst gref", 100.0, 1500.0);
    checkRange(jsonAt(p, "tref"), "PVsyst tref", -20.0, 80.0);
    checkRange(jsonAt(p, "eg"), "PVsyst eg", 0.5, 2.0);

    const double t = celsius + kKelvin;
    const double n = sections;
    const double tr = number(p, "tref") + kKelvin;
    const double gamma = number(p, "gamma");
    const double gammaNow = gamma + number(p, "muGamma") * (t - tr);
    settings::require(gammaNow > 0.1, "PVsyst-Diodenfaktor im Betrieb nicht positiv.");
    const double cells = number(p, "cellsSeries");
    settings::require(std::abs(number(p, "a") / (cells * gamma * kBoltzmannEv * tr) - 1.0) < 1e-6,
                      "PVsyst nNsVth passt nicht zu Zellzahl und Diodenfaktor.");

    const double gref = number(p, "gref");
    const double rsh0 = number(p, "rsh0");
    const double rshExp = number(p, "rshExp");
    const double decay = std::exp(-rshExp);
    const double rshBase = std::max(0.0, (number(p, "rsh") - rsh0 * decay) / (1.0 - decay));

    DiodeCellState s;
    s.photoCurrent = std::max(0.0, irradiance / gref * (number(p, "il") + number(p, "alpha") * (t - tr)));
    s.saturationCurrent = number(p, "io") * std::pow(t / tr, 3.0) *
                          std::exp(number(p, "eg") / (gammaNow * kBoltzmannEv) * (1.0 / tr - 1.0 / t));
    s.seriesResistance = number(p, "rs") / n;
    s.shuntResistance = (rshBase + (rsh0 - rshBase) * std::exp(-rshExp * irradiance / gref)) / n;
    s.modifiedIdeality = cells * gammaNow * kBoltzmannEv * t / n;
    s.bypassVoltage = number(p, "bypass");
    return s;
}

}  // namespace

DiodeCellState diodeCellParameters(const Json& p, double irradiance, double cellTemperature, int sections) {
    using settings::checkRange;
    checkRange(jsonAt(p, "il"), "Diodenparameter il", 0.001, 1000.0);
    checkRange(jsonAt(p, "io"), "Diodenparameter io", 1e-20, 0.01);
    checkRange(jsonAt(p, "rsh"), "Diodenparameter rsh", 0.1, 100000000.0);
    checkRange(jsonAt(p, "a"), "Diodenparameter a", 0.01, 20.0);
    checkRange(jsonAt(p, "rs"), "Serienwiderstand", 0.0, 10.0);
    checkRange(jsonAt(p, "alpha"), "Kurzschlussstrom-Temperaturkoeffizient A/K", 0.0, 0.1);
    checkRange(jsonAt(p, "bypass"), "Bypass-Durchlassspannung", 0.0, 2.0);

    const bool operatingPointValid = std::isfinite(irradiance) && irradiance >= 0.0 && irradiance <= 2000.0 &&
                                     std::isfinite(cellTemperature) && cellTemperature >= -50.0 &&
                                     cellTemperature <= 120.0 && sections >= 1 && sections <= 24;
    settings::require(operatingPointValid, "Betriebsbedingungen der Diodenrechnung ungültig.");

    const Json& model = jsonAt(p, "model");
    if (model.is_null() || textIs(model, "desoto")) return deSotoState(p, irradiance, cellTemperature, sections);
    settings::require(textIs(model, "pvsyst"), "Unbekanntes Diodenmodell.");
    return pvsystState(p, irradiance, cellTemperature, sections);
}

}  // namespace vantero
