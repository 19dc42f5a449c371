// Field tables and rules of the electrician plan page, apart from the
// widgets so that they are tested without a toolkit.
#include "electrician_plan/plan_workspace_rules.hpp"

#include <cmath>
#include <unordered_set>

#include "design/cable_kind_text.hpp"
#include "design/cable_run.hpp"
#include "document/format_error.hpp"
#include "document/figure_text.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "single_line/metering_stamp.hpp"

namespace vantero {

namespace {

// A number, boolean or null under the key reads as an empty string, so callers can compare the
// result with a literal without checking the type first.
std::string textAt(const Json& object, std::string_view key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

const Json& planOf(const Json& view) { return jsonAt(view, "electricalDesign"); }

bool atMv(const Json& view) { return textAt(planOf(view), "voltageLevel") == "mv"; }

// Only a JSON true counts as on; a number or a text such as "true" leaves the battery off.
bool batteryOn(const Json& view) {
    const Json& enabled = jsonAt(jsonAt(view, "battery"), "enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

// The coupling is looked at only while the battery is on, so a "dc" left over from a battery since
// switched off shows no DC fields.
bool dcBattery(const Json& view) { return batteryOn(view) && textAt(jsonAt(view, "battery"), "coupling") == "dc"; }

// Text of nothing but blanks gives an empty string, which lets meteringApprovalRecord treat it
// like a missing entry.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Built on the first call and kept, so the reference stays valid. visiblePlanFields and
// deviceFieldKeys both walk this list, which is what puts their results in display order.
const std::vector<PlanTextField>& planTextFields() {
    // The settings' own list of plan texts, in its order; its views point
    // at literals, so data() is a terminated string.
    static const std::vector<PlanTextField> fields = [] {
        std::vector<PlanTextField> out;
        for (const SingleLinePlanText& text : singleLinePlanTexts()) out.push_back({text.key.data(), text.label.data()});
        return out;
    }();
    return fields;
}

const std::vector<PlanModeField>& planModeFields() {
    // Shared by the two boundary modes. The label of "unknown" is left empty here because
    // withFirst fills it in for each mode.
    static const std::vector<PlanChoice> boundary = {
        {"unknown", ""},
        {"grid", "Am Netzanschluss vor der Eingangsschaltstelle"},
        {"transfer", "An der Übergabe / vor dem Hauptschutz"},
        {"lv", "Am NS-Anschluss des Transformators"},
    };
    // Works on a copy, so the two modes differ only in their first label. It writes to options[0],
    // so "unknown" has to stay the first entry of the shared list. Only the pointer is kept, which
    // is why a string literal must be passed.
    auto withFirst = [&](const char* label) {
        std::vector<PlanChoice> options = boundary;
        options[0].label = label;
        return options;
    };
    // The key decides more than the name: isPlanModeShown hides each key beginning with "mv" below
    // medium voltage, so a new mode with that prefix inherits the rule. Option values are texts
    // throughout, including the counts "1" and "2". couplingCount, lvMeasurement and mvFeeder have
    // no "unknown" option, so code that reads the modes cannot expect one everywhere.
    static const std::vector<PlanModeField> modes = {
        {"ownershipAt", "Eigentumsgrenze im Plan", withFirst("Eigentumsgrenze noch offen")},
        {"operatingAt", "Verfügungsgrenze im Plan", withFirst("Verfügungsgrenze noch offen")},
        {"naMode",
         "Ausführung des NA-Schutzes",
         {{"unknown", "NA-Schutz noch festzulegen"},
          {"integrated", "NA-Schutz und Kuppelschalter je Wechselrichter integriert"},
          {"central", "Zentraler NA-Schutz mit zentralen Kuppelschaltern"},
          {"remote", "Integrierter NA-Schutz mit externer Messwerterfassung"}}},
        {"couplingCount",
         "Zentrale Kuppelschalter laut Schutzkonzept",
         {{"1", "Ein Kuppelschalter"}, {"2", "Zwei Kuppelschalter"}}},
        {"lvMeasurement",
         "Messart auf Niederspannungsseite",
         {{"direct", "Direkte NS-Messung"}, {"ct", "NS-Wandlermessung"}}},
        {"mvFeeder", "MS-Netzanschluss", {{"radial", "Ein Einspeisefeld"}, {"ring", "Zwei Ringkabelfelder"}}},
        {"mvProtectionMode",
         "MS-Abgangsschutz",
         {{"unknown", "MS-Abgangsschutz noch festzulegen"},
          {"relay", "Leistungsschalter mit Überstromschutz (UMZ)"},
          {"fuse", "Lasttrennschalter mit Sicherungen"}}},
        {"decouplingMode",
         "Übergeordneter Entkupplungsschutz",
         {{"unknown", "Übergeordneter Entkupplungsschutz noch festzulegen"},
          {"mv", "Entkupplungsschutz wirkt auf MS-Leistungsschalter"},
          {"lv", "Entkupplungsschutz wirkt auf zentrale NS-Kuppelschalter"},
          {"none", "Entfällt laut projektspezifischem Anschlusskonzept"}}},
        {"paveMode",
         "Einspeiseleistungsüberwachung",
         {{"unknown", "P_AV,E-Überwachung noch festzulegen"},
          {"on", "P_AV,E-Überwachung mit Abschaltung vorsehen"},
          {"off", "Keine P_AV,E-Überwachung vorgesehen"}}},
        {"controllerMode",
         "Anlagenregelung",
         {{"unknown", "EZA-Regelung / Fernwirktechnik noch festzulegen"},
          {"on", "EZA-Regler mit Fernwirkanbindung vorsehen"},
          {"off", "Keine EZA-Regelung / Fernwirktechnik vorgesehen"}}},
        {"flowMode",
         "Speicher-Energieflussregelung",
         {{"unknown", "Speicher-Energieflussregelung noch festzulegen"},
          {"on", "Energieflusssensor am Netzanschlusspunkt vorsehen"},
          {"off", "Kein gesonderter Energieflusssensor vorgesehen"}}},
        {"batteryInverter",
         "Zuordnung des DC-Speichers",
         {{"unknown", "DC-Batteriezuordnung offen"},
          {"1", "DC-Batterie an Wechselrichter 1"},
          {"2", "DC-Batterie an Wechselrichter 2"},
          {"3", "DC-Batterie an Wechselrichter 3"},
          {"4", "DC-Batterie an Wechselrichter 4"}}},
    };
    return modes;
}

const std::vector<PlanChoice>& protectionSymbolChoices() {
    static const std::vector<PlanChoice> choices = {
        {"auto", "Aus Bezeichnung, sonst Sicherung geplant"},
        {"fuse", "Sicherung"},
        {"breaker", "Leistungs- / Leitungsschutzschalter"},
        {"switch", "Schalt- / Trennstelle"},
    };
    return choices;
}

// These keys carry no "Type" suffix, and isProtectionSymbolShown expects them in the same form.
const std::vector<PlanTextField>& protectionSymbolFields() {
    static const std::vector<PlanTextField> fields = {
        {"mainProtection", "Hauptschutz"},
        {"pvProtection", "PV-Abgang"},
        {"storageProtection", "Speicherabgang"},
        {"loadProtection", "Verbrauchsabgang"},
        {"msProtection", "MS-Schutzgerät"},
    };
    return fields;
}

const std::vector<PlanTextField>& backupConceptTexts() {
    static const std::vector<PlanTextField> texts = {
        {"source", "Herstellerkonzept / Schaltbild mit Dokumentstand"},
        {"device", "Ersatzstrom-/Umschalteinrichtung · Typ und Kennung"},
        {"consumers", "Versorgte Verbraucher und Abgrenzung zum übrigen Verbrauchsabgang"},
        {"protection", "Abgangsschutz / Bemessung / Schutz im Inselbetrieb"},
        {"earthing", "Netzform, Neutralleiter und Erdung gemäß Herstellerkonzept"},
        {"loadLimiting", "Lastbegrenzung / Lastabwurf und betroffene Verbraucher"},
    };
    return texts;
}

// Works by exception: a key not named here is shown. A new plan text that depends on the project
// therefore needs its own line, or it appears everywhere.
bool isPlanFieldShown(const Json& view, std::string_view key) {
    if (key == "storageProtection") return batteryOn(view);
    if (key == "msProtection" || key == "vtData" || key == "mvRelay" || key == "decouplingRelay") return atMv(view);
    // The second meter and the special load belong to cascade metering and stay hidden with any
    // other metering value, including a missing one.
    if (key == "secondMeterId" || key == "specialLoad" || key == "specialProtection")
        return textAt(planOf(view), "metering") == "cascade";
    // At medium voltage the transformer data is shown whatever lvMeasurement says. Below that it
    // needs "ct", taken from the read settings rather than from the raw plan: with "direct" the
    // field disappears.
    if (key == "ctData") return atMv(view) || textAt(readSingleLineSettings(view), "lvMeasurement") == "ct";
    if (key == "batteryAssignment") return dcBattery(view);
    return true;
}

std::vector<std::string> visiblePlanFields(const Json& view) {
    std::vector<std::string> keys;
    for (const PlanTextField& field : planTextFields())
        if (isPlanFieldShown(view, field.key)) keys.emplace_back(field.key);
    return keys;
}

// The prefix test covers mvFeeder and mvProtectionMode; decouplingMode follows the same rule but
// lacks the prefix and is named separately. Modes not matched by a line here are shown.
bool isPlanModeShown(const Json& view, std::string_view key) {
    if (startsWith(key, "mv") || key == "decouplingMode") return atMv(view);
    if (key == "flowMode") return batteryOn(view);
    if (key == "batteryInverter") return dcBattery(view);
    return true;
}

// Only msProtection depends on the project; the other symbols are shown for any view.
bool isProtectionSymbolShown(const Json& view, std::string_view key) {
    return key != "msProtection" || atMv(view);
}

// Replaces everything before the first ": " with the label, provided that part ends in the key.
// "Schaltplan drawingNo: fehlt" with the key "drawingNo" becomes the label followed by ": fehlt",
// so the leading word goes too. A sentence that does not fit this form comes back unchanged.
std::string labelRefusal(const std::string& sentence, const std::string& key, const std::string& label) {
    const auto colon = sentence.find(": ");
    if (colon == std::string::npos || key.empty()) return sentence;
    const std::string head = sentence.substr(0, colon);
    const auto at = head.rfind(key);
    // The key must be a whole word at the end of the head. In "Schaltplan drawingNo" the key
    // "drawingNo" is found at 11, ends at 20, the head's length, and follows a space. The key "No"
    // is found at 18 and also ends at 20, but follows a "g", so it is refused.
    const bool word = at != std::string::npos && at + key.size() == head.size() && (at == 0 || head[at - 1] == ' ');
    return word ? label + sentence.substr(colon) : sentence;
}

std::vector<std::string> distinctTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const std::string& text : texts)
        if (seen.insert(text).second) out.push_back(text);
    return out;
}

std::string describeCableResult(const Json& cable) {
    // The try block spans the evaluation and the whole text, so a failure midway, such as an issue
    // that is not a string, discards the half-built line and gives the fallback sentence. The page
    // gets a text rather than an exception.
    try {
        const Json result = evaluateCableRun(cable);
        std::string line = conductorMaterialText(jsonAt(cable, "material"));
        line += ' ';
        line += figureWithUnit(jsonAt(cable, "section"), Figure::CrossSection);
        line += " · ";
        line += figureWithUnit(jsonAt(result, "length"), Figure::Length);
        const Json& complete = jsonAt(result, "complete");
        // Voltage drop and loss are written only when the evaluation calls itself complete;
        // otherwise the first line ends after the length.
        if (complete.is_boolean() && complete.get<bool>()) {
            line += " · ";
            line += figureWithUnit(jsonAt(result, "dropPercent"), Figure::VoltageDropPercent);
            line += " · ";
            line += figureWithUnit(jsonAt(result, "lossW"), Figure::PowerW);
        }
        line += '\n';
        const Json& issues = jsonAt(result, "issues");
        if (!issues.is_array() || issues.empty()) {
            line += "Rechnerische Teilprüfungen erfüllt; Ausführungsprüfung ergänzen.";
        } else {
            bool first = true;
            for (const Json& issue : issues) {
                // Issues are joined by spaces rather than line breaks, which keeps the summary to
                // two lines however many there are.
                if (!first) line += ' ';
                line += issue.get<std::string>();
                first = false;
            }
        }
        return line;
    } catch (...) {
        return "Eingaben ergänzen.";
    }
}

// The checks run only when the approval is being set; withdrawing it needs no complete data. They
// come before the copy is made, so a refusal leaves nothing half changed.
Json meteringApprovalRecord(const Json& view, const Json& plan, bool on) {
    if (on) {
        // The conflicts are looked for in view, while the required entries below are read from
        // plan. Both must therefore hold the same plan, or the approval rests on two different
        // states.
        const std::vector<std::string> conflicts = checkMeteringAgainstFeedIn(view);
        if (!conflicts.empty()) {
            // All conflicts go into one sentence, one per line, so the user sees them together
            // instead of one after each attempt.
            std::string sentence;
            for (const std::string& conflict : conflicts) {
                if (!sentence.empty()) sentence += '\n';
                sentence += conflict;
            }
            throw FormatError(sentence);
        }
        const std::string metering = textAt(plan, "metering");
        // "unknown" counts as no metering concept, and a reference or grid operator made of blanks
        // counts as missing.
        if (metering.empty() || metering == "unknown" || trimmed(textAt(plan, "meteringReference")).empty() ||
            trimmed(textAt(plan, "gridOperator")).empty()) {
            throw FormatError("Zuerst Netzbetreiber, Messkonzept und Freigabenachweis ergänzen.");
        }
    }
    Json record = deepCopyJson(plan);
    record["meteringApproved"] = on;
    if (on) {
        // The stamp is computed from a view that already holds the new record, with
        // meteringApproved true and the earlier meteringStamp still in place. Setting the flag
        // after this step would stamp a different state from the one returned.
        Json stamped = view;
        stamped["electricalDesign"] = record;
        record["meteringStamp"] = computeMeteringStamp(stamped);
    } else {
        // Clearing the stamp together with the flag keeps a withdrawn approval from carrying the
        // stamp of the earlier one.
        record["meteringStamp"] = "";
    }
    return record;
}

Json reviewNoteRecord(const Json& plan, const std::string& itemId, const std::string& source,
                      const std::string& date, const std::string& stamp) {
    Json record = deepCopyJson(plan);
    // A reviews entry that is missing or not an object is replaced by an empty object, because the
    // note is stored under a text key below.
    if (!jsonAt(record, "reviews").is_object()) record["reviews"] = Json::object();
    Json note = Json::object();
    note["source"] = source;
    note["date"] = date;
    note["stamp"] = stamp;
    // A note already stored for this item is overwritten; notes of other items stay.
    record["reviews"][itemId] = std::move(note);
    return record;
}

// Converts the tap from shown size to sheet units, then looks for the nearest anchor. Returns its
// index in anchors, so the caller must keep its devices in the same order.
std::optional<std::size_t> hitDiagramAnchor(const DiagramHitInput& tap,
                                            const std::vector<std::pair<double, double>>& anchors) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes,
    // before the divisions below.
    if (!(tap.shownWidth > 0) || !(tap.shownHeight > 0)) return std::nullopt;
    // A tap at 100 on a drawing shown 400 wide, with a sheet 1200 wide, lands at 100 / 400 * 1200
    // = 300. Each axis has its own scale.
    const double x = tap.tapX / tap.shownWidth * tap.sheetWidth;
    const double y = tap.tapY / tap.shownHeight * tap.sheetHeight;
    // Starting at the hit radius lets one comparison handle both reach and nearness: a distance of
    // 37 is taken and lowers the limit to 37, while exactly 38 is not taken.
    double best = 38;
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const double distance = std::hypot(x - anchors[i].first, y - anchors[i].second);
        if (distance < best) {
            best = distance;
            chosen = i;
        }
    }
    return chosen;
}

// Collects the keys in a set first and then walks planTextFields, so the order of the rules below
// does not matter. A key missing from that list is dropped without notice. An unmatched
// designation gives an empty list.
std::vector<std::string> deviceFieldKeys(std::string_view id) {
    std::unordered_set<std::string> keys;
    // Accepts "F-" or "Q-" followed by the given beginning. The length test comes first because
    // id[0] and id[1] are read directly.
    auto fq = [&](std::string_view rest) { return id.size() >= 2 && (id[0] == 'F' || id[0] == 'Q') && id[1] == '-' &&
                                                  startsWith(id.substr(2), rest); };
    if (id == "Z0") keys.insert({"meterType", "meterRatio"});
    if (id == "Z-PV") keys.insert("pvMeterId");
    // The length test turns the prefix match into an exact one: "F-0" matches, "F-01" does not.
    // The same holds for "F-UV" with length 4, whereas the PV and BAT rules leave it out and so
    // accept numbered devices such as "Q-PV3".
    if (fq("0") && id.size() == 3) keys.insert("mainProtection");
    if (fq("UV") && id.size() == 4) keys.insert("loadProtection");
    if (fq("PV")) keys.insert("pvProtection");
    if (fq("BAT")) keys.insert("storageProtection");
    if (startsWith(id, "Q-K") || startsWith(id, "Q-INT")) keys.insert("couplingRating");
    if (startsWith(id, "B-NA")) keys.insert({"naDevice", "naSettings"});
    if (id == "B-UMZ") keys.insert("mvRelay");
    if (id == "B-EKS") keys.insert("decouplingRelay");
    if (id == "A-EZA" || id == "A-FWT") keys.insert("controllerData");
    std::vector<std::string> ordered;
    for (const PlanTextField& field : planTextFields())
        if (keys.count(field.key)) ordered.emplace_back(field.key);
    return ordered;
}

// The match may sit anywhere in the designation and is case-sensitive.
bool isBackupDevice(std::string_view id) { return id.find("EPS") != std::string_view::npos; }

bool opensStringDesign(std::string_view id) { return startsWith(id, "U-PV") || startsWith(id, "G-PV"); }

}  // namespace vantero
