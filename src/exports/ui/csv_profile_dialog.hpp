#pragma once
// "CSV-Exportprofil": which material-list columns the CSV export writes,
// under which names, and how units are renamed. Works on a copy of the
// profile and answers with it only after it passed the profile rules.
#include <QDialog>
#include <optional>
#include <vector>

#include "document/json.hpp"

class QCheckBox;
class QLineEdit;

namespace vantero {

class HintBox;
class LabelledCombo;

class CsvProfileDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CsvProfileDialog(const Json& profile, QWidget* parent = nullptr);

    // The checked profile after "Profil speichern", else nothing.
    const std::optional<Json>& result() const { return result_; }
    const Json& profile() const { return profile_; }

    // Parts the tests use.
    LabelledCombo* presetChoice() const { return preset_; }
    QCheckBox* columnBox(int index) const { return columns_.at(static_cast<std::size_t>(index)).box; }
    QLineEdit* headerField(int index) const { return columns_.at(static_cast<std::size_t>(index)).header; }
    QLineEdit* unitField(int index) const { return units_.at(static_cast<std::size_t>(index)); }
    HintBox* errorBox() const { return error_; }
    // "Profil speichern".
    void save();

private:
    struct ColumnRow {
        QCheckBox* box = nullptr;
        QLineEdit* header = nullptr;
    };
    void choosePreset(const QString& preset);
    void toggleColumn();
    void showProfile();

    Json profile_;
    std::optional<Json> result_;
    LabelledCombo* preset_ = nullptr;
    std::vector<ColumnRow> columns_;
    std::vector<QLineEdit*> units_;
    HintBox* error_ = nullptr;
};

// Opens the dialog; the new profile, or nothing when it was cancelled.
std::optional<Json> openCsvProfileDialog(QWidget* parent, const Json& profile);

}  // namespace vantero
