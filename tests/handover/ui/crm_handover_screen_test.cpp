// The CRM hand-over screen offscreen on a started workspace, in both modes,
// against the HTTPS stand-in on 127.0.0.1.
#include "handover/ui/crm_handover_screen.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "catalog/datasheet_fixtures.hpp"
#include "exports/export_runner.hpp"
#include "handover/crm_preparation.hpp"
#include "handover/ui/crm_login_view.hpp"
#include "handover/ui/login_test_support.hpp"
#include "workspace/files.hpp"
#include "workspace/project_store.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Drives the CRM hand-over dialog through its widgets, from sign-in to a folder taken over or
// documents uploaded, with an in-process HTTPS server as the CRM. The fixture starts a workspace,
// opens the screen in one of two modes and signs in; a test then clicks, waits until the screen is
// idle and checks labels, project, store and the requests seen. The hand-over tests link the
// project before they open the screen. Several expected texts follow from the CRM state and the
// data sheet defined here.
const std::string kFolderId = "0123456789abcdef01234567";
// 21 bytes: 8 of header, 5 each for the word and the end mark, 3 line breaks. The prepared list
// shows them as "21 Byte".
const std::string kSheet = "%PDF-1.7\nModul\n%%EOF\n";

// The second id is the first one in capitals, which the screen must refuse. The first folder has
// its customer in lower case, while customer record k-7 has "Anna Müller", so the tests can tell
// which one a value came from.
std::string crmState() {
    return R"({"projects":[{"id":")" + kFolderId +
           R"(","number":"P-2026-17","title":"Dach Süd","customerName":"anna müller","customerId":"k-7"},)"
           R"({"id":"0123456789ABCDEF01234567","number":"P-2026-18","title":"Carport","customerName":"Bernd Ohm",)"
           R"("customerId":"k-8"},)"
           R"({"id":"fedcba9876543210fedcba98","number":"P-2026-19","title":"Halle","customerName":"Zora Licht",)"
           R"("customerId":"k-9"}],)"
           R"("customers":[{"id":"k-7","name":"Anna Müller","street":"Kundenweg 1","zip":"50667","city":"Köln"}]})";
}

class CrmScreen : public test::WorkspaceFixture {
protected:
    // The application object comes first, as no QWidget can exist without it. The report builder
    // is swapped for a fixed text before a screen opens, so preparing needs no real report.
    void SetUp() override {
        test::ensureLoginUiApplication();
        WorkspaceFixture::SetUp();
        start();
        builders.report = [](ReportContext&) { return std::string("%PDF-1.4 Bericht"); };
        scopedBuilders = std::make_unique<ScopedExportBuilders>(builders);
        api.respond([this](const httplib::Request& q, httplib::Response& r) { answer(q, r); });
    }
    void TearDown() override {
        holdLoad = false;
        screen.reset();
        WorkspaceFixture::TearDown();
    }
    // Only the end of the path counts, so the /crm prefix does not matter. Other requests, such as
    // the login, get a token.
    void answer(const httplib::Request& q, httplib::Response& r) {
        if (q.path.ends_with("/api/state")) return r.set_content(crmState(), "application/json");
        if (q.path.ends_with("/api/projects/load")) {
            while (holdLoad && !api.released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return r.set_content(R"({"project":{"id":")" + kFolderId +
                                     R"(","customerId":"k-7","number":"P-2026-17","title":"Dach Süd"},)"
                                     R"("site":{"street":"Baustelle 3","zip":"53111","city":"Bonn"}})",
                                 "application/json");
        }
        if (q.path.ends_with("/api/projects/file/add")) return r.set_content(R"({"ok":true})", "application/json");
        r.set_content(R"({"token":"tok-geheim-7"})", "application/json");
    }
    // True hands documents to the linked folder, false takes a folder over. The data sheet client
    // factory throws, so a sheet has to come from the cache on disk that linkProject() fills.
    CrmHandoverScreen& open(bool handOver) {
        CrmHandoverOptions options;
        options.transport = test::trustingTransport();
        options.datasheetClients = []() -> std::unique_ptr<DatasheetHttpClient> {
            throw std::runtime_error("kein Netz im Test");
        };
        screen = std::make_unique<CrmHandoverScreen>(*controller, handOver, std::move(options));
        screen->show();
        test::settle();
        return *screen;
    }
    void signIn() {
        CrmLoginView* login = screen->loginView();
        ASSERT_NE(login, nullptr);
        login->addressField()->setText(QString::fromStdString(api.address("/crm/")));
        login->emailField()->setText(QStringLiteral("planer@example.de"));
        login->passwordField()->setText(QStringLiteral("geheim"));
        login->signInButton()->click();
        waitIdle();
    }
    // Each check moves the scheduler on by the autosave delay, so a save waiting for it can come
    // due while the screen is busy.
    void waitIdle() {
        ASSERT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return !screen->busy();
        }));
        test::settle();
    }
    // Hidden items would be counted too, so the search must take rows out of the list.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < screen->projectList()->count(); ++i) {
            out.push_back(screen->projectList()->item(i)->text().toStdString());
        }
        return out;
    }
    std::size_t requests(const std::string& tail) {
        std::size_t n = 0;
        for (const test::Seen& s : api.seen()) n += s.path.ends_with(tail) ? 1 : 0;
        return n;
    }
    // A project taken over from this stand-in, with a planned data sheet and a result.
    void linkProject(const std::string& baseUrl) {
        test::planSheetModule(*controller, "Datenblattmodul", kSheet);
        // The cache names a sheet by the SHA-256 of its bytes. With the file there, preparing
        // needs no download.
        const std::filesystem::path cache = support / kDefaultCompanyId / "product-datasheets";
        std::filesystem::create_directories(cache);
        test::writeBytes((cache / (sha256Hex(kSheet) + ".pdf")).string(), kSheet);
        controller->project()["crm"] = {
            {"baseUrl", baseUrl}, {"projectId", kFolderId}, {"customerId", "k-7"}, {"number", "P-2026-17"}};
        controller->markProjectChanged(false);
        passAutosaveDelay();
        waitForSave();
        // Set after the link is written, so the project copy in the result has the crm block too.
        controller->lastResult = Json{{"project", controller->project()}};
    }

    test::ApiStandIn api;
    std::atomic<bool> holdLoad{false};
    // The runner keeps a pointer to them.
    ExportBuilders builders;
    // Declared after builders and so destroyed before them.
    std::unique_ptr<ScopedExportBuilders> scopedBuilders;
    std::unique_ptr<CrmHandoverScreen> screen;
};

TEST_F(CrmScreen, SearchThenTakeOverKeepsTheFormerProjectStored) {
    const std::string formerId = controller->projectId();
    editCustomer("Bisheriger Kunde");
    CrmHandoverScreen& s = open(false);
    EXPECT_EQ(s.windowTitle(), "Projekt aus HAVIK-CRM übernehmen");
    EXPECT_FALSE(s.projectList()->isVisible());
    signIn();
    EXPECT_EQ(s.errorText(), "");
    EXPECT_EQ(s.loginView(), nullptr);
    EXPECT_TRUE(s.projectList()->isVisible());
    EXPECT_EQ(s.searchField()->placeholderText(), "Projektmappe oder Kunde suchen");
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[0], "P-2026-17 · Dach Süd\nanna müller");
    s.searchField()->setText(QStringLiteral("MÜLLER"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"P-2026-17 · Dach Süd\nanna müller"}));
    // The row reads "P-2026-19 · Halle", so this text is no part of it as displayed; the search
    // has to match across the separator and ignore case.
    s.searchField()->setText(QStringLiteral("19 HALLE"));
    test::saveScreenshot(s, "crm_takeover_search");
    EXPECT_EQ(rows().size(), 1u);
    s.searchField()->clear();

    // Busy while the folder loads: rows, search and "Schließen" off, the bar shown.
    holdLoad = true;
    // holdLoad is set first, so the answer cannot arrive before the busy state is checked.
    emit s.projectList()->itemClicked(s.projectList()->item(0));
    test::settle();
    EXPECT_TRUE(s.busy());
    EXPECT_FALSE(s.projectList()->isEnabled());
    EXPECT_FALSE(s.closeButton()->isEnabled());
    EXPECT_TRUE(s.progressBar()->isVisible());
    test::saveScreenshot(s, "crm_takeover_busy");
    // Escape ends in reject() too, so a running load has to survive it with the dialog open.
    s.reject();
    EXPECT_TRUE(s.isVisible());
    holdLoad = false;
    waitIdle();

    EXPECT_EQ(s.errorText(), "");
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_NE(controller->projectId(), formerId);
    const Json& project = controller->project();
    // The address was typed with a trailing slash and is stored without it.
    EXPECT_EQ(project["crm"], (Json{{"baseUrl", api.address("/crm")},
                                    {"projectId", kFolderId},
                                    {"customerId", "k-7"},
                                    {"number", "P-2026-17"}}));
    // The name is from the customer record, the city from the loaded site: "53111 Bonn", not the
    // customer's "50667 Köln".
    EXPECT_EQ(project["meta"]["customerName"], "Anna Müller");
    EXPECT_EQ(project["meta"]["customerCity"], "53111 Bonn");
    const std::optional<Json> former = storedProject(formerId);
    ASSERT_TRUE(former.has_value());
    EXPECT_EQ((*former)["meta"]["customerName"], "Bisheriger Kunde");
    EXPECT_EQ(storedProject(controller->projectId()).value()["crm"]["projectId"], kFolderId);
    EXPECT_EQ(setting("currentProject"), controller->projectId());
    // Neither the token nor the password in the store.
    for (const char* suffix : {"", "-wal"}) {
        // Recent writes may still be only in SQLite's -wal file, so both files are searched if
        // they exist.
        if (!std::filesystem::exists(storePath() + suffix)) continue;
        const std::string bytes = readTextFile(storePath() + suffix);
        EXPECT_EQ(bytes.find("tok-geheim-7"), std::string::npos) << suffix;
        EXPECT_EQ(bytes.find("geheim\""), std::string::npos) << suffix;
    }
    if (const char* dir = std::getenv("VANTERO_SCREENSHOT_DIR")) {
        // With its write-ahead log, for a look with sqlite3.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            if (!std::filesystem::exists(storePath() + suffix)) continue;
            std::filesystem::copy_file(storePath() + suffix, std::string(dir) + "/crm_takeover.sqlite" + suffix,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

TEST_F(CrmScreen, AnUpperCaseIdIsRefusedBeforeAnyRequest) {
    const std::string formerId = controller->projectId();
    CrmHandoverScreen& s = open(false);
    signIn();
    // Taken after sign-in, whose own requests are in the list already.
    const std::size_t before = api.seen().size();
    emit s.projectList()->itemClicked(s.projectList()->item(1));
    waitIdle();
    EXPECT_EQ(s.errorText(), "Ungültige CRM-Projektkennung.");
    EXPECT_TRUE(s.errorLabel()->isVisible());
    EXPECT_EQ(s.errorLabel()->styleSheet(), "color: #b3261e;");
    // CRM texts reach this line too: never read as markup.
    EXPECT_EQ(s.errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(api.seen().size(), before);
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(controller->projectId(), formerId);
}

TEST_F(CrmScreen, PrepareThenUploadIntoTheLinkedFolder) {
    linkProject(api.address("/crm"));
    CrmHandoverScreen& s = open(true);
    EXPECT_EQ(s.windowTitle(), "Unterlagen ans HAVIK-CRM übergeben");
    signIn();
    EXPECT_EQ(s.errorText(), "");
    EXPECT_TRUE(s.prepareButton()->isVisible());
    EXPECT_FALSE(s.uploadButton()->isVisible());
    s.prepareButton()->click();
    waitIdle();
    ASSERT_EQ(s.errorText(), "");
    ASSERT_TRUE(s.preparedDocuments().has_value());
    EXPECT_TRUE(s.uploadButton()->isVisible());
    QStringList shown;
    for (const QLabel* label : s.documentRows()->findChildren<QLabel*>()) shown << label->text();
    // Two labels per document, name then size: ten labels are five documents, and 8 and 9 belong
    // to the fifth. The ASSERT keeps the indexes in range.
    ASSERT_EQ(shown.size(), 10);
    EXPECT_TRUE(shown[0].endsWith("-Planung.txt"));
    EXPECT_TRUE(shown[1].endsWith(" KB"));
    EXPECT_EQ(shown[8], QString::fromStdString("Datenblatt-" + sha256Hex(kSheet) + ".pdf"));
    EXPECT_EQ(shown[9], "21 Byte");
    test::saveScreenshot(s, "crm_handover_prepared");

    s.uploadButton()->click();
    waitIdle();
    EXPECT_EQ(s.errorText(), "");
    EXPECT_EQ(s.successText().toStdString(), kCrmUploaded);
    // One request for each of the five documents.
    EXPECT_EQ(requests("/api/projects/file/add"), 5u);
    EXPECT_FALSE(s.prepareButton()->isEnabled());
    EXPECT_FALSE(s.uploadButton()->isVisible());
    test::saveScreenshot(s, "crm_handover_uploaded");
}

TEST_F(CrmScreen, AnEditAfterPreparingRefusesTheUpload) {
    linkProject(api.address("/crm"));
    CrmHandoverScreen& s = open(true);
    signIn();
    s.prepareButton()->click();
    waitIdle();
    ASSERT_TRUE(s.preparedDocuments().has_value());
    // The prepared documents show the project before this edit, so the upload must notice the
    // change and stop before sending.
    editCustomer("Geändert");
    s.uploadButton()->click();
    waitIdle();
    EXPECT_EQ(s.errorText(), "Projekt geändert. Unterlagen erneut vorbereiten.");
    EXPECT_EQ(requests("/api/projects/file/add"), 0u);
    EXPECT_TRUE(s.preparedDocuments().has_value());
}

TEST_F(CrmScreen, AProjectFromAnotherCrmShowsOnlyTheError) {
    // signIn() uses another address. The login succeeds, and only the comparison with the
    // project's link fails.
    linkProject("https://anderes-crm.example.de");
    CrmHandoverScreen& s = open(true);
    signIn();
    EXPECT_EQ(s.errorText(), "Dieses Projekt zuerst aus derselben CRM-Projektmappe übernehmen.");
    EXPECT_FALSE(s.prepareButton()->isVisible());
    EXPECT_FALSE(s.projectList()->isVisible());
    EXPECT_TRUE(s.errorLabel()->isVisible());
    test::saveScreenshot(s, "crm_handover_other_crm");
}

}  // namespace
}  // namespace vantero
