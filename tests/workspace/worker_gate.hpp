#pragma once
// Small helpers of the tests that wait on worker threads.
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

namespace vantero::test {

// A one-time gate between the test and a worker; shared, so it outlives
// whichever side finishes last.
class Gate {
public:
    void open() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

inline std::string errorText(const std::exception_ptr& error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace vantero::test
