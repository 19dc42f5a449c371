#pragma once
// What an offer folder for the quoting tool will hold: positions in the
// order Quotara receives them with their data-sheet state, the open points,
// and the two choices the planning record leaves open (roof over an aerial
// image, kind of each shared-supply meter), edited in place.
#include <QWidget>
#include <functional>
#include <vector>

#include "document/json.hpp"

class QCheckBox;
class QVBoxLayout;

namespace vantero {

class LabelledCombo;

// Meter kinds in their fixed order with their labels.
struct MeterKindLabel {
    const char* kind;
    const char* label;
};
inline constexpr MeterKindLabel kMeterKindLabels[] = {
    {"dwelling", "Wohneinheit"},
    {"common", "Allgemeinstrom"},
    {"charging", "Ladezähler"},
    {"other", "Sonstiger Zähler"},
};

class OfferFolderView final : public QWidget {
    Q_OBJECT
public:
    using Changed = std::function<void(const Json& selection)>;

    // prepared: {planning, materials, sheets}; selection: {aerialSource,
    // meterKinds}. The view keeps its own copy of the selection and hands
    // the whole selection to onChange after every change.
    OfferFolderView(const Json& project, const Json& prepared, Json selection, const Json& mapSources,
                    Changed onChange, QWidget* parent = nullptr);

    const Json& selection() const { return selection_; }
    // Null without a roof-plan snapshot.
    QCheckBox* aerialCheckBox() const { return aerial_; }
    // One per shared-supply meter, in meter order.
    const std::vector<LabelledCombo*>& meterCombos() const { return meterCombos_; }

private:
    void addRoofChoice(QVBoxLayout* column, const Json& project, const Json& mapSources);
    void addMeterChoices(QVBoxLayout* column, const Json& planning);
    void addPositions(QVBoxLayout* column, const Json& prepared);
    void changed();

    Json selection_;
    Changed onChange_;
    QCheckBox* aerial_ = nullptr;
    std::vector<LabelledCombo*> meterCombos_;
};

}  // namespace vantero
