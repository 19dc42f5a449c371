/*
 * Shows a shared DictationState and steers it with startDictation and closeDictation. The state's
 * changed callback leads to refresh, which sets texts and buttons from the state alone. result_ is
 * filled only by the accept button, so closing in another way leaves it empty; done and the
 * destructor both close the dictation.
 */
#include "site_survey/ui/dictation_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"

namespace vantero {

DictationDialog::DictationDialog(std::shared_ptr<SpeechRecognizer> recognizer, QWidget* parent)
    : QDialog(parent), state_(newDictationState(std::move(recognizer))) {
    setWindowTitle(QStringLiteral("Diktat als Text übernehmen"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget(scroll);
    column->setFixedWidth(480);
    auto* layout = new QVBoxLayout(column);
    auto* title = new QLabel(QStringLiteral("Diktat als Text übernehmen"), column);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("Das Diktat verwendet den Sprachdienst des Geräts. Je nach Gerät kann "
                                           "dafür eine Internetverbindung nötig sein. Text vor der Übernahme prüfen."),
                            column);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addSpacing(12);
    text_ = new QLabel(column);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    error_ = new QLabel(column);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    layout->addWidget(error_);
    layout->addStretch(1);
    scroll->setWidget(column);
    // 20 px wider than the fixed column, since the horizontal scroll bar is off and the vertical
    // one needs room.
    scroll->setMinimumWidth(500);
    outer->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    start_ = new QPushButton(QStringLiteral("Diktat starten"), this);
    accept_ = new QPushButton(QStringLiteral("Text übernehmen"), this);
    cancel_->setFlat(true);
    start_->setFlat(true);
    setAcceptingButton(accept_);
    buttons->addWidget(cancel_);
    buttons->addWidget(start_);
    buttons->addWidget(accept_);
    outer->addLayout(buttons);

    // The state is shared and can outlive the dialog; the QPointer turns a late change into a
    // no-op where a captured this would dangle.
    QPointer<DictationDialog> self(this);
    state_->changed = [self] {
        if (self) self->refresh();
    };
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(start_, &QPushButton::clicked, this, [this] { startDictation(state_); });
    // The text is copied before accept(), because accept() runs done() and with it closeDictation.
    connect(accept_, &QPushButton::clicked, this, [this] {
        result_ = state_->text;
        accept();
    });
    refresh();
}

// Covers a dialog destroyed without done(). After a normal close this is the second call, so
// closeDictation must tolerate being repeated.
DictationDialog::~DictationDialog() { closeDictation(state_); }

// Accept, reject, Escape and the window's close button all end here, so this one override closes
// the dictation for each.
void DictationDialog::done(int code) {
    closeDictation(state_);
    QDialog::done(code);
}

// Text can be accepted while listening goes on; only an empty text blocks it.
void DictationDialog::refresh() {
    const DictationState& s = *state_;
    text_->setText(s.text.empty() ? QStringLiteral("Noch kein Text erkannt.") : QString::fromStdString(s.text));
    error_->setText(QString::fromStdString(s.errorText));
    error_->setVisible(!s.errorText.empty());
    start_->setEnabled(!s.listening);
    accept_->setEnabled(!s.text.empty());
}

std::optional<std::string> showDictationDialog(QWidget* parent, std::shared_ptr<SpeechRecognizer> recognizer) {
    DictationDialog dialog(std::move(recognizer), parent);
    dialog.exec();
    // This result() hides QDialog's integer one; the text is copied out before the local dialog is
    // destroyed.
    return dialog.result();
}

}  // namespace vantero
