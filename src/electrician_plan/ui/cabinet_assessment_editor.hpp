#pragma once
// The card "Vorhandener Zählerschrank · Bewertung": the electrician's
// judgement of the existing meter cabinet and the button that documents it
// for the current planning state. Every edit stores the whole plan once;
// a text the plan rules refuse stays at its field unstored.
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "document/json.hpp"
#include "shell/form_cards.hpp"

class QCheckBox;
class QPushButton;

namespace vantero {

class ElectricalDesignWrites;
class FormHost;
class GermanNumberField;
class LabelledCombo;

class CabinetAssessmentEditor final : public FormCard {
    Q_OBJECT
public:
    explicit CabinetAssessmentEditor(FormHost& host, QWidget* parent = nullptr);
    ~CabinetAssessmentEditor() override;
    // The controls from the current project, in place.
    void refresh();

    LabelledCombo* statusChoice() const { return status_; }
    QCheckBox* reasonBox(const std::string& reason) const;
    GermanNumberField* textField(const std::string& key) const;
    HintBox* statusBox() const { return statusBox_; }
    QPushButton* documentButton() const { return document_; }

private:
    void store(const std::string& key, const Json& value);
    void documentAssessment();
    // The status line, computed once per edit revision: the stamp hashes the
    // consumption, which may hold a quarter-hour series.
    const QString& statusLine();

    FormHost& host_;
    std::unique_ptr<ElectricalDesignWrites> writes_;
    LabelledCombo* status_ = nullptr;
    QWidget* reasons_ = nullptr;
    std::map<std::string, QCheckBox*> reasonBoxes_;
    std::map<std::string, GermanNumberField*> fields_;
    HintBox* statusBox_ = nullptr;
    QPushButton* document_ = nullptr;
    // A text the plan rules refused, by field key, until a text passes.
    std::map<std::string, QString> refusals_;
    std::string statusKey_;
    QString statusLine_;
};

}  // namespace vantero
