/*
 * Computes how much power a series string of unevenly lit sub-strings delivers and how much is
 * lost against each one working at its own best point. runDiodeStudy validates the record, builds
 * one cell state per irradiance and hands them to computeStringCurveMpp, first together and then
 * one by one. The search relies on one current flowing through the whole string, so it varies the
 * current and adds up the voltages. The sampled curve uses the same upper current as the search.
 */
#include "results/diode_study.hpp"

#include <algorithm>
#include <cmath>

#include "document/format_error.hpp"
#include "document/blank_text.hpp"
#include "results/analysis_workspace.hpp"

namespace vantero {
namespace {

constexpr const char* kScope =
    "Silizium-De-Soto-Eindiodenmodell; serielle Teilstrings mit idealisiertem Bypass-Spannungsabfall. Globaler "
    "String-MPP, keine dynamische MPPT-Suche, Parallelzweige, Avalanche oder Hotspots. Eingetragene Einstrahlung und "
    "Zelltemperatur gelten nur für diesen Lastfall. Jahresertrag verwendet weiterhin geometrische Abschattung; kein "
    "automatischer jährlicher Mismatch-Zuschlag.";

double stringVoltage(const std::vector<DiodeCellState>& states, double current) {
    double voltage = 0.0;
    for (const DiodeCellState& state : states) voltage += diodeVoltageAtCurrent(state, current);
    return voltage;
}

// Negative power is cut to 0, so currents the string can't drive form a flat zero stretch. The
// search below has to step around that plateau.
double stringPower(const std::vector<DiodeCellState>& states, double current) {
    const double power = current * stringVoltage(states, current);
    return power > 0.0 ? power : 0.0;
}

double largestPhotoCurrent(const std::vector<DiodeCellState>& states) {
    double largest = 0.0;
    for (const DiodeCellState& state : states) largest = std::max(largest, state.photoCurrent);
    return largest;
}

}  // namespace

StringMpp computeStringCurveMpp(const std::vector<DiodeCellState>& states) {
    if (states.empty() || states.size() > 1200) throw FormatError("Stringgröße oder MPP-Auflösung ungültig.");
    // The margin of one percent puts the end of the range above the largest photo current: 10 A
    // gives 10.1 A. Without any light the range is empty and the result is all zeros.
    const double imax = 1.01 * largestPhotoCurrent(states);
    if (!(imax > 0.0)) return {};

    // Bypass diodes can give the power curve several peaks, so a single climb could end on a lower
    // one. The even grid of 257 points is joined by each sub-string's photo current, near which
    // the curve bends. For 10.1 A the grid step is about 0.04 A.
    std::vector<double> candidates;
    candidates.reserve(257 + states.size());
    for (int k = 0; k <= 256; ++k) candidates.push_back(k * imax / 256.0);
    for (const DiodeCellState& state : states) candidates.push_back(std::clamp(state.photoCurrent, 0.0, imax));
    std::sort(candidates.begin(), candidates.end());
    // Equally lit sub-strings give the same photo current; duplicates would shrink an interval
    // between neighbours to nothing.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    // The string voltage falls with the current: once a positive current
    // gives no power, every larger one gives none either.
    std::vector<double> powers(candidates.size(), 0.0);
    bool plateau = false;
    for (std::size_t j = 0; j < candidates.size(); ++j) {
        if (plateau) continue;
        powers[j] = stringPower(states, candidates[j]);
        plateau = candidates[j] > 0.0 && powers[j] <= 0.0;
    }

    double bestCurrent = 0.0;
    double bestPower = 0.0;
    // A candidate at least as good as both neighbours marks a local peak lying between them. The
    // two ends are left out: current 0 has no power, and they lack a neighbour on one side.
    for (std::size_t j = 1; j + 1 < candidates.size(); ++j) {
        if (powers[j] < powers[j - 1] || powers[j] < powers[j + 1]) continue;
        if (candidates[j - 1] > 0.0 && powers[j - 1] <= 0.0) continue;  // zero plateau: refines to 0
        double lo = candidates[j - 1];
        double hi = candidates[j + 1];
        // Ternary search, which assumes a single peak in the interval. Each step keeps two thirds
        // of it, so 40 steps reduce it to about 9e-8 of its width. On a tie the upper part is
        // dropped.
        for (int step = 0; step < 40; ++step) {
            const double t1 = lo + (hi - lo) / 3.0;
            const double t2 = hi - (hi - lo) / 3.0;
            if (stringPower(states, t1) >= stringPower(states, t2)) {
                hi = t2;
            } else {
                lo = t1;
            }
        }
        const double refined = (lo + hi) / 2.0;
        const double power = stringPower(states, refined);
        // The strict comparison keeps the lower current when two peaks are equal, and leaves
        // everything at 0 when no peak has power.
        if (power > bestPower) {
            bestPower = power;
            bestCurrent = refined;
        }
    }

    StringMpp mpp;
    mpp.current = bestCurrent;
    mpp.voltage = stringVoltage(states, bestCurrent);
    mpp.power = bestPower;
    for (const DiodeCellState& state : states) {
        // A sub-string counts as bypassed when its voltage has fallen to the diode's drop. The
        // tolerance of a millionth of a volt absorbs rounding: with a drop of 0.5 V, -0.4999995 V
        // still counts.
        if (diodeVoltageAtCurrent(state, bestCurrent) <= -state.bypassVoltage + 0.000001) ++mpp.bypassed;
    }
    return mpp;
}

Json stringMppJson(const StringMpp& mpp) {
    return Json::object(
        {{"current", mpp.current}, {"voltage", mpp.voltage}, {"power", mpp.power}, {"bypassed", mpp.bypassed}});
}

Json runDiodeStudy(const Json& record) {
    // The record is wrapped as a workspace holding only this part, so the general workspace check
    // can be used for it.
    validateAnalysisWorkspace(Json::object({{"version", 1}, {"diode", record}}));
    if (isBlankValue(jsonAt(record, "source")) || isBlankValue(jsonAt(record, "object"))) {
        throw FormatError("Parameterquelle, Modulzell-/Bypassaufbau und untersuchten String angeben.");
    }
    const Json& irradiances = jsonAt(record, "irradiances");
    const int sections = static_cast<int>(readNumber(jsonAt(record, "sections")));
    const std::size_t count = irradiances.size();
    // Each module brings the same number of sub-strings: with 3 sections, 6 irradiances are two
    // full modules and 7 are refused. The test for sections below 1 must come before the
    // remainder, which would otherwise divide by zero.
    if (count == 0 || sections < 1 || count % static_cast<std::size_t>(sections) != 0) {
        throw FormatError("Vollständige Module mit allen seriellen Teilstrings erfassen.");
    }
    const Json& module = jsonAt(record, "module");
    const double temperature = readNumber(jsonAt(record, "temperature"));
    const DiodeReference reference = readDiodeReference(module);
    std::vector<DiodeCellState> states;
    states.reserve(count);
    for (const Json& irradiance : irradiances) {
        states.push_back(diodeStateAt(reference, readNumber(irradiance), temperature, sections));
    }

    const StringMpp mpp = computeStringCurveMpp(states);
    double individual = 0.0;
    // A string of one, reused for each state, gives the power that the sub-string would reach
    // alone.
    std::vector<DiodeCellState> single(1);
    for (const DiodeCellState& state : states) {
        single[0] = state;
        individual += computeStringCurveMpp(single).power;
    }

    Json result = stringMppJson(mpp);
    result["individualPower"] = individual;
    // Sub-strings good for 100 W and 60 W alone that give 140 W in series lose 20 W. The lower
    // bound hides tiny negative differences from the numeric search.
    result["mismatchW"] = std::max(0.0, individual - mpp.power);
    const double imax = 1.01 * largestPhotoCurrent(states);
    Json curve = Json::array();
    // 121 points including both ends. Without light they all lie at current 0.
    for (int k = 0; k <= 120; ++k) {
        const double current = k * imax / 120.0;
        curve.push_back(Json::object({{"current", current}, {"voltage", stringVoltage(states, current)}}));
    }
    result["curve"] = std::move(curve);
    result["scope"] = kScope;
    return result;
}

}  // namespace vantero
