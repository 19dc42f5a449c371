/*
 * Computes single-diode parameters for an operating point and solves them for the voltage at a
 * given current. Module parameters are range-checked and copied into a DiodeReference, from which
 * either the De Soto or the PVsyst formulas derive a DiodeCellState. The voltage solver works on
 * that state alone. Callers with many operating points read the reference once and then ask for
 * states, which repeats only the cheap operating-point checks.
 */
#include "engine/electrical/diode_cell.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/electrical/settings_checks.hpp"

namespace vantero {

namespace {

// In eV/K, so that band gaps in eV divide by k · T without a conversion.
constexpr double kBoltzmannEv = 8.617333262145e-5;
constexpr double kKelvin = 273.15;
constexpr double kDeSotoReferenceK = 298.15;

double number(const Json& parameters, std::string_view key) { return readNumber(jsonAt(parameters, key)); }

void checkCommonRanges(const Json& p) {
    using settings::checkRange;
    checkRange(jsonAt(p, "il"), "Diodenparameter il", 0.001, 1000.0);
    checkRange(jsonAt(p, "io"), "Diodenparameter io", 1e-20, 0.01);
    checkRange(jsonAt(p, "rsh"), "Diodenparameter rsh", 0.1, 100000000.0);
    checkRange(jsonAt(p, "a"), "Diodenparameter a", 0.01, 20.0);
    checkRange(jsonAt(p, "rs"), "Serienwiderstand", 0.0, 10.0);
    checkRange(jsonAt(p, "alpha"), "Kurzschlussstrom-Temperaturkoeffizient A/K", 0.0, 0.1);
    checkRange(jsonAt(p, "bypass"), "Bypass-Durchlassspannung", 0.0, 2.0);
}

// The finiteness tests and the lower bound on sections keep NaN and a division by zero out of the
// state formulas.
void checkOperatingPoint(double irradiance, double celsius, int sections) {
    const bool valid = std::isfinite(irradiance) && irradiance >= 0.0 && irradiance <= 2000.0 &&
                       std::isfinite(celsius) && celsius >= -50.0 && celsius <= 120.0 && sections >= 1 &&
                       sections <= 24;
    settings::require(valid, "Betriebsbedingungen der Diodenrechnung ungültig.");
}

// Returns true for "pvsyst"; absent means De Soto.
bool checkModel(const Json& p) {
    const Json& model = jsonAt(p, "model");
    if (model.is_null() || textIs(model, "desoto")) return false;
    settings::require(textIs(model, "pvsyst"), "Unbekanntes Diodenmodell.");
    return true;
}

void checkPvsystRanges(const Json& p) {
    using settings::checkRange;
    checkRange(jsonAt(p, "gamma"), "PVsyst gamma", 0.5, 3.0);
    checkRange(jsonAt(p, "muGamma"), "PVsyst muGamma", -0.02, 0.02);
    checkRange(jsonAt(p, "rsh0"), "PVsyst rsh0", 0.1, 100000000.0);
    checkRange(jsonAt(p, "rshExp"), "PVsyst rshExp", 0.01, 30.0);
    checkRange(jsonAt(p, "cellsSeries"), "PVsyst cellsSeries", 1.0, 300.0);
    checkRange(jsonAt(p, "gref"), "PVsyst gref", 100.0, 1500.0);
    checkRange(jsonAt(p, "tref"), "PVsyst tref", -20.0, 80.0);
    checkRange(jsonAt(p, "eg"), "PVsyst eg", 0.5, 2.0);
}

// Does no checking itself, so the range checks must have run. The PVsyst fields stay 0 for De
// Soto, and deSotoState does not read them.
DiodeReference referenceFrom(const Json& p, bool pvsyst) {
    DiodeReference r;
    r.pvsyst = pvsyst;
    r.il = number(p, "il");
    r.io = number(p, "io");
    r.rsh = number(p, "rsh");
    r.a = number(p, "a");
    r.rs = number(p, "rs");
    r.alpha = number(p, "alpha");
    r.bypass = number(p, "bypass");
    if (pvsyst) {
        r.gamma = number(p, "gamma");
        r.muGamma = number(p, "muGamma");
        r.rsh0 = number(p, "rsh0");
        r.rshExp = number(p, "rshExp");
        r.cellsSeries = number(p, "cellsSeries");
        r.gref = number(p, "gref");
        r.tref = number(p, "tref");
        r.eg = number(p, "eg");
    }
    return r;
}

// Sections are in series, so currents are those of the module while resistances and the ideality
// are divided by n. The bypass voltage is not divided: it applies to each section in full.
DiodeCellState deSotoState(const DiodeReference& r, double irradiance, double celsius, int sections) {
    const double t = celsius + kKelvin;
    const double n = sections;
    DiodeCellState s;
    // With il = 10 A, alpha = 0.005 A/K, 800 W/m² and 45 °C this gives 0.8 · (10 + 0.1) = 8.08 A.
    s.photoCurrent = irradiance / 1000.0 * (r.il + r.alpha * (celsius - 25.0));
    const double bandGap = 1.121 * (1.0 - 0.0002677 * (t - kDeSotoReferenceK));
    // 43.63… = 1.121 eV / (k · 298.15 K): the band-gap term is 1 at 25 °C.
    s.saturationCurrent =
        r.io * std::pow(t / kDeSotoReferenceK, 3.0) * std::exp(43.63127558027138 - bandGap / (kBoltzmannEv * t));
    s.seriesResistance = r.rs / n;
    // Shunt resistance grows as light fades: 300 Ω at 1000 W/m² becomes 600 Ω at 500. Darkness
    // would divide by zero and is mapped to no shunt path.
    s.shuntResistance = irradiance != 0.0 ? r.rsh * 1000.0 / irradiance / n : std::numeric_limits<double>::infinity();
    s.modifiedIdeality = r.a * t / kDeSotoReferenceK / n;
    s.bypassVoltage = r.bypass;
    return s;
}

DiodeCellState pvsystState(const DiodeReference& r, double irradiance, double celsius, int sections) {
    const double t = celsius + kKelvin;
    const double n = sections;
    const double tr = r.tref + kKelvin;
    const double gammaNow = r.gamma + r.muGamma * (t - tr);
    // gammaNow is a divisor in the saturation current and scales the ideality, so a strongly
    // negative muGamma must not carry it to zero at this temperature.
    settings::require(gammaNow > 0.1, "PVsyst-Diodenfaktor im Betrieb nicht positiv.");
    // The parameter a must agree with cellsSeries · gamma · k · T at the reference temperature,
    // because the state below is built from those parts and not from a. For 60 cells, gamma 1 and
    // 25 °C that is about 1.54 V.
    settings::require(std::abs(r.a / (r.cellsSeries * r.gamma * kBoltzmannEv * tr) - 1.0) < 1e-6,
                      "PVsyst nNsVth passt nicht zu Zellzahl und Diodenfaktor.");

    const double decay = std::exp(-r.rshExp);
    // Solves the exponential shunt law for its limit at strong light, so that the law returns rsh
    // at gref. rshExp is at least 0.01, which keeps 1 - decay above zero.
    const double rshBase = std::max(0.0, (r.rsh - r.rsh0 * decay) / (1.0 - decay));

    DiodeCellState s;
    s.photoCurrent = std::max(0.0, irradiance / r.gref * (r.il + r.alpha * (t - tr)));
    s.saturationCurrent =
        r.io * std::pow(t / tr, 3.0) * std::exp(r.eg / (gammaNow * kBoltzmannEv) * (1.0 / tr - 1.0 / t));
    s.seriesResistance = r.rs / n;
    // Runs from rsh0 in darkness towards rshBase, so unlike De Soto the shunt stays finite at 0
    // W/m².
    s.shuntResistance = (rshBase + (r.rsh0 - rshBase) * std::exp(-r.rshExp * irradiance / r.gref)) / n;
    s.modifiedIdeality = r.cellsSeries * gammaNow * kBoltzmannEv * t / n;
    s.bypassVoltage = r.bypass;
    return s;
}

}  // namespace

DiodeReference readDiodeReference(const Json& p) {
    checkCommonRanges(p);
    const bool pvsyst = checkModel(p);
    if (pvsyst) checkPvsystRanges(p);
    return referenceFrom(p, pvsyst);
}

DiodeCellState diodeStateAt(const DiodeReference& reference, double irradiance, double cellTemperature,
                            int sections) {
    checkOperatingPoint(irradiance, cellTemperature, sections);
    return reference.pvsyst ? pvsystState(reference, irradiance, cellTemperature, sections)
                            : deSotoState(reference, irradiance, cellTemperature, sections);
}

// The operating point is tested before the model, which decides the message when both are wrong;
// diodeStateAt then tests it again.
DiodeCellState diodeCellParameters(const Json& p, double irradiance, double cellTemperature, int sections) {
    checkCommonRanges(p);
    checkOperatingPoint(irradiance, cellTemperature, sections);
    const bool pvsyst = checkModel(p);
    if (pvsyst) checkPvsystRanges(p);
    return diodeStateAt(referenceFrom(p, pvsyst), irradiance, cellTemperature, sections);
}

double diodeVoltageAtCurrent(const DiodeCellState& s, double current) {
    const double il = s.photoCurrent;
    const double i0 = s.saturationCurrent;
    const double a = s.modifiedIdeality;
    const double rs = s.seriesResistance;
    // Working with the conductance lets a missing shunt path enter the sums as plain 0.
    const double shuntConductance = std::isinf(s.shuntResistance) ? 0.0 : 1.0 / s.shuntResistance;
    double expTerm = 0.0;
    // Residual of the diode equation at junction voltage x; the exponent is
    // clamped so that far brackets stay finite.
    const auto residual = [&](double x) {
        // expTerm is kept outside the lambda because the Newton step reuses it for the derivative;
        // it must belong to the latest t.
        expTerm = std::exp(std::clamp(x / a, -700.0, 700.0));
        return il - i0 * (expTerm - 1.0) - x * shuntConductance - current;
    };

    // The junction voltage at which the terminals sit at -Vb. The residual falls as x rises, so a
    // value at or below zero here puts the root at or under this point and the bypass carries the
    // current. With 8 A photo current, no shunt and 9 A demanded, the result is -Vb.
    double lo = current * rs - s.bypassVoltage;
    if (residual(lo) <= 0.0) return -s.bypassVoltage;
    // The wide upper bracket costs about one Newton step per a of its 1 V
    // margin, dozens for a single cell; tighter brackets that hold the same
    // root come first. Below the photo current the root without shunt lies
    // just above the true one (the shunt only takes current away). At or
    // above it the junction is in reverse (f(0) ≤ 0), where the shunt line
    // alone gives a point just below the root.
    double hi = 0.0;
    double t = 0.0;
    double f = 0.0;
    const double noShunt = current < il ? a * std::log1p((il - current) / i0) : lo;
    if (noShunt > lo) {
        hi = t = noShunt;
        // There the exponential is known: only the shunt current is missing.
        expTerm = (il - current) / i0 + 1.0;
        // The photo current, diode and load terms cancel at this point, leaving the shunt. Without
        // a shunt f is 0 and the first pass returns.
        f = -t * shuntConductance;
    } else if (current >= il && lo < 0.0) {
        const double shuntLine = shuntConductance > 0.0 ? (il - current) / shuntConductance : lo;
        // A shunt-line point outside the bracket is replaced by 0, the upper end.
        t = shuntLine > lo && shuntLine < 0.0 ? shuntLine : 0.0;
        f = residual(t);
    } else {
        hi = t = std::max(lo + 1.0, a * std::log((std::abs(current) + il + 1.0) / i0 + 1.0) + 1.0);
        f = residual(t);
    }
    // Scales with the currents: 9 A photo current and 5 A load allow a residual of 1.5e-11 A.
    const double tolerance = (il + 1.0 + std::abs(current)) * 1e-12;
    for (int iteration = 0; iteration < 64; ++iteration) {
        if (std::abs(f) <= tolerance) return t - current * rs;
        // A positive residual means t lies below the root, so each pass tightens one side and the
        // root stays enclosed.
        if (f > 0.0)
            lo = t;
        else
            hi = t;
        if (hi - lo <= 1e-11) return (lo + hi) / 2.0 - current * rs;
        const double next = t - f / (-expTerm * i0 / a - shuntConductance);
        // A Newton step that leaves the bracket or is not finite is replaced by its midpoint, so
        // progress does not depend on the starting point.
        t = std::isfinite(next) && next > lo && next < hi ? next : (lo + hi) / 2.0;
        if (iteration < 63) f = residual(t);
    }
    return (lo + hi) / 2.0 - current * rs;
}

}  // namespace vantero
