/*
 * Checks inverter efficiency curves and module cell wiring before the yield calculation relies on
 * them. Each validator walks its record from the outside in, testing the form of a value before
 * reading it, so the order of the checks matters. The curve check hands each voltage's points to a
 * helper that also looks between the points, and the wiring check ends with a trial run of the
 * diode model.
 */
#include "engine/electrical/device_profiles.hpp"

#include <bitset>

#include "engine/electrical/diode_cell.hpp"
#include "engine/electrical/settings_checks.hpp"

namespace vantero {

using settings::at;
using settings::checkRange;
using settings::checkText;

namespace {

// Besides the points themselves, this checks the stretch between neighbours: efficiency is taken
// as linear there, which makes AC power a parabola that can fall even when both end points rise.
void validateCurvePoints(const Json& points) {
    settings::require(points.is_array() && points.size() >= 2 && points.size() <= 200,
                      "Mindestens zwei Leistungs-/Wirkungsgradpunkte erforderlich.");
    // Starts below zero so that a first point at 0 W passes the strictly rising test.
    double previousDc = -1.0;
    double previousAc = -1.0;
    double previousEfficiency = 0.0;
    for (const Json& point : points) {
        settings::require(point.is_array() && point.size() == 2, "Kennlinienpunkt: [DC-Leistung W, Wirkungsgrad 0…1].");
        checkRange(point[0], "DC-Leistung W", 0.0, 10000000.0);
        checkRange(point[1], "Wirkungsgrad", 0.0, 1.0);
        const double dc = readNumber(point[0]);
        const double efficiency = readNumber(point[1]);
        const double ac = dc * efficiency;
        // DC power must rise strictly, which also keeps the division by dc - previousDc below from
        // being by zero; AC power may stay level.
        settings::require(dc > previousDc && ac >= previousAc, "DC- und AC-Leistung müssen monoton steigen.");
        if (previousDc >= 0.0) {
            // AC = x·(e0 + (x − P0)·s) between the points; its slope is linear
            // in x, so both ends decide whether it falls anywhere inside.
            const double slope = (efficiency - previousEfficiency) / (dc - previousDc);
            constexpr const char* kFalls =
                "Interpolierte AC-Leistung fällt zwischen den Kennlinienpunkten. Zusätzliche Messpunkte erforderlich.";
            // The derivative is e0 + P0·s at the left point and e1 + P1·s at the right one. For
            // [100, 0.9] and [200, 0.5] AC rises from 90 to 100 W, yet s = -0.004 gives 0.5 on the
            // left and -0.3 on the right, so the pair is refused. The small negative limit absorbs
            // rounding.
            settings::require(previousEfficiency + previousDc * slope >= -1e-10, kFalls);
            settings::require(efficiency + dc * slope >= -1e-10, kFalls);
        }
        previousDc = dc;
        previousAc = ac;
        previousEfficiency = efficiency;
    }
}

}  // namespace

void validateInverterCurve(const Json& profile) {
    settings::require(numberIs(at(profile, "version"), 1), "Wechselrichterkennlinie: Version ungültig.");
    const Json& source = at(profile, "source");
    checkText(source, "Quelle der Wechselrichterkennlinie", 2000);
    settings::require(settings::isFilledText(source), "Quelle der Wechselrichterkennlinie fehlt.");
    checkRange(at(profile, "standbyW"), "Nachtverbrauch W", 0.0, 10000.0);
    checkRange(at(profile, "startupW"), "Einschaltleistung DC W", 0.0, 10000.0);

    const Json& curves = at(profile, "curves");
    settings::require(curves.is_array() && !curves.empty() && curves.size() <= 12,
                      "Mindestens eine belegte Wirkungsgradkennlinie erforderlich.");
    // Voltages start at 1 V, so the first curve always passes the rising test.
    double previousVoltage = 0.0;
    for (const Json& curve : curves) {
        settings::require(curve.is_object(), "Wirkungsgradkennlinie: Format ungültig.");
        const Json& voltage = at(curve, "voltage");
        checkRange(voltage, "Kennlinienspannung V", 1.0, 2000.0);
        settings::require(readNumber(voltage) > previousVoltage, "Spannungen aufsteigend und eindeutig angeben.");
        previousVoltage = readNumber(voltage);
        validateCurvePoints(at(curve, "points"));
    }
}

void validateModuleCellNetwork(const Json& network) {
    settings::require(numberIs(at(network, "version"), 1), "Unbekannte Modulnetz-Version.");
    const Json& source = at(network, "source");
    checkText(source, "Modulkennlinienquelle", 2000);
    checkRange(at(network, "rows"), "Zellraster Zeilen", 1.0, 30.0, true);
    checkRange(at(network, "columns"), "Zellraster Spalten", 1.0, 30.0, true);
    // Read only after both range checks, which hold the product to 900, the size of the bitset
    // below.
    const auto cellCount =
        static_cast<std::size_t>(readNumber(at(network, "rows")) * readNumber(at(network, "columns")));
    const double lastCell = static_cast<double>(cellCount) - 1.0;

    const Json& stages = at(network, "stages");
    settings::require(stages.is_array() && !stages.empty() && stages.size() <= 12, "Bypassgruppen des Moduls fehlen.");
    std::bitset<900> seen;  // 30 × 30 cells at most
    std::size_t used = 0;
    // A first stage that is not an array gives 0 here and is refused by the first check in the
    // loop.
    const std::size_t pathsPerStage = stages[0].is_array() ? stages[0].size() : 0;
    for (const Json& stage : stages) {
        settings::require(stage.is_array() && !stage.empty() && stage.size() <= 8, "Parallele Zellpfade fehlen.");
        settings::require(stage.size() == pathsPerStage,
                          "Gleiche Zahl paralleler Zellpfade je Bypassgruppe erforderlich.");
        const std::size_t cellsPerPath = stage[0].is_array() ? stage[0].size() : 0;
        for (const Json& path : stage) {
            settings::require(path.is_array() && !path.empty(), "Leerer Zellpfad.");
            settings::require(path.size() == cellsPerPath,
                              "Parallele Pfade einer Bypassgruppe benötigen gleiche Zellenzahl.");
            for (const Json& cell : path) {
                // The upper bound must hold before the bitset is touched, since test and set throw
                // their own exception for an index beyond its size.
                checkRange(cell, "Zellnummer", 0.0, lastCell, true);
                const auto index = static_cast<std::size_t>(readNumber(cell));
                settings::require(!seen.test(index), "Zelle mehrfach zugeordnet.");
                seen.set(index);
                ++used;
            }
        }
    }
    // Since no cell was seen twice and none lies outside the grid, an equal count proves that
    // every cell is wired: a 6 × 10 grid needs exactly 60 entries.
    settings::require(used == cellCount, "Jede Zelle muss genau einem Pfad zugeordnet sein.");

    const Json& reference = at(network, "reference");
    settings::require(reference.is_object(), "Diodenparameter des Moduls fehlen.");
    // Called for its checks alone, at 1000 W/m² and 25 °C; the state it returns is dropped.
    diodeCellParameters(reference, 1000.0, 25.0);
    settings::require(settings::isFilledText(source),
                      "Belegte Modulkennlinien- und Zellverschaltungsquelle erforderlich.");
}

}  // namespace vantero
