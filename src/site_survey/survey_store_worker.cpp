#include "site_survey/survey_store_worker.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantero {

namespace detail {

struct SurveyStoreWorkerState {
    struct Task {
        SurveyStoreWorker::Work work;
        SurveyStoreWorker::Failure fail;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> queue;
    bool stopping = false;
    std::thread thread;
};

}  // namespace detail

namespace {

void runWorker(const std::shared_ptr<detail::SurveyStoreWorkerState>& state, const std::string& storeKey,
               const std::filesystem::path& supportFolder) {
    SurveyStore store;
    // A store that could not be opened is tried again by the next task, so
    // a passing lock or a full disk does not fail a whole session.
    const auto ensureOpen = [&]() -> std::exception_ptr {
        if (store.isOpen()) return nullptr;
        try {
            store = openSurveyStore(storeKey, supportFolder);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };
    ensureOpen();
    while (true) {
        detail::SurveyStoreWorkerState::Task task;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            if (state->queue.empty()) break;
            task = std::move(state->queue.front());
            state->queue.pop_front();
        }
        try {
            if (std::exception_ptr openError = ensureOpen()) {
                task.fail(std::move(openError));
            } else {
                task.work(store);
            }
        } catch (...) {
            // A task reports its own outcome; nothing may end the thread early.
        }
    }
    closeSurveyStore(store);
}

}  // namespace

SurveyStoreWorker::SurveyStoreWorker(std::shared_ptr<MainThreadDispatcher> dispatcher, std::string storeKey,
                                     std::filesystem::path supportFolder)
    : dispatcher_(std::move(dispatcher)), state_(std::make_shared<detail::SurveyStoreWorkerState>()) {
    state_->thread = std::thread([state = state_, key = std::move(storeKey), folder = std::move(supportFolder)] {
        runWorker(state, key, folder);
    });
}

SurveyStoreWorker::~SurveyStoreWorker() {
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // The last owner may be a task ending on the worker itself; that thread
    // then finishes the queue and closes the store on its own.
    if (state_->thread.get_id() == std::this_thread::get_id()) {
        state_->thread.detach();
    } else if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

void SurveyStoreWorker::post(Work work, Failure fail) {
    {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->queue.push_back({std::move(work), std::move(fail)});
    }
    state_->wake.notify_one();
}

}  // namespace vantero
