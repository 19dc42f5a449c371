/*
 * Gathers what is still unsettled before a hand-over into one sorted list of check points.
 * assembleOpenPoints validates its two structured inputs, then appends points source by source:
 * planning issues, material positions, the caller's extra points, data sheets, attachments and
 * site checks. compareOpenPoints then decides the final order, so the order of the appending steps
 * matters just for points that compare equal. Ids are built from a prefix per source plus the
 * source's own key.
 */
#include "exports/open_points.hpp"

#include <algorithm>

#include "document/trim_text.hpp"
#include "exports/handoff_section.hpp"
#include "exports/material_list.hpp"
#include "reports/report_blocks.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return reportCellText(value); }

// Ranks unknown or empty severities 9, behind "info". Planning issues bring their severity
// unchecked, so this fallback is what places unexpected values at the end of the list.
int severityRank(const std::string& severity) {
    if (severity == "error") return 0;
    if (severity == "warning") return 1;
    if (severity == "info") return 2;
    return 9;
}

// Judges the trimmed cell text, so an article number of nothing but spaces counts as missing.
bool isBlankTextValue(const Json& value) { return trimWhitespace(textOf(value)).empty(); }

}  // namespace

Json HandoverOpenPoint::toJson() const {
    return Json::object({{"id", id}, {"severity", severity}, {"area", area}, {"title", title}, {"detail", detail}});
}

int compareOpenPoints(const HandoverOpenPoint& a, const HandoverOpenPoint& b) {
    const int ra = severityRank(a.severity);
    const int rb = severityRank(b.severity);
    if (ra != rb) return ra < rb ? -1 : 1;
    // Area and title are joined without a separator and compared as one string, so the area
    // decides first. Among warnings, "Stückliste…" comes before "Unterlagen…" because S sorts
    // before U.
    const std::string ka = a.area + a.title;
    const std::string kb = b.area + b.title;
    if (utf16Less(ka, kb)) return -1;
    if (utf16Less(kb, ka)) return 1;
    return 0;
}

std::vector<HandoverOpenPoint> assembleOpenPoints(const Json& materialList, const Json& checkReport,
                                                  const Json& handoffSection,
                                                  const std::vector<HandoverOpenPoint>& extraPoints) {
    validateMaterialList(materialList);
    validateHandoffSection(handoffSection);
    std::vector<HandoverOpenPoint> points;

    // The check report is not validated above, so a report without an issue list just adds no
    // planning points.
    const Json& issues = jsonAt(checkReport, "issues");
    if (issues.is_array()) {
        for (const Json& issue : issues) {
            const std::string id = textOf(jsonAt(issue, "id"));
            // Costs are not part of a price-free hand-over.
            if (id == "cost") continue;
            points.push_back({"planning-" + id, textOf(jsonAt(issue, "severity")), "Planung",
                              textOf(jsonAt(issue, "title")), textOf(jsonAt(issue, "detail"))});
        }
    }

    for (const Json& item : jsonAt(materialList, "items")) {
        const std::string position = textOf(jsonAt(item, "positionId"));
        const std::string name = textOf(jsonAt(item, "name"));
        // The three tests are independent, so one position can yield three points. After sorting,
        // such a position shows "Artikelnummer fehlt", then "Menge offen" (both warnings, A before
        // M), and "Hersteller offen" later as info.
        if (textIs(jsonAt(item, "quantityStatus"), "open"))
            points.push_back({"quantity-" + position, "warning", "Stückliste", "Menge offen: " + name,
                              "Menge vor der Übergabe an Einkauf oder Fremdsystem festlegen."});
        if (isBlankTextValue(jsonAt(item, "articleNumber")))
            points.push_back({"article-" + position, "warning", "Stückliste", "Artikelnummer fehlt: " + name,
                              "Artikelnummer für eine eindeutige Zuordnung ergänzen."});
        if (isBlankTextValue(jsonAt(item, "manufacturer")))
            points.push_back({"manufacturer-" + position, "info", "Stückliste", "Hersteller offen: " + name,
                              "Hersteller ist optional, erleichtert aber die Fremdsystem-Zuordnung."});
    }

    points.insert(points.end(), extraPoints.begin(), extraPoints.end());

    const Json& products = jsonAt(jsonAt(handoffSection, "datasheets"), "products");
    if (products.is_array()) {
        for (const Json& product : products) {
            // A status other than "attached", or none, is reported as a missing data sheet.
            if (textIs(jsonAt(product, "status"), "attached")) continue;
            points.push_back({"datasheet-" + textOf(jsonAt(product, "productKey")), "warning", "Unterlagen",
                              "Datenblatt fehlt: " + textOf(jsonAt(product, "name")),
                              textOf(jsonAt(product, "reason"))});
        }
    }

    if (jsonAt(handoffSection, "attachments").empty())
        points.push_back({"attachments-empty", "info", "Unterlagen", "Keine Projektunterlagen zugeordnet",
                          "Datenblätter, Fotos oder Netzbetreiber-Unterlagen bei Bedarf ergänzen."});

    const Json& site = jsonAt(handoffSection, "site");
    for (const HandoffLabel& check : kSiteChecks) {
        const Json& value = jsonAt(site, check.key);
        // Nothing but a boolean true settles a check. A missing key or a text such as "true"
        // leaves the point open.
        if (value.is_boolean() && value.get<bool>()) continue;
        points.push_back({std::string("site-") + check.key, "info", "Baustelle", std::string(check.label) + " - offen",
                          "Im Baustellenblatt prüfen und anschließend markieren."});
    }

    // Points that compare equal keep the order in which they were appended, so the same input
    // gives the same list.
    std::stable_sort(points.begin(), points.end(), [](const HandoverOpenPoint& a, const HandoverOpenPoint& b) {
        return compareOpenPoints(a, b) < 0;
    });
    return points;
}

Json openPointsToJson(const std::vector<HandoverOpenPoint>& points) {
    Json list = Json::array();
    for (const HandoverOpenPoint& point : points) list.push_back(point.toJson());
    return list;
}

}  // namespace vantero
