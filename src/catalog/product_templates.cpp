#include "catalog/product_templates.hpp"

#include "catalog/datasheet_values.hpp"
#include "document/clock.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

void addNullKeys(Json& record, std::span<const DatasheetField> fields) {
    for (const DatasheetField& field : fields) record[field.key] = nullptr;
}

// The longest start of UTF-8 text that fits in the given UTF-16 code units,
// never cutting a character.
std::string_view utf16Start(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::size_t cost = length == 4 ? 2 : 1;  // four bytes: a surrogate pair
        if (used + cost > units || i + length > text.size()) break;
        used += cost;
        i += length;
    }
    return text.substr(0, i);
}

std::string ownArticleName(const Json& name) {
    const std::string text = valueText(name);
    const std::string_view suffix = kOwnArticleNameSuffix;
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return text;
    }
    std::string base(utf16Start(text, kArticleNameMaxUnits - utf16Length(suffix)));
    // A cut may end on a blank that would stand before the bracket.
    base = std::string(trimWhitespace(base));
    return base + std::string(suffix);
}

}  // namespace

Json newCatalogArticleDraft() {
    Json article = Json::object();
    article["id"] = newShortId();
    article["sku"] = "";
    article["name"] = "";
    // The maker: the data sheet, the comparison, the filter and the supplier
    // price list (Hersteller;Artikelnummer) read it.
    article["manufacturer"] = "";
    article["category"] = "module";
    article["unit"] = "Stück";
    article["price"] = 0;
    article["notes"] = "";
    return article;
}

Json newOwnArticleFrom(const Json& article) {
    Json own = deepCopyJson(article);
    own["id"] = newShortId();
    if (own.contains("name")) own["name"] = ownArticleName(own["name"]);
    own.erase("release");
    if (jsonAt(own, "electrical").is_object()) own["electrical"]["reviewed"] = false;
    return own;
}

Json newElectricalTemplate(const std::string& category) {
    Json block = Json::object();
    block["type"] = category;
    block["source"] = "";
    block["checkedAt"] = "";
    block["reviewed"] = false;
    if (category == "module") {
        addNullKeys(block, moduleDatasheetFields());
        block["maxReverseCurrent"] = 0;
        return block;
    }
    // The optional whole-device DC limit is not part of the empty block.
    for (const char* key : {"acKw", "maxPvKw", "maxDcVoltage", "startVoltage"}) block[key] = nullptr;
    if (category == "inverter") {
        block["phases"] = 3;
        block["hybrid"] = false;
        block["trackers"] = Json::array({newTrackerTemplate()});
    }
    return block;
}

Json newTrackerTemplate() {
    Json tracker = Json::object();
    for (const char* key : {"minV", "maxV", "maxI", "maxIsc", "inputI", "inputIsc", "inputs", "maxPvKw"}) {
        tracker[key] = nullptr;
    }
    return tracker;
}

Json newBackupPowerRecord() {
    Json backup = Json::object();
    backup["mode"] = "none";
    backup["phases"] = 3;
    backup["requiresBattery"] = true;
    backup["source"] = "";
    backup["checkedAt"] = "";
    backup["reviewed"] = false;
    addNullKeys(backup, backupDatasheetFields());
    return backup;
}

}  // namespace vantero
