// The variants page offscreen on a started workspace: copying, selecting,
// comparing in the background, the comparison card and its PDF export,
// and the refusals the page shows in the snack bar.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "results/ui/variant_comparison_page.hpp"
#include "results/ui/variant_name_dialog.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "workspace/project_menu_actions.hpp"
#include "workspace/workspace_controller.hpp"
#include "fake_workspace.hpp"
#include "modal_dialog_answers.hpp"
#include "scripted_file_dialogs.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

// Fixture that shows the page over a model owning the controller. A listener rebuilds the page
// whenever the model notifies, so tests change the controller and can read the page straight
// afterwards. Background work moves on when a test runs the dispatcher, which lets it look at the
// states in between.
class VariantsPage : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        start();
        createExampleProject(*controller);
        // Read before the controller is moved into the model on the next line; from then on it is
        // reached through c().
        firstId = controller->projectId();
        model = std::make_unique<ControllerModel>(std::move(controller));
        // The page does not change sections itself here; each request is only recorded in opened.
        page = std::make_unique<VariantComparisonPage>(*model, [this](int section) { opened.push_back(section); });
        page->resize(1100, 900);
        page->show();
        listener = model->addListener([this] {
            if (page) page->refresh();
        });
    }
    void TearDown() override {
        // The scripted dialogs are local to a test and are gone by now, so the pointer to them is
        // dropped first.
        setFileDialogs(nullptr);
        // Removed before the page goes, so a notification during the wait below cannot reach it.
        model->removeListener(listener);
        page.reset();
        WorkspaceController& c = model->controller();
        // A running save or comparison still works with the controller, so both have to end before
        // the model that owns it is destroyed.
        dispatcher->runUntil([&] { return !c.saveRunning() && !c.comparingVariants; });
        model.reset();
        WorkspaceFixture::TearDown();
    }
    WorkspaceController& c() { return model->controller(); }

    // The naming dialog answered with the name (and the storage box).
    void nameNextVariant(const QString& name, bool withoutBattery = false) {
        // The runner takes the place of showing the dialog: it fills in the fields and returns the
        // result at once. The name is captured by value because the runner is called later, on a
        // button click. It stays set until the next call, and a dialog of another type makes the
        // cast throw.
        page->setDialogRunner([name, withoutBattery](QDialog& dialog) {
            auto& named = dynamic_cast<VariantNameDialog&>(dialog);
            named.nameField()->setText(name);
            // The storage box can be missing, in which case withoutBattery has no effect.
            if (named.withoutBatteryBox()) named.withoutBatteryBox()->setChecked(withoutBattery);
            return static_cast<int>(QDialog::Accepted);
        });
    }
    // The copy becomes the current project, so a rename or edit after this call applies to the
    // copy.
    void copyVariant(const QString& name) {
        tick();
        nameNextVariant(name);
        page->copyButton()->click();
    }
    // Empty when no bar is shown, so comparing with an empty string checks that nothing was
    // refused.
    QString snackText() {
        QFrame* bar = currentSnackBar(page.get());
        if (!bar) return {};
        auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
        return label ? label->text() : QString();
    }
    // Rows as a comparison would leave them, without calculating.
    void holdRows(const std::vector<std::string>& ids) {
        // The rows follow the order of the group's list and not that of ids, and an id outside the
        // group is skipped. The figures are the same for every row, so they suit tests of the
        // card's presence but not of its values.
        Json rows = Json::array();
        for (const GroupVariant& entry : c().listGroupVariants()) {
            if (std::find(ids.begin(), ids.end(), entry.id) == ids.end()) continue;
            rows.push_back(Json{{"id", entry.id}, {"name", entry.name}, {"project", entry.project},
                                {"kwp", 9.9}, {"inverterKw", 0}, {"batteryKwh", 0}, {"pricesComplete", false},
                                {"pv", 9000}, {"horizon", 20}});
        }
        // The rows are replaced as a whole, as they are shared and const; the notification then
        // makes the listener rebuild the page with its card.
        c().variantResults = std::make_shared<const Json>(std::move(rows));
        c().notifyListeners();
    }

    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<VariantComparisonPage> page;
    std::vector<int> opened;
    WorkspaceModel::ListenerId listener = 0;
    std::string firstId;
};

TEST_F(VariantsPage, ASingleVariantCannotBeCompared) {
    EXPECT_EQ(page->entryCount(), 1);
    // The only variant is selected without a click, yet comparing stays disabled because it takes
    // at least two.
    EXPECT_EQ(page->selection(), std::vector<std::string>{firstId});
    EXPECT_TRUE(page->entryCheckBox(firstId)->isChecked());
    EXPECT_EQ(page->entryTitle(firstId)->text(), QStringLiteral("Ausgangsplanung · aktuell"));
    EXPECT_EQ(page->entrySubtitle(firstId)->text(), QStringLiteral("9,60 kWp · 10 kWh Speicher"));
    EXPECT_EQ(page->compareButton()->text(), QStringLiteral("1 Variante vergleichen"));
    EXPECT_FALSE(page->compareButton()->isEnabled());
    EXPECT_EQ(page->comparisonCard(), nullptr);
}

TEST_F(VariantsPage, CopyCompareAndExportThePdf) {
    tick();
    // The second argument ticks the box for leaving out the storage, which gives the copy "Ohne
    // Speicher" here and "0 kWh" in the table later.
    nameNextVariant(QStringLiteral("Süd"), true);
    page->copyButton()->click();
    const std::string secondId = c().projectId();
    ASSERT_NE(secondId, firstId);
    EXPECT_EQ(page->entrySubtitle(secondId)->text(), QStringLiteral("9,60 kWp · Ohne Speicher"));
    EXPECT_EQ(page->entryCount(), 2);
    // The new copy joins the selection by itself, behind the variant that was there before.
    EXPECT_EQ(page->selection(), (std::vector<std::string>{firstId, secondId}));
    EXPECT_EQ(page->entryTitle(secondId)->text(), QStringLiteral("Süd · aktuell"));
    EXPECT_EQ(page->entryTitle(firstId)->text(), QStringLiteral("Ausgangsplanung"));
    EXPECT_TRUE(page->compareButton()->isEnabled());
    EXPECT_EQ(page->compareButton()->text(), QStringLiteral("2 Varianten vergleichen"));

    page->compareButton()->click();
    // The running state is waited for before it is checked: until the comparison ends, compare,
    // copy and the tick boxes are locked and the progress bar is shown.
    ASSERT_TRUE(dispatcher->runUntil([&] { return c().comparingVariants; }));
    EXPECT_EQ(page->compareButton()->text(), QStringLiteral("Varianten werden berechnet …"));
    EXPECT_FALSE(page->compareButton()->isEnabled());
    EXPECT_FALSE(page->copyButton()->isEnabled());
    EXPECT_FALSE(page->entryCheckBox(firstId)->isEnabled());
    EXPECT_TRUE(page->progressBar()->isVisibleTo(page.get()));

    ASSERT_TRUE(dispatcher->runUntil([&] { return !c().comparingVariants; }));
    // An empty snack bar shows that the comparison ended with a result and not with a refusal.
    EXPECT_EQ(snackText(), QString());
    EXPECT_EQ(c().status(), "Variantenvergleich aktuell.");
    EXPECT_FALSE(page->progressBar()->isVisibleTo(page.get()));
    ASSERT_NE(page->comparisonCard(), nullptr);
    QTableWidget* table = page->comparisonTable();
    // One column for the names of the figures and one per variant, so two variants make three.
    ASSERT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("Kennzahl"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Ausgangsplanung"));
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("Süd"));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("PV-Leistung"));
    EXPECT_TRUE(table->item(0, 1)->text().endsWith(QStringLiteral(" kWp")));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("Speicher nutzbar"));
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("0 kWh"));
    // Only the copy was made without storage; a zero here as well would mean that both columns
    // came from the same variant.
    EXPECT_NE(table->item(2, 1)->text(), QStringLiteral("0 kWh"));

    test::ScriptedFileDialogs dialogs;
    dialogs.answer = QDir(QString::fromStdString(dir.path().string())).filePath(QStringLiteral("vergleich.pdf"));
    // Only the address of the local object is handed over, so it must outlive the export; the wait
    // below makes sure of that.
    setFileDialogs(&dialogs);
    page->pdfButton()->click();
    // The export goes on after the click returns, and its button stays locked meanwhile, so the
    // file is read only once exporting() is false.
    EXPECT_TRUE(page->exporting());
    EXPECT_FALSE(page->pdfButton()->isEnabled());
    ASSERT_TRUE(dispatcher->runUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(dialogs.suggested, QStringLiteral("Vantero-Variantenvergleich.pdf"));
    QFile file(*dialogs.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << snackText().toStdString();
    // Every PDF begins with this signature; the content of the pages is not checked.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_TRUE(page->pdfButton()->isEnabled());

    // Editing the other variant switches to it and opens "Anlage & Verbrauch".
    page->entryEditButton(firstId)->click();
    EXPECT_EQ(c().projectId(), firstId);
    EXPECT_EQ(opened, std::vector<int>{3});
    // The switch to the other variant also takes the comparison card away.
    EXPECT_EQ(page->comparisonCard(), nullptr);
    EXPECT_EQ(page->entryTitle(firstId)->text(), QStringLiteral("Ausgangsplanung · aktuell"));
}

TEST_F(VariantsPage, AFifthTickStaysOffAndEveryTickDropsTheRows) {
    // Four copies and the original make five variants, while the selection stops at four.
    for (int k = 2; k <= 5; ++k) copyVariant(QStringLiteral("Variante %1").arg(k));
    EXPECT_EQ(page->entryCount(), 5);
    ASSERT_EQ(page->selection().size(), 4u);
    // A copy, since the clicks below change the page's selection.
    const std::vector<std::string> selected = page->selection();
    std::string fifth;
    for (const GroupVariant& entry : c().listGroupVariants()) {
        // The variant left out is found by comparing the lists, so the test does not depend on
        // which one it is.
        if (std::find(selected.begin(), selected.end(), entry.id) == selected.end()) fifth = entry.id;
    }
    ASSERT_FALSE(fifth.empty());

    holdRows(selected);
    ASSERT_NE(page->comparisonCard(), nullptr);
    page->entryCheckBox(fifth)->click();
    EXPECT_FALSE(page->entryCheckBox(fifth)->isChecked());
    EXPECT_EQ(page->selection(), selected);
    // The refused tick changes nothing in the selection, yet it still discards the held rows and
    // with them the card.
    EXPECT_EQ(c().variantResults, nullptr);
    EXPECT_EQ(page->comparisonCard(), nullptr);

    // Taking one out leaves three, so the fifth now fits and is added at the end, not at its place
    // in the list.
    page->entryCheckBox(selected[1])->click();
    EXPECT_EQ(page->selection().size(), 3u);
    page->entryCheckBox(fifth)->click();
    EXPECT_EQ(page->selection().back(), fifth);

    // A variant deleted elsewhere leaves the selection at the next build.
    const std::string deleted = selected[2];
    // The variant to delete must not be the current one, which here would be a different case.
    ASSERT_NE(deleted, c().projectId());
    c().deleteSavedProject(deleted);
    EXPECT_EQ(page->entryCount(), 4);
    // Four were selected after the swap and the deleted one was among them, which leaves three.
    EXPECT_EQ(page->selection().size(), 3u);
    EXPECT_EQ(page->entryCheckBox(deleted), nullptr);
}

TEST_F(VariantsPage, RefusalsGoToTheSnackBar) {
    copyVariant(QStringLiteral("Süd"));
    // The first variant is called "Ausgangsplanung", so this refusal shows that names are compared
    // without regard to upper and lower case.
    nameNextVariant(QStringLiteral("AUSGANGSPLANUNG"));
    page->renameButton()->click();
    EXPECT_EQ(snackText(), QStringLiteral("Variantenname bereits vorhanden."));
    nameNextVariant(QStringLiteral("Süd mit Speicher"));
    page->renameButton()->click();
    EXPECT_EQ(page->entryTitle(c().projectId())->text(), QStringLiteral("Süd mit Speicher · aktuell"));

    // The comparison of a list that was replaced while its PDF was built.
    holdRows(page->selection());
    test::ScriptedFileDialogs dialogs;
    dialogs.answer = QDir(QString::fromStdString(dir.path().string())).filePath(QStringLiteral("alt.pdf"));
    setFileDialogs(&dialogs);
    page->pdfButton()->click();
    // Changed while the export is still running, so the rows being exported no longer match the
    // project.
    c().project()["meta"]["customerName"] = "Familie Neu";
    c().markProjectChanged(false);
    // The rows are still held, so the refusal below comes from the comparison of planning states
    // and not from missing rows.
    ASSERT_NE(c().variantResults, nullptr);
    ASSERT_TRUE(dispatcher->runUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(snackText(), QStringLiteral("Planungsstand inzwischen geändert. Vergleich erneut berechnen."));
    // A refused export must leave no file at the chosen path.
    EXPECT_FALSE(QFile::exists(*dialogs.answer));
}

TEST_F(VariantsPage, OpenDraftsOfOtherVariantsAreConfirmedFirst) {
    c().project()["catalogDraft"] = Json{{"priceBasis", "gross"}, {"items", Json::array()}};
    c().markProjectChanged(false);
    copyVariant(QStringLiteral("Süd"));
    // The current project is now the copy; erasing the draft there leaves it only in the first
    // variant, so the question names "Ausgangsplanung" alone.
    c().project().erase("catalogDraft");
    c().markProjectChanged(false);

    test::ModalDialogSeen seen;
    // The answer is arranged before the click, because the modal dialog holds up click() until it
    // is closed.
    test::answerNextDialog(QStringLiteral("Abbrechen"), &seen);
    page->compareButton()->click();
    EXPECT_TRUE(seen.asked);
    EXPECT_EQ(seen.message, QStringLiteral("Offene Produktentwürfe in Ausgangsplanung. Diese Varianten mit den bisher "
                                           "übernommenen Kosten vergleichen?"));
    // Cancelling starts no comparison and leaves no rows behind.
    EXPECT_FALSE(c().comparingVariants);
    EXPECT_EQ(c().variantResults, nullptr);

    test::answerNextDialog(QStringLiteral("Fortfahren"));
    page->compareButton()->click();
    // Waiting for either outcome lets a refusal end the wait too, and the next check then shows
    // its text.
    ASSERT_TRUE(dispatcher->runUntil([&] { return c().variantResults != nullptr || !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), QString());
    ASSERT_NE(c().variantResults, nullptr);
    // Going on keeps the draft in the compared project; it is neither removed nor taken over.
    EXPECT_TRUE(isPresent((*c().variantResults)[0]["project"], "catalogDraft"));
}

}  // namespace
}  // namespace vantero
