#include "geodata/building_model_download.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "document/error_sentence.hpp"
#include "geodata/building_model_file.hpp"
#include "geodata/building_model_tile_index.hpp"
#include "geodata/citygml_fixtures.hpp"
#include "geodata/roof_plane_fit.hpp"
#include "geodata/vector_tile_writer.hpp"
#include "geodata/zip_writer.hpp"
#include "support/format_failure.hpp"
#include "workspace/loopback_server.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Fails the first `failures` sends with a transport error, then asks the
// real client.
class FlakyHttp final : public HttpClient {
public:
    explicit FlakyHttp(int failures, HttpError::Kind kind = HttpError::Kind::Connect)
        : failures_(failures), kind_(kind) {}
    HttpResponse send(const HttpRequest& request) override {
        if (sends.fetch_add(1) < failures_) throw HttpError(kind_, "Verbindung fehlgeschlagen: test");
        return HttpClient::send(request);
    }
    std::atomic<int> sends{0};

private:
    int failures_;
    HttpError::Kind kind_;
};

struct BuildingModelDownloadTest : ::testing::Test {
    test::LoopbackServer loopback;
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    ManualScheduler scheduler;
    std::mutex mutex;
    std::vector<std::string> asked;
    std::string archivePath = "/data/lod2/LoD2_32_488_5400_2_bw.zip";

    std::optional<std::string> bytes;
    std::optional<Json> buildings;
    std::string failure;
    bool ended = false;

    void SetUp() override {
        auto& s = loopback.server();
        s.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content("model", "application/xml");
        });
        s.Get("/status/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.status = std::stoi(req.matches[1]);
            res.set_content("nein", "text/plain");
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            auto sent = std::make_shared<std::size_t>(0);
            res.set_chunked_content_provider("application/xml", [sent](std::size_t, httplib::DataSink& sink) {
                static const std::string piece(1 << 20, 'x');
                if (*sent > kBuildingModelMaxBytes + (4u << 20)) {
                    sink.done();
                    return true;
                }
                *sent += piece.size();
                return sink.write(piece.data(), piece.size());
            });
        });
        s.Get("/declared-large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kBuildingModelMaxBytes + 1, "application/zip",
                                     [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                         static const std::string piece(1 << 16, 'x');
                                         return sink.write(piece.data(), std::min(length, piece.size()));
                                     });
        });
        s.Get("/tiles/vts/2x2Gitter/14/(\\d+)/(\\d+).pbf", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            const std::string entry =
                R"({"name":"488-5400","products":[{"name":"LoD2","types":[{"type":"LoD2","downloadURL":")" +
                archivePath + R"("}]}]})";
            res.set_content(test::tileWithStrings({entry}), "application/x-protobuf");
        });
        s.Get(archivePath, [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content(test::zipOf({{"LoD2_32_489_5400_1_BW.gml", test::cityGmlFixture("gable_roof")}}),
                            "application/zip");
        });
        s.Get("/produkte/geobasis/3dg/lod2_gml/lod2_gml/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            note(req);
            res.set_content(test::cityGmlFixture("gable_roof"), "application/xml");
        });
        loopback.start();
    }

    void note(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        asked.push_back(req.path);
    }

    BuildingModelClient client(std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>()) {
        BuildingModelClient c;
        c.http = std::move(http);
        c.dispatcher = dispatcher;
        c.scheduler = &scheduler;
        c.hosts.bwService = loopback.url("");
        c.hosts.nrwService = loopback.url("");
        return c;
    }

    void get(const BuildingModelClient& c, const std::string& path) {
        getWithRetry(
            c, loopback.url(path),
            [this](std::string b) {
                bytes = std::move(b);
                ended = true;
            },
            [this](std::exception_ptr e) {
                failure = errorSentence(e);
                ended = true;
            });
    }

    void fetch(const BuildingModelClient& c, double lat, double lng) {
        fetchBuildingModelsAt(
            c, lat, lng,
            [this](Json b) {
                buildings = std::move(b);
                ended = true;
            },
            [this](std::exception_ptr e) {
                failure = errorSentence(e);
                ended = true;
            });
    }

    // Runs worker answers until the request ended or waits on a timer.
    void runUntilIdle() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return ended || scheduler.pendingCount() > 0; }));
    }
};

TEST_F(BuildingModelDownloadTest, TransportErrorsAreTriedAgainAfter250And500Ms) {
    auto flaky = std::make_shared<FlakyHttp>(2);
    get(client(flaky), "/ok");
    runUntilIdle();
    EXPECT_EQ(flaky->sends.load(), 1);
    scheduler.advance(std::chrono::milliseconds(249));
    EXPECT_EQ(flaky->sends.load(), 1);
    scheduler.advance(std::chrono::milliseconds(1));
    runUntilIdle();
    EXPECT_EQ(flaky->sends.load(), 2);
    ASSERT_FALSE(ended);
    scheduler.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(flaky->sends.load(), 2);
    scheduler.advance(std::chrono::milliseconds(1));
    runUntilIdle();
    ASSERT_TRUE(ended);
    EXPECT_EQ(bytes, "model");
    EXPECT_EQ(failure, "");
}

TEST_F(BuildingModelDownloadTest, TheThirdTransportErrorPassesOn) {
    auto flaky = std::make_shared<FlakyHttp>(3);
    get(client(flaky), "/ok");
    runUntilIdle();
    scheduler.advance(std::chrono::milliseconds(250));
    runUntilIdle();
    scheduler.advance(std::chrono::milliseconds(500));
    runUntilIdle();
    ASSERT_TRUE(ended);
    EXPECT_EQ(flaky->sends.load(), 3);
    EXPECT_EQ(failure, "Verbindung fehlgeschlagen: test");
}

// A service that is not there: three tries, then one German sentence
// instead of curl's text.
TEST_F(BuildingModelDownloadTest, ClosedPortEndsInGermanAfterThreeTries) {
    loopback.stop();
    get(client(), "/ok");
    runUntilIdle();
    scheduler.advance(std::chrono::milliseconds(250));
    runUntilIdle();
    scheduler.advance(std::chrono::milliseconds(500));
    runUntilIdle();
    ASSERT_TRUE(ended);
    EXPECT_EQ(failure, "Der Server „127.0.0.1“ lehnt die Verbindung ab. Später erneut versuchen oder Serveradresse prüfen.");
}

TEST_F(BuildingModelDownloadTest, StatusTimeoutAndSizeFailuresAreNotRetried) {
    struct Case {
        const char* name;
        std::string path;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"503", "/status/503", "3D-Gebäudedienst nicht erreichbar (503)."},
        {"404", "/status/404", kLod2NotAvailable},
        {"declared length", "/declared-large", kLod2DownloadTooLarge},
        {"undeclared length", "/endless", kLod2DownloadTooLarge},
    };
    for (const Case& c : cases) {
        ended = false;
        failure.clear();
        asked.clear();
        get(client(), c.path);
        runUntilIdle();
        ASSERT_TRUE(ended) << c.name;
        EXPECT_EQ(failure, c.sentence) << c.name;
        EXPECT_EQ(scheduler.pendingCount(), 0u) << c.name;
        if (c.path.rfind("/status", 0) == 0) {
            EXPECT_EQ(asked.size(), 1u) << c.name;
        }
    }
    auto timingOut = std::make_shared<FlakyHttp>(1, HttpError::Kind::Timeout);
    ended = false;
    get(client(timingOut), "/ok");
    runUntilIdle();
    EXPECT_TRUE(ended);
    EXPECT_EQ(timingOut->sends.load(), 1);
}

TEST_F(BuildingModelDownloadTest, BadenWuerttembergTileIndexThenArchive) {
    const auto position = utmToLatLng(test::kFixtureEast, test::kFixtureNorth, 32);
    fetch(client(), position[0], position[1]);
    ASSERT_TRUE(dispatcher->runUntil([this] { return ended; }));
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(buildings.has_value());
    ASSERT_EQ(buildings->size(), 1u);
    const std::string archive = loopback.url(archivePath);
    EXPECT_EQ((*buildings)[0]["source"], "LGL BW · www.lgl-bw.de · dl-de/by-2-0 · bearbeitet · " + archive);
    EXPECT_EQ((*buildings)[0]["roofs"][0]["dataSource"], (*buildings)[0]["source"]);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], bwTileIndexPath(position[0], position[1]));
    EXPECT_EQ(asked[1], archivePath);
}

TEST_F(BuildingModelDownloadTest, NorthRhineWestphaliaFileByName) {
    fetch(client(), 51.5, 7.4);
    ASSERT_TRUE(dispatcher->runUntil([this] { return ended; }));
    ASSERT_EQ(failure, "");
    // The fixture lies in Baden-Württemberg: nothing near the position.
    EXPECT_EQ(buildings, Json::array());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], nrwLod2Path(51.5, 7.4));
}

TEST_F(BuildingModelDownloadTest, PositionsOutsideBothRegionsAskNobody) {
    fetch(client(), 49.86, 8.0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(failure, kLod2RegionUnsupported);
    EXPECT_TRUE(asked.empty());
}

TEST(BuildingModelLabels, SourceLabels) {
    BuildingModelHosts hosts;
    EXPECT_EQ(fileSourceLabel("C:\\Daten\\LoD2_32_489_5400_1_BW.gml"), "CityGML · LoD2_32_489_5400_1_BW.gml");
    EXPECT_EQ(fileSourceLabel("/home/a/modell.zip"), "CityGML · modell.zip");
    EXPECT_EQ(nrwSourceLabel("https://x/y.gml"), "Geobasis NRW · LoD2 · dl-de/zero-2-0 · https://x/y.gml");
    EXPECT_NE(bwSourceLabel(hosts, "https://x/a.zip").find("LGL"), std::string::npos);
}

}  // namespace
}  // namespace vantero
