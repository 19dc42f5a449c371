/*
 * Supplies the key and label tables for the data sheet fields and the edits on the product's JSON
 * block. The edits change the caller's block in place, and each edit that takes effect withdraws
 * the block's reviewed flag; only setDatasheetReviewed can leave it true. References into the
 * block are used up before the flag is written, because that write may insert an entry and move
 * the others.
 */
#include "catalog/datasheet_values.hpp"

#include "catalog/product_templates.hpp"

namespace vantero {

namespace {

constexpr DatasheetField kModuleFields[] = {
    {"wp", "Nennleistung (Wp)"},
    {"width", "Breite (m)"},
    {"height", "Höhe (m)"},
    {"voc", "Leerlaufspannung Voc (V)"},
    {"vmp", "MPP-Spannung (V)"},
    {"isc", "Kurzschlussstrom Isc (A)"},
    {"imp", "MPP-Strom (A)"},
    {"betaVoc", "Temperaturkoeffizient Voc (%/°C)"},
    {"betaVmp", "Temperaturkoeffizient Vmp (%/°C)"},
    {"alphaIsc", "Temperaturkoeffizient Isc (%/°C)"},
    {"maxSystemVoltage", "Max. Systemspannung (V)"},
    {"maxSeriesFuse", "Max. zulässige Strangsicherung (A)"},
    {"maxReverseCurrent", "Zulässiger Rückstrom ohne Sicherung (A, 0 = unbekannt)"},
};

constexpr DatasheetField kInverterFields[] = {
    {"acKw", "AC-Nennleistung (kW)"},
    {"maxPvKw", "Max. anschließbare PV-Leistung (kWp)"},
    {"maxDcVoltage", "Max. DC-Spannung am Standort (V)"},
    {"startVoltage", "Startspannung (V)"},
    {"maxDcKw", "Max. nutzbare DC-Leistung insgesamt (kW, optional)"},
};

constexpr DatasheetField kTrackerFields[] = {
    {"minV", "MPP-Untergrenze (V)"},
    {"maxV", "MPP-Obergrenze (V)"},
    {"maxI", "Max. Betriebsstrom gesamt (A)"},
    {"maxIsc", "Max. Kurzschlussstrom gesamt (A)"},
    {"inputI", "Max. Betriebsstrom je Anschluss (A)"},
    {"inputIsc", "Max. Kurzschlussstrom je Anschluss (A)"},
    {"inputs", "Anzahl Stringanschlüsse"},
    {"maxPvKw", "Max. PV-Leistung am Tracker (kWp)"},
    {"maxDcKw", "Max. nutzbare DC-Leistung am Tracker (kW, optional)"},
};

constexpr DatasheetField kBackupFields[] = {
    {"continuousKw", "Inselbetrieb: Dauerleistung (kW)"},
    {"continuousKva", "Inselbetrieb: Dauerscheinleistung (kVA)"},
    {"phaseKw", "Inselbetrieb: Dauerleistung je Phase (kW)"},
    {"phaseKva", "Inselbetrieb: Dauerscheinleistung je Phase (kVA)"},
    {"peakKw", "Inselbetrieb: Spitzenleistung (kW)"},
    {"peakKva", "Inselbetrieb: Spitzenscheinleistung (kVA)"},
    {"peakSeconds", "Zulässige Spitzendauer (Sekunden)"},
    {"peakPhaseKva", "Inselbetrieb: Spitzenscheinleistung je Phase (kVA)"},
};

}  // namespace

// The spans point at constant tables with static storage, so callers may keep them.
std::span<const DatasheetField> moduleDatasheetFields() { return kModuleFields; }
std::span<const DatasheetField> inverterDatasheetFields() { return kInverterFields; }
std::span<const DatasheetField> trackerDatasheetFields() { return kTrackerFields; }
std::span<const DatasheetField> backupDatasheetFields() { return kBackupFields; }

void updateDatasheetValue(Json& block, Json& record, const char* key, Json value) {
    // Decided by address, not by content, and before the write: when record is block itself, a new
    // key can make the iterator invalid.
    const auto backup = block.find("backup");
    const bool isBackup = &record != &block && backup != block.end() && &*backup == &record;
    record[key] = std::move(value);
    // Inserting into block can move its entries, so record is touched before
    // block's own flag is written.
    if (isBackup) record["reviewed"] = false;
    // Written last, so even a call with the key "reviewed" on the block ends with false.
    block["reviewed"] = false;
}

void setDatasheetReviewed(Json& block, bool reviewed) { block["reviewed"] = reviewed; }

void setBackupReviewed(Json& block, bool reviewed) {
    // A missing backup is entered as null by this access; it then has no flag to set, but the
    // block's confirmation is still withdrawn.
    Json& backup = block["backup"];
    if (backup.is_object()) backup["reviewed"] = reviewed;
    block["reviewed"] = false;
}

void addDatasheetTracker(Json& block) {
    Json& trackers = block["trackers"];
    // A missing or malformed list starts afresh as an empty one.
    if (!trackers.is_array()) trackers = Json::array();
    // Nothing was added, so the confirmation stays.
    if (trackers.size() >= kMaxDatasheetTrackers) return;
    trackers.push_back(newTrackerTemplate());
    block["reviewed"] = false;
}

void removeDatasheetTracker(Json& block, std::size_t index) {
    Json& trackers = block["trackers"];
    // Keeps at least one tracker, as the validator demands, and refuses an index equal to the
    // size.
    if (!trackers.is_array() || trackers.size() <= 1 || index >= trackers.size()) return;
    trackers.erase(trackers.begin() + static_cast<std::ptrdiff_t>(index));
    block["reviewed"] = false;
}

int datasheetFieldWidth(int availableWidth) {
    // Half of the gap of 12 is taken from each field: 612 gives 300 + 12 + 300. Exactly 600 still
    // gives one field of 600.
    return availableWidth > 600 ? availableWidth / 2 - 6 : availableWidth;
}

}  // namespace vantero
