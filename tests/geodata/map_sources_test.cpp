/*
 * Checks where map tiles come from and where they land on screen. A source is chosen by key from
 * the built-in ones or a configured list, and a tile's zoom, column and row then become a request
 * address; no test here fetches a tile. The Mercator tests cover the camera, which converts
 * between positions and screen pixels, keeps its zoom within limits and picks the tiles for a
 * view.
 */
#include "geodata/map_sources.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "geodata/web_mercator.hpp"
#include "workspace/project_store.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

TEST(MapSources, BuiltInTileAddresses) {
    MapTileHosts hosts;
    hosts.esri = "http://127.0.0.1:9";
    hosts.osm = "http://127.0.0.1:8";
    const TileSource esri = tileSourceFor("esri", Json::array(), hosts);
    EXPECT_EQ(esri.maxNativeZoom, 19);
    // A tile is given as zoom, column, row. Esri addresses put the row before the column, so 43000
    // comes first there, while the OSM address below keeps the given order.
    EXPECT_EQ(tileRequestUrl(esri, {17, 68000, 43000}),
              "http://127.0.0.1:9/ArcGIS/rest/services/World_Imagery/MapServer/tile/17/43000/68000");
    const TileSource osm = tileSourceFor("osm", Json::array(), hosts);
    EXPECT_EQ(tileRequestUrl(osm, {17, 68000, 43000}), "http://127.0.0.1:8/17/68000/43000.png");
    EXPECT_EQ(tileSourceFor("none", Json::array(), hosts).kind, TileSourceKind::None);
    // An unknown key gives no map instead of an error, so a setting that names a removed source
    // still works.
    EXPECT_EQ(tileSourceFor("gibt-es-nicht", Json::array(), hosts).kind, TileSourceKind::None);
    EXPECT_EQ(tileRequestUrl(tileSourceFor("none", Json::array(), hosts), {1, 0, 0}), "");
}

TEST(MapSources, TileHostsFromSettingsWithDefaults) {
    ProjectStore store = openProjectStore(":memory:");
    const MapTileHosts defaults = readMapTileHosts(store);
    EXPECT_EQ(defaults.esri, MapTileHosts{}.esri);
    EXPECT_EQ(defaults.osm, MapTileHosts{}.osm);
    // The final slash is removed on reading; otherwise the joined address would contain
    // "//17/...".
    writeSetting(store, kSettingOsmTileHost, "http://127.0.0.1:8080/");
    writeSetting(store, kSettingEsriTileHost, "file:///etc");
    const MapTileHosts hosts = readMapTileHosts(store);
    EXPECT_EQ(hosts.osm, "http://127.0.0.1:8080");
    EXPECT_EQ(hosts.esri, MapTileHosts{}.esri);  // only http and https
    closeProjectStore(store);
}

TEST(MapSources, WmsTileParametersInOrderAfterTheEntryQuery) {
    // The address already has a query, so the parameters continue with & instead of a second
    // question mark. In the layer list the comma stays as a separator and only the space is
    // escaped.
    const Json sources = parseJson(R"([{"key":"nrw","name":"NRW","url":"http://127.0.0.1:7/wms?map=dop","layers":"nw_dop_rgb,Ebene 2",
        "attr":"Geobasis NRW","bbox":[50,5,53,10]}])");
    const TileSource wms = tileSourceFor("nrw", sources, MapTileHosts{});
    EXPECT_EQ(wms.kind, TileSourceKind::Wms);
    EXPECT_EQ(wms.maxNativeZoom, 22);
    // Tile z1/0/0 is the north-west quarter of the world.
    EXPECT_EQ(tileRequestUrl(wms, {1, 0, 0}),
              "http://127.0.0.1:7/wms?map=dop&service=WMS&request=GetMap&layers=nw_dop_rgb,Ebene%202&styles="
              "&format=image%2Fjpeg&crs=EPSG%3A3857&version=1.3.0&transparent=true&width=256&height=256"
              "&bbox=-20037508.342789244,0.0,0.0,20037508.342789244");
}

TEST(MapSources, CoveringEntryByBbox) {
    // A bbox reads south, west, north, east. {48, 6} lies in both entries and the first in the
    // list wins. The result points into the given list, which must therefore outlive it.
    const Json sources = parseJson(R"([{"key":"a","bbox":[47,5,50,8]},{"key":"b","bbox":[47,5,55,15]}])");
    EXPECT_EQ(mapSourceCovering(sources, {48, 6}), &sources[0]);
    EXPECT_EQ(mapSourceCovering(sources, {50, 8}), &sources[0]);  // edges count
    EXPECT_EQ(mapSourceCovering(sources, {52, 9}), &sources[1]);
    EXPECT_EQ(mapSourceCovering(sources, {40, 9}), nullptr);
}

TEST(MapSources, ListCheck) {
    EXPECT_NO_THROW(checkMapSourceList(Json::array()));
    EXPECT_NO_THROW(checkMapSourceList(parseJson(R"([{"key":"a"},{"key":"b"}])")));
    // In turn: no list, an entry that is no object, the key of a built-in source, a repeated key
    // and an entry without a key.
    for (const char* bad : {R"({"key":"a"})", R"([1])", R"([{"key":"osm"}])", R"([{"key":"a"},{"key":"a"}])",
                            R"([{"name":"ohne"}])"}) {
        EXPECT_THROW(checkMapSourceList(parseJson(bad)), FormatError) << bad;
    }
}

TEST(MapSources, ShippedAssetFileHasDistinctKeys) {
    std::ifstream in(assetsDirectory() + "/map_sources.json", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    // The extra parentheses around the first argument are needed: without them this line would
    // declare a function named text.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NO_THROW(checkMapSourceList(parseJson(text)));
}

TEST(WebMercator, RoundTripAndTileBounds) {
    const MapCamera camera({51.2, 9.5}, 18.3, 1200, 760);
    const ScreenPoint centre = camera.geoToScreen({51.2, 9.5});
    EXPECT_NEAR(centre.x, 600, 1e-6);
    EXPECT_NEAR(centre.y, 380, 1e-6);
    const GeoPoint back = camera.screenToGeo({13.5, 700.25});
    const ScreenPoint again = camera.geoToScreen(back);
    EXPECT_NEAR(again.x, 13.5, 1e-6);
    EXPECT_NEAR(again.y, 700.25, 1e-6);
    // North is up: a point further north lies higher on screen.
    EXPECT_LT(camera.geoToScreen({51.2001, 9.5}).y, centre.y);

    // At zoom 2 the world is four tiles wide, each 10018754.17 m. Column 3 is the last one and
    // ends at the eastern edge; row 1 counts from the north and ends at the equator.
    const MercatorBounds b = tileBoundsMeters({2, 3, 1});
    EXPECT_NEAR(b.minEastM, 10018754.171394622, 1e-6);
    EXPECT_NEAR(b.maxEastM, 20037508.342789244, 1e-6);
    EXPECT_NEAR(b.minNorthM, 0.0, 1e-6);
    EXPECT_NEAR(b.maxNorthM, 10018754.171394622, 1e-6);
}

TEST(WebMercator, ZoomLimitsAnchorAndFit) {
    MapCamera camera({51.2, 9.5}, 30, 800, 600);
    // The constructor brings 30 down to 22, and moveTo below lifts 2 to 5, so both ways of setting
    // the zoom keep the limits.
    EXPECT_EQ(camera.zoom(), 22.0);
    camera.moveTo({51.2, 9.5}, 2);
    EXPECT_EQ(camera.zoom(), 5.0);

    camera.moveTo({51.2, 9.5}, 17);
    // The position under the pixel is taken before zooming; afterwards it must still be under the
    // same pixel.
    const GeoPoint under = camera.screenToGeo({100, 50});
    camera.zoomAround({100, 50}, 18.5);
    const ScreenPoint still = camera.geoToScreen(under);
    EXPECT_NEAR(still.x, 100, 1e-6);
    EXPECT_NEAR(still.y, 50, 1e-6);

    const std::vector<GeoPoint> roof{{51.2000, 9.5000}, {51.2010, 9.5020}};
    // A margin of 40 px in the 800 by 600 view leaves x from 40 to 760 and y from 40 to 560.
    const MapCamera fitted = fitCamera(camera, roof, 40, 20);
    for (const GeoPoint& p : roof) {
        const ScreenPoint s = fitted.geoToScreen(p);
        EXPECT_GE(s.x, 40 - 1e-6);
        EXPECT_LE(s.x, 760 + 1e-6);
        EXPECT_GE(s.y, 40 - 1e-6);
        EXPECT_LE(s.y, 560 + 1e-6);
    }
    // The 0.001° of latitude fill the 520 px of height at a zoom of about 18.8, so the limit of 20
    // does not come into play.
    EXPECT_LT(fitted.zoom(), 20.0);
    // One point: the maximum zoom.
    EXPECT_EQ(fitCamera(camera, {{51.2, 9.5}}, 40, 19).zoom(), 19.0);
}

TEST(WebMercator, VisibleTilesCoverTheView) {
    const MapCamera camera({51.2, 9.5}, 18.5, 1200, 760);
    const auto tiles = camera.visibleTiles(18);
    // 1200 px at 1.414 px per tile pixel: about 3.3 tiles across, 2.1 down.
    EXPECT_GE(tiles.size(), 12u);
    // A width of 3.3 tiles touches 4 or 5 columns and a height of 2.1 tiles touches 3 or 4 rows,
    // which gives 12 to 20 tiles.
    EXPECT_LE(tiles.size(), 20u);
    const ScreenPoint world = geoToWorldPx({51.2, 9.5}, 18);
    // The list starts with the tile under the centre of the view, not with a corner. World pixels
    // divided by 256 give its column and row.
    EXPECT_EQ(tiles.front().x, static_cast<int>(world.x / 256));
    EXPECT_EQ(tiles.front().y, static_cast<int>(world.y / 256));
}

}  // namespace
}  // namespace vantero
