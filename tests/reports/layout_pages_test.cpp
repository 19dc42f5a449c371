/*
 * Checks the roof layout pages from their wording up to the finished PDF. Most tests start from
 * the adopted three-roof project, change one thing in its JSON, wrap it in a report context and
 * search the resulting blocks for whole texts. The aerial tests work one level lower: they hand a
 * snapshot to the picture builder and search the SVG source for image positions and labels. The
 * unnamed namespace is reopened several times, but it is one and the same within this translation
 * unit, so the helpers at the top serve the later groups too.
 */
#include <gtest/gtest.h>

#include "adopted_layout_fixture.hpp"
#include "report_fixture.hpp"
#include "reports/aerial_layout_svg.hpp"
#include "reports/layout_pages.hpp"
#include "reports/layout_surface_texts.hpp"
#include "reports/pdf_document.hpp"
#include "reports/pdf_images.hpp"
#include "reports/roof_plan_snapshot.hpp"

namespace vantero {
namespace {

using namespace testing_support;

// Collects the text of each Text block, depth first: a block's own text, then its children, header
// cells and table rows. The result is a flat list meant for lookup, and layout details such as
// which cell held a text are lost.
std::vector<std::string> textsOf(const std::vector<BlockPtr>& blocks) {
    std::vector<std::string> out;
    // A std::function rather than auto, because the lambda has to call itself by name.
    const std::function<void(const BlockPtr&)> walk = [&](const BlockPtr& b) {
        // Empty cells may be null pointers, so the walk skips them before reading the kind.
        if (!b) return;
        if (b->kind == BlockKind::Text) out.push_back(b->text);
        for (const BlockPtr& c : b->children) walk(c);
        for (const BlockPtr& c : b->headerCells) walk(c);
        for (const auto& row : b->rows)
            for (const BlockPtr& c : row) walk(c);
    };
    for (const BlockPtr& b : blocks) walk(b);
    return out;
}

// Compares whole block texts, not parts of them. "keine" is thus not found inside "Genauigkeit und
// offene Punkte: keine", a difference BuildingCheckNotesCarryTheirLabel depends on.
bool hasText(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// A one-sided table gives its size as it is, while an east-west table counts the modules of each
// side and says so.
TEST(LayoutTexts, MountingTableAndAzimuth) {
    EXPECT_EQ(describeMountingTable(parseJson(R"({"table":{"columns":4,"rows":2},"mounting":"flat"})")),
              "4 × 2 Module · einseitig");
    EXPECT_EQ(describeMountingTable(parseJson(R"({"table":{"columns":3,"rows":1},"mounting":"eastWest"})")),
              "3 × 1 Module je Seite · paarweise");
    // Azimuths count from south at 0° with west positive. With eight compass directions of 45°
    // each, 22.5° lies exactly on the border between two of them, and both signs must fall to the
    // side away from south.
    EXPECT_EQ(describeTableAzimuth(parseJson(R"({"mounting":"pitched","azimuth":22.5})")), "Südwest");
    EXPECT_EQ(describeTableAzimuth(parseJson(R"({"mounting":"pitched","azimuth":-22.5})")), "Südost");
}

// Takes the project by value, so a test can go on editing its own copy and build a second context
// from it, as the gap and rename checks do.
ReportContext contextFor(Json project) {
    Json result = Json::object();
    result["project"] = std::move(project);
    return fontContext(result);
}

TEST(LayoutPages, DetailRowsWithoutRoofView) {
    Json project = adoptedThreeRoofProject();
    project.erase("planner");  // no snapshot possible: schematic plans
    // A reference into the project, so the edits below change the project itself; they must come
    // before contextFor takes its copy.
    Json& surface = project["roof"]["surfaces"][0];
    surface["mounting"] = "eastWest";
    // Only one side of the pair is stored. The other faces the opposite way, -90 + 180 = 90, which
    // gives the east and west named in the legend and the two azimuths in the detail row.
    surface["pairAzimuth"] = -90;
    surface["tilt"] = 10;
    surface["azimuthConfirmed"] = false;
    ReportContext context = contextFor(project);
    const auto texts = textsOf(surfaceDetailBlocks(context, 0));
    EXPECT_TRUE(hasText(texts, "Blau: Ost · Grün: West · paarweise 10° Aufständerung"));
    // Azimuths in the stored convention (south 0°), as on the plant pages.
    EXPECT_TRUE(hasText(texts, "10° / −90,0° und 90,0°"));
    EXPECT_TRUE(hasText(texts, "Flachdach, paarweise Ost / West"));

    // Starts from a fresh project, since the first one now carries the east-west settings.
    Json south = adoptedThreeRoofProject();
    south.erase("planner");
    south["roof"]["surfaces"][0]["tilt"] = 35;
    south["roof"]["surfaces"][0]["azimuth"] = 0;
    ReportContext southContext = contextFor(south);
    const auto southTexts = textsOf(surfaceDetailBlocks(southContext, 0));
    // A whole azimuth is written without decimals here, unlike the pair above.
    EXPECT_TRUE(hasText(southTexts, "35° / 0°"));
    EXPECT_TRUE(hasText(southTexts, "Dachparallel"));

    // A gap of 2,5 cm as typed, not rounded to 3 cm.
    south["roof"]["margin"] = 0.3;
    south["roof"]["gap"] = 0.025;
    ReportContext gapContext = contextFor(south);
    EXPECT_TRUE(hasText(textsOf(surfaceDetailBlocks(gapContext, 0)), "0,3 / 0,025 m"));
}

TEST(LayoutPages, OverviewAndDetailsInPdf) {
    ReportContext context = contextFor(adoptedThreeRoofProject());
    const auto overview = textsOf(layoutOverviewBlocks(context));
    EXPECT_TRUE(hasText(overview, "Hauptstraße 1 · Köln"));
    EXPECT_TRUE(hasText(overview, "Gezeichnete oder importierte Dachflächen; schematischer Grundriss ohne Luftbild."));
    // Once the overview has run, the context must hold a roof view marked as resolved. The build
    // below works with this same context.
    ASSERT_TRUE(context.roofView.has_value());
    EXPECT_TRUE(context.roofViewResolved);

    ReportBuild build(context, {"Belegung", "Vantero", "", ""});
    addLayoutPages(build);
    const std::string pdf = savePdfDocument(build.document());
    // The "-" makes pdftotext write to standard output. Its text keeps the line breaks of the
    // page, so a longer phrase that wrapped there would not be found by the searches below.
    const std::string text = popplerOutput(pdf, "pdftotext {} -");
    EXPECT_NE(text.find("Dachbelegung im Überblick"), std::string::npos);
    EXPECT_NE(text.find("Dachbelegung · Detail"), std::string::npos);
    EXPECT_NE(text.find("m im Grundriss"), std::string::npos);
    EXPECT_NE(text.find("Rand- / Modulabstand"), std::string::npos);
}

// The label and the notes have to form a single text block, and without notes the label must
// disappear as well.
TEST(LayoutPages, BuildingCheckNotesCarryTheirLabel) {
    struct Case {
        const char* name;
        const char* notes;
        const char* line;  // nullptr: no notes line at all
    };
    const Case cases[] = {
        {"short answer", "keine", "Genauigkeit und offene Punkte: keine"},
        {"sentence", "Gaube Nord nicht vermessen.", "Genauigkeit und offene Punkte: Gaube Nord nicht vermessen."},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        // A new project for each case keeps the notes of one from reaching the next.
        Json project = adoptedThreeRoofProject();
        project["browserWorkflow"] = parseJson(R"({"version":1,"demonstration":false,"buildingChecked":true,
            "obstaclesChecked":true,"source":"Aufmaß vor Ort","sourceDate":"2025-03-01","method":"measured",
            "stamp":""})");
        project["browserWorkflow"]["notes"] = c.notes;
        ReportContext context = contextFor(project);
        const auto texts = textsOf(layoutOverviewBlocks(context));
        // A null line marks the case without notes; it must be tested before hasText, which could
        // not build a string from it.
        if (c.line) {
            EXPECT_TRUE(hasText(texts, c.line)) << c.name;
            EXPECT_FALSE(hasText(texts, c.notes)) << c.name;  // never alone on its line
        } else {
            // Searches for the label inside each text, because a label followed by nothing would
            // slip past a comparison of whole texts.
            for (const std::string& t : texts)
                EXPECT_EQ(t.find("Genauigkeit und offene Punkte"), std::string::npos) << c.name;
        }
    }
}

// The planner's roofs and the adopted surfaces have to describe the same layout. If they drift
// apart, building the overview throws and the user is told to adopt the layout again, instead of
// getting a report with mixed data.
TEST(LayoutPages, StaleLayoutStopsTheBuild) {
    Json project = adoptedThreeRoofProject();
    // Replaces the first roof on the planner's side only; the adopted surfaces stay as they were,
    // which creates the mismatch.
    project["planner"]["roofs"][0] = test::southRoof("a", 7, 6);
    ReportContext context = contextFor(project);
    EXPECT_EQ(test::messageOf([&] { layoutOverviewBlocks(context); }),
              "Dachbelegung und übernommene Anlagenflächen stimmen nicht überein. Belegung erneut übernehmen.");
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

using namespace testing_support;

TEST(AerialPicture, ImageLayerUnderTheOverlayRenders) {
    // A UTM aerial of 160 × 102 px fills the whole frame.
    Json snapshot = parseJson(R"({"roofs":[],"strings":[],"unoccupied":[],"center":[51.0,7.0],
        "aerial":{"crs":"EPSG:25832","bbox":[0,0,100,100],"width":160,"height":102}})");
    // The snapshot and the aerial cover the same box, so the image has to land on the full frame
    // of 800 × 510, five times its 160 × 102 pixels.
    snapshot["bbox"] = snapshot["aerial"]["bbox"];
    const std::string png = pngBytes(160, 102);
    // The snapshot holds the PNG as raw bytes; the base64 form appears only in the SVG, as a data
    // URI.
    snapshot["image"] = Json::binary(std::vector<std::uint8_t>(png.begin(), png.end()));
    const std::string svg = buildAerialPictureSvg(snapshot);
    EXPECT_NE(svg.find("<image x=\"0.0\" y=\"0.0\" width=\"800.0\" height=\"510.0\" preserveAspectRatio=\"none\" "
                       "xlink:href=\"data:image/png;base64,"),
              std::string::npos);
    // UTM coordinates follow grid north, which in general deviates from true north, and the arrow
    // is labelled accordingly.
    EXPECT_NE(svg.find(">Gitter N</text>"), std::string::npos);

    ReportContext context = contextFor(Json::object());
    ReportBuild build(context, {"Luftbild", "Vantero", "", ""});
    build.addReportPages({buildAerialLayoutSvg(snapshot)});
    // Rendering the page shows that the SVG can really be drawn: exactly one page must carry ink.
    EXPECT_EQ(inkedPageCount(savePdfDocument(build.document())), 1);
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

using namespace testing_support;

// The picture of a detail page labels only the view's roof of the same name.
TEST(LayoutPages, DetailFocusesTheRoofOfTheSameName) {
    Json project = adoptedThreeRoofProject();
    const Json& surfaces = project["roof"]["surfaces"];
    ReportContext context = contextFor(project);
    for (std::size_t j = 0; j < surfaces.size(); ++j) {
        // j counts the adopted surfaces. The roof in the view is found by its name, so the picture
        // must stay right even if the two lists are ordered differently.
        const auto blocks = surfaceDetailBlocks(context, j);
        // The picture is expected as the third block of a detail page; a block added before it
        // shifts this index.
        const BlockPtr& picture = blocks[2];
        ASSERT_TRUE(picture->image) << j;
        const std::string& svg = picture->image->bytes;
        // In the fixture the label 2.1 belongs to "Dach c" and 1.1 to the other roofs, so exactly
        // one of the two may appear in each picture.
        const bool isC = surfaces[j]["name"] == "Dach c";
        EXPECT_EQ(svg.find(">2.1</text>") != std::string::npos, isC) << j;
        EXPECT_EQ(svg.find(">1.1</text>") != std::string::npos, !isC) << j;
    }
    // A surface whose name no view roof carries draws the whole view unfocused.
    project["roof"]["surfaces"][0]["name"] = "Umbenannt";
    ReportContext renamed = contextFor(project);
    // Sets the view by hand from an unchanged project. Its roofs keep their old names while
    // surface 0 is now called "Umbenannt", so the lookup by name finds nothing.
    renamed.roofView = buildRoofPlanSnapshot(adoptedThreeRoofProject());
    const std::string& svg = surfaceDetailBlocks(renamed, 0)[2]->image->bytes;
    EXPECT_NE(svg.find(">1.1</text>"), std::string::npos);
    EXPECT_NE(svg.find(">2.1</text>"), std::string::npos);
}

}  // namespace
}  // namespace vantero

namespace vantero {
namespace {

using namespace testing_support;

TEST(AerialPicture, FocusZoomsOnTheRoofAndLeavesTheSnapshot) {
    // buildRoofPlanSnapshot returns an optional; the adopted project still has its planner data,
    // so there is a value to take.
    Json view = *buildRoofPlanSnapshot(adoptedThreeRoofProject());
    // An aerial in Web Mercator over the snapshot's own box.
    view["aerial"] = Json{{"crs", "EPSG:3857"}, {"bbox", view["bbox"]}, {"width", 160}, {"height", 102}};
    const std::string png = pngBytes(160, 102);
    view["image"] = Json::binary(std::vector<std::uint8_t>(png.begin(), png.end()));
    // A full copy, image bytes included. Drawing with a focus must work on its own data, because
    // the same snapshot serves the overview and the other detail pages.
    const Json before = view;
    const std::string whole = buildAerialPictureSvg(view);
    // The 0 is the index of the roof in the view, not of a project surface.
    const std::string focused = buildAerialPictureSvg(view, 0);
    EXPECT_EQ(view, before);
    EXPECT_NE(whole.find("<image x=\"0.0\" y=\"0.0\" width=\"800.0\""), std::string::npos);
    // Zoomed in, the image is larger than the frame and starts left of it.
    EXPECT_NE(focused.find("<image x=\"-"), std::string::npos);
    EXPECT_NE(focused.find(">1.1</text>"), std::string::npos);
    EXPECT_EQ(focused.find(">2.1</text>"), std::string::npos);
}

// The block states the size of its picture without reading the SVG again. That size has to match
// what a parser finds, with and without a focus, or the picture would be placed at a wrong scale.
TEST(AerialPicture, TheBlockCarriesTheSizeParsingWouldFind) {
    Json view = *buildRoofPlanSnapshot(adoptedThreeRoofProject());
    for (const std::optional<std::size_t> focus : {std::optional<std::size_t>(), std::optional<std::size_t>(1)}) {
        const BlockPtr block = buildAerialLayoutSvg(view, 400.0, focus);
        const std::shared_ptr<const ImageData> parsed = readSvgImage(block->image->bytes);
        EXPECT_EQ(block->image->kind, ImageData::Kind::Svg);
        EXPECT_EQ(block->image->width, parsed->width);
        EXPECT_EQ(block->image->height, parsed->height);
    }
    // One byte above kMaxSvgBytes is refused even for an SVG the program made itself; the width
    // and height passed along do not help.
    EXPECT_THROW(ownSvgImage(std::string(kMaxSvgBytes + 1, ' '), 800.0, 510.0), std::runtime_error);
}

}  // namespace
}  // namespace vantero
