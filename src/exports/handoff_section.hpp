#pragma once
// The hand-off section `handoff`: CSV profile, project attachments, site
// details and checks, the baseline of the last saved hand-over and the data
// sheet status. Read over its defaults and validated as a whole.
#include <optional>

#include "document/json.hpp"

namespace vantero {

struct HandoffLabel {
    const char* key;
    const char* label;
};

inline constexpr HandoffLabel kAttachmentCategories[] = {
    {"datasheet", "Datenblatt"}, {"photo", "Foto"}, {"grid", "Netzbetreiber-Unterlage"},
    {"measurement", "Aufmaß"},   {"other", "Sonstige Unterlage"},
};

// The 16 site details (texts) and 5 site checks (booleans), in table order.
inline constexpr HandoffLabel kSiteDetails[] = {
    {"appointment", "Termin / Datum"},
    {"contact", "Ansprechperson vor Ort"},
    {"phone", "Telefon"},
    {"meterNumber", "Zählernummer"},
    {"meterLocation", "Zählerplatz / Standort"},
    {"meterCabinet", "Zählerschrank / Hauptverteilung"},
    {"mainFuse", "Hausanschluss / Hauptsicherung"},
    {"networkOperator", "Netzbetreiber"},
    {"dcCableLength", "DC-Leitungsweg / Länge"},
    {"acCableLength", "AC-Leitungsweg / Länge"},
    {"earthing", "Potentialausgleich / Erdung"},
    {"roofAccess", "Dachzugang / Gerüst"},
    {"roofCondition", "Dachzustand / Besonderheiten"},
    {"measurements", "Ergänzende Maße"},
    {"photoNotes", "Fotohinweise"},
    {"openNotes", "Weitere offene Punkte"},
};
inline constexpr HandoffLabel kSiteChecks[] = {
    {"meterCabinetChecked", "Zählerschrank geprüft"},
    {"cableRouteChecked", "Leitungswege abgestimmt"},
    {"roofAccessChecked", "Dachzugang und Gerüst geklärt"},
    {"earthingChecked", "Potentialausgleich geprüft"},
    {"photosComplete", "Erforderliche Fotos vollständig"},
};

inline constexpr double kMaxAttachmentBytes = 26214400;
inline constexpr double kMaxAttachmentsTotalBytes = 104857600;

// True when value is a text of 64 lower-case hex digits.
bool isSha256Hex(const Json& value);

// {csv, attachments, site}; no lastTransfer, no datasheets.
Json defaultHandoffSection();
// The project's section laid over the defaults, validated; throws the
// first broken rule.
Json readHandoffSection(const Json& project);
void validateHandoffSection(const Json& section);

// A copy of handoff.lastTransfer when it is an object.
std::optional<Json> readHandoverBaseline(const Json& project);
// Validates the section and returns a copy of project holding a copy of it.
Json withHandoffSection(const Json& project, const Json& section);
// Validates the material list and stores a copy of it as lastTransfer.
Json recordHandoverBaseline(const Json& project, const Json& materialList);

}  // namespace vantero
