#pragma once
// The input of one questionnaire field on a walkthrough page: its value,
// status, source and note, each change written at once into the answer
// record and saved; office query and dictation on request.
#include <QFrame>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_session.hpp"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vantero {

class FieldMessageLine;

struct SurveyQuestionFieldActions {
    // Starts the office query about the field (through the action runner).
    std::function<void(const SurveyFieldSpec& spec)> officeQuery;
    // The dictation dialog: the recognised text, or nothing.
    std::function<std::optional<std::string>(QWidget* field)> dictation;
};

class SurveyQuestionField final : public QFrame {
    Q_OBJECT
public:
    // roofId: the selected sheet on the roof page, "" elsewhere.
    SurveyQuestionField(SurveyFieldSpec spec, SurveySession session, std::string roofId,
                        SurveyQuestionFieldActions actions, QWidget* parent = nullptr);

    // Brings the widgets up to the stored answer in place; the value and
    // note inputs keep their own text.
    void refresh();
    // The office query button is offered only while the screen is not busy.
    void setOfficeQueryAvailable(bool available);
    // "Text diktieren".
    void dictateIntoField();

    const SurveyFieldSpec& spec() const { return spec_; }
    // "<surveyId>/<roofId>/<fieldId>".
    const std::string& identity() const { return identity_; }
    QLabel* labelLine() const { return label_; }
    QPlainTextEdit* valueInput() const { return value_; }
    QPlainTextEdit* noteInput() const { return note_; }
    QLabel* valueError() const;
    QLabel* noteError() const;
    QPushButton* officeQueryButton() const { return query_; }
    QToolButton* statusTile() const { return tile_; }
    QComboBox* sourceBox() const { return source_; }
    QPushButton* dictateButton() const { return dictate_; }
    // Choice chips of the value, then the status chips.
    QPushButton* optionChip(const std::string& text) const;
    QPushButton* statusChip(const std::string& key) const;
    bool noteShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Json& answer() const;
    void record(const SurveyAnswerChange& change);
    void valueEdited();
    void noteEdited();

    SurveyFieldSpec spec_;
    SurveySession session_;
    std::string roofId_;
    std::string identity_;
    SurveyQuestionFieldActions actions_;
    bool loading_ = false;
    // A number field reads its text as a German number.
    bool numberInput_ = false;
    // The answer as it was when the value's edit began (null: none); a
    // refused number puts it back.
    Json editStart_;
    QLabel* label_ = nullptr;
    QPushButton* query_ = nullptr;
    QPlainTextEdit* value_ = nullptr;
    FieldMessageLine* valueError_ = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> options_;
    std::vector<std::pair<std::string, QPushButton*>> statuses_;
    QToolButton* tile_ = nullptr;
    QWidget* tileBody_ = nullptr;
    QComboBox* source_ = nullptr;
    std::vector<std::string> sourceKeys_;
    QPushButton* dictate_ = nullptr;
    QWidget* noteBox_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    FieldMessageLine* noteError_ = nullptr;
};

}  // namespace vantero
