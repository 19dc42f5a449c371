#pragma once
// The dialog "Elektrische Infrastruktur & Vermarktung": the whole park of a
// ground project (switch, grid connection, cables, stations, inverter
// groups with allocations, contract, market profile with park storage,
// costs, review). It edits the working copies of GroundParkFormState and
// ends with the previewed project or with nothing; the opener applies it.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "document/json.hpp"
#include "parks/ground_park_form_state.hpp"

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantero {

class FlowLayout;
class GermanNumberField;
class HintBox;

class GroundParkEditor final : public QDialog {
    Q_OBJECT
public:
    GroundParkEditor(const Json& project, std::int64_t editRevision, QWidget* parent = nullptr);
    ~GroundParkEditor() override;

    // Modal; the previewed project after "Parkplanung übernehmen", else nothing.
    static std::optional<Json> editGroundPark(const Json& project, std::int64_t editRevision, QWidget* parent);

    const std::optional<Json>& result() const { return result_; }
    GroundParkFormState& formState() { return state_; }

    // The operations of the form; each failure becomes the error text.
    // A change beyond the park's limits stores nothing: its refusal stands
    // at the field with identity field, else at the foot of the form.
    void updateParkFormState(const std::function<void(Json& park, Json& electrical)>& change,
                             const QString& field = QString());
    void setParkInputReview(bool on);
    void submitGroundParkForm();
    void editParkCable(std::optional<std::size_t> index);
    void exportMarketProfileCsv();
    void importMarketProfileCsv();

    // How a cable is edited; the real one is CableEditorDialog. Tests
    // answer without a modal loop.
    using CableEditor = std::function<std::optional<Json>(const Json& cable, QWidget* parent)>;
    void setCableEditor(CableEditor editor) { cableEditor_ = std::move(editor); }

    // Brings the content up to date: in place while its structure stays,
    // else built anew.
    void rebuild();

    // A removal from the working copies, said with "Rückgängig" in the
    // dialog's notice; the undo puts back the park as it was while nothing
    // was changed since.
    void removeSaid(const QString& said, const std::function<void(Json& park, Json& electrical)>& change);

    // Inputs by identity ("<record id or label>:<key>"), or null.
    GermanNumberField* field(const QString& identity) const;
    QComboBox* choice(const QString& identity) const;
    QCheckBox* parkSwitch() const { return parkSwitch_; }
    QCheckBox* storageSwitch() const { return storageSwitch_; }
    QCheckBox* reviewBox() const { return review_; }
    HintBox* errorBox() const { return error_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // A button of the content by its text, or null (the first one shown).
    QPushButton* contentButton(const QString& text) const;
    // The texts of the content's plain lines (summaries, counts, hints).
    QStringList contentTexts() const;
    int builds() const { return builds_; }

private:
    using RecordRef = std::function<Json&(Json& park, Json& electrical)>;
    struct Choice {
        Json value;
        QString text;
    };

    Json structureKey();
    void buildContent();
    void refreshContent();
    // Every editable value is one of these inputs, 290 px wide.
    void addField(FlowLayout* flow, RecordRef record, const std::string& key, std::function<QString()> label,
                  const QString& identity, bool number, double scale = 1.0);
    // A day stored as JJJJ-MM-TT, typed and shown as TT.MM.JJJJ; a text that
    // names no day is refused at the field.
    void addDateField(FlowLayout* flow, RecordRef record, const std::string& key, std::function<QString()> label,
                      const QString& identity);
    void addLineField(FlowLayout* flow, RecordRef record, const std::string& key, std::function<QString()> label,
                      const QString& identity, bool number, double scale, bool date);
    // Stores a chosen value; without it the value goes to record[key].
    using ChoiceSetter = std::function<void(Json& park, Json& electrical, const Json& value)>;
    void addChoice(FlowLayout* flow, RecordRef record, const std::string& key, const QString& label,
                   const QString& identity, std::function<std::vector<Choice>()> options, ChoiceSetter set = {});
    QPushButton* addButton(QVBoxLayout* column, QWidget* parent, const QString& text,
                           std::function<void()> action);
    std::vector<Choice> cableChoices();
    std::vector<Choice> stationChoices();
    std::vector<Choice> surfaceChoices();
    // Runs a step; its failure becomes the error text. Returns whether it finished.
    bool guarded(const std::function<void()>& step);
    void showError();
    // After a button's action: its refusal, standing at the foot of the
    // form, is brought into view.
    void showRefusal();

    GroundParkFormState state_;
    std::optional<Json> result_;
    CableEditor cableEditor_;
    std::shared_ptr<bool> alive_;

    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    Json builtKey_;
    int builds_ = 0;
    std::vector<std::function<void()>> refreshers_;
    std::map<QString, GermanNumberField*> fields_;
    // A field's refused text and the sentence shown under it while it stays.
    struct FieldRefusal {
        QString text;
        QString sentence;
    };
    std::map<QString, FieldRefusal> fieldRefusals_;
    std::map<QString, QComboBox*> choices_;
    QCheckBox* parkSwitch_ = nullptr;
    QCheckBox* storageSwitch_ = nullptr;
    QCheckBox* review_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace vantero
