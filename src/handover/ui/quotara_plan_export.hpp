#pragma once
// "Für Quotara exportieren" of the hand-over screen: the plan package for
// the quoting tool, built and saved while the workspace stays as it was when
// the export started.
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "document/json.hpp"
#include "exports/export_start_state.hpp"
#include "exports/ui/quotara_export_dialog.hpp"

class QWidget;

namespace vantero {

class WorkspaceController;

// What the export needs of the screen that starts it.
class QuotaraExportHost {
public:
    virtual ~QuotaraExportHost() = default;
    virtual WorkspaceController& controller() = 0;
    // The screen, null once it was closed.
    virtual QWidget* hostWidget() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual ExportStartState takeExportStartState() const = 0;
    virtual void checkExportStartState(const ExportStartState& state) const = 0;
    // QuotaraExportDialog over the screen; the extras, or nothing when cancelled.
    virtual std::optional<Json> showQuotaraExportDialog(QuotaraExportInputs inputs,
                                                        const OfferFolderViewFactory& offerFolderView) = 0;
};

inline constexpr const char* kQuotaraCalculationRunning = "Berechnung läuft noch. Bitte kurz warten.";
inline constexpr const char* kQuotaraNeedsResult = "Planung zuerst erfolgreich berechnen.";
inline constexpr const char* kQuotaraPackageSaved = "Quotara-Paket gespeichert.";

// The long steps before the dialog; tests put their own in place.
struct QuotaraExportSteps {
    // recalculateProject with the standard calculation.
    std::function<void(WorkspaceController&, std::function<void(std::exception_ptr)>)> recalculate;
    // prepareProductDatasheets with the manufacturers' download.
    std::function<void(WorkspaceController&, std::function<void(std::exception_ptr)>)> prepareDatasheets;
};
QuotaraExportSteps standardQuotaraExportSteps();

// Asynchronous; failures go to the screen's error snack bar. done (when
// given) runs once the action has ended, in every case.
void exportQuotaraPlanPackage(std::shared_ptr<QuotaraExportHost> host);
void exportQuotaraPlanPackage(std::shared_ptr<QuotaraExportHost> host, QuotaraExportSteps steps,
                              std::function<void()> done = {});

// Builds OfferFolderView as the dialog's content.
OfferFolderViewFactory offerFolderViewFactory();

// The proposal of buildConfigurationExtras in the offer folder dialog over
// context; the selection as changed, or nothing when cancelled. prepared is
// the triple of buildQuotaraPlanning.
std::optional<Json> showOfferFolderDialog(QWidget* context, const Json& prepared, const Json& projectCopy,
                                          const Json& mapSources);

}  // namespace vantero
