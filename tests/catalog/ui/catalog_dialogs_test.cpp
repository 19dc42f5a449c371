// The dialogs of the catalog tools and their screen host, offscreen, with a
// scripted file dialog.
#include "catalog/ui/catalog_dialogs.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "catalog/supplier_price_list.hpp"
#include "catalog/ui/product_dialogs.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "workspace/temp_dir.hpp"

#include "catalog_ui_application.hpp"

namespace vantero {
namespace {

// The items' texts in display order, so that a whole list is compared in one expectation.
QStringList texts(QListWidget* list) {
    QStringList out;
    for (int k = 0; k < list->count(); ++k) out << list->item(k)->text();
    return out;
}

// Supplies a parent widget for the screen host and replaces the program's file dialogs with
// scripted ones.
class CatalogDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, since Qt allows no QWidget before the QApplication exists.
        test::ensureCatalogUiApplication();
        screen = std::make_unique<QWidget>();
        setFileDialogs(&files);
    }
    // The registered pointer leads to a member of this fixture, so it is taken back before the
    // fixture is destroyed.
    void TearDown() override { setFileDialogs(nullptr); }
    test::ScriptedFileDialogs files;
    std::unique_ptr<QWidget> screen;
};

TEST_F(CatalogDialogs, CatalogUpdatePreviewListsItsRowsOrSaysThereAreNone) {
    const Json rows = Json::array({Json{{"name", "Hybrid 10"}, {"action", "Neu"}, {"detail", "Kundenpreis bleibt erhalten"}}});
    CatalogUpdatePreviewDialog dialog("2026-03-15T11:00:00Z", rows);
    EXPECT_EQ(dialog.windowTitle(), "Geprüftes Katalogupdate");
    EXPECT_EQ(texts(dialog.rowList()), QStringList{"Neu: Hybrid 10\nKundenpreis bleibt erhalten"});
    EXPECT_EQ(dialog.applyButton()->text(), "Update übernehmen");
    // The release time reads as German time, not as the stored instant.
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // The expected text stops after the date and its comma, so the clock time is left open.
    // filter() finds the text inside longer labels, and the size 1 demands that just one label
    // shows it.
    EXPECT_TRUE(labels.filter(QStringLiteral("Herausgebersignatur gültig · Stand 15.03.2026, ")).size() == 1)
        << labels.join(QStringLiteral(" | ")).toStdString();
    CatalogUpdatePreviewDialog empty("2026-03-15T11:00:00Z", Json::array());
    EXPECT_EQ(texts(empty.rowList()), QStringList{"Keine inhaltlichen Änderungen."});

    ScreenCatalogActionHost host(screen.get());
    // Stands in for the modal run of the dialog. The cast to a reference throws if the host opens
    // a dialog of another type.
    host.runDialog = [](QDialog& d) {
        dynamic_cast<CatalogUpdatePreviewDialog&>(d).applyButton()->click();
        return d.result();
    };
    EXPECT_TRUE(host.confirmCatalogUpdate("2026-03-15T11:00:00Z", rows));
    host.runDialog = [](QDialog& d) {
        d.reject();
        return d.result();
    };
    EXPECT_FALSE(host.confirmCatalogUpdate("2026-03-15T11:00:00Z", rows));
}

TEST_F(CatalogDialogs, SupplierOptionsStartAtTheCatalogBasisAndSaveTheTemplate) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "vorlage.csv";
    // One scripted answer serves as the path under which the template is saved.
    files.answer = QString::fromStdString(file.string());
    ScreenCatalogActionHost host(screen.get());
    // The steps run in the order a user would take: the template button leaves the dialog open, so
    // the options can still be changed before the choice. The decimal comma starts switched on and
    // is switched off here, which shows that the answer carries the dialog's state and not its
    // default.
    host.runDialog = [](QDialog& d) {
        auto& options = dynamic_cast<SupplierPriceOptionsDialog&>(d);
        EXPECT_EQ(options.basisSelector()->currentText(), "Netto");
        EXPECT_TRUE(options.decimalCommaSwitch()->isChecked());
        options.templateButton()->click();
        options.decimalCommaSwitch()->setChecked(false);
        options.chooseButton()->click();
        return d.result();
    };
    const auto choice = host.askSupplierPriceOptions("net");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->basis, "net");
    EXPECT_FALSE(choice->decimalComma);
    EXPECT_EQ(files.suggested, "Vantero-Preisvorlage.csv");
    // Opened as binary so that line ends are compared byte for byte with the template.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), priceTemplateBytes());
}

TEST_F(CatalogDialogs, PriceReviewShowsChangesAndEnablesOnlyWithUpdates) {
    const Json preview = {{"basis", "gross"},
                          {"updates", Json::array({Json{{"name", "Modul"}, {"old", nullptr}, {"price", 0}}})},
                          {"unmatched", Json::array({"Zeile 3: x"})},
                          {"matched", 1}};
    PriceUpdatePreviewDialog dialog(preview);
    EXPECT_EQ(dialog.windowTitle(), "Preisänderungen prüfen");
    // Changes come first, then the rows not taken over with their prefix. The null old price and
    // the new price 0 show both special texts in one entry.
    EXPECT_EQ(texts(dialog.entries()),
              (QStringList{"Modul\noffen → 0,00 € · ACHTUNG: Nullpreis", "Nicht übernommen: Zeile 3: x"}));
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    // The unmatched row stays in this copy; it alone must not enable the button.
    Json nothing = preview;
    nothing["updates"] = Json::array();
    PriceUpdatePreviewDialog disabled(nothing);
    EXPECT_FALSE(disabled.applyButton()->isEnabled());
}

TEST_F(CatalogDialogs, HostPicksTheFileThroughTheFileDialogs) {
    test::TempDir dir;
    const std::filesystem::path file = dir.path() / "preise.csv";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host reads it.
    std::ofstream(file) << "id;preis\na;1\n";
    files.answer = QString::fromStdString(file.string());
    ScreenCatalogActionHost host(screen.get());
    EXPECT_EQ(host.pickTextFile("CSV", {"csv"}, kPriceListMaxBytes), "id;preis\na;1\n");
    // Without an answer the file dialog counts as cancelled, and the host returns no text.
    files.answer.reset();
    EXPECT_FALSE(host.pickTextFile("CSV", {"csv"}, kPriceListMaxBytes));
    // True although the fixture never calls show() on its widget, so this does not ask about
    // visibility.
    EXPECT_TRUE(host.screenShown());
}

TEST_F(CatalogDialogs, APackageNameCutToItsLimitSaysSo) {
    PackageNameDialog dialog(screen.get());
    auto* cut = dialog.findChild<QLabel*>(QStringLiteral("packageNameCut"));
    ASSERT_NE(cut, nullptr);
    // isHidden() and not isVisible(): the dialog is never shown here, so isVisible() would be
    // false in either state.
    EXPECT_TRUE(cut->isHidden());
    // 130 characters are cut to the limit of 120, and the note appears. A later name within the
    // limit hides it again.
    dialog.nameField()->setText(QString(130, QLatin1Char('p')));
    EXPECT_EQ(dialog.name().size(), 120);
    EXPECT_FALSE(cut->isHidden());
    EXPECT_EQ(cut->text(), QStringLiteral("Auf 120 Zeichen gekürzt."));
    dialog.nameField()->setText(QStringLiteral("Eigenes Dach"));
    EXPECT_TRUE(cut->isHidden());
}

}  // namespace
}  // namespace vantero
