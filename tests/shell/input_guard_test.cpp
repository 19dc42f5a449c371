// The wheel over each kind of value control inside a page that scrolls:
// without focus and after a click it scrolls the page and leaves the value;
// only a control the keyboard moved into takes the turn.
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "forms_fixture.hpp"
#include "shell/german_number_field.hpp"
#include "shell/input_guard.hpp"
#include "shell/labelled_combo.hpp"
#include "support/wheel_over.hpp"

namespace vantero::test {
namespace {

struct Control {
    const char* name;
    QWidget* target;                   // what the pointer is over
    std::function<std::string()> value;  // what the control shows
    bool wheelChangesWhenKeyboardChosen;
};

TEST(InputGuard, WheelOverEveryKindOfControlScrollsThePageUnlessTheKeyboardChoseIt) {
    formsApplication();
    QScrollArea area;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Gemessen"), QStringLiteral("Gesehen"), QStringLiteral("Unbekannt")});
    auto* labelled = new LabelledCombo(QStringLiteral("Quelle"));
    labelled->setEntries({{QStringLiteral("a"), QStringLiteral("Erste")}, {QStringLiteral("b"), QStringLiteral("Zweite")}});
    labelled->setCurrentValue(QStringLiteral("a"));
    auto* spin = new QSpinBox;
    spin->setValue(7);
    auto* real = new QDoubleSpinBox;
    real->setValue(2.5);
    auto* date = new QDateEdit(QDate(2026, 3, 15));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(40);
    GermanNumberField::Config config;
    config.label = QStringLiteral("Jahresverbrauch");
    config.value = 4500;
    auto* number = new GermanNumberField(config);
    for (QWidget* w : std::initializer_list<QWidget*>{combo, labelled, spin, real, date, slider, number}) {
        column->addWidget(w);
        column->addSpacing(400);
    }
    column->addSpacing(1000);  // room to scroll below the last one
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));

    const Control controls[] = {
        {"drop-down", combo, [&] { return combo->currentText().toStdString(); }, true},
        {"captioned drop-down", labelled->comboBox(), [&] { return labelled->currentValue().toStdString(); }, true},
        {"spin box", spin, [&] { return spin->text().toStdString(); }, true},
        {"real spin box", real, [&] { return real->text().toStdString(); }, true},
        {"date", date, [&] { return date->text().toStdString(); }, true},
        {"slider", slider, [&] { return std::to_string(slider->value()); }, true},
        // A line edit never turns its number; the wheel always scrolls.
        {"number field", number->lineEdit(), [&] { return number->text().toStdString(); }, false},
    };
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (const Control& c : controls) {
        for (FocusBefore focus : {FocusBefore::None, FocusBefore::Click, FocusBefore::Tab}) {
            area.ensureWidgetVisible(c.target);
            const int scrolled = bar->value();
            const std::string before = c.value();
            giveFocus(c.target, focus);
            wheelDownOver(c.target);
            const bool turned = focus == FocusBefore::Tab && c.wheelChangesWhenKeyboardChosen;
            if (turned) {
                EXPECT_NE(c.value(), before) << c.name << " " << focusName(focus);
                EXPECT_EQ(bar->value(), scrolled) << c.name << " " << focusName(focus);
            } else {
                EXPECT_EQ(c.value(), before) << c.name << " " << focusName(focus);
                EXPECT_GT(bar->value(), scrolled) << c.name << " " << focusName(focus) << ": the page scrolls";
            }
        }
    }
}

// Back from the drop-down's list, the focus is the click's again: the wheel
// still scrolls the page.
TEST(InputGuard, AChoiceMadeWithTheMouseDoesNotHandTheWheelToTheDropDown) {
    formsApplication();
    QScrollArea area;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Gemessen"), QStringLiteral("Gesehen"), QStringLiteral("Unbekannt")});
    column->addWidget(combo);
    column->addSpacing(2000);
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(400, 300);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    int chosen = -1;
    QObject::connect(combo, &QComboBox::activated, [&](int index) { chosen = index; });

    // The click opens the list; "Gesehen" is picked in it.
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(chosen, 1);
    ASSERT_TRUE(combo->hasFocus());
    chosen = -1;
    wheelDownOver(combo);
    EXPECT_EQ(chosen, -1);
    EXPECT_EQ(combo->currentText().toStdString(), "Gesehen");
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
}

// A dialog hands its first control the focus when it opens; that is no
// choice of the user's, and the wheel over it scrolls the dialog.
TEST(InputGuard, TheFocusADialogGivesAtItsOpeningDoesNotTakeTheWheel) {
    formsApplication();
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* area = new QScrollArea(&dialog);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Kupfer"), QStringLiteral("Aluminium")});
    column->addWidget(combo);
    column->addSpacing(2000);
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);  // the drop-down is the first to take it
    layout->addWidget(area);
    dialog.resize(300, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(combo->hasFocus());
    wheelDownOver(combo);
    EXPECT_EQ(combo->currentText().toStdString(), "Kupfer");
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace vantero::test
