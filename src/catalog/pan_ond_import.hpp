#pragma once
// A PAN (module) or OND (inverter) file in PVsyst's text form turned into a
// new catalog article: open price, data-sheet values from the file, and the
// whole file with its fields kept as evidence in manufacturerSpec.deviceImport
// (with the module's diode reference or the inverter's efficiency curves
// where the file holds them completely). Writes nothing.
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kDeviceFileImportedBefore =
    "Diese unveränderte Gerätedatei wurde bereits importiert. Vorhandenen Artikel bearbeiten.";

// The article, checked with validateCatalogArticle; fails at the first
// broken rule with its German sentence. source is the user's entry naming
// manufacturer, file and date.
Json parsePanOndDeviceFile(std::string_view text, const std::string& source);

}  // namespace vantero
