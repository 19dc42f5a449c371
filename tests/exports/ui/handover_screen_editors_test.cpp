// The editors as the hand-over screen opens them on a started workspace:
// material rows added, edited and removed from the screen's lists, the
// mounting block in its collapsible group, and the quoting-tool export's
// refusal while a calculation runs.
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
#include "support/number_field_typing.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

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
    void TearDown() override {
        screen.reset();
        EXPECT_TRUE(dispatcher->runUntil([&] {
            scheduler.advance(kAutosaveDelay);
            return !c().saveRunning();
        }));
        model.reset();
    }
    WorkspaceController& c() { return model->controller(); }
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
    test::answerNextModal<MaterialExtraDialog>([](MaterialExtraDialog& d) {
        test::retypeNumberField(d.field("name"), "Dachhaken Ziegel");
        test::retypeNumberField(d.field("quantity"), "24");
        d.saveButton()->click();
    });
    screen->addPositionButton()->click();
    ASSERT_EQ(c().project()["materialExtras"].size(), 1u);
    const std::string id = c().project()["materialExtras"][0]["id"];
    HandoverListEntry* entry = manualEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title(), "Dachhaken Ziegel");

    test::answerNextModal<MaterialExtraDialog>([](MaterialExtraDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Materialposition bearbeiten");
        EXPECT_EQ(d.field("quantity")->text(), "24");
        test::retypeNumberField(d.field("quantity"), "30");
        d.saveButton()->click();
    });
    entry->findChild<QToolButton*>(QStringLiteral("editPosition"))->click();
    ASSERT_EQ(c().project()["materialExtras"].size(), 1u);
    EXPECT_EQ(c().project()["materialExtras"][0]["id"], id);
    EXPECT_EQ(c().project()["materialExtras"][0]["quantity"], 30);

    manualEntry()->findChild<QToolButton*>(QStringLiteral("removePosition"))->click();
    EXPECT_EQ(c().project()["materialExtras"], Json::array());
    EXPECT_EQ(manualEntry(), nullptr);
}

TEST_F(HandoverScreenEditors, MountingBlockSitsInItsGroupAndTheExportWaitsForTheCalculation) {
    ASSERT_NE(screen->mountingBlock()->findChild<MountingExchangeBlock*>(), nullptr);
    c().calculating = true;
    exportQuotaraPlanPackage(*screen);
    EXPECT_EQ(snackText(screen.get()), "Berechnung läuft noch. Bitte kurz warten.");
    EXPECT_FALSE(screen->state().busy);
    c().calculating = false;
}

}  // namespace
}  // namespace vantero
