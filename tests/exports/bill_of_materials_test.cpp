/*
 * Checks how a project and a product catalogue become a list of material positions, and separately
 * the text cut and the German number format. The tests build a small project, run the list builder
 * and look positions up by id or by place. Generated positions have ids starting with "auto-", and
 * rows entered by hand come after them. A device is named by a tested pair or an adopted design
 * first and by the adopted offer next. What the project leaves open appears as an open name or a
 * null quantity, not as a guess.
 */
#include "exports/bill_of_materials.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// With no products to look up, names and quantities have to come from the project itself.
Json emptyCatalog() { return Json{{"products", Json::array()}}; }

// The smallest useful project: modules and no storage. Tests extend their own copy with the part
// they are about.
Json rooftop() {
    return parseJson(R"({"system": {"moduleCount": 24, "modulePowerWp": 430}, "battery": {"enabled": false}})");
}

// The pointer leads into the given list, so that list must stay alive while it is used. Where a
// test passes a temporary, it compares the result with null and nothing more. With equal ids the
// first position wins.
const Json* positionById(const Json& positions, const std::string& id) {
    for (const Json& p : positions) {
        if (p["id"] == id) return &p;
    }
    return nullptr;
}

std::vector<std::string> ids(const Json& positions) {
    std::vector<std::string> out;
    for (const Json& p : positions) out.push_back(p["id"].get<std::string>());
    return out;
}

TEST(TruncateText, CutsToTheLimitWithTheSuffixCountingUtf16Units) {
    EXPECT_EQ(truncateText("kurz", 10), "kurz");
    // A text exactly as long as the limit stays whole and gets no suffix.
    const std::string exact(1500, 'n');
    EXPECT_EQ(truncateText(exact, 1500), exact);
    // 170 + 3 + 17 makes 190 units, ten over the limit. The suffix has to fit inside the 180, so
    // more than ten units of the text are given up.
    const std::string cut = truncateText(std::string(170, 'a') + " · " + std::string(17, 'b'), 180);
    EXPECT_EQ(utf16Length(cut), 180u);
    EXPECT_EQ(cut.substr(cut.size() - std::string(kTruncatedSuffix).size()), kTruncatedSuffix);
    // A character outside the BMP counts twice and is never split.
    const std::string emoji = "\xF0\x9F\x98\x80";
    std::string wide;
    for (int i = 0; i < 40; ++i) wide += emoji;
    const std::string cutWide = truncateText(wide, 31);
    // The result may end one unit below the limit, because a character of two units does not fit
    // into a single free one.
    EXPECT_LE(utf16Length(cutWide), 31u);
    EXPECT_EQ(cutWide.rfind(emoji, 0), 0u);
}

TEST(FormatQuantity, GermanPatternWithUpToThreeDecimals) {
    struct Case {
        Json value;
        std::string text;
    };
    // The cases cover the thousands point, a whole number without decimals, the cut to three
    // decimals, and values that are no number, which read "offen" and not 0.
    const Case cases[] = {{1234.5, "1.234,5"}, {2, "2"}, {0.12345, "0,123"}, {12345.5, "12.345,5"}, {"x", "offen"},
                          {nullptr, "offen"}};
    for (const Case& c : cases) EXPECT_EQ(formatQuantity(c.value), c.text) << writeJson(c.value);
}

TEST(BillOfMaterials, ModulePositionNeedsAPositiveModuleCount) {
    // Zero, a number given as text and null all mean that the module count is not known, and none
    // of them may produce a position.
    for (const Json& count : {Json(0), Json("24"), Json()}) {
        Json project = rooftop();
        project["system"]["moduleCount"] = count;
        EXPECT_EQ(positionById(buildBillOfMaterials(project, emptyCatalog()), "auto-module"), nullptr) << writeJson(count);
    }
    const Json positions = buildBillOfMaterials(rooftop(), emptyCatalog());
    const Json& module = *positionById(positions, "auto-module");
    EXPECT_EQ(module["name"], "Modulmodell offen · 430 Wp");
    // The type is checked by itself because 24 and 24.0 compare equal as JSON values.
    EXPECT_TRUE(module["quantity"].is_number_float());
    EXPECT_EQ(module["quantity"], 24.0);
    EXPECT_EQ(module["origin"], "planning");
    EXPECT_EQ(module["productId"], "");
}

TEST(BillOfMaterials, ModuleArticleFromThePlannerAndInverterFromTheAdoptedDesign) {
    Json project = rooftop();
    // The planner names the article by id alone; its name and article number are looked up in the
    // catalogue, and the open name disappears.
    project["planner"] = {{"moduleId", "mod-1"}};
    Json catalog = emptyCatalog();
    catalog["products"].push_back({{"id", "mod-1"}, {"manufacturer", "Sonnwerk"}, {"name", "SW 430"}, {"sku", "S-430"}});
    const Json open = buildBillOfMaterials(project, catalog);
    EXPECT_EQ(positionById(open, "auto-module")->at("name"), "SW 430");
    EXPECT_EQ(positionById(open, "auto-module")->at("sku"), "S-430");
    const Json& inverter = *positionById(open, "auto-inverter");
    EXPECT_EQ(inverter["name"], "Modell und Stückzahl offen");
    // The unknown number of units stays null, so the gap remains visible instead of passing for a
    // count of 0 or 1.
    EXPECT_TRUE(inverter["quantity"].is_null());
    EXPECT_EQ(inverter["notes"], "Aus der Gesamt-AC-Leistung wird keine Stückzahl abgeleitet.");

    // The inverter is not in the catalogue. Its id, name and unit count must therefore come from
    // the adopted design itself.
    project["electrical"] = {{"selected", {{"units", 2}, {"inverter", {{"id", "inv-1"}, {"name", "WR 10"},
                                                                        {"manufacturer", "Wandel"}, {"sku", "W10"}}}}}};
    const Json withDesign = buildBillOfMaterials(project, catalog);
    const Json& adopted = *positionById(withDesign, "auto-inverter");
    EXPECT_EQ(adopted["productId"], "inv-1");
    EXPECT_EQ(adopted["quantity"], 2);
    EXPECT_EQ(adopted["notes"], "Aus dem übernommenen Verschaltungsvorschlag.");
}

// The adopted offer prices the devices: without a tested pair or an adopted
// design, the material list names the offered articles with their quantities.
TEST(BillOfMaterials, DevicesComeFromTheAdoptedOfferWhereNothingElseNamesThem) {
    Json project = rooftop();
    project["battery"] = {{"enabled", true}, {"usableKwh", 10.2}};
    // The category decides which offered article fills which position. The quantities differ, 1
    // and 2, so a mix-up of the two devices would show.
    project["offerItems"] = parseJson(R"([
      {"id": "hk-wr-hybrid-10", "category": "inverter", "name": "Hybrid-Wechselrichter 10 kW dreiphasig",
       "manufacturer": "Rheintal", "sku": "HWR-10-3P", "quantity": 1, "unit": "Stück", "price": 2400},
      {"id": "hk-speicher-lfp-10", "category": "battery", "name": "Hochvolt-Batteriespeicher LFP 10,2 kWh",
       "manufacturer": "Rheintal", "sku": "HVS-LFP-10", "quantity": 2, "unit": "Stück", "price": 4800}])");
    const Json offered = buildBillOfMaterials(project, emptyCatalog());
    const Json& storage = *positionById(offered, "auto-battery");
    EXPECT_EQ(storage["name"], "Hochvolt-Batteriespeicher LFP 10,2 kWh");
    EXPECT_EQ(storage["productId"], "hk-speicher-lfp-10");
    EXPECT_EQ(storage["sku"], "HVS-LFP-10");
    EXPECT_EQ(storage["quantity"], 2);
    EXPECT_EQ(storage["unit"], "Stück");
    const Json& inverter = *positionById(offered, "auto-inverter");
    EXPECT_EQ(inverter["name"], "Hybrid-Wechselrichter 10 kW dreiphasig");
    EXPECT_EQ(inverter["quantity"], 1);
    EXPECT_EQ(inverter["notes"], "Aus dem übernommenen Angebot.");

    // A tested pair and an adopted design name their devices first.
    Json catalog = emptyCatalog();
    catalog["products"].push_back({{"id", "bat-2"}, {"name", "Speicher B"}, {"category", "battery"}});
    // The offer stays in the project, so this checks precedence: the storage now has quantity 1
    // and the unit "System" instead of the offer's 2 and "Stück".
    project["batterySelection"] = {{"batteryId", "bat-2"}};
    project["electrical"] = {{"selected", {{"units", 1}, {"inverter", {{"id", "inv-1"}, {"name", "WR 10"}}}}}};
    const Json tested = buildBillOfMaterials(project, catalog);
    EXPECT_EQ(positionById(tested, "auto-battery")->at("name"), "Speicher B");
    EXPECT_EQ(positionById(tested, "auto-battery")->at("quantity"), 1);
    EXPECT_EQ(positionById(tested, "auto-battery")->at("unit"), "System");
    EXPECT_EQ(positionById(tested, "auto-inverter")->at("name"), "WR 10");
}

// The cable data holds the awkward cases: an id used twice, a cable that nothing refers to, a
// length of 0, and a collector cable id without a cable record.
Json park() {
    return parseJson(R"({
      "system": {"moduleCount": 1000, "modulePowerWp": 550},
      "battery": {"enabled": true, "usableKwh": 10.24},
      "groundPark": {"enabled": true, "collectorCableId": "c-col",
        "contract": {"kind": "market"},
        "market": {"storage": {"enabled": true, "usableKwh": 2000, "source": "Angebot"}},
        "blocks": [{"id": "b1", "name": "Block A", "model": "SG350", "units": 4, "source": "Liste", "acCableId": "c-ac"}],
        "stations": [{"id": "s1", "name": "Station 1", "model": "KS", "ratedKva": 2500, "source": "Q", "mvCableId": "c-mv"}]},
      "electricalDesign": {"cables": [
        {"id": "c-ac", "name": "AC 1", "length": 100, "allowance": 5, "material": "Al", "section": 240, "source": "S"},
        {"id": "c-other", "name": "Nicht verwiesen", "length": 50},
        {"id": "c-mv", "name": "MS 1", "length": 0},
        {"id": "c-ac", "name": "AC doppelt", "length": 10}]}})");
}

TEST(BillOfMaterials, ParkEquipmentFollowsTheModulesBeforeTheStorages) {
    const Json positions = buildBillOfMaterials(park(), emptyCatalog());
    const auto list = ids(positions);
    // Of the four cable records two positions remain. The doubled id gives one, the cable nobody
    // refers to gives none, and the collector id finds no record.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], "auto-module");
    // The id is derived from the block's own id, so renaming the block or changing its model
    // leaves the position's id as it was.
    EXPECT_EQ(list[1], "auto-park-inverter-" + sha256Hex("b1"));
    EXPECT_EQ(list[2], "auto-park-station-" + sha256Hex("s1"));
    EXPECT_EQ(list[3], "auto-park-cable-" + sha256Hex("c-ac"));
    EXPECT_EQ(list[4], "auto-park-cable-" + sha256Hex("c-mv"));
    EXPECT_EQ(list[5], "auto-park-storage");
    EXPECT_EQ(list[6], "auto-battery");
    EXPECT_EQ(positions[1]["name"], "Block A · SG350");
    EXPECT_EQ(positions[2]["notes"], "2500 kVA; Schaltanlage, Schutz und Zubehör separat. Q");
    // Length 100 with allowance 5 gives 105. This also shows that the first record with the id is
    // used, since the second has a length of 10.
    EXPECT_NEAR(positions[3]["quantity"].get<double>(), 105.0, 1e-9);
    EXPECT_EQ(positions[3]["notes"],
              "Trassen-/Kabellänge einschließlich Zuschlag. Al 240 mm²; Kabelaufbau und Ausführungsfreigabe separat. S");
    // A length of 0 counts as unknown: the cable stays on the list, with its quantity open.
    EXPECT_TRUE(positions[4]["quantity"].is_null());
    // The park has two storages that must not be merged: the 2000 kWh of the market part and the
    // general assumption of 10.24 kWh.
    EXPECT_EQ(positions[5]["name"], "Parkspeichersystem 2000 kWh");
    EXPECT_EQ(positions[6]["name"], "Speichermodell offen · 10,24 kWh");
    EXPECT_TRUE(positions[6]["quantity"].is_null());
    EXPECT_EQ(positions[6]["notes"], "Allgemeine Speicherannahme.");

    Json fixed = park();
    // The storage record stays enabled, so the contract kind alone makes the position disappear.
    fixed["groundPark"]["contract"]["kind"] = "fixed";
    EXPECT_EQ(positionById(buildBillOfMaterials(fixed, emptyCatalog()), "auto-park-storage"), nullptr);
}

TEST(BillOfMaterials, LongParkNamesAreCut) {
    Json project = park();
    // Block name, separator and model make 170 + 3 + 20 = 193 units, so the joined name is cut
    // although neither part is too long by itself.
    project["groundPark"]["blocks"][0]["name"] = std::string(170, 'x');
    project["groundPark"]["blocks"][0]["model"] = std::string(20, 'm');
    const Json positions = buildBillOfMaterials(project, emptyCatalog());
    const std::string name = positions[1]["name"].get<std::string>();
    EXPECT_EQ(utf16Length(name), 180u);
    EXPECT_NE(name.find(kTruncatedSuffix), std::string::npos);
}

TEST(BillOfMaterials, MountingTablesKeepTheSurfaceIndex) {
    Json project = rooftop();
    // The first surface has no table and gives no position, but the numbering does not close up:
    // "Süd" keeps index 1 in its id and shows as table 2, since names count from 1.
    project["roof"] = parseJson(R"({"surfaces": [
        {"name": "Nord", "table": null},
        {"name": "Süd", "table": {"columns": 4, "rows": 2}, "tableCount": 3},
        {"name": "Ost", "mounting": "eastWest", "table": {"columns": 5, "rows": 1}, "tableCount": 2}]})");
    const Json positions = buildBillOfMaterials(project, emptyCatalog());
    const Json& second = *positionById(positions, "auto-table-1");
    EXPECT_EQ(second["name"], "Modultisch 2 · 4 × 2 Module · einseitig");
    // The quantity counts tables, not modules: 3 tables, although 4 × 2 modules stand on each.
    EXPECT_EQ(second["quantity"], 3);
    EXPECT_EQ(second["notes"].get<std::string>().rfind("Süd: geometrisch geplante vollständige Tische.", 0), 0u);
    EXPECT_EQ(positionById(positions, "auto-table-2")->at("name"), "Modultisch 3 · 5 × 1 Module je Seite · paarweise");
    EXPECT_EQ(positionById(positions, "auto-table-0"), nullptr);
}

TEST(BillOfMaterials, ExtraRowsBecomeManualPositions) {
    Json project = rooftop();
    // The row carries a field the list does not know, to show that such fields are passed on.
    project["materialExtras"] = parseJson(R"([{"id": "x1", "kind": "accessory", "name": "Überspannungsschutz",
        "sku": "UE-1", "quantity": 2, "unit": "Stück", "notes": "vor Ort", "manufacturer": "Dehn", "extra": 7}])");
    const Json positions = buildBillOfMaterials(project, emptyCatalog());
    const Json& manual = positions.back();
    EXPECT_EQ(manual["id"], "x1");
    // The kind from the input moves to the category code, and the kind field then holds the German
    // label for display.
    EXPECT_EQ(manual["categoryCode"], "accessory");
    EXPECT_EQ(manual["kind"], "Zubehör");
    EXPECT_EQ(manual["origin"], "manual");
    EXPECT_EQ(manual["productId"], "");
    EXPECT_EQ(manual["manufacturer"], "Dehn");
    EXPECT_EQ(manual["extra"], 7);

    // The start "auto-" is reserved for generated positions. A row entered by hand that uses it is
    // refused, since it could collide with one of them. The row is complete otherwise, so the id
    // alone is the reason.
    project["materialExtras"][0]["id"] = "auto-x";
    EXPECT_EQ(sentenceOf([&] { buildBillOfMaterials(project, emptyCatalog()); }),
              "Materialname, Einheit und eindeutige Kennung erforderlich.");
}

}  // namespace
}  // namespace vantero
