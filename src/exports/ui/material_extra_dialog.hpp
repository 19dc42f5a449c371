#pragma once
// "Materialposition ergänzen" / "Materialposition bearbeiten": one extra
// material row edited on a working copy. "Speichern" checks the row alone;
// the list limits are checked when the screen stores the list.
#include <QDialog>
#include <optional>

#include "document/json.hpp"

class QPushButton;

namespace vantero {

class GermanNumberField;
class HintBox;
class LabelledCombo;

class MaterialExtraDialog final : public QDialog {
    Q_OBJECT
public:
    // existing: opened with a stored row (title "… bearbeiten").
    MaterialExtraDialog(const Json& row, bool existing, QWidget* parent = nullptr);

    // The working row, set by a successful "Speichern".
    const std::optional<Json>& result() const { return result_; }
    const Json& workingRow() const { return row_; }
    LabelledCombo* kindChoice() const { return kind_; }
    // By row key: name, manufacturer, sku, quantity, unit, notes.
    GermanNumberField* field(const std::string& key) const;
    HintBox* errorBox() const { return error_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void save();

    Json row_;
    std::optional<Json> result_;
    LabelledCombo* kind_ = nullptr;
    std::vector<std::pair<std::string, GermanNumberField*>> fields_;
    HintBox* error_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Modal over context on a deep copy of row; the saved row, or nothing.
std::optional<Json> showMaterialExtraDialog(QWidget* context, const Json& row, bool existing);

}  // namespace vantero
