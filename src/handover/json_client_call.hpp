#pragma once
// One blocking operation of a JsonApiClient on a worker thread. The client
// is handed to the job and comes back with the outcome, so the worker and
// the main thread never hold it at the same time; the outcome reaches the
// main thread through the dispatcher. A call cancelled (or destroyed) while
// it runs ends its exchange soon and drops the outcome, client included,
// so the token it held is wiped.
#include <exception>
#include <functional>
#include <memory>

#include "document/json.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

class JsonApiClient;

struct JsonClientOutcome {
    // Back from the worker; null only when no worker could be started.
    std::shared_ptr<JsonApiClient> client;
    Json result;
    // The operation's failure, or null.
    std::exception_ptr error;
};

using JsonClientOperation = std::function<Json(JsonApiClient& client)>;

class JsonClientCall {
public:
    JsonClientCall() = default;
    ~JsonClientCall() { cancel(); }
    JsonClientCall(const JsonClientCall&) = delete;
    JsonClientCall& operator=(const JsonClientCall&) = delete;

    bool running() const;
    // The caller gives up its reference: client must be the only one.
    // done runs on the dispatcher's thread unless the call was cancelled.
    void start(std::shared_ptr<MainThreadDispatcher> dispatcher, std::shared_ptr<JsonApiClient> client,
               JsonClientOperation operation, std::function<void(JsonClientOutcome)> done);
    void cancel();

private:
    BackgroundJob job_;
    std::shared_ptr<std::atomic<bool>> cancelFlag_;
};

}  // namespace vantero
