/*
 * Turns planner JSON into the German lines shown beside the controls. Every function reads its
 * arguments, keeps no state and changes nothing, so a line can be rebuilt at any time and in any
 * order. Small helpers check a value's type first, so a missing or mistyped number mostly ends up
 * as a dash rather than an exception. The confirmation tests for azimuth and tilt feed both the
 * list line and the source line, which keeps the two in agreement. The area texts walk the roofs
 * array and take their numbers from each roof's stored result.
 */
#include "planner/planner_screen_texts.hpp"

#include <cmath>

#include "document/count_text.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/planning_predicates.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/local_projection.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The type test must come first: get<double> on a string or null would throw. Infinity and NaN are
// refused too, so callers can format or truncate the value.
bool finiteNumber(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

std::string numberOrDash(const Json& value, int decimals) {
    return finiteNumber(value) ? formatGermanNumber(value.get<double>(), decimals) : std::string("–");
}

}  // namespace

// Anything but exactly two points gives the request to pick them. A point that is no array or has
// fewer than two elements is read as 0/0 instead of failing.
std::string measuringHintText(const Json& measurePoints) {
    if (!measurePoints.is_array() || measurePoints.size() != 2) return kMeasureTwoPoints;
    const auto point = [](const Json& p) {
        const bool pair = p.is_array() && p.size() >= 2;
        return LatLng{pair ? readNumber(p[0]) : 0.0, pair ? readNumber(p[1]) : 0.0};
    };
    const LatLng a = point(measurePoints[0]);
    const LatLng b = point(measurePoints[1]);
    // The projection is set up at A, so the length of B's local x/y vector is already the distance
    // and A needs no conversion of its own.
    const LocalPoint p = initLocalProjection(a).toLocal(b);
    const double d = std::hypot(p.x, p.y);
    return "Abstand A–B: " + formatGermanNumber(d, 2) +
           " m im horizontalen Grundriss. Dachneigung und Kabelwege sind nicht eingerechnet.";
}

// The mounting test comes first, so such a roof counts as confirmed whatever tiltConfirmed holds.
// An east-west roof that does have a pairAzimuth needs the flag like other roofs, and only a JSON
// true satisfies it, not 1 or "true".
bool isRoofTiltConfirmed(const Json& roof) {
    if (jsonAt(roof, "mounting") == Json("eastWest") && !isPresent(roof, "pairAzimuth")) return true;
    return jsonAt(roof, "tiltConfirmed") == Json(true);
}

bool roofValuesConfirmed(const Json& roof) { return isRoofAzimuthConfirmed(roof) && isRoofTiltConfirmed(roof); }

// A missing, non-string or unknown source falls through to the last label, which calls the value
// an unchecked default. A new source key therefore needs its own line here, or its values are
// shown as unchecked.
std::string valueSourceLabel(const Json& source) {
    const std::string s = textOf(source);
    if (s == "edge") return "Aus Traufkante";
    if (s == "ridge") return "Aus gemeinsamem First";
    if (s == "osm") return "Aus OpenStreetMap";
    if (s == "lod2") return "Aus 3D-Gebäudemodell";
    if (s == "manual") return "Manuell festgelegt";
    if (s == "mounting") return "Aus Aufständerung";
    if (s == "optimization") return "Rechnerischer Vorschlag · Montage prüfen";
    if (s == "estimate") return "Aus Umriss geschätzt";
    return "Ungeprüfter Vorgabewert";
}

std::string roofCompassName(const Json& roof) {
    const Json& azimuth = jsonAt(roof, "azimuth");
    return compassNameForAzimuth(finiteNumber(azimuth) ? azimuth.get<double>() : 0.0);
}

std::string plannerListLine(const Json& roof) {
    return roofCompassName(roof) + " · " + numberOrDash(jsonAt(roof, "tilt"), 0) + "° · " +
           (roofValuesConfirmed(roof) ? "bestätigt" : "Werte prüfen");
}

std::string areaCheckSummary(const Json& planner) {
    long long modules = 0;
    const Json& roofs = jsonAt(planner, "roofs");
    if (roofs.is_array()) {
        for (const Json& roof : roofs) {
            const Json& count = jsonAt(jsonAt(roof, "result"), "count");
            // Each count is cut to a whole number before it is added, so 12.9 and 8 give 20. Roofs
            // without a finite count add nothing.
            if (finiteNumber(count)) modules += static_cast<long long>(std::trunc(count.get<double>()));
        }
    }
    const Json& obstacles = jsonAt(planner, "obstacles");
    const std::size_t obstacleCount = obstacles.is_array() ? obstacles.size() : 0;
    std::string text = countText(static_cast<std::size_t>(modules), "Modul", "Module") + " · " +
                       countText(obstacleCount, "erfasstes Hindernis", "erfasste Hindernisse");
    const Json& maxKwp = jsonAt(planner, "maxKwp");
    // Presence decides whether the limit appears, its type only how: a maxKwp that is present but
    // no finite number shows as "Grenze – kWp".
    if (isPresent(planner, "maxKwp")) text += " · Grenze " + numberOrDash(maxKwp, 2) + " kWp";
    return text;
}

std::string roofSourceLine(const Json& roof) {
    const std::string source = textOf(jsonAt(roof, "dataSource"));
    // The fallback wording covers a missing, non-string or empty dataSource alike. Direction and
    // tilt are reported separately, so one can read "bestätigt" while the other is still "offen".
    return (source.empty() ? std::string("Gezeichnete Fläche – Herkunft noch dokumentieren") : source) +
           "\nRichtung " + (isRoofAzimuthConfirmed(roof) ? "bestätigt" : "offen") + " · Neigung " +
           (isRoofTiltConfirmed(roof) ? "bestätigt" : "offen") +
           " · Hindernisse und Flächengrenzen am Luftbild und vor Ort prüfen.";
}

std::string moduleLimitText(const Json& planner) {
    const Json& wp = jsonAt(jsonAt(planner, "spec"), "wp");
    const double power = finiteNumber(wp) ? wp.get<double>() : 0.0;
    const double maxKwp = readNumber(jsonAt(planner, "maxKwp"));
    // Rounded down, because one more module would exceed the limit: 10 kWp with 440 Wp modules is
    // 10000 / 440 = 22.7, so 22. The test for a positive power also keeps a missing wp, read as 0,
    // out of the division.
    const std::string count =
        power > 0.0 ? formatGermanNumber(std::floor(maxKwp * 1000.0 / power), 0) : std::string("–");
    return "Bei " + numberOrDash(wp, 0) + " Wp höchstens " + count +
           " Module. Paare werden gemeinsam gesetzt. Die Optimierung vergleicht zusätzlich kleinere Belegungen.";
}

std::string roofResultLine(const Json& roof) {
    const Json& result = jsonAt(roof, "result");
    std::string text = textOf(jsonAt(roof, "name")) + ": ";
    const Json& tables = jsonAt(result, "tableCount");
    // The table part appears only when the result has a tableCount. Module count and kWp are
    // always written, as dashes when the roof has no result yet.
    if (isPresent(result, "tableCount")) text += numberOrDash(tables, 0) + " Tische · ";
    return text + numberOrDash(jsonAt(result, "count"), 0) + " Module · " + numberOrDash(jsonAt(result, "kwp"), 2) +
           " kWp";
}

// Gathers one line per roof with modules and puts the general rule in front afterwards. The limits
// 1.000 and 5.000 are spelled out in the strings while the comparisons use constants, so changing
// a constant means changing the wording as well.
std::string areaLimitText(const Json& planner, const std::string& surfaceWord) {
    const Json& roofs = jsonAt(planner, "roofs");
    if (!roofs.is_array()) return {};
    std::string lines;
    std::int64_t modules = 0;
    bool over = false;
    for (const Json& roof : roofs) {
        const Json& result = jsonAt(roof, "result");
        // Written as a negated "greater than" so that NaN is skipped along with zero and negative
        // counts. A skipped roof gets no line and does not enter the module total.
        if (!(readNumber(jsonAt(result, "count")) > 0)) continue;
        modules += static_cast<std::int64_t>(readNumber(jsonAt(result, "count")));
        const double kwp = areaSurfaceKwp(roof);
        const bool eastWest = jsonAt(roof, "mounting") == Json("eastWest");
        // Appended apart: GCC 12 at -O3 takes "\n" + (string) for an overflow.
        lines += '\n';
        lines += textOf(jsonAt(roof, "name")) + ": " + figureText(kwp, Figure::PeakPowerKwp) +
                 (eastWest ? " kWp je Hälfte" : " kWp") + " von höchstens 1.000 kWp";
        // The comparison is strict: a surface exactly at the limit is still accepted.
        if (kwp > kMaximumSurfaceKwp) {
            over = true;
            lines += " – zu groß";
        }
    }
    // Every counted roof has added at least its line break, so empty lines mean that no roof has
    // modules.
    if (lines.empty()) return {};
    std::string text = "Übernahme: je Belegungsfläche höchstens 1.000 kWp (Ost/West je Hälfte), höchstens 20 Flächen "
                       "und 5.000 Module im Projekt." +
                       lines;
    text += "\nModule gesamt: " + figureText(static_cast<double>(modules), Figure::Count) + " von höchstens 5.000";
    if (modules > kMaximumProjectModules) text += " – zu viele";
    // The advice on splitting depends on an oversized surface alone; too many modules in total
    // only gets the short mark above.
    if (over) {
        text += "\nFläche teilen: die Fläche verkleinern (Eckpunkte verschieben) und den Rest mit „Fläche zeichnen“ "
                "oder „" +
                surfaceWord + " über Maße“ als weitere Flächen anlegen, oder die Teilflächen als eigene Polygone "
                "importieren; jede Fläche wird einzeln belegt.";
    }
    return text;
}

std::string selectedAreaSettingsText(const Json& planner, std::size_t selected) {
    const Json& roofs = jsonAt(planner, "roofs");
    // An index past the end, for instance from a selection older than the current roofs, gives an
    // empty text instead of an invalid access.
    if (!roofs.is_array() || selected >= roofs.size()) return {};
    std::string text = "Nur für „" + textOf(jsonAt(roofs[selected], "name")) +
                       "“: Rückseitenertrag und Modulverhalten gelten je Fläche; andere Flächen unter „1 · Flächen & "
                       "Hindernisse“ auswählen.";
    if (roofs.size() < 2) return text;
    std::string with;
    std::string without;
    for (const Json& roof : roofs) {
        // The reference picks the list this roof's name goes to, so both lists share the quoting
        // and comma code below. With A and C switched on and B off, the text ends in "für „A“,
        // „C“; ohne: „B“."
        std::string& list = jsonAt(jsonAt(roof, "bifacial"), "enabled") == Json(true) ? with : without;
        list += (list.empty() ? "„" : ", „") + textOf(jsonAt(roof, "name")) + "“";
    }
    // With the rear side on nowhere, the second sentence is left out entirely instead of listing
    // every area under "ohne".
    if (with.empty()) return text;
    text += " Rückseitenertrag eingeschaltet für " + with;
    if (!without.empty()) text += "; ohne: " + without;
    return text + ".";
}

}  // namespace vantero
