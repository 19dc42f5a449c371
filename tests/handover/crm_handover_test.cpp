// The CRM take-over and the document package: id rule, load request, new
// project, folder search, upload entries, data-sheet files and the upload
// against the HTTPS stand-in on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>

#include "catalog/datasheet_policy.hpp"
#include "catalog/product_datasheets.hpp"
#include "document/base64.hpp"
#include "handover/api_test_server.hpp"
#include "handover/crm_documents.hpp"
#include "handover/crm_project.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Follows a CRM folder from its id to a project document, and from there to the files sent back.
// The id is checked first; the folder answer and a customer record are then merged into a new
// project. In the other direction, a name and size rule decides whether an upload entry is built,
// and a selection tied to project and catalogue decides which data sheets are read from disk.
// Refusals are compared by their message, so a changed text or a changed order of checks shows up
// here.
const std::string kFolderId = "0123456789abcdef01234567";

// Turns an exception into its text, so that one comparison covers both outcomes: an empty result
// means that nothing was thrown. Types not derived from std::exception are not caught here and end
// the test.
std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(CrmProjectId, OnlyTwentyFourLowerCaseHexDigitsPass) {
    struct Case {
        const char* name;
        // Held as Json rather than as text, so that a number and a null can go through the same
        // check as the strings.
        Json id;
        bool valid;
    };
    const Case cases[] = {
        {"24 lower-case digits", kFolderId, true},
        {"upper-case digit", "0123456789ABCDEF01234567", false},
        {"23 digits", "0123456789abcdef0123456", false},
        {"25 digits", "0123456789abcdef012345678", false},
        {"letter beyond f", "0123456789abcdef0123456g", false},
        {"trailing blank", "0123456789abcdef0123456 ", false},
        {"number", 12345, false},
        {"null", Json(), false},
    };
    for (const Case& c : cases) {
        // Wrong type, wrong length and wrong digits share one message; the row's name in the
        // output tells which case failed.
        EXPECT_EQ(failure([&] { checkCrmProjectId(c.id); }), c.valid ? "" : kCrmProjectIdRefused) << c.name;
    }
}

class CrmLoad : public test::JsonApiClientTest {};

TEST_F(CrmLoad, RefusedIdSendsNothingAndAGoodOneIsPosted) {
    auto c = signedInClient();
    // Counted once the client is signed in, so that only a request from loadCrmProject can change
    // the number.
    const std::size_t before = seen().size();
    // The digits are those of kFolderId with the letters in upper case. The id is not folded to
    // lower case but refused, before a request goes out.
    EXPECT_EQ(failure([&] { loadCrmProject(*c, "0123456789ABCDEF01234567"); }), kCrmProjectIdRefused);
    EXPECT_EQ(seen().size(), before);
    respondWith(200, R"({"project":{"id":"0123456789abcdef01234567"}})");
    const Json answer = loadCrmProject(*c, kFolderId);
    EXPECT_EQ(answer["project"]["id"], kFolderId);
    const test::Seen last = seen().back();
    EXPECT_EQ(last.method, "POST");
    EXPECT_EQ(last.path, "/base/api/projects/load");
    // The whole body is compared, so an additional field would fail here as well.
    EXPECT_EQ(parseJson(last.body), (Json{{"projectId", kFolderId}}));
    EXPECT_EQ(last.authorization, "Bearer tok-1");
}

class CrmTakeOver : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
    }
    // The base address given here is expected unchanged in the project's crm part; it is passed in
    // and does not come from the answer.
    Json build(const Json& answer, const Json& customer) {
        return buildProjectFromCrm(controller->documents(), "https://crm.example.de/a", answer, customer);
    }
    // The id matches the customerId in answer(), which buildProjectFromCrm insists on. The address
    // here is the one used when the folder has no site.
    const Json customer = {{"id", "k-7"}, {"name", "Anna Müller"}, {"street", "Kundenweg 1"}, {"zip", "50667"},
                           {"city", "Köln"}};
    // A null site leaves the key out altogether instead of storing a null, which gives the case of
    // a folder without a site.
    Json answer(const Json& site) const {
        Json a = {{"project", {{"id", kFolderId}, {"customerId", "k-7"}, {"number", "P-2026-17"}, {"title", "Dach Süd"}}}};
        if (!site.is_null()) a["site"] = site;
        return a;
    }
};

TEST_F(CrmTakeOver, MetaAndRecordFromTheFolderItsSiteAndCustomer) {
    struct Case {
        const char* name;
        Json site;
        const char* street;
        const char* city;
    };
    const Case cases[] = {
        {"site with postcode and city", {{"street", "Baustelle 3"}, {"zip", "53111"}, {"city", "Bonn"}}, "Baustelle 3",
         "53111 Bonn"},
        {"site with empty postcode", {{"street", "Baustelle 3"}, {"zip", ""}, {"city", "Bonn"}}, "Baustelle 3", "Bonn"},
        {"site with postcode only", {{"zip", "53111"}}, "", "53111"},
        {"no site: the customer's address", Json(), "Kundenweg 1", "50667 Köln"},
    };
    // Postcode and city are joined by a blank only if both have text: "53111" and "Bonn" give
    // "53111 Bonn", an empty postcode gives "Bonn", a lone postcode "53111". A site replaces the
    // customer's address as a whole: the one without a street yields an empty street, not
    // "Kundenweg 1".
    for (const Case& c : cases) {
        const Json project = build(answer(c.site), customer);
        const Json& meta = project["meta"];
        EXPECT_EQ(meta["customerName"], "Anna Müller") << c.name;
        EXPECT_EQ(meta["customerStreet"], c.street) << c.name;
        EXPECT_EQ(meta["customerCity"], c.city) << c.name;
        EXPECT_EQ(meta["projectNo"], "P-2026-17") << c.name;
        EXPECT_EQ(meta["title"], "Dach Süd") << c.name;
        EXPECT_EQ(project["crm"], (Json{{"baseUrl", "https://crm.example.de/a"},
                                        {"projectId", kFolderId},
                                        {"customerId", "k-7"},
                                        {"number", "P-2026-17"}}))
            << c.name;
        // Neither the answer nor the customer holds an installation type, so the value comes from
        // the new project document.
        EXPECT_EQ(project["system"]["installationType"], "rooftop") << c.name;
    }
    Json bare = answer(Json());
    // Number and title are optional in the folder: when absent they become empty strings in the
    // project, not nulls or an error.
    bare["project"].erase("number");
    bare["project"].erase("title");
    const Json project = build(bare, customer);
    EXPECT_EQ(project["meta"]["projectNo"], "");
    EXPECT_EQ(project["meta"]["title"], "");
    EXPECT_EQ(project["crm"]["number"], "");
}

TEST_F(CrmTakeOver, RefusalsOfTheLoadedFolder) {
    Json otherCustomer = answer(Json());
    // The folder now names k-8 while the customer record passed in is still k-7.
    otherCustomer["project"]["customerId"] = "k-8";
    EXPECT_EQ(failure([&] { build(otherCustomer, customer); }), kCrmCustomerMismatch);
    Json badId = answer(Json());
    // One digit short. The id is checked again while the project is built, independent of the
    // check made before loading.
    badId["project"]["id"] = "0123456789abcdef0123456";
    EXPECT_EQ(failure([&] { build(badId, customer); }), kCrmProjectIdRefused);
    // The project is a plain string here, so there is no id to read; this must end in the id
    // message and not in a JSON type error.
    EXPECT_EQ(failure([&] { build(Json{{"project", "x"}}, customer); }), kCrmProjectIdRefused);
    // A customer record without a text name is refused for that, not for
    // the project field it would have filled.
    for (const Json& name : {Json(), Json(17), Json::array({"Anna"})}) {
        Json nameless = customer;
        // Json() in the list stands for a missing key and is therefore erased; 17 and the array
        // stay in place as values of the wrong type.
        if (name.is_null()) nameless.erase("name");
        else nameless["name"] = name;
        EXPECT_EQ(failure([&] { build(answer(Json()), nameless); }), kCrmCustomerNameMissing) << writeJson(name);
    }
    Json unnamed = customer;
    // Empty text is still text: it is accepted and carried over, unlike a missing name.
    unnamed["name"] = "";
    EXPECT_EQ(build(answer(Json()), unnamed)["meta"]["customerName"], "");

    const Json state = {{"projects", Json::array()}, {"customers", Json::array({customer})}};
    // The customer is looked up by the folder's customerId. k-7 is in the list and found; k-8 is
    // not and gives a message of its own, different from the mismatch above.
    EXPECT_EQ(findCrmCustomer(state, answer(Json()))["name"], "Anna Müller");
    EXPECT_EQ(failure([&] { findCrmCustomer(state, otherCustomer); }), kCrmCustomerUnavailable);
}

TEST(CrmFolderSearch, LowerCaseMatchOverNumberTitleAndCustomer) {
    const Json entry = {{"id", kFolderId}, {"number", "P-17"}, {"title", "Dach Süd"}, {"customerName", "müller"}};
    struct Case {
        const char* search;
        bool listed;
    };
    // Number, title and customer are searched as one text in that order, parted by blanks, which
    // is why "p-17 dach" and "süd müller" match across fields. Case is ignored for umlauts too,
    // but "mueller" is not taken for "müller".
    const Case cases[] = {{"", true},        {"MÜLLER", true},      {"ÜLL", true},  {"p-17 dach", true},
                          {"süd müller", true}, {"dach süd m", true}, {"mueller", false}, {"p-18", false}};
    for (const Case& c : cases) EXPECT_EQ(crmProjectListed(entry, c.search), c.listed) << c.search;
    // An entry with nothing but an id must not throw, and an empty search lists it.
    EXPECT_TRUE(crmProjectListed(Json{{"id", kFolderId}}, ""));
    EXPECT_EQ(crmProjectHeading(entry), "P-17 · Dach Süd");
    EXPECT_EQ(crmCustomerName(Json{{"customerName", Json()}}), "");
}

TEST(CrmUploadEntry, NameRuleThenSizeRule) {
    const Json entry = buildCrmUploadEntry("Vantero-abc_1.2-Planung.txt", "Hallo");
    // The size counts the raw bytes, 5 for "Hallo", and not the 8 characters of the Base64 text.
    // The hash is taken over the raw bytes as well.
    EXPECT_EQ(entry, (Json{{"name", "Vantero-abc_1.2-Planung.txt"},
                           {"content", "SGFsbG8="},
                           {"sha256", sha256Hex("Hallo")},
                           {"size", 5}}));
    // "..pdf" passes because a dot is left in front of the extension, whereas ".pdf" below has
    // nothing there and is refused.
    for (const char* name : {"a.pdf", "x.csv", "..pdf"}) EXPECT_EQ(failure([&] { buildCrmUploadEntry(name, "x"); }), "");
    for (const char* name : {"a.PDF", ".pdf", "a.pdfx", "a.exe", "../a.pdf", "a b.pdf", "ä.txt", "a/b.txt", ""}) {
        EXPECT_EQ(failure([&] { buildCrmUploadEntry(name, "x"); }), kCrmFileNameRefused) << name;
    }
    // The name is checked before the size.
    EXPECT_EQ(failure([&] { buildCrmUploadEntry("a.exe", ""); }), kCrmFileNameRefused);
    // Empty content breaks the size rule too and gets the same text as a file that is too large.
    EXPECT_EQ(failure([&] { buildCrmUploadEntry("leer.txt", ""); }), "leer.txt: CRM unterstützt höchstens 6 MB je Datei.");
    // The limit is decimal: 6,000,000 bytes still pass, 6,000,001 do not.
    const std::string limit(6000000, 'x');
    EXPECT_EQ(buildCrmUploadEntry("grenze.pdf", limit)["size"], 6000000);
    EXPECT_EQ(failure([&] { buildCrmUploadEntry("gross.pdf", limit + "x"); }),
              "gross.pdf: CRM unterstützt höchstens 6 MB je Datei.");
}

TEST(CrmDatasheetText, StatusLineThenOneBlockPerProduct) {
    const Json selection = {
        {"products",
         Json::array({{{"status", "attached"}, {"name", "Modul A"}, {"reason", "Herstellerdatenblatt geprüft."}},
                      {{"status", "missing"}, {"name", "WR B"}, {"reason", "Keine Quelle im Katalog."}}})}};
    // One attached product out of two gives "1 von 2" and "1 offen". The text is compared whole,
    // so the blank lines between the blocks count as well.
    EXPECT_EQ(describeDatasheetsText(selection),
              "Produktdatenblätter zur Planung\n\n1 von 2 Produkten mit Datenblatt · 1 offen\n\n"
              "BEIGEFÜGT: Modul A\nHerstellerdatenblatt geprüft.\n\nOFFEN: WR B\nKeine Quelle im Katalog.\n\n"
              "Die Zuordnung gilt für die gewählten Produktmodelle. Sie ersetzt keine technische Produktfreigabe.\n");
}

// A project with hand-over attachments and a data-sheet selection that is
// current for it.
class CrmDatasheets : public test::WorkspaceFixture {
protected:
    // Project and catalogue are kept as members because the selection key is computed from this
    // pair and checked against it again when listing.
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        project = controller->documents().createProjectDocument();
        catalog = controller->catalog();
    }
    // Writes the file and records the hash and size of the same bytes. A test that overwrites the
    // file afterwards therefore gets a record that no longer fits its content.
    Json attach(const std::string& id, const std::string& bytes) {
        const std::string sha = sha256Hex(bytes);
        const std::filesystem::path file = dir.path() / (id + ".pdf");
        test::writeBytes(file.string(), bytes);
        Json attachment = {{"id", id},       {"name", id + ".pdf"}, {"path", file.string()},
                           {"category", "datasheet"}, {"sha256", sha}, {"size", bytes.size()},
                           {"addedAt", "2026-03-15T12:00:00.000Z"}};
        project["handoff"]["attachments"].push_back(attachment);
        return attachment;
    }
    void select(const Json& products) {
        // The key is computed before the selection is stored in the project, from the state at the
        // time of the call.
        Json datasheets = {{"selectionKey", datasheetSelectionKey(project, catalog)},
                           {"checkedAt", "2026-03-15T12:00:00.000Z"},
                           {"products", products}};
        project["handoff"]["datasheets"] = datasheets;
    }
    // The name also serves as product id and as the source of the product key, so different names
    // make different products.
    static Json product(const std::string& name, const char* status, const Json& ids) {
        return {{"status", status}, {"name", name},           {"productId", name},       {"productKey", sha256Hex(name)},
                {"reason", "Grund"}, {"attachmentIds", ids}, {"positionIds", Json::array()}};
    }
    Json project;
    Json catalog;
};

TEST_F(CrmDatasheets, OnePdfBoundTwiceGivesOneFile) {
    const std::string pdf = "%PDF-1.7\nModul\n%%EOF\n";
    project["handoff"] = {{"attachments", Json::array()}};
    attach("att-1", pdf);
    attach("att-2", pdf);
    attach("att-3", "%PDF-1.7\nWechselrichter\n%%EOF\n");
    // att-1 and att-2 hold the same bytes under two ids. att-3 hangs on a product with the status
    // "missing" and must therefore not be listed.
    select(Json::array({product("Modul", "attached", Json::array({"att-1"})),
                        product("Modul Schwarz", "attached", Json::array({"att-2"})),
                        product("WR", "missing", Json::array({"att-3"}))}));

    const std::vector<CrmDatasheetDocument> listed = listDatasheetDocuments(project, catalog);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].attachmentId, "att-1");
    EXPECT_EQ(listed[0].fileName, "Datenblatt-" + sha256Hex(pdf) + ".pdf");
    // The file name is built from the content hash, so both list entries lead to the same name and
    // only one file is collected.
    const std::vector<CrmFile> files = collectDatasheetFiles(project, catalog);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "Datenblatt-" + sha256Hex(pdf) + ".pdf");
    EXPECT_EQ(files[0].bytes, pdf);

    // The skipped duplicate is still read and checked.
    test::writeBytes(project["handoff"]["attachments"][1]["path"].get<std::string>(), "%PDF-1.7\nModuX\n%%EOF\n");
    EXPECT_EQ(failure([&] { collectDatasheetFiles(project, catalog); }),
              "att-2.pdf: Dateiinhalt wurde seit der Zuordnung verändert.");
}

TEST_F(CrmDatasheets, RefusalsOfTheSelection) {
    project["handoff"] = {{"attachments", Json::array()}};
    attach("att-1", "%PDF-1.7\nModul\n%%EOF\n");
    // Attachments alone are not enough: without a stored selection nothing counts as current.
    EXPECT_EQ(failure([&] { listDatasheetDocuments(project, catalog); }), kCrmDatasheetsNotCurrent);

    // att-1 exists but att-weg does not; one unresolved id refuses the whole list.
    select(Json::array({product("Modul", "attached", Json::array({"att-1", "att-weg"}))}));
    EXPECT_EQ(failure([&] { listDatasheetDocuments(project, catalog); }), kCrmDatasheetMissing);

    // A bound file that is no PDF.
    project["handoff"]["attachments"] = Json::array();
    // Overwrites the same file and records the new bytes, so hash and size fit and the refusal can
    // only come from the PDF check.
    attach("att-1", "kein pdf");
    select(Json::array({product("Modul", "attached", Json::array({"att-1"}))}));
    EXPECT_EQ(failure([&] { collectDatasheetFiles(project, catalog); }), kNotAPdf);
}

}  // namespace
}  // namespace vantero
