/*
 * Checks how the products of a plan are matched to manufacturer PDFs and how these become project
 * attachments. Plan and catalog give a list of products with their positions; the collection finds
 * a source for a product, takes the PDF from a cache folder or tries a download, and returns a
 * handoff section with attachments and one status row per product. The tests put that section back
 * into the project themselves, because the status text and a second run read it from there.
 * Downloads fail by design here, so a catalog PDF has to be cached before collecting.
 */
#include "catalog/product_datasheets.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "document/clock.hpp"
#include "document/json.hpp"
#include "exports/handoff_section.hpp"
#include "support/format_failure.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// The marker gives every sample its own SHA-256, on which the cache file name, the catalog
// evidence and the attachment id all depend.
std::string pdfBytes(const std::string& marker) { return "%PDF-1.7\n" + marker + "\n%%EOF\n"; }

// The URL stands both in the electrical source, before the bar, and in the evidence. The two have
// to agree for the article to have a usable data-sheet source. The hash is taken from the given
// bytes, so caching the same bytes makes the download unnecessary.
Json article(const std::string& id, const std::string& category, const std::string& pdf) {
    const std::string url = "https://hersteller.example.com/" + id + ".pdf";
    Json a = {{"id", id},
              {"sku", "SKU-" + id},
              {"name", "Modell " + id},
              {"manufacturer", "Hersteller"},
              {"category", category},
              {"electrical", {{"source", url + " | Rev. 2"}, {"wp", 430}}},
              {"provenance", {{"documentRevision", "2025-10"},
                              {"evidence", Json::array({{{"url", url}, {"sha256", sha256Hex(pdf)}}})}}}};
    return a;
}

// A rooftop plan with a catalog module, an adopted inverter and no storage.
struct Plan {
    Json project;
    Json catalog;
};

// The module is referred to by its id, while the inverter is stored as a full copy. A test that
// alters the catalog inverter must therefore renew the copy in the project too, or the plan keeps
// the old values.
Plan plan() {
    Plan p;
    p.catalog = {{"products", Json::array({article("mod", "module", pdfBytes("modul")),
                                           article("inv", "inverter", pdfBytes("wr"))})}};
    p.project = parseJson(R"({"meta": {"projectNo": "", "title": "", "customerName": "", "customerStreet": "", "customerCity": ""}, "system": {"moduleCount": 20, "modulePowerWp": 430}, "battery": {"enabled": false},
                               "planner": {"moduleId": "mod"}})");
    Json inverter = p.catalog["products"][1];
    p.project["electrical"] = {{"selected", {{"units", 1}, {"inverter", inverter}}}};
    return p;
}

class DatasheetCollectionTest : public ::testing::Test {
protected:
    test::TempDir dir;
    // Atomic, so the count also holds if the factory is called from another thread than the
    // test's.
    std::atomic<int> requests{0};
    // 1767225600 seconds is 2026-01-01T00:00:00Z, given in microseconds. The rerun test relies on
    // this start when it expects 01:00 after one hour.
    FixedClock clock{1767225600LL * 1000000};
    ScopedClock scoped{clock};

    DatasheetDownloader downloader() {
        DatasheetDownloader d;
        // Must be the same folder that cache() writes to, otherwise every lookup would miss.
        d.cacheFolder = dir.path() / "product-datasheets";
        // No network here: every PDF is in the cache.
        d.clientFactory = [this]() -> std::unique_ptr<DatasheetHttpClient> {
            // Counted before the throw, so an attempt that fails is still seen by the tests.
            ++requests;
            throw std::runtime_error("kein Netz im Test");
        };
        return d;
    }
    void cache(const std::string& bytes) {
        std::filesystem::create_directories(dir.path() / "product-datasheets");
        // Files are named after the SHA-256 of their content, which lets the collection find a PDF
        // by the hash in the catalog without knowing its URL.
        test::writeBytes((dir.path() / "product-datasheets" / (sha256Hex(bytes) + ".pdf")).string(), bytes);
    }
    // Returns the new handoff section and leaves the plan unchanged. To test a later state, the
    // caller stores the result under project["handoff"].
    Json collect(const Plan& p) {
        return collectProductDatasheets(downloader(), p.project, p.catalog, [this](const std::string& t) {
            progress.push_back(t);
        });
    }
    // Grows over all calls of collect() within a test; the tests that compare it collect once.
    std::vector<std::string> progress;
};

// A plan with no module, inverter or storage to document is a valid state, not an error. A free
// material item without an article does not ask for a data sheet either.
TEST(DatasheetProducts, PlanWithoutDeviceAndOfferItemsHasNoEntries) {
    Json project = parseJson(R"({"meta": {"projectNo": "", "title": "", "customerName": "", "customerStreet": "", "customerCity": ""}, "groundPark": {"enabled": true}, "battery": {"enabled": false},
        "materialExtras": [{"id": "x", "kind": "other", "name": "Kleinteile", "sku": "", "quantity": 1,
                            "unit": "Stück", "notes": ""}]})");
    const Json catalog = {{"products", Json::array()}};
    EXPECT_TRUE(listDatasheetProducts(project, catalog).empty());
    Json section = readHandoffSection(project);
    // The key ties the record to the present selection. With any other key the record would be
    // treated as outdated and the count below would not appear.
    section["datasheets"] = {{"selectionKey", datasheetSelectionKey(project, catalog)},
                             {"checkedAt", "2026-01-01T00:00:00.000Z"},
                             {"products", Json::array()}};
    project["handoff"] = section;
    EXPECT_EQ(describeDatasheetStatus(currentDatasheetSelection(project, catalog)),
              "0 von 0 Produkten mit Datenblatt · 0 offen");
    // No record at all reads differently from an empty one: the first announces the automatic
    // step, the second reports 0 of 0.
    EXPECT_EQ(describeDatasheetStatus(std::nullopt), "Datenblätter werden beim Export automatisch ergänzt.");
}

TEST(DatasheetProducts, CatalogArticlesAndPositionProducts) {
    Plan p = plan();
    Json entries = listDatasheetProducts(p.project, p.catalog);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["key"], datasheetProductKey(p.catalog["products"][0]));
    EXPECT_EQ(entries[0]["bindings"][0]["positionId"], "auto-module");
    EXPECT_TRUE(entries[0]["selected"].get<bool>());
    EXPECT_EQ(entries[1]["key"], datasheetProductKey(p.catalog["products"][1]));

    // Adopted design values that differ from the article: a position
    // product of its own, without catalog source.
    Json changed = p.catalog["products"][0];
    // 440 instead of 430 Wp is enough to make the adopted module differ from the catalog article.
    changed["electrical"]["wp"] = 440;
    p.project["electrical"]["module"] = changed;
    entries = listDatasheetProducts(p.project, p.catalog);
    EXPECT_NE(entries[0]["key"], datasheetProductKey(p.catalog["products"][0]));
    EXPECT_EQ(entries[0]["product"]["id"], "mod");
    // Without the electrical block there is no source URL, so the article's PDF is not offered for
    // values it does not describe.
    EXPECT_FALSE(entries[0]["product"].contains("electrical"));
    EXPECT_FALSE(findCatalogDatasheetSource(entries[0]["product"]).has_value());
}

TEST(DatasheetProducts, UnselectedModuleAndSharedProductOfTwoPositions) {
    Plan p = plan();
    // Without a chosen module the row stays, marked as not selected, and takes its 430 Wp from the
    // system data of the plan.
    p.project["planner"].erase("moduleId");
    // One integrated device as inverter and storage: two positions, one row.
    p.project["battery"] = {{"enabled", true}, {"usableKwh", 10}};
    // The storage points at the inverter article. Both positions lead to the same product key, so
    // their bindings gather in one row.
    p.project["batterySelection"] = {{"batteryId", "inv"}};
    const Json entries = listDatasheetProducts(p.project, p.catalog);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0]["selected"].get<bool>());
    EXPECT_EQ(entries[0]["name"], "Modulmodell offen · 430 Wp");
    ASSERT_EQ(entries[1]["bindings"].size(), 2u);
    EXPECT_EQ(entries[1]["bindings"][0]["positionId"], "auto-inverter");
    EXPECT_EQ(entries[1]["bindings"][1]["positionId"], "auto-battery");
}

TEST(DatasheetProducts, OfferItemsOnlyAddWhatTheListLacks) {
    Plan p = plan();
    // Same article as the planned module, with a quantity added. It must neither open a second row
    // nor add a binding, which shows that the quantity does not make it another product.
    Json copy = p.catalog["products"][0];
    copy["quantity"] = 20;
    Json unused = article("bat", "battery", pdfBytes("bat"));
    // A quantity of 0 keeps the item out of the list, although its article has a usable source.
    unused["quantity"] = 0;
    Json extra = article("wb", "other", pdfBytes("wb"));
    extra["quantity"] = 1;
    p.project["offerItems"] = Json::array({copy, unused, extra});
    const Json entries = listDatasheetProducts(p.project, p.catalog);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["bindings"].size(), 1u);
    const std::string key = datasheetProductKey(extra);
    EXPECT_EQ(entries[2]["key"], key);
    // An offer item has no planned position, so its position id is built from the product key.
    EXPECT_EQ(entries[2]["bindings"][0]["positionId"], "catalog-" + key);
}

TEST(DatasheetSource, QualifyingEvidenceAndSources) {
    const std::string sha(64, 'a');
    // Leading blanks and the text after the bar must not count as part of the URL. The element
    // goes into provenance.sources, while the other tests use provenance.evidence, so both lists
    // are covered.
    auto withElement = [&](const std::string& url, const Json& element) {
        Json a = {{"electrical", {{"source", "  " + url + " |Rev"}}}, {"provenance", {{"sources", Json::array({element})}}}};
        return a;
    };
    struct Case {
        const char* name;
        std::string url;
        Json element;
        bool found;
    };
    const std::string u = "https://h.example.com/blatt.PDF";
    // A source needs https, a lower-case hash and exactly the URL of the electrical block; even an
    // added "?x" breaks the match. It must also be recognizable as a PDF, by the ending of the URL
    // in either case, by the file name or by listed PDF pages.
    const Case cases[] = {
        {"upper-case .PDF", u, {{"url", u}, {"sha256", sha}}, true},
        {"upper-case hash", u, {{"url", u}, {"sha256", std::string(64, 'A')}}, false},
        {"http", "http://h.example.com/a.pdf", {{"url", "http://h.example.com/a.pdf"}, {"sha256", sha}}, false},
        {"other url", u, {{"url", u + "?x"}, {"sha256", sha}}, false},
        {"file names the pdf", "https://h.example.com/get?id=1",
         {{"url", "https://h.example.com/get?id=1"}, {"sha256", sha}, {"file", "Blatt.pdf"}}, true},
        {"pdf pages", "https://h.example.com/get", {{"url", "https://h.example.com/get"}, {"sha256", sha},
                                                    {"pdfPages", Json::array({1})}}, true},
        {"no pdf", "https://h.example.com/get", {{"url", "https://h.example.com/get"}, {"sha256", sha}}, false},
    };
    for (const Case& c : cases) {
        const auto source = findCatalogDatasheetSource(withElement(c.url, c.element));
        EXPECT_EQ(source.has_value(), c.found) << c.name;
        if (source) {
            EXPECT_EQ((*source)["url"], c.url) << c.name;
            // An element without a revision gives an empty text, not a missing key.
            EXPECT_EQ((*source)["revision"], "") << c.name;
        }
    }
}

TEST_F(DatasheetCollectionTest, CachedPdfsAreAttachedWithoutARequest) {
    const Plan p = plan();
    cache(pdfBytes("modul"));
    cache(pdfBytes("wr"));
    const Json section = collect(p);
    // Zero means that the client factory was not even called, so a plan with a filled cache can be
    // exported offline.
    EXPECT_EQ(requests.load(), 0);
    const Json& rows = section["datasheets"]["products"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["status"], "attached");
    EXPECT_EQ(rows[0]["reason"], "Original-PDF mit Katalog-Prüfsumme abgeglichen.");
    const Json& a = section["attachments"][0];
    // The id comes from the content, so the same PDF has the same id in a later run.
    EXPECT_EQ(a["id"], "datasheet-" + sha256Hex(pdfBytes("modul")));
    EXPECT_EQ(a["name"], "Modell mod.pdf");
    EXPECT_EQ(a["managedBy"], "product-datasheets-v1");
    EXPECT_EQ(a["documentRevision"], "2025-10");
    EXPECT_EQ(rows[0]["attachmentIds"][0], a["id"]);
    EXPECT_EQ(progress, (std::vector<std::string>{"Datenblätter laden und prüfen: 1/2",
                                                  "Datenblätter laden und prüfen: 2/2"}));
    Json project = p.project;
    project["handoff"] = section;
    EXPECT_EQ(describeDatasheetStatus(currentDatasheetSelection(project, p.catalog)),
              "2 von 2 Produkten mit Datenblatt · 0 offen");
    // Another model name: the record no longer belongs to the plan.
    Json catalog = p.catalog;
    // The name is part of what the selection key covers. After the change the stored record is
    // ignored, and the sheets have to be collected again.
    catalog["products"][0]["name"] = "Modell neu";
    EXPECT_FALSE(currentDatasheetSelection(project, catalog).has_value());
}

TEST_F(DatasheetCollectionTest, OneSharedPdfGivesOneAttachmentForBothProducts) {
    Plan p = plan();
    const std::string shared = pdfBytes("gemeinsam");
    p.catalog = {{"products", Json::array({article("mod", "module", shared), article("inv", "inverter", shared)})}};
    // The evidence copied in the next line names mod.pdf. The source must name the same URL, or
    // the inverter would have no usable PDF source.
    p.catalog["products"][1]["electrical"]["source"] = "https://hersteller.example.com/mod.pdf";
    p.catalog["products"][1]["provenance"] = p.catalog["products"][0]["provenance"];
    p.project["electrical"]["selected"]["inverter"] = p.catalog["products"][1];
    cache(shared);
    const Json section = collect(p);
    ASSERT_EQ(section["attachments"].size(), 1u);
    const Json& a = section["attachments"][0];
    EXPECT_EQ(a["productBindings"].size(), 2u);
    EXPECT_EQ(a["catalogProductKeys"].size(), 2u);
    // Progress counts PDFs, not products: two products with one shared file give a single message.
    EXPECT_EQ(progress.size(), 1u);
}

TEST_F(DatasheetCollectionTest, FailedFetchesAndMissingSourcesStayMissing) {
    Plan p = plan();
    // An upper-case hash does not qualify as evidence, so the inverter has no source and no
    // download is tried for it.
    p.catalog["products"][1]["provenance"]["evidence"][0]["sha256"] = std::string(64, 'A');
    p.project["electrical"]["selected"]["inverter"] = p.catalog["products"][1];
    // Held by value because collect() returns a temporary; a reference into it would dangle after
    // this line.
    const Json rows = collect(p)["datasheets"]["products"];
    EXPECT_EQ(rows[0]["status"], "missing");
    EXPECT_EQ(rows[0]["reason"], "Herstellerdownload nicht möglich. Internetverbindung prüfen und erneut versuchen.");
    // The one request belongs to the module. It is not repeated after the failure, and the error
    // becomes a reason in the row instead of ending the collection.
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(rows[1]["reason"],
              "Keine geprüfte PDF-Quelle im Katalog. Passendes Datenblatt unter Projektunterlagen zuordnen.");
}

// The number makes id and hash unique, so the entries cannot be merged as duplicates. The file
// does not exist, yet the entry still counts towards the project limit.
Json userAttachment(int n) {
    return {{"id", "user-" + std::to_string(n)}, {"name", "Foto.jpg"}, {"path", "/nicht/da.jpg"}, {"category", "photo"},
            {"sha256", sha256Hex(std::to_string(n))}, {"size", 100}, {"addedAt", "2026-01-01T00:00:00Z"}};
}

TEST_F(DatasheetCollectionTest, ProjectLimitStopsTheSecondNewSheet) {
    Plan p = plan();
    Json attachments = Json::array();
    // 49 entries leave room for one more. The module sheet becomes number 50 and the inverter
    // sheet is turned away. At 100 bytes per entry the size limit is far off, so the count
    // decides.
    for (int i = 0; i < 49; ++i) attachments.push_back(userAttachment(i));
    p.project["handoff"] = {{"attachments", attachments}};
    cache(pdfBytes("modul"));
    cache(pdfBytes("wr"));
    const Json section = collect(p);
    EXPECT_EQ(section["attachments"].size(), 50u);
    EXPECT_EQ(section["datasheets"]["products"][0]["status"], "attached");
    EXPECT_EQ(section["datasheets"]["products"][1]["reason"], "Projektgrenze von 50 Unterlagen bzw. 100 MB erreicht.");
}

TEST_F(DatasheetCollectionTest, ManualAttachmentsAreCheckedAndKept) {
    Plan p = plan();
    const std::string manual = pdfBytes("eigenes");
    const std::string file = dir.file("eigen.pdf");
    test::writeBytes(file, manual);
    const std::string moduleKey = datasheetProductKey(p.catalog["products"][0]);
    const Json entries = listDatasheetProducts(p.project, p.catalog);
    // Bound to the module's position. The catalog PDF of the module is not cached, so an accepted
    // row can come from this file alone.
    Json own = {{"id", "eigen"}, {"name", "eigen.pdf"}, {"path", file}, {"category", "datasheet"},
                {"sha256", sha256Hex(manual)}, {"size", manual.size()}, {"addedAt", "2026-01-01T00:00:00Z"},
                {"productBindings", Json::array({entries[0]["bindings"][0]})}};
    p.project["handoff"] = {{"attachments", Json::array({own})}};
    cache(pdfBytes("wr"));
    Json section = collect(p);
    // Compared as a whole: the collection may read a manual attachment but must not rewrite its
    // fields or take it over as its own.
    EXPECT_EQ(section["attachments"][0], own);
    EXPECT_EQ(section["datasheets"]["products"][0]["reason"], "Manuell zugeordnetes PDF geprüft.");
    EXPECT_EQ(section["datasheets"]["products"][0]["attachmentIds"], Json::array({"eigen"}));

    // Same path, other content: the stored hash no longer fits. The project still holds the
    // original entry, so the second run has to read the file again to notice this.
    test::writeBytes(file, pdfBytes("verändert"));
    section = collect(p);
    EXPECT_EQ(section["datasheets"]["products"][0]["reason"],
              "Manuell zugeordnetes PDF fehlt oder wurde verändert. Projektunterlage neu zuordnen.");
    EXPECT_EQ(section["datasheets"]["products"][0]["status"], "missing");
}

TEST_F(DatasheetCollectionTest, RerunKeepsAddedAtAndRenewsCheckedAt) {
    Plan p = plan();
    cache(pdfBytes("modul"));
    cache(pdfBytes("wr"));
    const Json first = collect(p);
    // The second run finds its own attachments in the project. Without this line it would build
    // them anew and addedAt would move on by an hour.
    p.project["handoff"] = first;
    clock.advanceMicros(3600LL * 1000000);
    const Json second = collect(p);
    // Equality of the whole list includes addedAt, so an unchanged PDF leaves the attachments as
    // they were. The check time alone moves, from 00:00 to 01:00.
    EXPECT_EQ(second["attachments"], first["attachments"]);
    EXPECT_NE(second["datasheets"]["checkedAt"], first["datasheets"]["checkedAt"]);
    EXPECT_EQ(second["datasheets"]["checkedAt"], "2026-01-01T01:00:00.000Z");
}

}  // namespace
}  // namespace vantero
