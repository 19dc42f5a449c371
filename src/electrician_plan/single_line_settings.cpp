/*
 * Builds a complete set of single-line settings from defaults with the stored values laid on top,
 * and checks a stored record rule by rule. Reader and validator loop over the same static tables
 * of texts, modes and protection points, so an entry added to a table reaches both. Reading checks
 * nothing; the validator looks at the raw record, where a missing value mostly passes because its
 * default stands in. Checks run in a fixed order, and the first one that fails decides the
 * message.
 */
#include "electrician_plan/single_line_settings.hpp"

#include <algorithm>
#include <string>

#include "electrician_plan/planned_generation_record.hpp"

namespace vantero {

namespace {

// The same three words as the values of the plan mode mvProtectionMode, but a separate list: a
// word added to one does not reach the other.
const std::vector<std::string_view> kStationModeValues = {"unknown", "relay", "fuse"};
const std::vector<std::string_view> kStationTexts = {"ratio",      "vectorGroup",  "uk",      "protection",
                                                     "relay",      "lvProtection", "earthing"};
const std::vector<std::string_view> kUnitMeterTexts = {"meterId", "location", "protection", "cableId"};

// Matches whole strings only, so a value of another type fails: for couplingCount the text "2"
// passes and the number 2 does not. The type test has to come first because get_ref demands a
// string.
bool isOneOf(const Json& value, const std::vector<std::string_view>& allowed) {
    if (!value.is_string()) return false;
    const std::string& text = value.get_ref<const std::string&>();
    return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

// A missing value (absent or null) reads as the given default.
const Json& orDefault(const Json& value, const Json& fallback) { return value.is_null() ? fallback : value; }

// Makes an owning string, which the concatenations with + and the settings keys below need in
// place of a view.
std::string keyText(std::string_view key) { return std::string(key); }

// Absent station equipment counts as an empty object and passes; a present one may hold up to 40
// stations, each of them an object. Texts and protection mode of a station may be missing.
void validateStationEquipment(const Json& record) {
    // The fallbacks are static because orDefault returns a reference to one of them. A temporary
    // bound through it to stations would be gone before the next line reads it.
    static const Json kEmptyObject = Json::object();
    static const Json kEmptyText = std::string();
    static const Json kUnknown = "unknown";
    const Json& stations = orDefault(jsonAt(record, "stationEquipment"), kEmptyObject);
    requireCondition(stations.is_object() && stations.size() <= 40, "Stationsangaben ungültig.");
    for (const auto& [key, station] : stations.items()) {
        // Counted with utf16Length and not key.size(), which counts bytes and would charge an
        // umlaut twice in UTF-8.
        requireCondition(utf16Length(key) <= 180, "Stationskennung: Text mit höchstens 180 Zeichen erforderlich.");
        requireCondition(station.is_object(), "Stationsangaben fehlen.");
        requireCondition(isOneOf(orDefault(jsonAt(station, "protectionMode"), kUnknown), kStationModeValues),
                         "Trafoschutz ungültig.");
        for (std::string_view text : kStationTexts) {
            // The key becomes part of the name handed on for the message, for example "Station
            // ratio", so the reader can tell which of the seven texts is meant.
            requireTextMaxLength(orDefault(jsonAt(station, text), kEmptyText), "Station " + keyText(text), 600);
        }
    }
}

// Unlike the station equipment, the meter map has no fallback: a null or absent unitMeters is no
// object and is refused, while an empty object passes. readSingleLineSettings supplies that empty
// object by default.
void validateUnitMeters(const Json& record) {
    static const Json kEmptyText = std::string();
    static const Json kAuto = "auto";
    const Json& meters = jsonAt(record, "unitMeters");
    requireCondition(meters.is_object() && meters.size() <= 400, "Zählerzuordnungen ungültig.");
    for (const auto& [key, meter] : meters.items()) {
        requireCondition(utf16Length(key) <= 100, "Einheitenkennung: Text mit höchstens 100 Zeichen erforderlich.");
        requireCondition(meter.is_object(), "Zählerangaben fehlen.");
        for (std::string_view text : kUnitMeterTexts) {
            requireTextMaxLength(orDefault(jsonAt(meter, text), kEmptyText), "Zählerzuordnung " + keyText(text),
                                 600);
        }
        // The unit's symbol follows the same four kinds as the plan-wide protection points, with
        // "auto" standing in for a missing one.
        requireCondition(isProtectionSymbolKind(orDefault(jsonAt(meter, "protectionType"), kAuto)),
                         "Schutzsymbol der Nutzungseinheit ungültig.");
    }
}

}  // namespace

// The order here is also the order of checking, so of several overlong texts the one listed first
// is reported. The table is built at the first call, which keeps it independent of the
// initialisation order of other globals; its views point at literals and stay valid.
const std::vector<SingleLinePlanText>& singleLinePlanTexts() {
    static const std::vector<SingleLinePlanText> texts = {
        {"drawingNo", "Plannummer"},
        {"revision", "Planrevision"},
        {"author", "Planersteller / Bearbeiter"},
        {"connectionPoint", "Netzanschlusspunkt / Objektkennung"},
        {"nominalVoltage", "Vereinbarte Netzspannung"},
        {"meterType", "Hauptmessung · Zählertyp / Zählerkennung"},
        {"meterRatio", "Wandlerverhältnis / Messbemessung"},
        {"pvMeterId", "Erzeugungszähler · Zählerkennung / geplante Messstelle"},
        {"mainProtection", "Hauptschutz / Trennstelle · Kennung und Bemessung"},
        {"pvProtection", "PV-Abgang · Schutz / Trennung / Bemessung"},
        {"storageProtection", "Speicherabgang · Schutz / Trennung / Bemessung"},
        {"loadProtection", "Verbrauchsabgang · Schutz / Bemessung"},
        {"msProtection", "MS-Schutzgerät · Kennung und Bemessung"},
        {"secondMeterId", "Z-HH / Z-SV · zusätzliche Messstelle"},
        {"specialLoad", "Gesonderter Verbraucher · Name / Bemessung"},
        {"specialProtection", "Gesonderter Verbraucher · Schutz / Bemessung"},
        {"couplingRating", "Kuppelschalter · Typ / Bemessung"},
        {"naDevice", "NA-Schutz · Gerät / Zertifikatsreferenz"},
        {"naSettings", "NA-Schutz · Einstellwerte / Prüfprotokoll"},
        {"ctData", "Stromwandler · Übersetzung / Kerne / Klasse / Bürde"},
        {"vtData", "Spannungswandler · Übersetzung / Wicklungen / Klasse / Bürde"},
        {"mvRelay", "MS-Schutz · Gerät / Einstellwerte / Nachweis"},
        {"decouplingRelay", "Entkupplungsschutz · Gerät / Einstellwerte / Nachweis"},
        {"controllerData", "EZA-Regler / Fernwirktechnik · Geräte / Vorgaben"},
        {"paveData", "P_AV,E-Überwachung · Grenzwert / Zeit / Nachweis"},
        {"auxSupply", "Schutz-Hilfsenergie · Versorgung / Überbrückung"},
        {"ownershipBoundary", "Eigentumsgrenze · Ort / Vereinbarung"},
        {"operatingBoundary", "Verfügungsgrenze · Ort / Vereinbarung"},
        {"ruleReference", "Angewandte TAR · Ausgabe / projektspezifische Einordnung"},
        {"batteryAssignment", "DC-Speicher · Zuordnungsnachweis / Freigabe"},
    };
    return texts;
}

// A default has to be one of the mode's own values. readSingleLineSettings writes it into the
// settings, and validateSingleLineRecord would refuse it otherwise. The values are texts
// throughout, also the digits of couplingCount and batteryInverter.
const std::vector<SingleLinePlanMode>& singleLinePlanModes() {
    static const std::vector<SingleLinePlanMode> modes = {
        {"ownershipAt", "Eigentumsgrenze im Plan", {"unknown", "grid", "transfer", "lv"}, "unknown"},
        {"operatingAt", "Verfügungsgrenze im Plan", {"unknown", "grid", "transfer", "lv"}, "unknown"},
        {"naMode", "Ausführung des NA-Schutzes", {"unknown", "integrated", "central", "remote"}, "unknown"},
        {"couplingCount", "Zentrale Kuppelschalter laut Schutzkonzept", {"1", "2"}, "2"},
        {"lvMeasurement", "Messart auf Niederspannungsseite", {"direct", "ct"}, "direct"},
        {"mvFeeder", "MS-Netzanschluss", {"radial", "ring"}, "radial"},
        {"mvProtectionMode", "MS-Abgangsschutz", {"unknown", "relay", "fuse"}, "unknown"},
        {"decouplingMode", "Übergeordneter Entkupplungsschutz", {"unknown", "mv", "lv", "none"}, "unknown"},
        {"paveMode", "Einspeiseleistungsüberwachung", {"unknown", "on", "off"}, "unknown"},
        {"controllerMode", "Anlagenregelung", {"unknown", "on", "off"}, "unknown"},
        {"flowMode", "Speicher-Energieflussregelung", {"unknown", "on", "off"}, "unknown"},
        {"batteryInverter", "Zuordnung des DC-Speichers", {"unknown", "1", "2", "3", "4"}, "unknown"},
    };
    return modes;
}

// Each point is also a key of singleLinePlanTexts. The text lies under the key itself and the
// symbol beside it: "mainProtection" and "mainProtectionType".
const std::vector<std::string_view>& singleLineProtectionPoints() {
    static const std::vector<std::string_view> points = {"mainProtection", "pvProtection", "storageProtection",
                                                         "loadProtection", "msProtection"};
    return points;
}

// Null gives false like other values that are no text, so callers that allow a missing symbol put
// "auto" in its place first.
bool isProtectionSymbolKind(const Json& value) {
    static const std::vector<std::string_view> kinds = {"auto", "fuse", "breaker", "switch"};
    return isOneOf(value, kinds);
}

// Defaults are written first and the stored record last; in the reverse order the defaults would
// wipe out what the user entered.
Json readSingleLineSettings(const Json& project) {
    Json settings = Json::object();
    for (const SingleLinePlanText& text : singleLinePlanTexts()) settings[keyText(text.key)] = std::string();
    for (const SingleLinePlanMode& mode : singleLinePlanModes()) {
        settings[keyText(mode.key)] = keyText(mode.defaultValue);
    }
    // This default matters more than its neighbours: the validator accepts no missing
    // meterLocation, so settings built here carry one from the start.
    settings["meterLocation"] = "unknown";
    settings["mainMeterMode"] = "auto";
    settings["pvMeterMode"] = "auto";
    for (std::string_view point : singleLineProtectionPoints()) settings[keyText(point) + "Type"] = "auto";
    settings["unitMeters"] = Json::object();
    settings["stationEquipment"] = Json::object();
    // When the project has no plan, or the plan no singleLine object, stored is not an object and
    // the defaults are returned alone.
    const Json& stored = jsonAt(jsonAt(project, "electricalDesign"), "singleLine");
    if (stored.is_object()) {
        // A stored null replaces the default too, so code that reads the result directly must be
        // ready for null. SingleLineModel::setting turns it back into the default.
        assignEntries(settings, stored);
    }
    return settings;
}

// Takes the record as stored, without the defaults of readSingleLineSettings, which is why most
// checks go through orDefault.
void validateSingleLineRecord(const Json& record) {
    static const Json kEmptyText = std::string();
    static const Json kAuto = "auto";
    static const std::vector<std::string_view> kMeterLocations = {"unknown", "lv", "mv"};
    static const std::vector<std::string_view> kMainMeterModes = {"auto", "physical", "virtual", "none"};
    static const std::vector<std::string_view> kPvMeterModes = {"auto", "on", "off"};
    if (record.is_null()) return;
    requireCondition(record.is_object(), "Schaltplanangaben ungültig.");
    // Runs first, so a fault in the planned generation is reported before one in the texts, modes
    // or meters.
    validatePlannedGenerationRecord(jsonAt(record, "plannedGeneration"));
    validateStationEquipment(record);
    for (const SingleLinePlanText& text : singleLinePlanTexts()) {
        requireTextMaxLength(orDefault(jsonAt(record, text.key), kEmptyText), "Schaltplan " + keyText(text.key), 600);
    }
    // There is no orDefault here: a record that exists must name its meter location, and null is
    // refused. The two meter modes that follow may be missing and then read as "auto".
    requireCondition(isOneOf(jsonAt(record, "meterLocation"), kMeterLocations), "Messort ungültig.");
    requireCondition(isOneOf(orDefault(jsonAt(record, "mainMeterMode"), kAuto), kMainMeterModes),
                     "Art der Hauptmessung ungültig.");
    requireCondition(isOneOf(orDefault(jsonAt(record, "pvMeterMode"), kAuto), kPvMeterModes),
                     "Art der Erzeugungsmessung ungültig.");
    for (std::string_view point : singleLineProtectionPoints()) {
        requireCondition(isProtectionSymbolKind(orDefault(jsonAt(record, keyText(point) + "Type"), kAuto)),
                         "Schutzsymbol ungültig.");
    }
    for (const SingleLinePlanMode& mode : singleLinePlanModes()) {
        const Json& value = jsonAt(record, mode.key);
        // A null mode passes because SingleLineModel::setting reads it as the default. Here the
        // message carries the German label and not the key, for example "Schaltplan:
        // MS-Netzanschluss ungültig."
        const bool ok = value.is_null() || isOneOf(value, mode.values);
        requireCondition(ok, "Schaltplan: " + keyText(mode.label) + " ungültig.");
    }
    validateUnitMeters(record);
}

}  // namespace vantero
