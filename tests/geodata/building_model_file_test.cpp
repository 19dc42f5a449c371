#include "geodata/building_model_file.hpp"

#include <gtest/gtest.h>

#include "geodata/citygml_fixtures.hpp"
#include "geodata/citygml_reader.hpp"
#include "geodata/roof_plane_fit.hpp"
#include "geodata/zip_writer.hpp"
#include "support/format_failure.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using test::zipOf;

const std::string kLabel = "LGL BW · test";

BuildingPosition fixturePosition() { return utmToLatLng(test::kFixtureEast, test::kFixtureNorth, 32); }

std::vector<std::string> idsOf(const Json& buildings) {
    std::vector<std::string> ids;
    for (const Json& b : buildings) ids.push_back(b["id"]);
    return ids;
}

TEST(UtmTileNames, ZoneAndKilometres) {
    struct Case {
        const char* name;
        bool tile;
        int zone;
        std::int64_t e;
        std::int64_t n;
    };
    for (const Case& c : {Case{"LoD2_32_489_5400_1_BW.gml", true, 32, 489, 5400},
                          Case{"x/LoD2_33_402_5800_1_BB.gml", true, 33, 402, 5800},
                          Case{"LoD2_34_489_5400_1_BW.gml", false, 0, 0, 0},
                          Case{"LoD2_32_489_5400_2_BW.gml", false, 0, 0, 0},
                          Case{"LoD2_32_489_5400_1_BW.GML", false, 0, 0, 0},
                          Case{"LoD2_32_489_5400_1_.gml", false, 0, 0, 0}}) {
        int zone = 0;
        std::int64_t e = 0;
        std::int64_t n = 0;
        ASSERT_EQ(readUtmTileName(c.name, zone, e, n), c.tile) << c.name;
        if (!c.tile) continue;
        EXPECT_EQ(zone, c.zone) << c.name;
        EXPECT_EQ(e, c.e) << c.name;
        EXPECT_EQ(n, c.n) << c.name;
    }
}

TEST(BuildingModelFile, ZipEntriesByTileAndPosition) {
    const std::string zip = zipOf({{"tiles/", ""},
                                   {"tiles/LoD2_32_489_5400_1_BW.gml", test::cityGmlFixture("gable_roof")},
                                   {"tiles/LoD2_32_491_5400_1_BW.gml", test::cityGmlFixture("hip_roof")},
                                   {"readme.txt", "not a model"},
                                   {"extra/FLAT.GML", test::cityGmlFixture("flat_roof")}});
    // With a position the tile 1.1 km east is skipped; the flat roof entry
    // has no tile name and is read.
    EXPECT_EQ(idsOf(readBuildingModelFile(zip, kLabel, fixturePosition())),
              (std::vector<std::string>{"DEBW_GABLE", "DEBW_FLAT"}));
    EXPECT_EQ(idsOf(readBuildingModelFile(zip, kLabel, std::nullopt)),
              (std::vector<std::string>{"DEBW_GABLE", "DEBW_HIP", "DEBW_FLAT"}));
}

TEST(BuildingModelFile, RefusedInputs) {
    EXPECT_EQ(sentenceOf([] { readBuildingModelFile(zipOf({{"readme.txt", "x"}}), kLabel, std::nullopt); }),
              kZipWithoutCityGml);
    EXPECT_NE(sentenceOf([] { readBuildingModelFile("PK\x03\x04 broken", kLabel, std::nullopt); }), "");
    EXPECT_EQ(sentenceOf([] { readBuildingModelFile("<a>\xff</a>", kLabel, std::nullopt); }),
              "3D-Datei ist kein gültiger UTF-8-Text.");
    EXPECT_EQ(sentenceOf([] { readBuildingModelFile(std::string(kBuildingModelMaxBytes + 1, ' '), kLabel, std::nullopt); }),
              kBuildingFileTooLarge);
}

TEST(BuildingModelFile, UnpackedSizeIsBounded) {
    // 97 MiB of blanks pack into a few hundred kilobytes.
    const std::string big(kBuildingModelMaxBytes + 1024 * 1024, ' ');
    const std::string zip = zipOf({{"big.gml", big}});
    EXPECT_LT(zip.size(), 1000000u);
    EXPECT_EQ(sentenceOf([&] { readBuildingModelFile(zip, kLabel, std::nullopt); }), kUnpackedTooLarge);
}

TEST(BuildingModelFile, ParsesInTheBackgroundAndStopsWhenCancelled) {
    auto dispatcher = std::make_shared<ManualDispatcher>();
    BackgroundJob job;
    std::optional<Json> answer;
    parseBuildingModelsInBackground(
        job, dispatcher, test::cityGmlFixture("gable_roof"), kLabel, std::nullopt,
        [&](Json buildings) { answer = std::move(buildings); }, [](std::exception_ptr) { FAIL(); });
    ASSERT_TRUE(dispatcher->runUntil([&] { return job.workerEnded(); }));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->size(), 1u);

    auto stop = std::make_shared<std::atomic<bool>>(true);
    BackgroundJob stopped;
    std::string failure;
    parseBuildingModelsInBackground(
        stopped, dispatcher, test::cityGmlFixture("gable_roof"), kLabel, std::nullopt, [](Json) { FAIL(); },
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const BackgroundJobCancelled& c) {
                failure = c.what();
            }
        },
        stop);
    ASSERT_TRUE(dispatcher->runUntil([&] { return stopped.workerEnded(); }));
    EXPECT_EQ(failure, "Vorgang abgebrochen.");
}

}  // namespace
}  // namespace vantero
