/*
 * Adds the series impedances of grid, transformer and cable as R and X and divides the source
 * voltage by the magnitude of the sum. runShortCircuitStudy takes the numbers out of the JSON
 * records, with the cable reduced to one R/X pair by chosenCable, and computeThreePhaseFault then
 * works on plain doubles. Ranges are checked before a value becomes a divisor or goes under a
 * root, so the steps rely on requireCondition not returning when its condition fails.
 */
#include "parks/short_circuit.hpp"

#include <cmath>

#include "design/cable_run.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

// Cable resistance and reactance in Ω at the end of the chosen cable.
struct CablePart {
    double r = 0.0;
    double x = 0.0;
};

CablePart chosenCable(const Json& project, const Json& fault) {
    const Json& cableId = jsonAt(fault, "cableId");
    if (cableId.is_null() || textIs(cableId, "")) return {};
    const Json& cables = jsonAt(jsonAt(project, "electricalDesign"), "cables");
    const Json* chosen = nullptr;
    int matches = 0;
    if (cables.is_array()) {
        for (const Json& cable : cables) {
            if (jsonEquals(jsonAt(cable, "id"), cableId) && jsonAt(cable, "id").is_string()) {
                chosen = &cable;
                ++matches;
            }
        }
    }
    // Counting the matches refuses a duplicate id as well as an unknown one, and a count of 1 also
    // proves that chosen is not null.
    requireCondition(matches == 1, "Leitungszuordnung fehlt.");
    const Json& cable = *chosen;
    // The cable's R and X are added without conversion to another voltage level, so its voltage
    // must lie less than 1 V from the fault voltage: 400 and 400.5 pass, 400 and 401 do not.
    requireCondition(textIs(jsonAt(cable, "circuit"), "ac3") &&
                         std::abs(readNumber(jsonAt(cable, "voltage")) - readNumber(jsonAt(fault, "voltage"))) < 1.0,
                     "Leitung und Kurzschlussrechnung benötigen dieselbe dreiphasige Spannungsebene.");
    const Json run = evaluateCableRun(cable);
    requireCondition(jsonAt(run, "complete") == Json(true), "Leitung unvollständig.");
    CablePart part;
    part.r = readNumber(jsonAt(run, "resistanceOhm"));
    const Json& reactance = jsonAt(run, "reactanceOhm");
    // Segmented cables carry their own reactance; a plain one gives Ω/km times metres.
    part.x = !reactance.is_null() ? readNumber(reactance)
                                  : readNumber(jsonAt(run, "length")) * readNumber(jsonAt(cable, "reactance")) / 1000.0;
    return part;
}

}  // namespace

Json runShortCircuitStudy(const Json& project, const Json& studies) {
    const Json& source = jsonAt(studies, "source");
    requireCondition(source.is_string() && !isBlankText(source.get_ref<const std::string&>()),
                     "Netz-/Trafodaten mit Quelle belegen.");
    const Json& fault = jsonAt(studies, "fault");
    const CablePart cable = chosenCable(project, fault);
    return computeThreePhaseFault(cable.r, cable.x, readNumber(jsonAt(fault, "gridKa")),
                                  readNumber(jsonAt(fault, "gridRx")), readNumber(jsonAt(fault, "transformerKva")),
                                  readNumber(jsonAt(fault, "transformerLossKw")),
                                  readNumber(jsonAt(fault, "ukPercent")), readNumber(jsonAt(fault, "voltage")),
                                  readNumber(jsonAt(fault, "voltageFactor")));
}

Json computeThreePhaseFault(double cableR, double cableX, double gridKa, double gridRx, double transformerKva,
                            double transformerLossKw, double ukPercent, double voltage, double voltageFactor) {
    const double u = voltage, ik = gridKa, rx = gridRx, s = transformerKva, pk = transformerLossKw, uk = ukPercent,
                 c = voltageFactor;
    bool finite = true;
    // NaN has to be caught first: a NaN rating would fail s > 0 below and count as no transformer.
    for (const double value : {cableR, cableX, ik, rx, s, pk, uk, u, c}) finite = finite && std::isfinite(value);
    requireCondition(finite, "Endliche Netz-/Trafoeingaben erforderlich.");
    requireCondition(u > 0.0 && ik > 0.0 && rx >= 0.0 && cableR >= 0.0 && cableX >= 0.0 && c > 0.0,
                     "Netz- und Impedanzdaten vollständig angeben.");
    const double sqrt3 = std::sqrt(3.0);
    // Grid: Zq = U / (√3 · Ik), split by its R/X ratio.
    const double zq = u / (sqrt3 * ik * 1000.0);
    // From rq² + xq² = zq² with rq = rx · xq: rx = 0.75 gives xq = zq / 1.25 = 0.8 zq and rq = 0.6
    // zq.
    const double xq = zq / std::sqrt(rx * rx + 1.0);
    const double rq = rx * xq;
    double rt = 0.0;
    double xt = 0.0;
    if (s > 0.0) {
        requireCondition(uk > 0.0 && pk >= 0.0, "Trafo uk und Kurzschlussverluste fehlen.");
        // Transformer from its rating: Zb = U² / S, RT = Zb · Pk / S, ZT = uk · Zb.
        const double zb = u * u / (s * 1000.0);
        // 400 V and 1000 kVA give zb = 0.16 Ω; 10 kW of losses make rt 0.0016 Ω and uk 6 % makes
        // zt 0.0096 Ω, which leaves xt about 0.0095 Ω.
        rt = zb * pk / s;
        const double zt = uk * zb / 100.0;
        // Keeps the argument of the root below from going negative.
        requireCondition(rt <= zt, "Kurzschlussverluste widersprechen uk.");
        xt = std::sqrt(zt * zt - rt * rt);
    }
    const double r = rq + rt + cableR;
    const double x = xq + xt + cableX;
    // xq is above 0 because u and ik are, so the root is not 0. With neither transformer nor cable
    // the result is c · ik: 10 kA and c = 1.1 give 11 kA.
    const double ka = c * u / (sqrt3 * std::sqrt(r * r + x * x) * 1000.0);
    return Json::object({{"rOhm", r}, {"xOhm", x}, {"threePhaseKa", ka}, {"scope", kShortCircuitScope}});
}

}  // namespace vantero
