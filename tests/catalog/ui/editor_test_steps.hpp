#pragma once
// What a user does in the catalog dialogs, for the offscreen tests.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero::test {

// Replaces the field's text as typed and ends the edit.
inline void typeInto(GermanNumberField* field, const QString& text) {
    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    if (text.isEmpty()) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(field->lineEdit(), &del);
    } else {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(field->lineEdit(), &press);
    }
    field->finishEdit();
}

// A user's choice of the entry with value.
inline void choose(LabelledCombo* combo, const QString& value) {
    combo->setCurrentValue(value);
    const int index = combo->comboBox()->currentIndex();
    emit combo->comboBox()->activated(index);
}

inline std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

}  // namespace vantero::test
