#pragma once
// The card of the seven planning steps: the next step with its reason and
// a button to it, and (full form only) the list of all steps.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "document/json.hpp"

class QLabel;
class QPushButton;
class QToolButton;

namespace vantero {

class PlanningProgressOverview final : public QWidget {
    Q_OBJECT
public:
    // selectStep opens the workspace section of a step's route; the step's
    // reason says what is to be done there, its target where.
    using SelectStep = std::function<void(int route, const std::string& reason, const std::string& target)>;
    PlanningProgressOverview(bool compact, SelectStep selectStep, QWidget* parent = nullptr);
    // Recomputes the steps and updates the card in place.
    void update(const Json& project, bool resultAvailable, int errors);
    bool compact() const { return compact_; }
    const Json& steps() const { return steps_; }

private:
    bool compact_;
    SelectStep selectStep_;
    Json steps_ = Json::array();
    int nextRoute_ = 0;
    std::string nextReason_;
    std::string nextTarget_;
    QLabel* title_ = nullptr;
    QLabel* leadIcon_ = nullptr;
    QLabel* leadLine_ = nullptr;
    QLabel* leadReason_ = nullptr;
    QPushButton* leadButton_ = nullptr;
    QToolButton* listToggle_ = nullptr;
    QWidget* list_ = nullptr;
    std::vector<QPushButton*> rows_;
};

}  // namespace vantero
