/*
 * Filters the catalog's products by category, either into drop-down entries or to find one article
 * by id.
 */
#include "design/ui/catalog_choice.hpp"

namespace vantero {

LabelledCombo::Entries catalogChoiceEntries(const Json& catalog, const char* category, int maxNameLength) {
    LabelledCombo::Entries entries;
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return entries;
    for (const Json& article : products) {
        // An article without a text id could not be stored as a choice and is left out; one
        // without a name stays, with an empty label.
        if (!textIs(jsonAt(article, "category"), category) || !jsonAt(article, "id").is_string()) continue;
        QString name = jsonAt(article, "name").is_string() ? QString::fromStdString(article["name"].get<std::string>())
                                                           : QString();
        // With a limit of 60, a name of 61 characters keeps 59 and gains the ellipsis.
        if (maxNameLength > 0 && name.size() > maxNameLength) name = name.left(maxNameLength - 1) + QChar(0x2026);
        entries.emplace_back(QString::fromStdString(article["id"].get<std::string>()), name);
    }
    return entries;
}

const Json* findCatalogArticleOf(const Json& catalog, const char* category, const std::string& id) {
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return nullptr;
    for (const Json& article : products) {
        // The pointer leads into the catalog and lasts only while that stays unchanged.
        if (textIs(jsonAt(article, "category"), category) && textIs(jsonAt(article, "id"), id)) return &article;
    }
    return nullptr;
}

}  // namespace vantero
