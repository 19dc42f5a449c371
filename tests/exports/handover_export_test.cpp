// The export action of the hand-over screen over a scripted host: revision
// guards, the attachment block, the planning check and the baseline.
#include <gtest/gtest.h>

#include "document/clock.hpp"
#include "document/planning_purpose.hpp"
#include "exports/export_runner.hpp"
#include "exports/handoff_section.hpp"
#include "exports/handover_export.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

struct Host final : HandoverExportHost {
    // Shared because dispatcher() hands the same queue to the export while run() drives it. Work
    // posted here waits until the test drives the queue, which leaves room for an edit in between.
    std::shared_ptr<ManualDispatcher> queue = std::make_shared<ManualDispatcher>();
    Json current = parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg",
        "customerName": "Familie Berg", "customerStreet": "Lindenweg 3", "customerCity": "Bonn"}})");
    std::string id = "p-17";
    Json catalogValue = Json::object({{"products", Json::array()}});
    int errors = 0;
    std::int64_t revision = 1;
    bool shown = true;
    bool busy = false;
    bool answerSave = true;
    std::function<void()> whileSaving;
    std::vector<std::string> savedNames;
    std::vector<std::string> savedMimes;
    std::vector<Json> replaced;
    int prepared = 0;

    bool screenShown() const override { return shown; }
    void setBusy(bool b) override { busy = b; }
    // Answers at once and without an error, so the tests need not wait for data sheets; the
    // counter shows which exports asked for them.
    void prepareDatasheets(Done done) override {
        ++prepared;
        done(nullptr);
    }
    void saveProjectNow() override {}
    void revalidateElectricalSelection() override {}
    const Json& project() const override { return current; }
    std::string projectId() const override { return id; }
    const Json& catalog() const override { return catalogValue; }
    Json companyProfile() const override { return Json::object({{"name", "Sonnenbau GmbH"}}); }
    Json latestRevisionInfo() const override { return Json(); }
    // Only the error count can be scripted; the issue list stays empty whatever project is passed
    // in.
    Json planningCheck(const Json&, const Json&) const override {
        return Json::object({{"issues", Json::array()}, {"errors", errors}, {"warnings", 0}});
    }
    std::int64_t editRevision() const override { return revision; }
    std::int64_t storeGeneration() const override { return 0; }
    ExportFonts fonts() const override { return {"regular", "bold"}; }
    bool saveBytes(const std::string& name, const std::string&, const std::string& mime) override {
        savedNames.push_back(name);
        savedMimes.push_back(mime);
        // Runs inside the save call, after the name is recorded and before the answer, and so
        // plays an edit made while the dialog is open.
        if (whileSaving) whileSaving();
        return answerSave;
    }
    // Storing counts as an edit, as it raises the revision. The export therefore has to compare
    // revisions before it stores the baseline; afterwards its own store would look like a foreign
    // change.
    void replaceCurrentProject(const Json& project, const std::string&) override {
        replaced.push_back(project);
        current = project;
        ++revision;
    }
    std::shared_ptr<MainThreadDispatcher> dispatcher() const override { return queue; }
};

// Turns the result of an export into something to compare: no error gives "", a std::exception
// gives its sentence. Any other exception type passes through to the caller.
std::string failureText(const std::exception_ptr& error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Each test gets a new host, a fixed clock and stub builders for as long as the fixture lives.
// run() starts an export, lets the test interfere and drives the queue to the end.
class HandoverExport : public testing::Test {
protected:
    HandoverExport() : scoped_(builders()) {}
    static const ExportBuilders& builders() {
        // Built once on first use and kept for the whole program, so the reference given to
        // scoped_ stays valid. The stubs return short markers, because these tests look at names,
        // types and order of steps, not at document contents.
        static const ExportBuilders b = [] {
            ExportBuilders s;
            s.materials = [](const Json&, const Json&, const ExportFonts&) { return std::string("%PDF"); };
            s.points = [](const Json&, const Json&, const Json&, const ExportFonts&) { return std::string("%PDF"); };
            s.site = [](const Json&, const Json&, const Json&, const ExportFonts&) { return std::string("%PDF"); };
            s.difference = [](const Json&, const Json&, const Json&, const ExportFonts&) { return std::string("%PDF"); };
            s.montage = [](const Json&, const Json&, const Json&, bool, const ExportFonts&) { return std::string("%PDF"); };
            s.package = [](const Json&, const ExportFonts&) { return std::string("PK"); };
            return s;
        }();
        return b;
    }
    // Runs the export to its end; "" when it ended without failure.
    std::string run(const std::string& exportId, const std::function<void()>& whileBuilding = {}) {
        bool ended = false;
        std::string failure;
        // The callback writes to locals of this function, so the queue must be driven to the end
        // before run() returns.
        runHandoverExport(host_, exportId, [&](std::exception_ptr error) {
            ended = true;
            failure = failureText(error);
        });
        // The export has started but its queue has not been driven yet, so a change made here
        // falls between the captured plan and the check before saving.
        if (whileBuilding) whileBuilding();
        EXPECT_TRUE(host_->queue->runUntil([&] { return ended; })) << exportId;
        // Busy must be cleared on success and on failure alike. For a closed screen nothing is
        // demanded, as there is no display left to reset.
        if (host_->shown) {
            EXPECT_FALSE(host_->busy);
        }
        return failure;
    }

    // Declared before scopedClock_, which refers to it. Members are destroyed in reverse order, so
    // the clock outlives its use.
    FixedClock clock_{1741600800000000LL};
    ScopedClock scopedClock_{clock_};
    ScopedExportBuilders scoped_;
    std::shared_ptr<Host> host_ = std::make_shared<Host>();
};

TEST_F(HandoverExport, SavesEachIdUnderItsNameAndStoresTheBaselineForMaterialExports) {
    // The names take 2025-041 from meta.projectNo, except for the assembly documents, which carry
    // no number. The last column marks the exports that store a baseline.
    struct Case {
        const char* id;
        const char* name;
        const char* mime;
        bool baseline;
    } cases[] = {
        {"materials-pdf", "Vantero-Stueckliste-2025-041.pdf", "application/pdf", true},
        {"materials-csv", "Vantero-Stueckliste-2025-041.csv", "text/csv", true},
        {"materials-json", "Vantero-Stueckliste-2025-041.json", "application/json", true},
        {"montage-pdf", "Vantero-Montageunterlagen.pdf", "application/pdf", false},
        {"difference-pdf", "Vantero-Stueckliste-2025-041-Aenderungen.pdf", "application/pdf", false},
        {"open-points", "Vantero-Stueckliste-2025-041-Offene-Punkte.pdf", "application/pdf", false},
        {"site-pdf", "Vantero-Aufmass-Baustellenblatt-2025-041.pdf", "application/pdf", false},
        {"package", "Vantero-Uebergabepaket-2025-041.zip", "application/zip", true},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so the count below belongs to this export alone.
        host_->replaced.clear();
        EXPECT_EQ(run(c.id), "") << c.id;
        ASSERT_FALSE(host_->savedNames.empty());
        EXPECT_EQ(host_->savedNames.back(), c.name);
        EXPECT_EQ(host_->savedMimes.back(), c.mime);
        // This count is the real proof of a store: the host is shared by all cases, so a baseline
        // from an earlier one would still be found in the project.
        ASSERT_EQ(host_->replaced.size(), c.baseline ? 1u : 0u) << c.id;
        if (c.baseline) {
            EXPECT_TRUE(readHandoverBaseline(host_->current).has_value());
        }
    }
    // The data sheets are collected only for the package and the open points.
    EXPECT_EQ(host_->prepared, 2);
}

// "Hinweise geprüft · Übergabestand bestätigen", then the package, twice:
// the record of what was handed over is no planning change.
TEST_F(HandoverExport, ThePackageKeepsAConfirmedReview) {
    host_->current["planningWorkflow"] = confirmPlanningReview(host_->current);
    ASSERT_TRUE(isPlanningReviewCurrent(host_->current));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        host_->replaced.clear();
        // Moves the clock on by 60 seconds, so each round writes its baseline at a different time.
        // The review has to stay current even though the project was stored again.
        clock_.advanceMicros(60'000'000);
        EXPECT_EQ(run("package"), "");
        ASSERT_EQ(host_->replaced.size(), 1u);
        EXPECT_TRUE(readHandoverBaseline(host_->current).has_value());
        EXPECT_TRUE(isPlanningReviewCurrent(host_->current));
    }
}

TEST_F(HandoverExport, RefusesWhatNoLongerMatchesThePlan) {
    // Edited while the document was built: nothing is offered.
    EXPECT_EQ(run("materials-pdf", [&] { ++host_->revision; }),
              "Planungsstand inzwischen geändert. Export erneut erstellen.");
    // Only the catalog changes here and the revision stays as it is, so comparing revisions alone
    // would let this export through.
    EXPECT_EQ(run("site-pdf", [&] { host_->catalogValue["products"].push_back(Json::object({{"id", "x"}})); }),
              "Planungsstand inzwischen geändert. Export erneut erstellen.");
    EXPECT_TRUE(host_->savedNames.empty());

    // Edited while the save dialog was open: the file stays, the baseline not.
    host_->whileSaving = [&] { ++host_->revision; };
    // The sentence differs from the one above because the file is already written; only the
    // baseline is withheld.
    EXPECT_EQ(run("materials-json"), "Planungsstand inzwischen geändert. Übergabestand nicht gespeichert.");
    EXPECT_EQ(host_->savedNames.size(), 1u);
    EXPECT_TRUE(host_->replaced.empty());

    // A cancelled dialog stores nothing.
    host_->whileSaving = {};
    // Cancelling is no failure, so run() returns "". The fake host records the name before it
    // answers, which is why the check looks at replaced and not at savedNames.
    host_->answerSave = false;
    EXPECT_EQ(run("package"), "");
    EXPECT_TRUE(host_->replaced.empty());
}

TEST_F(HandoverExport, PlanningErrorsBlockOnlyTheMaterialExportsAndThePackage) {
    host_->errors = 2;
    // The assembly documents are blocked as well, although they store no baseline.
    for (const char* id : {"materials-pdf", "materials-csv", "materials-json", "montage-pdf", "package"})
        EXPECT_EQ(run(id), "Fehler in der Planungsprüfung zuerst beheben.") << id;
    for (const char* id : {"difference-pdf", "open-points", "site-pdf"}) EXPECT_EQ(run(id), "") << id;
    // The two planning errors are still set, yet the unknown id gets its own sentence.
    EXPECT_EQ(run("stueckliste"), "Unbekanntes Exportformat.");
}

TEST_F(HandoverExport, AChangedAttachmentBlocksThePackageBeforeItIsBuilt) {
    // The attachment check reads real files, so the record below matches this one in digest and
    // size: "Plan" is 4 bytes.
    test::TempDir dir;
    test::writeBytes(dir.file("plan.pdf"), "Plan");
    Json section = defaultHandoffSection();
    section["attachments"].push_back(Json::object({{"id", "a1"}, {"name", "plan.pdf"}, {"path", dir.file("plan.pdf")},
                                                   {"category", "other"}, {"sha256", sha256Hex("Plan")},
                                                   {"addedAt", "2025-03-01T10:00:00.000Z"}, {"size", 4},
                                                   {"notes", ""}}));
    host_->current["handoff"] = section;
    // Passes with the untouched file, which shows that the refusal further down comes from the
    // changed content.
    EXPECT_EQ(run("package"), "");
    // In UTF-8 the "ö" takes two bytes, so the file now has 5 bytes and both size and digest
    // differ from the record.
    test::writeBytes(dir.file("plan.pdf"), "Plön");
    // The first package already left a name behind, so the test compares with this count and not
    // with zero.
    const std::size_t saved = host_->savedNames.size();
    EXPECT_EQ(run("package"),
              "Mindestens eine zugeordnete Projektunterlage fehlt oder wurde verändert. Offene-Punkte-Liste prüfen.");
    EXPECT_EQ(host_->savedNames.size(), saved);
}

TEST_F(HandoverExport, AClosedScreenEndsSilently) {
    // The screen closes after the start and before the queue is driven. The export must still
    // report its end, or run() would fail, but with no sentence and no file.
    EXPECT_EQ(run("materials-pdf", [&] { host_->shown = false; }), "");
    EXPECT_TRUE(host_->savedNames.empty());
}

}  // namespace
}  // namespace vantero
