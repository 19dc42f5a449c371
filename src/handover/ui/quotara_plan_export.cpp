/*
 * Builds a Quotara plan package, saves it as a file and records the export in the project. The
 * work runs as a chain of callbacks: recalculate, prepare datasheets, show the dialog, build the
 * archive, save it, store the record. One shared run object carries the data from step to step,
 * and the callbacks that hold it keep it alive between them. It takes its project copy, result and
 * instant right before the dialog, and checks the workspace against the start state before
 * building, before saving and before recording. Success, cancel and failure end in the same
 * finish.
 */
#include "handover/ui/quotara_plan_export.hpp"

#include <QPointer>
#include <QString>
#include <filesystem>

#include "catalog/datasheet_preparation.hpp"
#include "document/clock.hpp"
#include "document/utf8.hpp"
#include "exports/export_runner.hpp"
#include "exports/ui/handover_dialogs.hpp"
#include "exports/ui/handover_screen.hpp"
#include "exports/package_archive.hpp"
#include "exports/quote_export_record.hpp"
#include "exports/report_export.hpp"
#include "handover/quotara_plan_package.hpp"
#include "handover/quotara_planning.hpp"
#include "handover/ui/offer_folder_view.hpp"
#include "results/configuration_export_job.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "workspace/export_file_name.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_calculation.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_save.hpp"

namespace vantero {
namespace {

constexpr int kSavedSnackBarMs = 4000;
constexpr const char* kManifestBroken = "Quotara-Paket enthält kein gültiges Manifest.";
constexpr const char* kPackageNotSaved = "Quotara-Paket konnte nicht gespeichert werden.";

// Steps from character to character by the length decodeUtf8 gives, so "aä" takes one step of 1
// byte and one of 2; a length of 0 marks a malformed place. Empty text passes.
bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = decodeUtf8(text, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// The manifest read back from the saved bytes, decoded strictly.
Json readSavedManifest(const std::string& archive) {
    const std::optional<std::string> text = readArchiveEntry(archive, kPlanPackageManifest);
    // A missing entry and broken UTF-8 give the same message; the text is tested before parsing so
    // that the parser gets only well-formed bytes.
    requireCondition(text.has_value() && isWellFormedUtf8(*text), kManifestBroken);
    Json manifest = parseJson(*text);
    checkImportedJson(manifest);
    requireCondition(manifest.is_object(), kManifestBroken);
    return manifest;
}

// One run of the action: the state taken at its start and the steps it
// goes through, each resumed from a callback.
class QuotaraExportRun : public std::enable_shared_from_this<QuotaraExportRun> {
public:
    QuotaraExportRun(std::shared_ptr<QuotaraExportHost> host, QuotaraExportSteps steps, std::function<void()> done)
        : host_(std::move(host)), steps_(std::move(steps)), done_(std::move(done)) {}

    // Needs the object to be held by a shared_ptr already, because shared_from_this throws
    // otherwise. Busy is set before the first check, and a failed check clears it again through
    // fail and finish.
    void start() {
        host_->setBusy(true);
        guarded([&] {
            requireCondition(!controller().calculating, kQuotaraCalculationRunning);
            auto self = shared_from_this();
            steps_.recalculate(controller(), [self](std::exception_ptr error) {
                self->resume(error, [self] { self->afterCalculation(); });
            });
        });
    }

private:
    WorkspaceController& controller() { return host_->controller(); }
    bool shown() { return host_->hostWidget() != nullptr; }

    // Runs a step; a failure ends the run with its message.
    template <typename Step>
    void guarded(Step&& step) {
        // Steps resume from callbacks, where the code that started the export can no longer catch,
        // so an exception is turned into a message here.
        try {
            step();
        } catch (...) {
            fail(std::current_exception());
        }
    }

    // Common entry of the steps that wait for a callback: an error skips the next step, and a
    // throw inside the next step ends in fail too.
    void resume(std::exception_ptr error, const std::function<void()>& next) {
        if (error) {
            fail(error);
            return;
        }
        guarded(next);
    }

    void afterCalculation() {
        // A recalculation without an error is not taken as proof of a result; review dereferences
        // lastResult and relies on this check.
        requireCondition(controller().lastResult.has_value(), kQuotaraNeedsResult);
        auto self = shared_from_this();
        steps_.prepareDatasheets(controller(), [self](std::exception_ptr error) {
            self->resume(error, [self] { self->review(); });
        });
    }

    void review() {
        if (!shown()) return finish();
        WorkspaceController& c = controller();
        state_ = host_->takeExportStartState();
        // The installer and revision info go into a deep copy only, so the open project does not
        // gain these fields.
        projectCopy_ = deepCopyJson(c.project());
        projectCopy_["installer"] = c.currentCompanyProfile();
        projectCopy_["revisionInfo"] = c.hasStore() ? latestRevisionInfo(c.store(), state_.projectId) : Json(nullptr);
        // Read once and reused as generatedAt in build, so the planning record and the document
        // carry the same instant.
        instantMicros_ = activeClock().nowMicros();
        result_ = *c.lastResult;
        const Json prepared =
            buildQuotaraPlanning(state_.catalog, instantMicros_, projectCopy_, state_.projectId, result_);

        QuotaraExportInputs inputs;
        inputs.planningRecord = prepared;
        inputs.projectCopy = projectCopy_;
        inputs.mapSources = c.mapSources();
        inputs.extras = buildConfigurationExtras(projectCopy_, prepared, c.mapSources());
        const std::optional<Json> chosen = host_->showQuotaraExportDialog(std::move(inputs), offerFolderViewFactory());
        if (!chosen || !shown()) return finish();
        selection_ = *chosen;
        build();
    }

    void build() {
        // The dialog gave the workspace time to change; the copies from review are used further
        // only if this check does not throw.
        host_->checkExportStartState(state_);
        const auto [regular, bold] = loadReportFontFiles();
        Json input = Json::object();
        input["project"] = projectCopy_;
        input["result"] = result_;
        input["catalog"] = state_.catalog;
        input["projectId"] = state_.projectId;
        input["generatedAt"] = formatUtcInstant(instantMicros_);
        // Meter kinds fall back to an empty object when the selection holds anything but an
        // object; the aerial source is passed on as it is.
        input["meterKinds"] = jsonAt(selection_, "meterKinds").is_object() ? selection_["meterKinds"] : Json::object();
        input["aerialSource"] = jsonAt(selection_, "aerialSource");
        auto self = shared_from_this();
        // Results arrive later by callback. The success path needs guarded because save can throw,
        // while the error path goes straight to fail.
        runDocumentExport(
            controller().dispatcher(), "quotara", std::move(input), regular, bold,
            [self](std::string bytes) { self->guarded([&] { self->save(std::move(bytes)); }); },
            [self](std::exception_ptr error) { self->fail(error); });
    }

    void save(std::string bytes) {
        if (!shown()) return finish();
        host_->checkExportStartState(state_);
        const std::string name = exportFileName(projectCopy_, "Vantero-Quotara", "vtplan.zip");
        // False means the dialog was dismissed, which ends the run quietly; a failed write throws
        // instead. In both cases nothing is recorded.
        if (!savePackage(name, bytes)) return finish();
        // Recorded even when the screen closed during the save dialog: the
        // file exists now, and a quote return will name its export.
        host_->checkExportStartState(state_);
        // Read from the bytes in memory, the same that were just written, so the record rests on
        // the manifest in the package and not on the inputs.
        const Json manifest = readSavedManifest(bytes);
        WorkspaceController& c = controller();
        const Json& aerial = jsonAt(selection_, "aerialSource");
        // Recorded on the controller's project and not on projectCopy_, which carries the added
        // installer and revision fields; the copy is only handed along as an argument.
        const Json recorded =
            recordQuoteExport(c.project(), manifest, aerial.is_object() ? &aerial : nullptr, &projectCopy_);
        c.replaceCurrentProject(recorded, state_.projectId);
        auto self = shared_from_this();
        // The success message waits until the project with the record is stored. If storing fails,
        // the package file still exists, but the run ends with the error instead.
        c.awaitPendingSave([self](std::exception_ptr error) {
            self->resume(error, [self] {
                showSnackBar(self->host_->hostWidget(), QString::fromUtf8(kQuotaraPackageSaved), kSavedSnackBarMs);
                self->finish();
            });
        });
    }

    // The save dialog, then the bytes under a temporary name beside the
    // chosen file and renamed, so a failed write leaves no half archive.
    // The screen may close while the dialog is open: nothing here touches
    // it afterwards.
    bool savePackage(const std::string& name, const std::string& bytes) {
        const std::optional<QString> path =
            fileDialogs().saveFile(host_->hostWidget(), QString::fromStdString(name), QStringLiteral("application/zip"));
        if (!path) return false;
        try {
            writeFileReplacing(std::filesystem::path(path->toStdString()), bytes);
        } catch (const std::exception&) {
            throw FormatError(kPackageNotSaved);
        }
        return true;
    }

    void fail(std::exception_ptr error) {
        if (QWidget* widget = host_->hostWidget()) showErrorSnackBar(widget, error);
        finish();
    }

    // The flag makes a second call harmless: a throw from done_ inside a guarded step, for
    // instance, leads back here through fail, and done_ is not called again.
    void finish() {
        if (finished_) return;
        finished_ = true;
        if (shown()) host_->setBusy(false);
        if (done_) done_();
    }

    std::shared_ptr<QuotaraExportHost> host_;
    QuotaraExportSteps steps_;
    std::function<void()> done_;
    ExportStartState state_;
    Json projectCopy_;
    Json result_;
    Json selection_;
    std::int64_t instantMicros_ = 0;
    bool finished_ = false;
};

// The hand-over screen as the export's host; it may close while the export
// waits, the controller stays.
class HandoverScreenHost final : public QuotaraExportHost {
public:
    HandoverScreenHost(HandoverScreen& screen, WorkspaceController& controller)
        : screen_(&screen), controller_(controller) {}
    WorkspaceController& controller() override { return controller_; }
    QWidget* hostWidget() override { return screen_.data(); }
    void setBusy(bool busy) override {
        if (screen_) screen_->setBusy(busy);
    }
    // The qualified name picks the free function; unqualified, the member would hide it.
    ExportStartState takeExportStartState() const override { return vantero::takeExportStartState(controller_); }
    void checkExportStartState(const ExportStartState& state) const override {
        vantero::checkExportStartState(controller_, state);
    }
    std::optional<Json> showQuotaraExportDialog(QuotaraExportInputs inputs,
                                                const OfferFolderViewFactory& offerFolderView) override {
        if (!screen_) return std::nullopt;
        return vantero::showQuotaraExportDialog(screen_.data(), std::move(inputs), offerFolderView);
    }

private:
    // Turns null by itself when the screen is destroyed, which is what hostWidget, setBusy and the
    // dialog call rely on.
    QPointer<HandoverScreen> screen_;
    WorkspaceController& controller_;
};

}  // namespace

void exportQuotaraPlanPackage(HandoverScreen& screen) {
    WorkspaceController* controller = screen.model().workspaceController();
    // Every workspace of the program has its controller; only screen tests
    // run without one.
    if (controller == nullptr) throw std::logic_error("exportQuotaraPlanPackage needs the workspace controller");
    exportQuotaraPlanPackage(std::make_shared<HandoverScreenHost>(screen, *controller));
}

QuotaraExportSteps standardQuotaraExportSteps() {
    QuotaraExportSteps steps;
    steps.recalculate = [](WorkspaceController& controller, std::function<void(std::exception_ptr)> done) {
        recalculateProject(controller, std::move(done));
    };
    steps.prepareDatasheets = [](WorkspaceController& controller, std::function<void(std::exception_ptr)> done) {
        prepareProductDatasheets(controller, std::move(done));
    };
    return steps;
}

void exportQuotaraPlanPackage(std::shared_ptr<QuotaraExportHost> host) {
    exportQuotaraPlanPackage(std::move(host), standardQuotaraExportSteps());
}

void exportQuotaraPlanPackage(std::shared_ptr<QuotaraExportHost> host, QuotaraExportSteps steps,
                              std::function<void()> done) {
    // The run has no owner after this line: it lives on through the callbacks that captured it and
    // is freed with the last of them.
    std::make_shared<QuotaraExportRun>(std::move(host), std::move(steps), std::move(done))->start();
}

OfferFolderViewFactory offerFolderViewFactory() {
    return [](const QuotaraExportInputs& inputs, std::function<void(const Json&)> onChange, QWidget* parent) {
        return new OfferFolderView(inputs.projectCopy, inputs.planningRecord, inputs.extras, inputs.mapSources,
                                   std::move(onChange), parent);
    };
}

// Shows the same dialog outside an export run: nothing is built, saved or recorded here, and the
// selection goes back to the caller.
std::optional<Json> showOfferFolderDialog(QWidget* context, const Json& prepared, const Json& projectCopy,
                                          const Json& mapSources) {
    QuotaraExportInputs inputs;
    inputs.planningRecord = prepared;
    inputs.projectCopy = projectCopy;
    inputs.mapSources = mapSources;
    inputs.extras = buildConfigurationExtras(projectCopy, prepared, mapSources);
    return showQuotaraExportDialog(context, std::move(inputs), offerFolderViewFactory());
}

}  // namespace vantero
