#pragma once
// Screen tests: a number field's whole text typed over key by key, then the
// edit ends as when the user leaves the field.
#include <QLineEdit>
#include <QTest>

#include "shell/german_number_field.hpp"

namespace vantero::test {

inline void retypeNumberField(GermanNumberField* field, const QString& text) {
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty()) QTest::keyClicks(edit, text);
    field->finishEdit();
}

}  // namespace vantero::test
