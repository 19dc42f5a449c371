#pragma once
// "Sicherungen & Projektstände": the daily backup and its folder, a backup
// now, restoring the store from a backup file and restoring an earlier
// project version as a new project.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "document/json.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class KeyedRows;
class WorkspaceModel;

// Saves the open project and writes a backup with the reason "manuell";
// the backup file.
std::filesystem::path backupNowAction(WorkspaceModel& model);
// "Sicherung erstellt: <file name>": the folder is on the screen already.
QString backupCreatedText(const std::filesystem::path& file);
// "17.12.2026, 01:50 · 1.500 KB": local time and size of a backup file.
QString backupFileSubtitle(const std::filesystem::path& file);
// The confirmation of a restore; true for "Diesen Stand wiederherstellen".
bool buildRestoreConfirmDialog(QWidget* parent, const std::filesystem::path& file, const Json& verified,
                               const QString& companyName);

class BackupScreen final : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(WorkspaceModel& model, QWidget* parent = nullptr);
    ~BackupScreen() override;
    void refresh();
    bool busy() const { return busy_; }
    const QString& message() const { return message_; }

    void runBusyAction(const std::function<void()>& action);
    void chooseBackupFolderAction();
    void openBackupFileAction();
    void restoreFromFile(const std::filesystem::path& file);
    void confirmHistoryRestore(const Json& version);
    void setAutoBackupEnabled(bool on);

private:
    WorkspaceModel& model_;
    std::uint64_t listener_ = 0;
    bool busy_ = false;
    QString message_;
    QCheckBox* autoBackup_ = nullptr;
    QLabel* folder_ = nullptr;
    QPushButton* backupNow_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QPushButton* openFile_ = nullptr;
    QVBoxLayout* backupHints_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QVBoxLayout* messageBox_ = nullptr;
    QVBoxLayout* files_ = nullptr;
    QVBoxLayout* versions_ = nullptr;
    std::unique_ptr<KeyedRows> fileRows_;
    std::unique_ptr<KeyedRows> versionRows_;
};

}  // namespace vantero
