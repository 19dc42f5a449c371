/*
 * Builds the bill of materials as a JSON list in fixed order: modules, inverters or park
 * equipment, storage, module tables, then the manually entered rows. Planned positions start from
 * one template and take their article data from the project's own selection, the catalogue or the
 * adopted offer. Whatever the project leaves undecided stays visible as an open name or a null
 * quantity instead of being estimated. The manual rows and the currency of the adopted layout are
 * checked before the first position is built.
 */
#include "exports/bill_of_materials.hpp"

#include <cmath>
#include <set>

#include "document/german_number.hpp"
#include "document/material_extras.hpp"
#include "design/cable_run.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "layout/adopted_layout.hpp"
#include "reports/layout_pages.hpp"

namespace vantero {
namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// A stored value as plain text: texts as they are, numbers in their
// shortest form, anything else as its JSON text.
std::string plainText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    if (value.is_number()) return numberText(value);
    return writeJson(value);
}

// Returns its argument so that the check can sit inside an expression; what names the field in the
// error text.
const Json& requireText(const Json& value, const char* what) {
    if (!value.is_string()) throw FormatError(std::string("Stückliste: ") + what + " ungültig.");
    return value;
}

// The first match wins, and the pointer refers into products. A missing id returns early, so it
// cannot match an article that has no id either.
const Json* findArticle(const Json& products, const Json& id) {
    if (!id.is_string()) return nullptr;
    for (const Json& article : products) {
        if (article.is_object() && jsonEquals(jsonAt(article, "id"), id)) return &article;
    }
    return nullptr;
}

// The template gives each planned position the same keys. The null quantity means open and is
// shown as such by formatQuantity; callers overwrite it only where a number is known.
Json position(const char* id, const char* categoryCode, const char* kind) {
    Json p = Json::object();
    p["id"] = id;
    p["categoryCode"] = categoryCode;
    p["kind"] = kind;
    p["origin"] = "planning";
    p["productId"] = "";
    p["manufacturer"] = "";
    p["name"] = "";
    p["sku"] = "";
    p["quantity"] = nullptr;
    p["unit"] = "Stück";
    p["notes"] = "";
    return p;
}
bool isNonEmptyUnit(const Json& unit) { return unit.is_string() && !unit.get_ref<const std::string&>().empty(); }

// The first position of the adopted offer in the category: the article the
// customer is offered, with its quantity.
const Json* offeredArticle(const Json& project, const char* category) {
    const Json& items = jsonAt(project, "offerItems");
    if (!items.is_array()) return nullptr;
    for (const Json& item : items) {
        if (item.is_object() && textIs(jsonAt(item, "category"), category)) return &item;
    }
    return nullptr;
}

// Without a source the template's empty texts remain. With one, all three fields are overwritten,
// with empty text where the source has none. The name is left to the caller, which has its own
// fallback wording.
void takeSource(Json& p, const Json* source, const char* idKey = "id") {
    if (source == nullptr) return;
    p["productId"] = textOf(jsonAt(*source, idKey));
    p["manufacturer"] = textOf(jsonAt(*source, "manufacturer"));
    p["sku"] = textOf(jsonAt(*source, "sku"));
}

// Hashing gives an id of fixed length whatever characters the stored id holds. It depends only on
// kind and stored id, so renaming or reordering entries leaves it unchanged. Throws FormatError
// when the stored id is no text.
std::string digestId(const char* kind, const Json& id) {
    return std::string("auto-park-") + kind + "-" + sha256Hex(requireText(id, "Kennung").get_ref<const std::string&>());
}

void appendParkEquipment(const Json& project, Json& positions) {
    const Json& park = jsonAt(project, "groundPark");
    const Json& blocks = jsonAt(park, "blocks");
    const Json& stations = jsonAt(park, "stations");
    // Ids of the cables the park uses: the collector, each block's AC cable and each station's
    // medium-voltage cable. It must be complete before the cable loop, which lists only these.
    std::set<std::string> referred;
    // operator[] on a const Json needs an existing key; the test before it has established that.
    if (jsonAt(park, "collectorCableId").is_string()) referred.insert(park["collectorCableId"].get<std::string>());
    if (blocks.is_array()) {
        for (const Json& block : blocks) {
            Json p = position("", "inverter", "Parkwechselrichter");
            p["id"] = digestId("inverter", jsonAt(block, "id"));
            p["name"] = truncateText(plainText(jsonAt(block, "name")) + " · " + plainText(jsonAt(block, "model")), 180);
            // Copied as stored, so a block without units gives an open quantity.
            p["quantity"] = jsonAt(block, "units");
            p["notes"] = truncateText(
                "Manuell erfasster Gerätetyp; String-/Herstellerfreigabe separat. " + plainText(jsonAt(block, "source")),
                1500);
            positions.push_back(std::move(p));
            if (jsonAt(block, "acCableId").is_string()) referred.insert(block["acCableId"].get<std::string>());
        }
    }
    if (stations.is_array()) {
        for (const Json& station : stations) {
            Json p = position("", "other", "Trafostation");
            p["id"] = digestId("station", jsonAt(station, "id"));
            p["name"] = truncateText(plainText(jsonAt(station, "name")) + " · " + plainText(jsonAt(station, "model")), 180);
            // Each station entry stands for one station.
            p["quantity"] = 1;
            const Json& kva = jsonAt(station, "ratedKva");
            // A missing rating reads "offen kVA".
            p["notes"] = truncateText((kva.is_null() ? std::string("offen") : plainText(kva)) +
                                          " kVA; Schaltanlage, Schutz und Zubehör separat. " +
                                          plainText(jsonAt(station, "source")),
                                      1500);
            positions.push_back(std::move(p));
            if (jsonAt(station, "mvCableId").is_string()) referred.insert(station["mvCableId"].get<std::string>());
        }
    }
    const Json& cables = jsonAt(jsonAt(project, "electricalDesign"), "cables");
    if (!cables.is_array()) return;
    std::set<std::string> listed;
    for (const Json& cable : cables) {
        const Json& id = jsonAt(cable, "id");
        // Cables of the electrical design that no park element refers to get no position.
        if (!id.is_string() || referred.count(id.get<std::string>()) == 0) continue;
        // A repeated id would produce the same position id twice, so only the first cable with it
        // is listed.
        if (!listed.insert(id.get<std::string>()).second) continue;
        Json p = position("", "cable", "Parkleitung");
        p["id"] = digestId("cable", id);
        p["name"] = truncateText(requireText(jsonAt(cable, "name"), "Leitungsname").get<std::string>(), 180);
        // A laying segment still without current or voltage leaves the quantity open.
        const Json length = jsonAt(evaluateCableRunOrOpen(cable), "length");
        // A length that is missing, not finite or not above 0 leaves the template's null in place.
        if (length.is_number() && std::isfinite(length.get<double>()) && length.get<double>() > 0) p["quantity"] = length;
        p["unit"] = "m";
        p["notes"] = truncateText("Trassen-/Kabellänge einschließlich Zuschlag. " + plainText(jsonAt(cable, "material")) +
                                      " " + plainText(jsonAt(cable, "section")) +
                                      " mm²; Kabelaufbau und Ausführungsfreigabe separat. " +
                                      plainText(jsonAt(cable, "source")),
                                  1500);
        positions.push_back(std::move(p));
    }
}

// Any other kind is labelled "Sonstiges".
const char* manualKindLabel(const std::string& kind) {
    if (kind == "mounting") return "Montage";
    if (kind == "cable") return "Kabel";
    if (kind == "accessory") return "Zubehör";
    return "Sonstiges";
}

bool plannerHasTables(const Json& project) {
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    if (!roofs.is_array()) return false;
    for (const Json& roof : roofs) {
        if (!jsonAt(roof, "table").is_null()) return true;
    }
    return false;
}

}  // namespace

// Counts UTF-16 units while walking UTF-8 bytes. The lead byte gives the character's length, and a
// 4-byte character costs two units as a surrogate pair. A character that would pass the limit is
// left out whole: "a" plus an emoji with units = 2 gives "a", since 1 + 2 exceeds 2.
std::string utf16Prefix(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::size_t cost = length == 4 ? 2 : 1;
        if (used + cost > units) break;
        used += cost;
        i += length;
    }
    // The last step can pass the end when the text stops inside a multi-byte character, hence the
    // min.
    return std::string(text.substr(0, std::min(i, text.size())));
}

// Text within the limit is returned unchanged. Longer text gives up 26 units for the suffix: limit
// 180 keeps at most 154 units of the original. limit must be at least 26, because the unsigned
// subtraction would wrap around.
std::string truncateText(std::string_view text, std::size_t limit) {
    if (utf16Length(text) <= limit) return std::string(text);
    return utf16Prefix(text, limit - 26) + kTruncatedSuffix;
}

std::string formatQuantity(const Json& value) {
    if (!value.is_number()) return "offen";
    const double v = value.get<double>();
    if (!std::isfinite(v)) return "offen";
    std::string text = formatGermanNumber(v, 3);
    const auto comma = text.find(',');
    // Zeros are stripped only after a decimal comma: "12,500" becomes "12,5" and "3,000" becomes
    // "3", while a text such as "100" without a comma keeps its zeros.
    if (comma != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == ',') text.pop_back();
    }
    return text;
}

std::string quantityWithUnitText(const Json& quantity, const std::string& unit, const std::string& separator) {
    const std::string amount = formatQuantity(quantity);
    // Relies on the exact word formatQuantity returns for missing and non-finite values; the two
    // must change together.
    if (amount == "offen") return "Menge offen";
    return unit.empty() ? amount : amount + separator + unit;
}

Json buildBillOfMaterials(const Json& project, const Json& catalog) {
    const Json& extrasValue = jsonAt(project, "materialExtras");
    const Json extras = extrasValue.is_null() ? Json::array() : extrasValue;
    // Runs first because the loop over the manual rows at the end reads kind as text without a
    // check of its own.
    validateMaterialExtras(extras);
    // Only a project with planned tables and an adopted roof is checked. The original error is
    // replaced by a sentence made for this project.
    if (plannerHasTables(project) && isPresent(project, "roof")) {
        try {
            checkAdoptedLayoutIsCurrent(project);
        } catch (const FormatError&) {
            throw FormatError(staleAdoptedLayoutSentence(project));
        }
    }
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) throw FormatError("Katalog ohne Produktliste.");

    const Json& electrical = jsonAt(project, "electrical");
    const Json& selected = jsonAt(electrical, "selected");
    const Json& inverter = jsonAt(selected, "inverter");
    // Order of preference: the module recorded in the electrical design, the catalogue article of
    // the planner's module, then the adopted offer. The pointer stays null when none of them has
    // one.
    const Json* moduleArticle = isPresent(electrical, "module")
                                    ? &electrical["module"]
                                    : findArticle(products, jsonAt(jsonAt(project, "planner"), "moduleId"));
    if (moduleArticle == nullptr) moduleArticle = offeredArticle(project, "module");
    // The tested pair names the storage; without one, the adopted offer does.
    const Json* storageArticle = findArticle(products, jsonAt(jsonAt(project, "batterySelection"), "batteryId"));
    // Set only when the catalogue lookup failed. It later tells the two origins apart, because an
    // offered article brings its own quantity and unit.
    const Json* offeredStorage = storageArticle == nullptr ? offeredArticle(project, "battery") : nullptr;
    if (offeredStorage != nullptr) storageArticle = offeredStorage;
    // The offer is consulted only when the wiring proposal names no inverter.
    const Json* offeredInverter = jsonAt(selected, "inverter").is_object() ? nullptr : offeredArticle(project, "inverter");
    const Json& system = jsonAt(project, "system");

    Json positions = Json::array();
    const double moduleCount = readNumber(jsonAt(system, "moduleCount"));
    // Without modules there is no module position at all, not one with quantity 0.
    if (moduleCount > 0) {
        Json p = position("auto-module", "module", "PV-Modul");
        takeSource(p, moduleArticle);
        const Json& name = moduleArticle != nullptr ? jsonAt(*moduleArticle, "name") : Json();
        p["name"] = name.is_string() ? name.get<std::string>()
                                     : "Modulmodell offen · " + formatQuantity(jsonAt(system, "modulePowerWp")) + " Wp";
        p["quantity"] = moduleCount;
        p["notes"] = "Aus der aktuellen Anlagenplanung.";
        positions.push_back(std::move(p));
    }
    const bool park = isGroundParkProject(project);
    if (!park) {
        // Outside parks this position is listed even when neither model nor quantity is known, so
        // the gap shows in the list.
        Json p = position("auto-inverter", "inverter", "Wechselrichter");
        if (inverter.is_object()) takeSource(p, &inverter);
        if (offeredInverter != nullptr) takeSource(p, offeredInverter);
        const Json& name = offeredInverter != nullptr ? jsonAt(*offeredInverter, "name") : jsonAt(inverter, "name");
        p["name"] = name.is_string() ? name.get<std::string>() : std::string("Modell und Stückzahl offen");
        // The wiring proposal takes precedence for quantity and note. If it exists without an
        // inverter record, the name comes from the offer but the units still from the proposal.
        p["quantity"] = selected.is_object()        ? jsonAt(selected, "units")
                        : offeredInverter != nullptr ? jsonAt(*offeredInverter, "quantity")
                                                     : Json();
        p["notes"] = selected.is_object()        ? "Aus dem übernommenen Verschaltungsvorschlag."
                     : offeredInverter != nullptr ? "Aus dem übernommenen Angebot."
                                                  : "Aus der Gesamt-AC-Leistung wird keine Stückzahl abgeleitet.";
        positions.push_back(std::move(p));
    } else {
        appendParkEquipment(project, positions);
    }
    const Json& parkStorage = jsonAt(jsonAt(jsonAt(project, "groundPark"), "market"), "storage");
    // The park storage is part of the market contract and separate from the project battery below,
    // so both can appear in one list.
    if (park && isGroundParkMarketContract(project) && jsonAt(parkStorage, "enabled") == Json(true)) {
        Json p = position("auto-park-storage", "battery", "Parkspeicher");
        p["name"] = "Parkspeichersystem " + plainText(jsonAt(parkStorage, "usableKwh")) + " kWh";
        p["quantity"] = 1;
        p["unit"] = "System";
        p["notes"] = truncateText(
            "Inklusive Umrichter-/Anschlusszweig am Netzanschlusspunkt. " + plainText(jsonAt(parkStorage, "source")), 1500);
        positions.push_back(std::move(p));
    }
    const Json& battery = jsonAt(project, "battery");
    if (jsonAt(battery, "enabled") == Json(true)) {
        Json p = position("auto-battery", "battery", "Speicher");
        takeSource(p, storageArticle);
        const Json& name = storageArticle != nullptr ? jsonAt(*storageArticle, "name") : Json();
        p["name"] = name.is_string() ? name.get<std::string>()
                                     : "Speichermodell offen · " + formatQuantity(jsonAt(battery, "usableKwh")) + " kWh";
        // A known article counts as one complete system; a general storage assumption leaves the
        // quantity open.
        if (storageArticle != nullptr) p["quantity"] = 1;
        p["unit"] = "System";
        // The offer counts its storage article in its own unit.
        if (offeredStorage != nullptr) {
            // Replaces the 1 set above, also with null when the offer has no quantity.
            p["quantity"] = jsonAt(*offeredStorage, "quantity");
            if (isNonEmptyUnit(jsonAt(*offeredStorage, "unit"))) p["unit"] = (*offeredStorage)["unit"];
        }
        p["notes"] = storageArticle != nullptr
                         ? "Konfiguration gemäß ausgewähltem Speicherartikel; dessen Batteriemodule nicht zusätzlich doppelt zählen."
                         : "Allgemeine Speicherannahme.";
        positions.push_back(std::move(p));
    }
    const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
    if (surfaces.is_array()) {
        for (std::size_t j = 0; j < surfaces.size(); ++j) {
            const Json& surface = surfaces[j];
            // Surfaces without tables are skipped but still counted. Tables on surfaces 0 and 2
            // get the ids auto-table-0 and auto-table-2 and the names "Modultisch 1" and
            // "Modultisch 3".
            if (jsonAt(surface, "table").is_null()) continue;
            Json p = position("", "mounting", "Modultisch");
            p["id"] = "auto-table-" + std::to_string(j);
            p["name"] = "Modultisch " + std::to_string(j + 1) + " · " + describeMountingTable(surface);
            p["quantity"] = jsonAt(surface, "tableCount");
            p["notes"] = plainText(jsonAt(surface, "name")) +
                         ": geometrisch geplante vollständige Tische. Montagesystem, Pfosten, Fundamente, Schienen und "
                         "Befestigungen nach Herstellerplanung ergänzen; keine zusätzlichen Module.";
            positions.push_back(std::move(p));
        }
    }
    for (const Json& row : extras) {
        // A manual row keeps its remaining fields as entered; only the keys set below are added or
        // replaced.
        Json p = row;
        const std::string kind = row["kind"].get<std::string>();
        // The stored kind becomes the category code before the label overwrites it: "cable" ends
        // up as categoryCode "cable" and kind "Kabel".
        p["categoryCode"] = kind;
        p["kind"] = manualKindLabel(kind);
        p["origin"] = "manual";
        p["productId"] = "";
        p["manufacturer"] = textOf(jsonAt(row, "manufacturer"));
        positions.push_back(std::move(p));
    }
    return positions;
}

}  // namespace vantero
