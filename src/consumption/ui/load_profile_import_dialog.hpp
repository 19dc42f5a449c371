#pragma once
// The confirmation between reading a load-profile CSV and applying it, and
// the screen side of the import action.
#include <QDialog>
#include <QPointer>
#include <optional>
#include <string>

#include "consumption/load_profile_import.hpp"
#include "document/json.hpp"

class QLineEdit;
class QPushButton;

namespace vantero {

class FormHost;
class HintBox;

// "Gemessenen Gesamtverbrauch übernehmen": accepted means apply.
class LoadProfileImportDialog final : public QDialog {
    Q_OBJECT
public:
    LoadProfileImportDialog(const Json& record, const std::string& source, QWidget* parent = nullptr);
    QString sourceText() const;
    QLineEdit* sourceField() const { return source_; }
    HintBox* summary() const { return summary_; }
    QPushButton* applyButton() const { return apply_; }

private:
    QLineEdit* source_ = nullptr;
    HintBox* summary_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// The summary line of the dialog.
std::string describeLoadProfileImport(const Json& record);

// The import's host on a screen: the workspace through the form host, the
// file through the system dialog, errors in the snack bar.
class ScreenLoadProfileImportHost final : public LoadProfileImportHost {
public:
    ScreenLoadProfileImportHost(FormHost& host, QWidget* screen);
    std::uint64_t editRevision() const override;
    const Json& currentProject() const override;
    std::string currentProjectId() const override;
    void replaceCurrentProject(const Json& project, const std::string& id) override;
    std::optional<std::string> pickTextFile(const std::string& typeLabel,
                                            const std::vector<std::string>& extensions) override;
    std::optional<std::string> confirmLoadProfile(const Json& record, const std::string& source) override;
    bool screenShown() const override;
    void showErrorSnackBar(const std::string& sentence) override;

private:
    FormHost& host_;
    QPointer<QWidget> screen_;
};

}  // namespace vantero
