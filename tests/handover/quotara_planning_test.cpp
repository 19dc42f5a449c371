/*
 * Checks the planning record handed to the quoting tool, built from small hand-written projects
 * and results whose figures can be followed by hand. Most tests go through build(), which returns
 * the planning, the material list and the data sheets together, and compare single fields or the
 * refusal sentence. The instant, the project id and the empty catalog are the same throughout, so
 * material lists computed in a test carry the same product keys as those inside the build. The
 * last tests call the naming of data sheets and the product id directly.
 */
#include "handover/quotara_planning.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "handover/handover_positions.hpp"
#include "support/format_failure.hpp"
#include "support/ggv_fixture.hpp"

namespace vantero {
namespace {

using testing_support::ggvUnit;
using testing_support::sentenceOf;

// Microseconds since the epoch: 1767225600 seconds is 2026-01-01T00:00:00Z.
constexpr std::int64_t kInstant = 1767225600LL * 1000000;

// Without catalog products the material list has to come from the project alone.
Json catalog() { return Json{{"products", Json::array()}}; }

// Module count and power must fit the result: 20 × 420 W = 8.4 kWp, the same as its kwp. The
// blanks in customerCity are deliberate input for the splitting of postal code and city.
Json project() {
    return parseJson(R"({"meta": {"projectNo": "P-1", "title": "Haus Berg", "customerName": "Berg",
        "customerStreet": "Weg 1", "customerCity": " 24103  Kiel "},
      "location": {"lat": 54.3, "lon": 10.1},
      "system": {"moduleCount": 20, "modulePowerWp": 420, "inverterKw": 8,
                 "surfaces": [{"name": "Süd", "kwp": 8.4, "tilt": 30, "azimuth": 0}]},
      "economics": {"fullFeedIn": false, "horizon": 20}, "battery": {"enabled": false},
      "consumption": {"ev": {"enabled": false}}})");
}

// The totals give round ratios: 1000 of 4000 kWh demand and 1000 of 8000 kWh generation.
// npvProject is a text here, so the record has to fall back to npv.
Json result() {
    return parseJson(R"({"kwp": 8.4, "year1": {"totals": {"pv": 8000, "load": 4000, "selfUse": 1000, "feed": 7000}},
      "results": {"mittel": {"econ": {"available": true, "npvProject": "x", "npv": 5400.5,
                                      "paybackYearProject": 12}}}})");
}

// An empty or blank manufacturer makes a row without a chosen product, which the data sheet test
// depends on.
Json extraRow(const std::string& id, const std::string& manufacturer, const std::string& kind = "other") {
    return {{"id", id}, {"kind", kind}, {"manufacturer", manufacturer}, {"name", "Teil " + id}, {"sku", "S-" + id},
            {"quantity", 1}, {"unit", "Stück"}, {"notes", ""}};
}

// Makes a distinct text of digest length for each number: 12 becomes 62 times "a" followed by
// "12".
std::string hex64(int n) {
    std::string digits = std::to_string(n);
    return std::string(64 - digits.size(), 'a') + digits;
}

// A data-sheet attachment bound to the product of the given list item.
Json datasheetFor(const Json& item, int n, const std::string& name = "blatt.pdf") {
    // The key is taken from the item as it is now. The number n decides id, path and checksum, so
    // two attachments with the same n stand for the same content.
    const Json product = buildOfferProductPosition(item, catalog());
    return {{"id", "att-" + std::to_string(n)},  {"name", name},   {"path", "/x/" + hex64(n)},
            {"category", "datasheet"},           {"sha256", hex64(n)}, {"size", 100},
            {"addedAt", "2026-01-01T00:00:00Z"}, {"notes", ""},
            {"productBindings", Json::array({{{"positionId", item["positionId"]}, {"productKey", product["productKey"]}}})}};
}

// Returns a reference into materials, so the list must outlive it. A missing id throws instead of
// returning a null that later lines would read from.
const Json& itemWithId(const Json& materials, const std::string& id) {
    for (const Json& item : materials["items"]) {
        if (item["positionId"] == id) return item;
    }
    throw std::runtime_error("no item " + id);
}

Json build(const Json& p, const Json& r = result(), const Json& kinds = Json::object()) {
    return buildQuotaraPlanning(catalog(), kInstant, p, "p1", r, kinds);
}

// Keeps the order of the issues, so an index into the codes is also an index into openIssues.
std::vector<std::string> issueCodes(const Json& planning) {
    std::vector<std::string> codes;
    for (const Json& issue : planning["openIssues"]) codes.push_back(issue["code"].get<std::string>());
    return codes;
}

// Walks through a plan without battery, charging or shared supply, then varies one input at a time
// to see what moves the revision and what removes the economics.
TEST(QuotaraPlanning, RecordOfAPlainSelfConsumptionPlan) {
    const Json triple = build(project());
    const Json& planning = triple["planning"];
    EXPECT_EQ(planning["format"], "vantero.quotara-planning");
    EXPECT_EQ(planning["identity"]["variantId"], "p1");
    EXPECT_EQ(planning["identity"]["revisionId"].get<std::string>().substr(0, 7), "sha256:");
    EXPECT_EQ(planning["site"]["postalCode"], "24103");
    EXPECT_EQ(planning["site"]["city"], "Kiel");
    EXPECT_EQ(planning["system"]["operationMode"], "self_consumption");
    // Unknown and none are kept apart: an inverter count that was never given is null, while a
    // battery that is switched off gives 0 kWh.
    EXPECT_EQ(planning["system"]["inverterCount"], nullptr);
    EXPECT_EQ(planning["system"]["storageUsableKwh"], 0);
    EXPECT_EQ(planning["system"]["wallboxCount"], 0);
    EXPECT_EQ(planning["ggv"], nullptr);
    EXPECT_EQ(planning["wallboxes"], Json::array());
    EXPECT_EQ(planning["assumptions"][1]["value"], "Keine Wallboxen");
    // 4000 kWh demand less 1000 kWh used from the roof leaves 3000. The ratios follow from the
    // same totals: 1000 / 4000 = 0.25 and 1000 / 8000 = 0.125.
    EXPECT_EQ(planning["energy"]["annualGridImportKwh"], 3000.0);
    EXPECT_EQ(planning["energy"]["autarkyRatio"], 0.25);
    EXPECT_EQ(planning["energy"]["selfConsumptionRatio"], 0.125);
    // Comes from npv, because npvProject holds no number.
    EXPECT_EQ(planning["economics"]["operatorNpvEur"], 5400.5);
    EXPECT_EQ(planning["economics"]["paybackYears"], 12);
    EXPECT_EQ(planning["products"].size(), triple["materials"]["items"].size());
    EXPECT_EQ(planning["offerLines"][0]["productId"], planning["products"][0]["id"]);
    EXPECT_EQ(triple["sheets"], Json::array());

    // The quoting tool keys the revision on the planning, not on earlier exports.
    Json exported = project();
    exported["quoteRoundtrip"] = {{"version", 1}, {"exports", Json::array()}, {"history", Json::array()}};
    // Recording an export in the project must leave the revision alone, otherwise each export
    // would make its own planning look outdated.
    EXPECT_EQ(build(exported)["planning"]["identity"]["revisionId"], planning["identity"]["revisionId"]);
    Json edited = project();
    edited["meta"]["title"] = "Haus Berg 2";
    // The counterpart: an edit to the content, even just to the title, has to give a new revision.
    EXPECT_NE(build(edited)["planning"]["identity"]["revisionId"], planning["identity"]["revisionId"]);

    Json unavailable = result();
    unavailable["results"]["mittel"]["econ"]["available"] = false;
    // The whole section becomes null, although the result still holds a net present value.
    EXPECT_EQ(build(project(), unavailable)["planning"]["economics"], nullptr);

    const Json input = project();
    // Compared after the build, to show that it does not write into the project passed in.
    const Json before = input;
    build(input);
    EXPECT_EQ(input, before);
}

TEST(QuotaraPlanning, RefusesUnknownOrMismatchedModuleCounts) {
    Json none = project();
    // A count of 0 is treated as unknown and refused, not exported as a plant without modules.
    none["system"]["moduleCount"] = 0;
    EXPECT_EQ(sentenceOf([&] { build(none); }),
              "Für Quotara ist eine bekannte Modulanzahl erforderlich. Dachbelegung übernehmen oder Modulanzahl "
              "ergänzen.");
    Json off = result();
    // The modules give 8.4 kWp. A difference of 0.002 is refused, while the 0.0009 tried below
    // passes, so small rounding differences are tolerated.
    off["kwp"] = 8.402;
    EXPECT_EQ(sentenceOf([&] { build(project(), off); }),
              "Modulanzahl, Modulleistung und Anlagenleistung passen nicht zusammen. Planung vor dem Export "
              "abgleichen.");
    off["kwp"] = 8.4009;
    EXPECT_EQ(sentenceOf([&] { build(project(), off); }), "");
}

// Module counts are derived from the power of each surface. The list is exported only if each
// count is whole and their sum fits the plant; otherwise it stays empty, and the build still
// succeeds.
TEST(QuotaraPlanning, SurfacesListEverySurfaceWithWholeCountsOrNone) {
    struct Case {
        const char* name;
        std::vector<double> kwp;
        double moduleCount;
        double plantKwp;
        std::vector<std::string> ids;
        std::vector<int> counts;
    };
    // With 400 W modules 4.0 kWp are 10 modules and 2.0 kWp are 5. In the second case the surfaces
    // give 25 against 26 in the plant; in the third 3.0 kWp would be 7.5 modules. The skipped
    // surface leaves a gap in the ids, because they follow the position in the project.
    const Case cases[] = {
        {"three surfaces", {4.0, 4.0, 2.0}, 25, 10.0, {"surface-1", "surface-2", "surface-3"}, {10, 10, 5}},
        {"sum differs from the plant", {4.0, 4.0, 2.0}, 26, 10.4, {}, {}},
        {"half a module", {4.0, 3.0, 3.0}, 25, 10.0, {}, {}},
        {"empty surface skipped", {4.0, 0.0, 6.0}, 25, 10.0, {"surface-1", "surface-3"}, {10, 15}},
    };
    for (const Case& c : cases) {
        Json p = project();
        p["system"]["modulePowerWp"] = 400;
        p["system"]["moduleCount"] = c.moduleCount;
        p["system"]["surfaces"] = Json::array();
        for (double kwp : c.kwp) p["system"]["surfaces"].push_back({{"name", "F"}, {"kwp", kwp}, {"tilt", 30}, {"azimuth", -90}});
        Json r = result();
        // Must equal moduleCount × 400 W, or the build would refuse the plan before it came to the
        // surfaces.
        r["kwp"] = c.plantKwp;
        const Json surfaces = build(p, r)["planning"]["surfaces"];
        // Stops before the loop indexes into a list that is shorter than expected.
        ASSERT_EQ(surfaces.size(), c.ids.size()) << c.name;
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(surfaces[i]["id"], c.ids[i]) << c.name;
            EXPECT_EQ(surfaces[i]["moduleCount"], c.counts[i]) << c.name;
            EXPECT_EQ(surfaces[i]["azimuthCompassDeg"], 90) << c.name;
        }
    }
}

// The planner counts from south with east negative, the compass from north: add 180 and wrap at
// 360. So −135 becomes 45, and both 180 and −180 become 0, never 360.
TEST(QuotaraPlanning, CompassAzimuth) {
    const std::pair<double, double> cases[] = {{-90, 90}, {0, 180}, {90, 270}, {180, 0}, {-180, 0}, {-135, 45}};
    for (const auto& [azimuth, compass] : cases) EXPECT_EQ(azimuthCompassDeg(azimuth), compass) << azimuth;
}

TEST(QuotaraPlanning, PostalCodeAndCitySplitting) {
    struct Case {
        const char* city;
        const char* postalCode;
        const char* rest;
    };
    // A postal code is split off only if it has five digits and a blank follows. Otherwise the
    // text stays whole as the city, so "2410 Kiel" loses nothing.
    const Case cases[] = {
        {"24103 Kiel", "24103", "Kiel"},
        {"Kiel", "", "Kiel"},
        {"2410 Kiel", "", "2410 Kiel"},
        {"24103Kiel", "", "24103Kiel"},
        {"  ", "", ""},
    };
    for (const Case& c : cases) {
        Json p = project();
        p["meta"]["customerCity"] = c.city;
        const Json site = build(p)["planning"]["site"];
        EXPECT_EQ(site["postalCode"], c.postalCode) << c.city;
        EXPECT_EQ(site["city"], c.rest) << c.city;
    }
}

// The unit that does not take part stands in the middle, so the position of a unit and the
// position of its result row differ from there on. Full feed-in is switched on as well, to show
// that the shared supply decides the operation mode.
Json sharedProject() {
    Json p = project();
    Json common = ggvUnit("u2", 500, false);
    common["name"] = "Allgemeinstrom";
    Json second = ggvUnit("u3", 2000);
    // 10000 km at 20 kWh per 100 km are 2000 kWh, half of it charged at home: 1000 kWh.
    second["ev"] = {{"enabled", true}, {"mode", "daytime"}, {"kmPerYear", 10000}, {"kwhPer100km", 20}, {"homeShare", 0.5}};
    p["ggv"] = {{"enabled", true}, {"inputMode", "units"}, {"allocation", "static"},
                {"units", Json::array({ggvUnit("u1", 3000), common, second})}};
    p["economics"]["fullFeedIn"] = true;
    return p;
}

Json sharedResult() {
    Json r = result();
    // Two rows for three units, as only participating units have one. The feed of 6500 differs
    // from the 7000 in the yearly totals, so a test can tell which of them was used.
    r["ggv"] = {{"rows", Json::array({{{"allocated", 700}}, {{"allocated", 300}}})},
                {"allocated", 1000},
                {"feed", 6500},
                {"financial", {{"available", true}, {"npvProject", 800}}}};
    return r;
}

// Follows each unit to its meter, its result row and the sums, then tries chosen meter kinds and
// incomplete results.
TEST(QuotaraPlanning, SharedSupplyMetersTakeTheRowsOfParticipatingUnits) {
    const Json planning = build(sharedProject(), sharedResult())["planning"];
    EXPECT_EQ(planning["system"]["operationMode"], "ggv");
    const Json& ggv = planning["ggv"];
    EXPECT_EQ(ggv["meterCount"], 3);
    EXPECT_EQ(ggv["participatingMeterCount"], 2);
    EXPECT_EQ(ggv["dwellingCount"], 2);
    EXPECT_EQ(ggv["allocationMode"], "static");
    const Json& meters = ggv["meters"];
    EXPECT_EQ(meters[0]["kind"], "dwelling");
    EXPECT_EQ(meters[1]["kind"], "common");
    // The common meter takes no part and gets 0 without using up a row; the 300 of the second row
    // goes to the third unit.
    EXPECT_EQ(meters[1]["allocatedPvKwh"], 0.0);
    EXPECT_EQ(meters[2]["allocatedPvKwh"], 300.0);
    EXPECT_EQ(meters[2]["evHomeDemandKwh"], 1000.0);
    // 2000 kWh household demand plus 1000 kWh home charging. Less the 300 kWh allocated, 2700
    // remain to be bought.
    EXPECT_EQ(meters[2]["totalDemandKwh"], 3000.0);
    EXPECT_EQ(meters[2]["gridImportKwh"], 2700.0);
    // 3000 + 500 + 3000 over the three meters. The common meter counts towards the demand although
    // it does not take part.
    EXPECT_EQ(planning["energy"]["annualDemandKwh"], 6500.0);
    EXPECT_EQ(planning["energy"]["annualPvUsedKwh"], 1000.0);
    // The feed of the shared supply, not the 7000 of the yearly totals. That it equals the demand
    // above is a coincidence of the numbers.
    EXPECT_EQ(planning["energy"]["annualFeedInKwh"], 6500.0);
    // Taken from the financial part of the shared supply, so the 5400.5 of the plain result must
    // not appear.
    EXPECT_EQ(planning["economics"]["operatorNpvEur"], 800.0);
    EXPECT_EQ(planning["wallboxes"].size(), 1u);
    EXPECT_FALSE(planning["wallboxes"][0].contains("name"));
    EXPECT_EQ(planning["assumptions"][1]["value"], "Separat erfasste Heimladung");

    struct Case {
        Json kinds;
        const char* kindOfFirst;
        const char* sentence;
    };
    // A kind outside the known ones and a value that is not a text are refused with the same
    // sentence.
    const Case cases[] = {
        {{{"u1", "charging"}}, "charging", ""},
        {{{"u1", "other"}}, "other", ""},
        {{{"u1", "garage"}}, "", "Zählerart ungültig."},
        {{{"u1", 3}}, "", "Zählerart ungültig."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] {
                      const Json chosen = build(sharedProject(), sharedResult(), c.kinds)["planning"];
                      // Reached only if the build succeeds, so the empty kindOfFirst of the
                      // refused cases is never compared.
                      EXPECT_EQ(chosen["ggv"]["meters"][0]["kind"], c.kindOfFirst);
                  }),
                  c.sentence)
            << c.kinds.dump();
    }

    Json shortRows = sharedResult();
    // One row is left for two participating units. This is refused, not filled up with zero.
    shortRows["ggv"]["rows"].erase(1);
    EXPECT_EQ(sentenceOf([&] { build(sharedProject(), shortRows); }),
              "Ergebnis der Gebäudeversorgung ist unvollständig. Planung neu berechnen.");
    EXPECT_EQ(sentenceOf([&] { build(sharedProject(), result()); }),
              "Ergebnis der Gebäudeversorgung ist unvollständig. Planung neu berechnen.");
}

// Uses more missing data sheets than are listed one by one, to see the cap, the issues before and
// after the details, and the one that depends on the roof.
TEST(QuotaraPlanning, OpenIssuesComeInTheirFixedOrder) {
    Json p = project();
    Json products = Json::array();
    // 200 missing products are more than the 190 detail issues expected below.
    for (int i = 0; i < 200; ++i) {
        products.push_back({{"status", "missing"}, {"name", "Modul"}, {"productKey", "k" + std::to_string(i)},
                            {"productId", ""}, {"reason", "fehlt"}, {"attachmentIds", Json::array()},
                            {"positionIds", Json::array()}});
    }
    const Json attached = {{"status", "attached"}, {"name", "Wechselrichter"}, {"productKey", "w"},
                           {"productId", ""},      {"reason", ""},           {"attachmentIds", Json::array()},
                           {"positionIds", Json::array()}};
    // Put between missing products, so a finished one does not just stand at the end of the list.
    products.insert(products.begin() + 1, attached);
    p["handoff"] = {{"datasheets", {{"selectionKey", hex64(1)}, {"checkedAt", "2026-01-01T00:00:00Z"},
                                    {"products", products}}}};
    const Json planning = build(p)["planning"];
    const std::vector<std::string> codes = issueCodes(planning);
    int details = 0;
    for (const std::string& code : codes) details += code.rfind("DATASHEET_DETAIL_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(details, 190);
    EXPECT_EQ(planning["openIssues"][1]["message"], "Modul: fehlt");
    EXPECT_EQ(codes.front(), "DATASHEETS_MISSING");
    // Guards the subtractions below: on an unsigned size a shorter list would wrap around.
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes[codes.size() - 4], "QUANTITIES_OPEN");
    EXPECT_EQ(codes[codes.size() - 3], "SCOPE_REVIEW");
    EXPECT_EQ(codes[codes.size() - 2], "CUSTOMER_ASSIGNMENT");
    EXPECT_EQ(codes.back(), "ROOF_LAYOUT_MISSING");
    const Json& scope = planning["openIssues"][codes.size() - 3];
    // The review issue names positions of the material list, not just a general text.
    EXPECT_EQ(scope["positionIds"].size(), 8u);
    EXPECT_EQ(scope["id"], scope["code"]);

    Json roofed = project();
    // An empty roof object is enough to drop the issue about the missing layout, so the customer
    // assignment moves to the end.
    roofed["roof"] = Json::object();
    const std::vector<std::string> plain = issueCodes(build(roofed)["planning"]);
    EXPECT_EQ(plain.back(), "CUSTOMER_ASSIGNMENT");
}

// Five attachments lead to two sheets: two share their content, one is bound to an outdated
// product key, and one belongs to a row without a manufacturer.
TEST(QuotaraPlanning, DatasheetsBindToTheCurrentProductStateOnly) {
    Json p = project();
    p["materialExtras"] = Json::array({extraRow("kabel", "Acme", "cable"), extraRow("halter", "Acme"),
                                       extraRow("frei", ""), extraRow("schraube", "  ")});
    // Built with the same catalog, id and instant as in build(), so the product keys match those
    // computed there.
    const Json materials = buildMaterialListWithExtras(p, catalog(), "p1", kInstant);
    const Json& kabel = itemWithId(materials, "kabel");
    const Json& halter = itemWithId(materials, "halter");
    Json stale = datasheetFor(kabel, 4);
    // A key from another product state: the position still exists, but the binding no longer
    // counts.
    stale["productBindings"][0]["productKey"] = hex64(99);
    Json noManufacturer = datasheetFor(itemWithId(materials, "schraube"), 5);
    // The upper-case extension has to pass as a PDF.
    Json both = datasheetFor(kabel, 1, "Blatt.PDF");
    both["id"] = "att-both";
    // One attachment bound to two products, which should give one sheet that lists both.
    both["productBindings"].push_back(datasheetFor(halter, 1)["productBindings"][0]);
    p["handoff"] = {{"attachments", Json::array({both, datasheetFor(halter, 1), datasheetFor(halter, 2), stale,
                                                 noManufacturer})}};

    const Json triple = build(p);
    const Json& planning = triple["planning"];
    // Attachments are merged by content. The first two have the same checksum, so the sheet keeps
    // "att-both", the first of them; the second sheet is the one with number 2.
    ASSERT_EQ(triple["sheets"].size(), 2u);
    const Json& shared = triple["sheets"][0];
    EXPECT_EQ(shared["documentId"], "datasheet-" + hex64(1));
    EXPECT_EQ(shared["productIds"],
              Json::array({offerProductId("kabel"), offerProductId("halter")}));
    EXPECT_EQ(shared["attachment"]["id"], "att-both");
    EXPECT_EQ(shared["title"], "Datenblatt Kabel und Zubehör");

    // Returns a copy, or null if no product belongs to the position; the expectations would then
    // fail.
    auto productOf = [&](const std::string& positionId) {
        for (const Json& product : planning["products"]) {
            if (product["id"] == offerProductId(positionId)) return product;
        }
        return Json();
    };
    EXPECT_EQ(productOf("halter")["datasheet"]["status"], "attached");
    EXPECT_EQ(productOf("halter")["datasheet"]["documentIds"],
              Json::array({"datasheet-" + hex64(1), "datasheet-" + hex64(2)}));
    EXPECT_EQ(productOf("frei")["datasheet"]["status"], "not_required");
    EXPECT_EQ(productOf("frei")["manufacturer"], nullptr);
    EXPECT_EQ(productOf("frei")["model"], nullptr);
    // A manufacturer made of blanks counts as none, just like an empty one.
    EXPECT_EQ(productOf("schraube")["selectionStatus"], "unselected");
    EXPECT_EQ(productOf("kabel")["model"], "Teil kabel");
    EXPECT_EQ(productOf("kabel")["manufacturerArticleNumber"], "S-kabel");

    // Points into planning, which stays alive until the end of the test. It stays null if the
    // issue is missing, and the assertion below stops before it is dereferenced.
    const Json* unassigned = nullptr;
    for (const Json& issue : planning["openIssues"]) {
        if (issue["code"] == "DATASHEETS_UNASSIGNED") unassigned = &issue;
    }
    ASSERT_NE(unassigned, nullptr);
    // The two are the stale binding and the sheet of the row without a manufacturer. They are
    // reported, not refused.
    EXPECT_EQ((*unassigned)["message"],
              "2 Datenblätter sind keinem aktuellen Produkt zugeordnet und werden nicht mitgegeben. Zuordnung unter "
              "Projektunterlagen prüfen.");

    Json image = p;
    // Only the name changes. This sheet is bound to current products and would go into the
    // package, so its type is refused.
    image["handoff"]["attachments"][0]["name"] = "blatt.png";
    EXPECT_EQ(sentenceOf([&] { build(image); }), "Produktdatenblätter für Quotara müssen PDFs sein.");
}

TEST(QuotaraPlanning, AtMostNineteenDistinctDatasheets) {
    // 19 is the last number accepted, 20 the first one refused.
    for (const int count : {19, 20}) {
        Json p = project();
        p["materialExtras"] = Json::array({extraRow("halter", "Acme")});
        const Json materials = buildMaterialListWithExtras(p, catalog(), "p1", kInstant);
        Json attachments = Json::array();
        for (int n = 0; n < count; ++n) attachments.push_back(datasheetFor(itemWithId(materials, "halter"), n));
        // The same content twice counts once.
        Json copy = attachments[0];
        // Another id with the same checksum. If attachments were counted instead of contents, the
        // 19 would already become 20.
        copy["id"] = "att-copy";
        attachments.push_back(copy);
        p["handoff"] = {{"attachments", attachments}};
        const std::string sentence = sentenceOf([&] {
            const Json triple = build(p);
            // These two expectations run only for 19 sheets; with 20 the build throws before them.
            EXPECT_EQ(triple["sheets"].size(), 19u);
            EXPECT_EQ(triple["sheets"][18]["path"], "datasheets/Datenblatt-Zubehoer-19.pdf");
        });
        EXPECT_EQ(sentence, count == 19 ? ""
                                        : "Für Quotara höchstens 19 unterschiedliche Datenblätter neben dem "
                                          "Kundenbericht auswählen.");
    }
}

// Sheets of one kind stand together, are sorted by document id and numbered only if there are
// several. A sheet for more than one kind joins their names and forms a kind of its own.
TEST(DatasheetSheets, TitlesNumberSameKindsAndJoinSharedOnes) {
    const Json products = Json::array({{{"id", "pm"}, {"category", "module"}},
                                       {{"id", "pi"}, {"category", "inverter"}},
                                       {{"id", "pa"}, {"category", "other"}},
                                       {{"id", "pw"}, {"category", "wallbox"}}});
    auto document = [](const std::string& id, Json productIds) {
        return Json{{"documentId", id}, {"attachment", {{"id", id}}}, {"productIds", std::move(productIds)}};
    };
    // The documents come unsorted on purpose. "datasheet-x" names the inverter first, yet its
    // title starts with the module, so the kinds have a fixed order. A product id that is not in
    // the list falls under accessories.
    const Json documents = Json::array({document("datasheet-c", {"pm"}), document("datasheet-x", {"pi", "pm"}),
                                        document("datasheet-a", {"pm"}), document("datasheet-b", {"pm"}),
                                        document("datasheet-z", {"pa"}), document("datasheet-y", {"unknown"}),
                                        document("datasheet-w", {"pw", "pa"})});
    const Json sheets = buildDatasheetSheets(documents, products);
    std::vector<std::pair<std::string, std::string>> got;
    // Comparing pairs of id and path checks the order, the grouping and the numbering in one step.
    for (const Json& sheet : sheets) got.emplace_back(sheet["documentId"], sheet["path"]);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"datasheet-a", "datasheets/Datenblatt-Modul-1.pdf"},
        {"datasheet-b", "datasheets/Datenblatt-Modul-2.pdf"},
        {"datasheet-c", "datasheets/Datenblatt-Modul-3.pdf"},
        {"datasheet-x", "datasheets/Datenblatt-Modul-und-Wechselrichter.pdf"},
        {"datasheet-y", "datasheets/Datenblatt-Zubehoer-1.pdf"},
        {"datasheet-z", "datasheets/Datenblatt-Zubehoer-2.pdf"},
        {"datasheet-w", "datasheets/Datenblatt-Wallbox-und-Zubehoer.pdf"},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(sheets[0]["title"], "Datenblatt Modul 1");
    // The title keeps the umlaut, while the path above spells it "oe".
    EXPECT_EQ(sheets[4]["title"], "Datenblatt Zubehör 1");
    EXPECT_EQ(sheets[0]["attachment"]["id"], "datasheet-a");

    // A single sheet of its kind gets no number, neither in the title nor in the path.
    const Json lone = buildDatasheetSheets(Json::array({document("datasheet-q", {"pa"})}), products);
    EXPECT_EQ(lone[0]["title"], "Datenblatt Zubehör");
    EXPECT_EQ(lone[0]["path"], "datasheets/Datenblatt-Zubehoer.pdf");
}

TEST(OfferProductId, FixedDigestOfThePositionIdAsJsonText) {
    // Reference: SHA-256 of the 26 bytes "\"quotara-wallbox-building\"" (Python hashlib).
    EXPECT_EQ(offerProductId("quotara-wallbox-building"), "product-7037615a7151be9dcd183dc5");
    // "product-" has 8 characters and 24 hex digits follow, so the id has 32 whatever the length
    // of the position id.
    EXPECT_EQ(offerProductId("auto-module").size(), 32u);
}

}  // namespace
}  // namespace vantero
