#pragma once
// The texts of the product details and comparison dialogs and the summary
// line of a catalog row: read-only views of one article.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct ComparisonRow {
    const char* key;
    const char* label;
};

// The table rows in their fixed order.
const std::vector<ComparisonRow>& comparisonRows();

// The rows shown for these articles: manufacturer, sku, price and review
// always, every other one when at least one article has a value there.
std::vector<ComparisonRow> shownComparisonRows(const Json& articles);

// One table cell: the price with its basis, the release review, or the
// value at the dotted path (3 decimals for numbers, "Nicht dokumentiert").
std::string formatComparisonValue(const Json& article, const std::string& key, const std::string& priceBasis);

// The source health lines of an article against the file
// assets/manufacturer_source_health.json; only sources whose url and
// SHA-256 match the article's evidence count.
std::vector<std::string> describeSourceHealth(const Json& article, const Json& healthFile);

// The text lines of the details dialog after its fixed note, given the
// open planning data (empty for other categories).
struct ProductDetailsText {
    std::string identity;               // "<manufacturer> · <sku>"
    std::vector<std::string> values;    // power, storage and integrated lines
    std::string notes;
    std::string openData;               // empty when none
    std::string sourceState;            // "Quellenstand: …"
    std::string dataSource;
};
ProductDetailsText describeProductDetails(const Json& article);

// The summary line of a catalog row.
std::string describeCatalogProduct(const Json& article);

}  // namespace vantero
