/*
 * Prepares the yield audit and the weather years of a stored result for display and export. The
 * two builders turn Json into waterfall rows plus a common scale; the bar geometry, value text and
 * tooltip are then derived from one such row at a time. The describing functions produce German
 * sentences or label and value pairs from the same records. Nothing is recalculated in the energy
 * model and no state is kept, so each function can be called alone.
 */
#include "results/yield_audit_rows.hpp"

#include <algorithm>
#include <cmath>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "forms/cost_texts.hpp"

namespace vantero {

namespace {

// A stored figure as a person reads it; a stored text as it stands.
std::string figureOrText(const Json& value, Figure kind) {
    return value.is_number() ? figureText(value, kind) : valueText(value);
}
std::string yearText(const Json& value) { return figureOrText(value, Figure::Year); }

// Steps below half a hundredth of a kWh only add noise to the chart.
constexpr double kSmallestShownStep = 0.005;

}  // namespace

Waterfall buildYieldAuditWaterfall(const Json& yieldAudit) {
    Waterfall waterfall;
    const Json& startLabel = jsonAt(yieldAudit, "startLabel");
    const double start = readNumber(jsonAt(yieldAudit, "startKwh"));
    const double useful = readNumber(jsonAt(yieldAudit, "usefulKwh"));
    // Starting at 1 keeps the scale above zero for an audit full of zeros, since the bar placement
    // divides by it.
    double scale = std::max({1.0, start, useful});
    waterfall.rows.push_back({startLabel.is_string() ? startLabel.get<std::string>() : "STC-Bezugsenergie · Vorderseite",
                              0.0, start, true});
    const Json& rows = jsonAt(yieldAudit, "rows");
    if (rows.is_array()) {
        for (const Json& row : rows) {
            const double before = readNumber(jsonAt(row, "beforeKwh"));
            const double after = readNumber(jsonAt(row, "afterKwh"));
            scale = std::max({scale, before, after});
            const Json& delta = jsonAt(row, "deltaKwh");
            const double d = readNumber(delta);
            // The stored deltaKwh alone decides whether a step is shown, while the row keeps
            // before and after for its bar. A delta of 0.004 is left out and one of exactly 0.005
            // stays, because the comparison is strict. A delta that is not a finite number is left
            // out too.
            if (!delta.is_number() || !std::isfinite(d) || std::fabs(d) < kSmallestShownStep) continue;
            waterfall.rows.push_back({valueText(jsonAt(row, "label")), before, after, false});
        }
    }
    // The closing bar takes usefulKwh from the audit and not the after value of the last step, so
    // hidden steps have no influence on it.
    waterfall.rows.push_back({valueText(jsonAt(yieldAudit, "endLabel")), 0.0, useful, true});
    waterfall.scale = scale;
    return waterfall;
}

Waterfall buildWeatherYearWaterfall(const Json& weatherAnalysis) {
    Waterfall waterfall;
    // The scale comes from the stored maximum of the statistics, not from the rows added below.
    waterfall.scale = std::max(1.0, readNumber(jsonAt(jsonAt(weatherAnalysis, "pv"), "max")));
    const Json& rows = jsonAt(weatherAnalysis, "rows");
    if (rows.is_array()) {
        for (const Json& row : rows) {
            waterfall.rows.push_back(
                {yearText(jsonAt(row, "year")) + " · PV-Erzeugung", 0.0, readNumber(jsonAt(row, "pvKwh")), true});
        }
    }
    return waterfall;
}

// Maps kWh to pixels; scale must be above zero. A step from 1000 to 800 kWh at scale 2000 and
// width 300 starts at 800 / 2000 * 300 = 120 and is 200 / 2000 * 300 = 30 long, in the colour for
// a loss.
WaterfallBar placeWaterfallBar(const WaterfallRow& row, double scale, double width) {
    WaterfallBar bar;
    if (row.absolute) {
        bar.start = 0;
        bar.length = row.after / scale * width;
        bar.colour = "#1D1D1F";
    } else {
        // The bar begins at the smaller of the two values, so gains and losses both extend to the
        // right from there. A negative lower end is held at the left edge.
        bar.start = std::max(0.0, std::min(row.before, row.after) / scale) * width;
        bar.length = std::fabs(row.after - row.before) / scale * width;
        // A step without any change takes the colour of a gain.
        bar.colour = row.after >= row.before ? "#007AFF" : "#B65B43";
    }
    // Written as a negation so that a NaN length, for which every comparison is false, also ends
    // up as 1 pixel.
    if (!(bar.length >= 1.0)) bar.length = 1.0;
    return bar;
}

std::string waterfallValueText(const WaterfallRow& row) {
    if (row.absolute) return formatGermanNumber(row.after, 1) + " kWh";
    const double change = row.after - row.before;
    // Only the plus is added here; a minus comes with the formatted number, and a change of zero
    // has no sign. The sign is chosen before rounding, so a gain of 0.03 reads "+0,0 kWh".
    std::string text = change > 0 ? "+" : "";
    text += formatGermanNumber(change, 1);
    text += " kWh";
    return text;
}

std::string waterfallTooltip(const WaterfallRow& row) {
    return formatGermanNumber(row.before, 1) + " → " + formatGermanNumber(row.after, 1) + " kWh";
}

std::string describeYieldAuditResidual(const Json& yieldAudit) {
    // The 0,005 kWh in this sentence repeats kSmallestShownStep by hand, so both must be changed
    // together.
    return "Bilanzrest " + figureWithUnit(readNumber(jsonAt(yieldAudit, "residualKwh")), Figure::EnergyResidualKwh) +
           ". Stufen unter 0,005 kWh sind im Diagramm ausgeblendet und im Export enthalten.";
}

std::vector<std::string> describeWeatherAnalysis(const Json& weatherAnalysis) {
    const Json& pv = jsonAt(weatherAnalysis, "pv");
    const Json& useful = jsonAt(weatherAnalysis, "useful");
    const auto n = [](const Json& stats, const char* key) { return formatGermanNumber(jsonAt(stats, key), 0); };
    // The order matters to the caller: the first string is the headline, the statistics follow.
    // Energy figures are rounded to whole kWh, while cv is a fraction and is shown as a
    // percentage.
    return {
        yearText(jsonAt(weatherAnalysis, "firstYear")) + "–" + yearText(jsonAt(weatherAnalysis, "lastYear")) + " · " +
            figureOrText(jsonAt(weatherAnalysis, "count"), Figure::Count) + " Jahre · " +
            valueText(jsonAt(weatherAnalysis, "radiationDatabase")),
        "PV-Erzeugung: Mittel " + n(pv, "mean") + " kWh/a · Median " + n(pv, "median") + " kWh/a.",
        "Historischer Q10–Q90-Bereich: " + n(pv, "q10") + "–" + n(pv, "q90") + " kWh/a. Minimum–Maximum: " +
            n(pv, "min") + "–" + n(pv, "max") + " kWh/a.",
        "Stichproben-Standardabweichung " + n(pv, "sampleStdDev") + " kWh (" +
            formatPercentFromFraction(jsonAt(pv, "cv")) + ").",
        "Nutzbare Energie nach Abregelung und Speicherung: Q10–Q90 " + n(useful, "q10") + "–" + n(useful, "q90") +
            " kWh/a.",
    };
}

// Builds the pairs in display order, and their number depends on the model. A surface without
// detailed parameters ends after two pairs; otherwise the shared pairs come first, then those of
// the linear or the SAPM model, and last the temperature results if there is reference energy.
std::vector<std::pair<std::string, std::string>> describeSurfaceParameterSet(const Json& surface) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const Json& p = jsonAt(surface, "parameters");
    const auto v = [](const Json& record, const char* key) { return valueText(jsonAt(record, key)); };
    pairs.emplace_back("Zuordnung", jsonAt(surface, "inherited") == Json(true) ? "Gemeinsamer Parametersatz"
                                                                               : "Eigener Parametersatz");
    // Without enabled parameters a flat module factor applies, so none of the model inputs below
    // would have a meaning.
    if (jsonAt(p, "enabled") != Json(true)) {
        pairs.emplace_back("Modell", "Pauschaler Modulfaktor");
        return pairs;
    }
    const bool sapm = isSapmPowerModel(p);
    pairs.emplace_back("Modell", sapm ? "SAPM und Faiman" : "Linearer Temperaturkoeffizient und Faiman");
    pairs.emplace_back("Quelle / Prüfung",
                       v(p, "source") + " · " + (jsonAt(p, "confirmed") == Json(true) ? "bestätigt" : "offen"));
    // Stored model inputs as a person reads them; a text stands as it is.
    const auto figure = [](const Json& record, const char* key, Figure kind) {
        const Json& value = jsonAt(record, key);
        return value.is_number() ? figureText(value, kind) : valueText(value);
    };
    const Json& cellDelta = jsonAt(p, "cellDeltaT");
    pairs.emplace_back("Wärmeparameter", "U0 " + figure(p, "u0", Figure::Ratio) + " W/m²K; U1 " +
                                             figure(p, "u1", Figure::Ratio) + " W·s/m³K; Zelle/Rückseite " +
                                             (cellDelta.is_null() ? std::string("0")
                                                                  : figure(p, "cellDeltaT", Figure::TemperatureC)) +
                                             " K bei STC");
    const double reference = readNumber(jsonAt(surface, "referenceKwh"));
    if (!sapm) {
        // Datasheets give the coefficient in %/K; 1/K would need five decimals.
        const Json& gamma = jsonAt(p, "gammaP");
        // A stored -0.0035 becomes -0.35 and reads "-0,35 %/K". A value that is not a number
        // cannot be multiplied by 100, so it is shown as it stands with the stored unit 1/K.
        pairs.emplace_back("Pmax-Koeffizient",
                           gamma.is_number() ? formatGermanNumberUpTo(readNumber(gamma) * 100.0, 3) + " %/K"
                                             : valueText(gamma) + " 1/K");
    } else {
        const Json& profile = jsonAt(p, "profile");
        const Json& range = jsonAt(profile, "range");
        pairs.emplace_back("Modulprofil", v(profile, "module") + " · Referenz " +
                                              figure(profile, "referencePowerW", Figure::PowerW) + " W");
        pairs.emplace_back("Profilquelle", v(profile, "source"));
        pairs.emplace_back("Profilbereich", figure(range, "irradianceMin", Figure::Count) + "–" +
                                                figure(range, "irradianceMax", Figure::Count) + " W/m²; " +
                                                figure(range, "temperatureMin", Figure::TemperatureC) + "–" +
                                                figure(range, "temperatureMax", Figure::TemperatureC) + " °C");
        std::string coefficients;
        const Json& stored = jsonAt(profile, "coefficients");
        // Pairs are joined as "name=value; name=value". Anything but an object leaves the text
        // empty, yet the line itself is still listed.
        if (stored.is_object()) {
            for (const auto& [name, value] : stored.items()) {
                if (!coefficients.empty()) coefficients += "; ";
                // Model constants keep every stored digit, with a decimal comma and never an exponent.
                coefficients += name + "=" + (value.is_number() ? formatGermanNumberUpTo(value, 12) : valueText(value));
            }
        }
        pairs.emplace_back("Koeffizienten", coefficients);
        // The share is energy outside the profile over the reference energy: 50 of 10000 kWh give
        // 0.5 percent. Without reference energy it is set to 0 to avoid the division.
        const double outside = reference > 0 ? readNumber(jsonAt(surface, "outsideProfileKwh")) * 100.0 / reference : 0.0;
        pairs.emplace_back("Außerhalb Profilbereich", figureWithUnit(outside, Figure::Percent) + " der STC-Bezugsenergie");
    }
    // weightedTemperature is a sum weighted with the reference energy, so it has to be divided by
    // that energy: 350000 over 10000 kWh is 35 °C. This is why the temperature pairs appear only
    // when the reference is above zero.
    if (reference > 0) {
        pairs.emplace_back("Zelltemperatur",
                           figureText(readNumber(jsonAt(surface, "minTemperature")), Figure::TemperatureC) + "–" +
                               figureWithUnit(readNumber(jsonAt(surface, "maxTemperature")), Figure::TemperatureC) +
                               "; einstrahlungsgewichtet " +
                               figureWithUnit(readNumber(jsonAt(surface, "weightedTemperature")) / reference,
                                              Figure::TemperatureC));
        pairs.emplace_back("Temperatureffekt",
                           figureWithUnit(readNumber(jsonAt(surface, "modelKwh")) -
                                              readNumber(jsonAt(surface, "reference25Kwh")),
                                          Figure::EnergyKwhFine) +
                               " gegenüber 25 °C, vor AC-Begrenzung");
    }
    return pairs;
}

Json buildYieldAuditExport(const Json& result) {
    Json exported = Json::object();
    exported["yieldAudit"] = jsonAt(result, "yieldAudit");
    const Json& surfaces = jsonAt(jsonAt(result, "calculationModel"), "surfaces");
    // The exported surfaces are always an array, empty if the result has none, while the weather
    // key is left out altogether when absent. The audit is copied whole, so the chart's filter
    // does not touch it.
    exported["surfaces"] = surfaces.is_array() ? surfaces : Json::array();
    if (isPresent(result, "weatherAnalysis")) exported["weatherAnalysis"] = jsonAt(result, "weatherAnalysis");
    return exported;
}

}  // namespace vantero
