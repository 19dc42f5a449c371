/*
 * Runs fixed rules over the project and its last result and collects a record for each finding.
 * Project gaps come first: layout, strings and prices. Then, if first-year totals exist, the
 * energy findings follow from addResultSteps, and last the journal's measurements. Each rule
 * appends through addStep and nothing is sorted or merged afterwards, so a measurement finding for
 * section 1 can stand after one for section 6. The planning purpose is a separate one-line choice.
 */
#include "results/next_steps.hpp"

#include "document/figure_text.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "parks/ground_park.hpp"
#include "results/project_dossier.hpp"

namespace vantero {

namespace {

// A measured or planned length as a person reads it; a stored text as it stands.
std::string lengthText(const Json& value) {
    // A stored text gets the unit appended, so it should hold the bare figure.
    return value.is_number() ? figureWithUnit(value, Figure::Length) : valueText(value) + " m";
}

void addStep(Json& steps, std::string title, std::string evidence, std::string action, int step) {
    Json record = Json::object();
    record["title"] = std::move(title);
    record["evidence"] = std::move(evidence);
    record["action"] = std::move(action);
    record["step"] = step;
    steps.push_back(std::move(record));
}

// Checks the first-year totals; the caller makes sure they are an object. Most figures that are
// absent simply raise no step, but the balance rule works the other way round: a missing proof
// counts as a finding.
void addResultSteps(Json& steps, const Json& project, const Json& totals) {
    const Json& coupled = jsonAt(totals, "coupledLoads");
    const double unservedHeat = readNumber(jsonAt(jsonAt(coupled, "thermal"), "unservedHeatKwh"));
    // Amounts up to 0.01 kWh count as covered, so a rounding residue raises no step.
    if (unservedHeat > 0.01) {
        addStep(steps, "Wärmebedarf nicht vollständig gedeckt", figureWithUnit(unservedHeat, Figure::EnergyKwhFine) + " ungedeckter Jahresbedarf.",
                "Wärmepumpenleistung, Kennfeld, Puffertemperaturen und Zusatzheizer prüfen.", 3);
    }
    const Json& vehicles = jsonAt(coupled, "vehicles");
    if (vehicles.is_array()) {
        for (const Json& vehicle : vehicles) {
            const Json& unmet = jsonAt(vehicle, "unmetDepartureKwh");
            // The negated comparison also skips NaN, and a vehicle without a figure is passed over
            // rather than reported.
            if (!unmet.is_number() || !(readNumber(unmet) > 0.01)) continue;
            addStep(steps, "Abfahrtsziel für " + valueText(jsonAt(vehicle, "name")) + " wird verfehlt",
                    figureWithUnit(unmet, Figure::EnergyKwhFine) + " fehlende Zielmengen über das Jahr.",
                    "Anwesenheitsfenster, Ladeleistung, Tagesfahrbedarf und Ziel-Ladezustand prüfen.", 3);
        }
    }
    const double clipping = readNumber(jsonAt(totals, "acClipping"));
    // pv is taken as what remains after clipping, so clipping is added back to form the base: 97
    // kWh plus 3 kWh clipped gives 3 per cent, which is above the limit; exactly 2 per cent is
    // not.
    const double beforeLimit = readNumber(jsonAt(totals, "pv")) + clipping;
    if (beforeLimit > 0 && clipping / beforeLimit > 0.02) {
        addStep(steps, "AC-Begrenzung beeinflusst den Ertrag",
                figureWithUnit(clipping / beforeLimit * 100.0, Figure::Percent) + " der Energie vor AC-Begrenzung werden begrenzt.",
                isGroundParkProject(project)
                    ? largerInverterAdvice(project) + " Belegung und Kosten mit vergleichen."
                    : std::string("Zulässige Wechselrichtervarianten gemeinsam mit Belegung und Kosten vergleichen."),
                6);
    }
    const double curtail = readNumber(jsonAt(totals, "curtail"));
    if (curtail > 0) {
        addStep(steps, "Netzgrenze begrenzt Einspeisung", figureWithUnit(curtail, Figure::EnergyKwhFine) + " im ersten Jahr.",
                "Netzgrenze prüfen; Speicher oder verschiebbare Lastanteile als Variante berechnen.", 3);
    }
    const Json& battery = jsonAt(project, "battery");
    const double usable = readNumber(jsonAt(battery, "usableKwh"));
    // The test on usable also guards the division below. With 10 kWh usable, 900 kWh of discharge
    // make 90 cycles and raise the step; 1000 kWh make 100 and do not.
    if (jsonAt(battery, "enabled") == Json(true) && usable > 0) {
        const double cycles = readNumber(jsonAt(totals, "discharge")) / usable;
        if (cycles < 100) {
            addStep(steps, "Geringe rechnerische Speichernutzung",
                    figureText(cycles, Figure::Count) + " Entladevollzyklen im ersten Jahr.",
                    "Kleineren Speicher mit belegten Kosten und derselben Verbrauchsbasis vergleichen.", 6);
        }
    }
    // Anything but a stored true, so also a missing balance, raises this step.
    if (jsonAt(jsonAt(totals, "balance"), "passed") != Json(true)) {
        addStep(steps, "Energiebilanz prüfen", "Kein bestandener Intervallnachweis vorhanden.",
                "Mit aktuellem Modell neu berechnen; Unterlagen erst danach verwenden.", 5);
    }
}

}  // namespace

Json recommendNextSteps(const Json& project, const Json& result) {
    Json steps = Json::array();
    if (!jsonAt(project, "roof").is_object()) {
        addStep(steps, "Tatsächliche Fläche noch nicht übernommen", "Keine übernommene Belegung im Projekt.",
                std::string(isGroundProject(project) ? "Flächenzuordnung" : "Gebäudezuordnung") +
                    ", Quellen, Hindernisse und Maße prüfen; anschließend Belegung übernehmen.",
                1);
    }
    // An enabled ground park is exempt, so a missing string assignment is reported for other
    // projects only.
    if (!jsonAt(project, "electrical").is_object() && jsonAt(jsonAt(project, "groundPark"), "enabled") != Json(true)) {
        addStep(steps, "Gerätewahl und Strings offen", "Keine aktuelle Stringzuordnung vorhanden.",
                "Module und Wechselrichter aus belegten Herstellerdaten prüfen.", 2);
    }
    if (!arePricesConfirmed(project)) {
        addStep(steps, "Wirtschaftlicher Rang noch offen", "Kosten sind nicht vollständig bestätigt.",
                "Preisbasis, Montage, Netzanschluss und Ersatzkosten prüfen.", 4);
    }
    // Before the first calculation result is null and totals is no object, so the energy rules are
    // left out, not reported as failures.
    const Json& totals = jsonAt(jsonAt(result, "year1"), "totals");
    if (totals.is_object()) addResultSteps(steps, project, totals);

    const Json& measurements = jsonAt(jsonAt(jsonAt(project, "analysisWorkspace"), "journal"), "measurements");
    if (measurements.is_array()) {
        for (const Json& entry : measurements) {
            // An entry is skipped only when its evaluation yields true; one that yields no verdict
            // is listed too.
            if (jsonAt(evaluateDossierMeasurement(entry), "passed") == Json(true)) continue;
            addStep(steps, "Maßabweichung: " + valueText(jsonAt(entry, "object")),
                    "Plan " + lengthText(jsonAt(entry, "planned")) + "; vermessen " +
                        lengthText(jsonAt(entry, "measured")) + "; Toleranz " +
                        lengthText(jsonAt(entry, "tolerance")) + ".",
                    "Quelle und Bezugsebene prüfen, Geometrie gegebenenfalls bewusst korrigieren und neu belegen.", 1);
        }
    }
    return steps;
}

std::string describePlanningPurpose(const Json& project) {
    return isHypotheticalPlanning(project) ? "Hypothetische Sensitivität · keine Kundenempfehlung"
                                           : "Kundenplanung am tatsächlichen Standort";
}

}  // namespace vantero
