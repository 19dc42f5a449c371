// The Quotara panel offscreen on a started workspace, with scripted dialogs,
// against the HTTPS stand-in on 127.0.0.1.
#include "handover/ui/quotara_exchange_panel.hpp"

#include <QPushButton>
#include <gtest/gtest.h>

#include "exports/export_runner.hpp"
#include "handover/exchange_envelope.hpp"
#include "handover/quotara_quotes.hpp"
#include "handover/quote_costs.hpp"
#include "handover/quote_fixtures.hpp"
#include "handover/quote_roundtrip.hpp"
#include "handover/report_return.hpp"
#include "handover/ui/login_test_support.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "workspace/backups.hpp"
#include "workspace/files.hpp"
#include "workspace/project_store.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using ActionDone = QuotaraExchangePanel::ActionDone;

class QuotaraPanel : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        test::ensureLoginUiApplication();
        WorkspaceFixture::SetUp();
        start();
        builders.report = [](ReportContext&) { return std::string("%PDF-1.4 Bericht"); };
        scopedBuilders = std::make_unique<ScopedExportBuilders>(builders);
        setFileDialogs(&files);
        // start() has to come before the project id is read, and the sample takes that id so that
        // its quote counts as belonging to the open project.
        sample.projectId = controller->projectId();
        sample.storageIncluded = true;
        loaded = test::quoteEnvelope(sample);
        // The planning was exported before the quote came back.
        Json exported = controller->project();
        exported["economics"]["opexFixed"] = 150;
        exported["quoteRoundtrip"] = Json::object(
            {{"version", 1}, {"exports", Json::array({test::quoteExportRecord(sample)})}, {"history", Json::array()}});
        controller->project() = exported;
        // Lets the autosave run to its end, so the export record is stored before a test begins.
        controller->markProjectChanged(false);
        passAutosaveDelay();
        waitForSave();
        api.respond([this](const httplib::Request& q, httplib::Response& r) { answer(q, r); });
        // The start links are shared state that remembers a quote already used; without the reset
        // one test's link could be ignored in the next.
        quotaraStartLinks() = {};
    }
    // The panel goes first because it refers to the base fixture's controller, and the dialog
    // pointer is cleared before the files member it points to is destroyed.
    void TearDown() override {
        panel.reset();
        setFileDialogs(nullptr);
        quotaraStartLinks() = {};
        WorkspaceFixture::TearDown();
    }
    // Picks the answer by the end of the path; other requests get "{}". The receipt is built from
    // the report just posted, so it fits unless receiptChange alters it.
    void answer(const httplib::Request& q, httplib::Response& r) {
        std::string body;
        if (q.path.ends_with("/quote-list")) body = quoteList;
        if (q.path.ends_with("/quote-load")) body = writeJson(Json::object({{"quote", loaded}}));
        if (q.path.ends_with("/report-apply")) {
            Json receipt = receiptFor(parseJson(q.body)["report"]);
            if (receiptChange) receiptChange(receipt);
            body = writeJson(Json::object({{"receipt", receipt}}));
        }
        r.set_content(body.empty() ? "{}" : body, "application/json");
    }
    static Json receiptFor(const Json& envelope) {
        const Json& payload = envelope["payload"];
        return Json::object({{"id", "rc-9"},
                             {"quoteId", payload["quoteId"]},
                             {"offerId", payload["offerId"]},
                             {"offerRevision", payload["offerRevision"]},
                             {"reportSha256", envelope["sha256"]}});
    }
    // Builds a new panel in place of the old one, so an earlier reference is no longer valid. The
    // options hold lambdas over this fixture instead of modal dialogs, which would wait for a
    // user.
    QuotaraExchangePanel& open() {
        QuotaraPanelOptions options;
        options.transport = test::trustingTransport();
        options.dialogs.connect = [this](QWidget*, const QString& initial, const std::optional<QString>& foreign) {
            connectAsked.push_back({initial.toStdString(), foreign ? foreign->toStdString() : "-"});
            if (!connectAnswer) return std::shared_ptr<QuotaraConnection>();
            return std::make_shared<QuotaraConnection>(parseApiBaseAddress(api.address("/q")),
                                                       std::make_unique<HttpClient>(), test::trustingTransport());
        };
        // offered is filled before the choice is looked at, so a test can tell a dismissed list
        // from one that was not shown.
        options.dialogs.chooseQuote = [this](QWidget*, const Json& summaries) -> std::optional<Json> {
            offered = summaries;
            if (choice < 0) return std::nullopt;
            return summaries[static_cast<std::size_t>(choice)];
        };
        // whileDialogOpen runs before the new project is worked out, playing an edit made under
        // the open dialog. Prices are confirmed only with withReport; without it the panel goes on
        // to show the quote as changed or not yet confirmed.
        options.dialogs.takeOverCosts = [this](QWidget*, const Json& project, const std::string& id,
                                               const Json& envelope) -> std::optional<QuoteCostTakeover> {
            ++takeoverDialogs;
            if (whileDialogOpen) whileDialogOpen();
            if (!acceptCosts) return std::nullopt;
            Json changed = applyQuoteCosts(project, id, envelope, Json(0), "gross");
            if (withReport) confirmPriceReview(changed);
            return QuoteCostTakeover{changed, withReport};
        };
        options.report.calculation = [](const std::shared_ptr<const Json>&, Json message) {
            return Json{{"project", message["project"]}};
        };
        panel = std::make_unique<QuotaraExchangePanel>(*controller, std::move(options));
        panel->show();
        panel->resize(640, std::max(panel->heightForWidth(640), panel->sizeHint().height()));
        test::settle();
        return *panel;
    }
    // Runs one of the panel's steps to its end; its error text or "".
    std::string act(const std::function<void(ActionDone)>& step) {
        // done writes to these locals, so the step has to end before act() returns. Should it not,
        // the failure is recorded and the text stays ""; an ASSERT is ruled out in a function that
        // returns a value.
        bool ended = false;
        std::string error;
        const ActionDone done = [&](std::exception_ptr e) {
            ended = true;
            error = test::errorText(e);
        };
        // As runBusyAction does: a step may also throw before it waits.
        try {
            step(done);
        } catch (...) {
            done(std::current_exception());
        }
        EXPECT_TRUE(dispatcher->runUntil([&] {
            // A step may wait for a save that is due after the autosave delay, and this clock
            // moves by hand; without the advance such a step would not end.
            scheduler.advance(kAutosaveDelay);
            test::settle();
            return ended;
        }));
        return error;
    }
    std::size_t requests(const std::string& tail) {
        std::size_t n = 0;
        for (const test::Seen& s : api.seen()) n += s.path.ends_with(tail) ? 1 : 0;
        return n;
    }
    std::size_t backups() const {
        return listBackupFiles(companyDataFolder(support, kDefaultCompanyId) / "backups").size();
    }
    const Json& section() { return readQuoteRoundtrip(controller->project()); }

    test::ApiStandIn api;
    test::ScriptedFileDialogs files;
    ExportBuilders builders;
    std::unique_ptr<ScopedExportBuilders> scopedBuilders;
    std::unique_ptr<QuotaraExchangePanel> panel;
    test::QuoteSample sample;
    Json loaded;
    // The second quote has an empty number and a text as grossCents. The default choice of 1 picks
    // it, so such an entry must pass through the list unchanged.
    std::string quoteList =
        R"({"quotes":[{"id":"Q-1","number":"A-17","revision":2,"companyName":"Solar Berg GmbH","grossCents":1190000},)"
        R"({"id":"Q-2","number":"","revision":1,"companyName":"Solar Berg GmbH","grossCents":"x"}]})";
    std::vector<std::pair<std::string, std::string>> connectAsked;
    bool connectAnswer = true;
    int choice = 1;
    Json offered;
    int takeoverDialogs = 0;
    bool acceptCosts = true;
    bool withReport = false;
    std::function<void()> whileDialogOpen;
    std::function<void(Json&)> receiptChange;
};

TEST_F(QuotaraPanel, ChosenQuoteIsTakenOverAfterABackup) {
    loaded = test::quoteEnvelope(sample);
    QuotaraExchangePanel& p = open();
    EXPECT_EQ(p.quoteLabel()->text(), "Noch keine Angebotskosten aus Quotara übernommen.");
    EXPECT_FALSE(p.saveReportButton()->isEnabled());
    test::saveScreenshot(p, "quotara_panel_empty");
    EXPECT_EQ(act([&](ActionDone d) { p.connectAndLoadQuote(std::nullopt, d); }), "");

    EXPECT_EQ(offered, parseJson(quoteList)["quotes"]);
    const std::vector<test::Seen> seen = api.seen();
    // One request for the list and one for the chosen quote: the scripted connect dialog hands
    // over a connection without logging in.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "/q/api/planning-imports/quote-list");
    EXPECT_EQ(parseJson(seen[0].body), (Json{{"projectId", controller->projectId()}}));
    EXPECT_EQ(parseJson(seen[1].body), (Json{{"quoteId", "Q-2"}}));
    EXPECT_EQ(setting("quotara.url"), api.address("/q"));
    EXPECT_EQ(backups(), 1u);
    EXPECT_EQ(section()["active"]["quote"], loaded);
    // The scripted dialog takes the gross basis.
    EXPECT_EQ(readNumber(controller->project()["economics"]["invest"]), 11900);
    // Stored at once under the same id.
    EXPECT_EQ(jsonAt(storedProject(controller->projectId()).value(), "quoteRoundtrip")["active"]["quote"], loaded);
    EXPECT_TRUE(p.state().connection);
    EXPECT_EQ(p.quoteLabel()->text().toStdString(),
              "Übernommenes Angebot: Solar Berg GmbH · A-2026-17 · Stand 2\n"
              "Planung oder Preise seit der Übernahme geändert oder noch nicht bestätigt.");
    test::saveScreenshot(p, "quotara_panel_taken_over");
}

// With a connection at hand the report goes out directly and no save dialog opens, which the empty
// suggestion at the end shows.
TEST_F(QuotaraPanel, TakeOverWithReportSendsItOverTheNewConnection) {
    withReport = true;
    QuotaraExchangePanel& p = open();
    EXPECT_EQ(act([&](ActionDone d) { p.connectAndLoadQuote(std::nullopt, d); }), "");
    EXPECT_EQ(requests("/report-apply"), 1u);
    ASSERT_EQ(section()["deliveries"].size(), 1u);
    EXPECT_EQ(section()["deliveries"][0]["mode"], "direct");
    EXPECT_TRUE(isActiveQuoteCurrent(controller->project()));
    EXPECT_TRUE(files.suggested.isEmpty());
}

// The cases share one project, and each expects no backup and no active quote, so a case that left
// something behind would also fail the ones after it.
TEST_F(QuotaraPanel, StopsAndRefusals) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string error;
        std::size_t backupsAfter;
        bool takenOver;
    };
    test::QuoteSample foreign = sample;
    foreign.projectId = "p-other";
    // An empty error means the user stopped the step, which is not reported; the other cases name
    // the reason. In the last one an edit made under the open dialog makes the take-over refuse,
    // because storing the changed copy would lose that edit.
    const Case cases[] = {
        {"connect cancelled", [this] { connectAnswer = false; }, "", 0, false},
        {"empty quote list", [this] { quoteList = R"({"quotes":[]})"; }, kNoQuotesReady, 0, false},
        {"choice dismissed", [this] { choice = -1; }, "", 0, false},
        {"quote of another project", [this, foreign] { loaded = test::quoteEnvelope(foreign); },
         kQuoteOfOtherProject, 0, false},
        {"costs dialog cancelled", [this] { acceptCosts = false; }, "", 0, false},
        {"edited while the dialog was open", [this] { whileDialogOpen = [this] { editCustomer("Neu"); }; },
         kQuoteChangedMeanwhile, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to a run that would succeed, so what arrange() changes is what stops it. It has to
        // come after these lines or they would undo it.
        connectAnswer = true;
        quoteList = R"({"quotes":[{"id":"Q-1"}]})";
        choice = 0;
        loaded = test::quoteEnvelope(sample);
        acceptCosts = true;
        whileDialogOpen = nullptr;
        // Null marks the choice dialog as not reached; an empty list has to be refused before it
        // opens.
        offered = nullptr;
        c.arrange();
        const std::optional<std::string> urlBefore = setting("quotara.url");
        QuotaraExchangePanel& p = open();
        EXPECT_EQ(act([&](ActionDone d) { p.connectAndLoadQuote(std::nullopt, d); }), c.error);
        EXPECT_EQ(backups(), c.backupsAfter);
        EXPECT_EQ(section().contains("active"), c.takenOver);
        if (!connectAnswer) {
            EXPECT_EQ(setting("quotara.url"), urlBefore);
        }
        if (quoteList == R"({"quotes":[]})") {
            EXPECT_TRUE(offered.is_null());
        }
    }
}

TEST_F(QuotaraPanel, StartLink) {
    const std::string id = controller->projectId();
    const std::string server = api.address("/q");
    const auto link = [&](const std::string& quote, const std::string& project) {
        return "quotara?server=" + server + "&quote=" + quote + "&project=" + project;
    };
    struct Case {
        const char* name;
        std::string address;
        std::optional<std::string> stored;
        std::vector<std::pair<std::string, std::string>> asked;
    };
    // The order matters, since used links and the stored address carry over from case to case. The
    // first two name Q-7 but are turned away without using it up, so the third still opens the
    // dialog; the fourth repeats it and is ignored. The later cases need new ids, Q-8 and Q-9, and
    // come last because they store an address.
    const Case cases[] = {
        {"another project", link("Q-7", "p-fremd"), std::nullopt, {}},
        {"extra parameter", link("Q-7", id) + "&x=1", std::nullopt, {}},
        {"no stored address: offered, not chosen", link("Q-7", id), std::nullopt, {{"", server}}},
        {"same quote again", link("Q-7", id), std::nullopt, {}},
        {"stored elsewhere", link("Q-8", id), "https://quotara.example.de", {{"https://quotara.example.de", server}}},
        {"stored equal", link("Q-9", id), server, {{server, "-"}}},
    };
    connectAnswer = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectAsked.clear();
        // Set before open(), as the new panel takes the link up by itself; nothing in the loop
        // calls a step.
        quotaraStartLinks().startAddress = c.address;
        if (c.stored) writeSetting(controller->store(), "quotara.url", *c.stored);
        open();
        EXPECT_TRUE(dispatcher->runUntil([&] {
            test::settle();
            return !panel->busy();
        }));
        test::settle();
        EXPECT_EQ(connectAsked, c.asked);
        EXPECT_EQ(setting("quotara.url"), c.stored);
    }
    EXPECT_TRUE(api.seen().empty());
}

TEST_F(QuotaraPanel, LinkedQuoteMustNameTheOpenProject) {
    test::QuoteSample foreign = sample;
    foreign.projectId = "p-fremd";
    loaded = test::quoteEnvelope(foreign);
    QuotaraExchangePanel& p = open();
    const QuotaraLink link{api.address("/q"), "Q-7", controller->projectId()};
    // The link names the open project, but the quote it leads to says "p-fremd". The loaded quote
    // decides, and the step stops before the costs dialog.
    EXPECT_EQ(act([&](ActionDone d) { p.connectAndLoadQuote(link, d); }), kQuoteLinkOtherProject);
    EXPECT_EQ(takeoverDialogs, 0);
    EXPECT_EQ(parseJson(api.seen().back().body), (Json{{"quoteId", "Q-7"}}));
}

TEST_F(QuotaraPanel, AnIndentedQuoteFileIsTakenByItsCompactSize) {
    QuotaraExchangePanel& p = open();
    const Json envelope = test::largestQuoteEnvelope(sample);
    const std::string text = writeJsonIndented(envelope);
    // Makes sure the indented text is larger than this; otherwise the test would say nothing about
    // measuring by the compact form.
    ASSERT_GT(text.size(), 512000u);
    const std::string quoteFile = (dir.path() / "angebot.json").string();
    test::writeBytes(quoteFile, text);
    files.answer = QString::fromStdString(quoteFile);
    EXPECT_EQ(act([&](ActionDone d) { p.readQuoteReturnFromFile(d); }), "");
    EXPECT_EQ(jsonAt(jsonAt(section(), "active"), "quote"), envelope);
}

TEST_F(QuotaraPanel, ReportReturnAsFileAndDirect) {
    QuotaraExchangePanel& p = open();
    EXPECT_EQ(act([&](ActionDone d) { p.sendReportReturn(d); }), kConnectQuotaraFirst);
    EXPECT_TRUE(api.seen().empty());

    // Taken over from a file with prices complete: the report follows as a file.
    withReport = true;
    const std::string quoteFile = (dir.path() / "angebot.json").string();
    test::writeBytes(quoteFile, writeJsonIndented(test::quoteEnvelope(sample)));
    files.answer = QString::fromStdString(quoteFile);
    // The open dialog answers the quote file, the save dialog the report file.
    EXPECT_EQ(act([&](ActionDone d) {
                  // d is copied into the inner callback because the outer parameter is gone once
                  // the call returns, while the end of the step may come later.
                  p.readQuoteReturnFromFile([&, d](std::exception_ptr e) { d(e); });
              }),
              "");
    // The save dialog got the quote file's path too: the report went there.
    EXPECT_EQ(files.suggested.toStdString(), reportReturnFileName(controller->project()));
    ASSERT_TRUE(section()["deliveries"].is_array());
    EXPECT_EQ(section()["deliveries"].size(), 1u);
    const Json envelope = parseJson(test::fileBytes(quoteFile));
    validateExchangeEnvelope(envelope, kReportReturnKind);
    EXPECT_EQ(section()["deliveries"][0]["reportSha256"], envelope["sha256"]);

    // Saved again: the same return, still one "file" entry.
    EXPECT_EQ(act([&](ActionDone d) { p.saveReportReturnFile(d); }), "");
    EXPECT_EQ(section()["deliveries"].size(), 1u);

    // Connected, then sent: one "direct" entry beside it.
    connectAnswer = true;
    quoteList = R"({"quotes":[{"id":"Q-1"}]})";
    choice = 0;
    // The costs dialog is cancelled, so this run brings a connection and leaves project and
    // deliveries as they were.
    acceptCosts = false;
    EXPECT_EQ(act([&](ActionDone d) { p.connectAndLoadQuote(std::nullopt, d); }), "");
    // A connect dialog dismissed later keeps that connection.
    const JsonApiClient* kept = p.state().connection.get();
    connectAnswer = false;
    EXPECT_EQ(act([&](ActionDone d) { p.connectAndLoadQuote(std::nullopt, d); }), "");
    EXPECT_EQ(p.state().connection.get(), kept);
    EXPECT_TRUE(p.state().connection->connected());
    EXPECT_EQ(act([&](ActionDone d) { p.sendReportReturn(d); }), "");
    ASSERT_EQ(section()["deliveries"].size(), 2u);
    EXPECT_EQ(section()["deliveries"][1]["mode"], "direct");
    EXPECT_EQ(section()["deliveries"][1]["receiptId"], "rc-9");
    // The direct report equals the one saved earlier, as nothing it is built from changed in
    // between.
    EXPECT_EQ(parseJson(api.seen().back().body)["report"], envelope);

    // A receipt for other content must be refused and leave no third entry.
    receiptChange = [](Json& r) { r["reportSha256"] = sha256Hex("anders"); };
    EXPECT_EQ(act([&](ActionDone d) { p.sendReportReturn(d); }), kReportReceiptMismatch);
    EXPECT_EQ(section()["deliveries"].size(), 2u);
    // Stored with the project.
    EXPECT_EQ(jsonAt(storedProject(controller->projectId()).value(), "quoteRoundtrip")["deliveries"].size(), 2u);
}

}  // namespace
}  // namespace vantero
