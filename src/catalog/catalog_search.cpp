// Catalog search: normalised texts, query tokens and the filters.
#include "catalog/catalog_search.hpp"

#include <algorithm>

#include "document/utf8.hpp"
#include "workspace/text_search.hpp"

namespace vantero {
namespace {

// These characters vanish from product texts and query tokens alike, so "AB-12/3" and "ab123"
// become the same text. Other punctuation, such as a plus or a comma, stays and must match.
bool isSearchSeparator(char32_t cp) {
    return cp == '_' || cp == '-' || cp == '/' || cp == '(' || cp == ')' || cp == '.' || isUnicodeWhiteSpace(cp);
}

// A word character as the query pattern's word border reads it: ASCII
// letters, digits and "_".
bool isWordByte(char c) {
    // Bytes of multi-byte UTF-8 characters fall outside these ranges, so an umlaut counts as a
    // word border.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the white space run at pos (0 when none).
std::size_t whiteSpaceRun(std::string_view text, std::size_t pos) {
    // The result counts bytes, not characters, so callers can add it to a position. The run also
    // ends at a sequence that cannot be decoded.
    std::size_t end = pos;
    while (end < text.size()) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(text, end, cp);
        if (length == 0 || !isUnicodeWhiteSpace(cp)) break;
        end += length;
    }
    return end - pos;
}

// "x 10" and "X 10" (a word border before the x, white space, digits, a
// word border after them) become "x10", so a dimension stays one token.
std::string joinDimensionTokens(std::string_view query) {
    std::string out;
    out.reserve(query.size());
    std::size_t pos = 0;
    while (pos < query.size()) {
        const char c = query[pos];
        // The x must start a word: in "6 x 10" it does and the result is "6 x10", while the x of
        // "max 10" follows a letter and is copied unchanged.
        if ((c == 'x' || c == 'X') && (pos == 0 || !isWordByte(query[pos - 1]))) {
            const std::size_t blanks = whiteSpaceRun(query, pos + 1);
            std::size_t end = pos + 1 + blanks;
            const std::size_t digitsStart = end;
            while (end < query.size() && isDigit(query[end])) ++end;
            // "x10" has no blanks and needs no joining. "x 10a" stays two words, because the
            // digits run on into a letter.
            if (blanks > 0 && end > digitsStart && (end == query.size() || !isWordByte(query[end]))) {
                out += 'x';
                out.append(query, digitsStart, end - digitsStart);
                pos = end;
                continue;
            }
        }
        out += c;
        ++pos;
    }
    return out;
}

// Returns a reference into the value, or to one static empty string for other types, so the value
// must outlive the use of the result.
const std::string& textOf(const Json& value) {
    static const std::string empty;
    return value.is_string() ? value.get_ref<const std::string&>() : empty;
}

bool hasIntegratedBattery(const Json& article) {
    return isPresent(jsonAt(article, "manufacturerSpec"), "integratedBattery");
}

std::string buildSearchText(const Json& article) {
    const Json& sheet = jsonAt(article, "manufacturerSpec");
    std::string joined;
    for (const std::string* part :
         {&textOf(jsonAt(article, "name")), &textOf(jsonAt(article, "sku")), &textOf(jsonAt(article, "manufacturer")),
          &textOf(jsonAt(sheet, "series"))}) {
        // The blanks between the parts are removed again by the normalisation, so neighbouring
        // fields run together. With the name "AB 1" and the sku "2-C" the text begins "ab12c", and
        // the token "12c" matches across the border.
        joined += *part;
        joined += ' ';
    }
    joined += applicationSearchWords(article);
    joined += ' ';
    if (hasIntegratedBattery(article)) joined += "Speicher Batterie All-in-One";
    joined += ' ';
    return normalizeSearchText(joined);
}

}  // namespace

std::string normalizeSearchText(std::string_view text) {
    const std::string lowered = lowerCaseUnicode(text);
    std::string out;
    out.reserve(lowered.size());
    std::size_t pos = 0;
    while (pos < lowered.size()) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(lowered, pos, cp);
        // A byte that does not decode is copied as it is and the position moves on by one, so
        // malformed text neither stops the loop nor gets lost.
        if (length == 0) {
            out += lowered[pos++];
            continue;
        }
        if (!isSearchSeparator(cp)) out.append(lowered, pos, length);
        pos += length;
    }
    return out;
}

std::vector<std::string> catalogQueryTokens(std::string_view query) {
    // Joining has to come before the split, which would otherwise part the x from its number.
    // "SUN-5K x 10" gives the tokens "sun5k" and "x10".
    const std::string joined = joinDimensionTokens(query);
    std::vector<std::string> tokens;
    for (const std::string& word : searchWords(joined)) {
        std::string token = normalizeSearchText(word);
        // A word made only of separators, such as "-", is empty after normalisation. As a token it
        // would be found in every text and filter nothing.
        if (!token.empty()) tokens.push_back(std::move(token));
    }
    return tokens;
}

// The stored value itself is not added to the search text, only the words returned here. An
// unknown or absent application contributes none.
std::string applicationSearchWords(const Json& article) {
    const std::string& application = textOf(jsonAt(jsonAt(article, "manufacturerSpec"), "application"));
    if (application == "balcony") return "Balkonkraftwerk Steckersolar Mikro-Wechselrichter";
    if (application == "ggv" || application == "building") return "GGV Mehrfamilienhaus Gebäudestrom";
    if (application == "commercial") return "Gewerbe Industrie Commercial";
    if (application == "ground") return "Gewerbe Freifläche Freiflächen Solarpark Utility";
    if (application == "residential") return "Wohnhaus Einfamilienhaus Residential";
    return {};
}

// Anything but an array becomes an empty one, so the loops and indexes below can rely on array
// access.
CatalogSearchModel::CatalogSearchModel(Json products)
    : products_(products.is_array() ? std::move(products) : Json::array()) {}

// The index is not checked and must be below size(). No method changes the products after
// construction, so the cache needs no renewal. It is filled in a const method without a lock, so
// the first call must not run on two threads at once.
const std::string& CatalogSearchModel::productSearchText(std::size_t index) const {
    if (!searchTexts_) {
        std::vector<std::string> texts;
        texts.reserve(products_.size());
        for (const Json& article : products_) texts.push_back(buildSearchText(article));
        searchTexts_ = std::move(texts);
    }
    return (*searchTexts_)[index];
}

// Shares the lazy scheme of productSearchText. Articles whose manufacturer is empty or not a
// string add no entry.
const std::vector<std::string>& CatalogSearchModel::catalogManufacturers() const {
    if (!manufacturers_) {
        std::vector<std::string> names;
        for (const Json& article : products_) {
            const std::string& name = textOf(jsonAt(article, "manufacturer"));
            if (!name.empty()) names.push_back(name);
        }
        // Plain code unit order: upper-case initials first, umlaut
        // initials after "z".
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
        // unique removes only neighbouring repeats, so it depends on the sort above.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        manufacturers_ = std::move(names);
    }
    return *manufacturers_;
}

std::vector<std::size_t> filterCatalogProducts(const CatalogSearchModel& model, const std::string& application,
                                               const std::string& category, const std::string& manufacturer,
                                               std::string_view query) {
    const std::vector<std::string> tokens = catalogQueryTokens(query);
    std::vector<std::size_t> shown;
    shown.reserve(model.size());
    const Json& products = model.products();
    // The plain field comparisons run before the token test. With a query that yields no tokens,
    // the search texts are not built at all.
    for (std::size_t k = 0; k < products.size(); ++k) {
        const Json& article = products[k];
        if (!manufacturer.empty() && textOf(jsonAt(article, "manufacturer")) != manufacturer) continue;
        if (!category.empty() && textOf(jsonAt(article, "category")) != category &&
            !(category == "battery" && hasIntegratedBattery(article))) {
            continue;
        }
        if (!application.empty() &&
            textOf(jsonAt(jsonAt(article, "manufacturerSpec"), "application")) != application) {
            continue;
        }
        if (!tokens.empty()) {
            const std::string& text = model.productSearchText(k);
            // Every token has to occur somewhere in the text, in any order and also inside a
            // longer word.
            const bool all = std::all_of(tokens.begin(), tokens.end(), [&](const std::string& token) {
                return text.find(token) != std::string::npos;
            });
            if (!all) continue;
        }
        // k is the position in products(), not in the filtered list, so a caller can use it there
        // directly.
        shown.push_back(k);
    }
    return shown;
}

}  // namespace vantero
