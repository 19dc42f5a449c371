#pragma once
// The backup-power (EPS) concept of the electrician plan: its texts and the
// points still open before the standard backup branch may be drawn.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct BackupConceptText {
    const char* key;
    const char* label;
};
// The six concept texts in their fixed order, with their German labels.
inline constexpr BackupConceptText kBackupConceptTexts[] = {
    {"source", "Herstellerkonzept / Schaltbild mit Dokumentstand"},
    {"device", "Ersatzstrom-/Umschalteinrichtung · Typ und Kennung"},
    {"consumers", "Versorgte Verbraucher und Abgrenzung zum übrigen Verbrauchsabgang"},
    {"protection", "Abgangsschutz / Bemessung / Schutz im Inselbetrieb"},
    {"earthing", "Netzform, Neutralleiter und Erdung gemäß Herstellerkonzept"},
    {"loadLimiting", "Lastbegrenzung / Lastabwurf und betroffene Verbraucher"},
};

// Open points of the concept, each beginning "Ersatzstrom: "; empty when no
// backup power is selected.
std::vector<std::string> checkBackupConcept(const Json& project);
// The field path of the concept that mends an open point
// ("electricalDesign.backup.source"); empty for a point no field mends.
std::string backupConceptPointTarget(const std::string& point);

}  // namespace vantero
