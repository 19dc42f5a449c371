// The block "Montagesystem: Übergabe und Rücknahme" on a started workspace:
// a return taken over after its confirmation and the backup on a worker,
// the review box, and a later plan change that makes the exchange stale.
#include "exports/ui/mounting_exchange_block.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/test_application.hpp"
#include "layout/layout_adoption.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/modal_dialog_answers.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "support/mounting_fixture.hpp"
#include "workspace/backups.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Written to disk in SetUp; the attachment record takes its checksum and size from the same
// string, so record and file agree.
const std::string kStaticsPdf = "%PDF-1.7\nStatik Garage\n%%EOF\n";

// Label texts of the current snack bar joined with spaces, or an empty string without a bar.
std::string snackText(QWidget* w) {
    QFrame* bar = currentSnackBar(w);
    if (!bar) return {};
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(' ').toStdString();
}

// Puts the block alone on a plain widget, over a project with an adopted layout and an attached
// statics document. File dialogs are scripted, and the controller belongs to the model after
// SetUp.
class MountingBlock : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        test::testApplication();
        start();
        const std::filesystem::path pdf = dir.path() / "Statik.pdf";
        test::writeBytes(pdf.string(), kStaticsPdf);
        const Json statics = Json{{"id", "statik-1"},
                                  {"name", "Statik Garage.pdf"},
                                  {"path", pdf.string()},
                                  {"category", "other"},
                                  {"sha256", sha256Hex(kStaticsPdf)},
                                  {"addedAt", "2026-03-14T10:00:00.000Z"},
                                  {"size", kStaticsPdf.size()}};
        const Json sample = test::mountingProject(statics);
        Json project = controller->project();
        // Takes the sample's planner through adoption, so that the started project also gets the
        // system data that fits the layout, instead of a planner that disagrees with it.
        project = adoptLayoutIntoProject(project, sample["planner"]);
        project["handoff"] = sample["handoff"];
        controller->replaceCurrentProject(project, controller->projectId());
        model = std::make_unique<ControllerModel>(std::move(controller));
        screen = std::make_unique<QWidget>();
        screen->setProperty(kSnackBarAreaProperty, true);
        // Owned by the screen as its parent. The raw pointer is good only until TearDown releases
        // the screen.
        block = new MountingExchangeBlock(*model, screen.get());
        screen->show();
        setFileDialogs(&files);
    }
    // The scripted dialogs are a member and are unregistered first. The screen, and the block with
    // it, goes before the model they refer to.
    void TearDown() override {
        setFileDialogs(nullptr);
        screen.reset();
        model.reset();
        WorkspaceFixture::TearDown();
    }
    WorkspaceController& c() { return model->controller(); }
    // The response file on disk, answered by the next open dialog.
    void offerFile(const std::string& text) {
        const std::filesystem::path file = dir.path() / "Rueckgabe.json";
        test::writeBytes(file.string(), text);
        files.answer = QString::fromStdString(file.string());
    }
    // Reads the folder anew at each call, so calls before and after an action can be compared.
    std::vector<std::filesystem::path> backups() { return listBackupFiles(model->resolveBackupFolder()); }

    test::ScriptedFileDialogs files;
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<QWidget> screen;
    MountingExchangeBlock* block = nullptr;
};

TEST_F(MountingBlock, ReturnReviewAndALaterPlanChange) {
    // isVisibleTo asks about the details within the block, whatever the state of the windows
    // around it.
    EXPECT_FALSE(block->exchangeDetails()->isVisibleTo(block));
    const std::size_t backupsBefore = backups().size();
    offerFile(writeJson(test::filledMountingResponse(c().project())));
    test::ModalDialogSeen seen;
    // Prepared before the click, because the question is modal and the click does not return until
    // it is answered.
    test::answerNextDialog(QStringLiteral("Fortfahren"), &seen);
    block->returnButton()->click();
    ASSERT_TRUE(seen.asked);
    EXPECT_TRUE(seen.message.startsWith(QStringLiteral("Geprüfte Rückgabe von Montageplaner 7 übernehmen? ")));
    // The backup runs on a worker; the return waits for it.
    EXPECT_TRUE(block->busy());
    EXPECT_FALSE(block->returnButton()->isEnabled());
    // Nothing is stored while the backup is still running, so the backup holds the project as it
    // was before the return.
    EXPECT_FALSE(c().project().contains("mountingExchange"));
    ASSERT_TRUE(dispatcher->runUntil([&] { return !block->busy(); }));
    EXPECT_EQ(snackText(screen.get()), "");

    const std::vector<std::filesystem::path> after = backups();
    ASSERT_EQ(after.size(), backupsBefore + 1);
    // The new backup is expected at the front of the list and is known by the ending of its name.
    EXPECT_NE(after.front().filename().string().find("-vor-montagerueckgabe.sqlite"), std::string::npos);

    ASSERT_TRUE(block->exchangeDetails()->isVisibleTo(block));
    EXPECT_EQ(block->statusLine()->text(), "Montageplaner 7 · Planstand zugeordnet");
    EXPECT_EQ(block->sourceLine()->text(), "Quelle: Statikbericht vom 12.03.2026");
    EXPECT_EQ(block->documentLines()->text(), "Statik: Statik Garage.pdf");
    // Taking over a return is not yet a review; the box starts unchecked and waits for the user.
    EXPECT_FALSE(block->reviewBox()->isChecked());
    EXPECT_TRUE(block->reviewBox()->isEnabled());

    block->reviewBox()->click();
    EXPECT_EQ(c().project()["mountingExchange"]["reviewed"], true);
    EXPECT_TRUE(block->reviewBox()->isChecked());

    // Changes the plan in memory after the return was tied to it. markProjectChanged then brings
    // the block up to date without any call to the block itself.
    c().project()["planner"]["roofs"][0]["tilt"] = 35;
    c().markProjectChanged();
    // The stored mark stays true, yet the box is unchecked and locked: it shows the mark only as
    // long as the exchange fits the current plan. Do not read the one from the other.
    EXPECT_EQ(c().project()["mountingExchange"]["reviewed"], true);
    EXPECT_FALSE(block->reviewBox()->isChecked());
    EXPECT_FALSE(block->reviewBox()->isEnabled());
    EXPECT_EQ(block->statusLine()->text(), "Montageplaner 7 · Plan geändert · Nachweise erneut prüfen");
}

// Both files are refused before the confirmation, so no dialog answer is prepared here. The count
// of backups and the missing exchange key prove that nothing was begun.
TEST_F(MountingBlock, RefusalsReachTheSnackBarWithoutQuestionOrBackup) {
    const std::size_t backupsBefore = backups().size();
    struct Case {
        const char* name;
        std::string text;
        const char* sentence;
    };
    Json foreign = test::filledMountingResponse(c().project());
    // Otherwise a valid response to this very plan; only the fingerprint differs. It keeps the 64
    // characters of a SHA-256 in hex, so that the comparison refuses it and not its form.
    foreign["baseFingerprint"] = std::string(64, 'e');
    // 8 MiB are 8 × 1024 × 1024 = 8388608 bytes, so 8388609 is the smallest size above that limit.
    // Its content is only spaces, yet the sentence is about the size: that check comes before
    // parsing.
    const Case cases[] = {
        {"8 MiB and one byte", std::string(8388609, ' '), "Datei ist zu groß."},
        {"foreign plan", writeJson(foreign),
         "Montagerückgabe gehört zu einem anderen oder inzwischen geänderten Planstand. Neu exportieren."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offerFile(c.text);
        block->returnButton()->click();
        // The comparison is for the whole text, so the second refusal must have replaced the first
        // and not been added to it.
        EXPECT_EQ(snackText(screen.get()), c.sentence);
        EXPECT_FALSE(block->busy());
    }
    EXPECT_EQ(backups().size(), backupsBefore);
    EXPECT_FALSE(this->c().project().contains("mountingExchange"));
}

TEST_F(MountingBlock, RequestGoesToTheSaveDialogUnderItsName) {
    const std::filesystem::path target = dir.path() / "Anfrage.json";
    files.answer = QString::fromStdString(target.string());
    block->exportButton()->click();
    // The middle of the name is left open; only its beginning and its ending are fixed here.
    EXPECT_TRUE(files.suggested.startsWith(QStringLiteral("Montageaustausch")));
    EXPECT_TRUE(files.suggested.endsWith(QStringLiteral(".json")));
    const Json request = parseJson(test::fileBytes(target.string()));
    EXPECT_EQ(request["direction"], "request");
    EXPECT_EQ(request["roofs"].size(), 2u);
}

}  // namespace
}  // namespace vantero
