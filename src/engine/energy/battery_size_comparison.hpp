#pragma once
// How large the storage of a rooftop project in self-consumption should
// be: the project without storage and with every candidate size, each as
// a variant, compared by energy, economics and the differences to the
// reference without storage.
#include "document/json.hpp"
#include "engine/energy/planning_progress.hpp"
#include "engine/energy/study_cancel.hpp"

namespace vantero {

inline constexpr const char* kGgvStorageComparisonPrices = "GGV-Speichervergleich benötigt vollständige Preisannahmen.";
inline constexpr const char* kGgvStorageComparisonVariantPrices =
    "GGV-Speichervergleich benötigt vollständige Preisannahmen für jede Größe.";
inline constexpr const char* kStorageSizeCount = "Zwei bis acht Speichergrößen vergleichen.";
inline constexpr const char* kOneStorageFreeReference = "Genau eine Referenz ohne Speicher erforderlich.";
inline constexpr const char* kStorageSizeTwice = "Jede Speichergröße nur einmal eingeben.";
inline constexpr const char* kAdoptRoofLayoutFirst = "Dachbelegung zuerst übernehmen.";

// input: {data (reference data), project, options: [{capacity, power, cost,
// replacementCost}]}. Returns {rows (by batteryKwh), hasCosts, bestValue,
// bestAutarky}; progress gets {tested, total} after each size, and
// checkCancelled runs before each. Every option and variant is checked
// before the first calculation. Throws a FormatError with a German sentence.
Json compareBatterySizes(Json input, const PlanningProgress& progress, const CancelCheck& checkCancelled = {});

}  // namespace vantero
