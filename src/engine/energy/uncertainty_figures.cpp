/*
 * Turns the uncertainty budget of a project and the first-year energy of its result into one
 * record of exceedance values. The components are summed into a persistent and a yearly variance;
 * both count in full for a single year, while the yearly part is scaled for the mean of several
 * years. The two resulting deviations then go through the same formula around a common P50. The
 * budget is validated before any of its figures are read, and the record repeats the inputs it was
 * computed from.
 */
#include "engine/energy/uncertainty_figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/electrical/yield_uncertainty.hpp"
#include "engine/energy/ground_park.hpp"

namespace vantero {

namespace {

constexpr const char* kMethod =
    "Normalverteilung des Jahresertrags, lineare Kovarianzfortpflanzung. Dauerhafte Unsicherheiten bleiben "
    "erhalten; jährliche Streuung wird für den Mittelwert mit der belegten AR(1)-Jahreskorrelation "
    "fortgepflanzt. Keine stündliche P90-Zeitreihe und keine Ausfall-/Extremereignisprognose.";
constexpr const char* kLimits =
    "Pxx bezeichnet die angenommene Überschreitungswahrscheinlichkeit für Jahresenergie. Annahmen sind keine "
    "Ertragsgarantie oder unabhängige Finanzierungsprüfung. Der Mehrjahreswert gilt für den Mittelwert eines "
    "stationären Systems ohne Alterungs-/Klimatrend; keine Umrechnung in stündliche PV-, Eigenverbrauchs- oder "
    "Umsatzquantile.";

// Standard normal quantiles of 75, 90, 95 and 99 %.
constexpr double kZ75 = 0.6744897501960817;
constexpr double kZ90 = 1.2815515655446004;
constexpr double kZ95 = 1.6448536269514722;
constexpr double kZ99 = 2.3263478740408408;

// Each value is P50 lowered by its quantile times sigma, where sigma is a fraction and not a
// percentage. With sigma 0.08 and a P50 of 10000 kWh, P90 is (1 - 0.1025) * 10000, about 8975 kWh.
Json exceedance(double sigma, double p50) {
    Json r = Json::object();
    r["sigmaPercent"] = sigma * 100.0;
    r["p50Kwh"] = p50;
    r["p75Kwh"] = (1.0 - kZ75 * sigma) * p50;
    r["p90Kwh"] = (1.0 - kZ90 * sigma) * p50;
    r["p95Kwh"] = (1.0 - kZ95 * sigma) * p50;
    r["p99Kwh"] = (1.0 - kZ99 * sigma) * p50;
    return r;
}

// The yearly energy the budget refers to: park AC before marketing storage
// and export limit, else the PV energy at the balance point.
double energyBasis(const Json& totals, bool groundPark) {
    // The park value is found by subtracting the losses up to the station from the input, so a
    // loss left out here would raise all exceedance values.
    const auto t = [&totals](const char* key) { return readNumber(jsonAt(totals, key)); };
    if (!groundPark) return t("pv");
    return t("parkInput") - t("parkDcLoss") - t("acClipping") - t("parkCableLoss") - t("parkTransformerLoss") -
           t("parkStationClipping");
}

}  // namespace

bool isYieldUncertaintyEnabled(const Json& project) {
    return jsonAt(jsonAt(project, "yieldUncertainty"), "enabled") == Json(true);
}

std::optional<Json> computeYieldUncertainty(const Json& project, const Json& result) {
    if (!isYieldUncertaintyEnabled(project)) return std::nullopt;
    validateYieldUncertainty(project, true);
    // Direct access is possible because the enabled test above has shown that the key exists.
    const Json& budget = project["yieldUncertainty"];
    const std::vector<std::vector<double>> correlation = checkCorrelationMatrix(budget);

    const Json& components = jsonAt(budget, "components");
    const std::size_t n = components.is_array() ? components.size() : 0;
    std::vector<double> sigma(n, 0.0);
    std::vector<bool> persistent(n, false);
    for (std::size_t j = 0; j < n; ++j) {
        sigma[j] = readNumber(jsonAt(components[j], "sigmaPercent")) / 100.0;
        persistent[j] = textIs(jsonAt(components[j], "kind"), "persistent");
    }
    // A pair's term goes to the variance of its first component, so a mixed pair is split between
    // both sums. Persistent 6 % and yearly 4 % with correlation 0.5 give vp = 0.0036 + 0.0012 =
    // 0.0048 and va = 0.0016 + 0.0012 = 0.0028, together 0.0076 or about 8.7 %.
    double vp = 0.0;
    double va = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t l = 0; l < n; ++l) {
            const double term = sigma[j] * sigma[l] * correlation[j][l];
            (persistent[j] ? vp : va) += term;
        }
    }

    const double yearsValue = readNumber(jsonAt(budget, "years"), 1.0);
    const int years = static_cast<int>(std::trunc(yearsValue));
    const double rho = readNumber(jsonAt(budget, "annualCorrelation"));
    // S = N + Σ 2 (N − k) ρ^k: the summed correlations of N consecutive years.
    double s = years;
    // The power is built up step by step. Three years with rho 0.5 give 3 + 2 * 2 * 0.5 + 2 * 1 *
    // 0.25 = 5.5.
    double rhoPower = 1.0;
    for (int k = 1; k < years; ++k) {
        rhoPower *= rho;
        s += 2.0 * (years - k) * rhoPower;
    }
    // Negative correlations or rounding can push a sum below 0, and the root would then not be a
    // number.
    const double vs = std::max(vp + va, 0.0);
    // Only the yearly part shrinks with the number of years: 5.5 / 9 leaves about 61 % of va, and
    // with rho 0 it would be a third. The persistent part stays whole however long the period is.
    const double vm = std::max(s / (static_cast<double>(years) * years) * va + vp, 0.0);
    const double sigmaSingle = std::sqrt(vs);
    const double sigmaMean = std::sqrt(vm);

    const bool groundPark = isGroundParkProject(project);
    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    const double normalization = readNumber(jsonAt(budget, "normalizationFactor"));
    const double p50 = std::max(energyBasis(totals, groundPark), 0.0) * normalization;
    // Keeps the single-year P99 above 0, which limits sigma to just under 43 %.
    requireCondition(p50 > 0.0 && sigmaSingle * kZ99 < 1.0, kUncertaintyNotNormal);

    Json record = Json::object();
    record["method"] = kMethod;
    for (const char* key : {"basis", "source", "normalizationFactor", "components", "correlations",
                            "correlationSource"}) {
        record[key] = jsonAt(budget, key);
    }
    record["annualCorrelation"] = rho;
    record["years"] = years;
    // The wording has to follow the same case as energyBasis, or the record would name another
    // energy than the one used.
    record["energyBasis"] = groundPark ? "Park-AC nach Leitungs-/Trafoverlusten, vor Vermarktungsspeicher/Netzlimit"
                                       : "PV-Energie am Bilanzpunkt, vor Hausspeicherverlusten";
    record["singleYear"] = exceedance(sigmaSingle, p50);
    record["meanYears"] = exceedance(sigmaMean, p50);
    // The two shares add up as squares, not as percentages.
    record["persistentSigmaPercent"] = std::sqrt(std::max(vp, 0.0)) * 100.0;
    record["annualSigmaPercent"] = std::sqrt(std::max(va, 0.0)) * 100.0;
    record["limits"] = kLimits;
    return record;
}

}  // namespace vantero
