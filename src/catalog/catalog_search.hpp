#pragma once
// The search and filter model of the catalog screen: token search that is
// tolerant of case, blanks and punctuation in article numbers and model
// names, plus the manufacturer, product type and application filters.
// Search texts are built once per model, so a keystroke costs only the
// substring tests.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// Full Unicode lower case (umlauts stay umlauts), then every white space,
// "_", "-", "/", "(", ")" and "." removed.
std::string normalizeSearchText(std::string_view text);

// The tokens of a query: "x 10" joined to "x10", split at white space,
// each normalised, empty ones dropped.
std::vector<std::string> catalogQueryTokens(std::string_view query);

// The application search words of an article's manufacturerSpec.application.
std::string applicationSearchWords(const Json& article);

class CatalogSearchModel {
public:
    // products: the articles of one in-memory catalog, in catalog order.
    explicit CatalogSearchModel(Json products);

    const Json& products() const { return products_; }
    std::size_t size() const { return products_.size(); }
    // The normalised search text of product index; all are built at the
    // first call.
    const std::string& productSearchText(std::size_t index) const;
    // Distinct manufacturer names by plain code point order; built once.
    const std::vector<std::string>& catalogManufacturers() const;

private:
    Json products_;
    mutable std::optional<std::vector<std::string>> searchTexts_;
    mutable std::optional<std::vector<std::string>> manufacturers_;
};

inline const std::vector<std::string>& catalogManufacturers(const CatalogSearchModel& model) {
    return model.catalogManufacturers();
}

// The indexes of the products that pass every filter, in catalog order. An
// empty filter restricts nothing; the category "battery" also keeps
// all-in-one devices of another category.
std::vector<std::size_t> filterCatalogProducts(const CatalogSearchModel& model, const std::string& application,
                                               const std::string& category, const std::string& manufacturer,
                                               std::string_view query);

}  // namespace vantero
