#include "geodata/tile_disk_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantero {
namespace {

namespace fs = std::filesystem;

struct TileDiskCacheTest : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("vantero-tiles-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(TileDiskCacheTest, StoresByHashedSourceAndIntegers) {
    TileDiskCache cache(folder);
    EXPECT_FALSE(cache.read("esri", {18, 1, 2}).has_value());
    cache.write("esri", {18, 1, 2}, "kachel");
    cache.write("../../etc", {18, 1, 2}, "andere");
    EXPECT_EQ(cache.read("esri", {18, 1, 2}).value_or(""), "kachel");
    EXPECT_EQ(cache.read("../../etc", {18, 1, 2}).value_or(""), "andere");
    EXPECT_FALSE(cache.read("osm", {18, 1, 2}).has_value());

    // The source key never reaches a file name: only hex digits and numbers.
    const fs::path file = cache.fileFor("../../etc", {18, 1, 2});
    EXPECT_EQ(fs::relative(file, folder).string().find(".."), std::string::npos);
    EXPECT_EQ(file.filename(), "1_2.tile");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
    // A new cache over the same folder finds what an earlier run stored.
    EXPECT_EQ(TileDiskCache(folder).read("esri", {18, 1, 2}).value_or(""), "kachel");
    EXPECT_EQ(TileDiskCache(folder).totalBytes(), 12u);
}

TEST_F(TileDiskCacheTest, CapDropsOldestFirst) {
    TileDiskCache cache(folder, 1000);
    for (int i = 0; i < 4; ++i) cache.write("osm", {10, i, 0}, std::string(300, 'a' + i));
    // 1200 bytes passed the cap: the oldest went until at most 900 were left.
    EXPECT_FALSE(cache.read("osm", {10, 0, 0}).has_value());
    EXPECT_TRUE(cache.read("osm", {10, 1, 0}).has_value());
    EXPECT_TRUE(cache.read("osm", {10, 3, 0}).has_value());
    EXPECT_EQ(cache.totalBytes(), 900u);
    // Rewriting a tile replaces its size instead of adding it.
    cache.write("osm", {10, 3, 0}, std::string(100, 'z'));
    EXPECT_EQ(cache.totalBytes(), 700u);
    // The next tile over the cap takes the oldest that is left.
    cache.write("osm", {10, 4, 0}, std::string(400, 'y'));
    EXPECT_FALSE(cache.read("osm", {10, 1, 0}).has_value());
    EXPECT_TRUE(cache.read("osm", {10, 2, 0}).has_value());
    EXPECT_EQ(cache.totalBytes(), 800u);
    // Empty bytes are never stored.
    cache.write("osm", {10, 9, 9}, "");
    EXPECT_FALSE(cache.read("osm", {10, 9, 9}).has_value());
}

}  // namespace
}  // namespace vantero
