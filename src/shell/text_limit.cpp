#include "shell/text_limit.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <algorithm>

namespace vantero {

namespace {

// The line edit runs its validator on every change and takes the text it
// leaves, so the cut happens here, where it can be told.
class TextLimit final : public QValidator {
public:
    TextLimit(int limit, QLabel* note, QObject* parent) : QValidator(parent), limit_(limit), note_(note) {}

    State validate(QString& input, int& pos) const override {
        if (input.size() > limit_) {
            input.truncate(limit_);
            pos = std::min(pos, limit_);
            if (note_) note_->show();
        }
        return Acceptable;
    }

private:
    int limit_;
    QPointer<QLabel> note_;
};

}  // namespace

QString textCutNote(int limit) { return QStringLiteral("Auf %1 Zeichen gekürzt.").arg(limit); }

void limitLineEdit(QLineEdit* edit, int limit, QLabel* note) {
    if (note) {
        note->setText(textCutNote(limit));
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #b3261e; font-size: 11px;"));
        note->hide();
    }
    edit->setValidator(new TextLimit(limit, note, edit));
    // The line edit also asks its validator when an edit ends; the note
    // goes only once the text is below the limit again.
    if (note) {
        QObject::connect(edit, &QLineEdit::textChanged, note, [note, limit](const QString& text) {
            if (text.size() < limit) note->hide();
        });
    }
    // A text set before the limit is checked against it too.
    if (edit->text().size() > limit) {
        edit->setText(edit->text().left(limit));
        if (note) note->show();
    }
}

}  // namespace vantero
