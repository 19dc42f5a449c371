/*
 * Starts the workspace with a Qt scheduler and dispatcher and returns its controller wrapped in a
 * ControllerModel. The caller owns the model, while receiver owns the object holding the
 * scheduler.
 */
#include "shell/startup_binding.hpp"

#include <QObject>

#include "shell/controller_model.hpp"
#include "shell/qt_main_thread.hpp"
#include "workspace/active_company.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/startup.hpp"

namespace vantero {
namespace {

// The Qt timers and queue live as long as the workspace they serve.
class StartedWorkspace final : public QObject {
public:
    explicit StartedWorkspace(QObject* receiver)
        : scheduler(receiver), dispatcher(std::make_shared<QtMainThreadDispatcher>(receiver)) {}
    QtScheduler scheduler;
    std::shared_ptr<QtMainThreadDispatcher> dispatcher;
};

}  // namespace

std::unique_ptr<WorkspaceModel> startShellWorkspace(QObject* receiver) {
    auto* qt = new StartedWorkspace(receiver);
    // Given its parent before startWorkspace runs, so receiver still deletes the object if the
    // start throws.
    qt->setParent(receiver);
    auto controller = startWorkspace(assetsDirectory(), defaultSupportFolder(), qt->scheduler, qt->dispatcher);
    return std::make_unique<ControllerModel>(std::move(controller), qt->scheduler, qt->dispatcher);
}

}  // namespace vantero
