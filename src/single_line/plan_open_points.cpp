/*
 * Collects the German sentences that tell an electrician what is still undecided or contradictory
 * in a project's plan. The single-line model is built first; the checks then read partly the raw
 * project and partly the plan, settings and meters of that model. Every finding goes through one
 * collector, which drops repeated sentences and keeps the order of first appearance, so the order
 * of the checks is the order of the list. A general reminder is added without a condition, so the
 * result is never empty.
 */
#include "single_line/plan_open_points.hpp"

#include <unordered_set>

#include "document/trim_text.hpp"
#include "electrician_plan/backup_concept.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "electrician_plan/single_line_inputs.hpp"
#include "engine/energy/ground_park.hpp"
#include "single_line/metering_stamp.hpp"

namespace vantero {

namespace {

// The type test guards get<bool>, which throws on other types. A missing value, null, 1 or the
// text "true" therefore all count as not set.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// A plan value counts as open when its text reads "offen": no text, blank, or "offen" itself.
bool isOpen(const Json& value) { return textOrOpen(value) == "offen"; }

// The set answers whether a sentence is already there and the vector keeps the order, which an
// unordered set cannot give.
class OpenPoints {
public:
    void add(std::string text) {
        // insert takes a copy, so text is still whole when it is moved into the list. second is
        // false for a repeated sentence, which is then dropped.
        if (seen_.insert(text).second) points_.push_back(std::move(text));
    }
    void addAll(std::vector<std::string> texts) {
        for (std::string& text : texts) add(std::move(text));
    }
    // Empties the collector, so it is meant as the last call. seen_ is left as it is, and a
    // sentence added afterwards would still count as known.
    std::vector<std::string> take() { return std::move(points_); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> points_;
};

}  // namespace

std::vector<std::string> listElectricianPlanOpenPoints(const Json& project) {
    // The model works on the default plan when the project holds none and
    // refuses what it refuses; build it first so its sentence passes on.
    const SingleLineModel model = buildSingleLineModel(project);
    // Read from the model and not from the project, so that the default plan is covered too. These
    // references lead into the model, which has to live until the end of the function.
    const Json& plan = model.electricalDesign();
    const Json& settings = model.settings;
    const Json& voltageLevel = jsonAt(plan, "voltageLevel");
    const Json& meterLocation = jsonAt(settings, "meterLocation");
    const bool generationMeter = model.showGenerationMeter;
    OpenPoints points;

    points.addAll(checkBackupConcept(project));
    if (isBlankText(valueText(jsonAt(plan, "gridOperator")))) points.add("Zuständiger Netzbetreiber fehlt.");
    if (textIs(voltageLevel, "unknown")) points.add("Spannungsebene am Netzanschlusspunkt offen.");
    points.addAll(checkPlannedStrings(project));
    // Any one of the three is enough to drop this point: a ground park, an enabled planned
    // generation or a selected electrical layout.
    if (!isGroundParkProject(project) && !isPlannedGenerationEnabled(project) && !readSelectedElectrical(project)) {
        points.add("Aktuelle String- und Wechselrichterzuordnung fehlt.");
    }
    if (!isMeteringApprovalCurrent(project)) {
        points.add("Messkonzeptfreigabe fehlt oder passt nicht mehr zum Projektstand.");
    }
    points.addAll(checkMeteringAgainstFeedIn(project));
    if (textIs(voltageLevel, "mv") && textIs(meterLocation, "unknown")) {
        points.add("MS-Anschluss: Lage der Hauptmessung vor oder hinter dem Trafo offen.");
    }
    // Everything except "mv" counts here, so a voltage level still unknown together with a medium
    // voltage meter raises this point besides the one about the open level.
    if (!textIs(voltageLevel, "mv") && textIs(meterLocation, "mv")) {
        points.add("Messung auf Mittelspannungsseite passt nicht zur gewählten Anschlussebene.");
    }
    if (model.mainMeterMode == "pending") {
        points.add("Hauptmessung: physischer Zähler, virtuelle Summenmessung oder Entfall mit dem Messkonzept "
                   "festlegen. Gestrichelte Zähler sind Planungsvormerkungen.");
    }
    if (isTrue(jsonAt(jsonAt(project, "ggv"), "enabled")) && !generationMeter) {
        points.add("GGV: Erzeugungszähler ist ausgeblendet. Erzeugungsmessung und Zuordnung zum Messkonzept klären.");
    }
    if (generationMeter && isOpen(jsonAt(settings, "pvMeterId"))) {
        points.add("Erzeugungszähler Z-PV: Zählerkennung bzw. geplante Messstelle ergänzen.");
    }
    const Json& battery = jsonAt(project, "battery");
    // All three conditions are needed: with a hidden generation meter or a battery that is not
    // coupled on the dc side, the note would have no subject.
    if (isTrue(jsonAt(battery, "enabled")) && textIs(jsonAt(battery, "coupling"), "dc") && generationMeter) {
        points.add("Z-PV liegt am gemeinsamen AC-Pfad des Hybridwechselrichters. Für die Erzeugungsabrechnung "
                   "Ladeenergie und Speicherbetrieb im Messkonzept berücksichtigen.");
    }
    // One sentence covers both settings, so a single open one is enough to raise it.
    if (isOpen(jsonAt(settings, "mainProtection")) || isOpen(jsonAt(settings, "pvProtection"))) {
        points.add("Haupt- und PV-Abgangsschutz einschließlich Trennstellen und Bemessung ergänzen.");
    }
    // The model's own findings join here, and those worded exactly like an earlier point are
    // dropped.
    for (const std::string& point : model.openPoints) points.add(point);
    bool provisional = false;
    bool meterOpen = false;
    bool protectionOpen = false;
    // The loop only gathers flags, so 40 units without a meter id lead to one sentence and not to
    // 40. Once a flag is true, later units cannot reset it. Without unit meters all three stay
    // false.
    for (const Json& unit : model.unitMeters) {
        const Json& meter = jsonAt(unit, "meter");
        provisional = provisional || isTrue(jsonAt(unit, "provisional"));
        meterOpen = meterOpen || isOpen(jsonAt(meter, "meterId"));
        protectionOpen = protectionOpen || isOpen(jsonAt(meter, "protection"));
    }
    if (provisional) {
        points.add("Einheiten aus Gebäudeanzahl sind Platzhalter. Namen, Teilnahme und Zählerzuordnung einzeln "
                   "bestätigen.");
    }
    if (meterOpen) points.add("Zählerkennungen bzw. geplante Messstellen der Nutzungseinheiten ergänzen.");
    if (protectionOpen) points.add("Schutz- und Trennstellen der Mietabgänge ergänzen.");
    points.add("Ausführung, Messanordnung, Schutz-/Trennstellen und Bemessungen mit dem konkreten "
               "Netzbetreiberkonzept abgleichen.");
    return points.take();
}

}  // namespace vantero
