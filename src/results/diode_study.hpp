#pragma once
// The diode study of one string load case: the global maximum power point
// of serial sub-strings with bypass diodes, their mismatch against
// sub-strings working alone, and the string's I-V curve.
#include <vector>

#include "document/json.hpp"
#include "engine/electrical/diode_cell.hpp"

namespace vantero {

// The body of the planning job "diode": validates the diode study record
// and returns {current, voltage, power, bypassed, individualPower,
// mismatchW, curve, scope}. Throws a FormatError with a German sentence.
Json runDiodeStudy(const Json& record);

struct StringMpp {
    double current = 0.0;
    double voltage = 0.0;
    double power = 0.0;
    int bypassed = 0;
};

// The global maximum power point of the series connection of 1 to 1200
// sub-strings.
StringMpp computeStringCurveMpp(const std::vector<DiodeCellState>& states);
// The same as the map {current, voltage, power, bypassed}.
Json stringMppJson(const StringMpp& mpp);

}  // namespace vantero
