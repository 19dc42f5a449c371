/*
 * Runs a WeatherDataPanelState against a loopback HTTP server and a scripted file dialog, and
 * checks what the user would read and what ends up in the project's location. The fixture writes
 * the server's address into the settings before it creates the state, because the cache client is
 * built at that point. A test starts a load by source ("online", "cache" or "file"), lets the
 * dispatcher run until the state is idle, then compares the message, the location JSON and the
 * request counter. That counter tells a cached result from a downloaded one.
 */
#include "geodata/weather_panel_state.hpp"

#include <gtest/gtest.h>

#include "document/site_weather.hpp"
#include "geodata/pvgis_answers.hpp"
#include "geodata/weather_adoption.hpp"
#include "geodata/weather_cache_client.hpp"
#include "workspace/project_store.hpp"
#include "workspace/loopback_server.hpp"
#include "workspace/scripted_screen.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;

// Already rounded to five decimals, the precision that the request URLs carry, so the site matches
// the position in the canned answers.
constexpr double kLat = 50.12346;
constexpr double kLon = 8.0;

class WeatherPanelStateTest : public test::WorkspaceFixture {
protected:
    test::LoopbackServer loopback;
    // Atomic because the HTTP server handles requests on its own threads while the test thread
    // reads and resets the count.
    std::atomic<int> requests{0};
    test::ScriptedFileDialog files;
    // Held by pointer so that it can be built after the host setting is written and destroyed in
    // the middle of a test.
    std::unique_ptr<WeatherDataPanelState> state;
    std::vector<std::string> messages;

    void SetUp() override {
        WorkspaceFixture::SetUp();
        auto& s = loopback.server();
        s.Get("/api/v5_3/tmy", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.set_content(test::tmyAnswer(), "application/json");
        });
        s.Get("/api/v5_3/seriescalc", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            test::SeriesOptions o;
            // The answer covers the start year alone, so a range must be fetched with one request
            // per year. A single request for 2019 to 2020 would bring back just 2019.
            o.firstYear = o.lastYear = std::stoi(req.get_param_value("startyear"));
            res.set_content(test::seriesAnswer(o), "application/json");
        });
        loopback.start();
        start();
        Json& location = controller->project()["location"];
        location["lat"] = kLat;
        location["lon"] = kLon;
        controller->markProjectChanged();
        // The service host is a setting; the panel's client reads it.
        writeSetting(controller->store(), kSettingWeatherServiceHost, loopback.url(""));
        state = std::make_unique<WeatherDataPanelState>(*controller, files, createWeatherCacheClient(*controller));
        // message() gives only the current text. Recording it at each change keeps progress lines
        // that the final sentence has replaced by the time a test looks.
        state->setOnChange([this] { messages.push_back(state->message()); });
    }

    void TearDown() override {
        // The state was built on *controller, so it goes before the base fixture takes the
        // workspace down.
        state.reset();
        WorkspaceFixture::TearDown();
    }

    // The wait also works after a load that finished within its call. A failed ASSERT leaves this
    // helper only, and the calling test carries on with its own checks.
    void awaitIdle() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return !state->busy(); }));
    }

    // Looked up anew on each call, so a check sees the project as the last load left it.
    const Json& location() { return controller->project()["location"]; }

    // A file the scripted dialog picks next.
    void pickFile(const std::string& text) {
        // Each pick writes to the same path, so the dialog offers the latest text.
        const fs::path file = dir.path() / "gewaehlt.json";
        test::writeBytes(file.string(), text);
        files.answer = file;
    }

    // Goes through the real parser, so the result has the shape of a stored multi-year set.
    // Written out as JSON it serves as a file to import.
    Json storedYears(int first, int last) {
        test::SeriesOptions o;
        o.firstYear = first;
        o.lastYear = last;
        return parseWeatherSeriesResponse(test::seriesAnswer(o), kLat, kLon);
    }
};

TEST_F(WeatherPanelStateTest, OnlineTypicalYearBecomesTheBaseYearAndStaysInTheCache) {
    EXPECT_EQ(state->client().cacheFolder(), support / "betrieb" / "weather-cache");
    state->loadTypicalYear("online");
    EXPECT_TRUE(state->busy());
    // The second call arrives while the first is still running and must be ignored. Otherwise the
    // request count below would be 2.
    state->loadTypicalYear("online");  // one action at a time
    awaitIdle();
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(state->message(), "Stundenwerte übernommen. Das Projekt kann damit ohne Internet berechnet werden.");
    EXPECT_EQ(controller->status(), kWeatherAdoptedStatus);
    const Json& weather = location()["weather"];
    EXPECT_EQ(weather["version"], 1);
    EXPECT_EQ(location()["source"], describeWeatherSource(weather));
    // The monthly values are replaced along with the hours. Index 0, January, must equal the sum
    // derived from the hourly series.
    EXPECT_DOUBLE_EQ(location()["ghiMonthly"][0].get<double>(), monthlyGhiFromWeather(weather)[0]);
    EXPECT_NO_THROW(controller->documents().validateProjectDocument(controller->project(), false));

    // Back to the reference values, then the same year again without the network.
    useReferenceMonthlyValues(*controller);
    EXPECT_FALSE(location().contains("weather"));
    state->loadTypicalYear("cache");
    // A cache load is finished when the call returns, so there is no wait here. The request count
    // stays at the 1 from the online load.
    EXPECT_FALSE(state->busy());
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(location()["weather"]["version"], 1);
}

TEST_F(WeatherPanelStateTest, FailedLoadsLeaveTheProjectUnchanged) {
    const Json good = parseTypicalYearResponse(test::tmyAnswer(), kLat, kLon);
    test::TmyOptions elsewhere;
    elsewhere.latitude = 50.2;
    Json edited = good;
    // Noon holds 500 in the canned answer. Changing it to 501 without renewing the fingerprint
    // makes the dataset look altered after it was stored.
    edited["series"]["ghi"][12] = 501.0;
    Json otherSite = parseTypicalYearResponse(test::tmyAnswer(elsewhere), 50.2, kLon);
    Json withProto = good;
    withProto["series"]["__proto__"] = 1;

    struct Case {
        std::string name;
        std::string source;
        std::optional<std::string> file;
        std::string expected;
    };
    // A foreign site is refused in two places with two sentences: a raw answer fails while it is
    // parsed, whereas a stored dataset reads well and is refused on its location. That is why both
    // forms appear here.
    const std::vector<Case> cases = {
        {"nothing cached", "cache", std::nullopt, "Für diese Koordinaten sind noch keine Wetterdaten gespeichert."},
        {"raw answer of another site", "file", test::tmyAnswer(elsewhere),
         "Wetterdaten gehören zu einem anderen Standort."},
        {"stored dataset of another site", "file", writeJson(otherSite), kWeatherLocationChanged},
        {"edited dataset", "file", writeJson(edited), "Wetterdaten seit der Übernahme verändert oder beschädigt."},
        {"stored kind with a forbidden key", "file", writeJson(withProto), "Ungültiger Importschlüssel."},
    };
    // Comparing the whole location as text catches a partial change, such as new monthly values
    // without the matching weather.
    const std::string before = writeJson(location());
    for (const Case& c : cases) {
        if (c.file) pickFile(*c.file);
        state->loadTypicalYear(c.source);
        awaitIdle();
        EXPECT_EQ(state->message(), c.expected) << c.name;
        EXPECT_EQ(writeJson(location()), before) << c.name;
    }
    EXPECT_EQ(files.askedLabel, "Vantero-Datei");

    // A cancelled dialog does nothing, not even a message.
    files.answer.reset();
    state->loadTypicalYear("file");
    EXPECT_FALSE(state->busy());
    // The last case left an error sentence behind, so the empty message also shows that a new
    // attempt clears the old text.
    EXPECT_EQ(state->message(), "");

    // 46.0 lies below the lower limit of 47. The sentence is there without waiting, so the
    // coordinates are checked before anything is sent.
    controller->project()["location"]["lat"] = 46.0;
    state->loadWeatherYears("online");
    EXPECT_EQ(state->message(), "Breitengrad: gültige Zahl von 47 bis 55,2 erforderlich.");
}

TEST_F(WeatherPanelStateTest, MultiYearSetWithoutTypicalYearBecomesTheBaseYear) {
    state->setFirstYear(2019);
    state->setLastYear(2020);
    state->loadWeatherYears("online");
    awaitIdle();
    EXPECT_EQ(state->message(), "Historische Wetterjahre gespeichert. Beim Berechnen wird jedes Jahr einzeln simuliert.");
    // This progress line is gone from message() by now and survives only in the recorded list.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "1 von 2 Wetterjahren geladen."), messages.end());
    EXPECT_EQ(location()["weatherYears"]["years"].size(), 2u);
    // Version 2 marks a year taken from an hourly series, version 1 a typical year. With no base
    // year stored, the first year of the set, 2019, takes that place.
    EXPECT_EQ(location()["weather"]["version"], 2);
    EXPECT_EQ(location()["weather"]["year"], 2019);
    EXPECT_NO_THROW(controller->documents().validateProjectDocument(controller->project(), false));

    // Removing the set leaves the cache: the cache-only run restores it.
    removeWeatherYears(*controller);
    EXPECT_FALSE(location().contains("weatherYears"));
    // Set back to 0 so that the check below counts just the cache run.
    requests = 0;
    state->loadWeatherYears("cache");
    awaitIdle();
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(location()["weatherYears"]["years"].size(), 2u);

    // The reference values drop only the base year.
    useReferenceMonthlyValues(*controller);
    EXPECT_FALSE(location().contains("weather"));
    EXPECT_TRUE(location().contains("weatherYears"));
}

TEST_F(WeatherPanelStateTest, ManualYieldBlocksTheMultiYearSetButNotTheTypicalYear) {
    controller->project()["system"]["specificYieldOverride"] = 950;
    // The set is valid and fits the site, which leaves the yield override as the one reason for
    // the refusal.
    pickFile(writeJson(storedYears(2019, 2020)));
    state->loadWeatherYears("file");
    // Reading a multi-year file leaves the state busy after the call. The typical-year file
    // further down is adopted by the time its call returns.
    EXPECT_TRUE(state->busy());
    awaitIdle();
    EXPECT_EQ(files.askedLabel, "Historische Wetterjahre");
    EXPECT_EQ(state->message(), "Manuelle Ertragsvorgabe zuerst entfernen; sie würde die Wetterstreuung überschreiben.");
    EXPECT_FALSE(location().contains("weatherYears"));

    pickFile(test::tmyAnswer());
    state->loadTypicalYear("file");
    EXPECT_EQ(location()["weather"]["acquisition"], "file-import");
}

TEST_F(WeatherPanelStateTest, EmptyYearFieldAsksForTwoTo30Years) {
    // Zero stands for an empty field. The range is refused before any request goes out, hence the
    // count of 0.
    state->setFirstYear(0);
    state->loadWeatherYears("online");
    awaitIdle();
    EXPECT_EQ(state->message(), kWeatherYearRange);
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(WeatherPanelStateTest, AnswerAfterAProjectSwitchOrTheEndOfThePanelIsDropped) {
    state->loadTypicalYear("online");
    const std::string before = writeJson(location());
    // The project changes while the download is under way. The result belongs to the old project,
    // so neither the message nor the location may change.
    controller->setProjectId("anderes-projekt");
    awaitIdle();
    EXPECT_EQ(state->message(), "");
    EXPECT_EQ(writeJson(location()), before);
    // Downloaded data reached the cache all the same.
    EXPECT_TRUE(fs::exists(state->client().typicalYearCacheFile(kLat, kLon)));

    state->loadWeatherYears("online");
    state.reset();
    // Runs whatever the load has queued after its panel is gone. Such a callback must notice this
    // and leave both the destroyed state and the project alone.
    dispatcher->runPending();
    EXPECT_FALSE(location().contains("weatherYears"));
}

}  // namespace
}  // namespace vantero
