/*
 * Re-applies an adopted electrical selection against a catalog. The selection must first fit the
 * project, then its module and inverter must match their catalog articles, and only then does
 * applyStringDesignProposal run. Refusals travel as exceptions, which applyCatalogToProject turns
 * into a null `electrical`.
 */
#include "workspace/catalog_recheck.hpp"

#include <stdexcept>
#include <string_view>

#include "design/electrical_selection.hpp"
#include "design/product_checks.hpp"

namespace vantero {

namespace {

const Json* findArticle(const Json& catalog, const Json& id) {
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return nullptr;
    for (const Json& article : products) {
        if (jsonAt(article, "id") == id) return &article;
    }
    return nullptr;
}

// The order decides the message: a difference in "electrical" or "registry" reports changed data,
// even if the fingerprint differs too. Changes that show only in the fingerprint or the release
// report a changed release. A product whose id is gone from the catalog counts as changed data.
void requireUnchangedProduct(const Json& catalog, const Json& product) {
    const Json* article = findArticle(catalog, jsonAt(product, "id"));
    requireCondition(article != nullptr, kProductDataChanged);
    for (const char* key : {"electrical", "registry"}) {
        requireCondition(canonicalJson(jsonAt(*article, key)) == canonicalJson(jsonAt(product, key)),
                         kProductDataChanged);
    }
    requireCondition(fingerprintProduct(*article) == fingerprintProduct(product) &&
                         canonicalJson(jsonAt(*article, "release")) == canonicalJson(jsonAt(product, "release")),
                     kProductReleaseChanged);
}

}  // namespace

void requireUnchangedProducts(const Json& catalog, const Json& module, const Json& inverter) {
    requireUnchangedProduct(catalog, module);
    requireUnchangedProduct(catalog, inverter);
}

Json applyCatalogToProject(Json project, const Json& catalog) {
    if (!isPresent(project, "electrical")) return project;
    try {
        requireCondition(isElectricalSelectionCurrent(project), "Verschaltung passt nicht zum Projekt.");
        const Json& electrical = project["electrical"];
        const Json& selected = jsonAt(electrical, "selected");
        requireUnchangedProducts(catalog, jsonAt(electrical, "module"), jsonAt(selected, "inverter"));
        // Only a stored true counts as acceptance of the load limit; a missing entry or another
        // value, such as the text "true", does not.
        return applyStringDesignProposal(project, electrical, selected, catalog,
                                         jsonAt(electrical, "loadLimitAccepted") == Json(true));
    } catch (const std::logic_error& e) {
        // A function not built yet is no verdict on the design.
        if (std::string_view(e.what()).starts_with("not built yet: ")) throw;
        project["electrical"] = nullptr;
        return project;
    } catch (...) {
        project["electrical"] = nullptr;
        return project;
    }
}

}  // namespace vantero
