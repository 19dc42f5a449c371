/*
 * Runs tasks on worker threads and checks what arrives on the main thread: progress first, then
 * one result or one error. Messages wait in the ManualDispatcher until a test pumps it, which lets
 * a test act between sending and handling. A job closes at its first result, error, exit or cancel
 * and ignores what comes later, while its worker may still be running. Gates fix the order of
 * events between the threads. The last tests cover the registry, which ties running exports to
 * their jobs and to one banner text.
 */
#include "workspace/background_job.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "workspace/background_job_registry.hpp"
#include "workspace/project_store.hpp"
#include "workspace/worker_gate.hpp"

namespace vantero {
namespace {

using test::errorText;
using test::Gate;

// What one job delivered to the main thread.
struct Outcome {
    std::vector<Json> progress;
    std::optional<Json> result;
    std::exception_ptr error;
    // Results and errors count together, so a value of 1 means the job ended exactly once.
    // Progress is not counted.
    int deliveries = 0;
};

class BackgroundJobs : public ::testing::Test {
protected:
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();

    // The callbacks keep a reference to the Outcome, so it has to outlive the job's messages. The
    // tests therefore wait for the worker's end before they return.
    void run(BackgroundJob& job, JobTask task, Json input, Outcome& out) {
        runBackgroundJob(
            job, dispatcher, std::move(task), std::move(input), [&out](const Json& v) { out.progress.push_back(v); },
            onJobResult<Json>([&out](Json v) {
                out.result = std::move(v);
                ++out.deliveries;
            }),
            [&out](std::exception_ptr e) {
                out.error = e;
                ++out.deliveries;
            });
    }

    void waitForEnd(const BackgroundJob& job) {
        // Waits for the worker and not for closed(), because a cancelled job is closed while its
        // task may still be running and using the test's local variables.
        ASSERT_TRUE(dispatcher->runUntil([&] { return job.workerEnded(); }));
    }
};

TEST_F(BackgroundJobs, ResultAndProgressArriveOnTheMainThreadInOrder) {
    BackgroundJob job;
    Outcome out;
    const auto mainThread = std::this_thread::get_id();
    // Atomic because the worker writes it and the main thread reads it.
    std::atomic<bool> ranElsewhere{false};
    run(
        job,
        [&ranElsewhere, mainThread](const Json& input, const JobProgress& progress, const CancellationToken&) -> std::any {
            ranElsewhere = std::this_thread::get_id() != mainThread;
            double sum = 0;
            // The running sums are 1, 3 and 6.5, so three messages arrive and the last one reads
            // "Summe 6.5".
            for (const Json& v : input["values"]) {
                sum += v.get<double>();
                progress(Json{{"label", "Summe " + numberText(sum)}});
            }
            return Json{{"sum", sum}};
        },
        Json{{"values", {1, 2, 3.5}}}, out);
    // Holds even if the worker has already finished, since its result is handled only when the
    // dispatcher runs.
    EXPECT_FALSE(job.closed());
    waitForEnd(job);
    EXPECT_TRUE(ranElsewhere);
    EXPECT_TRUE(job.closed());
    ASSERT_EQ(out.progress.size(), 3u);
    EXPECT_EQ(out.progress[2]["label"], "Summe 6.5");
    ASSERT_TRUE(out.result.has_value());
    EXPECT_EQ((*out.result)["sum"], 6.5);
    // The exit notice that follows the result changes nothing.
    EXPECT_EQ(out.deliveries, 1);
    EXPECT_FALSE(out.error);
}

TEST_F(BackgroundJobs, InputIsACopy) {
    BackgroundJob job;
    Outcome out;
    Json input{{"n", 1}};
    auto release = std::make_shared<Gate>();
    run(
        job,
        [release](const Json& in, const JobProgress&, const CancellationToken&) -> std::any {
            // Keeps the worker from answering until the caller has changed its own object. If the
            // job shared that object, the answer would be 2.
            release->wait();
            return in;
        },
        input, out);
    input["n"] = 2;
    release->open();
    waitForEnd(job);
    EXPECT_EQ((*out.result)["n"], 1);
}

struct ErrorCase {
    const char* name;
    std::function<void()> raise;
    // True if the exception reaches the caller with its own type, false if it arrives as a
    // BackgroundJobFailure.
    bool sameType;
    const char* text;
};

TEST_F(BackgroundJobs, FailuresKeepRuntimeErrorsAndWrapTheRest) {
    // Errors meant for the user pass through unchanged. A logic_error is wrapped but keeps its
    // text, and a thrown int has no text, so the fixed sentence takes its place.
    const ErrorCase cases[] = {
        {"format error", [] { throw FormatError("Dachfläche fehlt."); }, true, "Dachfläche fehlt."},
        {"store error", [] { throw ProjectStoreError("Datenbank stammt aus einer neueren Version."); }, true,
         "Datenbank stammt aus einer neueren Version."},
        {"programming error", [] { throw std::logic_error("vector::at"); }, false, "vector::at"},
        {"no exception", [] { throw 42; }, false, "Hintergrundvorgang wurde unerwartet beendet."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundJob job;
        Outcome out;
        auto raise = c.raise;
        run(
            job, [raise](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
                raise();
                return {};
            },
            Json::object(), out);
        waitForEnd(job);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.deliveries, 1);
        EXPECT_EQ(errorText(out.error), c.text);
        bool generic = false;
        // An exception_ptr does not reveal its type, so it is thrown again and caught by type; the
        // empty handler takes the errors that were not wrapped.
        try {
            std::rethrow_exception(out.error);
        } catch (const BackgroundJobFailure&) {
            generic = true;
        } catch (...) {
        }
        EXPECT_EQ(generic, !c.sameType);
    }
    // A format error keeps its kind, so the snack bar shows its sentence alone.
    BackgroundJob job;
    Outcome out;
    run(
        job, [](const Json&, const JobProgress&, const CancellationToken&) -> std::any { throw FormatError("Satz."); },
        Json::object(), out);
    waitForEnd(job);
    EXPECT_THROW(std::rethrow_exception(out.error), FormatError);
}

TEST_F(BackgroundJobs, CancelFailsAtOnceAndDropsLateMessages) {
    BackgroundJob job;
    Outcome out;
    auto started = std::make_shared<Gate>();
    std::atomic<int> passes{0};
    run(
        job,
        [started, &passes](const Json&, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
            // Sent before the gate opens, so this message is already on its way when the main
            // thread cancels. It must be dropped although it is older than the cancel.
            progress(Json{{"label", "vor dem Abbruch"}});
            started->open();
            for (;;) {
                // The only way out of this endless loop. Cancelling does not stop the thread by
                // force; a task has to ask its token regularly, or its worker never ends.
                cancel.throwIfCancelled();
                ++passes;
                std::this_thread::yield();
            }
        },
        Json::object(), out);
    started->wait();
    cancelBackgroundJob(job);
    // The pending result failed at once, before any message was handled.
    EXPECT_TRUE(job.closed());
    // The error is there without any pumping: cancelling calls the error callback itself.
    ASSERT_TRUE(out.error);
    EXPECT_THROW(std::rethrow_exception(out.error), BackgroundJobCancelled);
    EXPECT_EQ(errorText(out.error), "Vorgang abgebrochen.");
    waitForEnd(job);
    EXPECT_TRUE(out.progress.empty());
    EXPECT_EQ(out.deliveries, 1);
    // Cancelling a closed job does nothing, so the caller gets no second error.
    cancelBackgroundJob(job);
    EXPECT_EQ(out.deliveries, 1);
}

TEST_F(BackgroundJobs, CancelRightAfterStartNeverReportsAgain) {
    BackgroundJob job;
    Outcome out;
    run(
        job,
        [](const Json&, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
            for (int i = 0; i < 1000; ++i) {
                cancel.throwIfCancelled();
                progress(Json{{"i", i}});
            }
            return Json{{"done", true}};
        },
        Json::object(), out);
    // No gate here, so the cancel may hit the worker before its first step, within the loop or
    // after its return. The outcome has to be the same, because no message has been handled yet.
    cancelBackgroundJob(job);
    waitForEnd(job);
    EXPECT_TRUE(out.progress.empty());
    EXPECT_FALSE(out.result.has_value());
    EXPECT_EQ(out.deliveries, 1);
}

TEST_F(BackgroundJobs, CancelAfterResultLeavesTheResult) {
    BackgroundJob job;
    Outcome out;
    run(
        job, [](const Json&, const JobProgress&, const CancellationToken&) -> std::any { return Json{{"ok", 1}}; },
        Json::object(), out);
    waitForEnd(job);
    // The result has closed the job, so the cancel comes too late to report an error.
    cancelBackgroundJob(job);
    EXPECT_TRUE(out.result.has_value());
    EXPECT_FALSE(out.error);
}

TEST_F(BackgroundJobs, MessageHandlerFollowsTheJobState) {
    struct Step {
        JobMessage::Kind kind;
        bool closesJob;
        const char* failure;  // nullptr: none
    };
    // Progress leaves the job open and the other kinds close it. The error message built below
    // carries no exception, so the handler falls back to the same sentence as for an unexpected
    // exit.
    const Step steps[] = {
        {JobMessage::Kind::Progress, false, nullptr},
        {JobMessage::Kind::Result, true, nullptr},
        {JobMessage::Kind::Exit, true, "Hintergrundvorgang wurde unerwartet beendet."},
        {JobMessage::Kind::Error, true, "Hintergrundvorgang wurde unerwartet beendet."},
    };
    for (const Step& step : steps) {
        BackgroundJob job;
        Outcome out;
        // A job whose worker never answers on its own.
        auto hold = std::make_shared<Gate>();
        run(
            job,
            [hold](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
                hold->wait();
                return {};
            },
            Json::object(), out);
        JobMessage m;
        m.kind = step.kind;
        // Both payloads are filled for each kind, so the handler has to go by the kind and not by
        // which field is set.
        m.value = Json{{"label", "x"}};
        m.result = Json{{"r", 1}};
        // Called directly on the main thread, without the dispatcher, so the effect can be checked
        // in the next line.
        handleJobMessage(job, std::move(m));
        EXPECT_EQ(job.closed(), step.closesJob);
        if (step.failure != nullptr) {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(errorText(out.error), step.failure);
        } else {
            EXPECT_FALSE(out.error);
        }
        if (step.closesJob) {
            // Everything after the close is ignored.
            JobMessage late;
            late.kind = JobMessage::Kind::Progress;
            handleJobMessage(job, std::move(late));
            EXPECT_EQ(out.deliveries, 1);
        } else {
            EXPECT_EQ(out.progress.size(), 1u);
        }
        hold->open();
        // The progress step leaves its job open. Closing it before the dispatcher is pumped drops
        // the worker's own answer, an empty std::any where the result callback expects Json.
        closeBackgroundJob(job);
        waitForEnd(job);
    }
}

TEST_F(BackgroundJobs, TaskStoreConnectionIsOpenedAndClosedOnTheWorker) {
    BackgroundJob job;
    Outcome out;
    run(
        job,
        [](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
            // The connection lives entirely within the task, so it never crosses threads. The
            // setting is copied into the answer before the store goes out of scope.
            ProjectStore store = openProjectStore(":memory:");
            writeSetting(store, "k", "v");
            return Json{{"value", *readSetting(store, "k")}};
        },
        Json::object(), out);
    waitForEnd(job);
    EXPECT_EQ((*out.result)["value"], "v");
}

TEST_F(BackgroundJobs, RegistryCancelsEveryExportAndEmptiesTheBanner) {
    BackgroundJobRegistry registry;
    std::vector<std::string> shown;
    registry.exportProgressText.addListener([&] { shown.push_back(registry.exportProgressText.value()); });

    const auto first = registry.beginExport();
    EXPECT_EQ(registry.exportProgressText.value(), "Export vorbereiten …");
    const auto second = registry.beginExport();
    // This export never gets a job and stands for one that is still collecting its data when
    // everything is cancelled.
    const auto preparing = registry.beginExport();

    std::vector<BackgroundJob> jobs(2);
    // Sized up front and not grown later: the callbacks hold references to the elements, which a
    // reallocation would leave dangling.
    std::vector<Outcome> outs(2);
    auto hold = std::make_shared<Gate>();
    for (int k = 0; k < 2; ++k) {
        registry.attachJob(k == 0 ? first : second, jobs[k]);
        run(
            jobs[k],
            [hold](const Json&, const JobProgress&, const CancellationToken&) -> std::any {
                hold->wait();
                return {};
            },
            Json::object(), outs[k]);
    }
    registry.reportProgress(Json{{"label", "PDF-Dokumente erstellen …"}});
    EXPECT_EQ(registry.exportProgressText.value(), "PDF-Dokumente erstellen …");
    // Without a label the banner falls back to a general text instead of becoming empty.
    registry.reportProgress(Json::object());
    EXPECT_EQ(registry.exportProgressText.value(), "Export läuft …");

    cancelAllBackgroundJobs(registry);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(jobs[k].closed());
        // Both errors are delivered within the cancel call, while the workers still wait at their
        // gate.
        EXPECT_THROW(std::rethrow_exception(outs[k].error), BackgroundJobCancelled);
    }
    EXPECT_EQ(registry.exportProgressText.value(), "");
    EXPECT_EQ(registry.runningCount(), 0u);
    // The export still preparing finds its token gone.
    EXPECT_FALSE(registry.isRegistered(preparing));
    // This is how an export that had no job to cancel learns of it: it stops here, before its job
    // could start.
    EXPECT_THROW(registry.attachJob(preparing, BackgroundJob()), BackgroundJobCancelled);
    // Each export removes its (already removed) token; the banner stays empty.
    registry.finishExport(first);
    registry.finishExport(second);
    EXPECT_EQ(registry.exportProgressText.value(), "");
    EXPECT_EQ(shown.back(), "");

    // Only now may the workers go on. They have to end before the jobs and outcomes are destroyed.
    hold->open();
    for (auto& job : jobs) waitForEnd(job);
}

TEST_F(BackgroundJobs, FinishingOneOfTwoExportsShowsTheOthers) {
    BackgroundJobRegistry registry;
    const auto a = registry.beginExport();
    const auto b = registry.beginExport();
    registry.finishExport(a);
    // One export is left, so the banner says that others are running; it empties when the last one
    // finishes.
    EXPECT_EQ(registry.exportProgressText.value(), "Weitere Exporte laufen …");
    registry.finishExport(b);
    EXPECT_EQ(registry.exportProgressText.value(), "");
}

}  // namespace
}  // namespace vantero
