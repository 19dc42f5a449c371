/*
 * Compares the loads a project wants supplied during a mains failure with the island data of one
 * inverter. Conditions the device cannot meet at all, such as the kind of supply, the phases or a
 * required battery, end the assessment through requireCondition. After that, exceeded values are
 * collected as limits and open points as warnings, and both are returned with the continuous power
 * that remains.
 */
#include "design/backup_assessment.hpp"

#include <algorithm>
#include <string>

#include "catalog/electrical_product_data.hpp"
#include "design/backup_power_requirements.hpp"
#include "design/product_checks.hpp"
#include "electrician_plan/inverter_requirements.hpp"

namespace vantero {

namespace {

// Absorbs rounding in sums of doubles: a load of 0.1 + 0.2 is slightly above 0.3 but still passes
// a limit of 0.3.
constexpr double kTolerance = 1e-8;

// Used for message texts only, also for kVA and seconds; the comparisons work with the unformatted
// values.
std::string kw(double value) { return formatOneDecimalOrOpen(Json(value)); }
std::string kw(const Json& value) { return formatOneDecimalOrOpen(value); }

}  // namespace

Json assessBackupPower(const Json& project, const Json& inverter, const Json& rule) {
    const Json r = readBackupPowerRequirements(project);
    Json warnings = Json::array();
    Json limits = Json::array();
    const Json& mode = jsonAt(r, "mode");
    // Leaves before validation, so unfinished backup entries do not matter while no backup is
    // wanted. The null limitKw sets this result apart from an assessed one.
    if (textIs(mode, "none")) {
        return Json::object({{"warnings", std::move(warnings)}, {"limits", std::move(limits)}, {"limitKw", nullptr}});
    }
    validateInverterRequirements(r, true);

    const Json& b = jsonAt(jsonAt(inverter, "electrical"), "backup");
    requireCondition(b.is_object() && jsonAt(b, "reviewed") == Json(true),
                     "Geprüfte Herstellerdaten für den Inselbetrieb fehlen.");
    validateBackupPowerData(b);

    const Json& offered = jsonAt(b, "mode");
    // A device offering "backup" satisfies both wishes, one offering "emergency" only the wish for
    // "emergency".
    requireCondition(textIs(offered, "backup") || (textIs(mode, "emergency") && textIs(offered, "emergency")),
                     "Gewünschte Not-/Ersatzstromart wird nicht unterstützt.");
    // A wish for one phase fits either kind of device; any other wish needs a three-phase one.
    const bool singlePhaseWish = numberIs(jsonAt(r, "phases"), 1);
    const bool threePhaseDevice = numberIs(jsonAt(b, "phases"), 3);
    requireCondition(singlePhaseWish || threePhaseDevice, "Dreiphasiger Inselbetrieb wird nicht unterstützt.");
    const bool needsBattery = jsonAt(b, "requiresBattery") == Json(true);
    requireCondition(!needsBattery || jsonAt(jsonAt(project, "battery"), "enabled") == Json(true),
                     "Für den Inselbetrieb dieses Geräts muss ein Speicher geplant werden: „Batteriespeicher "
                     "einplanen“ unter „Anlage & Verbrauch“ oder „Gerätekombination verwenden“ unter „Speicher & "
                     "Wechselrichter prüfen“.");

    // Starts at the continuous power and can only fall. With 10 kW continuous, 6 kW battery
    // discharge and 3.5 kW per phase, a single-phase wish on a three-phase device that needs a
    // battery ends at 3.5 kW.
    double w = readNumber(jsonAt(b, "continuousKw"));
    if (needsBattery) {
        if (rule.is_null()) {
            warnings.push_back(
                "Speicherleistung und konkrete Kombination sind noch nicht bestätigt; die tatsächlich verfügbare "
                "Ersatzstromleistung kann geringer sein.");
        } else if (jsonAt(rule, "maxDischargeKw").is_number()) {
            w = std::min(w, readNumber(jsonAt(rule, "maxDischargeKw")));
        }
    }
    // A single-phase island on a three-phase device gets one phase's power.
    if (singlePhaseWish && threePhaseDevice && isPresent(b, "phaseKw")) {
        w = std::min(w, readNumber(jsonAt(b, "phaseKw")));
    }

    const double loadKw = readNumber(jsonAt(r, "loadKw"));
    // A load of 8 kW against 5 kW adds a limit that asks for at least 3 kW to be switched off or
    // shifted; it does not end the assessment.
    if (loadKw > w + kTolerance) {
        limits.push_back(kw(loadKw) + " kW gewünscht, höchstens " + kw(w) +
                         " kW als Obergrenze nach hinterlegter Dauerleistungsgrenze. Bei Netzausfall die "
                         "gleichzeitige Last auf höchstens " +
                         kw(w) + " kW drosseln: mindestens " + kw(loadKw - w) +
                         " kW abschalten oder zeitlich versetzen.");
    }

    if (!isPresent(r, "loadKva")) {
        warnings.push_back("Scheinleistung der Verbraucher fehlt; die kW-Prüfung bestätigt nicht die kVA-Grenze.");
    } else if (readNumber(jsonAt(r, "loadKva")) > readNumber(jsonAt(b, "continuousKva")) + kTolerance) {
        limits.push_back("Dauerscheinleistung auf höchstens " + kw(jsonAt(b, "continuousKva")) + " kVA begrenzen.");
    }

    // With a single-phase wish the whole load sits on one phase, so the total is compared;
    // otherwise the separate phase load is.
    const char* phaseLoadKey = singlePhaseWish ? "loadKva" : "phaseKva";
    if (!isPresent(r, phaseLoadKey) || !isPresent(b, "phaseKva") || !isPresent(b, "phaseKw")) {
        warnings.push_back(
            "Verteilung und zulässige Leistung je Phase sind noch zu prüfen. Eine ausreichende Gesamtleistung "
            "bestätigt keine einzelne Phase.");
    } else {
        // The smaller figure is held against the kVA load: 4 kW and 4.6 kVA give 4. This errs on
        // the strict side, as active power never exceeds apparent power.
        const double p = std::min(readNumber(jsonAt(b, "phaseKw")), readNumber(jsonAt(b, "phaseKva")));
        if (readNumber(jsonAt(r, phaseLoadKey)) > p + kTolerance) {
            limits.push_back("Größte Phasenlast konservativ auf höchstens " + kw(p) +
                             " kVA begrenzen bzw. Phasenbelegung prüfen.");
        }
    }

    if (!isPresent(r, "peakKva")) {
        warnings.push_back("Anlaufspitzen, etwa der Wärmepumpe, sind noch nicht nachgewiesen.");
    } else {
        // Once a peak is requested, missing manufacturer peak data ends the assessment, whereas a
        // missing peak per phase below only adds a warning.
        requireCondition(isPresent(b, "peakKw") && isPresent(b, "peakKva") && isPresent(b, "peakSeconds"),
                         "Herstellergrenzen für die angeforderte Anlaufspitze fehlen.");
        const double q = std::min(readNumber(jsonAt(b, "peakKw")), readNumber(jsonAt(b, "peakKva")));
        // The duration is compared without tolerance.
        if (readNumber(jsonAt(r, "peakKva")) > q + kTolerance ||
            readNumber(jsonAt(r, "peakSeconds")) > readNumber(jsonAt(b, "peakSeconds"))) {
            limits.push_back("Anlaufleistung begrenzen: hinterlegte Spitze höchstens " + kw(q) + " kVA für " +
                             kw(jsonAt(b, "peakSeconds")) +
                             " s; längere Lasten müssen innerhalb der Dauergrenze bleiben.");
        }
        // Same choice as for the continuous load: with one phase the total peak is the phase peak.
        const char* phasePeakKey = singlePhaseWish ? "peakKva" : "peakPhaseKva";
        if (!isPresent(r, phasePeakKey) || !isPresent(b, "peakPhaseKva")) {
            warnings.push_back("Anlaufspitze je Phase noch nicht geprüft.");
        } else if (readNumber(jsonAt(r, phasePeakKey)) > readNumber(jsonAt(b, "peakPhaseKva")) + kTolerance) {
            limits.push_back("Anlaufspitze je Phase auf höchstens " + kw(jsonAt(b, "peakPhaseKva")) +
                             " kVA begrenzen.");
        }
        // Added whenever a peak was given, even if it passed, because only the inverter's own
        // limits were compared here.
        warnings.push_back("Die Anlaufspitze muss auch durch Speicher, Ladezustand und Systemfreigabe abgedeckt sein.");
    }

    // Part of every assessed result, so warnings is never empty at this point; whether a stored
    // limit was exceeded shows in limits alone.
    warnings.push_back(
        "Netztrennung, Umschaltung und Lastmanagement nach Herstellerbedingungen planen. Verfügbarer Ladezustand "
        "und Speicherleistung begrenzen die Versorgung zusätzlich.");
    return Json::object({{"warnings", std::move(warnings)}, {"limits", std::move(limits)}, {"limitKw", w}});
}

}  // namespace vantero
