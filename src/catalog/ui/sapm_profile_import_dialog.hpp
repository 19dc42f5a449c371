#pragma once
// "Belegtes Modulprofil importieren": the planner opens a SAPM profile as a
// JSON file or fills in the empty template; "Profil prüfen und übernehmen"
// accepts only a profile that passes the checks. Every failure stays in the
// dialog as its red error text and the field keeps what the user entered.
#include <QDialog>
#include <optional>

#include "document/json.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantero {

class SapmProfileImportDialog final : public QDialog {
    Q_OBJECT
public:
    explicit SapmProfileImportDialog(QWidget* parent = nullptr);

    // The checked profile once accepted.
    const std::optional<Json>& profile() const { return profile_; }

    // --- for tests
    QPlainTextEdit* textField() const { return text_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* openFileButton() const { return openFile_; }
    QPushButton* templateButton() const { return template_; }
    QPushButton* acceptButton() const { return accept_; }

private:
    void openFile();
    void insertTemplate();
    void check();
    void showError(const QString& sentence);

    std::optional<Json> profile_;
    QPlainTextEdit* text_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* openFile_ = nullptr;
    QPushButton* template_ = nullptr;
    QPushButton* accept_ = nullptr;
};

}  // namespace vantero
