/*
 * Connects the plan exports to the workspace page and its model. Calls that concern the page (busy
 * state, diagram scope and paper, error display) go through a guarded pointer, while project data
 * and the wait for a pending save come from the model. The host is handed out as a shared pointer
 * and may outlive the page, so those page calls check the pointer first and fall back to defaults.
 */
#include "electrician_plan/ui/plan_export_host.hpp"

#include <QPointer>

#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "exports/report_export.hpp"
#include "shell/feedback.hpp"
#include "shell/qt_main_thread.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

class PagePlanExportHost final : public PlanExportHost {
public:
    PagePlanExportHost(ElectricianPlanWorkspace* page, WorkspaceModel& model) : page_(page), model_(model) {
        WorkspaceController* controller = model.workspaceController();
        // The dispatcher is chosen once, here, and kept as a shared pointer, so dispatcher() needs
        // neither the page nor the model afterwards.
        dispatcher_ = controller ? controller->dispatcher()
                                 : std::shared_ptr<MainThreadDispatcher>(std::make_shared<QtMainThreadDispatcher>(page));
    }
    bool screenShown() const override { return !page_.isNull(); }
    bool busy() const override { return page_ && page_->busy(); }
    void setBusy(bool busy) override {
        if (page_) page_->setBusy(busy);
    }
    void awaitPendingSave(Done done) override { model_.awaitPendingSave(std::move(done)); }
    const Json& project() const override { return model_.project(); }
    // Once the page is gone, the scope falls back to "full" and the paper below to "auto".
    std::string singleLineScope() const override { return page_ ? page_->diagramScope() : std::string("full"); }
    std::string singleLinePaper() const override { return page_ ? page_->diagramPaper() : std::string("auto"); }
    std::pair<std::string, std::string> documentFonts() const override { return loadReportFontFiles(); }
    bool saveBytes(const std::string& name, const std::string& bytes, const std::string& mime) override {
        return saveBytesWithDialog(page_, QString::fromStdString(name), bytes, QString::fromStdString(mime));
    }
    void showErrorSnackBar(std::exception_ptr error) override {
        if (page_) vantero::showErrorSnackBar(page_, error);
    }
    std::shared_ptr<MainThreadDispatcher> dispatcher() const override { return dispatcher_; }

private:
    QPointer<ElectricianPlanWorkspace> page_;
    // A plain reference without a guard like the one on page_, so the model has to outlive this
    // host.
    WorkspaceModel& model_;
    std::shared_ptr<MainThreadDispatcher> dispatcher_;
};

}  // namespace

std::shared_ptr<PlanExportHost> makePlanExportHost(ElectricianPlanWorkspace* page, WorkspaceModel& model) {
    return std::make_shared<PagePlanExportHost>(page, model);
}

}  // namespace vantero
