#pragma once
// "Leitung und Teilprüfungen": edits a copy of one cable record and hands
// it back once the plan's cable checks pass. The opener writes it back.
#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "design/cable_edit.hpp"
#include "document/json.hpp"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace vantero {

class CollapsibleGroup;
class GermanNumberField;
class HintBox;
class RepeatableEntryList;

class CableEditorDialog final : public QDialog {
    Q_OBJECT
public:
    explicit CableEditorDialog(const Json& cable, QWidget* parent = nullptr);

    // Modal; the edited cable, or nothing for "Abbrechen" or a close.
    static std::optional<Json> editCable(const Json& cable, QWidget* parent = nullptr);

    // Set once "Leitung übernehmen" succeeded.
    const std::optional<Json>& editedCable() const { return edited_; }
    const CableEditorDialogState& dialogState() const { return state_; }

    // The text or number field of a key, or null.
    GermanNumberField* field(const std::string& key) const;
    // The drop-down of a key, or null.
    QComboBox* dropDown(const std::string& key) const;
    RepeatableEntryList* segmentList() const { return segments_; }
    QPlainTextEdit* routeEdit() const { return route_; }
    HintBox* errorBox() const { return error_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }
    std::vector<CollapsibleGroup*> groups() const { return groups_; }

private:
    struct Field {
        std::string key;
        GermanNumberField* input = nullptr;
        QComboBox* choice = nullptr;
    };

    QWidget* buildFields(QWidget* parent, int first, int last);
    void write(const std::string& key, const Json& value);
    void refresh();
    void takeOver();

    CableEditorDialogState state_;
    std::optional<Json> edited_;
    std::vector<Field> fields_;
    std::vector<CollapsibleGroup*> groups_;
    RepeatableEntryList* segments_ = nullptr;
    QPlainTextEdit* route_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vantero
