#pragma once
// The material list "vantero.material-list": the price-free, versioned
// exchange document of one plan, sealed by a fingerprint.
#include <string>

#include "document/json.hpp"

namespace vantero {

// SHA-256 of the canonical JSON of {format, formatVersion, project without
// revision, items}: export time, summary, notice and revision lie outside.
std::string computeMaterialListFingerprint(const Json& document);

// Throws a FormatError with the first broken rule.
void validateMaterialList(const Json& document);

// The validated document as two-space indented JSON with one final "\n".
std::string materialListJsonText(const Json& document);
// "Vantero-Stueckliste", the cleaned project number and the cleaned variant
// name (not "Ausgangsplanung"), joined with "-"; each part at most 40
// characters. The document is validated first.
std::string materialListFileStem(const Json& document);

// A file name part as the hand-over files write it: the value's text form
// with German umlauts and "ß" spelled out, every run of other characters
// than A-Z, a-z, 0-9, ".", "_", "-" made one "-", leading and trailing "-",
// "_" and "." removed. May be empty.
std::string cleanHandoverFileNamePart(const Json& value);

}  // namespace vantero
