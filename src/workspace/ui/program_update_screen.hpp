#pragma once
// "Programmupdate prüfen": verify a signed update proof (from a file or
// the online look-up), then the package file it names; a passed package
// saves the project and makes a safety backup. Nothing is installed.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "document/json.hpp"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class WorkspaceModel;

inline constexpr const char* kUpdateDownloadPage = "https://vantero.de/download";

class ProgramUpdateScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ProgramUpdateScreen(WorkspaceModel& model, QWidget* parent = nullptr);
    void refresh();
    bool busy() const { return busy_; }
    const std::optional<Json>& verifiedUpdate() const { return verified_; }
    const QString& statusText() const { return status_; }
    const QString& verifiedPackage() const { return package_; }

    void runUpdateAction(const std::function<void()>& action);
    void openProofAction();
    void checkPackageAction();
    void onlineCheckAction();

private:
    WorkspaceModel& model_;
    std::optional<Json> verified_;
    bool busy_ = false;
    QString status_;
    QString package_;
    QPushButton* online_ = nullptr;
    QPushButton* openProof_ = nullptr;
    QPushButton* checkPackage_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* onlineLinks_ = nullptr;
    QLabel* downloadUrl_ = nullptr;
    QLabel* manifestUrl_ = nullptr;
    QWidget* verifiedBox_ = nullptr;
    QLabel* verifiedHint_ = nullptr;
    QLabel* verifiedText_ = nullptr;
    QVBoxLayout* statusBox_ = nullptr;
    QVBoxLayout* packageBox_ = nullptr;
};

}  // namespace vantero
