// Adding positions and keeping the product draft in step with them.
#include "catalog/catalog_positions.hpp"

#include "document/format_error.hpp"
#include "engine/energy/product_draft.hpp"

namespace vantero {

ProjectPositions openProjectPositions(const Json& project, const std::string& catalogBasis) {
    ProjectPositions out;
    const Json& draft = jsonAt(project, "catalogDraft");
    const bool hasDraft = draft.is_object();
    // Once a draft object exists it decides alone: if its items are no array, the list stays empty
    // and the offer positions are not used instead.
    const Json& items = hasDraft ? jsonAt(draft, "items") : jsonAt(project, "offerItems");
    if (items.is_array()) out.items = items;  // Json copies by value
    const Json& draftBasis = jsonAt(draft, "priceBasis");
    const Json& economicsBasis = jsonAt(jsonAt(project, "economics"), "priceBasis");
    // Without a draft the positions stand in the project's stored basis,
    // also while there are none yet: a project priced net (a ground park
    // from the wizard) reads "Netto" before its first position.
    if (hasDraft && draftBasis.is_string()) {
        out.priceBasis = draftBasis.get<std::string>();
    } else if (textIs(economicsBasis, "gross") || textIs(economicsBasis, "net")) {
        out.priceBasis = economicsBasis.get<std::string>();
    } else {
        out.priceBasis = catalogBasis;
    }
    return out;
}

// All three checks stand before the first assignment, which is what keeps positions unchanged on a
// refusal.
void addProductToPositions(ProjectPositions& positions, const Json& article, const std::string& catalogBasis) {
    if (jsonAt(article, "pricePending") == Json(true)) {
        throw FormatError("Zuerst den eigenen Preis beim Artikel eintragen.");
    }
    // With 99 positions one more is accepted, with 100 it is refused.
    if (positions.items.size() >= static_cast<std::size_t>(kMaxPositions)) {
        throw FormatError("Höchstens 100 Positionen.");
    }
    // An empty list accepts either basis and adopts the catalog's below, so one list never mixes
    // gross and net prices.
    if (!positions.items.empty() && positions.priceBasis != catalogBasis) {
        throw FormatError("Projekt und Katalog haben verschiedene Preisbasen. Positionen zuerst entfernen.");
    }
    positions.priceBasis = catalogBasis;
    // The position gets its own copy, so setting the quantity does not touch the catalog article.
    Json position = deepCopyJson(article);
    position["quantity"] = 1;
    positions.items.push_back(std::move(position));
}

void writeCatalogDraft(Json& project, const ProjectPositions& positions) {
    const Json candidate{{"items", positions.items}, {"priceBasis", positions.priceBasis}};
    // Has to run before project is touched, since a refusal must leave it unchanged.
    validateProductDraftPricing(candidate);
    const Json& offer = jsonAt(project, "offerItems");
    // Absent offer positions count as an empty list, so an empty selection in a project without an
    // offer is no difference.
    const bool same = canonicalJson(positions.items) == canonicalJson(offer.is_array() ? offer : Json::array());
    const Json& economicsBasis = jsonAt(jsonAt(project, "economics"), "priceBasis");
    const bool basisDiffers = !textIs(economicsBasis, positions.priceBasis);
    // Equal positions still need a draft when their basis differs, for example net positions in a
    // gross project. For an empty list the basis alone is no reason to keep one. Both comparisons
    // finish before the write, as offer and economicsBasis refer into project.
    if (!same || (!positions.items.empty() && basisDiffers)) {
        project["catalogDraft"] = deepCopyJson(candidate);
    } else {
        project.erase("catalogDraft");
    }
}

// Any text other than "gross" reads as "Netto".
std::string priceBasisLabel(const std::string& basis) { return basis == "gross" ? "Brutto" : "Netto"; }

}  // namespace vantero
