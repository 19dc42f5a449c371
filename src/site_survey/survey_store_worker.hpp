#pragma once
// The thread that owns a survey store's connection. Every store call of
// the home screen and of its sessions runs here, in posting order, so the
// UI thread never waits for a synchronous=FULL commit; outcomes come back
// through the MainThreadDispatcher.
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "site_survey/survey_store.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {

namespace detail {
struct SurveyStoreWorkerState;
}

class SurveyStoreWorker {
public:
    using Work = std::function<void(SurveyStore& store)>;
    using Failure = std::function<void(std::exception_ptr error)>;

    // Starts the thread, whose first step opens the store (openSurveyStore).
    // A store that could not be opened is opened again for the next work.
    SurveyStoreWorker(std::shared_ptr<MainThreadDispatcher> dispatcher, std::string storeKey,
                      std::filesystem::path supportFolder);
    // Runs what is still queued, closes the connection on the worker thread
    // and waits for it to end.
    ~SurveyStoreWorker();
    SurveyStoreWorker(const SurveyStoreWorker&) = delete;
    SurveyStoreWorker& operator=(const SurveyStoreWorker&) = delete;

    // Runs work on the worker thread; when the store could not be opened,
    // fail runs there instead with the opening error. Both run on the
    // worker thread and must not throw.
    void post(Work work, Failure fail);
    const std::shared_ptr<MainThreadDispatcher>& dispatcher() const { return dispatcher_; }

private:
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
    std::shared_ptr<detail::SurveyStoreWorkerState> state_;
};

// Runs work with the store on its thread; the result, or the failure with a
// default T, reaches done on the main thread.
template <class T>
void runOnSurveyStore(SurveyStoreWorker& worker, std::function<T(SurveyStore&)> work,
                      std::function<void(T, std::exception_ptr)> done) {
    auto dispatcher = worker.dispatcher();
    auto callback = std::make_shared<std::function<void(T, std::exception_ptr)>>(std::move(done));
    worker.post(
        [work = std::move(work), dispatcher, callback](SurveyStore& store) {
            T result{};
            std::exception_ptr error;
            try {
                result = work(store);
            } catch (...) {
                error = std::current_exception();
            }
            // Moved, so the last reference to the error ends on the main thread.
            dispatcher->post([callback, result = std::move(result), error = std::move(error)]() mutable {
                if (*callback) (*callback)(std::move(result), std::move(error));
            });
        },
        [dispatcher, callback](std::exception_ptr error) {
            dispatcher->post([callback, error = std::move(error)]() mutable {
                if (*callback) (*callback)(T{}, std::move(error));
            });
        });
}

}  // namespace vantero
