#pragma once
// The operating-data CSV of the operation comparison: one year of measured
// interval energies (PV, import, feed-in) and optional plane-of-array
// irradiation, read into the record kept as analysisWorkspace.operation.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kOperatingDataHeader =
    "Zeitstempel;PV_kWh;Bezug_kWh;Einspeisung_kWh;POA_Ist_Whm2;POA_Referenz_Whm2";
inline constexpr std::size_t kMaxOperatingRows = 35136;

// {version 1, source, minutes, rows: [{time, pv, imp, feed, poa,
// referencePoa}]} that passed validateOperatingData. minutes is 15 or 60.
// Throws a FormatError with the German sentence of the first broken rule;
// a file with more rows than the record may hold is refused at the first
// row too many.
Json parseOperatingDataCsv(std::string_view text, const std::string& source, int minutes);

}  // namespace vantero
