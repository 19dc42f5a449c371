#pragma once
// The card "Mehrfamilienhaus & GGV": the shared building supply (ggv) for
// the whole building or per meter, keyed by "ggv:<project id>". It keeps a
// working copy while it is shown and writes it whole after every change;
// each write is checked leniently first and a refusal stays at its field.
#include <QPointer>
#include <QString>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "shell/field_list.hpp"
#include "shell/form_host_card.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class GermanNumberField;
class KeyedRows;

struct GgvFormState {
    Json working;
    // True when the stored ggv equals the working copy (taken from it or
    // written); else seen is the stored value that was no section. A
    // stored ggv different from these (a change elsewhere, a replaced
    // project) is taken afresh.
    bool storedIsWorking = false;
    Json seen;
    // Every unit of the working copy passed the check, so an edit inside
    // one unit needs only that unit checked again.
    bool unitsChecked = false;
    // The form's own write is under way: its notification is no change
    // from elsewhere.
    bool writing = false;
    std::string projectId;
};

class GgvForm final : public FormHostCard {
    Q_OBJECT
public:
    explicit GgvForm(FormHost& host, const QString& identity, QWidget* parent = nullptr);
    ~GgvForm() override;
    const QString& identity() const { return identity_; }
    void refresh() override;

    // Applies change to a copy of the working copy; after the lenient check
    // it becomes the working copy and is written whole at "ggv". A refusal
    // is kept for control ("ggv:<key>" or a unit field's identity) and
    // nothing is written. True when written.
    bool commitGgvDraft(const std::function<void(Json& section)>& change, const QString& control);
    // One value at keys (at least one) below the section (unitId not
    // empty: below that unit), as commitGgvDraft would set it, without
    // copying the section:
    // set in place, checked, written at its own path, put back on refusal.
    bool commitGgvValue(const std::string& unitId, const std::vector<std::string>& keys, const Json& value,
                        const QString& control);
    void offerRefusedValuesAgain();
    void switchGgvInputMode(const std::string& mode);
    void importUnitMeterProfile(const std::string& unitId);
    void editUnitVehicle(const std::string& unitId);

    // How the form opens its fields dialogs; tests answer without a modal loop.
    using DialogRunner = std::function<std::optional<Json>(const std::vector<FieldSpec>&, const Json&,
                                                           const QString&, const FieldsCheck&)>;
    void setDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

    const Json& workingCopy() const { return state_.working; }
    QCheckBox* enabledSwitch() const { return enabled_; }
    QPushButton* modeChip(const std::string& mode) const;
    QPushButton* addUnitButton() const { return addUnit_; }
    // The field with that identity ("ggv:<key>", "ggv-kwh-<id>", …), or null.
    GermanNumberField* field(const QString& identity) const;
    QComboBox* choice(const std::string& key) const;
    QCheckBox* check(const std::string& key) const;
    // A unit's widget by name: "import", "synthetic", "vehicle",
    // "removeVehicle", "wallbox", "remove", "participating", "mode", "lines".
    QWidget* unitControl(const std::string& unitId, const std::string& name) const;
    int unitCardCount() const;
    // The refusal kept for control, or "".
    QString refusal(const QString& control) const;

private:
    void build();
    void render();
    QWidget* createUnitCard(const QString& id);
    void updateUnitCard(QWidget* card, const Json& unit);
    std::optional<Json> runDialog(const std::vector<FieldSpec>& fields, const Json& initial, const QString& title,
                                  const FieldsCheck& check);
    void numberField(const char* key, const QString& label, QVBoxLayout* layout, QWidget* parent);
    void unitNumber(const std::string& id, const std::string& key, const Json& value, const QString& control);

    QString identity_;
    GgvFormState state_;
    std::map<QString, QString> refusals_;
    // A value refused by a rule between two values (units and participants)
    // stays typed on screen; it is offered again once another value of the
    // section is taken, so what is shown and what is stored agree.
    struct RefusedValue {
        std::string unitId;
        std::vector<std::string> keys;
        Json value;
    };
    std::map<QString, RefusedValue> refusedValues_;
    bool offeringAgain_ = false;
    // The meter source typed for a unit's import ("<projectId>:<unitId>"),
    // kept until a file is taken: a refused or cancelled file asks again
    // with it.
    std::map<std::string, std::string> meterSources_;
    // The project's edit revision when the switch was last refused: a rule
    // of another section may hold no longer once the project changed.
    std::int64_t switchRefusedAt_ = -1;
    DialogRunner runner_;

    QCheckBox* enabled_ = nullptr;
    QWidget* details_ = nullptr;
    QPushButton* buildingChip_ = nullptr;
    QPushButton* unitsChip_ = nullptr;
    QWidget* buildingBox_ = nullptr;
    QWidget* unitsBox_ = nullptr;
    std::unique_ptr<KeyedRows> unitRows_;
    QPushButton* addUnit_ = nullptr;
    QLabel* generalRefusal_ = nullptr;
    std::map<QString, GermanNumberField*> sectionFields_;
    std::map<std::string, QComboBox*> choices_;
    std::map<std::string, QCheckBox*> checks_;
    CollapsibleGroup* checklist_ = nullptr;
};

}  // namespace vantero
