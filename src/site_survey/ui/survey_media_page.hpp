#pragma once
// What the media actions of the survey screen need from the page they run
// on, and the dialogs they open, behind one interface (Qt dialogs in the
// program, scripted answers in tests). The file pickers are the shell's
// FileDialogs.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "site_survey/survey_session.hpp"

namespace vantero {

class SurveyMediaDialogs {
public:
    virtual ~SurveyMediaDialogs() = default;
    // The index of the chosen option, or nothing when dismissed.
    virtual std::optional<std::size_t> chooseOption(QWidget* parent, const QString& title,
                                                    const QStringList& options) = 0;
    // The recorder dialog: the WAV file, or nothing for "Abbrechen".
    virtual std::optional<std::string> recordVoiceNote(QWidget* parent) = 0;
};

// The Qt dialogs, with the platform's recorder.
SurveyMediaDialogs& qtSurveyMediaDialogs();

struct SurveyMediaPage {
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
};

}  // namespace vantero
