// The document set of one preparation and its upload into the CRM folder,
// against the HTTPS stand-in on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>

#include "document/base64.hpp"
#include "handover/api_test_server.hpp"
#include "handover/crm_documents.hpp"
#include "handover/crm_project.hpp"

namespace vantero {
namespace {

// Builds a document set from fixed inputs, then sends entries through a signed-in client. An
// upload checks the id, loads the folder to compare its customer with the expected one, and then
// posts one request per entry in list order. The handler from serveFolder answers both kinds of
// request and can let a chosen file request fail. What really went out is read from the recorded
// requests, which keep adding up when the handler is replaced within a test.
const std::string kFolderId = "0123456789abcdef01234567";

// Gives the exception's text, or an empty string if the action ran through.
std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The project has no data-sheet selection, so the fourth document has to be the text for a null
// selection.
CrmDocumentInputs inputs() {
    CrmDocumentInputs in;
    in.project = {{"kind", "solkit.project"}, {"meta", {{"title", "Dach"}}}};
    in.catalog = {{"products", Json::array()}};
    in.materialCsv = "\xEF\xBB\xBF\"Artikel\"\r\n";
    in.reportPdf = "%PDF-1.4 Bericht";
    in.applicationVersion = "0.1.0+1";
    return in;
}

TEST(CrmDocumentSet, FixedOrderUnderOneStem) {
    const CrmDocumentInputs in = inputs();
    const std::string stem = crmDocumentStem(in.project, in.applicationVersion);
    // The stem is the prefix plus the first 12 hex digits of a hash over project and version. It
    // is rebuilt here step by step, so a change to the formula is noticed.
    EXPECT_EQ(stem, "Vantero-" + sha256Hex(canonicalJson(Json{{"project", in.project}, {"version", "0.1.0+1"}}))
                                     .substr(0, 12));
    // Data sheets come after the four fixed documents and keep the name they bring along instead
    // of taking the stem.
    const Json entries = buildCrmDocumentEntries(in, {{"Datenblatt-" + std::string(64, 'a') + ".pdf", "%PDF-x", ""}});
    std::vector<std::string> names;
    for (const Json& e : entries) names.push_back(e["name"].get<std::string>());
    EXPECT_EQ(names, (std::vector<std::string>{stem + "-Planung.txt", stem + "-Produkte.csv", stem + "-Bericht.pdf",
                                               stem + "-Datenblaetter.txt",
                                               "Datenblatt-" + std::string(64, 'a') + ".pdf"}));
    EXPECT_EQ(*decodeBase64Strict(entries[0]["content"].get<std::string>()), writeJsonIndented(in.project));
    EXPECT_EQ(decodeBase64Strict(entries[1]["content"].get<std::string>())->substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(*decodeBase64Strict(entries[2]["content"].get<std::string>()), in.reportPdf);
    EXPECT_EQ(*decodeBase64Strict(entries[3]["content"].get<std::string>()), describeDatasheetsText(Json()));

    // Another project state, another stem; another version too.
    CrmDocumentInputs later = in;
    // A check time added to the project is enough to change the stem, although the planning itself
    // is the same.
    later.project["handoff"] = {{"datasheets", {{"checkedAt", "2026-03-15T12:00:01.000Z"}}}};
    EXPECT_NE(crmDocumentStem(later.project, later.applicationVersion), stem);
    EXPECT_NE(crmDocumentStem(in.project, "0.1.1+1"), stem);
}

class CrmUpload : public test::JsonApiClientTest {
protected:
    Json entries() const {
        Json list = Json::array();
        for (const char* name : {"a-Planung.txt", "a-Produkte.csv", "a-Bericht.pdf", "a-Datenblaetter.txt"}) {
            // Each content includes its own file name, so bodies sent in the wrong order would
            // differ.
            list.push_back(buildCrmUploadEntry(name, std::string("Inhalt ") + name));
        }
        return list;
    }
    // The folder belongs to k-7; the n-th file request (1-based) fails.
    void serveFolder(const std::string& customer, int failingFile = 0) {
        // Shared, so that copies of the handler count together; each call of serveFolder starts
        // again at zero.
        auto files = std::make_shared<std::atomic<int>>(0);
        respond([customer, failingFile, files](const httplib::Request& q, httplib::Response& r) {
            // Load requests return before the counter is touched, so failingFile counts file
            // requests only.
            if (q.path.ends_with("/api/projects/load")) {
                r.set_content(R"({"project":{"id":")" + kFolderId + R"(","customerId":")" + customer + R"("}})",
                              "application/json");
                return;
            }
            // The counter is raised before the comparison: the first file is 1, and the default 0
            // never matches.
            if (++*files == failingFile) {
                r.status = 500;
                r.set_content(R"({"error":"Ablage im CRM fehlgeschlagen."})", "application/json");
                return;
            }
            r.set_content(R"({"ok":true})", "application/json");
        });
    }
    // Leaves out the folder check and whatever else was recorded, so positions here match
    // positions in the uploaded list.
    std::vector<test::Seen> fileRequests() {
        std::vector<test::Seen> out;
        for (const test::Seen& s : seen()) {
            if (s.path.ends_with("/api/projects/file/add")) out.push_back(s);
        }
        return out;
    }
};

TEST_F(CrmUpload, EveryEntryInOrderAfterTheFolderCheck) {
    auto c = signedInClient();
    serveFolder("k-7");
    const Json list = entries();
    const Json answers = uploadCrmFiles(*c, kFolderId, "k-7", list);
    EXPECT_EQ(answers.size(), 4u);
    const std::vector<test::Seen> sent = fileRequests();
    ASSERT_EQ(sent.size(), 4u);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Only folder id, name and content are sent; the hash and size of an entry do not appear
        // in the body.
        EXPECT_EQ(parseJson(sent[i].body),
                  (Json{{"projectId", kFolderId}, {"name", list[i]["name"]}, {"content", list[i]["content"]}}));
        EXPECT_EQ(sent[i].authorization, "Bearer tok-1");
    }
}

TEST_F(CrmUpload, RefusalsBeforeAnyFileIsSent) {
    auto c = signedInClient();
    serveFolder("k-9");
    // The folder belongs to k-9 while the caller expects k-7, so the upload stops after the load
    // request.
    EXPECT_EQ(failure([&] { uploadCrmFiles(*c, kFolderId, "k-7", entries()); }), kCrmCustomerChanged);
    const std::size_t before = seen().size();
    // An id with 23 digits is refused before the folder is even loaded, so the count stays the
    // same.
    EXPECT_EQ(failure([&] { uploadCrmFiles(*c, "0123456789abcdef0123456", "k-9", entries()); }), kCrmProjectIdRefused);
    EXPECT_EQ(seen().size(), before);

    // From here on the customer matches, so the refusals below come from the entries themselves.
    serveFolder("k-7");
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string message;
    };
    // Each change leaves the entry's recorded hash and size as they were. The cases hit different
    // positions, up to the last one, so the whole list must be checked before the first file goes
    // out. Emptied content gets the size message, not the one for changed content.
    const Case cases[] = {
        {"content changed", [](Json& e) { e[2]["content"] = encodeBase64("anders"); }, kCrmUploadFileChanged},
        {"content no Base64", [](Json& e) { e[1]["content"] = "***"; }, kCrmUploadFileChanged},
        {"name changed", [](Json& e) { e[3]["name"] = "../x.txt"; }, kCrmFileNameRefused},
        {"emptied", [](Json& e) { e[0]["content"] = ""; }, "a-Planung.txt: CRM unterstützt höchstens 6 MB je Datei."},
    };
    for (const Case& k : cases) {
        Json list = entries();
        k.change(list);
        EXPECT_EQ(failure([&] { uploadCrmFiles(*c, kFolderId, "k-7", list); }), k.message) << k.name;
    }
    EXPECT_TRUE(fileRequests().empty());
}

TEST_F(CrmUpload, AThirdFailingRequestKeepsTheFirstTwoAndARetrySendsAll) {
    auto c = signedInClient();
    serveFolder("k-7", 3);
    const Json list = entries();
    EXPECT_EQ(failure([&] { uploadCrmFiles(*c, kFolderId, "k-7", list); }), "Ablage im CRM fehlgeschlagen.");
    // The third request was sent and failed; the fourth never went out.
    EXPECT_EQ(fileRequests().size(), 3u);
    serveFolder("k-7");
    uploadCrmFiles(*c, kFolderId, "k-7", list);
    const std::vector<test::Seen> sent = fileRequests();
    // Three requests of the first attempt plus all four of the second. The retry does not skip the
    // two files that had already been accepted.
    ASSERT_EQ(sent.size(), 7u);
    // The second attempt begins at index 3: sent[3] repeats sent[0], sent[4] repeats sent[1], and
    // sent[5] repeats the failed sent[2].
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sent[3 + i].body, i < 3 ? sent[i].body : sent[6].body);
}

}  // namespace
}  // namespace vantero
