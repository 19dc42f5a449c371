// Keys that queue up while the window is busy reach the event loop in one
// turn: over the real workspace screen, each of them is stored at once and
// the screen is brought up to date by one refresh when the turn ends; a
// workspace hidden under a full-screen page is brought up to date when the
// page goes.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>
#include <QTest>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

#include "controller_screen.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/workspace_page_frame.hpp"

namespace vantero {
namespace {

using vantero::testing::settleEvents;

class QueuedKeys : public test::ControllerScreenFixture {
protected:
    void SetUp() override { showScreen(QSize(1366, 768), true); }

    QLineEdit* customerEdit() const {
        for (DefinitionField* field : screen->pageFrame()->page()->findChildren<DefinitionField*>()) {
            if (field->path() == QLatin1String("meta.customerName")) return field->numberField()->lineEdit();
        }
        return nullptr;
    }
    std::string storedCustomer() {
        const Json& name = readValueAtPath(c().project(), "meta.customerName");
        return name.is_string() ? name.get<std::string>() : std::string();
    }
};

TEST_F(QueuedKeys, EachKeyOfATurnIsStoredAtOnceAndTheScreenFollowsOnceAtItsEnd) {
    QLineEdit* edit = customerEdit();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    settleEvents();
    const QString typed = QStringLiteral("Familie Kühn");
    for (const QChar key : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(edit, &press);
        // Nothing waits for a refresh: a crash or quit now loses no key.
        EXPECT_EQ(storedCustomer(), edit->text().toStdString());
    }
    // Only the first key of the turn redrew the window.
    EXPECT_EQ(screen->pageCustomer()->text(), QStringLiteral("F"));
    settleEvents();
    EXPECT_EQ(screen->pageCustomer()->text(), typed);
    EXPECT_EQ(edit->text(), typed);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(QueuedKeys, InputOtherThanTextFindsTheScreenUpToDate) {
    struct Case {
        const char* name;
        std::function<void(WorkspaceScreen*, QLineEdit*)> send;
    };
    // To the window, as the window system hands input over, with no
    // event-loop turn in between.
    const auto atWindow = [](WorkspaceScreen* s, QEvent& event) { QApplication::sendEvent(s->windowHandle(), &event); };
    const std::vector<Case> cases = {
        {"a click",
         [atWindow](WorkspaceScreen* s, QLineEdit*) {
             const QPointF at = s->pageTitle()->mapTo(s, s->pageTitle()->rect().center());
             QMouseEvent press(QEvent::MouseButtonPress, at, s->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             atWindow(s, press);
             QMouseEvent release(QEvent::MouseButtonRelease, at, s->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                 Qt::NoModifier);
             atWindow(s, release);
         }},
        {"Tab",
         [atWindow](WorkspaceScreen* s, QLineEdit*) {
             QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
             atWindow(s, tab);
         }},
        {"Enter",
         [atWindow](WorkspaceScreen* s, QLineEdit*) {
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             atWindow(s, enter);
         }},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = customerEdit();
        ASSERT_NE(edit, nullptr) << c.name;
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        settleEvents();
        const QString typed = QStringLiteral("Familie ") + QString::fromLatin1(c.name);
        for (const QChar key : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(screen->pageCustomer()->text(), QStringLiteral("F")) << c.name;
        c.send(screen, edit);
        EXPECT_EQ(screen->pageCustomer()->text(), typed) << c.name;
        settleEvents();
        EXPECT_EQ(storedCustomer(), typed.toStdString()) << c.name;
    }
}

TEST_F(QueuedKeys, AWorkspaceUnderAFullScreenPageIsCurrentWhenThePageGoes) {
    settleEvents();
    screen->pushFullScreenPage(new QLabel(QStringLiteral("Sicherungen")), QStringLiteral("Sicherungen"));
    settleEvents();
    c().setProjectField("meta.customerName", Json("Familie Brandt"));
    settleEvents();
    EXPECT_NE(screen->pageCustomer()->text(), QStringLiteral("Familie Brandt"));
    screen->popFullScreenPage();
    settleEvents();
    EXPECT_EQ(screen->pageCustomer()->text(), QStringLiteral("Familie Brandt"));
    QLineEdit* edit = customerEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Familie Brandt"));
}

}  // namespace
}  // namespace vantero
