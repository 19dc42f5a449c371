/*
 * Applies single edits from the product dialog to a working copy in JSON, then compares that copy
 * with the article as it was before. The setters change the passed article in place, and
 * droppedDatasheetValues measures what a category switch or a switched-off data block took away.
 * markEditedRelease needs the earlier article as well as the edited one, because only their
 * fingerprints show whether the data changed.
 */
#include "catalog/product_edit_rules.hpp"

#include "catalog/product_templates.hpp"
#include "design/product_checks.hpp"

namespace vantero {

void setArticlePriceEntry(Json& article, const std::optional<Json>& entry) {
    if (entry && entry->is_number()) {
        article["price"] = *entry;
        article["pricePending"] = false;
        return;
    }
    article["price"] = nullptr;
    article["pricePending"] = entry.has_value();
}

bool switchArticleCategory(Json& article, const std::string& category) {
    // Leaving early on the same category keeps the entered data, which the lines below would
    // erase.
    if (textIs(jsonAt(article, "category"), category)) return false;
    article["category"] = category;
    article.erase("electrical");
    if (category != "battery") article.erase("batterySpec");
    return true;
}

namespace {

// The leaves of value that hold something the template at the same place does not.
std::size_t givenValues(const Json& value, const Json& fresh) {
    // Objects and arrays are walked in step with the template. A key or index the template lacks
    // is compared with null, so each non-empty leaf there counts. In an inverter block, phases 3
    // equals the template and adds 0, phases 1 adds 1.
    if (value.is_object()) {
        std::size_t count = 0;
        for (const auto& [key, item] : value.items()) {
            count += givenValues(item, fresh.is_object() && fresh.contains(key) ? fresh[key] : Json());
        }
        return count;
    }
    if (value.is_array()) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            count += givenValues(value[i], fresh.is_array() && i < fresh.size() ? fresh[i] : Json());
        }
        return count;
    }
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) return 0;
    return jsonEquals(value, fresh) ? 0 : 1;
}

}  // namespace

std::size_t droppedDatasheetValues(const Json& before, const Json& after) {
    std::size_t count = 0;
    if (isPresent(before, "electrical") && !isPresent(after, "electrical")) {
        const Json& category = jsonAt(before, "category");
        // The template is that of the earlier category, so its own defaults do not count as
        // entered data.
        count += givenValues(before["electrical"],
                             newElectricalTemplate(category.is_string() ? category.get<std::string>() : ""));
    }
    if (isPresent(before, "batterySpec") && !isPresent(after, "batterySpec")) {
        Json battery = before["batterySpec"];
        // The marker set by setUsableCapacity is no value somebody entered.
        if (battery.is_object()) battery.erase("locallyEdited");
        count += givenValues(battery, Json());
    }
    return count;
}

void setElectricalDataEnabled(Json& article, bool enabled) {
    if (!enabled) {
        article.erase("electrical");
        return;
    }
    const Json& category = jsonAt(article, "category");
    // Replaces a block that is already there. A category that is no text gives the template for an
    // empty name, without phases and trackers.
    article["electrical"] = newElectricalTemplate(category.is_string() ? category.get<std::string>() : "");
}

void setUsableCapacity(Json& article, const Json& value) {
    // The reference creates the key as null when it is absent. Other keys of an existing object
    // stay.
    Json& battery = article["batterySpec"];
    if (!battery.is_object()) battery = Json::object();
    battery["usableKwh"] = value.is_number() ? value : Json();
    battery["locallyEdited"] = true;
}

namespace {

// The edited article with the data-sheet confirmation as it was before: the
// tick itself is the installer's statement about the values, not a change
// of them.
Json withConfirmationOf(const Json& before, const Json& edited) {
    Json probe = edited;
    const Json& was = jsonAt(before, "electrical");
    // Without a block on both sides there is no tick to put back, and the difference itself
    // counts.
    if (!probe.contains("electrical") || !probe["electrical"].is_object() || !was.is_object()) return probe;
    if (was.contains("reviewed")) {
        probe["electrical"]["reviewed"] = was["reviewed"];
    } else {
        probe["electrical"].erase("reviewed");
    }
    return probe;
}

}  // namespace

void markEditedRelease(const Json& before, Json& edited) {
    const Json& release = jsonAt(before, "release");
    if (!release.is_object() || fingerprintProduct(before) == fingerprintProduct(withConfirmationOf(before, edited))) {
        return;
    }
    // The draft starts from the earlier release, so its remaining keys carry over.
    Json draft = release;
    draft["status"] = "draft";
    draft["reason"] = kEditedReleaseReason;
    edited["release"] = std::move(draft);
    // A tick set in the same save as a data change is withdrawn too.
    if (edited.contains("electrical") && edited["electrical"].is_object()) edited["electrical"]["reviewed"] = false;
}

std::optional<std::string> localReviewRefusal(const Json& article) {
    if (!isPresent(article, "release")) return std::nullopt;
    return std::string(kLocalReviewRefused);
}

std::optional<std::string> deviceImportHint(const Json& article) {
    const Json& record = jsonAt(jsonAt(article, "manufacturerSpec"), "deviceImport");
    if (!record.is_object()) return std::nullopt;
    std::string hint = "Geräteimport als ungeprüfter Artikel mit offenem Preis. Fehlende Werte vor der Nutzung ergänzen.\n";
    bool first = true;
    for (const Json& warning : jsonAt(record, "warnings")) {
        if (!warning.is_string()) continue;
        // The hint already ends in a line break, so breaks go only between warnings.
        if (!first) hint += '\n';
        hint += warning.get<std::string>();
        first = false;
    }
    return hint;
}

}  // namespace vantero
