// Vertex moves and removals: eave and ridge bookkeeping, the shared ridge of
// a gable dormer and the checks made on a copy while dormers exist.
#include <gtest/gtest.h>

#include "document/format_error.hpp"
#include "layout/planner_fixture.hpp"
#include "layout/polygon_geometry.hpp"
#include "planner/dormer_creation.hpp"
#include "planner/vertex_edits.hpp"

namespace vantero {
namespace {

using test::basePlanner;
using test::geoPolygon;
using test::messageOf;
using test::rectangle;
using test::southRoof;

// Exercises the vertex functions on planners held as plain JSON, without any screen. The pentagon
// built here serves the eave cases and a gable dormer on a main roof the ridge cases. Edges are
// stored as the index of their first vertex, so removing a vertex can keep, shift or destroy an
// edge. The checked functions refuse an edit by throwing, and the planner's canonical text from
// before and after shows whether anything was touched.
Json pentagonPlanner() {
    Json planner = basePlanner();
    Json roof = test::roofRecord("roof-1", geoPolygon({{0, 0}, {10, 0}, {10, 5}, {5, 8}, {0, 5}}));
    // Edge 1 runs from vertex 1 to vertex 2, the east side.
    roof["eaveEdge"] = 1;
    roof["azimuthSource"] = "edge";
    roof["azimuth"] = -90;
    roof["azimuthConfirmed"] = true;
    // A second copy of the eave edge, kept for the flat mounting, to see what happens to stored
    // settings when the outline changes.
    roof["mountingSettings"] = Json{{"flat", Json{{"eaveEdge", 1}, {"azimuthConfirmed", true}}}};
    planner["roofs"].push_back(roof);
    return planner;
}

// The eave is edge 1, between vertices 1 and 2. Removing vertex 3 leaves it alone, removing vertex
// 0 moves it down to edge 0, and removing vertex 1 or 2 takes one of its ends, so the edge is
// dropped and the azimuth becomes a manual one.
TEST(RemovePolygonVertex, EaveEdgeIsKeptRenumberedOrDropped) {
    const struct Case {
        const char* name;
        std::size_t vertex;
        Json eave;
        const char* source;
    } cases[] = {
        {"after the edge", 3, Json(1), "edge"},
        {"before the edge", 0, Json(0), "edge"},
        {"start of the edge", 1, Json(), "manual"},
        {"end of the edge", 2, Json(), "manual"},
    };
    for (const Case& c : cases) {
        Json planner = pentagonPlanner();
        planner["layoutReady"] = true;
        removePolygonVertex(planner, false, 0, c.vertex);
        const Json& roof = planner["roofs"][0];
        EXPECT_EQ(roof["polygon"].size(), 4u) << c.name;
        EXPECT_TRUE(jsonEquals(jsonAt(roof, "eaveEdge"), c.eave)) << c.name;
        EXPECT_EQ(roof["azimuthSource"], Json(c.source)) << c.name;
        // The copy in the mounting settings is dropped in all four cases, even where the roof's
        // own eave edge is kept or renumbered.
        EXPECT_FALSE(isPresent(roof["mountingSettings"]["flat"], "eaveEdge")) << c.name;
        EXPECT_EQ(roof["mountingSettings"]["flat"]["azimuthConfirmed"], Json(false)) << c.name;
        EXPECT_EQ(planner["layoutReady"], Json(false)) << c.name;
        // With its eave gone the azimuth has lost the edge it came from, so the earlier
        // confirmation no longer counts.
        if (c.eave.is_null()) {
            EXPECT_EQ(roof["azimuthConfirmed"], Json(false)) << c.name;
        }
    }
}

TEST(RemovePolygonVertex, ATriangleKeepsItsVertices) {
    Json planner = basePlanner();
    planner["obstacles"] = Json::array({Json{{"polygon", geoPolygon({{0, 0}, {2, 0}, {0, 2}})}}});
    const std::string before = canonicalJson(planner);
    // One vertex fewer would leave two points and no area. The flag true picks the obstacles;
    // false picks the roofs.
    EXPECT_EQ(messageOf([&] { removeVertexChecked(planner, true, 0, 1); }), kTooFewVertices);
    EXPECT_EQ(canonicalJson(planner), before);
}

// A main roof with a south gable dormer: roofs 1 and 2 are its halves.
Json gablePlanner() {
    Json planner = basePlanner();
    planner["roofs"].push_back(southRoof("roof-1", 10, 6));
    return createDormer(planner, 0, rectangle(3, 1, 7, 4), "gable", 0, 0.3, 30);
}

TEST(SetPolygonVertex, DraggingTheSharedRidgeMovesBothHalves) {
    Json planner = gablePlanner();
    // Both halves start out confirmed, so the false values checked at the end can only come from
    // the move.
    for (Json& roof : planner["roofs"])
        if (isPresent(roof, "dormerKind")) roof["heightConfirmed"] = true;
    const Json& left = planner["roofs"][1];
    // Read before the move. The reference left points into the planner, whose contents the checked
    // move may replace, so the checks afterwards look the roofs up again.
    const std::size_t k = left["ridgeEdge"].get<std::size_t>();
    const Json old = left["polygon"][k];
    const Json target = geoPolygon({{5.5, 1}})[0];
    moveVertexChecked(planner, false, 1, k, target);
    // The projection is centred on the target, so the length of a projected vertex is its distance
    // from the target in metres. Exactly one vertex of the other half has to arrive there.
    const LocalProjection projection = projectionAtPoint(target);
    std::size_t moved = 0;
    for (const Json& vertex : planner["roofs"][2]["polygon"])
        if (pointLength(projectToLocal(projection, vertex)) < 1e-6) ++moved;
    EXPECT_EQ(moved, 1u);
    EXPECT_EQ(planner["roofs"][1]["heightConfirmed"], Json(false));
    EXPECT_EQ(planner["roofs"][2]["heightConfirmed"], Json(false));
    (void)old;
}

TEST(RemovePolygonVertex, EndingTheRidgeUntiesTheGableHalves) {
    Json planner = gablePlanner();
    // Make the left half a pentagon so a ridge vertex can go.
    Json& left = planner["roofs"][1];
    const std::size_t ridge = left["ridgeEdge"].get<std::size_t>();
    // The extra point goes in at index 1, ahead of the ridge, so the ridge index grows by one.
    // Vertex ridge + 1 is then the start of the ridge edge, and removing it ends that edge.
    left["polygon"].insert(left["polygon"].begin() + 1, geoPolygon({{4, 1}})[0]);
    left["ridgeEdge"] = ridge + 1;
    removePolygonVertex(planner, false, 1, ridge + 1);
    EXPECT_FALSE(isPresent(planner["roofs"][1], "roofGroup"));
    // The right half was not edited, yet it loses the group too: a group with one member would
    // still look for its partner.
    EXPECT_FALSE(isPresent(planner["roofs"][2], "roofGroup"));
    EXPECT_FALSE(isPresent(planner["roofs"][1], "ridgeEdge"));
    // The right half's ridge no longer drags the left half.
    const std::string leftBefore = canonicalJson(planner["roofs"][1]["polygon"]);
    // The right half keeps its own ridge edge; only the tie between the halves is gone.
    const std::size_t k = planner["roofs"][2]["ridgeEdge"].get<std::size_t>();
    setPolygonVertex(planner, false, 2, k, geoPolygon({{5.2, 1.5}})[0]);
    EXPECT_EQ(canonicalJson(planner["roofs"][1]["polygon"]), leftBefore);
}

TEST(MoveVertexChecked, WithDormersARefusedMoveLeavesThePlannerUntouched) {
    Json planner = gablePlanner();
    const std::string before = canonicalJson(planner);
    // Pulling the main roof's north-east corner west uncovers the dormer.
    const std::string message =
        messageOf([&] { moveVertexChecked(planner, false, 0, 2, geoPolygon({{5, 4.5}})[0]); });
    // The main roof's east side now runs from (10, 0) to (5, 4.5). At 4 m north it is only about
    // 5.6 m east, while the dormer reaches to 7 m.
    EXPECT_NE(message.find("liegt nicht vollständig auf"), std::string::npos) << message;
    EXPECT_EQ(canonicalJson(planner), before);
    // A move that keeps the dormer covered passes.
    moveVertexChecked(planner, false, 0, 2, geoPolygon({{11, 5.5}})[0]);
    EXPECT_NE(canonicalJson(planner), before);
}

}  // namespace
}  // namespace vantero
