#pragma once
// The section "Messkonzept finden": the advisor's questions, the concept
// families it recommends for the project and the reasons behind them. It
// keeps no state; the host stores answers and taken-over kinds.
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "document/json.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class CollapsibleGroup;
class LabelledCombo;

class MeteringConceptAdvisor final : public QWidget {
    Q_OBJECT
public:
    using OnAnswer = std::function<void(const std::string& question, const std::string& value)>;
    using OnApply = std::function<void(const std::string& kind)>;
    MeteringConceptAdvisor(OnAnswer onAnswer, OnApply onApply, QWidget* parent = nullptr);
    // The section for the project, in place; the cards are rebuilt only
    // when the recommendation changed.
    void refresh(const Json& project);

    QLabel* summary() const { return summary_; }
    LabelledCombo* question(const std::string& key) const;
    int suggestionCount() const { return static_cast<int>(applyButtons_.size()); }
    QPushButton* applyButton(int index) const { return applyButtons_.at(static_cast<std::size_t>(index)); }
    CollapsibleGroup* reasons() const { return reasons_; }
    // The lines of the reasons part: notes, then next steps.
    QStringList reasonLines() const;

private:
    void rebuildCards(const Json& recommendation);
    void rebuildLines(const Json& recommendation);

    OnAnswer onAnswer_;
    OnApply onApply_;
    QLabel* summary_ = nullptr;
    std::map<std::string, LabelledCombo*> questions_;
    QVBoxLayout* cards_ = nullptr;
    std::vector<QPushButton*> applyButtons_;
    CollapsibleGroup* reasons_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    std::vector<QLabel*> lineLabels_;
    Json builtCards_;
    Json builtLines_;
};

}  // namespace vantero
