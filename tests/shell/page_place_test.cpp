// The page place kept across a refresh: the scroll position, the open
// groups and the focused editor, also where the refresh rebuilt the part
// that held them (a section whose structure changed).
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

#include "fake_workspace.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/page_place.hpp"
#include "shell/tab_order.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

constexpr int kFields = 30;

// A page of one section: a closed group and a column of text fields with
// a button in the middle, inside a scroll area of 400 px.
struct Page {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget* page = new QWidget;
    QVBoxLayout* column = new QVBoxLayout(page);
    QWidget* section = nullptr;

    Page() {
        area->setWidgetResizable(true);
        area->resize(700, 400);
        area->setWidget(page);
        build();
        area->show();
        settleEvents();
    }
    void build() {
        section = new QWidget(page);
        auto* layout = new QVBoxLayout(section);
        auto* groupBody = new QWidget(section);
        new QVBoxLayout(groupBody);
        groupBody->layout()->addWidget(new QPushButton(QStringLiteral("Inhalt"), groupBody));
        layout->addWidget(new CollapsibleGroup(QStringLiteral("group"), QStringLiteral("Gruppe"), groupBody, false, section));
        for (int i = 0; i < kFields; ++i) {
            GermanNumberField::Config config;
            config.label = QStringLiteral("Feld %1").arg(i);
            config.value = "Wert " + std::to_string(i);
            config.numberMode = false;
            config.identity = QStringLiteral("p:f%1").arg(i);
            layout->addWidget(new GermanNumberField(config, section));
            if (i == kFields / 2) {
                auto* button = new QPushButton(QStringLiteral("Aktion"), section);
                button->setObjectName(QStringLiteral("action"));
                layout->addWidget(button);
            }
        }
        column->addWidget(section);
    }
    void rebuild() {
        discardWidget(section);
        build();
    }
    GermanNumberField* field(int i) const {
        for (auto* f : page->findChildren<GermanNumberField*>())
            if (f->identity() == QStringLiteral("p:f%1").arg(i)) return f;
        return nullptr;
    }
    CollapsibleGroup* group() const { return page->findChild<CollapsibleGroup*>(); }
    QScrollBar* bar() const { return area->verticalScrollBar(); }
};

TEST(PagePlace, ScrollGroupsAndFocusSurviveEveryKindOfRefresh) {
    vantero::testing::ensureTestApplication();
    struct Case {
        const char* name;
        std::function<void(Page&)> refresh;
        bool sameEditor;  // the focused editor itself lives through the refresh
    } cases[] = {
        {"values set in place",
         [](Page& p) {
             GermanNumberField* f = p.field(20);
             GermanNumberField::Config config;
             config.label = QStringLiteral("Feld 20 neu");
             config.value = "Wert 20";
             config.numberMode = false;
             config.identity = f->identity();
             f->configure(config);
         },
         true},
        {"section rebuilt, structure changed", [](Page& p) { p.rebuild(); }, false},
        {"section rebuilt with rows first taken away",
         [](Page& p) {
             discardWidget(p.section);
             settlePendingLayouts();
             p.build();
         },
         false},
        {"focus taken away by the refresh, then the section rebuilt",
         [](Page& p) {
             p.field(20)->lineEdit()->clearFocus();
             p.rebuild();
         },
         false},
    };
    for (const Case& c : cases) {
        Page p;
        p.group()->setOpen(true);
        QLineEdit* edit = p.field(20)->lineEdit();
        edit->setFocus();
        p.area->ensureWidgetVisible(edit);
        settleEvents();
        edit->setCursorPosition(3);
        const int place = p.bar()->value();
        ASSERT_GT(place, 0) << c.name;
        {
            const KeepPagePlace keep(p.page);
            c.refresh(p);
        }
        settleEvents();
        EXPECT_EQ(p.bar()->value(), place) << c.name;
        EXPECT_TRUE(p.group()->isOpen()) << c.name;
        QLineEdit* now = p.field(20)->lineEdit();
        EXPECT_EQ(QApplication::focusWidget(), now) << c.name;
        EXPECT_EQ(now == edit, c.sameEditor) << c.name;
        EXPECT_EQ(now->cursorPosition(), 3) << c.name;
    }
}

TEST(PagePlace, AScrollOfTheUsersOwnAfterTheRefreshStands) {
    vantero::testing::ensureTestApplication();
    Page p;
    QLineEdit* edit = p.field(20)->lineEdit();
    edit->setFocus();
    p.area->ensureWidgetVisible(edit);
    settleEvents();
    ASSERT_GT(p.bar()->value(), 0);
    {
        const KeepPagePlace keep(p.page);
        p.rebuild();
    }
    p.bar()->triggerAction(QAbstractSlider::SliderToMinimum);
    settleEvents();
    EXPECT_EQ(p.bar()->value(), 0);
}

// A line above the focused editor that goes or comes in the refresh (a
// red line settled, a hint shown) moves neither the editor nor what follows
// it on screen: the next click aimed at a field below still meets it.
TEST(PagePlace, APartAboveTheFocusedEditorThatGrowsOrShrinksMovesNothingBelow) {
    vantero::testing::ensureTestApplication();
    for (const int change : {-60, 60}) {
        Page p;
        auto* above = new QWidget(p.section);
        above->setFixedHeight(100);
        qobject_cast<QVBoxLayout*>(p.section->layout())->insertWidget(5, above);
        QLineEdit* edit = p.field(20)->lineEdit();
        QLineEdit* below = p.field(22)->lineEdit();
        edit->setFocus();
        settleEvents();
        p.area->ensureWidgetVisible(edit);
        settleEvents();
        ASSERT_GT(p.bar()->value(), 0);
        ASSERT_TRUE(edit->visibleRegion().contains(edit->rect().center()));
        const QPoint editAt = edit->mapTo(p.area.get(), QPoint());
        const QPoint belowAt = below->mapTo(p.area.get(), QPoint());
        {
            const KeepPagePlace keep(p.page);
            above->setFixedHeight(100 + change);
        }
        settleEvents();
        EXPECT_EQ(edit->mapTo(p.area.get(), QPoint()), editAt) << change;
        EXPECT_EQ(below->mapTo(p.area.get(), QPoint()), belowAt) << change;
        EXPECT_EQ(QApplication::focusWidget(), edit) << change;
    }
    // An editor the user scrolled away from holds nothing: what is read stays.
    Page p;
    QLineEdit* edit = p.field(25)->lineEdit();
    edit->setFocus();
    settleEvents();
    ASSERT_EQ(p.bar()->value(), 0);
    ASSERT_FALSE(edit->visibleRegion().contains(edit->rect().center()));
    {
        const KeepPagePlace keep(p.page);
        auto* above = new QWidget(p.section);
        above->setFixedHeight(80);
        qobject_cast<QVBoxLayout*>(p.section->layout())->insertWidget(5, above);
    }
    settleEvents();
    EXPECT_EQ(p.bar()->value(), 0);
}

// A focused control that is disabled while it works (an export button) or
// hidden by its refresh hands its focus to the page's scroll area, not down
// the Tab chain, where Qt would scroll the page to the next control below.
TEST(PagePlace, AFocusedControlDisabledOrHiddenScrollsNothing) {
    vantero::testing::ensureTestApplication();
    struct Case {
        const char* name;
        std::function<void(QWidget* control)> act;
    } cases[] = {
        {"ausgegraut", [](QWidget* control) { control->setEnabled(false); }},
        {"verborgen", [](QWidget* control) { control->hide(); }},
        {"mit seiner Zeile verborgen", [](QWidget* control) { control->parentWidget()->hide(); }},
    };
    for (const Case& c : cases) {
        Page p;
        // The button in a row of its own at the foot of the view, the next field below it.
        auto* row = new QWidget(p.section);
        auto* button = new QPushButton(QStringLiteral("Als PDF speichern"), row);
        (new QVBoxLayout(row))->addWidget(button);
        qobject_cast<QVBoxLayout*>(p.section->layout())->insertWidget(12, row);
        settleEvents();
        orderTabChain(p.page);
        holdPagePlace(p.area.get());
        settleEvents();
        p.area->activateWindow();
        QApplication::setActiveWindow(p.area.get());
        p.bar()->setValue(row->mapTo(p.page, QPoint()).y() + row->height() - p.area->viewport()->height());
        button->setFocus(Qt::MouseFocusReason);
        settleEvents();
        ASSERT_EQ(QApplication::focusWidget(), button) << c.name;
        const int value = p.bar()->value();
        c.act(button);
        settleEvents();
        EXPECT_EQ(p.bar()->value(), value) << c.name;
        EXPECT_EQ(QApplication::focusWidget(), p.area.get()) << c.name;
    }
    // A Tab of the user's own still goes on and shows the next field.
    Page p;
    holdPagePlace(p.area.get());
    p.area->activateWindow();
    QApplication::setActiveWindow(p.area.get());
    QLineEdit* edit = p.field(5)->lineEdit();
    edit->setFocus(Qt::MouseFocusReason);
    settleEvents();
    QTest::keyClick(edit, Qt::Key_Tab);
    settleEvents();
    EXPECT_EQ(QApplication::focusWidget(), p.field(6)->lineEdit());
}

// A column of buttons in a view of 400 px: an explanation and a small
// "Hilfe" above the button in use, a hint line right above and right below
// it, the buttons after it, and a long tail that keeps the scroll range.
// Every refresh also grows the preamble at the top, so a page that only
// kept its scroll value would move everything the user looks at. "Hilfe"
// stands nearer the anchor than the button after it, so a search that
// asked the nearest neighbour before the next control would hold the
// wrong one.
struct Column {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget* page = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(page);
    QLabel* preamble = nullptr;
    QLabel* hintAbove = nullptr;
    QLabel* hintBelow = nullptr;
    QVector<QPushButton*> after;

    Column() {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        preamble = label(100);
        for (int i = 0; i < 14; ++i) button(QStringLiteral("Knopf %1").arg(i), QStringLiteral("knopf%1").arg(i), 30);
        label(80);
        button(QStringLiteral("Hilfe"), QStringLiteral("hilfe"), 20);
        hintAbove = label(20);
        button(QStringLiteral("Anker"), QStringLiteral("anker"), 30);
        hintBelow = label(20);
        for (int i = 0; i < 14; ++i)
            after.push_back(button(QStringLiteral("Weiter %1").arg(i), QStringLiteral("weiter%1").arg(i), 30));
        label(600);
        area->setWidgetResizable(true);
        area->resize(700, 400);
        area->move(50, 50);
        area->setWidget(page);
        area->show();
        settleEvents();
    }
    QLabel* label(int height) {
        auto* l = new QLabel(QStringLiteral("Erläuterung"), page);
        l->setFixedHeight(height);
        layout->addWidget(l);
        return l;
    }
    QPushButton* button(const QString& text, const QString& name, int height, int index = -1) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(name);
        b->setFixedHeight(height);
        layout->insertWidget(index, b);
        return b;
    }
    QPushButton* anchor() const { return page->findChild<QPushButton*>(QStringLiteral("anker")); }
    // The anchor made anew in its place, shown as its layout would show it.
    void rebuildAnchor(const QString& text) {
        QPushButton* old = anchor();
        button(text, old->objectName(), old->height(), layout->indexOf(old))->show();
        discardWidget(old);
    }
    // Where each named control stands in the view.
    QHash<QString, int> places() const {
        QHash<QString, int> at;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->isVisible()) at.insert(b->objectName(), b->mapTo(area->viewport(), QPoint()).y());
        return at;
    }
};

// A kept place and the page's hold find what stands for the control in
// use the same way, whether the refresh runs inside a kept place, with or
// without the hold, or outside one while the hold alone watches.
// A part taken down while a control in it has the focus (a dialog's form
// rebuilt for an undo) hands the focus on while its children are half
// gone; the page's hold reads the page once they are, and holds it.
TEST(PagePlace, APartTakenDownWithTheFocusInsideIsReadOnceItIsGone) {
    vantero::testing::ensureTestApplication();
    Page p;
    auto* row = new QWidget(p.section);
    auto* inner = new QWidget(row);
    auto* combo = new QComboBox(inner);
    combo->addItems({QStringLiteral("Modul"), QStringLiteral("Wechselrichter")});
    (new QVBoxLayout(inner))->addWidget(combo);
    (new QVBoxLayout(row))->addWidget(inner);
    qobject_cast<QVBoxLayout*>(p.section->layout())->insertWidget(6, row);
    settleEvents();
    holdPagePlace(p.area.get());
    p.area->activateWindow();
    QApplication::setActiveWindow(p.area.get());
    p.bar()->setValue(row->mapTo(p.page, QPoint()).y() - 100);
    combo->setFocus(Qt::MouseFocusReason);
    settleEvents();
    ASSERT_EQ(QApplication::focusWidget(), combo);
    // The field after the part stands in for the combo once it is gone.
    QWidget* after = p.field(5)->lineEdit();
    const int seen = after->mapToGlobal(QPoint()).y();
    row->deleteLater();
    settleEvents();
    EXPECT_NEAR(after->mapToGlobal(QPoint()).y(), seen, 2);
}

TEST(PagePlace, TheControlInUseOrWhatStandsForItKeepsItsPlaceUnderEveryHold) {
    vantero::testing::ensureTestApplication();
    struct Case {
        const char* name;
        std::function<void(Column&)> refresh;
        // The control standing in view afterwards where `place` stood before.
        const char* standing;
        const char* place;
        bool focusBack;
    } cases[] = {
        {"der Knopf lebt, der Hinweis darüber geht", [](Column& c) { discardWidget(c.hintAbove); }, "anker",
         "anker", false},
        {"neu gebaut mit demselben Schlüssel, der Hinweis darüber geht",
         [](Column& c) {
             c.rebuildAnchor(QStringLiteral("Anker"));
             discardWidget(c.hintAbove);
         },
         "anker", "anker", true},
        {"neu gebaut mit anderem Text und demselben Namen",
         [](Column& c) {
             c.rebuildAnchor(QStringLiteral("Anker geändert"));
             discardWidget(c.hintAbove);
         },
         "anker", "anker", true},
        {"weg, der folgende lebt", [](Column& c) { discardWidget(c.anchor()); }, "weiter0", "weiter0", false},
        {"weg mit allem danach, ein Nachbar davor lebt",
         [](Column& c) {
             discardWidget(c.anchor());
             discardWidget(c.hintBelow);
             for (QPushButton* b : c.after) discardWidget(b);
         },
         "hilfe", "hilfe", false},
    };
    // The refresh inside a kept place, with or without the page's hold, or
    // outside one while the hold alone watches; the control in use focused
    // or under the pointer. Not the hold alone with the focus: a focus the
    // refresh hands to the page's area lets it go, and pages refresh their
    // focused parts inside a kept place.
    struct Hold {
        const char* name;
        bool keptPlace;
        bool pageHold;
        bool focus;
    } holds[] = {
        {"im gehaltenen Platz, fokussiert", true, false, true},
        {"im gehaltenen Platz mit Halt der Seite, fokussiert", true, true, true},
        {"im gehaltenen Platz, unter dem Zeiger", true, false, false},
        {"im gehaltenen Platz mit Halt der Seite, unter dem Zeiger", true, true, false},
        {"nur der Halt der Seite, unter dem Zeiger", false, true, false},
    };
    for (const Case& k : cases) {
        for (const Hold& h : holds) {
            Column c;
            if (h.pageHold) holdPagePlace(c.area.get());
            c.area->activateWindow();
            QApplication::setActiveWindow(c.area.get());
            c.area->verticalScrollBar()->setValue(c.anchor()->mapTo(c.page, QPoint()).y() - 200);
            settleEvents();
            const QPoint middle = c.anchor()->rect().center();
            if (h.focus) {
                QCursor::setPos(0, 0);
                c.anchor()->setFocus(Qt::MouseFocusReason);
            } else {
                QCursor::setPos(c.anchor()->mapToGlobal(middle));
                QTest::mouseMove(c.anchor(), middle);
            }
            settleEvents();
            if (h.focus) {
                ASSERT_EQ(QApplication::focusWidget(), c.anchor()) << k.name << ", " << h.name;
            } else {
                ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), c.anchor()) << k.name << ", " << h.name;
                ASSERT_TRUE(c.area->viewport()->underMouse()) << k.name << ", " << h.name;
            }
            const QHash<QString, int> before = c.places();
            ASSERT_EQ(before.value(QStringLiteral("anker")), 200) << k.name << ", " << h.name;
            if (h.keptPlace) {
                const KeepPagePlace keep(c.page);
                c.preamble->setFixedHeight(140);
                k.refresh(c);
            } else {
                c.preamble->setFixedHeight(140);
                k.refresh(c);
            }
            settleEvents();
            const QHash<QString, int> now = c.places();
            EXPECT_EQ(now.value(QString::fromLatin1(k.standing), -1), before.value(QString::fromLatin1(k.place)))
                << k.name << ", " << h.name;
            if (k.focusBack && h.focus) {
                EXPECT_EQ(QApplication::focusWidget(), c.anchor()) << k.name << ", " << h.name;
            }
        }
    }
}

// A dialog's opener holds the page it returns to, also when the hand rests
// on another control of the page as the dialog goes (its accepting button
// stood over it) and the window has no focus yet: the accept rebuilds the
// opener, the one made in its stead stands where the opener stood and
// takes the focus back. Without the page's hold, and with it.
TEST(PagePlace, TheOpenerOfADialogHoldsThePageItReturnsToWhereverTheHandRests) {
    vantero::testing::ensureTestApplication();
    for (const bool pageHold : {false, true}) {
        Column c;
        if (pageHold) holdPagePlace(c.area.get());
        QApplication::setActiveWindow(c.area.get());
        c.area->verticalScrollBar()->setValue(c.anchor()->mapTo(c.page, QPoint()).y() - 200);
        settleEvents();
        QPushButton* opener = c.anchor();
        QCursor::setPos(opener->mapToGlobal(opener->rect().center()));
        QTest::mouseMove(opener, opener->rect().center());
        opener->setFocus(Qt::MouseFocusReason);
        settleEvents();
        const QHash<QString, int> before = c.places();
        ASSERT_EQ(before.value(QStringLiteral("anker")), 200) << pageHold;

        QDialog dialog(c.area.get());
        dialog.setModal(true);
        dialog.resize(200, 100);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        settleEvents();
        // The hand on the accepting button, over a control of the page below.
        QPushButton* below = c.after[1];
        QCursor::setPos(below->mapToGlobal(below->rect().center()));
        dialog.accept();
        // The window below has the pointer back and no focus yet.
        QApplication::setActiveWindow(nullptr);
        for (QWidget* w = below; w; w = w->parentWidget()) w->setAttribute(Qt::WA_UnderMouse, true);
        ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), below) << pageHold;
        {
            const KeepPagePlace keep(c.page);
            c.rebuildAnchor(QStringLiteral("Anker"));
            discardWidget(c.hintAbove);
            discardWidget(c.hintBelow);
        }
        settleEvents();
        EXPECT_EQ(c.places().value(QStringLiteral("anker"), -1), 200) << pageHold;
        EXPECT_NE(c.anchor(), opener) << pageHold;
        EXPECT_EQ(c.area->window()->focusWidget(), c.anchor()) << pageHold;
    }
}

}  // namespace
}  // namespace vantero
