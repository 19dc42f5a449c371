/*
 * Builds the planner's width, height and power record from a catalog article, once the article,
 * its category and the three ranges have been checked; the first failed check throws, so no
 * partial spec comes back.
 */
#include "planner/module_spec.hpp"

#include "catalog/catalog_article.hpp"

namespace vantero {

Json moduleSpecFromProduct(const Json& article) {
    validateCatalogArticle(article);
    const Json& electrical = jsonAt(article, "electrical");
    requireCondition(textIs(jsonAt(article, "category"), "module") && electrical.is_object(), "Moduldaten fehlen.");
    const Json& width = jsonAt(electrical, "width");
    const Json& height = jsonAt(electrical, "height");
    const Json& wp = jsonAt(electrical, "wp");
    // Both range ends are passed as decimals, in the units of the spec.
    requireNumberInRange(width, "Modulbreite", Json(0.1), Json(5.0));
    requireNumberInRange(height, "Modulhöhe", Json(0.1), Json(5.0));
    requireNumberInRange(wp, "Modulleistung", Json(1.0), Json(2000.0));
    return Json::object({{"w", width}, {"h", height}, {"wp", wp}});
}

}  // namespace vantero
