// A 40-page report laid out and saved on one core: 40-row tables, ten
// monthly charts as vectors, a 3 MB SVG overlay, outline and reading guide;
// the park infrastructure section; and the number text every table cell
// goes through.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/park_sheet_fixtures.hpp"
#include "asset_file.hpp"
#include "parks/park_report_section.hpp"
#include "reports/page_frame.hpp"
#include "reports/pdf_document.hpp"
#include "reports/pdf_images.hpp"
#include "reports/reading_guide.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "results/monthly_energy_chart.hpp"

using namespace vantero;

namespace {

// Twelve months of made-up figures shaped like a year. With m running from 0 to 11, pv climbs from
// 300 to 660 at m = 6 (300 + 60 * 6) and falls back to 360 at m = 11, while imp mirrors it from
// 250 down to 160 and up to 235. Each array gets exactly one entry a month.
Json monthly() {
    Json pv = Json::array(), imp = Json::array(), discharge = Json::array(), load = Json::array();
    for (int m = 0; m < 12; ++m) {
        pv.push_back(300 + 60 * (6 - std::abs(m - 6)));
        imp.push_back(250 - 15 * (6 - std::abs(m - 6)));
        discharge.push_back(80 + 5 * m);
        load.push_back(350);
    }
    return Json::object({{"pv", pv}, {"imp", imp}, {"discharge", discharge}, {"load", load}});
}

// About 3 MB of polygons, as an aerial layout overlay holds them.
std::string overlaySvg() {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"510\" viewBox=\"0 0 800 510\">";
    // The text size ends the loop, not a count, so a longer path string means fewer rectangles.
    // The two strides give each rectangle its own corner: the pair of x and y repeats only after
    // 38,220 steps, and the size limit is reached well before that. The largest corner, 779 and
    // 489, plus the 9 by 5 extent stays inside the 800 by 510 view box.
    for (int i = 0; svg.size() < 3'000'000; ++i) {
        const double x = (i * 7) % 780, y = (i * 13) % 490;
        svg += "<path d=\"M" + std::to_string(x) + "," + std::to_string(y) + " L" + std::to_string(x + 9) + "," +
               std::to_string(y) + " L" + std::to_string(x + 9) + "," + std::to_string(y + 5) + " L" +
               std::to_string(x) + "," + std::to_string(y + 5) + " Z\" fill=\"#16655D\" stroke=\"#102E38\"/>";
    }
    return svg + "</svg>";
}

void BM_FortyPageReport(benchmark::State& state) {
    const std::string regular = bench::readAssetFile("fonts/NotoSans-Regular.ttf");
    const std::string bold = bench::readAssetFile("fonts/NotoSans-Bold.ttf");
    // Both drawings are read once before the loop, so the figure covers placing and saving them
    // but not parsing the SVG text. The ten chart pages share this one image.
    const auto chart = readSvgImage(buildMonthlyEnergyChartSvg(monthly()));
    const auto overlay = readSvgImage(overlaySvg());
    ReportContextOptions options;
    options.installer = Json::object({{"name", "Sonnenbau GmbH"}});
    const Json result = Json::object({{"project", {{"meta", {{"date", "2025-03-01"}, {"projectNo", "P-17"}}}}}});
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Context and build are new in each pass, so no pages carry over and the font setup is
        // part of the measured time.
        ReportContext context = initReportContext(result, regular, bold, options);
        ReportBuild build(context, {"Kundenbericht", "Vantero", "", ""});
        build.addReportPages({reportSectionHeading(context, "Deckblatt"), reportParagraph(context, "Ihr Bericht")});
        for (int section = 0; section < 15; ++section) {
            std::vector<std::vector<ReportCell>> rows;
            // The number texts are formatted inside the timed loop, so their cost counts towards
            // the report. Row 0 covers zero, and row 39 reaches 48,145.5 in the quantity column.
            for (int r = 0; r < 40; ++r)
                rows.push_back({Json("Posten " + std::to_string(r)), Json(formatReportNumber(r * 1234.5, 2)),
                                Json(formatReportEuro(r * 99.0))});
            std::vector<BlockPtr> blocks{reportSectionHeading(context, "Abschnitt " + std::to_string(section)),
                                         reportTable(context, {Json("Posten"), Json("Menge"), Json("Preis")}, rows)};
            // Sections 0 to 9 put the chart on a page of its own after the table, section 10
            // carries the overlay, and 11 to 14 hold just the table.
            if (section < 10) {
                BlockPtr image = imageBlock(chart, 0, 0);
                // The block is created with zero width and height, so its size on the page depends
                // on this flag.
                image->fitWidth = true;
                blocks.push_back(pageBreakBlock());
                blocks.push_back(image);
            }
            if (section == 10) {
                blocks.push_back(imageBlock(overlay, 511, 326));
            }
            build.addReportPages(blocks);
        }
        // Called after the last section and before saving, so the saved bytes and the page count
        // are taken with the guide included.
        addReadingGuidePage(build);
        bytes = savePdfDocument(build.document()).size();
        state.counters["pages"] = static_cast<double>(build.document().pages().size());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
// A fixed count of three passes replaces the library's own search for a long enough run.
BENCHMARK(BM_FortyPageReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The park section of a park with 4 stations, 4 groups and 8 function
// lines (overview sheet P1 as vectors, group, station and cable tables)
// laid out and saved.
void BM_ParkInfrastructureSection(benchmark::State& state) {
    const std::string regular = bench::readAssetFile("fonts/NotoSans-Regular.ttf");
    const std::string bold = bench::readAssetFile("fonts/NotoSans-Bold.ttf");
    const Json result = Json::object({{"project", park_sheet_fixtures::fourStationMarketPark()}});
    std::size_t bytes = 0;
    for (auto _ : state) {
        ReportContext context = initReportContext(result, regular, bold);
        ReportBuild build(context, {"Kundenbericht", "Vantero", "", ""});
        // The section's blocks are built from the project inside the loop, so deriving the tables
        // and the sheet is timed along with layout and saving.
        build.addReportPages(buildParkInfrastructureReportSection(context.project(), context));
        bytes = savePdfDocument(build.document()).size();
        state.counters["pages"] = static_cast<double>(build.document().pages().size());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ParkInfrastructureSection)->Unit(benchmark::kMillisecond);

void BM_FormatReportNumber(benchmark::State& state) {
    // Wrapped as Json once, outside the loop, so each pass times the formatting and not the
    // construction of the value.
    const Json value = 1234567.891;
    for (auto _ : state) benchmark::DoNotOptimize(formatReportNumber(value, 2));
}
BENCHMARK(BM_FormatReportNumber);

}  // namespace
