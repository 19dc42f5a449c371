#include "design/cable_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "design/cable_segments.hpp"
#include "document/blank_text.hpp"

namespace vantero {

namespace {

constexpr const char* kIncompleteText = "Länge, Betriebsstrom und Betriebsspannung ergänzen.";
constexpr const char* kSegmentIncomplete = "Verlegeabschnitt: Betriebsstrom und Spannung ergänzen.";
constexpr const char* kParallelAssumption =
    "Parallele Leiter gleicher Länge, Bauart und Impedanz mit gleichmäßiger Stromaufteilung; Anordnung und "
    "gegenseitige Beeinflussung fachlich prüfen.";

double num(const Json& cable, const char* key) { return readNumber(jsonAt(cable, key)); }

double routeLength(const Json& route) {
    double total = 0.0;
    for (std::size_t i = 1; i < route.size(); ++i) {
        const Json& a = route[i - 1];
        const Json& b = route[i];
        double sum = 0.0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const double d = readNumber(b.is_array() && b.size() > axis ? b[axis] : Json()) -
                             readNumber(a.is_array() && a.size() > axis ? a[axis] : Json());
            sum += d * d;
        }
        total += std::sqrt(sum);
    }
    return total;
}

Json evaluateSingleRun(const Json& cable) {
    const Json& route = jsonAt(cable, "route");
    double length = (route.is_array() && route.size() >= 2) ? routeLength(route) : num(cable, "length");
    length *= 1.0 + num(cable, "allowance") / 100.0;

    const double current = num(cable, "current");
    const double voltage = num(cable, "voltage");
    if (!(length > 0.0 && current > 0.0 && voltage > 0.0)) {
        return Json{{"complete", false}, {"length", length}, {"issues", Json::array({kIncompleteText})}};
    }

    const bool copper = textIs(jsonAt(cable, "material"), "cu");
    const double r20 = num(cable, "r20OhmKm");
    const double perKm = r20 > 0.0 ? r20 : (copper ? 17.5 : 28.2) / num(cable, "section");
    const double alpha = copper ? 0.00393 : 0.00403;
    const double resistance = perKm * (1.0 + alpha * (num(cable, "temperature") - 20.0)) * length / 1000.0;

    const Json& circuit = jsonAt(cable, "circuit");
    const bool dc = textIs(circuit, "dc");
    const bool ac3 = textIs(circuit, "ac3");
    const bool ac = ac3 || textIs(circuit, "ac1");
    const double cosPhi = dc ? 1.0 : num(cable, "cosPhi");
    const double factor = ac3 ? std::sqrt(3.0) : 2.0;
    const double reactive = ac ? num(cable, "reactance") * length / 1000.0 *
                                     std::sqrt(std::max(0.0, 1.0 - cosPhi * cosPhi)) * num(cable, "reactiveSign")
                               : 0.0;
    const double drop = factor * current * (resistance * cosPhi + reactive);
    const double dropPercent = std::abs(drop) / voltage * 100.0;
    const double loss = (ac3 ? 3.0 : 2.0) * current * current * resistance;

    Json issues = Json::array();
    if (dropPercent > num(cable, "dropLimit")) issues.push_back("Gewählte Spannungsänderungsgrenze überschritten.");

    const double iz = num(cable, "iz");
    const double in = num(cable, "in");
    if (iz > 0.0 && in > 0.0) {
        if (current > in || in > iz) issues.push_back("Bedingung Ib ≤ In ≤ Iz nicht erfüllt.");
    } else {
        if (!(iz > 0.0)) issues.push_back("Korrigierte Strombelastbarkeit Iz fehlt.");
        if (!(in > 0.0)) issues.push_back("Schutzbemessungsstrom In fehlt.");
    }

    const double i2 = num(cable, "i2");
    if (i2 > 0.0) {
        if (iz > 0.0 && i2 > 1.45 * iz) issues.push_back("Bedingung I2 ≤ 1,45 × Iz nicht erfüllt.");
    } else {
        issues.push_back("Auslösestrom I2 des Schutzorgans fehlt.");
    }

    Json shortCircuit;
    const double faultKa = num(cable, "faultKa");
    const double trip = num(cable, "tripSeconds");
    const double k = num(cable, "k");
    if (faultKa > 0.0 && trip > 0.0 && k > 0.0) {
        const double minimum = faultKa * 1000.0 * std::sqrt(trip) / k;
        shortCircuit = minimum;
        if (num(cable, "section") < minimum) issues.push_back("Adiabatischer Mindestquerschnitt überschreitet die Auswahl.");
    } else {
        issues.push_back("Kurzschlussstrom, Abschaltzeit und Werkstoff-/Isolationsfaktor k fehlen.");
    }

    if (isBlankValue(jsonAt(cable, "installation")) || isBlankValue(jsonAt(cable, "source"))) {
        issues.push_back("Verlegebedingungen und Datenquelle fehlen.");
    }
    if (!(r20 > 0.0)) issues.push_back("Leiterwiderstand theoretisch angenähert; Herstellerwert R20 ergänzen.");

    return Json{{"complete", true},         {"length", length},     {"resistanceOhm", resistance},
                {"dropV", drop},            {"dropPercent", dropPercent}, {"lossW", loss},
                {"shortCircuitSection", shortCircuit}, {"issues", std::move(issues)}};
}

Json evaluateSegmentedRun(const Json& cable) {
    validateCableSegments(cable);
    double length = 0.0;
    double resistance = 0.0;
    double reactance = 0.0;
    double drop = 0.0;
    double loss = 0.0;
    double weakest = std::numeric_limits<double>::infinity();
    Json sections = Json::array();
    Json issues = Json::array();

    const Json& segments = jsonAt(cable, "segments");
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const Json& segment = segments[index];
        const double p = num(segment, "parallel");
        const double iz1 = num(segment, "izBase") * num(segment, "temperatureFactor") * num(segment, "groupFactor") *
                           num(segment, "installationFactor");
        Json copy = objectWithout(cable, {"segments"});
        assignEntries(copy, segment);
        copy["iz"] = iz1;
        copy["route"] = Json::array();
        for (const char* key : {"current", "in", "i2", "faultKa"}) copy[key] = num(cable, key) / p;

        Json result = evaluateSingleRun(copy);
        requireCondition(jsonAt(result, "complete").is_boolean() && result["complete"].get<bool>(), kSegmentIncomplete);
        result["parallel"] = segment["parallel"];
        result["correctedIz"] = iz1 * p;
        result["section"] = segment["section"];
        const std::string prefix = "Abschnitt " + std::to_string(index + 1) + ": ";
        for (const Json& issue : result["issues"]) issues.push_back(prefix + issue.get<std::string>());

        const double segmentLength = readNumber(result["length"]);
        length += segmentLength;
        resistance += readNumber(result["resistanceOhm"]) / p;
        reactance += num(segment, "reactance") * segmentLength / 1000.0 / p;
        drop += readNumber(result["dropV"]);
        loss += readNumber(result["lossW"]) * p;
        weakest = std::min(weakest, iz1 * p);
        sections.push_back(std::move(result));
    }

    const double dropPercent = std::abs(drop) / num(cable, "voltage") * 100.0;
    if (dropPercent > num(cable, "dropLimit")) {
        issues.push_back("Spannungsänderung über alle Abschnitte überschreitet die gewählte Grenze.");
    }
    return Json{{"complete", true},
                {"length", length},
                {"resistanceOhm", resistance},
                {"reactanceOhm", reactance},
                {"dropV", drop},
                {"dropPercent", dropPercent},
                {"lossW", loss},
                {"shortCircuitSection", nullptr},
                {"weakestIz", weakest},
                {"sections", std::move(sections)},
                {"issues", std::move(issues)},
                {"assumption", kParallelAssumption}};
}

}  // namespace

Json evaluateCableRun(const Json& cable) {
    const Json& segments = jsonAt(cable, "segments");
    if (!segments.is_null() && !(segments.is_array() && segments.empty())) return evaluateSegmentedRun(cable);
    return evaluateSingleRun(cable);
}

}  // namespace vantero
