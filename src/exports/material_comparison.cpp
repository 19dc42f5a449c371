/*
 * Compares two material lists position by position and returns the result as one JSON object,
 * which the PDF of changes prints. Both lists are indexed by position id, the ids are merged and
 * sorted, and each id ends up as added, removed, changed or unchanged. The two text functions at
 * the end turn a position and a field name of that result into cell text.
 */
#include "exports/material_comparison.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include "document/trim_text.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/material_list.hpp"
#include "reports/report_blocks.hpp"

namespace vantero {

namespace {

// A null pointer becomes JSON null, which marks the side where the position does not exist.
// Existing items are copied, so the record stays valid without the lists.
Json changeRecord(const std::string& positionId, const char* status, Json fields, const Json* before,
                  const Json* after) {
    Json change = Json::object();
    change["positionId"] = positionId;
    change["status"] = status;
    change["fields"] = std::move(fields);
    change["before"] = before ? *before : Json();
    change["after"] = after ? *after : Json();
    return change;
}

// An added or removed position has no counterpart to compare with, so all nine fields are reported
// as different.
Json allFields() {
    Json fields = Json::array();
    for (const char* field : kComparedMaterialFields) fields.push_back(field);
    return fields;
}

// Items by position id; a later item with the same id replaces an earlier one.
std::map<std::string, const Json*> indexItems(const Json& list) {
    // The index holds pointers into the list, which must outlive it and stay unmodified meanwhile.
    // Validation has already refused duplicate ids by the time this runs.
    std::map<std::string, const Json*> index;
    for (const Json& item : jsonAt(list, "items")) index[reportCellText(jsonAt(item, "positionId"))] = &item;
    return index;
}

Json summaryOf(int added, int removed, int changed, int unchanged) {
    return Json::object({{"added", added}, {"removed", removed}, {"changed", changed}, {"unchanged", unchanged}});
}

}  // namespace

Json compareMaterialLists(const std::optional<Json>& baseline, const Json& current) {
    validateMaterialList(current);
    const Json& currentId = jsonAt(jsonAt(current, "project"), "id");
    // The current list was validated above, so its project id is not empty and a baseline without
    // an id cannot match. A baseline of another project is not validated, because only the reason
    // for refusing it is returned.
    const bool usable = baseline && jsonEquals(jsonAt(jsonAt(*baseline, "project"), "id"), currentId);
    Json result = Json::object();
    if (!usable) {
        result["hasBaseline"] = false;
        result["reason"] = baseline ? kBaselineOfOtherProject : kNoHandoverBaseline;
        result["fromFingerprint"] = "";
        result["toFingerprint"] = jsonAt(current, "fingerprint");
        result["changes"] = Json::array();
        result["summary"] = summaryOf(0, 0, 0, 0);
        return result;
    }
    validateMaterialList(*baseline);
    const auto before = indexItems(*baseline);
    const auto after = indexItems(current);
    // Collects each id once: all of the baseline, then those only in the current list. Ids 1 and 2
    // before and 2 and 3 after give 1, 2, 3.
    std::vector<std::string> ids;
    for (const auto& [id, item] : before) ids.push_back(id);
    for (const auto& [id, item] : after)
        if (!before.count(id)) ids.push_back(id);
    // The maps iterate in byte order and the new ids were appended at the end, so this sort alone
    // decides the order of the changes.
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) { return utf16Less(a, b); });

    Json changes = Json::array();
    int added = 0, removed = 0, changed = 0, unchanged = 0;
    for (const std::string& id : ids) {
        // Each id comes from at least one of the two maps, so when one lookup fails the other
        // iterator can be dereferenced.
        const auto b = before.find(id);
        const auto a = after.find(id);
        if (b == before.end()) {
            changes.push_back(changeRecord(id, "added", allFields(), nullptr, a->second));
            ++added;
        } else if (a == after.end()) {
            changes.push_back(changeRecord(id, "removed", allFields(), b->second, nullptr));
            ++removed;
        } else {
            Json fields = Json::array();
            for (const char* field : kComparedMaterialFields) {
                // Canonical texts: 10 and 10.0 are equal, an absent field equals null.
                if (canonicalJson(jsonAt(*b->second, field)) != canonicalJson(jsonAt(*a->second, field)))
                    fields.push_back(field);
            }
            // An unchanged position is only counted. Added, changed and unchanged together give
            // the number of current positions; removed, changed and unchanged give that of the
            // baseline.
            if (fields.empty()) {
                ++unchanged;
                continue;
            }
            changes.push_back(changeRecord(id, "changed", std::move(fields), b->second, a->second));
            ++changed;
        }
    }
    result["hasBaseline"] = true;
    result["reason"] = "";
    result["fromFingerprint"] = jsonAt(*baseline, "fingerprint");
    result["toFingerprint"] = jsonAt(current, "fingerprint");
    result["fromGeneratedAt"] = jsonAt(*baseline, "generatedAt");
    result["toGeneratedAt"] = jsonAt(current, "generatedAt");
    result["changes"] = std::move(changes);
    result["summary"] = summaryOf(added, removed, changed, unchanged);
    return result;
}

std::string describeMaterialSide(const Json& position) {
    if (!position.is_object()) return "–";
    const std::string lines[] = {reportCellText(jsonAt(position, "articleNumber")),
                                 quantityWithUnitText(jsonAt(position, "quantity"),
                                                      reportCellText(jsonAt(position, "unit")))};
    std::string text;
    // The validation does not require an article number, so blank lines are skipped and the cell
    // does not start with an empty line.
    for (const std::string& line : lines) {
        if (trimWhitespace(line).empty()) continue;
        if (!text.empty()) text += "\n";
        text += line;
    }
    return text;
}

// The map covers the nine compared fields. A field added to that list without a label here would
// print under its raw key.
std::string materialFieldLabel(const std::string& field) {
    static const std::map<std::string, std::string> labels = {
        {"productId", "Produkt"}, {"category", "Kategorie"}, {"manufacturer", "Hersteller"},
        {"articleNumber", "Art.-Nr."}, {"name", "Artikel"}, {"quantity", "Menge"},
        {"quantityStatus", "Mengenstatus"}, {"unit", "Einheit"}, {"notes", "Hinweis"}};
    const auto it = labels.find(field);
    return it == labels.end() ? field : it->second;
}

}  // namespace vantero
