#pragma once
// The electrical input text: everything a string and inverter design
// depends on, as one canonical JSON text. The text itself is the
// fingerprint of a design; it is compared, not hashed.
#include <string>

#include "document/json.hpp"

namespace vantero {

// The fifteen fields of a fixed-voltage optimizer design, copied from the
// optimizer settings (null for each one absent, all null for no settings).
Json selectOptimizerDesignFields(const Json& optimizerSettings);

// Canonical JSON of surfaces, module count and power, roof, and where they
// matter the fixed-bus optimizer design, the inverter requirements and the
// backup storage. A pure function of the project.
std::string serializeElectricalInputs(const Json& project);

// True when stored is a text holding valid JSON whose canonical form equals
// the project's electrical input text. Never throws.
bool matchesFingerprint(const Json& stored, const Json& project);

}  // namespace vantero
