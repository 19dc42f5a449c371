#include "catalog/product_templates.hpp"

#include "catalog/datasheet_values.hpp"
#include "document/clock.hpp"

namespace vantero {

namespace {

void addNullKeys(Json& record, std::span<const DatasheetField> fields) {
    for (const DatasheetField& field : fields) record[field.key] = nullptr;
}

}  // namespace

Json newCatalogArticleDraft() {
    Json article = Json::object();
    article["id"] = newShortId();
    article["sku"] = "";
    article["name"] = "";
    article["category"] = "module";
    article["unit"] = "Stück";
    article["price"] = 0;
    article["notes"] = "";
    return article;
}

Json newOwnArticleFrom(const Json& article) {
    Json own = deepCopyJson(article);
    own["id"] = newShortId();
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
