#pragma once
// One storage size as a project variant: the storage set to the size, its
// costs put in, the storage positions and the chosen battery dropped. The
// storage-size comparison and the combination search build their variants
// with it.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kStoragePackageNotSeparable =
    "Speicher-Paket: Speicher- und Wechselrichterpreis sind nicht trennbar. Für den Größenvergleich eine Planung mit "
    "separaten Preisen verwenden.";
inline constexpr const char* kStorageComparisonFullFeedIn = "Speichergrößenvergleich ist für Eigenverbrauch vorgesehen.";
inline constexpr const char* kStorageSizeTooSmall = "Speichergröße mindestens 0,1 kWh oder 0 für ohne Speicher.";
inline constexpr const char* kReferenceWithStorageValues = "Ohne Speicher müssen Leistung und Speicherkosten 0 sein.";
inline constexpr const char* kBatterySizingGroup = "battery-sizing";

// option: {capacity (usable kWh), power (kW), cost (€), replacementCost (€)}.
// Without costs the variant stays unconfirmed (energy figures only); with
// them its price review is refreshed from the project's. Throws a
// FormatError with a German sentence.
Json buildBatterySizeVariant(const Json& project, const Json& option, bool withoutCosts = false);

}  // namespace vantero
