/*
 * Turns a plan into the positions a quoting tool can take over, and describes the products and
 * data sheets that go with them. Bill-of-materials positions are reshaped into list items,
 * optionally reordered by a caller's sort key, then counted, fingerprinted and validated as one
 * document. The variant with extras first adds wallbox rows to a copy of the project and hands the
 * installation scope over separately, then sorts by offer group. Position ids carry meaning
 * between these steps: their prefixes decide the offer group and the wallbox category, so a
 * changed prefix must be changed in each place that tests it.
 */
#include "handover/handover_positions.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "consumption/demand_helpers.hpp"
#include "consumption/ggv_section.hpp"
#include "document/clock.hpp"
#include "document/json_fingerprint.hpp"
#include "document/trim_text.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/material_list.hpp"

namespace vantero {
namespace {

constexpr const char* kMaterialNotice =
    "Technische Übergabe-Stückliste ohne Preise und Angebotslogik. Mengen und Artikel vor der Weiterverwendung prüfen.";
constexpr const char* kInstallationPrefix = "quotara-installation-";
// Starts with a blank because it is appended directly to the row's text.
constexpr const char* kScopeTail =
    " Menge, Abrechnungseinheit und Preis in Quotara festlegen; vorhandene Positionen nicht doppelt kalkulieren.";

// Yields an empty text for a value of another type instead of throwing, so the comparisons below
// treat such a value like a missing one.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Gives a position the field names of a list item: id becomes positionId, origin becomes source,
// sku becomes articleNumber. The sort key, the counters and the product builder read these new
// names, not the old ones.
Json itemOf(const Json& position) {
    Json item = Json::object();
    item["positionId"] = jsonAt(position, "id");
    item["source"] = jsonAt(position, "origin");
    item["productId"] = isPresent(position, "productId") ? position["productId"] : Json("");
    item["category"] = jsonAt(position, "categoryCode");
    item["categoryLabel"] = jsonAt(position, "kind");
    item["manufacturer"] = isPresent(position, "manufacturer") ? position["manufacturer"] : Json("");
    item["articleNumber"] = jsonAt(position, "sku");
    item["name"] = jsonAt(position, "name");
    const Json& quantity = jsonAt(position, "quantity");
    item["quantity"] = quantity;
    // A null quantity means it is still to be decided; a quantity of 0 counts as "defined".
    item["quantityStatus"] = quantity.is_null() ? "open" : "defined";
    item["unit"] = jsonAt(position, "unit");
    item["notes"] = jsonAt(position, "notes");
    return item;
}

// The group and key together form the position id, and the group also picks the DC or AC kind. The
// keys "battery" and "wallbox" are compared by name when the rows are filtered, so renaming one
// there alone would switch its filter off.
struct ScopeRow {
    const char* group;
    const char* key;
    const char* name;
    const char* text;
};

// The row order is the order of the positions, and the stable sort by offer group keeps it within
// each group.
constexpr ScopeRow kScope[] = {
    {"dc", "mounting-system", "Montagesystem",
     "Passendes Montagesystem und Materialmengen anhand der tatsächlichen Dachflächen festlegen. Bereits erfasste "
     "Montageartikel abgleichen."},
    {"dc", "scaffolding", "Gerüst", "Bedarf, Umfang und Standzeit anhand des Dachzugangs prüfen."},
    {"dc", "installation", "DC-Installation",
     "Montage und DC-seitige Installation einschließlich Modulverschaltung und Leitungsführung konkretisieren."},
    {"ac", "meter-cabinet", "Zählerschrankinstallation",
     "Bestand und Messkonzept prüfen; erforderlichen Umbau oder Ersatz des Zählerschranks festlegen."},
    {"ac", "battery", "Speicherinstallation",
     "Installation des geplanten Speichers konkretisieren; bei integrierten Systemen mit der "
     "Wechselrichterinstallation abgleichen."},
    {"ac", "inverter", "Wechselrichterinstallation",
     "Installation und Anschluss der geplanten Wechselrichter konkretisieren."},
    {"ac", "backup-power", "Not- bzw. Ersatzstromeinrichtung",
     "Optionaler Bedarf offen: gewünschte Funktion, geeignete Komponenten und Umfang vor Aufnahme ins Angebot klären."},
    {"ac", "wallbox", "Wallboxinstallation",
     "Installation der geplanten Wallboxen je Ladepunkt konkretisieren; vorhandene Anschlussbedingungen prüfen."},
    {"ac", "registration", "Anmeldung", "Erforderliche Anmeldungen und Zuständigkeiten klären."},
    {"ac", "commissioning", "Inbetriebnahme", "Prüfung, Inbetriebnahme und Dokumentation der Anlage konkretisieren."},
};

}  // namespace

Json listSharedSupplyUnits(const Json& project) {
    const Json& ggv = jsonAt(project, "ggv");
    if (jsonAt(ggv, "enabled") != Json(true)) return Json::array();
    return listGgvUnits(ggv, project);
}

// A plan without shared supply is treated as one unit called "building", so a single loop serves
// both cases. Its vehicle then yields the record "wallbox-building" with meterId "building".
Json listPlannedWallboxes(const Json& project) {
    Json units;
    if (jsonAt(jsonAt(project, "ggv"), "enabled") == Json(true)) {
        units = listSharedSupplyUnits(project);
    } else {
        Json building = Json::object();
        building["id"] = "building";
        building["name"] = "Gebäude";
        // The vehicle data sits under the same key as in a shared-supply unit, because the loop
        // and evHomeChargingKwh read it from the unit.
        building["ev"] = jsonAt(jsonAt(project, "consumption"), "ev");
        units = Json::array({building});
    }
    Json records = Json::array();
    for (const Json& unit : units) {
        const Json& ev = jsonAt(unit, "ev");
        if (jsonAt(ev, "enabled") != Json(true)) continue;
        const std::string id = textOf(jsonAt(unit, "id"));
        const std::string mode = textOf(jsonAt(ev, "mode"));
        Json r = Json::object();
        r["id"] = "wallbox-" + id;
        r["meterId"] = id;
        r["name"] = "Wallbox · " + textOf(jsonAt(unit, "name"));
        r["annualDistanceKm"] = jsonAt(ev, "kmPerYear");
        r["consumptionKwhPer100Km"] = jsonAt(ev, "kwhPer100km");
        r["homeChargingShare"] = jsonAt(ev, "homeShare");
        r["annualHomeDemandKwh"] = evHomeChargingKwh(unit);
        // Only "mixed" is renamed, to "custom"; another mode passes through as it stands. The
        // window text below falls back to the mixed wording for a mode that is neither "daytime"
        // nor "evening".
        r["chargingProfile"] = mode == "mixed" ? Json("custom") : jsonAt(ev, "mode");
        r["chargingWindowLocal"] = mode == "daytime"   ? "10:00-16:00 täglich"
                                   : mode == "evening" ? "18:00-24:00 täglich"
                                                       : "Gemischtes Ladeprofil gemäß Vantero-Modell";
        r["timezone"] = "Europe/Berlin";
        records.push_back(std::move(r));
    }
    return records;
}

// Checks the project id first, then collects the positions, converts them, sorts them if a key is
// given and assembles the document. Extra positions must already have the shape of
// bill-of-materials positions, since they go through the same itemOf conversion; a value that is
// no array adds nothing.
Json buildMaterialList(const Json& project, const Json& catalog, std::int64_t generatedAtMicros,
                       const std::string& projectId, const Json& extraPositions, const MaterialSortKey& sortKey) {
    requireTextMaxLength(Json(projectId), "Projektkennung", 180);
    requireCondition(!isBlankText(projectId), "Projektkennung fehlt.");
    Json positions = buildBillOfMaterials(project, catalog);
    if (extraPositions.is_array()) {
        for (const Json& extra : extraPositions) positions.push_back(extra);
    }
    std::vector<Json> items;
    items.reserve(positions.size());
    for (const Json& position : positions) items.push_back(itemOf(position));
    // Without a sort key the bill-of-materials order stays, followed by the extra positions.
    if (sortKey) {
        // The keys are computed once per item, before anything is moved, so the caller's function
        // is not run again for each comparison.
        std::vector<int> keys;
        keys.reserve(items.size());
        for (const Json& item : items) keys.push_back(sortKey(item));
        std::vector<std::size_t> order(items.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorts indices rather than the items themselves. Keys 2, 0, 2, 1 give the order 1, 3, 0,
        // 2: the two items with key 2 keep their sequence.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        std::vector<Json> sorted;
        sorted.reserve(items.size());
        for (std::size_t i : order) sorted.push_back(std::move(items[i]));
        items = std::move(sorted);
    }

    const Json& meta = jsonAt(project, "meta");
    const Json& variant = jsonAt(project, "variant");
    Json block = Json::object();
    block["id"] = projectId;
    block["number"] = jsonAt(meta, "projectNo");
    block["title"] = jsonAt(meta, "title");
    block["customer"] = Json{{"name", jsonAt(meta, "customerName")},
                             {"street", jsonAt(meta, "customerStreet")},
                             {"city", jsonAt(meta, "customerCity")}};
    // A project without variant data is its own group and gets the default variant name, so these
    // fields are filled in either case.
    block["variant"] = Json{{"id", projectId},
                            {"groupId", isPresent(variant, "groupId") ? variant["groupId"] : Json(projectId)},
                            {"name", isPresent(variant, "name") ? variant["name"] : Json("Ausgangsplanung")}};
    // The revision block is left out entirely when the project has no revision information; within
    // it, a missing id or creation time becomes an empty text.
    if (isPresent(project, "revisionInfo")) {
        const Json& info = project["revisionInfo"];
        block["revision"] = Json{{"id", isPresent(info, "id") ? info["id"] : Json("")},
                                 {"created", isPresent(info, "created") ? info["created"] : Json("")}};
    }

    Json document = Json::object();
    document["format"] = "vantero.material-list";
    document["formatVersion"] = 1;
    document["project"] = std::move(block);
    Json list = Json::array();
    int automatic = 0, manual = 0, open = 0;
    for (Json& item : items) {
        // The counters must read the item before it is moved into the list. An item whose source
        // is neither "planning" nor "manual" counts only towards the total.
        if (textIs(item["source"], "planning")) ++automatic;
        if (textIs(item["source"], "manual")) ++manual;
        if (textIs(item["quantityStatus"], "open")) ++open;
        list.push_back(std::move(item));
    }
    const int count = static_cast<int>(list.size());
    document["items"] = std::move(list);
    document["generatedAt"] = formatUtcInstant(generatedAtMicros);
    // Taken before the summary and the notice are added, so neither can influence the fingerprint.
    // Moving this line below them would hand the function a different document.
    document["fingerprint"] = computeMaterialListFingerprint(document);
    document["summary"] = Json{{"positions", count},
                               {"automaticPositions", automatic},
                               {"manualPositions", manual},
                               {"openQuantities", open}};
    document["notice"] = kMaterialNotice;
    validateMaterialList(document);
    return document;
}

// Produces up to ten positions from the fixed table; the battery row needs an enabled battery and
// the wallbox row at least one planned wallbox. With neither, eight remain.
Json buildInstallationScopePositions(const Json& project) {
    const bool battery = jsonAt(jsonAt(project, "battery"), "enabled") == Json(true);
    const bool wallboxes = !listPlannedWallboxes(project).empty();
    Json positions = Json::array();
    for (const ScopeRow& row : kScope) {
        const std::string key = row.key;
        if (key == "battery" && !battery) continue;
        if (key == "wallbox" && !wallboxes) continue;
        const bool dc = std::string_view(row.group) == "dc";
        Json p = Json::object();
        p["id"] = std::string(kInstallationPrefix) + row.group + "-" + key;
        // DC and AC rows share this category, so only the id tells the groups apart later, in
        // offerGroupOf.
        p["categoryCode"] = "mounting";
        p["kind"] = dc ? "Montage DC" : "Montage AC";
        p["origin"] = "manual";
        p["productId"] = "";
        p["manufacturer"] = "";
        p["name"] = row.name;
        p["sku"] = "";
        // Null makes itemOf mark the item "open", so each scope position also raises the count of
        // open quantities.
        p["quantity"] = nullptr;
        p["unit"] = "Leistung";
        p["notes"] = std::string(row.text) + kScopeTail;
        positions.push_back(std::move(p));
    }
    return positions;
}

std::string offerGroupOf(const Json& item) {
    // Must come before the category test: an AC scope position has the category "mounting" and
    // would otherwise land in "dc". The id "quotara-installation-ac-wallbox" gives "ac", while
    // "quotara-installation-dc-scaffolding" falls through to "mounting" and gives "dc".
    if (startsWith(textOf(jsonAt(item, "positionId")), "quotara-installation-ac-")) return "ac";
    const std::string category = textOf(jsonAt(item, "category"));
    if (category == "module" || category == "inverter" || category == "battery") return "komponenten";
    if (category == "mounting" || category == "cable") return "dc";
    return "zusatz";
}

// Wallbox rows join the project's own extra rows in the copy, whereas the scope positions are
// passed as finished positions. The caller's project stays unchanged.
Json buildMaterialListWithExtras(const Json& project, const Json& catalog, const std::string& projectId,
                                 std::int64_t generatedAtMicros, bool includeInstallation) {
    Json copy = deepCopyJson(project);
    Json extras = Json::array();
    const Json& rows = jsonAt(project, "materialExtras");
    if (rows.is_array()) {
        for (const Json& row : rows) extras.push_back(row);
    }
    // Runs before generated rows are added, so it tests only the project's own rows. It applies
    // even when the installation scope is left out, which keeps the prefix reserved in both cases.
    for (const Json& row : extras) {
        requireCondition(!startsWith(textOf(jsonAt(row, "id")), kInstallationPrefix),
                         "Reservierte Montage-Positionskennung bereits vorhanden. Materialposition umbenennen.");
    }
    for (const Json& wallbox : listPlannedWallboxes(project)) {
        // The record id already starts with "wallbox-", so "wallbox-building" becomes
        // "quotara-wallbox-building". That is the prefix by which buildOfferProductPosition
        // recognises a wallbox.
        const std::string id = "quotara-" + wallbox["id"].get<std::string>();
        // The rows include wallboxes added in earlier rounds, so two units with the same id are
        // refused as well.
        for (const Json& row : extras) {
            requireCondition(!textIs(jsonAt(row, "id"), id),
                             "Reservierte Wallbox-Positionskennung bereits vorhanden. Materialposition umbenennen.");
        }
        Json p = Json::object();
        p["id"] = id;
        p["kind"] = "accessory";
        p["name"] = wallbox["name"].get<std::string>() + " · Modell offen";
        p["manufacturer"] = "";
        p["sku"] = "";
        p["quantity"] = 1.0;
        p["unit"] = "Stück";
        p["notes"] =
            "Aus den eingegebenen Fahrzeugdaten; Modell und Ladeleistung offen. Nicht zusätzlich als manuelle "
            "Wallboxposition doppelt ansetzen.";
        extras.push_back(std::move(p));
    }
    const Json scope = includeInstallation ? buildInstallationScopePositions(project) : Json::array();
    // Counts the project's own rows, the wallboxes and the scope together: 290 rows and 10 scope
    // positions still pass, 291 and 10 do not. Bill-of-materials positions derived from the plan
    // itself are not part of this sum.
    requireCondition(extras.size() + scope.size() <= 300,
                     "Für Quotara höchstens 300 zusätzliche Positionen einschließlich Wallboxen und Montageumfang. "
                     "Materialpositionen vor dem Export zusammenfassen.");
    if (!extras.empty()) copy["materialExtras"] = std::move(extras);
    static const char* const kGroups[] = {"komponenten", "dc", "ac", "zusatz"};
    // The sort key is the index of the offer group in kGroups, so reordering that array reorders
    // the list: components 0, DC 1, AC 2, the rest 3.
    return buildMaterialList(copy, catalog, generatedAtMicros, projectId, scope, [](const Json& item) {
        const std::string group = offerGroupOf(item);
        for (int i = 0; i < 4; ++i) {
            if (group == kGroups[i]) return i;
        }
        return 3;
    });
}

// Looks the article up by productId, taking the first match, and leaves the rest to the overload
// below. No match, or a catalog without a product array, passes a null pointer.
Json buildOfferProductPosition(const Json& item, const Json& catalog) {
    const Json* article = nullptr;
    const Json& products = jsonAt(catalog, "products");
    if (products.is_array()) {
        for (const Json& entry : products) {
            if (entry.is_object() && jsonEquals(jsonAt(entry, "id"), jsonAt(item, "productId"))) {
                article = &entry;
                break;
            }
        }
    }
    return buildOfferProductPosition(item, article);
}

// The id depends on the position alone, the productKey on the product's identity and technical
// data. Exchanging the article of a position therefore keeps the id but changes the key.
Json buildOfferProductPosition(const Json& item, const Json* article) {
    const std::string positionId = textOf(jsonAt(item, "positionId"));
    Json keyed = Json::object();
    for (const char* key : {"productId", "manufacturer", "articleNumber", "name"}) keyed[key] = jsonAt(item, key);
    // Without an article these three fields are absent from the keyed object. With one, a change
    // to its technical data in the catalog changes the key even if the name and article number
    // stay.
    if (article != nullptr) {
        for (const char* key : {"electrical", "batterySpec", "manufacturerSpec"}) keyed[key] = jsonAt(*article, key);
    }
    Json product = Json::object();
    product["positionId"] = positionId;
    product["id"] = offerProductId(positionId);
    product["name"] = jsonAt(item, "name");
    // A product counts as selected only with both a manufacturer and a name. A planned wallbox row
    // starts with an empty manufacturer, as its model is still open.
    product["selected"] = !isBlankText(textOf(jsonAt(item, "manufacturer"))) && !isBlankText(textOf(jsonAt(item, "name")));
    product["category"] = startsWith(positionId, "quotara-wallbox-") ? Json("wallbox") : jsonAt(item, "category");
    product["productKey"] = fingerprintJson(keyed);
    return product;
}

std::string offerProductId(const std::string& positionId) {
    return "product-" + fingerprintJson(Json(positionId)).substr(0, 24);
}

// Builds a title for each document from the categories of its products, groups documents with
// equal titles and numbers them within the group. Groups appear in the order in which their titles
// first occur.
Json buildDatasheetSheets(const Json& documents, const Json& products) {
    // Label table order; the last entry stands for every other category.
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"module", "Modul"},          {"inverter", "Wechselrichter"}, {"battery", "Speicher"},
        {"wallbox", "Wallbox"},       {"mounting", "Montagesystem"},  {"cable", "Kabel"},
        {"", "Zubehör"},
    };
    constexpr std::size_t kOther = std::size(kLabels) - 1;
    // The first product with the id decides the label. An unknown id or a category outside the
    // table gives the last index.
    auto labelIndexOf = [&](const Json& productId) {
        if (products.is_array()) {
            for (const Json& product : products) {
                if (!jsonEquals(jsonAt(product, "id"), productId)) continue;
                const std::string category = textOf(jsonAt(product, "category"));
                for (std::size_t i = 0; i < kOther; ++i) {
                    if (kLabels[i].first == category) return i;
                }
                return kOther;
            }
        }
        return kOther;
    };

    struct Group {
        std::string title;
        std::vector<std::size_t> members;
    };
    std::vector<Group> groups;
    std::vector<Json> sheets;
    if (documents.is_array()) {
        for (const Json& document : documents) {
            // One flag per label removes duplicates and fixes the order: a document for an
            // inverter and two modules is titled "Datenblatt Modul und Wechselrichter", whatever
            // the order of its ids.
            bool used[std::size(kLabels)] = {};
            const Json& ids = jsonAt(document, "productIds");
            if (ids.is_array()) {
                for (const Json& id : ids) used[labelIndexOf(id)] = true;
            }
            if (!ids.is_array() || ids.empty()) used[kOther] = true;
            std::string title = "Datenblatt ";
            bool first = true;
            for (std::size_t i = 0; i < std::size(kLabels); ++i) {
                if (!used[i]) continue;
                if (!first) title += " und ";
                first = false;
                title += kLabels[i].second;
            }
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.title == title; });
            if (group == groups.end()) group = groups.insert(groups.end(), Group{title, {}});
            // The size before the push is the index this document is about to get.
            group->members.push_back(sheets.size());
            sheets.push_back(document);
        }
    }

    Json result = Json::array();
    for (Group& group : groups) {
        // Compares the ids as text, so "10" comes before "9". Equal ids keep their input order.
        std::stable_sort(group.members.begin(), group.members.end(), [&](std::size_t a, std::size_t b) {
            return textOf(jsonAt(sheets[a], "documentId")) < textOf(jsonAt(sheets[b], "documentId"));
        });
        for (std::size_t n = 0; n < group.members.size(); ++n) {
            std::string title = group.title;
            // A title that occurs once stays without a number.
            if (group.members.size() > 1) title.append(1, ' ').append(std::to_string(n + 1));
            std::string path = "datasheets/";
            for (std::size_t i = 0; i < title.size(); ++i) {
                // The letter takes two bytes in UTF-8, so the second one is skipped here.
                // "Datenblatt Zubehör 2" gives "datasheets/Datenblatt-Zubehoer-2.pdf". A new label
                // with another umlaut would need its own replacement.
                if (title.compare(i, 2, "ö") == 0) {
                    path += "oe";
                    ++i;
                } else {
                    path += title[i] == ' ' ? '-' : title[i];
                }
            }
            // Each index belongs to exactly one group, so no sheet is moved twice and sorting a
            // later group never reads a moved one.
            Json sheet = std::move(sheets[group.members[n]]);
            sheet["title"] = title;
            sheet["path"] = path + ".pdf";
            result.push_back(std::move(sheet));
        }
    }
    return result;
}

}  // namespace vantero
