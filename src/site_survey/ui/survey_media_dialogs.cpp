// The Qt side of SurveyMediaDialogs: a short list of choices, the
// recorder dialog and the dictation dialog.
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "site_survey/ui/survey_walkthrough_state.hpp"
#include "shell/dialog_keys.hpp"
#include "site_survey/ui/dictation_dialog.hpp"
#include "site_survey/ui/voice_note_dialog.hpp"
#include "site_survey/dictation.hpp"

namespace vantero {

namespace {

// Has no members, so one shared object can serve all callers.
class QtSurveyMediaDialogs final : public SurveyMediaDialogs {
public:
    // Shows the options as a list and returns the row picked, counted from 0: the third entry
    // gives 2. Cancel and Esc leave the value empty.
    std::optional<std::size_t> chooseOption(QWidget* parent, const QString& title,
                                            const QStringList& options) override {
        QDialog dialog(parent);
        dialog.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* heading = new QLabel(title, &dialog);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        layout->addWidget(heading);
        auto* list = new QListWidget(&dialog);
        list->addItems(options);
        layout->addWidget(list);
        // Without a window manager there is no close button: this one, or Esc.
        auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), &dialog);
        cancel->setObjectName(QStringLiteral("cancel"));
        // Keeps Enter from pressing "Abbrechen" while the user moves through the list.
        cancel->setAutoDefault(false);
        setWithoutAcceptingButton(dialog);  // Enter in the list chooses the entry
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        layout->addWidget(cancel, 0, Qt::AlignRight);
        std::optional<std::size_t> chosen;
        // Covers the keyboard. The row is stored before accept() ends the loop in exec(), and the
        // value is returned after it.
        QObject::connect(list, &QListWidget::itemActivated, &dialog, [&](QListWidgetItem* item) {
            chosen = static_cast<std::size_t>(list->row(item));
            dialog.accept();
        });
        // A single click is enough, also on platforms where activation takes a double click. Where
        // one click sends both signals, the second stores the same row again.
        QObject::connect(list, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
            chosen = static_cast<std::size_t>(list->row(item));
            dialog.accept();
        });
        dialog.exec();
        return chosen;
    }

    std::optional<std::string> recordVoiceNote(QWidget* parent) override { return showVoiceNoteRecorder(parent); }
};

}  // namespace

std::optional<std::string> SurveyMediaDialogs::dictate(QWidget* parent) {
    return showDictationDialog(parent, platformSpeechRecognizer());
}

SurveyMediaDialogs& qtSurveyMediaDialogs() {
    // Created at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static QtSurveyMediaDialogs dialogs;
    return dialogs;
}

}  // namespace vantero
