/*
 * Runs the weather client against a local HTTP server in the role of PVGIS and a temporary cache
 * folder. A test sets the status, body or answered year, calls the client, and then compares the
 * requests logged in asked, the files in the cache and the German error sentence. Each client()
 * call builds a new client over the same folder, so the files are what carries fetched years from
 * one call to the next. The last test swaps the HTTP layer for a recorder and looks at the request
 * itself.
 */
#include "geodata/weather_cache_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "document/clock.hpp"
#include "document/site_weather.hpp"
#include "geodata/pvgis_answers.hpp"
#include "support/format_failure.hpp"
#include "workspace/files.hpp"
#include "workspace/loopback_server.hpp"
#include "workspace/temp_dir.hpp"

namespace vantero {
namespace {

namespace fs = std::filesystem;
using testing_support::sentenceOf;

// Six decimals on purpose: at five it rounds to 50.12346, the form expected in queries and file
// names.
constexpr double kLat = 50.123456;
constexpr double kLon = 8.0;

// A PVGIS stand-in on 127.0.0.1: answers per year, statuses on demand, and
// a log of what was asked.
struct WeatherCacheClientTest : ::testing::Test {
    // Must stay above clock, which takes it as its argument: members are built in the order of
    // declaration and destroyed in reverse.
    FixedClock clockValue{1773576000000000LL};
    ScopedClock clock{clockValue};
    test::TempDir dir;
    test::LoopbackServer loopback;
    // Held by both handlers, which run on the server's threads. The tests touch the shared fields
    // without it, but between client calls, when no request is under way.
    std::mutex mutex;
    std::vector<std::string> asked;  // query strings
    std::map<int, int> yearStatus;   // year → status other than 200
    std::map<int, int> answeredYear; // year asked → year answered
    int tmyStatus = 200;
    std::string tmyBody = test::tmyAnswer();

    void SetUp() override {
        auto& s = loopback.server();
        s.Get("/api/v5_3/tmy", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            asked.push_back(req.get_param_value("lat") + "," + req.get_param_value("lon"));
            res.status = tmyStatus;
            // The error body is no JSON, so the client has to judge the status before it parses
            // anything.
            res.set_content(tmyStatus == 200 ? tmyBody : "busy", "application/json");
        });
        s.Get("/api/v5_3/seriescalc", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const int year = std::stoi(req.get_param_value("startyear"));
            asked.push_back(std::to_string(year));
            if (yearStatus.count(year)) {
                res.status = yearStatus[year];
                res.set_content("{}", "application/json");
                return;
            }
            test::SeriesOptions o;
            // An entry in answeredYear makes the server reply with a different year than the one
            // asked for.
            o.firstYear = o.lastYear = answeredYear.count(year) ? answeredYear[year] : year;
            o.latitude = 50.12346;
            res.set_content(test::seriesAnswer(o), "application/json");
        });
        loopback.start();
    }

    fs::path cache() const { return dir.path() / "betrieb" / "weather-cache"; }
    WeatherCacheClient client() { return WeatherCacheClient(cache(), std::make_shared<HttpClient>(), loopback.url("")); }

    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> names;
        std::error_code ignored;
        // With an error code the iterator does not throw on a missing folder but equals the end,
        // so the list is empty before the first write. A leftover temporary file would show up
        // here as an extra name.
        for (const auto& entry : fs::directory_iterator(cache(), ignored)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(WeatherCacheClientTest, TypicalYearIsFetchedWithFiveDecimalsAndCached) {
    const WeatherCacheClient c = client();
    EXPECT_EQ(c.typicalYearCacheFile(kLat, kLon).filename(), "pvgis-50.12346-8.00000.json");
    EXPECT_EQ(c.weatherYearCacheFile(2017, kLat, kLon).filename(), "pvgis-sarah3-50.12346-8.00000-2017.json");
    EXPECT_FALSE(c.readCachedTypicalYear(kLat, kLon).has_value());
    EXPECT_FALSE(fs::exists(cache()));  // reading never creates the folder

    const Json dataset = c.fetchTypicalYear(kLat, kLon);
    EXPECT_EQ(asked, std::vector<std::string>{"50.12346,8.00000"});
    EXPECT_EQ(dataset["acquisition"], "download");
    EXPECT_EQ(dataset["sourceUrl"], typicalYearRequestUrl(kLat, kLon, loopback.url("")));
    EXPECT_EQ(cacheFiles(), std::vector<std::string>{"pvgis-50.12346-8.00000.json"});
    // The file holds exactly the text of the returned dataset, so reading it back gives an equal
    // one.
    EXPECT_EQ(readTextFile(c.typicalYearCacheFile(kLat, kLon)), writeJson(dataset));
    EXPECT_EQ(c.readCachedTypicalYear(kLat, kLon), dataset);
}

TEST_F(WeatherCacheClientTest, StatusOtherThan200Fails) {
    struct Case {
        int status;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {429, "PVGIS ist ausgelastet. Später erneut versuchen; gespeicherte Daten bleiben verfügbar."},
        {529, "PVGIS ist ausgelastet. Später erneut versuchen; gespeicherte Daten bleiben verfügbar."},
        {500, "PVGIS antwortet mit HTTP 500. Gespeicherte Daten bleiben erhalten."},
    };
    for (const Case& c : cases) {
        tmyStatus = c.status;
        EXPECT_EQ(sentenceOf([&] { client().fetchTypicalYear(kLat, kLon); }), c.expected) << c.status;
    }
    // The yearly series has no separate sentence for 429: year and status are named instead. As
    // 2014 is the first year asked for, nothing has been stored when it fails.
    yearStatus[2014] = 429;
    EXPECT_EQ(sentenceOf([&] { client().fetchWeatherYears(2014, 2015, false, {}, kLat, kLon); }),
              "PVGIS-Jahr 2014: HTTP 429. Zeitraum und Verfügbarkeit prüfen. Bereits geladene Jahre bleiben lokal "
              "erhalten.");
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(WeatherCacheClientTest, ServiceThatIsNotThereFailsInGerman) {
    loopback.stop();
    try {
        client().fetchTypicalYear(kLat, kLon);
        // Without this line a call that throws nothing would pass the test.
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_STREQ(e.what(),
                     "Der Server „127.0.0.1“ lehnt die Verbindung ab. Später erneut versuchen oder Serveradresse "
                     "prüfen.");
    }
    EXPECT_TRUE(cacheFiles().empty());
}

TEST_F(WeatherCacheClientTest, AnswerOfExactlyTheLimitIsReadOneByteMoreStops) {
    const std::string answer = test::tmyAnswer();
    // Blanks after a JSON value are valid, so the padding changes the size and not the content.
    // The limit is 12 · 1024 · 1024 = 12582912 bytes.
    tmyBody = answer + std::string(kWeatherAnswerMaxBytes - answer.size(), ' ');
    ASSERT_EQ(tmyBody.size(), 12582912u);
    EXPECT_NO_THROW(client().fetchTypicalYear(kLat, kLon));
    tmyBody += ' ';
    // The fetch before has already stored a dataset, yet this one still asks the server:
    // fetchTypicalYear does not answer from the cache.
    EXPECT_EQ(sentenceOf([&] { client().fetchTypicalYear(kLat, kLon); }), "PVGIS-Antwort zu groß.");
}

TEST_F(WeatherCacheClientTest, YearRangeMustHoldTwoTo30Years) {
    struct Case {
        int first, last;
        std::string expected;
    };
    // Both ends count. 2014 to 2014 is one year, 1993 to 2023 is 31, and 1994 to 2023 is 2023 -
    // 1994 + 1 = 30, just accepted. 1979 to 1985 has a fitting length of seven years and is
    // refused for the years themselves.
    const std::vector<Case> cases = {
        {2014, 2014, kWeatherYearRange},
        {1993, 2023, kWeatherYearRange},
        {2023, 2014, kWeatherYearRange},
        {1979, 1985, kWeatherYearRange},
        // Accepted: the first year is looked up in the cache.
        {1994, 2023, "Wetterjahr 1994 fehlt im lokalen Bestand."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { client().fetchWeatherYears(c.first, c.last, true, {}, kLat, kLon); }), c.expected)
            << c.first << "–" << c.last;
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(WeatherCacheClientTest, FailureAtYearFiveKeepsTheFirstFourAndTheNextRunFetchesOnlyTheRest) {
    // Counted from 2014, 2018 is the fifth year.
    yearStatus[2018] = 500;
    std::vector<std::pair<int, int>> progress;
    const auto report = [&](int done, int total) { progress.emplace_back(done, total); };
    EXPECT_EQ(sentenceOf([&] { client().fetchWeatherYears(2014, 2023, false, report, kLat, kLon); }),
              "PVGIS-Jahr 2018: HTTP 500. Zeitraum und Verfügbarkeit prüfen. Bereits geladene Jahre bleiben lokal "
              "erhalten.");
    // Each year is written as soon as it has arrived, so a later failure does not cost the earlier
    // ones.
    EXPECT_EQ(cacheFiles(), (std::vector<std::string>{
                                "pvgis-sarah3-50.12346-8.00000-2014.json", "pvgis-sarah3-50.12346-8.00000-2015.json",
                                "pvgis-sarah3-50.12346-8.00000-2016.json", "pvgis-sarah3-50.12346-8.00000-2017.json"}));
    EXPECT_EQ(progress.back(), std::make_pair(4, 10));

    yearStatus.clear();
    asked.clear();
    progress.clear();
    const Json set = client().fetchWeatherYears(2014, 2023, false, report, kLat, kLon);
    EXPECT_EQ(asked, (std::vector<std::string>{"2018", "2019", "2020", "2021", "2022", "2023"}));
    EXPECT_EQ(set["years"].size(), 10u);
    EXPECT_EQ(set["years"][0]["year"], 2014);
    // Years taken from the cache are reported too: four cached and six fetched make ten calls.
    EXPECT_EQ(progress.size(), 10u);
    EXPECT_EQ(progress.back(), std::make_pair(10, 10));

    // All cached now: the cache-only run needs no request, one missing year fails.
    asked.clear();
    EXPECT_EQ(client().fetchWeatherYears(2014, 2023, true, {}, kLat, kLon), set);
    fs::remove(client().weatherYearCacheFile(2017, kLat, kLon));
    EXPECT_EQ(sentenceOf([&] { client().fetchWeatherYears(2014, 2023, true, {}, kLat, kLon); }),
              "Wetterjahr 2017 fehlt im lokalen Bestand.");
    EXPECT_TRUE(asked.empty());
}

TEST_F(WeatherCacheClientTest, AnswersAndCachedYearsThatDoNotFitAreRefused) {
    answeredYear[2015] = 2016;
    EXPECT_EQ(sentenceOf([&] { client().fetchWeatherYears(2015, 2016, false, {}, kLat, kLon); }),
              "PVGIS lieferte ein anderes Jahr.");
    // The year in the answer is compared before anything is written, so the wrong one leaves no
    // file.
    EXPECT_TRUE(cacheFiles().empty());

    // A cached year of another database, or of a position 150 m away.
    const WeatherCacheClient c = client();
    c.fetchWeatherYears(2016, 2017, false, {}, kLat, kLon);
    Json other = parseJson(readTextFile(c.weatherYearCacheFile(2016, kLat, kLon)));
    other["radiationDatabase"] = "PVGIS-ERA5";
    // The fingerprint is computed anew after the change. Otherwise the file could be refused for
    // its fingerprint, and the comparison of the database would go untested.
    other["fingerprint"] = weatherFingerprint(other);
    writeTextFile(c.weatherYearCacheFile(2016, kLat, kLon), writeJson(other));
    EXPECT_EQ(sentenceOf([&] { c.readCachedWeatherYear(2016, kLat, kLon); }),
              "Lokales Wetterjahr passt nicht zur Anfrage.");
    // A cached year that does not fit stops the run; it is not replaced by a new download.
    EXPECT_EQ(sentenceOf([&] { c.fetchWeatherYears(2016, 2017, false, {}, kLat, kLon); }),
              "Lokales Wetterjahr passt nicht zur Anfrage.");
    // One degree of latitude is about 111 km, so 0.00135° is about 150 m. The name of the copy
    // carries 50.12481 while its content still says 50.12346, and the content is what counts.
    fs::copy_file(c.weatherYearCacheFile(2017, kLat, kLon), c.weatherYearCacheFile(2017, kLat + 0.00135, kLon));
    EXPECT_EQ(sentenceOf([&] { c.readCachedWeatherYear(2017, kLat + 0.00135, kLon); }),
              "Lokales Wetterjahr passt nicht zur Anfrage.");
    // An edited file fails its fingerprint.
    writeTextFile(c.typicalYearCacheFile(kLat, kLon), "{\"kind\":\"vantero.site-weather\"}");
    EXPECT_EQ(sentenceOf([&] { c.readCachedTypicalYear(kLat, kLon); }), "Wetterdatenformat ungültig.");
    // The file holds nothing but blanks, yet the sentence is about size: the length is tested
    // before the text is parsed.
    writeTextFile(c.typicalYearCacheFile(kLat, kLon), std::string(kWeatherAnswerMaxBytes + 1, ' '));
    EXPECT_EQ(sentenceOf([&] { c.readCachedTypicalYear(kLat, kLon); }), "Lokaler Wetterbestand zu groß.");
}

TEST_F(WeatherCacheClientTest, FailedCacheWriteLeavesNoTemporaryFile) {
    const WeatherCacheClient c = client();
    // A folder in the target's place: the rename fails.
    fs::create_directories(c.typicalYearCacheFile(kLat, kLon) / "belegt");
    EXPECT_THROW(c.fetchTypicalYear(kLat, kLon), fs::filesystem_error);
    // The one name listed is the blocking folder. A temporary file left by the failed write would
    // appear next to it.
    EXPECT_EQ(cacheFiles(), std::vector<std::string>{"pvgis-50.12346-8.00000.json"});
    EXPECT_TRUE(fs::is_directory(c.typicalYearCacheFile(kLat, kLon)));
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

// Keeps the request and answers with a status of its choice.
class RecordingHttp final : public HttpClient {
public:
    // The 503 below ends a run at its first request, so last holds the request for the first year
    // and not a later one.
    HttpRequest last;
    HttpResponse send(const HttpRequest& request) override {
        last = request;
        HttpResponse response;
        response.status = 503;
        return response;
    }
};

TEST(WeatherCacheClientRequests, GetWithoutRedirectsWithTheServiceTimeoutsAndCap) {
    auto http = std::make_shared<RecordingHttp>();
    const WeatherCacheClient client("/nicht/benutzt", http, "https://pvgis.example");
    for (const bool years : {false, true}) {
        if (years) {
            EXPECT_THROW(client.fetchWeatherYears(2014, 2015, false, {}, 50.0, 8.0), FormatError);
            // First and last year are both 2014 although 2014 to 2015 was asked for: years are
            // requested one at a time.
            EXPECT_EQ(http->last.url, weatherSeriesRequestUrl(2014, 2014, 50.0, 8.0, "https://pvgis.example"));
        } else {
            EXPECT_THROW(client.fetchTypicalYear(50.0, 8.0), FormatError);
            EXPECT_EQ(http->last.url, typicalYearRequestUrl(50.0, 8.0, "https://pvgis.example"));
        }
        EXPECT_EQ(http->last.method, "GET");
        EXPECT_TRUE(http->last.body.empty());
        EXPECT_TRUE(http->last.headers.empty());
        EXPECT_FALSE(http->last.followRedirects);
        EXPECT_EQ(http->last.answerTimeout, std::chrono::seconds(50));
        EXPECT_EQ(http->last.readTimeout, std::chrono::seconds(30));
        EXPECT_EQ(http->last.maxBodyBytes, 12582912u);
    }
}

}  // namespace
}  // namespace vantero
