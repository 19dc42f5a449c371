#pragma once
// The card of the "Verschaltung" page on a ground project: a park is wired
// in its inverter groups, not by the device search of a roof system. It
// lists the groups with their strings, says whether the strings are
// assigned to the exact devices, runs that assignment on trial and names
// the limit it met, and leads to the park structure and the park devices.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "design/park_string_check.hpp"
#include "document/json.hpp"
#include "shell/form_cards.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class ParkDesignCard final : public FormCard {
    Q_OBJECT
public:
    struct Actions {
        // To the park card "Elektrische Infrastruktur & Vermarktung".
        std::function<void()> openParkStructure;
        // To "Parkgeräte und tatsächliche Strings zuordnen".
        std::function<void()> openParkDevices;
        // "Parkstrings vollständig zuordnen"; returns the refusal, if any.
        std::function<std::optional<std::string>()> assign;
    };
    ParkDesignCard(Actions actions, QWidget* parent = nullptr);
    // Reads the project; the trial assignment runs again only when its
    // inputs changed.
    void refresh(const Json& project);

    QLabel* introText() const { return intro_; }
    QStringList groupLines() const { return shownGroups_; }
    QLabel* assignmentLine() const { return assignment_; }
    HintBox* checkHint() const { return check_; }
    QPushButton* structureButton() const { return structure_; }
    QPushButton* devicesButton() const { return devices_; }
    QPushButton* assignButton() const { return assign_; }
    int checkRuns() const { return checkRuns_; }

private:
    Actions actions_;
    QLabel* intro_ = nullptr;
    QVBoxLayout* groups_ = nullptr;
    QStringList shownGroups_;
    QLabel* assignment_ = nullptr;
    HintBox* check_ = nullptr;
    HintBox* refusal_ = nullptr;
    QPushButton* structure_ = nullptr;
    QPushButton* devices_ = nullptr;
    QPushButton* assign_ = nullptr;
    std::optional<std::string> checkKey_;
    ParkStringCheck lastCheck_;
    int checkRuns_ = 0;
};

}  // namespace vantero
