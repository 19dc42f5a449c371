#pragma once
// The column beside the planner map, scrolled with the page:
// "Grundstücksdaten" and "Gelände & Tischhöhen" (ground projects),
// "1 · Flächen & Hindernisse" with the drawing tools, the list and the editor
// of the selected item, and "2 · Module platzieren". Refreshed in place: inputs are keyed by the
// selected item and the state's panelKey.
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "document/json.hpp"
#include "planner/ui/keyed_column.hpp"

class QVBoxLayout;

namespace vantero {

class FormCard;
class GermanNumberField;
class PlannerMapArea;
class PlannerScreenState;

inline constexpr const char* kPowerLimitDroppedLayout =
    "Leistungsgrenze geändert: die gesetzten Module wurden verworfen. „Module jetzt platzieren“ belegt neu.";
// Shown in the module card while a layout stands without a catalog module.
inline constexpr const char* kPlacedWithoutModuleHint =
    "Platziert ohne Katalogmodul, mit den Modulmaßen unten. Ein gewähltes Modul setzt die Belegung mit dessen "
    "Maßen neu.";

class PlannerSidePanels final : public QWidget {
    Q_OBJECT
public:
    PlannerSidePanels(PlannerScreenState& state, std::function<PlannerMapArea*()> map, QWidget* parent = nullptr);
    ~PlannerSidePanels() override;
    void refresh();
    // The card of a title key ("site", "terrain", "areas", "modules"), or null.
    FormCard* card(const QString& key) const;

private:
    KeyedColumn& cardBody(const QString& key, const QString& title);
    void refreshSiteCard();
    void refreshTerrainCard();
    void refreshAreasCard();
    void refreshItemEditor(KeyedColumn& body, const QString& id);
    void refreshRoofEditor(KeyedColumn& body, const QString& id, const Json& roof, bool ground, bool terrain);
    void refreshModuleCard();
    void run(const std::function<void()>& action);
    // A setting that drops a placed layout (the power limit, the module's
    // dimensions, margin, gap, orientation, an area's row gap, heights and
    // tables): the snack bar says so, with "Rückgängig", and names the ticks
    // the edit ended; settings changed right after it join that
    // "Rückgängig". what names the setting ("Leistungsgrenze"). An error
    // edit throws passes on.
    void changeLayoutSetting(const std::function<void()>& edit, const std::string& what);
    // Another catalog module for a placed layout: placed again with it, and
    // the snack bar says how many modules it holds now.
    void chooseModule(const std::string& productId);
    // Deleting an area or obstacle: the snack bar names it.
    void deleteItem(bool obstacle, std::int64_t index);
    // Runs a removal that returns its sentence and shows that sentence with
    // "Rückgängig"; a refused or empty removal shows no notice.
    void removeWithNotice(const std::function<std::string()>& removal);
    // A number field of the selected item: a value the planner rules refuse
    // is not written; their sentence stays at the field while it shows the
    // refused text.
    GermanNumberField* itemNumber(KeyedColumn& body, const QString& key, const QString& label, const Json& value,
                                  const std::function<void(std::optional<double>)>& apply,
                                  const std::function<void()>& onInvalid = {});
    // An item number that shapes the layout (heights, row gap, table size):
    // as itemNumber, and a change that drops the placed modules says so,
    // naming the field by its label.
    GermanNumberField* layoutNumber(KeyedColumn& body, const QString& key, const QString& label, const Json& value,
                                    const std::function<void(std::optional<double>)>& apply,
                                    const std::function<void()>& onInvalid = {});
    void runField(const QString& key, const std::function<void()>& action);
    GermanNumberField* numberFieldAt(const QString& key) const;
    QString itemKey() const;

    PlannerScreenState& state_;
    std::function<PlannerMapArea*()> map_;
    QVBoxLayout* layout_ = nullptr;
    KeyedColumn cards_;
    struct CardBody {
        QPointer<FormCard> card;
        std::unique_ptr<KeyedColumn> body;
    };
    std::map<QString, CardBody> bodies_;
    struct FieldRefusal {
        QString text;
        QString sentence;
    };
    std::map<QString, FieldRefusal> refusals_;
    // The snack bar of the last setting that dropped the placed modules and
    // the history index it undoes from: while it is shown and its steps are
    // the latest, the next setting joins its "Rückgängig".
    struct DropNotice {
        QPointer<QWidget> bar;
        std::ptrdiff_t index = -1;
        int steps = 0;
        std::string text;
    };
    DropNotice dropNotice_;
};

}  // namespace vantero
