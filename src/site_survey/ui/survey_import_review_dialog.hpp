#pragma once
// "Besichtigung für die Planung prüfen": what an adoption takes into the
// open project, the hand-over fields to tick (recorded answers only) and
// every answer of the survey by questionnaire section, read only.
#include <QDialog>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_template.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vantero {

class SurveyImportReviewDialog final : public QDialog {
    Q_OBJECT
public:
    SurveyImportReviewDialog(const Json& project, const Json& survey, const SurveyTemplate& surveyTemplate,
                             QWidget* parent = nullptr);

    // Field ids of the hand-over table in the order they were ticked.
    const std::vector<std::string>& selection() const { return selection_; }

    // One per row of the hand-over table, in table order.
    const std::vector<QCheckBox*>& fieldBoxes() const { return boxes_; }
    // The subtitle under each check box.
    const std::vector<QLabel*>& fieldSubtitles() const { return subtitles_; }
    // One toggle per shown questionnaire section.
    const std::vector<QToolButton*>& sectionToggles() const { return toggles_; }
    QLabel* summaryLine() const { return summary_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void addSections(QWidget* body, const Json& survey, const SurveyTemplate& surveyTemplate);

    std::vector<std::string> selection_;
    std::vector<QCheckBox*> boxes_;
    std::vector<QLabel*> subtitles_;
    std::vector<QToolButton*> toggles_;
    QLabel* summary_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The review line of one answer: its value, a line break, the status label
// ("open" when missing) · the source label ("unknown" when missing).
std::string surveyReviewAnswerLine(const SurveyTemplate& surveyTemplate, const Json& answer);

}  // namespace vantero
