#pragma once
// "Konfigurationen für Quotara exportieren": hands compared configurations
// (storage sizes or saved variants) to the quoting tool. The dialog
// prepares each one as soon as it opens, shows what every file will hold,
// and writes one file per configuration into a new sub-folder of a folder
// the user picks. Closing it stops whatever still runs.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/datasheet_download.hpp"
#include "document/json.hpp"
#include "handover/configuration_export.hpp"
#include "handover/configuration_packages.hpp"
#include "results/configuration_export_job.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class HintBox;
class WorkspaceController;

// What tests put in place of the calculation, the downloads and the
// package; empty members keep the program's own.
struct ConfigurationExportOptions {
    ConfigurationPreparationTask prepare;
    DatasheetClientFactory datasheetClients;
    PlanPackageBuilder buildPackage;
};

class ConfigurationExportDialog final : public QDialog {
    Q_OBJECT
public:
    // rows: for variants the controller's comparison rows themselves, so
    // that the job can tell them from a newer comparison.
    ConfigurationExportDialog(WorkspaceController& controller, std::shared_ptr<const Json> rows, bool storageSizes,
                              std::function<bool()> stillCurrent, ConfigurationExportOptions options = {},
                              QWidget* parent = nullptr);
    ~ConfigurationExportDialog() override;

    // "Exportordner wählen".
    void exportConfigurationsToFolder();
    void done(int code) override;

    const ConfigurationExportDialogState& state() const { return state_; }
    const std::optional<std::filesystem::path>& writtenFolder() const { return written_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* closeButton() const { return close_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* errorLabel() const;
    QLabel* folderLabel() const { return folder_; }
    const std::vector<CollapsibleGroup*>& tiles() const { return tiles_; }

private:
    void startPreparation();
    void exportFailed(std::exception_ptr error);
    bool stillShown() const;
    void rebuildTiles();
    void refresh();

    WorkspaceController& controller_;
    std::shared_ptr<const Json> rows_;
    const bool storageSizes_;
    std::function<bool()> stillCurrent_;
    ConfigurationExportOptions options_;
    ConfigurationExportDialogState state_;
    std::shared_ptr<ConfigurationExportRun> run_;
    std::optional<std::filesystem::path> written_;
    bool closing_ = false;
    // Configuration id → tile open; the first one starts open.
    std::map<std::string, bool> open_;

    QWidget* beforeExport_ = nullptr;
    QWidget* busyBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    HintBox* error_ = nullptr;
    QWidget* tileBox_ = nullptr;
    QVBoxLayout* tileColumn_ = nullptr;
    std::vector<CollapsibleGroup*> tiles_;
    QWidget* afterExport_ = nullptr;
    HintBox* savedHint_ = nullptr;
    QLabel* folder_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* export_ = nullptr;
};

// Opens the dialog and returns when it is closed. `stillCurrent` is asked
// after every wait: false means the opening screen's comparison is stale.
void showConfigurationsExportDialog(QWidget* context, WorkspaceController& controller, const Json& rows,
                                    std::function<bool()> stillCurrent, bool storageSizes = false);

}  // namespace vantero
