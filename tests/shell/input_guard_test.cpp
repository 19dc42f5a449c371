// The wheel over each kind of value control inside a page that scrolls:
// without focus, after a click and after Tab it scrolls the page and leaves
// the value; only an open drop-down list scrolls its entries. A button that
// says it deletes is passed by Tab, however and whenever it comes to say so.
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTableWidget>
#include <QTextEdit>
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
#include "shell/tab_order.hpp"
#include "support/wheel_over.hpp"

namespace vantero::test {
namespace {

struct Control {
    const char* name;
    QWidget* target;                   // what the pointer is over
    std::function<std::string()> value;  // what the control shows
};

TEST(InputGuard, WheelOverEveryKindOfControlScrollsThePageHoweverItGotTheFocus) {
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
        {"drop-down", combo, [&] { return combo->currentText().toStdString(); }},
        {"captioned drop-down", labelled->comboBox(), [&] { return labelled->currentValue().toStdString(); }},
        {"spin box", spin, [&] { return spin->text().toStdString(); }},
        {"real spin box", real, [&] { return real->text().toStdString(); }},
        {"date", date, [&] { return date->text().toStdString(); }},
        {"slider", slider, [&] { return std::to_string(slider->value()); }},
        {"number field", number->lineEdit(), [&] { return number->text().toStdString(); }},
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
            EXPECT_EQ(c.value(), before) << c.name << " " << focusName(focus);
            EXPECT_GT(bar->value(), scrolled) << c.name << " " << focusName(focus) << ": the page scrolls";
        }
    }
}

// A page that scrolls with one drop-down of the given entries at its top.
struct ScrollingPage {
    QScrollArea area;
    QComboBox* combo = new QComboBox;

    explicit ScrollingPage(const QStringList& entries) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        combo->addItems(entries);
        column->addWidget(combo);
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 300);
    }
    // Shown and active, as a window the user works in.
    bool show() {
        area.show();
        area.activateWindow();
        return QTest::qWaitForWindowActive(&area);
    }
};

// Back from the drop-down's list, the focus is the click's again: the wheel
// still scrolls the page.
TEST(InputGuard, AChoiceMadeWithTheMouseDoesNotHandTheWheelToTheDropDown) {
    formsApplication();
    ScrollingPage page({QStringLiteral("Gemessen"), QStringLiteral("Gesehen"), QStringLiteral("Unbekannt")});
    ASSERT_TRUE(page.show());
    QComboBox* combo = page.combo;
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
    EXPECT_GT(page.area.verticalScrollBar()->value(), 0);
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

// The values still change by keys, and an open list still scrolls its
// entries under the wheel.
TEST(InputGuard, KeysAndAnOpenListStillChangeTheDropDown) {
    formsApplication();
    QStringList entries;
    for (int i = 0; i < 60; ++i) entries << QStringLiteral("Eintrag %1").arg(i);
    ScrollingPage page(entries);
    QComboBox* combo = page.combo;
    combo->setMaxVisibleItems(5);
    ASSERT_TRUE(page.show());
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1) << "the arrow key chooses";

    combo->showPopup();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    QScrollBar* listBar = list->verticalScrollBar();
    ASSERT_GT(listBar->maximum(), 0);
    const int before = listBar->value();
    wheelDownOver(list->viewport());
    EXPECT_GT(listBar->value(), before) << "the open list scrolls";
    EXPECT_EQ(page.area.verticalScrollBar()->value(), 0) << "the page stays while the list is open";
    combo->hidePopup();
}

// Each kind of scroll area inside a page that scrolls: the wheel passes it
// by to the page until the user clicks into it (or reaches it by Tab); then
// it scrolls it while it has room that way, and the page again at its end.
TEST(InputGuard, AnInnerScrollAreaTakesTheWheelOnlyOnceClickedIntoAndWhileItHasRoom) {
    formsApplication();
    QScrollArea page;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    QString lines;
    for (int i = 0; i < 80; ++i) lines += QStringLiteral("Zeile %1\n").arg(i);
    auto* nested = new QScrollArea;
    auto* tall = new QWidget;
    auto* tallColumn = new QVBoxLayout(tall);
    auto* caption = new QLabel(QStringLiteral("Hinweis"));
    tallColumn->addWidget(caption);
    tallColumn->addSpacing(1500);
    nested->setWidget(tall);
    nested->setWidgetResizable(true);
    auto* list = new QListWidget;
    for (int i = 0; i < 80; ++i) list->addItem(QStringLiteral("Produkt %1").arg(i));
    auto* wheelList = new QListWidget;  // asks for the focus by the wheel, as some views do
    for (int i = 0; i < 80; ++i) wheelList->addItem(QStringLiteral("Gerät %1").arg(i));
    wheelList->setFocusPolicy(Qt::WheelFocus);
    auto* plain = new QPlainTextEdit(lines);
    auto* rich = new QTextEdit;
    rich->setPlainText(lines);
    auto* table = new QTableWidget(80, 2);
    struct Inner {
        const char* name;
        QAbstractScrollArea* area;
        QWidget* under;  // what the pointer is over
    };
    const Inner inners[] = {
        {"scroll area on the page", nested, caption},  {"list", list, list->viewport()},
        {"list asking for wheel focus", wheelList, wheelList->viewport()},
        {"text box", plain, plain->viewport()},       {"rich text box", rich, rich->viewport()},
        {"table", table, table->viewport()},
    };
    column->addSpacing(500);  // room for the page to scroll either way
    for (const Inner& inner : inners) {
        inner.area->setFixedHeight(160);
        column->addWidget(inner.area);
        column->addSpacing(500);
    }
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.resize(400, 400);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    QScrollBar* pageBar = page.verticalScrollBar();

    struct Case {
        const char* name;
        FocusBefore focus;
        int notch;        // -120 down, +120 up
        bool startAtEnd;  // the area's bar stands at its end that way
        bool areaScrolls;  // else the page does
    };
    const Case cases[] = {
        {"passed on the way down", FocusBefore::None, -120, false, false},
        {"passed on the way up", FocusBefore::None, 120, false, false},
        {"clicked into", FocusBefore::Click, -120, false, true},
        {"clicked into, up", FocusBefore::Click, 120, false, true},
        {"reached by Tab", FocusBefore::Tab, -120, false, true},
        {"clicked into, at its foot", FocusBefore::Click, -120, true, false},
        {"clicked into, at its top", FocusBefore::Click, 120, true, false},
    };
    for (const Inner& inner : inners) {
        QScrollBar* bar = inner.area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << inner.name;
        for (const Case& c : cases) {
            QApplication::processEvents();
            pageBar->setValue(inner.area->y() - 100);  // shown, with room either way
            const bool down = c.notch < 0;
            if (c.startAtEnd) {
                bar->setValue(down ? bar->maximum() : bar->minimum());
            } else {
                bar->setValue(down ? bar->minimum() : bar->maximum() / 2);
            }
            giveFocus(inner.area, c.focus);
            const int pageBefore = pageBar->value();
            const int areaBefore = bar->value();
            const QPoint at = inner.under->rect().center();
            wheelFromTheWindow(inner.under, at, c.notch);
            const bool pageMoved = pageBar->value() != pageBefore;
            const bool areaMoved = bar->value() != areaBefore;
            EXPECT_EQ(areaMoved, c.areaScrolls) << inner.name << ", " << c.name;
            EXPECT_EQ(pageMoved, !c.areaScrolls) << inner.name << ", " << c.name;
            if (c.focus == FocusBefore::None) {
                EXPECT_FALSE(inner.area->hasFocus()) << inner.name << ": the wheel hands out no focus";
            }
        }
    }

    // A click on a label inside the area enters it, as Tab does.
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(nested->hasFocus() || nested->isAncestorOf(QApplication::focusWidget()));
    nested->verticalScrollBar()->setValue(0);
    const int pageBefore = pageBar->value();
    wheelFromTheWindow(caption, caption->rect().center(), -120);
    EXPECT_GT(nested->verticalScrollBar()->value(), 0) << "the area clicked into scrolls";
    EXPECT_EQ(pageBar->value(), pageBefore);
}

// The guard alone keeps a deleting button off the Tab road: no screen
// marks its own. Tab from the field before it goes to the field after it;
// a button that deletes nothing, or a tick that says "entfernen", is a stop.
TEST(InputGuard, TabPassesEveryButtonThatSaysItDeletesHoweverItComesToSaySo) {
    formsApplication();
    struct Case {
        const char* name;
        std::function<QAbstractButton*()> make;
        // Applied once the button is shown, as a refresh would.
        std::function<void(QAbstractButton*)> later;
        bool deletes;
    };
    const auto tool = [](const QString& text) {
        auto* b = new QToolButton;
        b->setText(text);
        return static_cast<QAbstractButton*>(b);
    };
    const auto push = [](const QString& text) { return static_cast<QAbstractButton*>(new QPushButton(text)); };
    const Case cases[] = {
        {"the row's ✕", [&] { return tool(QStringLiteral("✕")); }, {}, true},
        {"the row's ×", [&] { return tool(QStringLiteral("×")); }, {}, true},
        {"its text", [&] { return push(QStringLiteral("Tracker entfernen")); }, {}, true},
        {"its tool tip",
         [&] {
             QAbstractButton* b = tool(QString());
             b->setToolTip(QStringLiteral("Position entfernen"));
             return b;
         },
         {}, true},
        {"its accessible name",
         [&] {
             QAbstractButton* b = tool(QString());
             b->setAccessibleName(QStringLiteral("Einheit entfernen"));
             return b;
         },
         {}, true},
        {"a tool tip given after it was shown", [&] { return tool(QString()); },
         [](QAbstractButton* b) { b->setToolTip(QStringLiteral("Gaube löschen")); }, true},
        {"a text given after it was shown", [&] { return push(QStringLiteral("Paket")); },
         [](QAbstractButton* b) { b->setText(QStringLiteral("Paket löschen")); }, true},
        {"a button that deletes nothing", [&] { return push(QStringLiteral("Speichergrößen vergleichen")); }, {}, false},
        {"a tick that removes something",
         [&] {
             QAbstractButton* b = push(QStringLiteral("Globale Zusatzmodelle entfernen"));
             b->setCheckable(true);
             return b;
         },
         {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // Made in the order shown, so that the focus chain runs that way.
        auto* before = new QLineEdit(&window);
        QAbstractButton* button = c.make();
        button->setParent(&window);
        auto* after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(button);
        layout->addWidget(after);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (c.later) c.later(button);
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), c.deletes ? static_cast<QWidget*>(after) : button);
        EXPECT_EQ(isClickOnlyDelete(button), c.deletes);
        // Nor does the program hand it the focus (a refresh's focus return,
        // a window's activation): Space would remove what was never pressed.
        before->setFocus(Qt::OtherFocusReason);
        button->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(QApplication::focusWidget() == button, !c.deletes);
        // Reached by click, it still does its work.
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        // The one pressed keeps its focus when given back.
        before->setFocus(Qt::OtherFocusReason);
        button->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
}

}  // namespace
}  // namespace vantero::test
