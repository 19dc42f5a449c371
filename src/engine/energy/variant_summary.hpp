#pragma once
// One comparison row of a calculated variant: the figures the storage-size
// comparison and the variant comparison put side by side.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kGgvComparisonPricesMissing =
    "Für den GGV-Variantenvergleich vollständige Anlagenpreise bestätigen sowie Gebäudestrompreis und "
    "Mess-/Verwaltungskosten ergänzen.";

// The 20-key row {id, pricesComplete, name, project, kwp, batteryKwh,
// inverterKw, invest, pv, autarky, selfConsumption, gridImport, feed, npv,
// payback, horizon, priceBasis, monthlyPv, source, shading} of a
// calculation result. With a shared supply result the energy figures and
// the economics are the building's; a result without an economics block
// fails with what keeps them open (ggvComparisonRefusal), else with the
// fixed GGV sentence.
Json summarizeVariantForComparison(const std::string& id, const Json& result);

}  // namespace vantero
