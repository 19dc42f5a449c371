// The export runner: registry and status text, cancellation at every
// stage, the kind table and its input checks.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "exports/export_runner.hpp"
#include "exports/export_worker.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Builds the message that buildExportDocument reads. The fonts are binary values because a font
// given as text is refused, and their bytes are arbitrary since the test builders do not draw with
// them.
Json message(const std::string& kind, Json input) {
    return Json::object({{"kind", kind},
                         {"input", std::move(input)},
                         {"regular", Json::binary({1, 2})},
                         {"bold", Json::binary({3})},
                         {"brand", Json::object()}});
}

std::string failureText(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to reach the exception held by the pointer. The cancellation
        // handler has to stand before the general one, so that a cancelled job is told apart from
        // a failed one.
        std::rethrow_exception(error);
    } catch (const BackgroundJobCancelled&) {
        return "cancelled";
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Two optionals rather than one text, so that a test can also see that no answer came, or that a
// cancelled export did not deliver bytes later.
struct Outcome {
    std::optional<std::string> bytes;
    std::optional<std::string> failure;
    bool done() const { return bytes || failure; }
};

struct RunnerFixture : testing::Test {
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    BackgroundJobRegistry registry;

    // The callbacks keep a reference to the outcome, so it must live until the runner has given
    // its answer.
    void start(const std::string& kind, Json input, Outcome& outcome) {
        runDocumentExport(
            dispatcher, kind, std::move(input), "regular", "bold", [&outcome](std::string b) { outcome.bytes = b; },
            [&outcome](std::exception_ptr e) { outcome.failure = failureText(e); }, registry);
    }
};

// Waits for worker threads without posting anything to the main queue.
void waitFor(const std::function<bool()>& done) {
    while (!done()) std::this_thread::yield();
}

// A builder that waits for the test's release and reports its start.
struct GatedBuilder {
    std::promise<void> release;
    // Taken from the promise declared just above, so the order of these two members matters. Being
    // a shared future, it lets several worker threads wait for the same release.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::string build(const std::string& bytes) {
        // Set before the wait, so a test that sees the flag knows that the builder is running and
        // held. It is atomic because the worker writes it while the test thread reads it.
        started = true;
        released.wait();
        return bytes;
    }
};

TEST_F(RunnerFixture, StatusTextFollowsTwoExports) {
    GatedBuilder first, second;
    ExportBuilders builders;
    builders.materials = [&](const Json& transfer, const Json&, const ExportFonts& fonts) {
        EXPECT_TRUE(insideExportWorker());
        EXPECT_EQ(fonts.regular, "regular");
        // The two exports are told apart by the "n" in their input, which lets the test finish the
        // first while the second is still held.
        return jsonAt(transfer, "n") == 1 ? first.build("A") : second.build("B");
    };
    const ScopedExportBuilders scoped(builders);
    Outcome a, b;
    start("materials", {{"transfer", {{"n", 1}}}, {"project", Json::object()}}, a);
    // The text is there as soon as start returns, before the dispatcher has run anything.
    EXPECT_EQ(registry.exportProgressText.value(), "Export vorbereiten …");
    start("materials", {{"transfer", {{"n", 2}}}, {"project", Json::object()}}, b);
    // The workers start on their own; the brand data and the job starts
    // need the main thread's queue first.
    dispatcher->runPending();
    waitFor([&] { return first.started && second.started; });
    // Both builders are inside a worker at this moment, yet the test thread reads false, so the
    // flag belongs to the thread and not to the process.
    EXPECT_FALSE(insideExportWorker());
    first.release.set_value();
    ASSERT_TRUE(dispatcher->runUntil([&] { return a.done(); }));
    EXPECT_EQ(a.bytes, "A");
    // One of the two exports is still running, so the text changes instead of being cleared. It
    // goes empty when the second one has ended.
    EXPECT_EQ(registry.exportProgressText.value(), "Weitere Exporte laufen …");
    second.release.set_value();
    ASSERT_TRUE(dispatcher->runUntil([&] { return b.done(); }));
    EXPECT_EQ(b.bytes, "B");
    EXPECT_EQ(registry.exportProgressText.value(), "");
    EXPECT_EQ(registry.runningCount(), 0u);
}

TEST_F(RunnerFixture, CancelWhileBrandDataLoadsStartsNoWorker) {
    std::atomic<int> calls{0};
    ExportBuilders builders;
    builders.materials = [&](const Json&, const Json&, const ExportFonts&) {
        ++calls;
        return std::string("x");
    };
    const ScopedExportBuilders scoped(builders);
    Outcome outcome;
    start("materials", {{"transfer", Json::object()}, {"project", Json::object()}}, outcome);
    // Cancelled before the dispatcher has run once, so the brand data is still waiting in the
    // queue. Running the queue afterwards must not start the builder, which the call counter
    // checks.
    cancelAllBackgroundJobs(registry);
    dispatcher->runPending();
    EXPECT_EQ(outcome.failure, "cancelled");
    EXPECT_FALSE(outcome.bytes);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(registry.exportProgressText.value(), "");
}

TEST_F(RunnerFixture, CancelWhileTwoRunDeliversNoAnswer) {
    GatedBuilder gate;
    ExportBuilders builders;
    std::atomic<int> started{0};
    std::atomic<int> returned{0};
    // Both exports wait at the same gate, so counters take the place of its single started flag.
    builders.materials = [&](const Json&, const Json&, const ExportFonts&) {
        ++started;
        gate.released.wait();
        ++returned;
        return std::string("late");
    };
    const ScopedExportBuilders scoped(builders);
    Outcome a, b;
    start("materials", {{"transfer", Json::object()}, {"project", Json::object()}}, a);
    start("materials", {{"transfer", Json::object()}, {"project", Json::object()}}, b);
    dispatcher->runPending();
    // Without this wait the cancellation could arrive before the builders run, which is the case
    // of the test above.
    waitFor([&] { return started == 2; });
    cancelAllBackgroundJobs(registry);
    // The failures are there without another run of the dispatcher, so cancelling answers the
    // callers directly.
    EXPECT_EQ(a.failure, "cancelled");
    EXPECT_EQ(b.failure, "cancelled");
    EXPECT_EQ(registry.exportProgressText.value(), "");
    gate.release.set_value();
    waitFor([&] { return returned == 2; });
    // The builders have come back with "late"; whatever they left in the queue must not reach the
    // callbacks of a cancelled export.
    dispatcher->runPending();
    EXPECT_FALSE(a.bytes);
    EXPECT_FALSE(b.bytes);
}

TEST_F(RunnerFixture, BuilderErrorAndMissingInputResetTheStatus) {
    Outcome outcome;
    // The input lacks "project", and the failure names that key. The status text has to be reset
    // on this path too, or it would stay on show.
    start("site", {{"transfer", Json::object()}, {"handoff", Json::object()}}, outcome);
    ASSERT_TRUE(dispatcher->runUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.failure, "Export: Die Eingabe \"project\" fehlt oder hat eine falsche Form.");
    EXPECT_EQ(registry.exportProgressText.value(), "");
    Outcome unknown;
    // Kinds are matched with their case, so "Site" is not "site".
    start("Site", Json::object(), unknown);
    ASSERT_TRUE(dispatcher->runUntil([&] { return unknown.done(); }));
    EXPECT_EQ(unknown.failure, "Unbekannter Export.");
}

TEST(ExportRunner, ProgressWithoutLabel) {
    BackgroundJobRegistry registry;
    // Progress without a label falls back to a general text instead of leaving the status empty.
    updateExportStatus(Json::object(), registry);
    EXPECT_EQ(registry.exportProgressText.value(), "Export läuft …");
    updateExportStatus({{"label", "Seiten setzen …"}}, registry);
    EXPECT_EQ(registry.exportProgressText.value(), "Seiten setzen …");
}

// Calls buildExportDocument directly on the test thread, without runner or dispatcher. The
// builders note in seen what the kind table handed them.
TEST(ExportRunner, KindTableReadsItsInputs) {
    ExportBuilders builders;
    std::string seen;
    builders.singleLine = [&](const Json&, const std::string& profile, const std::string& paper, const ExportFonts&) {
        seen = profile + "/" + paper;
        return std::string("pdf");
    };
    builders.report = [&](ReportContext& context) {
        seen = std::string(context.demonstration ? "demo" : "real") + (context.compact ? "/compact" : "/full") + "/" +
               jsonAt(context.installer, "name").get<std::string>() + "/" + std::to_string(context.sectionCounter);
        return std::string("pdf");
    };
    const ScopedExportBuilders scoped(builders);
    std::vector<Json> progress;
    const JobProgress collect = [&](Json value) { progress.push_back(std::move(value)); };
    EXPECT_EQ(buildExportDocument(message("single-line", {{"project", Json::object()}}), collect), "pdf");
    // Neither profile nor paper was in the input, so these are the defaults.
    EXPECT_EQ(seen, "full/auto");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], Json({{"label", "PDF-Dokumente erstellen …"}}));
    // The flag demonstration is the text "true", not a boolean, and so counts as not set, which
    // gives "real". The boolean compact is taken over.
    buildExportDocument(message("report", {{"result", {{"project", Json::object()}}},
                                           {"demonstration", "true"},
                                           {"compact", true},
                                           {"installer", {{"name", "Sonnenbau"}}}}),
                        collect);
    EXPECT_EQ(seen, "real/compact/Sonnenbau/0");
    EXPECT_FALSE(insideExportWorker());

    struct Case {
        const char* name;
        Json message;
        const char* sentence;
    };
    // Apart from the one damaged entry these messages equal the accepted one above, so the
    // sentence can be traced to that entry.
    Json noBrand = message("single-line", {{"project", Json::object()}});
    noBrand["brand"] = Json::array();
    Json textFont = message("single-line", {{"project", Json::object()}});
    textFont["regular"] = "abc";
    const Case cases[] = {
        {"other case", message("Site", Json::object()), "Unbekannter Export."},
        {"profile no text", message("single-line", {{"project", Json::object()}, {"profile", 3}}),
         "Export: Die Eingabe \"profile\" fehlt oder hat eine falsche Form."},
        {"points not maps", message("points", {{"transfer", Json::object()}, {"points", {1}}, {"project", Json::object()}}),
         "Export: Die Eingabe \"points\" fehlt oder hat eine falsche Form."},
        {"brand no map", noBrand, "Export: Die Eingabe \"brand\" fehlt oder hat eine falsche Form."},
        {"font as text", textFont, "Export: Die Eingabe \"regular\" fehlt oder hat eine falsche Form."},
    };
    for (const Case& c : cases) EXPECT_EQ(sentenceOf([&] { buildExportDocument(c.message, collect); }), c.sentence) << c.name;
}

TEST(ExportRunner, ProgressOutsideWorkerDoesNothing) {
    EXPECT_FALSE(insideExportWorker());
    // Neither call may throw outside a worker. There is nothing to compare, as an exception would
    // fail the test by itself.
    reportExportProgress("nichts");
    throwIfExportCancelled();
}

}  // namespace
}  // namespace vantero
