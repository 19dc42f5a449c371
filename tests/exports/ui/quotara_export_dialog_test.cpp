// "Für Quotara exportieren" with a stand-in offer folder view: the extras the
// view reports are what "ZIP exportieren" hands back.
#include "exports/ui/quotara_export_dialog.hpp"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "support/test_application.hpp"

namespace vantero {
namespace {

// Two map sources, with the first one, "dop", set in the extras. Choosing index 1 is therefore a
// real change.
QuotaraExportInputs inputs() {
    QuotaraExportInputs in;
    in.planningRecord = Json{{"format", "vantero.quotara-planning"}};
    in.projectCopy = Json{{"meta", {{"title", "Haus Berg"}}}};
    in.mapSources = Json::array({Json{{"id", "dop"}}, Json{{"id", "osm"}}});
    in.extras = Json{{"aerialSource", "dop"}, {"meterKinds", Json::object()}};
    return in;
}

// A view with one choice of the aerial source, as the offer folder offers it.
QWidget* standInView(const QuotaraExportInputs& in, std::function<void(const Json&)> onChange, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (const Json& source : in.mapSources) combo->addItem(QString::fromStdString(source["id"].get<std::string>()));
    // The handler keeps its own copy and reports the whole extras after a change, not just the
    // changed key. It is connected after the items are added, since adding the first item already
    // changes the current text and would report a choice nobody made.
    Json extras = in.extras;
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [extras, onChange](const QString& id) mutable {
        extras["aerialSource"] = id.toStdString();
        onChange(extras);
    });
    return combo;
}

class QuotaraExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override { test::testApplication(); }
};

TEST_F(QuotaraExportDialogTest, ZipExportHandsBackTheExtrasTheViewChanged) {
    QuotaraExportDialog dialog(inputs(), standInView);
    EXPECT_EQ(dialog.windowTitle(), "Für Quotara exportieren");
    EXPECT_EQ(dialog.exportButton()->text(), "ZIP exportieren");
    EXPECT_EQ(dialog.cancelButton()->text(), "Abbrechen");
    auto* view = qobject_cast<QComboBox*>(dialog.offerFolderView());
    ASSERT_NE(view, nullptr);
    // Index 1 is "osm", which the view passes on as the new aerial source.
    view->setCurrentIndex(1);
    dialog.exportButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ((*dialog.result())["aerialSource"], "osm");
    // Keys the view did not touch come back unchanged.
    EXPECT_EQ((*dialog.result())["meterKinds"], Json::object());
}

TEST_F(QuotaraExportDialogTest, CancelAndAMissingViewGiveWhatTheyShould) {
    QuotaraExportDialog cancelled(inputs(), standInView);
    // A change is made first, so the empty result shows that cancelling drops it.
    qobject_cast<QComboBox*>(cancelled.offerFolderView())->setCurrentIndex(1);
    cancelled.cancelButton()->click();
    EXPECT_FALSE(cancelled.result().has_value());

    // Without a view the extras go back as prepared.
    QuotaraExportDialog plain(inputs(), {});
    // An empty function gives no view at all, and the export must work with a null one.
    EXPECT_EQ(plain.offerFolderView(), nullptr);
    plain.exportButton()->click();
    ASSERT_TRUE(plain.result().has_value());
    // inputs() builds the same values anew, so this compares with what went in.
    EXPECT_EQ(*plain.result(), inputs().extras);
}

}  // namespace
}  // namespace vantero
