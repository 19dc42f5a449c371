#pragma once
// The site visit sheet "Aufmaß- und Baustellenblatt": five site checks and
// sixteen texts of the hand-over section's site record.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantero {

class HintBox;

class SiteVisitSheet final : public QDialog {
    Q_OBJECT
public:
    explicit SiteVisitSheet(const Json& site, QWidget* parent = nullptr);
    // The saved record, set by a successful "Angaben speichern".
    const std::optional<Json>& result() const { return result_; }
    QCheckBox* checkBox(const std::string& key) const;
    // The twelve one-line texts are line inputs (Enter saves the sheet, it
    // never breaks the line); the four notes are plain text edits of three
    // visible lines. Null for a key of the other kind.
    QLineEdit* lineInput(const std::string& key) const;
    QPlainTextEdit* textInput(const std::string& key) const;
    HintBox* errorBox() const { return error_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void save();

    Json working_;
    std::vector<std::pair<std::string, QCheckBox*>> checks_;
    std::vector<std::pair<std::string, QLineEdit*>> lines_;
    std::vector<std::pair<std::string, QPlainTextEdit*>> texts_;
    std::optional<Json> result_;
    HintBox* error_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the sheet modally over a deep copy of site; the saved record, or
// nothing when it was closed otherwise.
std::optional<Json> editSiteHandoffDetails(QWidget* context, const Json& site);

}  // namespace vantero
