/*
 * Checks how one shared JumpTarget steers the widgets beneath a JumpTargetScope. Setting a target
 * stores a path and raises a counter, and the change signal reaches anchors and groups. An anchor
 * is framed only for exactly its own path and scrolls once per counter value, later in the event
 * loop, so tests must let events run before reading the scroll bar. A group opens at once when the
 * target is its path or lies below it, or when the expert options are open.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "fake_workspace.hpp"
#include "shell/jump_target.hpp"
#include "shell/section_anchor.hpp"

using namespace vantero;
using namespace vantero::testing;

TEST(JumpTarget, CoversItsPathAndWhatLiesBelowIt) {
    JumpTarget target;
    struct Case {
        const char* target;
        const char* path;
        bool covers;
    } cases[] = {{"a.b", "a", true},   {"a.b", "a.b", true}, {"a.bc", "a.b", false},
                 {"a.b", "a.b.c", false}, {"ab", "a", false}};
    // The match ends at a dot: target "a.bc" is not below "a.b" although the letters agree. Nor
    // does it work downwards, so target "a.b" does not cover the deeper "a.b.c".
    for (const auto& c : cases) {
        target.setJumpTarget(QString::fromLatin1(c.target), std::nullopt);
        EXPECT_EQ(jumpTargetCovers(&target, QString::fromLatin1(c.path)), c.covers) << c.target << " / " << c.path;
    }
    // With no target set nothing is covered, and a null JumpTarget is accepted and covers nothing
    // either.
    target.setJumpTarget(std::nullopt, std::nullopt);
    EXPECT_FALSE(jumpTargetCovers(&target, QStringLiteral("a")));
    EXPECT_FALSE(jumpTargetCovers(nullptr, QStringLiteral("a")));
}

// Jumping to the same path with the same hint still counts as a new jump, which lets an anchor
// scroll again. Opening the expert options notifies without raising the counter: two jumps and one
// switch give counter 2 but three notifications.
TEST(JumpTarget, EveryJumpRaisesTheCounterAndNotifies) {
    JumpTarget target;
    int notified = 0;
    QObject::connect(&target, &JumpTarget::changed, [&]() { ++notified; });
    EXPECT_EQ(target.counter(), 0);
    target.setJumpTarget(QStringLiteral("x"), QStringLiteral("m"));
    target.setJumpTarget(QStringLiteral("x"), QStringLiteral("m"));
    EXPECT_EQ(target.counter(), 2);
    target.setExpertOpen(true);
    EXPECT_EQ(target.counter(), 2);
    EXPECT_TRUE(target.expertOpen());
    EXPECT_EQ(notified, 3);
}

namespace {

// A scroll area whose content is a jump target scope with filler above
// an anchor, so the anchor lies far below the visible part.
struct AnchorFixture {
    QScrollArea area;
    JumpTarget target;
    JumpTargetScope* scope = nullptr;
    QVBoxLayout* column = nullptr;

    AnchorFixture() {
        ensureTestApplication();
        area.resize(400, 300);
        area.setWidgetResizable(true);
        scope = new JumpTargetScope(&target);
        // The cast is unchecked, so the scope's layout has to be a QVBoxLayout.
        column = static_cast<QVBoxLayout*>(scope->layout());
        auto* filler = new QWidget();
        filler->setFixedHeight(2000);
        column->addWidget(filler);
        area.setWidget(scope);
        area.show();
        settleEvents();
    }
    // The 1500 pixels after the anchor let it be scrolled up to its intended height in the view;
    // without them the scroll range would end too early.
    SectionAnchor* addAnchor(const QString& name) {
        auto* child = new QWidget();
        child->setFixedHeight(60);
        auto* anchor = new SectionAnchor(name, child);
        column->addWidget(anchor);
        auto* after = new QWidget();
        after->setFixedHeight(1500);
        column->addWidget(after);
        return anchor;
    }
    // The scroll starts from the event loop and takes time, so events are kept running for another
    // 400 ms before anything is checked.
    void waitForScroll() {
        settleEvents();
        QTest_wait(400);
    }
    static void QTest_wait(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

}  // namespace

TEST(SectionAnchor, FramesWhileTargetAndScrollsOncePerJump) {
    AnchorFixture f;
    SectionAnchor* anchor = f.addAnchor(QStringLiteral("system.inverterKw"));
    settleEvents();
    int scrolls = 0;
    QObject::connect(anchor, &SectionAnchor::scrolledIntoView, [&]() { ++scrolls; });
    EXPECT_FALSE(anchor->isTarget());

    f.target.setJumpTarget(QStringLiteral("system.inverterKw"), QStringLiteral("Hinweis"));
    f.waitForScroll();
    EXPECT_TRUE(anchor->isTarget());
    EXPECT_EQ(scrolls, 1);
    // Measured within the scope, the scrolled content, so the value does not depend on the current
    // scroll position.
    const int top = anchor->mapTo(f.scope, QPoint(0, 0)).y();
    const int viewport = f.area.viewport()->height();
    // The anchor should stand with 18 percent of the free height above it. With a viewport of 300,
    // an anchor of 60 and top at 2000 that is 2000 - 0.18 * 240 = 1956.8, cut to 1956.
    const int expected = static_cast<int>(top - 0.18 * (viewport - anchor->height()));
    EXPECT_NEAR(f.area.verticalScrollBar()->value(), expected, 2);

    // A rebuild without a new jump does not scroll again; a second jump does.
    f.area.verticalScrollBar()->setValue(0);
    // Both the refresh and the expert switch make the anchor look at the target again, but the
    // counter is unchanged, so scrolls stays at 1.
    anchor->refresh();
    f.target.setExpertOpen(true);
    f.waitForScroll();
    EXPECT_EQ(scrolls, 1);
    f.target.setJumpTarget(QStringLiteral("system.inverterKw"), QStringLiteral("Hinweis"));
    f.waitForScroll();
    EXPECT_EQ(scrolls, 2);

    // A prefix is not the anchor; closing the hint removes the frame.
    f.target.setJumpTarget(QStringLiteral("system"), std::nullopt);
    EXPECT_FALSE(anchor->isTarget());
    f.target.setJumpTarget(std::nullopt, std::nullopt);
    EXPECT_FALSE(anchor->isTarget());
}

TEST(SectionAnchor, AnAnchorBuiltWhileItIsTheTargetScrollsOnceEvenAtCounterZero) {
    AnchorFixture f;
    // A target set without raising the counter cannot happen through the
    // interface; the counter-zero case is the anchor's start value -1.
    f.target.setJumpTarget(QStringLiteral("route.3"), std::nullopt);
    // Built after the jump, the anchor never sees the change signal and has to find the target by
    // itself. The signal is connected before events run, otherwise its one scroll would be missed.
    SectionAnchor* anchor = f.addAnchor(QStringLiteral("route.3"));
    int scrolls = 0;
    QObject::connect(anchor, &SectionAnchor::scrolledIntoView, [&]() { ++scrolls; });
    f.waitForScroll();
    EXPECT_TRUE(anchor->isTarget());
    EXPECT_EQ(anchor->handledCounter(), 1);
    EXPECT_EQ(scrolls, 1);
}

TEST(SectionAnchor, RemovedBeforeTheEndOfTheFrameDoesNotScroll) {
    AnchorFixture f;
    SectionAnchor* anchor = f.addAnchor(QStringLiteral("a"));
    settleEvents();
    f.target.setJumpTarget(QStringLiteral("a"), std::nullopt);
    // Deleted while its scroll is still pending; the events run afterwards must neither touch the
    // anchor nor move the view.
    delete anchor;
    f.waitForScroll();
    EXPECT_EQ(f.area.verticalScrollBar()->value(), 0);
}

TEST(FormSectionGroup, OpensForATargetInsideOrExpertOptions) {
    AnchorFixture f;
    auto* group = new FormSectionGroup(QStringLiteral("a"), QStringLiteral("Gruppe A"), new QWidget());
    auto* groupAb = new FormSectionGroup(QStringLiteral("a.b"), QStringLiteral("Gruppe AB"), new QWidget());
    auto* groupB = new FormSectionGroup(QStringLiteral("b"), QStringLiteral("Gruppe B"), new QWidget());
    f.column->addWidget(group);
    f.column->addWidget(groupAb);
    f.column->addWidget(groupB);
    settleEvents();
    EXPECT_FALSE(group->isOpen());

    // "a.b" lies below "a" and is the second group's own path, so both open, while "b" has no
    // reason to.
    f.target.setJumpTarget(QStringLiteral("a.b"), QStringLiteral("m"));
    EXPECT_TRUE(group->isOpen());
    EXPECT_TRUE(groupAb->isOpen());
    EXPECT_FALSE(groupB->isOpen());
    // The group's own anchor is not framed by a field below it.
    auto* groupAnchor = group->findChild<SectionAnchor*>();
    EXPECT_FALSE(groupAnchor->isTarget());

    // The planner's own closing holds while the decision stays the same.
    group->setOpen(false);
    // "a.c" still lies below "a", so the group's decision to be open has not changed and the
    // closing by hand stands.
    f.target.setJumpTarget(QStringLiteral("a.c"), QStringLiteral("m"));
    EXPECT_FALSE(group->isOpen());

    // "a.bc" only shares letters with "a.b", so that group stays closed.
    f.target.setJumpTarget(QStringLiteral("a.bc"), std::nullopt);
    EXPECT_FALSE(groupAb->isOpen());

    f.target.setExpertOpen(true);
    EXPECT_TRUE(groupB->isOpen());
    EXPECT_TRUE(groupAb->isOpen());
    // With the switch off and the target at "a.bc", nothing keeps group "b" open, so it closes
    // again.
    f.target.setExpertOpen(false);
    EXPECT_FALSE(groupB->isOpen());
    f.target.setJumpTarget(std::nullopt, std::nullopt);
    EXPECT_FALSE(group->isOpen());
}
