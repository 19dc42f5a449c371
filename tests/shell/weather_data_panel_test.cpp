/*
 * Checks the weather panel through what a user sees: label texts, visible and enabled buttons, and
 * the drawn picture. A fresh panel is built for every test over the fixture's controller, after
 * the project has been given a location. Weather data arrives either as parsed PVGIS answers
 * adopted through the controller, followed by refresh(), or through button clicks whose work ends
 * on the dispatcher, which is run until the panel's state is no longer busy. File choices are
 * answered by a scripted object that is installed for the length of one test.
 */
#include "geodata/ui/weather_data_panel.hpp"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "fake_workspace.hpp"
#include "forms_fixture.hpp"
#include "geodata/pvgis_answers.hpp"
#include "geodata/weather_adoption.hpp"
#include "geodata/weather_panel_state.hpp"
#include "geodata/weather_series.hpp"
#include "shell/app_theme.hpp"
#include "scripted_file_dialogs.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/german_number_field.hpp"

namespace vantero {
namespace {

// The same coordinates go into the project and into the parsed answers, so the adopted series
// match the project's location.
constexpr double kLat = 50.12346;
constexpr double kLon = 8.0;

class WeatherPanelTest : public test::FormsFixture {
protected:
    test::ScriptedFileDialogs dialogs;
    std::unique_ptr<WeatherDataPanel> panel;

    // The location is written and announced with markProjectChanged() before the panel exists, so
    // the panel starts on a project that already has coordinates.
    void SetUp() override {
        FormsFixture::SetUp();
        setFileDialogs(&dialogs);
        Json& location = controller->project()["location"];
        location["lat"] = kLat;
        location["lon"] = kLon;
        controller->markProjectChanged();
        panel = std::make_unique<WeatherDataPanel>(*host, QStringLiteral("weather-test"));
        panel->resize(900, 1200);
        panel->yearsGroup()->setOpen(true);
    }
    // Takes down in reverse order: the panel goes while the objects it uses still exist, and the
    // global dialog pointer is cleared before the member it points to is destroyed.
    void TearDown() override {
        panel.reset();
        setFileDialogs(nullptr);
        FormsFixture::TearDown();
    }

    // Both ends count: 2014 to 2023 gives ten years. The answer passes through the real parser, so
    // tests work on parsed series and not on a raw reply.
    Json years(int first, int last) {
        test::SeriesOptions o;
        o.firstYear = first;
        o.lastYear = last;
        return parseWeatherSeriesResponse(test::seriesAnswer(o), kLat, kLon);
    }

    // Compares the whole text and also finds hidden buttons, so a caller that cares about
    // visibility has to ask isVisibleTo() as well.
    QPushButton* buttonNamed(const QString& text) {
        for (QPushButton* b : panel->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    // Finds part of a text. isVisibleTo() asks whether the label would show if the panel did, so
    // this works although the panel itself has not been shown.
    bool showsText(const QString& text) {
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            if (label->isVisibleTo(panel.get()) && label->text().contains(text)) return true;
        }
        return false;
    }
};

TEST_F(WeatherPanelTest, TypicalYearAndTenYearsAreShownAndDrawn) {
    EXPECT_TRUE(showsText(QStringLiteral("Aktuell: hinterlegte Monatswerte mit modelliertem Tagesgang.")));
    EXPECT_NE(buttonNamed(QStringLiteral("PVGIS-Stundenwerte abrufen")), nullptr);
    EXPECT_FALSE(buttonNamed(QStringLiteral("Wetterdatei exportieren"))->isVisibleTo(panel.get()));

    adoptWeatherDataset(*controller, parseTypicalYearResponse(test::tmyAnswer(), kLat, kLon));
    adoptWeatherYears(*controller, years(2014, 2023));
    // The two adoptions went through the controller, not the panel; refresh() brings the new data
    // into the labels.
    panel->refresh();
    EXPECT_TRUE(showsText(QStringLiteral("Basisrechnung: typisches Wetterjahr · 8.760 Stunden")));
    EXPECT_TRUE(showsText(QStringLiteral("10 Jahre · 2014–2023 · offline verfügbar")));
    EXPECT_TRUE(showsText(QStringLiteral("Quelle: PVGIS-SARAH3 / ERA5")));
    EXPECT_TRUE(showsText(QStringLiteral("2016: ")));
    EXPECT_NE(buttonNamed(QStringLiteral("Neu von PVGIS abrufen")), nullptr);
    EXPECT_TRUE(buttonNamed(QStringLiteral("Mehrjahresvergleich entfernen"))->isVisibleTo(panel.get()));

    // With VANTERO_SCREENSHOT_DIR set the picture is kept there, drawn in the
    // program's theme, for a look by eye.
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        loadApplicationFonts(QString::fromStdString(assetsDirectory()));
        applyAppTheme(*qApp, buildAppTheme());
    }
    panel->show();
    // heightForWidth() gives -1 where the layout's height does not depend on its width; the size
    // hint then supplies the height.
    panel->resize(900, panel->heightForWidth(900) > 0 ? panel->heightForWidth(900) : panel->sizeHint().height());
    vantero::testing::settleEvents();
    const QPixmap picture = panel->grab();
    EXPECT_EQ(picture.width(), 900);
    if (!dir.isEmpty()) picture.save(QDir(dir).filePath(QStringLiteral("weather-panel.png")));
}

TEST_F(WeatherPanelTest, YearFieldsStoreTheWholeYearAndZeroWhenEmpty) {
    // The fraction is cut off, not rounded: 2014,7 becomes 2014 and not 2015.
    test::pasteText(panel->firstYearField()->lineEdit(), QStringLiteral("2014,7"));
    EXPECT_EQ(panel->state()->firstYear(), 2014);
    test::clearText(panel->lastYearField()->lineEdit());
    test::pressReturn(panel->lastYearField()->lineEdit());
    EXPECT_EQ(panel->state()->lastYear(), 0);
    // The range is now 2014 to 0, so the request ends with the range message in the panel.
    buttonNamed(QStringLiteral("Jahre aus lokalem Bestand"))->click();
    ASSERT_TRUE(dispatcher->runUntil([this] { return !panel->state()->busy(); }));
    EXPECT_TRUE(showsText(QString::fromUtf8(kWeatherYearRange)));
}

TEST_F(WeatherPanelTest, ImportedYearsBecomeTheBaseYearAndTheButtonsRestWhileBusy) {
    const std::filesystem::path file = dir.path() / "jahre.json";
    test::writeBytes(file.string(), writeJson(years(2014, 2015)));
    dialogs.answer = QString::fromStdString(file.string());
    buttonNamed(QStringLiteral("Mehrjahresdatei importieren"))->click();
    // The busy state has to be checked before the dispatcher runs, since the import finishes
    // there.
    ASSERT_TRUE(panel->state()->busy());
    for (QPushButton* b : panel->findChildren<QPushButton*>()) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(panel->firstYearField()->lineEdit()->isEnabled());
    ASSERT_TRUE(dispatcher->runUntil([this] { return !panel->state()->busy(); }));
    EXPECT_TRUE(buttonNamed(QStringLiteral("Historische Jahre abrufen"))->isEnabled());
    EXPECT_TRUE(showsText(QStringLiteral("Historische Wetterjahre gespeichert.")));
    // The first imported year, 2014 of 2014 and 2015, becomes the base because no weather dataset
    // was adopted before.
    EXPECT_TRUE(showsText(QStringLiteral("Basisrechnung: historisches Jahr 2014")));
    EXPECT_TRUE(showsText(QStringLiteral("2 Jahre · 2014–2015")));

    // Returning to the monthly values gives up the base year but keeps the imported years; they go
    // with their own button below.
    buttonNamed(QStringLiteral("Hinterlegte Monatswerte verwenden"))->click();
    EXPECT_TRUE(showsText(QStringLiteral("Aktuell: hinterlegte Monatswerte")));
    EXPECT_TRUE(showsText(QStringLiteral("2 Jahre · 2014–2015")));
    buttonNamed(QStringLiteral("Mehrjahresvergleich entfernen"))->click();
    EXPECT_TRUE(showsText(QStringLiteral("Noch keine historischen Jahresreihen")));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace vantero
