#pragma once
// The "Rundgang" of one site survey: page by page through the
// questionnaire, with the save status, the roof sheets, a question field
// per field, the photos and notes, the completion check on the closing
// page, the assignment card and the survey menu. Refreshed in place on
// every session notification.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "site_survey/ui/photos_and_notes_section.hpp"
#include "site_survey/ui/survey_walkthrough_state.hpp"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class SurveyQuestionField;

class SurveyWalkthroughScreen final : public QWidget {
    Q_OBJECT
public:
    // dialogs: null for the Qt ones. Operations left empty are the
    // program's own (defaultSurveyWalkthroughOperations).
    SurveyWalkthroughScreen(SurveySession session, SurveyWalkthroughOperations operations = {},
                            SurveyMediaDialogs* dialogs = nullptr, QWidget* parent = nullptr);
    ~SurveyWalkthroughScreen() override;

    const std::shared_ptr<SurveyWalkthroughState>& state() const { return state_; }
    const std::vector<Json>& pages() const { return pages_; }
    const Json& currentWalkthroughSection() const;
    // Focus leaves any input, the page is shown from its top.
    void goToSection(std::size_t index);
    // The page of a missing item, scrolled to the item with its status and
    // source open and its answer in focus.
    void goToItem(std::size_t index, const std::string& fieldId);
    void selectRoofSheet(const std::string& roofId);
    // Runs an action through the screen's runner (dropped while busy).
    void runAction(std::function<void(SurveyDone finish)> action);
    // The survey menu entry with that value.
    void runMenuAction(const std::string& value);
    // In place from the session and the screen state.
    void refresh();

    QToolButton* closeButton() const { return close_; }
    QLabel* titleLine() const { return title_; }
    QToolButton* menuButton() const { return menu_; }
    QStringList menuLabels() const;
    QLabel* statusLine() const { return status_; }
    QProgressBar* progressBar() const { return progress_; }
    QComboBox* pageSelector() const { return pageBox_; }
    QScrollArea* pageBody() const { return scroll_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    QLabel* pageCounter() const { return counter_; }
    QPushButton* addRoofChip() const { return addRoof_; }
    std::vector<QPushButton*> roofChips() const;
    QLabel* noSheetHint() const { return noSheet_; }
    const std::vector<SurveyQuestionField*>& fields() const { return fields_; }
    SurveyQuestionField* field(const std::string& fieldId) const;
    QFrame* photosSection() const { return photos_; }
    QFrame* completionCard() const { return completion_; }
    QFrame* assignmentCard() const { return assignment_; }
    QToolButton* assignmentToggle() const { return assignmentToggle_; }
    QLineEdit* assigneeInput() const { return assignee_; }
    QLineEdit* appointmentInput() const { return appointment_; }
    std::vector<QCheckBox*> officeNoteBoxes() const;
    QPushButton* areaQueryButton() const { return areaQuery_; }
    const SurveyThumbnailCache& thumbnails() const { return thumbnails_; }
    // How often the page's fields were built anew.
    int pageBuilds() const { return pageBuilds_; }

signals:
    // A close request was accepted; the opener takes the page down.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildChrome();
    void buildAssignmentCard();
    void refreshPage(bool keepPlace);
    void revealItem(const std::string& fieldId);
    void refreshParts();
    void rebuildPage();
    void refreshChips();
    void refreshLowerSections();
    void refreshAssignmentCard();
    void teamEdited(const char* key, QLineEdit* input, QLabel* error, std::size_t limit);
    SurveyActionStarter starter();

    std::shared_ptr<SurveyWalkthroughState> state_;
    std::vector<Json> pages_;
    SurveyThumbnailCache thumbnails_;
    std::uint64_t listener_ = 0;
    std::string pageKey_;
    std::string chipsKey_;
    std::string photosKey_;
    std::string completionKey_;
    std::string notesKey_;
    int pageBuilds_ = 0;

    QToolButton* close_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* menu_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* pageBox_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* pageTop_ = nullptr;
    QWidget* chipsRow_ = nullptr;
    QPushButton* addRoof_ = nullptr;
    std::vector<std::pair<std::string, QPushButton*>> chips_;
    QLabel* noSheet_ = nullptr;
    QWidget* fieldsBox_ = nullptr;
    std::vector<SurveyQuestionField*> fields_;
    QFrame* photos_ = nullptr;
    QFrame* completion_ = nullptr;
    QWidget* lowerSlot_ = nullptr;
    QFrame* assignment_ = nullptr;
    QToolButton* assignmentToggle_ = nullptr;
    QWidget* assignmentBody_ = nullptr;
    QLineEdit* assignee_ = nullptr;
    QLabel* assigneeError_ = nullptr;
    QLineEdit* appointment_ = nullptr;
    QLabel* appointmentError_ = nullptr;
    QWidget* notesBox_ = nullptr;
    std::vector<QCheckBox*> noteBoxes_;
    QPushButton* areaQuery_ = nullptr;
    QPushButton* back_ = nullptr;
    QLabel* counter_ = nullptr;
    QPushButton* next_ = nullptr;
};

}  // namespace vantero
