#pragma once
// The card "Wechselrichter-Marke & Versorgung bei Netzausfall": preferred
// brand, supply during a grid failure and its load figures, written into
// the project's inverterRequirements in place. The host marks the project
// changed in onChange.
#include <QStringList>
#include <functional>
#include <map>
#include <string>

#include "document/json.hpp"
#include "shell/form_cards.hpp"

class QWidget;

namespace vantero {

class CollapsibleGroup;
class GermanNumberField;
class HintBox;
class LabelledCombo;

class InverterRequirementsCard final : public FormCard {
    Q_OBJECT
public:
    // project: the current project document itself; identity keeps typed
    // texts apart per project.
    InverterRequirementsCard(std::function<Json&()> project, QString identity, QWidget* parent = nullptr);

    // Brings every control up to date; articles is the catalog's list.
    void refresh(const Json& articles, bool editable);

    // After every stored change.
    std::function<void()> onChange;

    LabelledCombo* brandChoice() const { return brand_; }
    LabelledCombo* modeChoice() const { return mode_; }
    LabelledCombo* phasesChoice() const { return phases_; }
    // The number field of a load key (loadKw, loadKva, …), or null.
    GermanNumberField* loadField(const std::string& key) const;
    QWidget* loadBlock() const { return loadBlock_; }

private:
    void store(const std::string& key, const Json& value);
    // The controls from the stored record, the brands of the last refresh.
    void show();

    std::function<Json&()> project_;
    QString identity_;
    LabelledCombo* brand_ = nullptr;
    LabelledCombo* mode_ = nullptr;
    LabelledCombo* phases_ = nullptr;
    QWidget* loadBlock_ = nullptr;
    CollapsibleGroup* extras_ = nullptr;
    std::map<std::string, GermanNumberField*> loads_;
    // A load figure the section rules refuse stays at its field unstored.
    std::map<std::string, std::string> refusals_;
    QStringList catalogBrands_;  // of the last refresh
    bool editable_ = true;
};

}  // namespace vantero
