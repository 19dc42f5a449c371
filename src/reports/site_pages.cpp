/*
 * Turns the project's ground site and terrain records into report blocks: headings, two-column
 * tables and explanatory notes. addSiteAndLayoutPages is the entry point: it tests which sections
 * the project has, builds the block list of each and passes it to the build, and leaves the layout
 * pages to addLayoutPages. The row functions yield label/value text pairs in reading order, and
 * toCells turns these into table cells. No state is kept here between calls; the project is read
 * through the context. Records of the wrong type stop the report with a FormatError, while several
 * absent ones are left out or replaced by a fallback text.
 */
#include "reports/site_pages.hpp"

#include <algorithm>
#include <cmath>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/joined_parts.hpp"
#include "document/schema_version.hpp"
#include "document/terrain_review.hpp"
#include "engine/energy/ground_park.hpp"
#include "layout/terrain_grid.hpp"
#include "layout/terrain_statistics.hpp"
#include "reports/ground_site_rows.hpp"
#include "reports/layout_pages.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/svg_text.hpp"

namespace vantero {

namespace {

// Fixed decimals as a person reads them: 1234.5 → "1.234,50".
std::string commaFixed(const Json& value, int decimals) { return formatGermanNumber(readNumber(value), decimals); }


// Text passes unchanged and a number goes through numberText. Anything else, null included,
// becomes an empty string, so a field left blank leaves a gap in its row instead of stopping the
// report.
std::string storedText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(value);
    return "";
}

// A WGS84 coordinate with a decimal comma; six decimals keep it to about 0,1 m.
std::string coordinateText(const Json& value) {
    // A coordinate stored as text is shown as it was entered; a missing one ends as an empty
    // string by way of storedText.
    return value.is_number() ? formatGermanNumberUpTo(value, 6) : storedText(value);
}

// Zero for anything but an array, so the result can serve both as a printed count and as the
// bounds check before an index is used.
std::size_t listSize(const Json& value) { return value.is_array() ? value.size() : 0; }

// Keeps the order of the pairs. Each pair becomes exactly two cells, so the table that takes them
// needs two column headings.
std::vector<std::vector<ReportCell>> toCells(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::vector<ReportCell>> cells;
    cells.reserve(rows.size());
    for (const auto& [label, value] : rows) cells.push_back({Json(label), Json(value)});
    return cells;
}

}  // namespace

// Three cases: a null terrain gives one row naming flat reference planes, any other non-object
// throws, and an object gives seven rows. Source, datum and accuracies are read from the record
// itself; heights, slope and aspect are computed from its grid.
std::vector<std::pair<std::string, std::string>> terrainReportRows(const Json& record) {
    const Json& terrain = jsonAt(record, "terrain");
    // Has to come before the type check: null is no object either, and a project without height
    // data would otherwise fail with a FormatError.
    if (terrain.is_null()) return {{"Gelände", "Ebene Bezugsflächen; keine Höhendaten erfasst"}};
    if (!terrain.is_object()) throw FormatError("Geländemodell: „terrain“ ist kein Datensatz.");
    const Json stats = terrainStatistics(TerrainGrid(terrain));
    // Each coordinate is checked on its own further down. An origin with a single entry prints
    // that one and leaves the place after the slash empty; an origin that is no list leaves both
    // empty.
    const Json& origin = jsonAt(terrain, "origin");
    const double slope = readNumber(jsonAt(stats, "slope"));
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("Geländemodell", std::string(textIs(jsonAt(terrain, "mode"), "plane") ? "Vereinfachte geneigte Ebene"
                                                                                          : "Trianguliertes Höhenraster") +
                                           " · " + std::to_string(listSize(jsonAt(terrain, "east"))) + " × " +
                                           std::to_string(listSize(jsonAt(terrain, "north"))) + " Punkte");
    rows.emplace_back("Höhenquelle / Stand",
                      joinedParts({storedText(jsonAt(terrain, "source")), germanDateText(storedText(jsonAt(terrain, "sourceDate")))}));
    // The two coordinates stand apart by " / ", as a decimal comma sits inside each.
    rows.emplace_back("Höhenbezug / Lage", storedText(jsonAt(terrain, "datum")) + " · WGS84 " +
                                               coordinateText(origin.is_array() && !origin.empty() ? origin[0] : Json()) +
                                               " / " + coordinateText(listSize(origin) > 1 ? origin[1] : Json()));
    rows.emplace_back("Unsicherheit", "Höhe ±" + commaFixed(jsonAt(terrain, "accuracyM"), 2) + " m · Lage ±" +
                                          commaFixed(jsonAt(terrain, "horizontalAccuracyM"), 2) + " m");
    rows.emplace_back("Geländehöhen",
                      commaFixed(jsonAt(stats, "min"), 2) + " bis " + commaFixed(jsonAt(stats, "max"), 2) + " m");
    // The aspect is printed only from a mean slope of 0.01° on, as level ground has no downhill
    // direction. A mean of 0.004 reads "0,0° im Mittel · eben", a mean of 3.24 reads "3,2° im
    // Mittel" followed by the aspect. The local maximum follows in both cases, because a site that
    // is level on average can still have steep spots.
    rows.emplace_back("Gefälle / Hangrichtung",
                      commaFixed(Json(slope), 1) + "° im Mittel · " +
                          (slope < 0.01 ? std::string("eben")
                                        : commaFixed(jsonAt(stats, "aspect"), 1) + "° ab Nord, fallend") +
                          " · lokal bis " + commaFixed(jsonAt(stats, "maxSlope"), 1) + "°");
    // Two outcomes only: when isReviewCurrent says no, the row reads as open and does not tell a
    // review never made from one that has to be repeated.
    rows.emplace_back("Prüfstatus Gelände", isReviewCurrent(terrain)
                                                ? "Quelle, Höhenbezug, Genauigkeit und Abdeckung bestätigt"
                                                : "Offen / erneut prüfen");
    return rows;
}

// Does not test the kind of project itself; addSiteAndLayoutPages calls it for ground projects
// only. The order of the blocks is the reading order: heading, evidence table, note.
std::vector<BlockPtr> groundSitePageBlocks(ReportContext& context) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Freifläche · Grundstück und Nachweise"));
    ReportTableOptions options;
    options.fontSize = 8;
    // The keys are column indexes from 0. The weights 1 to 3 give the source and status texts
    // three quarters of the shared width.
    options.columnWidths = {{0, ColumnWidth::flex(1)}, {1, ColumnWidth::flex(3)}};
    blocks.push_back(reportTable(context, {Json("Planungsgrundlage"), Json("Quelle / Prüfstatus")},
                                 toCells(groundSiteReportRows(context.project())), options));
    // A park's revenue is its power purchase contract, named as its tariff rows name it.
    blocks.push_back(reportNoteBox(
        context, std::string("Grundstücksgrenzen und Wege sind im horizontalen Grundriss erfasst. Geländedaten, "
                             "Tracker und Agri-PV siehe gesonderte Modellangaben und Nutzungsnachweise. ") +
                     (isGroundParkProject(context.project())
                          ? "Der Einspeiseerlös folgt dem Stromabnahmevertrag am Netzanschlusspunkt."
                          : "Der Einspeiseerlös ist eine projektbezogene Vorgabe; keine automatische "
                            "Dachanlagenvergütung.")));
    return blocks;
}

// Draws on two separate parts of the project: the terrain table reads the planner section, the
// table heights come from the surfaces of the roof section. Either can be there without the other.
std::vector<BlockPtr> terrainPageBlocks(ReportContext& context) {
    const Json& project = context.project();
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Freifläche · Gelände und Ertragsmodell"));
    ReportTableOptions options;
    options.fontSize = 8;
    blocks.push_back(reportTable(context, {Json("Geländedaten"), Json("Quelle / Modellstand")},
                                 toCells(terrainReportRows(jsonAt(project, "planner"))), options));
    blocks.push_back(reportSectionHeading(context, "Tischhöhen nach Belegungsfläche"));
    std::vector<std::vector<ReportCell>> rows;
    const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
    // Surfaces are optional here. Without them the rows stay empty and the table further down is
    // still added with its headings alone.
    if (surfaces.is_array()) {
        for (const Json& surface : surfaces) {
            const Json& heights = jsonAt(surface, "tableHeights");
            // A surface without heights is an ordinary case and is skipped; a value of another
            // type is a malformed record and throws.
            if (heights.is_null()) continue;
            if (!heights.is_array()) throw FormatError("Belegungsfläche: „tableHeights“ ist keine Liste.");
            // Keeps the two infinite start values below from being printed: without an entry
            // nothing would replace them.
            if (heights.empty()) continue;
            // Checked after the skips, so a name is demanded only of surfaces that get a row.
            const Json& name = jsonAt(surface, "name");
            if (!name.is_string()) throw FormatError("Belegungsfläche: „name“ ist kein Text.");
            // The first entry replaces both start values. Edges at 101.20, 101.85 and 101.40 end
            // with low 101.20 and high 101.85.
            double low = INFINITY, high = -INFINITY;
            for (const Json& entry : heights) {
                const double h = readNumber(jsonAt(entry, "lowerEdgeElevationM"));
                low = std::min(low, h);
                high = std::max(high, h);
            }
            // The number of tables is the surface's own "tableCount", not the length of the
            // heights list, so the two have to be kept in step where the record is written.
            rows.push_back({Json(name), Json(figureText(jsonAt(surface, "tableCount"), Figure::Count)),
                            Json(formatReportNumber(Json(low), 2) + " bis " + formatReportNumber(Json(high), 2))});
        }
    }
    blocks.push_back(reportTable(context,
                                 {Json("Fläche"), Json("Tische"), Json("Unterkante / Tracker-Minimum im Höhenbezug (m)")},
                                 rows, options));
    blocks.push_back(reportNoteBox(
        context, "Lineares Höhenraster ohne Extrapolation. Starre, waagerecht quer zur Tischrichtung ausgerichtete "
                 "Tische; Unterkante über dem höchsten Geländepunkt im gesamten Tischgrundriss, zuzüglich "
                 "Höhenunsicherheit und Zusatzanhebung. Bei Trackern gilt zusätzlich der vollständige Schwenkbereich. "
                 "Keine Gründungs-/Statikbemessung. Außerhalb des Rasters fehlen Geländeabschattung und "
                 "Bodenreflexion; ausreichendes Umfeld mit erfassen."));
    blocks.push_back(reportParagraph(
        context, "Das Ertragsmodell berücksichtigt gegenseitige Tischabschattung, Gelände und erfasste Hindernisse am "
                 "gesamten Standort. Direkte und diffuse Strahlung sowie Bodenreflexion werden geometrisch geprüft. "
                 "Bifaziale Rückseitenerträge setzen geprüfte Modul-, Albedo- und Verlustangaben voraus. Modellwerte "
                 "sind keine Messung am Standort."));
    return blocks;
}

// The order of the three steps is the order of the pages. The tests are independent: a planner
// terrain brings its page whether or not the project counts as a ground project, and a project
// with a roof section alone gets just the layout pages.
void addSiteAndLayoutPages(ReportBuild& build) {
    ReportContext& context = build.context();
    const Json& project = context.project();
    if (isGroundProject(project)) build.addReportPages(groundSitePageBlocks(context));
    if (isPresent(jsonAt(project, "planner"), "terrain")) build.addReportPages(terrainPageBlocks(context));
    if (isPresent(project, "roof")) addLayoutPages(build);
}

}  // namespace vantero
