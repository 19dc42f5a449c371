/*
 * Adds the recurring parts of a single-line drawing to a model: devices with fixed port shapes,
 * and the connections between them. Free plan texts pass through word matching to decide whether a
 * protection point is a fuse, a breaker or a switch, and that kind also decides its designation.
 * The composite builders insert a main meter or a backup branch between devices named by their
 * ids. Those neighbours need not be checked here, since connecting only records ids and port
 * names; they must exist with fitting ports by the time the model is validated.
 */
#include "electrician_plan/single_line_builders.hpp"

#include <cmath>

#include "document/trim_text.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "single_line/model_predicates.hpp"

namespace vantero {

namespace {

// A word character of the ASCII word boundary: a letter with an umlaut,
// like every non-ASCII byte, is none.
bool isWordChar(char c) {
    // Because the bytes of an umlaut count as non-word characters, a word directly after "ü" in
    // UTF-8 text still has a boundary before it.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool boundaryBefore(std::string_view text, std::size_t at) { return at == 0 || !isWordChar(text[at - 1]); }
bool boundaryAfter(std::string_view text, std::size_t at) { return at >= text.size() || !isWordChar(text[at]); }

// \b(word)\b anywhere in the text. The words begin and end with word
// characters, so both boundaries need a non-word neighbour.
bool containsWord(std::string_view text, std::string_view word) {
    // Each search resumes one byte after the last hit, so a hit inside a longer word does not hide
    // a later whole word: in "sls ls" the word "ls" is rejected at 1 and accepted at 4.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (boundaryBefore(text, at) && boundaryAfter(text, at + word.size())) return true;
    }
    return false;
}

// \b(stem\d*)\b: the stem, then any digits; backtracking over the digits
// never finds a boundary inside them, so only the end of the run counts.
bool containsStemWithDigits(std::string_view text, std::string_view stem) {
    for (std::size_t at = text.find(stem); at != std::string_view::npos; at = text.find(stem, at + 1)) {
        if (!boundaryBefore(text, at)) continue;
        // With the stem "nh", "nh00 63a" runs to the space and matches, while "nh00x" stops at the
        // "x" and does not.
        std::size_t end = at + stem.size();
        while (end < text.size() && isDigit(text[end])) ++end;
        if (boundaryAfter(text, end)) return true;
    }
    return false;
}

// Plain substring search without boundaries, so that German compounds match as well: "sicherung"
// is found in "sicherungslasttrennschalter".
bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (text.find(part) != std::string_view::npos) return true;
    }
    return false;
}

bool containsAnyWord(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
        if (containsWord(text, word)) return true;
    }
    return false;
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string textOrOpen(const Json& value) {
    // The blank test only decides; a text that is not blank keeps its outer spaces.
    if (!value.is_string()) return "offen";
    const std::string& text = value.get_ref<const std::string&>();
    return isBlankText(text) ? "offen" : text;
}

std::string planTextOrOpen(const SingleLineModel& model, std::string_view key) {
    return trimmedTextOrOpen(model.setting(key));
}

std::string storedValueText(const Json& value) {
    if (value.is_number()) return numberText(value);
    // Unlike textOrOpen, a blank text is returned as it stands and does not become "offen".
    if (value.is_string()) return value.get<std::string>();
    return "offen";
}

std::string storedFigureText(const Json& value, Figure kind) {
    if (value.is_number()) return figureText(value, kind);
    return storedValueText(value);
}

std::string resolveProtectionKind(const Json& symbol, const Json& planText) {
    if (symbol.is_string() && !textIs(symbol, "auto")) return symbol.get<std::string>();
    // The patterns are ASCII, so lower-casing the ASCII letters decides the
    // same as lower-casing the whole text.
    const std::string text = asciiLower(textOrOpen(planText));
    // The order of the three tests settles mixed texts. "NH-Leistungsschalter" is a breaker
    // although "nh" would also match as a fuse, and "Sicherungslasttrennschalter" is a fuse
    // although it contains "trennschalter". Short codes are matched as whole words, because as
    // substrings they would turn up inside unrelated words.
    if (containsAnyWord(text, {"sls", "ls", "rcbo", "mccb", "mcb", "rccb", "rcd"}) ||
        containsAny(text, {"leistungsschalter", "leitungsschutz", "schutzschalter"})) {
        return "breaker";
    }
    if (containsStemWithDigits(text, "nh") || containsStemWithDigits(text, "d0") ||
        containsAnyWord(text, {"gg", "gpv"}) || containsAny(text, {"sicherung", "neozed", "diazed"})) {
        return "fuse";
    }
    if (containsAny(text, {"trennschalter", "lastschalter", "trennstelle"})) return "switch";
    // Also reached by a missing or blank text, which reads as "offen" and matches no pattern.
    return "fuse";
}

SingleLinePorts busPorts() { return {{"in", "ac"}, {"out", "ac"}, {"sense", "measurement"}}; }
SingleLinePorts relayPorts() { return {{"measure", "measurement"}, {"trip", "trip"}, {"aux", "aux"}}; }
SingleLinePorts trippablePorts() { return {{"in", "ac"}, {"out", "ac"}, {"trip", "trip"}}; }

SingleLineDevice& addBusbar(SingleLineModel& model, std::string id, std::string label, std::string sheet) {
    return addSingleLineDevice(model, std::move(id), "bus", std::move(label), "", std::move(sheet), busPorts());
}

std::string addProtectionDevice(SingleLineModel& model, std::string_view suffix, std::string_view planTextKey,
                                std::string label, std::string sheet, std::string_view lineType) {
    const std::string key(planTextKey);
    std::string kind = resolveProtectionKind(model.setting(key + "Type"), model.setting(key));
    // The id is built before kind is moved into the device. Since the prefix follows the kind,
    // editing a plan text can turn "F-" into "Q-" for the same suffix; callers should connect
    // through the returned id and not through a fixed one.
    std::string id = (kind == "fuse" ? "F-" : "Q-") + std::string(suffix);
    addSingleLineDevice(model, id, std::move(kind), std::move(label), planTextOrOpen(model, key), std::move(sheet),
                        SingleLinePorts{{"in", std::string(lineType)}, {"out", std::string(lineType)}});
    return id;
}

SingleLineDevice& addCouplingSwitch(SingleLineModel& model, std::string id, std::string sheet) {
    return addSingleLineDevice(model, std::move(id), "breaker", "Kuppelschalter",
                               planTextOrOpen(model, "couplingRating"), std::move(sheet), trippablePorts());
}

SingleLineDevice& addRelay(SingleLineModel& model, std::string id, std::string label, std::string detail,
                           std::string sheet) {
    return addSingleLineDevice(model, std::move(id), "relay", std::move(label), std::move(detail), std::move(sheet),
                               relayPorts());
}

void addTripLinesToCouplingSwitches(SingleLineModel& model, const std::string& relayId) {
    std::vector<std::string> targets;
    for (const SingleLineDevice& device : model.devices) {
        // Only coupling switches already in the model are found, so this has to run after the last
        // of them has been added.
        if (device.id.starts_with("Q-K")) targets.push_back(device.id);
    }
    for (std::string& target : targets) connectPorts(model, relayId, "trip", std::move(target), "trip", "trip");
}

void addMainMeterBlock(SingleLineModel& model, const std::string& upstream, const std::string& downstream,
                       const std::string& sheet, bool transformerRated) {
    const std::string& mode = model.mainMeterMode;
    // Without a metering device the two neighbours are joined directly. The virtual sum gets an
    // empty port list, so no line can validly end on it.
    if (mode != "physical" && mode != "pending") {
        connectChain(model, {upstream, downstream});
        if (mode == "virtual") {
            addSingleLineDevice(model, "VZ0", "virtualMeter", "Virtuelle Summe", "Rechnerisch, kein Gerät", sheet,
                                SingleLinePorts{}, Json::object(), "calculated");
        }
        return;
    }
    // While the metering place on a medium-voltage connection is open, the meter is shown without
    // ports beside an unbroken line, as its position in the circuit is not settled.
    if (isMediumVoltageConnection(model) && model.settingIs("meterLocation", "unknown")) {
        addSingleLineDevice(model, "Z0", "meter", "Hauptmessung · Messort offen", planTextOrOpen(model, "meterType"),
                            sheet, SingleLinePorts{}, Json::object(), "unresolved");
        connectChain(model, {upstream, downstream});
        return;
    }
    const bool pending = mode == "pending";
    Json data = Json::object({{"bidirectional", true}, {"planned", pending}});
    // A direct meter carries the current itself: it has ac ports and sits in the chain, upstream
    // to Z0 to downstream.
    if (!transformerRated) {
        addSingleLineDevice(model, "Z0", "meter", "Hauptmessung",
                            pending ? "Anordnung abzustimmen" : planTextOrOpen(model, "meterType"), sheet,
                            SingleLinePorts{{"in", "ac"}, {"out", "ac"}}, std::move(data));
        connectChain(model, {upstream, "Z0", downstream});
        return;
    }
    // Here the current transformer takes the place in the main line. Z0 has only the measurement
    // inputs "i" and "u", so putting it into the ac chain would fail validation.
    addSingleLineDevice(model, "TA-Z0", "ct", "Messkern", planTextOrOpen(model, "ctData"), sheet,
                        SingleLinePorts{{"in", "ac"}, {"out", "ac"}, {"secondary", "measurement"}});
    addSingleLineDevice(model, "Z0", "meter", "Wandlermessung", planTextOrOpen(model, "meterType"), sheet,
                        SingleLinePorts{{"i", "measurement"}, {"u", "measurement"}}, std::move(data));
    connectChain(model, {upstream, "TA-Z0", downstream});
    connectPorts(model, "TA-Z0", "secondary", "Z0", "i", "measurement");
    // The voltage input is fed from the upstream device in both cases, through a voltage
    // transformer when the meter is on medium voltage and through a fuse otherwise. Both have an
    // ac port on one side and a measurement port on the other, which is where the line type
    // changes; a connection itself must have the same type at both ends.
    if (isMeterOnMediumVoltage(model)) {
        addSingleLineDevice(model, "TV-Z0", "vt", "Messwicklung", planTextOrOpen(model, "vtData"), sheet,
                            SingleLinePorts{{"primary", "ac"}, {"secondary", "measurement"}});
        connectPorts(model, upstream, "out", "TV-Z0", "primary", "ac");
        connectPorts(model, "TV-Z0", "secondary", "Z0", "u", "measurement");
    } else {
        addSingleLineDevice(model, "F-UZ0", "fuse", "Spannungspfad", "Bemessung offen", sheet,
                            SingleLinePorts{{"in", "ac"}, {"out", "measurement"}});
        connectPorts(model, upstream, "out", "F-UZ0", "in", "ac");
        connectPorts(model, "F-UZ0", "out", "Z0", "u", "measurement");
    }
}

void addBackupBranch(SingleLineModel& model) {
    const Json backup = readBackupConcept(model.project());
    const auto storedText = [&](std::string_view key) { return storedValueText(jsonAt(backup, key)); };
    // The stored inverter number loses its fraction before it becomes a device id, so 2.7 selects
    // the same inverter as 2.
    const std::string inverter = inverterDeviceId(static_cast<int>(std::trunc(readNumber(jsonAt(backup, "inverter")))));
    // The inverter gets its extra outlet only if it exists. If it does not, the connection to
    // F-EPS below is still recorded and validateSingleLineModel throws for the unknown device.
    if (SingleLineDevice* device = model.findDevice(inverter)) device->ports.push_back({"eps", "ac"});
    addSingleLineDevice(model, "F-EPS", "fuse", "Ersatzstrom-Abgangsschutz", storedText("protection"), "ES1");
    connectPorts(model, inverter, "eps", "F-EPS", "in", "ac");
    addSingleLineDevice(model, "UV-EPS", "load", "Ersatzstrom-Verbraucher", storedText("consumers"), "ES1");
    // Every topology other than "transfer" ends here, with the consumers fed from the inverter
    // outlet alone.
    if (!textIs(jsonAt(backup, "topology"), "transfer")) {
        connectChain(model, {"F-EPS", "UV-EPS"});
        return;
    }
    addSingleLineDevice(model, "F-EPS-N", "fuse", "Netzabgang zum Umschalter", storedText("protection"), "ES1");
    connectPorts(model, "X-AC", "out", "F-EPS-N", "in", "ac");
    // The two exclusive paths state that the load is joined either to the grid or to the backup
    // side; the switch is recorded in position "0", which is neither of them.
    Json data = Json::object({{"position", "0"},
                              {"interlocked", true},
                              {"exclusivePaths", Json::array({Json::array({"grid", "load"}),
                                                               Json::array({"backup", "load"})})},
                              {"source", storedText("source")}});
    addSingleLineDevice(model, "Q-EPS", "transfer", "Netz–0–Ersatzstrom", storedText("device"), "ES1",
                        SingleLinePorts{{"grid", "ac"}, {"backup", "ac"}, {"load", "ac"}}, std::move(data));
    // Both sources end at the switch and only its "load" port reaches the consumers, so the
    // drawing has no direct line from either fuse to UV-EPS.
    connectPorts(model, "F-EPS-N", "out", "Q-EPS", "grid", "ac");
    connectPorts(model, "F-EPS", "out", "Q-EPS", "backup", "ac");
    connectPorts(model, "Q-EPS", "load", "UV-EPS", "in", "ac");
}

}  // namespace vantero
