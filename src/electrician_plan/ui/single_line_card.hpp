#pragma once
// The card "Einpoliger Schaltplan · Netzbetreiber" of the plan page: the
// planned generation, the plan texts, meter and protection choices, the
// stations of a park, the drawn sheets, the open points of the drawing
// and the meter assignment of shared-supply units. Refreshed in place.
#include <map>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "shell/form_cards.hpp"

class QLabel;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class DiagramSheetView;
class ElectricianPlanWorkspace;
class GermanNumberField;
class LabelledCombo;
class PlannedStringsEditor;

class SingleLineCard final : public FormCard {
    Q_OBJECT
public:
    SingleLineCard(ElectricianPlanWorkspace& page, QWidget* parent = nullptr);
    void refresh();

    GermanNumberField* textField(const std::string& key) const;
    LabelledCombo* choice(const std::string& key) const;
    // The keys of the text fields, modes and symbols offered now.
    std::vector<std::string> shownTextKeys() const;
    std::vector<std::string> shownModeKeys() const;
    std::vector<std::string> shownSymbolKeys() const;
    PlannedStringsEditor* plannedStrings() const { return planned_; }
    CollapsibleGroup* settingsBlock() const { return settings_; }
    CollapsibleGroup* modesBlock() const { return modes_; }
    CollapsibleGroup* sheetBlock(int index) const;
    int sheetBlockCount() const { return static_cast<int>(sheetBlocks_.size()); }
    DiagramSheetView* sheetView(int index) const;
    CollapsibleGroup* openPointsBlock() const { return openPoints_; }
    QStringList openPointLines() const;
    QStringList unitTitles() const;
    QStringList stationSubtitles() const;
    int unitPictureCount() const;

private:
    void store(const std::string& refusalKey, const std::string& key, const Json& value);
    void refreshSheets();
    void refreshStations(const Json& view);
    void refreshUnits(const Json& view);

    ElectricianPlanWorkspace& page_;
    PlannedStringsEditor* planned_ = nullptr;
    CollapsibleGroup* settings_ = nullptr;
    CollapsibleGroup* modes_ = nullptr;
    std::map<std::string, GermanNumberField*> fields_;
    std::map<std::string, LabelledCombo*> choices_;
    std::map<std::string, QString> refusals_;
    QWidget* parkHint_ = nullptr;
    QWidget* stationsHost_ = nullptr;
    CollapsibleGroup* stations_ = nullptr;
    QVBoxLayout* stationRows_ = nullptr;
    std::string shownStations_;
    QLabel* sheetError_ = nullptr;
    QVBoxLayout* sheetsLayout_ = nullptr;
    std::vector<CollapsibleGroup*> sheetBlocks_;
    std::vector<DiagramSheetView*> sheetViews_;
    std::vector<std::string> shownSheetIds_;
    std::map<std::string, bool> sheetOpen_;
    QLabel* legend_ = nullptr;
    CollapsibleGroup* openPoints_ = nullptr;
    QVBoxLayout* openPointRows_ = nullptr;
    std::vector<std::string> shownOpenPoints_;
    QWidget* unitsHost_ = nullptr;
    QVBoxLayout* unitRows_ = nullptr;
    std::string shownUnits_;
};

}  // namespace vantero
