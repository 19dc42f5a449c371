#pragma once
// Answers the next modal dialog of a screen test once it is shown.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>

namespace vantero::test {

// What the answered dialog showed.
struct ModalDialogSeen {
    bool asked = false;
    QString title;
    QString message;  // the last word-wrapped label
};

// Clicks the visible button with this text, or presses Escape when the text
// is empty. Polls until a modal dialog is up, so call it before the action
// that opens the dialog.
inline void answerNextDialog(const QString& button, ModalDialogSeen* seen = nullptr) {
    QTimer::singleShot(10, [=]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return answerNextDialog(button, seen);
        if (seen) {
            seen->asked = true;
            seen->title = dialog->windowTitle();
            for (QLabel* l : dialog->findChildren<QLabel*>())
                if (l->wordWrap()) seen->message = l->text();
        }
        if (button.isEmpty()) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &esc);
            return;
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == button && b->isVisible()) return b->click();
    });
}

// Hands the next modal dialog of this class to answer once it is shown;
// call it before the action that opens the dialog.
template <class Dialog, class Answer>
void answerNextModal(Answer answer) {
    QTimer::singleShot(10, [answer]() {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return answerNextModal<Dialog>(answer);
        answer(*dialog);
    });
}

}  // namespace vantero::test
