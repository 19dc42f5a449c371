#pragma once
// The single-line settings of the electrician plan (electricalDesign.singleLine):
// plan texts, plan modes, meter settings, protection symbols, unit meters and
// station equipment, read over their defaults and validated.
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct SingleLinePlanText {
    std::string_view key;
    std::string_view label;
};

// One plan mode: its key, its German label, its allowed values and default.
struct SingleLinePlanMode {
    std::string_view key;
    std::string_view label;
    std::vector<std::string_view> values;
    std::string_view defaultValue;
};

// The 30 plan texts, the 12 plan modes and the five protection points
// (whose symbol key is the point's key followed by "Type"), in record order.
const std::vector<SingleLinePlanText>& singleLinePlanTexts();
const std::vector<SingleLinePlanMode>& singleLinePlanModes();
const std::vector<std::string_view>& singleLineProtectionPoints();
// True for "auto", "fuse", "breaker" and "switch".
bool isProtectionSymbolKind(const Json& value);

// A new object: every default of the record with the stored
// electricalDesign.singleLine laid over it (stored keys win, also null ones;
// keys without a default are added).
Json readSingleLineSettings(const Json& project);

// Nothing for a missing record (null); otherwise throws a FormatError with
// the first broken rule.
void validateSingleLineRecord(const Json& record);

}  // namespace vantero
