#pragma once
// "Vantero Vor-Ort", the entry page of the survey module: the questionnaire
// and the company's survey store are loaded, the surveys on this device
// listed by their first storing, a new survey started and stored at once,
// a stored one reopened in the walkthrough, and the survey guide saved as
// a PDF. The walkthrough pages stack over it inside the screen.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "site_survey/survey_store.hpp"
#include "site_survey/survey_store_worker.hpp"
#include "site_survey/survey_template.hpp"
#include "site_survey/ui/survey_walkthrough_state.hpp"

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class SiteSurveyScreen;
class SurveyWalkthroughScreen;

inline constexpr const char* kSurveyHomeLoadFailed = "Lokale Aufnahmen konnten nicht geöffnet werden: ";

struct SiteSurveyScreenInputs {
    // "planning:" + the active company id.
    std::string storeKey;
    std::filesystem::path supportFolder;
    std::shared_ptr<MainThreadDispatcher> dispatcher;
    // Empty: saveSurveyFileWithDialog.
    std::function<bool(QWidget* screen, const std::string& suggestedName, const std::string& bytes,
                       const std::string& mime)>
        saveFile;
    // The hand-over into the open planning project, passed to every walkthrough.
    std::function<void(QWidget* screen, const Json& survey, const SurveyFiles& files, SurveyDone done)> adopt;
    // Builds the workspace's panel of the project's surveys; shown unchanged.
    std::function<QWidget*(SiteSurveyScreen& screen)> projectPanel;
    // Empty: loadSurveyTemplate (the installed questionnaire).
    std::function<SurveyTemplate()> loadTemplate;
    // The walkthroughs' dialogs; null for the Qt ones.
    SurveyMediaDialogs* dialogs = nullptr;
    // The back arrow of the home page; hidden when empty.
    std::function<void()> closeRequested;
};

struct SiteSurveyScreenState {
    std::optional<SurveyTemplate> surveyTemplate;
    // Set once the store thread opened the store.
    std::shared_ptr<SurveyStoreWorker> store;
    bool storeOpen = false;
    // In store order: the survey first stored most recently first.
    std::vector<StoredSurvey> surveys;
    bool busy = true;
    std::string errorText;
};

class SiteSurveyScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SiteSurveyScreen(SiteSurveyScreenInputs inputs, QWidget* parent = nullptr);
    ~SiteSurveyScreen() override;

    const SiteSurveyScreenState& state() const { return state_; }
    const SiteSurveyScreenInputs& inputs() const { return inputs_; }
    // The operations every walkthrough opened here gets.
    SurveyWalkthroughOperations walkthroughOperations() const;

    // One action with the busy flag and the error card; dropped while busy.
    // The list is read again afterwards. False when dropped.
    bool runSurveyHomeAction(std::function<void(SurveyDone done)> action);
    void startNewSurvey(SurveyDone done);
    void openSurveyWalkthrough(const StoredSurvey& stored, SurveyDone done);
    void exportSurveyGuide(SurveyDone done);

    // Shows the walkthrough over the home page; closed is called once the
    // page accepted a close request and was taken down.
    void pushWalkthrough(SurveyWalkthroughScreen* walkthrough, std::function<void()> closed);
    // The walkthrough shown now, or null on the home page.
    SurveyWalkthroughScreen* currentWalkthrough() const;

    void refresh();

    QToolButton* backButton() const { return back_; }
    QPushButton* guideButton() const { return guide_; }
    QPushButton* startButton() const { return start_; }
    QProgressBar* busyBar() const { return busyBar_; }
    QFrame* errorCard() const { return errorCard_; }
    QLabel* errorLabel() const { return errorText_; }
    QLabel* emptyText() const { return empty_; }
    QLabel* smallPrint() const { return smallPrint_; }
    QWidget* projectPanel() const { return panel_; }
    // One per stored survey, in list order.
    std::vector<QPushButton*> surveyCards() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadSurveyHome();
    void buildHome();
    void rebuildCards();
    void finishAction(std::exception_ptr error);

    SiteSurveyScreenInputs inputs_;
    SiteSurveyScreenState state_;
    bool loadStarted_ = false;
    std::string cardsKey_;

    QStackedWidget* pages_ = nullptr;
    QWidget* home_ = nullptr;
    QToolButton* back_ = nullptr;
    QPushButton* guide_ = nullptr;
    QWidget* panel_ = nullptr;
    QProgressBar* busyBar_ = nullptr;
    QFrame* errorCard_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* start_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* cardsBox_ = nullptr;
    QVBoxLayout* cardsLayout_ = nullptr;
    std::vector<QPushButton*> cards_;
    QLabel* smallPrint_ = nullptr;
};

// The card subtitle of a stored survey: the address answer, a line break,
// "<n> Dachblätter · <m> Dateien · " and "Übertragen" or "Lokal".
std::string surveyCardSubtitle(const StoredSurvey& stored);

}  // namespace vantero
