// Own and ready-made product packages: building, storing, resolving against
// the catalog and their check points.
#include "catalog/product_packages.hpp"

#include <algorithm>
#include <unordered_map>

#include "catalog/catalog_texts.hpp"
#include "catalog/product_release.hpp"
#include "design/battery_compatibility.hpp"
#include "design/product_checks.hpp"
#include "document/format_error.hpp"
#include "workspace/project_store.hpp"
#include "workspace/text_search.hpp"

namespace vantero {
namespace {

// Replaces the whole stored list, so callers load it first and pass back the entries that are to
// stay.
void writeOwnPackages(const ProjectStore& store, const Json& packages) {
    writeSetting(store, kOwnPackagesSetting, writeJson(packages));
}

}  // namespace

// The text what names the source in the message. Broken JSON and valid JSON that is no list end in
// the same FormatError.
Json readPackageList(const std::string& text, const std::string& what) {
    Json list;
    try {
        list = parseJson(text);
    } catch (const std::exception&) {
        throw FormatError(what + " ist keine gültige JSON-Liste.");
    }
    if (!list.is_array()) throw FormatError(what + " ist keine gültige JSON-Liste.");
    return list;
}

// A damaged setting throws here, which stops saving and deleting before they overwrite the stored
// text.
Json loadOwnPackages(const ProjectStore& store) {
    const std::optional<std::string> text = readSetting(store, kOwnPackagesSetting);
    if (!text) return Json::array();
    return readPackageList(*text, "Eigene Systempakete");
}

Json buildOwnPackage(const std::string& id, const std::string& name, const Json& positions) {
    const std::string trimmed(trimWhiteSpace(name));
    // The length is measured after trimming and in UTF-16 code units, so a name of blanks counts
    // as empty.
    if (trimmed.empty() || utf16Length(trimmed) > 120) throw FormatError("Paketname mit 1–120 Zeichen eingeben.");
    if (!positions.is_array() || positions.empty() || positions.size() > 100) {
        throw FormatError("Paket benötigt 1–100 Positionen.");
    }
    Json items = Json::array();
    for (const Json& position : positions) {
        const Json& quantity = jsonAt(position, "quantity");
        requireNumberInRange(quantity, "Menge", Json(0.001), Json(100000.0));
        // Only the id and the quantity are kept. Name, price and release state are read from the
        // catalog again by resolvePackageItems, so a stored package follows later catalog changes.
        items.push_back(Json{{"productId", jsonAt(position, "id")}, {"quantity", quantity}});
    }
    return Json{{"id", id}, {"name", trimmed}, {"items", std::move(items)}};
}

void saveOwnPackage(const ProjectStore& store, const std::string& id, const std::string& name,
                    const Json& positions) {
    Json packages = loadOwnPackages(store);
    // The count is taken before appending: 99 stored packages allow one more, 100 refuse it.
    // buildOwnPackage can still throw after this, and the setting stays as it was because the
    // write comes last.
    if (packages.size() >= static_cast<std::size_t>(kMaxOwnPackages)) throw FormatError("Höchstens 100 eigene Pakete.");
    packages.push_back(buildOwnPackage(id, name, positions));
    writeOwnPackages(store, packages);
}

// Filters the list by id and writes it back. An unknown id leaves the entries unchanged, and
// several entries with the same id would all go.
void deleteOwnPackage(const ProjectStore& store, const std::string& id) {
    const Json packages = loadOwnPackages(store);
    Json kept = Json::array();
    for (const Json& package : packages) {
        if (!textIs(jsonAt(package, "id"), id)) kept.push_back(package);
    }
    writeOwnPackages(store, kept);
}

Json resolvePackageItems(const Json& package, const Json& catalog) {
    // The map points into catalog, which must stay unchanged while it is in use. The result holds
    // copies and does not depend on it. With a duplicate id the first article wins, since emplace
    // does not replace an entry.
    std::unordered_map<std::string, const Json*> byId;
    const Json& products = jsonAt(catalog, "products");
    for (const Json& article : listOrEmpty(products)) {
        const Json& id = jsonAt(article, "id");
        if (id.is_string()) byId.emplace(id.get<std::string>(), &article);
    }
    Json resolved = Json::array();
    const Json& items = jsonAt(package, "items");
    // Package order is kept, and two entries for the same article stay two positions.
    for (const Json& entry : listOrEmpty(items)) {
        const Json& productId = jsonAt(entry, "productId");
        // An id that is no text takes the same path as an unknown one and becomes a missing
        // position.
        const auto found = productId.is_string() ? byId.find(productId.get<std::string>()) : byId.end();
        if (found == byId.end()) {
            resolved.push_back(Json{{"id", productId}, {"name", productId}, {"missing", true},
                                    {"quantity", jsonAt(entry, "quantity")}});
            continue;
        }
        Json position = *found->second;
        position["quantity"] = jsonAt(entry, "quantity");
        resolved.push_back(std::move(position));
    }
    return resolved;
}

// Collects the points position by position and looks at the device combination last. Inverters and
// batteries are remembered as pointers into resolved for that step.
std::vector<std::string> listPackageCheckPoints(const Json& resolved, const Json& catalog) {
    std::vector<std::string> points;
    std::vector<const Json*> inverters;
    std::vector<const Json*> batteries;
    for (const Json& position : resolved) {
        const std::string name = textOr(jsonAt(position, "name"));
        if (jsonAt(position, "missing") == Json(true)) {
            points.push_back(textOr(jsonAt(position, "id")) + ": nicht im Katalog");
            // A missing article has no data to check, and it does not count as a device for the
            // combination below.
            continue;
        }
        if (jsonAt(position, "pricePending") == Json(true)) points.push_back(name + ": Preis offen");
        const std::string category = textOr(jsonAt(position, "category"));
        if (category == "module" || category == "inverter" || category == "battery") {
            // The flag true makes an absent release record a check point here, although
            // isPackageAddable accepts it.
            if (const auto reason = checkProductRelease(position, true)) points.push_back(name + ": " + *reason);
            const std::vector<std::string> missing = listMissingProductData(position);
            if (!missing.empty()) points.push_back(name + ": " + joinTexts(missing, ", "));
        }
        if (category == "inverter") inverters.push_back(&position);
        if (category == "battery") batteries.push_back(&position);
    }
    // Without a battery there is no combination to rate.
    if (batteries.empty()) return points;
    const auto single = [](const Json* position) { return readNumber(jsonAt(*position, "quantity")) == 1.0; };
    // The rating covers exactly one inverter with one battery, each with quantity 1. One inverter
    // position with quantity 2, two battery positions or a battery without an inverter all lead to
    // the separate check below.
    if (inverters.size() == 1 && batteries.size() == 1 && single(inverters.front()) && single(batteries.front())) {
        const Json rating = evaluateInverterBatteryCompatibility(catalog, textOr(jsonAt(*inverters.front(), "id")),
                                                                 textOr(jsonAt(*batteries.front(), "id")));
        if (!textIs(jsonAt(rating, "status"), "compatible")) points.push_back(textOr(jsonAt(rating, "reason")));
        return points;
    }
    points.push_back("Gerätekombination benötigt eine gesonderte Prüfung.");
    return points;
}

// An empty list is addable, because all_of holds for an empty range.
bool isPackageAddable(const Json& resolved) {
    return std::all_of(resolved.begin(), resolved.end(), [](const Json& position) {
        return jsonAt(position, "missing") != Json(true) && jsonAt(position, "pricePending") != Json(true) &&
               !textIs(jsonAt(jsonAt(position, "release"), "status"), "blocked");
    });
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool isReadyMadePackage(const Json& package) { return textOr(jsonAt(package, "id")).rfind("starter:", 0) == 0; }

void appendPackagePositions(ProjectPositions& positions, const Json& resolved, const std::string& catalogBasis) {
    // Both checks stand before the first change, which keeps positions untouched on a refusal.
    // With 60 positions present, 40 more fit and 41 do not.
    if (positions.items.size() + resolved.size() > static_cast<std::size_t>(kMaxPositions)) {
        throw FormatError("Höchstens 100 Positionen.");
    }
    // An empty project has no prices that could conflict, so it takes over the catalog's basis
    // without a check.
    if (!positions.items.empty() && positions.priceBasis != catalogBasis) {
        throw FormatError("Preisbasis von Projekt und Katalog muss übereinstimmen.");
    }
    positions.priceBasis = catalogBasis;
    for (const Json& position : resolved) positions.items.push_back(position);
}

}  // namespace vantero
