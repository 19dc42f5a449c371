// The editors as the hand-over screen opens them on a started workspace:
// material rows added, edited and removed from the screen's lists, the
// mounting block in its collapsible group, and the quoting-tool export's
// refusal while a calculation runs.
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "exports/ui/handover_dialogs.hpp"
#include "exports/ui/handover_list_entry.hpp"
#include "exports/ui/handover_screen.hpp"
#include "exports/ui/material_extra_dialog.hpp"
#include "exports/ui/mounting_exchange_block.hpp"
#include "support/test_application.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "shell/input_guard.hpp"
#include "shell/labelled_combo.hpp"
#include "support/number_field_typing.hpp"
#include "support/wheel_over.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Joins the text of the labels in the current snack bar with spaces. Without a bar the result is
// an empty string, so comparing with "" also covers the case that no message was raised. A button
// in the bar is no label and its text is left out.
std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

// Workspace fixture whose controller is moved into a ControllerModel. After SetUp the inherited
// controller pointer is empty, so tests reach the project through c().
class HandoverScreenEditors : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        test::testApplication();
        WorkspaceFixture::SetUp();
        start();
        model = std::make_unique<ControllerModel>(std::move(controller));
        screen = std::make_unique<HandoverScreen>(*model, [](int) {});
        screen->setProperty(kSnackBarAreaProperty, true);
        screen->resize(900, 1400);
        screen->show();
    }
    // The screen goes first because it was built on a reference to the model. The model outlives
    // it until no save is running any more, so a save never loses its controller halfway.
    void TearDown() override {
        screen.reset();
        // The condition moves the scheduler on by one autosave delay at each check, so a save
        // still waiting for its delay starts and can end here.
        EXPECT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return !c().saveRunning();
        }));
        model.reset();
    }
    WorkspaceController& c() { return model->controller(); }
    // Tells a row added by hand from an automatic position by its edit button and returns the
    // first such row, or nullptr if there is none. The tests look the row up again after a change
    // instead of keeping the old pointer.
    HandoverListEntry* manualEntry() {
        for (HandoverListEntry* e : screen->positionEntries()) {
            if (e->findChild<QToolButton*>(QStringLiteral("editPosition"))) return e;
        }
        return nullptr;
    }

    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<HandoverScreen> screen;
};

TEST_F(HandoverScreenEditors, MaterialRowsFromAddToRemove) {
    ASSERT_EQ(manualEntry(), nullptr);
    // The answer is set up before the click, since the click comes back only once the modal dialog
    // is closed.
    test::answerNextModal<MaterialExtraDialog>([](MaterialExtraDialog& d) {
        test::retypeNumberField(d.field("name"), "Dachhaken Ziegel");
        test::retypeNumberField(d.field("quantity"), "24");
        d.saveButton()->click();
    });
    screen->addPositionButton()->click();
    ASSERT_EQ(c().project()["materialExtras"].size(), 1u);
    // Kept to show below that editing changes the row in place: same id, still one row.
    const std::string id = c().project()["materialExtras"][0]["id"];
    HandoverListEntry* entry = manualEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title(), "Dachhaken Ziegel");

    test::answerNextModal<MaterialExtraDialog>([](MaterialExtraDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Materialposition bearbeiten");
        // The stored quantity is back in the field, so the dialog opened on the existing row and
        // not on an empty one.
        EXPECT_EQ(d.field("quantity")->text(), "24");
        test::retypeNumberField(d.field("quantity"), "30");
        d.saveButton()->click();
    });
    entry->findChild<QToolButton*>(QStringLiteral("editPosition"))->click();
    ASSERT_EQ(c().project()["materialExtras"].size(), 1u);
    EXPECT_EQ(c().project()["materialExtras"][0]["id"], id);
    EXPECT_EQ(c().project()["materialExtras"][0]["quantity"], 30);

    manualEntry()->findChild<QToolButton*>(QStringLiteral("removePosition"))->click();
    // Removing the last row leaves an empty array; the key itself stays in the project.
    EXPECT_EQ(c().project()["materialExtras"], Json::array());
    EXPECT_EQ(manualEntry(), nullptr);
}

// The hand-over screen on its scrolling page and the material dialog it
// opens: the wheel over the dialog's drop-down and fields, without focus
// and after a click, scrolls and stores nothing but what was typed.
TEST_F(HandoverScreenEditors, WheelOverTheMaterialDialogScrollsAndKeepsItsRow) {
    installInputGuard();
    QScrollArea page;
    page.setWidgetResizable(true);
    // setWidget makes the page the parent, and so an owner, of a screen that the fixture's
    // unique_ptr owns too. Without taking it back it would be deleted twice.
    page.setWidget(screen.get());
    // The fixture keeps the screen; the page gives it back before it goes.
    struct GiveBack {
        QScrollArea& page;
        // Declared after the page, this object is destroyed before it, also when a failed ASSERT
        // leaves the test early.
        ~GiveBack() {
            if (QWidget* w = page.takeWidget()) w->setParent(nullptr);
        }
    } giveBack{page};
    page.resize(900, 500);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_GT(page.verticalScrollBar()->maximum(), 0);
    const Json before = c().project();

    // Lives outside the lambda, as the row the dialog showed is compared with the stored one after
    // the dialog has closed.
    Json shown;
    test::answerNextModal<MaterialExtraDialog>([&](MaterialExtraDialog& d) {
        // The low height is there to leave the dialog's own scroll area something to scroll.
        d.resize(560, 300);
        QApplication::setActiveWindow(&d);
        auto* area = d.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        test::retypeNumberField(d.field("name"), "Dachhaken Ziegel");
        test::retypeNumberField(d.field("quantity"), "24");
        shown = d.workingRow();
        // Three ways of focus over two widgets give six wheel turns; the working row must be the
        // same after all of them.
        for (test::FocusBefore focus : {test::FocusBefore::None, test::FocusBefore::Click, test::FocusBefore::Tab}) {
            EXPECT_TRUE(test::wheelScrollsPageOver(*area, d.kindChoice()->comboBox(), focus)) << test::focusName(focus);
            EXPECT_TRUE(test::wheelScrollsPageOver(*area, d.field("quantity")->lineEdit(), focus)) << test::focusName(focus);
        }
        EXPECT_TRUE(jsonEquals(d.workingRow(), shown));
        d.saveButton()->click();
    });
    page.ensureWidgetVisible(screen->addPositionButton());
    screen->addPositionButton()->click();
    ASSERT_EQ(c().project()["materialExtras"].size(), 1u);
    EXPECT_TRUE(jsonEquals(c().project()["materialExtras"][0], shown));
    // Beside the new row the project is as it was.
    Json rest = c().project();
    // Puts the old list back into the copy, or drops the key if the project had none, so that the
    // comparison covers all the other keys.
    if (before.contains("materialExtras")) rest["materialExtras"] = before["materialExtras"];
    else rest.erase("materialExtras");
    EXPECT_TRUE(jsonEquals(rest, before));
}

TEST_F(HandoverScreenEditors, MountingBlockSitsInItsGroupAndTheExportWaitsForTheCalculation) {
    ASSERT_NE(screen->mountingBlock()->findChild<MountingExchangeBlock*>(), nullptr);
    // Setting the flag by hand stands for a running calculation, without having to start one and
    // catch it in time.
    c().calculating = true;
    exportQuotaraPlanPackage(*screen);
    EXPECT_EQ(snackText(screen.get()), "Berechnung läuft noch. Bitte kurz warten.");
    // The refusal must not leave the screen busy, or its export controls would stay disabled.
    EXPECT_FALSE(screen->state().busy);
    c().calculating = false;
}

}  // namespace
}  // namespace vantero
