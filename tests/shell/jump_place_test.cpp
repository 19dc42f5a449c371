// Which place a jump's path names on a page, and which control it focuses.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "fake_workspace.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/jump_place.hpp"
#include "shell/section_anchor.hpp"

using namespace vantero;
using namespace vantero::testing;

namespace {

// Returns a field without a parent, so the layout it is added to takes it over. A null Json as
// value gives an empty field, and a non-empty error gives a refused one. The identities passed in
// carry a "p1:" in front of the path, while the tests look fields up without it: "p1:a.empty" is
// found as "a.empty".
GermanNumberField* numberField(const QString& identity, const Json& value, const QString& error = {}) {
    GermanNumberField::Config config;
    config.label = QStringLiteral("Feld");
    config.value = value;
    config.identity = identity;
    config.errorText = error;
    return new GermanNumberField(config);
}

// A page of two cards: "a" with a filled, an empty and a refused field and a
// check box, "b" with a group of two fields, a marked button and a closed
// group holding a check box.
struct Page {
    // Owns everything below: the raw pointers are widgets that go into layouts under root and die
    // with it, so none is deleted by hand.
    QWidget root;
    FormCard* cardA = nullptr;
    GermanNumberField* filled = nullptr;
    GermanNumberField* empty = nullptr;
    GermanNumberField* refused = nullptr;
    QCheckBox* box = nullptr;
    FormCard* cardB = nullptr;
    QWidget* group = nullptr;
    GermanNumberField* groupFilled = nullptr;
    GermanNumberField* groupEmpty = nullptr;
    QPushButton* confirm = nullptr;
    GermanNumberField* hidden = nullptr;
    CollapsibleGroup* closed = nullptr;
    QCheckBox* closedBox = nullptr;

    // The page is really shown and its events settled, because the expected places depend on which
    // widgets are visible.
    Page() {
        auto* column = new QVBoxLayout(&root);
        cardA = new FormCard(QStringLiteral("A"));
        setJumpPath(cardA, QStringLiteral("a"));
        filled = numberField(QStringLiteral("p1:a.filled"), 4);
        empty = numberField(QStringLiteral("p1:a.empty"), Json());
        refused = numberField(QStringLiteral("p1:a.refused"), 7, QStringLiteral("Wert ungültig."));
        box = new QCheckBox(QStringLiteral("Geprüft"));
        setJumpPath(box, QStringLiteral("a.checked"));
        hidden = numberField(QStringLiteral("p1:a.hidden"), Json());
        for (QWidget* w : std::initializer_list<QWidget*>{filled, empty, refused, box, hidden}) cardA->body()->addWidget(w);
        // An explicit hide outlasts root.show(), so this field stays unseen although its path
        // exists.
        hidden->hide();
        // Unlike card A, this card gets no jump path, so "b" has no exact match and must be
        // resolved through the places below it.
        cardB = new FormCard(QStringLiteral("B"));
        // The anchor is built without a child; the two fields go straight into its own layout.
        group = new SectionAnchor(QStringLiteral("b.group"), nullptr);
        groupFilled = numberField(QStringLiteral("p1:b.group.one"), 1);
        groupEmpty = numberField(QStringLiteral("p1:b.group.two"), Json());
        group->layout()->addWidget(groupFilled);
        group->layout()->addWidget(groupEmpty);
        confirm = new QPushButton(QStringLiteral("Bestätigen"));
        setJumpPath(confirm, QStringLiteral("b.stamp"));
        cardB->body()->addWidget(group);
        cardB->body()->addWidget(confirm);
        closedBox = new QCheckBox(QStringLiteral("Erledigt"));
        setJumpPath(closedBox, QStringLiteral("b.more.done"));
        // The group and the box inside it both have a path, so a lookup of "b.more.done" can tell
        // the group that is visible from the box that is not.
        closed = new CollapsibleGroup(QStringLiteral("more"), QStringLiteral("Mehr"), closedBox, false);
        setJumpPath(closed, QStringLiteral("b.more"));
        cardB->body()->addWidget(closed);
        column->addWidget(cardA);
        column->addWidget(cardB);
        root.resize(600, 900);
        root.show();
        settleEvents();
    }
};

}  // namespace

TEST(JumpPlace, APathNamesItsPlaceExactlyElseByItsNearestPart) {
    // Qt needs the application object before the first widget is built, so this comes before Page.
    ensureTestApplication();
    Page page;
    struct Case {
        const char* path;
        // The places are asked for through lambdas that read the page's pointers, with the various
        // widget types all converted to QWidget*.
        std::function<QWidget*()> place;
    } cases[] = {
        {"a.empty", [&] { return page.empty; }},        // a keyed editor
        {"a.checked", [&] { return page.box; }},        // a marked control
        {"a", [&] { return page.cardA; }},              // a marked card
        {"a.unknown", [&] { return page.cardA; }},      // below the card's path
        {"b.group", [&] { return page.group; }},        // an anchor
        {"b.group.two", [&] { return page.groupEmpty; }},
        {"b", [&] { return page.group; }},              // the first place below it
        {"a.hidden", [&] { return page.cardA; }},       // not shown: its card
        {"b.more.done", [&] { return page.closed; }},   // in a closed group: the group
        {"ab", [] { return nullptr; }},
        {"", [] { return nullptr; }},
    };
    // "ab" must find nothing although it starts with "a": paths are compared by whole parts
    // between dots. The lookups run before openJumpPlace below, since the answer for "b.more.done"
    // is the group only while that group is closed.
    for (const Case& c : cases) EXPECT_EQ(findJumpPlace(&page.root, QString::fromLatin1(c.path)), c.place()) << c.path;
    // A field gives the card around it, a card gives itself even without a jump path, and root,
    // which lies in no card, gives null.
    EXPECT_EQ(jumpCardOf(page.empty), page.cardA);
    EXPECT_EQ(jumpCardOf(page.cardB), page.cardB);
    EXPECT_EQ(jumpCardOf(&page.root), nullptr);

    // Opening the place opens the group that hides it.
    EXPECT_EQ(openJumpPlace(&page.root, QStringLiteral("b.more.done")), page.closedBox);
    EXPECT_TRUE(page.closed->isOpen());
    // A place already in view is simply returned.
    EXPECT_EQ(openJumpPlace(&page.root, QStringLiteral("a.empty")), page.empty);
}

// A control that still needs input keeps the focus itself, while a filled field passes it on: from
// "filled" with 4 to "empty" in the same card. For number fields the answer is the inner line
// edit, for the box and the button the widget itself.
TEST(JumpPlace, TheFocusGoesToTheFieldToMend) {
    ensureTestApplication();
    Page page;
    struct Case {
        const char* what;
        std::function<QWidget*()> place;
        std::function<QWidget*()> focus;
    } cases[] = {
        {"an empty field itself", [&] { return page.empty; }, [&] { return page.empty->lineEdit(); }},
        {"a refused field itself", [&] { return page.refused; }, [&] { return page.refused->lineEdit(); }},
        {"a filled field: the next open one of its card", [&] { return page.filled; },
         [&] { return page.empty->lineEdit(); }},
        {"an unchecked box itself", [&] { return page.box; }, [&] { return page.box; }},
        {"a card: its first open field", [&] { return page.cardA; }, [&] { return page.empty->lineEdit(); }},
        {"a group: its own open field", [&] { return page.group; }, [&] { return page.groupEmpty->lineEdit(); }},
        {"a marked button itself", [&] { return page.confirm; }, [&] { return page.confirm; }},
        {"a whole page: nothing", [&] { return &page.root; }, [] { return nullptr; }},
    };
    // The last case hands in root, which has no card, and expects null rather than the first open
    // field of the page.
    for (const Case& c : cases) EXPECT_EQ(jumpFocusField(c.place()), c.focus()) << c.what;

    // Everything filled: a checked box stays the control named, a card
    // without an open field gives its first control.
    page.box->setChecked(true);
    page.empty->lineEdit()->setText(QStringLiteral("3"));
    // Same identity and value 7 as before but no errorText, so configuring the field again takes
    // away just the refusal.
    GermanNumberField::Config accepted;
    accepted.label = QStringLiteral("Feld");
    accepted.value = 7;
    accepted.identity = QStringLiteral("p1:a.refused");
    page.refused->configure(accepted);
    EXPECT_EQ(jumpFocusField(page.box), page.box);
    // Only a control somewhere inside card A is asked for, not a particular one.
    QWidget* first = jumpFocusField(page.cardA);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(page.cardA->isAncestorOf(first));
}

// After a jump the page holds its card while parts around it settle; once
// the user types or clicks, the page is the user's again and a part that
// grows late no longer scrolls it.
TEST(JumpPlace, TheSettleAfterAJumpEndsWithTheUsersFirstKeyOrClick) {
    ensureTestApplication();
    struct Case {
        const char* what;
        std::function<void(QWidget* field)> act;
        // True if the scroll position must move along when the part above the card grows.
        bool followed;
    } cases[] = {
        {"nobody acts: the card is followed", [](QWidget*) {}, true},
        {"a key typed into the field",
         [](QWidget* field) {
             // The event is sent straight to the field and handled before sendEvent returns, so
             // the field needs no keyboard focus for it.
             QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("A"));
             QApplication::sendEvent(field, &press);
         },
         false},
        {"a click into the field", [](QWidget* field) { QTest::mouseClick(field, Qt::LeftButton); }, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own area, so neither the scroll position nor the user's act carries
        // over to the next.
        QScrollArea area;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* above = new QWidget;
        // Taller than the 400 pixel area, so the card starts out of view and the jump has to
        // scroll.
        above->setFixedHeight(900);
        auto* card = new FormCard(QStringLiteral("Karte"));
        auto* field = new QLineEdit;
        card->body()->addWidget(field);
        column->addWidget(above);
        column->addWidget(card);
        // Room below the card, so the end of the scroll range does not stop the view from
        // following the card further down.
        column->addSpacing(900);
        area.setWidget(content);
        // Lets the content take its new height when the part above grows later.
        area.setWidgetResizable(true);
        area.resize(500, 400);
        area.show();
        settleEvents();
        revealJumpPlace(field);
        // The position is read only after the scroll has had twice kAnchorScrollMs to finish; a
        // value taken midway would spoil the comparison below.
        QTest::qWait(2 * kAnchorScrollMs);
        settleEvents();
        const int jumped = area.verticalScrollBar()->value();
        // Without a real jump, the cases that expect an unchanged position would pass with 0 on
        // both sides.
        ASSERT_GT(jumped, 0) << c.what;
        c.act(field);
        settleEvents();
        // The card now lies 100 pixels lower. A page that still follows it ends at jumped + 100,
        // one the user has taken over stays at jumped.
        above->setFixedHeight(1000);
        // The settle looks every few ticks.
        QTest::qWait(200);
        settleEvents();
        const int now = area.verticalScrollBar()->value();
        if (c.followed) {
            EXPECT_EQ(now, jumped + 100) << c.what;
        } else {
            EXPECT_EQ(now, jumped) << c.what;
        }
    }
}
