// A dialog opened from a page gives the focus back to where the user was
// when it closes: the button that opened it, or the row it wrote; code that
// puts the focus elsewhere on purpose keeps its choice. The real workspace
// screen, offscreen.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "consumption/consumption_timeline.hpp"
#include "consumption/ui/timeline_editor.hpp"
#include "fake_workspace.hpp"
#include "shell/controller_model.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;

namespace {

class DialogFocusReturn : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        useShippedFormFields();
        start();
    }
};

// The key in the next modal dialog, once it is shown, at its focused field.
void pressInNextDialog(Qt::Key key) {
    QTimer::singleShot(0, [key] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
    });
}

TimelineEditor* openTimeline(WorkspaceScreen& screen) {
    screen.resize(1366, 768);
    screen.show();
    screen.activateWindow();
    vantero::testing::settleEvents();
    screen.selectWorkspaceSection(3);
    vantero::testing::settleEvents();
    auto* editor = screen.findChild<TimelineEditor*>();
    if (editor != nullptr) editor->group()->setOpen(true);
    vantero::testing::settleEvents();
    return editor;
}

TEST_F(DialogFocusReturn, TheVehicleDialogHandsTheFocusBackToItsButtonAndItsRow) {
    ControllerModel model(std::move(controller));
    WorkspaceScreen screen(model);
    TimelineEditor* editor = openTimeline(screen);
    ASSERT_NE(editor, nullptr);
    RepeatableEntryList* vehicles = editor->vehicles();

    // Added with Enter: the page writes the vehicle, the focus is on the add button again.
    QPushButton* add = vehicles->addButton();
    add->setFocus(Qt::TabFocusReason);
    pressInNextDialog(Qt::Key_Return);
    QTest::keyClick(add, Qt::Key_Space);
    vantero::testing::settleEvents();
    ASSERT_EQ(vehicles->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->addButton());

    // Edited with Enter: the row is built anew and its new button has the focus.
    vehicles->rowButton(0)->setFocus(Qt::TabFocusReason);
    pressInNextDialog(Qt::Key_Return);
    QTest::keyClick(vehicles->rowButton(0), Qt::Key_Space);
    vantero::testing::settleEvents();
    ASSERT_EQ(vehicles->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), vehicles->rowButton(0));

    // Cancelled with Esc: nothing written, the focus where it was.
    add = vehicles->addButton();
    add->setFocus(Qt::TabFocusReason);
    pressInNextDialog(Qt::Key_Escape);
    QTest::keyClick(add, Qt::Key_Space);
    vantero::testing::settleEvents();
    EXPECT_EQ(vehicles->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), add);
}

// Any dialog of a page: the button that opened it has the focus again, unless
// the page puts it on the field to mend.
TEST_F(DialogFocusReturn, ADialogOfAPageReturnsTheFocusUnlessThePageChoseAField) {
    struct Case {
        const char* name;
        bool pageChoosesField;
    };
    const Case cases[] = {{"the opener gets it back", false}, {"the page's choice stands", true}};
    for (const Case& c : cases) {
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        auto* open = new QPushButton(QStringLiteral("Kommentar…"), &page);
        auto* other = new QPushButton(QStringLiteral("Weiter"), &page);
        layout->addWidget(other);
        layout->addWidget(open);
        QObject::connect(open, &QPushButton::clicked, &page, [&] {
            const std::vector<FieldSpec> fields = {{"note", "Hinweis", false, std::nullopt, false}};
            showFieldsDialog(&page, fields, Json::object(), QStringLiteral("Kommentar"));
            if (c.pageChoosesField) other->setFocus();
        });
        page.show();
        page.activateWindow();
        vantero::testing::settleEvents();
        open->setFocus(Qt::TabFocusReason);
        pressInNextDialog(Qt::Key_Return);
        QTest::keyClick(open, Qt::Key_Space);
        vantero::testing::settleEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.pageChoosesField ? other : open) << c.name;
    }
}

}  // namespace
