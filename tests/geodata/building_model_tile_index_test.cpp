#include "geodata/building_model_tile_index.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "layout/map_projection.hpp"
#include "geodata/vector_tile_writer.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using test::lengthField;
using test::tileWithStrings;
using test::varint;

std::string gzip(const std::string& bytes) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&s, bytes.size()) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The tile entry whose 2 km square holds the position.
std::string entryAround(double lat, double lng, const std::string& url, const std::string& nameOverride = "") {
    const auto [e, n] = latLngToUtm(lat, lng, 32);
    const auto ek = static_cast<long>(std::floor(e / 2000.0) * 2);
    const auto nk = static_cast<long>(std::floor(n / 2000.0) * 2);
    const std::string name = nameOverride.empty() ? std::to_string(ek) + "-" + std::to_string(nk) : nameOverride;
    return R"({"name":")" + name + R"(","products":[{"name":"DOP"},{"name":"LoD2","types":[{"type":"LoD1"},)"
           R"({"type":"LoD2","downloadURL":")" + url + R"("}]}]})";
}

TEST(BuildingModelRegion, BoxesAndTheirEdges) {
    EXPECT_EQ(lod2RegionAt(49.85, 10.55), Lod2Region::BadenWuerttemberg);
    EXPECT_EQ(lod2RegionAt(47.5, 7.5), Lod2Region::BadenWuerttemberg);
    EXPECT_EQ(lod2RegionAt(51.5, 7.4), Lod2Region::NorthRhineWestphalia);
    EXPECT_EQ(sentenceOf([] { lod2RegionAt(49.86, 8.0); }), kLod2RegionUnsupported);
    EXPECT_EQ(sentenceOf([] { lod2RegionAt(53.5, 10.0); }), kLod2RegionUnsupported);
    // Outside the site window the range check speaks first.
    EXPECT_NE(sentenceOf([] { lod2RegionAt(40.0, 8.0); }), kLod2RegionUnsupported);
    EXPECT_NE(sentenceOf([] { lod2RegionAt(40.0, 8.0); }), "");
}

TEST(BuildingModelRegion, TilePathsAndNrwFileName) {
    EXPECT_EQ(bwTileIndexPath(48.7758, 9.1829), "/tiles/vts/2x2Gitter/14/8609/5642.pbf");
    EXPECT_EQ(nrwLod2FileName(361234.5, 5708999.9), "LoD2_32_361_5708_1_NW.gml");
    const auto [e, n] = latLngToUtm(51.5, 7.4, 32);
    EXPECT_EQ(nrwLod2Path(51.5, 7.4),
              "/produkte/geobasis/3dg/lod2_gml/lod2_gml/" + nrwLod2FileName(e, n));
}

TEST(ProtobufReader, VarintsFieldsAndDamage) {
    std::size_t pos = 0;
    EXPECT_EQ(readProtobufVarint(varint(300), pos), 300u);
    EXPECT_EQ(pos, 2u);
    pos = 0;
    EXPECT_EQ(readProtobufVarint(varint(UINT64_MAX), pos), UINT64_MAX);

    struct Case {
        const char* name;
        std::string bytes;
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"truncated varint", std::string("\x1a\x85", 2), kTileIndexDamaged},
        {"ten-byte varint", std::string("\x08") + std::string(10, '\xff'), kTileIndexDamaged},
        {"length past the end", std::string("\x1a\x05" "ab", 4), kTileIndexDamaged},
        {"wire type 3", std::string("\x0b", 1), kTileIndexUnknownFormat},
        {"fixed64 past the end", std::string("\x09" "abc", 4), kTileIndexIncomplete},
        {"fixed32 past the end", std::string("\x0d" "ab", 3), kTileIndexIncomplete},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { readProtobufFields(c.bytes, 3); }), c.sentence) << c.name;
    }
    const std::string message = lengthField(3, "one") + varint(1 << 3 | 0) + varint(7) + lengthField(2, "x") +
                                lengthField(3, "two");
    const auto fields = readProtobufFields(message, 3);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], "one");
    EXPECT_EQ(fields[1], "two");
}

TEST(TileIndexStrings, PlainGzippedAndBroken) {
    const std::string tile = tileWithStrings({"eins", "zwei"});
    const std::vector<std::string> expected = {"eins", "zwei"};
    EXPECT_EQ(readTileIndexStrings(tile), expected);
    EXPECT_EQ(readTileIndexStrings(gzip(tile)), expected);
    // Two bytes that look like gzip are read as a tile (and are no valid one).
    EXPECT_EQ(sentenceOf([] { readTileIndexStrings(std::string("\x1f\x8b", 2)); }), kTileIndexUnknownFormat);
    EXPECT_NE(sentenceOf([] { readTileIndexStrings(tileWithStrings({std::string("\xc3\x28", 2)})); }), "");
    // A small gzip member that unpacks beyond 8 MiB stops at the limit.
    const std::string bomb = gzip(lengthField(3, std::string(kTileIndexMaxBytes, 'a')));
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_EQ(sentenceOf([&] { readTileIndexStrings(bomb); }), kTileIndexTooLarge);
}

TEST(BwLod2Download, FindsTheArchiveOfThePosition) {
    const double lat = 48.7758;
    const double lng = 9.1829;
    const std::string host = "https://geo.example";
    const std::string url = "/data/lod2/LoD2_32_512_5402_2_bw.zip";
    const std::string tile = tileWithStrings(
        {"plain text", entryAround(lat, lng, "/data/lod2/other.zip"), entryAround(lat, lng, url, "1-2-3"),
         entryAround(lat, lng, url, "abc-5400"), entryAround(lat + 0.05, lng, "/data/lod2/LoD2_32_1_1_1_bw.zip"),
         entryAround(lat, lng, url)});
    EXPECT_EQ(findBwLod2Download(tile, lat, lng, host), host + url);
    // Matching products of a square that misses the position count for nothing.
    EXPECT_EQ(sentenceOf([&] {
                  findBwLod2Download(tileWithStrings({entryAround(lat + 0.05, lng, url)}), lat, lng, host);
              }),
              kNoLod2Tile);
    EXPECT_NE(sentenceOf([&] { findBwLod2Download(tileWithStrings({"{broken"}), lat, lng, host); }), "");
}

TEST(BwLod2Download, OnlyArchivePathsOfTheService) {
    EXPECT_TRUE(isBwLod2DownloadPath("/data/lod2/LoD2_32_512_5402_2_bw.zip"));
    for (const char* path : {"https://evil.example/data/lod2/LoD2_1_bw.zip", "/data/lod2/LoD2__bw.zip",
                             "/data/lod2/LoD2_1_bw.zip?x", "/data/lod2/../LoD2_1_bw.zip", "/data/lod2/LoD2_1a_bw.zip",
                             "//evil.example/data/lod2/LoD2_1_bw.zip"}) {
        EXPECT_FALSE(isBwLod2DownloadPath(path)) << path;
    }
}

}  // namespace
}  // namespace vantero
