/*
 * Works out which entries the operator economics still lack and words them as German text for two
 * uses. One function collects the open items from the project, and the other two join them into a
 * hint or a refusal, so both name the same gaps. When the list is empty, each of the two falls
 * back to a fixed sentence.
 */
#include "engine/energy/ggv_open_items.hpp"

#include "engine/energy/price_status.hpp"
#include "engine/energy/variant_summary.hpp"
#include "workspace/workspace_variants.hpp"  // projectVariantName

namespace vantero {

namespace {

std::string joined(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

// Shared constant because ggvEconomicsOpenText recognises this item by comparing its text.
constexpr const char* kMeteringItem = "jährliche Mess-/Verwaltungskosten ergänzen";

constexpr const char* kAllOpen =
    "Noch offen: Vollständige Anlagenpreise bestätigen sowie Gebäudestrompreis und jährliche "
    "Mess-/Verwaltungskosten ergänzen. Null Euro bei zusätzlichen Betriebskosten ist als bewusste Eingabe möglich.";

}  // namespace

std::vector<std::string> ggvEconomicsOpenItems(const Json& project) {
    std::vector<std::string> items;
    const std::vector<std::string> missing = listMissingPrices(project);
    // Missing prices come first; confirmation is requested only once none is missing, so at most
    // one of the two price items appears.
    if (!missing.empty()) {
        items.push_back("Anlagenpreise ergänzen (" + joined(missing, ", ") + ")");
    } else if (!arePricesConfirmed(project)) {
        items.emplace_back("Anlagenpreise bestätigen („Anlagenpreise vollständig erfasst und geprüft“)");
    }
    const Json& ggv = jsonAt(project, "ggv");
    if (!jsonAt(ggv, "localPriceCt").is_number()) items.emplace_back("Gebäudestrompreis ergänzen");
    // Must stay the last item added, since ggvEconomicsOpenText looks only at the end of the list
    // to decide on the zero-euro hint.
    if (!isPresent(ggv, "meterCostYear")) items.emplace_back(kMeteringItem);
    return items;
}

std::string ggvEconomicsOpenText(const Json& project) {
    const std::vector<std::string> items = ggvEconomicsOpenItems(project);
    if (items.empty()) return kAllOpen;
    std::string text = "Noch offen: " + joined(items, "; ") + ".";
    if (items.back() == kMeteringItem) text += " Null Euro bei zusätzlichen Betriebskosten ist als bewusste Eingabe möglich.";
    return text;
}

std::string ggvComparisonRefusal(const Json& project) {
    const std::vector<std::string> items = ggvEconomicsOpenItems(project);
    if (items.empty()) return kGgvComparisonPricesMissing;
    return "Für den GGV-Variantenvergleich in „" + projectVariantName(project) + "“: " + joined(items, "; ") + ".";
}

}  // namespace vantero
