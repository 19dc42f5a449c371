/*
 * Offers the survey menu's actions and runs the chosen one against the walkthrough's session. The
 * value strings of the entries are the ones the dispatcher compares, so both lists have to change
 * together. Saving, building and reading back finish in callbacks, which look at state->screen
 * again before they open anything over it. The outcome goes to finish: a null exception_ptr for
 * success or a quiet end, otherwise the error. The help text and its dialog stand apart from the
 * session and need no callback.
 */
#include "site_survey/ui/survey_menu_actions.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"
#include "site_survey/survey_transfer.hpp"

namespace vantero {

namespace {

// Saves the record's compact text; a cancelled dialog ends quietly.
void saveRecord(const std::shared_ptr<SurveyWalkthroughState>& state, bool ignoreSaveError, const char* name,
                SurveyDone finish) {
    // The lambda keeps name as a bare pointer and may run after this function has returned, so
    // callers must pass text that lives that long; the string literals below do.
    buildSessionTransfer(state->session, ignoreSaveError, [state, name, finish](Json record, std::exception_ptr error) {
        if (error) return finish(error);
        if (!state->screen) return finish(nullptr);
        try {
            // An exception must not leave the callback, or finish would not be called and the
            // action would have no outcome.
            state->operations.saveFile(state->screen, name, writeJson(record), "application/json");
        } catch (...) {
            return finish(std::current_exception());
        }
        // Outside the try block, so an exception thrown by finish itself cannot lead to a second
        // call of it.
        finish(nullptr);
    });
}

}  // namespace

std::vector<SurveyMenuEntry> surveyMenuEntries(const SurveySession& session) {
    // The save error decides the length of the menu: four entries without one, six with it, the
    // two extra ones standing between the transfer file and the hand-over.
    const bool failed = !session.saveError().empty();
    std::vector<SurveyMenuEntry> entries;
    entries.push_back({"pdf", QStringLiteral("Besichtigungs-PDF")});
    entries.push_back({"transfer", QStringLiteral("Übergabedatei fürs Büro speichern")});
    if (failed) {
        entries.push_back({"recover", QStringLiteral("Lokalen Entwurf sichern")});
        entries.push_back({"copy", QStringLiteral("Als neue Aufnahme speichern")});
    }
    entries.push_back({"adopt", QStringLiteral("In die offene Planung übernehmen")});
    entries.push_back({"help", QStringLiteral("Hilfe")});
    return entries;
}

void runSurveyMenuAction(const std::shared_ptr<SurveyWalkthroughState>& state, const std::string& value,
                         const std::function<void()>& showHelp, SurveyDone finish) {
    if (value == "pdf") {
        // The PDF is built only once the pending save has ended without an error; a failed save
        // ends the action here.
        awaitSurveySave(state->session, [state, finish](std::exception_ptr error) {
            if (error) return finish(error);
            state->operations.buildPdf(state->session, [state, finish](std::string pdf, std::exception_ptr failed) {
                if (failed) return finish(failed);
                if (!state->screen) return finish(nullptr);
                try {
                    state->operations.saveFile(state->screen, "Vantero-Besichtigung.pdf", pdf, "application/pdf");
                } catch (...) {
                    return finish(std::current_exception());
                }
                finish(nullptr);
            });
        });
    } else if (value == "transfer") {
        saveRecord(state, false, "Vantero-Aufnahme.vtsite", std::move(finish));
    } else if (value == "recover") {
        // The only caller that passes true for ignoreSaveError: this entry is offered while a save
        // error stands.
        saveRecord(state, true, "Vantero-Entwurf.vtsite", std::move(finish));
    } else if (value == "copy") {
        saveSurveyAsNew(state->session, std::move(finish));
    } else if (value == "adopt") {
        // Read back as the office would, with every check of the record.
        readBackSessionTransfer(state->session, [state, finish](SurveyTransferContent content,
                                                                std::exception_ptr error) {
            if (error) return finish(error);
            if (!state->screen) return finish(nullptr);
            try {
                // finish travels on with the call, so nothing is reported here after it returns;
                // only an exception is turned into an outcome.
                state->operations.adopt(state->screen, content.survey, content.files, finish);
            } catch (...) {
                finish(std::current_exception());
            }
        });
    } else if (value == "help") {
        // An empty std::function would throw when called, hence the test of showHelp as well.
        if (state->screen && showHelp) showHelp();
        finish(nullptr);
    } else {
        // An unknown value still has to end the action.
        finish(nullptr);
    }
}

QString surveyHelpText() {
    return QStringLiteral(
        "Alle Eingaben und Originaldateien werden lokal gespeichert. „An Büro übertragen“ bestätigt erst nach "
        "erfolgreichem Speichern den Übertragungsstand.\n\n"
        "Ein Dateiexport bestätigt noch keinen Empfang im Büro. Die Übergabe wird dort geprüft; bestehende Planung "
        "bleibt bis zur bewussten Übernahme erhalten.\n\n"
        "Ein Stern kennzeichnet Angaben für die Abschlusskontrolle. Fehlendes darf mit Grund und Zuständigkeit "
        "offenbleiben.\n\n"
        "Dachmaße nur tatsächlich aufnehmen. Quelle und Maßbezug festhalten. Für Gaubendächer eigene Dachblätter "
        "anlegen.");
}

void showSurveyHelpDialog(QWidget* screen) {
    // Lives on the stack, which works because exec() below blocks until the dialog is closed.
    QDialog dialog(screen ? screen->window() : nullptr);
    dialog.setObjectName(QStringLiteral("surveyHelpDialog"));
    dialog.setWindowTitle(QStringLiteral("Vor-Ort-Aufnahme"));
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QStringLiteral("Vor-Ort-Aufnahme"), &dialog);
    title->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget hands the label to the scroll area, which then
    // deletes it.
    auto* text = new QLabel(surveyHelpText());
    text->setObjectName(QStringLiteral("surveyHelpText"));
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    scroll->setWidget(text);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), &dialog);
    setWithoutAcceptingButton(dialog);
    close->setObjectName(QStringLiteral("closeHelp"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    dialog.resize(520, 420);
    dialog.exec();
}

}  // namespace vantero
