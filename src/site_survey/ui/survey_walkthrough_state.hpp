#pragma once
// The state of one opened survey walkthrough, which its sections and
// actions share, the operations its opener hands it, and the dialogs they
// open behind one interface (Qt dialogs in the program, scripted answers
// in tests). The file pickers are the shell's FileDialogs.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "site_survey/survey_action.hpp"
#include "site_survey/survey_session.hpp"
#include "site_survey/survey_store.hpp"

namespace vantero {

class SurveyMediaDialogs {
public:
    virtual ~SurveyMediaDialogs() = default;
    // The index of the chosen option, or nothing when dismissed.
    virtual std::optional<std::size_t> chooseOption(QWidget* parent, const QString& title,
                                                    const QStringList& options) = 0;
    // The recorder dialog: the WAV file, or nothing for "Abbrechen".
    virtual std::optional<std::string> recordVoiceNote(QWidget* parent) = 0;
    // The dictation dialog: the recognised text, or nothing ("Abbrechen");
    // the recognition is stopped either way.
    virtual std::optional<std::string> dictate(QWidget* parent);
};

// The Qt dialogs, with the platform's recorder.
SurveyMediaDialogs& qtSurveyMediaDialogs();

// Each gets its outcome on the main thread.
struct SurveyWalkthroughOperations {
    // The system save dialog: true when written, false when cancelled.
    std::function<bool(QWidget* screen, const std::string& suggestedName, const std::string& bytes,
                       const std::string& mime)>
        saveFile;
    // The survey PDF of the session.
    std::function<void(SurveySession& session, std::function<void(std::string pdf, std::exception_ptr error)> done)>
        buildPdf;
    // The hand-over into the open planning project.
    std::function<void(QWidget* screen, const Json& survey, const SurveyFiles& files, SurveyDone done)> adopt;
};

struct SurveyWalkthroughState {
    explicit SurveyWalkthroughState(SurveySession opened, std::string page = {})
        : session(std::move(opened)), pageId(std::move(page)) {}

    SurveySession session;
    // The page now shown (its section id) and, on "roof", the selected sheet.
    std::string pageId;
    std::string selectedRoofId;
    QPointer<QWidget> screen;
    SurveyMediaDialogs* dialogs = nullptr;
    // The name of a roof sheet shown in choices; "Dachblatt <n>" when unset.
    std::function<QString(const Json& roof, std::size_t index)> roofSheetName;
    // Remembered between the office queries of one opened screen.
    std::string lastQueryAuthor;
    // Index into walkthroughSections.
    std::size_t currentSection = 0;
    // The one action runner of the screen (its busy flag).
    std::shared_ptr<SurveyActionRunner> runner;
    // The opener's operations.
    SurveyWalkthroughOperations operations;

    bool busy() const { return runner && runner->busy; }
};

}  // namespace vantero
