// The whole customer report built and saved from a calculation result:
// the detailed and the short report of the first presentation example,
// and a detailed report of 20 roofs of about 230 modules each (targets:
// detailed under 1 s, 20 surfaces under 3 s, short under 400 ms).
// The detailed report once more with a 24-megapixel company logo (PNG and
// JPEG, the size the logo rules allow), and the logo's own cost on one page:
// drawn from the original as before, from its print copy, and the one-time
// scaling or the read of the kept copy after a restart (target: a logo adds
// at most 0.3 s to a report).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "asset_file.hpp"
#include "document/project_document.hpp"
#include "engine/energy/calculation_engine.hpp"
#include "engine/energy/energy_balance.hpp"
#include "layout/layout_adoption.hpp"
#include "layout/local_projection.hpp"
#include "layout/planner_layout.hpp"
#include "layout/roof_face.hpp"
#include "document/base64.hpp"
#include "presentation/example_projects.hpp"
#include "reports/customer_report.hpp"
#include "reports/page_frame.hpp"
#include "reports/pdf_images.hpp"
#include "reports/print_logo.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

const Json& referenceData() {
    static const Json data = loadReferenceData(assetsDirectory());
    return data;
}

Json exampleResult() {
    static const Json result = runExampleCalculation(Json::object({{"data", referenceData()}, {"index", 0}}))[0];
    return result;
}

// The example with 20 roofs of 30 m × 17 m in a grid, laid out, adopted
// and calculated.
Json twentyRoofResult() {
    static const Json result = [] {
        Json project = buildExampleProject(referenceData(), 0);
        Json planner = project["planner"];
        const LocalProjection projection = initLocalProjection({51.2, 7.1});
        Json roofs = Json::array();
        for (int i = 0; i < 20; ++i) {
            const double east = (i % 5) * 40.0, north = (i / 5) * 30.0;
            Json points = Json::array();
            for (const LocalPoint p : {LocalPoint{east, north}, LocalPoint{east + 30, north},
                                       LocalPoint{east + 30, north + 17}, LocalPoint{east, north + 17}}) {
                const LatLng ll = projection.toLatLng(p);
                points.push_back(Json::array({ll.lat, ll.lng}));
            }
            RoofFaceOptions options;
            options.name = "Dach " + std::to_string(i + 1);
            options.tilt = Json(30);
            options.azimuth = Json(0);
            options.mounting = "pitched";
            roofs.push_back(newRoofFace(points, options));
        }
        planner["roofs"] = roofs;
        project = adoptLayoutIntoProject(project, recomputePlannerLayout(planner));
        // Above 100 kWp the feed-in rate is set by hand.
        project["economics"]["manualTariffEnabled"] = true;
        project["economics"]["feedInTariffManual"] = 6.5;
        const CalculationEngine engine(referenceData());
        return calculateEnergyBalance(engine, project);
    }();
    return result;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A 6000 × 4000 logo of rings as a PNG, and a 6000 × 4000 JPEG of
// gradients; the label shows that both fit the 3,145,728 characters of a
// logo data URL.
const std::string& bigLogo(bool jpeg) {
    static const std::string png = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 6000, 4000);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < 12; ++i) {
            cairo_set_source_rgba(cr, 0.09 + 0.06 * i, 0.4, 0.36, 0.9);
            cairo_arc(cr, 3000, 2000, 1900 - 150.0 * i, 0, 2 * M_PI);
            cairo_set_line_width(cr, 60);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        std::string out;
        cairo_surface_write_to_png_stream(surface, appendBytes, &out);
        cairo_surface_destroy(surface);
        return "data:image/png;base64," + encodeBase64(out);
    }();
    static const std::string jpg = [] {
        GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 6000, 4000);
        guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        for (int y = 0; y < 4000; ++y) {
            for (int x = 0; x < 6000; ++x) {
                guchar* p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
                p[0] = static_cast<guchar>(x / 24);
                p[1] = static_cast<guchar>(y / 16);
                p[2] = static_cast<guchar>(((x / 200) + (y / 200)) % 2 ? 200 : 60);
            }
        }
        gchar* buffer = nullptr;
        gsize size = 0;
        gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "60", nullptr);
        std::string out(buffer, size);
        g_free(buffer);
        g_object_unref(pixbuf);
        return "data:image/jpeg;base64," + encodeBase64(out);
    }();
    return jpeg ? jpg : png;
}

void buildReport(benchmark::State& state, const Json& result, bool compact, const std::string& logo = {}) {
    const std::string regular = bench::readAssetFile("fonts/NotoSans-Regular.ttf");
    const std::string bold = bench::readAssetFile("fonts/NotoSans-Bold.ttf");
    // The one-time scaling is BM_LogoCopyFirstUse's; here the copy exists.
    if (!logo.empty()) printLogoImage(logo);
    for (auto _ : state) {
        ReportContextOptions options;
        options.compact = compact;
        options.installer = jsonAt(jsonAt(result, "project"), "installer");
        if (!logo.empty()) options.installer["logo"] = logo;
        ReportContext context = initReportContext(result, regular, bold, options);
        benchmark::DoNotOptimize(buildCustomerReportDocument(context));
    }
    if (!logo.empty()) state.SetLabel(std::to_string(logo.size()) + " Zeichen Logo");
}

// One page that holds only the logo block, saved as PDF.
void logoPage(benchmark::State& state, const std::function<BlockPtr()>& logo) {
    ReportContext context = initReportContext(exampleResult(), bench::readAssetFile("fonts/NotoSans-Regular.ttf"),
                                              bench::readAssetFile("fonts/NotoSans-Bold.ttf"));
    for (auto _ : state) {
        ReportBuild build(context, {"Logo", "Vantero", "", ""});
        build.addReportPages({logo()});
        benchmark::DoNotOptimize(savePdfDocument(build.document()));
    }
}

std::shared_ptr<const ImageData> originalLogo(bool jpeg) {
    const std::optional<DataUri> uri = parseDataUri(bigLogo(jpeg));
    return readRasterImage(uri->bytes);
}

void BM_DetailedReport(benchmark::State& state) { buildReport(state, exampleResult(), false); }
void BM_DetailedReportTwentyRoofs(benchmark::State& state) { buildReport(state, twentyRoofResult(), false); }
void BM_ShortReport(benchmark::State& state) { buildReport(state, exampleResult(), true); }
void BM_DetailedReportLogo(benchmark::State& state) {
    buildReport(state, exampleResult(), false, bigLogo(state.range(0) == 1));
}

// Arg 0: PNG, 1: JPEG.
void BM_LogoPageFromOriginal(benchmark::State& state) {
    const bool jpeg = state.range(0) == 1;
    logoPage(state, [jpeg] { return imageBlock(originalLogo(jpeg), kLogoBoxWidthPt, kLogoBoxHeightPt); });
}
void BM_LogoPageFromCopy(benchmark::State& state) {
    const std::string& logo = bigLogo(state.range(0) == 1);
    logoPage(state, [&logo] { return imageBlock(printLogoImage(logo), kLogoBoxWidthPt, kLogoBoxHeightPt); });
}
void BM_LogoPageWithoutLogo(benchmark::State& state) {
    logoPage(state, [] { return spacerBlock(kLogoBoxHeightPt); });
}
// The one-time work: reading the original and scaling it, nothing kept.
void BM_LogoCopyFirstUse(benchmark::State& state) {
    const std::string& logo = bigLogo(state.range(0) == 1);
    for (auto _ : state) {
        forgetLogoPrintCopies();
        benchmark::DoNotOptimize(printLogoImage(logo));
    }
}
// The first report after a restart: the copy comes from its file.
void BM_LogoCopyAfterRestart(benchmark::State& state) {
    const std::string& logo = bigLogo(state.range(0) == 1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantero-logo-bench";
    std::filesystem::create_directories(folder);
    setLogoPrintFolder(folder);
    printLogoImage(logo);
    for (auto _ : state) {
        forgetLogoPrintCopies();
        benchmark::DoNotOptimize(printLogoImage(logo));
    }
    setLogoPrintFolder({});
    forgetLogoPrintCopies();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(BM_DetailedReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailedReportTwentyRoofs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailedReportLogo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoPageFromOriginal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoPageFromCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoPageWithoutLogo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoCopyFirstUse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoCopyAfterRestart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
