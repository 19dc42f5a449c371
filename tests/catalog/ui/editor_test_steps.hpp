#pragma once
// What a user does in the catalog dialogs, for the offscreen tests.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/tab_order.hpp"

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

// The buttons of window that delete something, by what they say ("✕",
// "… entfernen", "… löschen"). The favourite mark is a toggle, not a deletion.
inline std::vector<QAbstractButton*> deleteControlsIn(QWidget* window) {
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const QString said = b->text() + QLatin1Char(' ') + b->toolTip() + QLatin1Char(' ') + b->accessibleName();
        if (said.contains(QStringLiteral("Favorit"))) continue;
        if (said.contains(QStringLiteral("✕")) || said.contains(QStringLiteral("×")) ||
            said.contains(QStringLiteral("entfernen")) || said.contains(QStringLiteral("löschen"))) {
            out.push_back(b);
        }
    }
    return out;
}

// Where Tab leads from start, press by press, as far as presses.
inline std::vector<QWidget*> tabRoad(QWidget* start, int presses) {
    start->window()->activateWindow();
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    std::vector<QWidget*> road;
    for (int k = 0; k < presses; ++k) {
        QWidget* from = QApplication::focusWidget();
        if (!from) break;
        QTest::keyClick(from, Qt::Key_Tab);
        road.push_back(QApplication::focusWidget());
    }
    return road;
}

}  // namespace vantero::test
