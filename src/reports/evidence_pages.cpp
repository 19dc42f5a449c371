/*
 * Builds the report pages that explain the yield and list the evidence behind it: the energy
 * balance as bars, the spread over historical weather years, the origin of the weather data, the
 * parameters of each surface and the mounting documents. Each group is a list of blocks made from
 * the report context, and the two section functions at the end pass the groups to ReportBuild.
 * Groups without data are left out. The balance and the weather years share buildWaterfallRow,
 * which needs one common scale for all rows of a chart so that their bars can be compared.
 */
#include "reports/evidence_pages.hpp"

#include <algorithm>
#include <cmath>

#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "document/mounting_status.hpp"
#include "engine/energy/ground_park.hpp"
#include "reports/page_texts.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_theme.hpp"
#include "results/yield_audit_rows.hpp"

namespace vantero {

namespace {

// Marks a step that lowers the energy; gains are teal and totals dark blue grey.
constexpr Color kLossRed{0xB6, 0x5B, 0x43};
constexpr double kTrackHeight = 7;
// Lower limit for a bar's length, so a step that is tiny against the scale still leaves a mark.
constexpr double kShortestBar = 0.5;

// An empty box of fixed size. Without a fill it serves as an invisible spacer, which is how a bar
// is moved away from the left edge of its track.
BlockPtr fixedBox(double width, double height, std::optional<Color> fill) {
    BlockPtr box = boxBlock(nullptr, {}, fill);
    box->width = width;
    box->height = height;
    return box;
}

// Draws the audit as a chain of bars and closes with the residual and the flows in words. The
// scale comes from the waterfall as a whole and not from the single row.
std::vector<BlockPtr> waterfallBlocks(ReportContext& context, const Json& audit) {
    const Waterfall waterfall = buildYieldAuditWaterfall(audit);
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Vom Modul bis zur nutzbaren Energie"));
    blocks.push_back(reportParagraph(context, reportCellText(jsonAt(audit, "basis"))));
    for (const WaterfallRow& row : waterfall.rows) {
        // The absolute flag is passed as total: such a row starts at zero, while the others span
        // the gap between before and after.
        blocks.push_back(buildWaterfallRow(row.label, row.before, row.after, waterfall.scale, row.absolute));
    }
    // A plant that sells all it generates uses none of it itself: no self-consumption to name.
    // A shared supply shows the allocation's figures elsewhere: these are the
    // physical flows, named as the allocation table names their sum.
    const bool shared = isPresent(context.result, "ggv");
    // Full feed-in is tested first and wins over a shared supply. The unit and the semicolon
    // belong to this phrase, so the sentence below stays whole when the phrase is empty.
    const std::string selfUse = feedsAllGeneration(context.project())
                                    ? std::string()
                                    : (shared ? "Im Gebäude genutzt " : "Eigenverbrauch ") +
                                          formatReportNumber(jsonAt(audit, "selfUseKwh")) + " kWh; ";
    blocks.push_back(reportParagraph(
        context, "Bilanzrest: " + figureWithUnit(readNumber(jsonAt(audit, "residualKwh")), Figure::EnergyResidualKwh) +
                     ". Stufen unter 0,005 kWh sind ausgeblendet. " + selfUse + "Netzeinspeisung " +
                     formatReportNumber(jsonAt(audit, "feedKwh")) + " kWh." +
                     (shared ? " Physikalische Flüsse im Gebäude; was davon den Teilnehmern zugeordnet wird, steht "
                               "unter „Verbrauch und Zuteilung“."
                             : "")));
    return blocks;
}

// Sets the statistics of generation and usable energy side by side, then shows the single years as
// bars and ends with the notes on sample and limits.
std::vector<BlockPtr> weatherRangeBlocks(ReportContext& context, const Json& analysis) {
    const Json& pv = jsonAt(analysis, "pv");
    const Json& useful = jsonAt(analysis, "useful");
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Mehrjahreswetter und Ertragsbandbreite"));
    blocks.push_back(reportParagraph(context, reportCellText(jsonAt(analysis, "firstYear")) + "–" +
                                                  reportCellText(jsonAt(analysis, "lastYear")) + " · " +
                                                  figureText(jsonAt(analysis, "count"), Figure::Count) + " historische Jahre · " +
                                                  reportCellText(jsonAt(analysis, "radiationDatabase"))));
    // Each key is looked up in both pv and useful, so the two must use the same names. The order
    // here is the row order of the table.
    static const std::pair<const char*, const char*> kStatistics[] = {
        {"mean", "Mittelwert"},          {"median", "Median"},   {"q10", "Empirisches Q10"},
        {"q90", "Empirisches Q90"},      {"min", "Minimum"},     {"max", "Maximum"},
        {"sampleStdDev", "Standardabweichung"}};
    std::vector<std::vector<ReportCell>> rows;
    for (const auto& [key, label] : kStatistics) {
        rows.push_back({Json(label), Json(formatReportNumber(jsonAt(pv, key)) + " kWh/a"),
                        Json(formatReportNumber(jsonAt(useful, key)) + " kWh/a")});
    }
    ReportTableOptions options;
    options.fontSize = 9;
    // Columns count from zero, so 1 and 2 are the two value columns and 0 keeps the label.
    alignNumberColumns(options, {1, 2});
    blocks.push_back(reportTable(context, {Json("Kenngröße"), Json("PV-Erzeugung"), Json("Nutzbare Energie")}, rows, options));
    blocks.push_back(reportParagraph(context, "Nutzbare Energie: Eigenverbrauch und Netzeinspeisung nach Begrenzungen "
                                              "und Speicherverlusten; im Park die Netzeinspeisung. " +
                                                  reportCellText(jsonAt(analysis, "quantileMethod"))));
    const Waterfall years = buildWeatherYearWaterfall(analysis);
    for (const WaterfallRow& row : years.rows) {
        // Total is true for each year, so every bar starts at zero and row.before has no effect.
        // The years are compared with one another and not chained like the steps of the balance.
        blocks.push_back(buildWaterfallRow(row.label, row.before, row.after, years.scale, true));
    }
    blocks.push_back(reportNoteBox(context, reportCellText(jsonAt(analysis, "sampleNotice")) + " " +
                                                reportCellText(jsonAt(analysis, "limits"))));
    return blocks;
}

// Draws on two places: the table comes from the analysis rows, while provider, retrieval time and
// checksums come from the weather years stored with the project's location.
std::vector<BlockPtr> weatherProvenanceBlocks(ReportContext& context, const Json& analysis) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Wetterjahre · Herkunft und Rechenraster"));
    blocks.push_back(reportParagraph(context, reportCellText(jsonAt(analysis, "normalization"))));
    std::vector<std::vector<ReportCell>> rows;
    for (const Json& row : listOrEmpty(jsonAt(analysis, "rows"))) {
        rows.push_back({Json(reportCellText(jsonAt(row, "year"))), Json(formatReportNumber(jsonAt(row, "ghiKwhM2"), 1)),
                        Json(formatReportNumber(jsonAt(row, "removedLeapDayGhiKwhM2"), 2)),
                        Json(figureText(jsonAt(row, "interpolatedHours"), Figure::Count)),
                        Json(isTrueValue(jsonAt(row, "balancePassed")) ? "geprüft" : "offen")});
    }
    ReportTableOptions options;
    options.fontSize = 8;
    blocks.push_back(reportTable(context,
                                 {Json("Jahr"), Json("GHI kWh/m²"), Json("Schalttag entfernt kWh/m²"),
                                  Json("Interpolierte Stunden"), Json("Bilanz")},
                                 rows, options));
    blocks.push_back(reportParagraph(
        context, "Der Schalttag wird nur aus Schaltjahren entfernt. Der angegebene Strahlungsanteil wird nicht auf "
                 "andere Tage verteilt. „Interpoliert“ kennzeichnet vom Datenanbieter rekonstruierte Stunden."));
    const Json& years = jsonAt(jsonAt(jsonAt(context.project(), "location"), "weatherYears"), "years");
    for (const Json& year : listOrEmpty(years)) {
        // Only "file-import" is printed as an import; another or missing acquisition reads as a
        // retrieval.
        blocks.push_back(reportParagraph(
            context, reportCellText(jsonAt(year, "year")) + " · " + reportCellText(jsonAt(year, "provider")) + " / " +
                         reportCellText(jsonAt(year, "meteoDatabase")) + " · " +
                         (textIs(jsonAt(year, "acquisition"), "file-import") ? "Dateiimport" : "Abruf") + " am " +
                         germanDateOrTimeText(reportCellText(jsonAt(year, "fetchedAt"))) + "\n" + reportCellText(jsonAt(year, "sourceUrl")) +
                         "\nQuelldatei SHA-256: " + reportCellText(jsonAt(year, "rawSha256")) +
                         "\nWetterjahr SHA-256: " + reportCellText(jsonAt(year, "fingerprint"))));
    }
    blocks.push_back(
        reportParagraph(context, "Datensatz-Prüfsumme: " + reportCellText(jsonAt(analysis, "datasetFingerprint"))));
    return blocks;
}

// Prints one table per surface, whether or not that surface has parameters of its own; the caller
// decides if the group appears at all.
std::vector<BlockPtr> parameterBlocks(ReportContext& context, const Json& surfaces) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Modul- und Montageparameter je Fläche"));
    blocks.push_back(reportParagraph(
        context, "Parametersätze sind den jeweiligen Flächen zugeordnet. Eigene Parameter überschreiben den gemeinsamen "
                 "Satz. Modellleistungen werden auf die installierten kWp der Fläche normiert. Spektral- und "
                 "Einfallswinkelverluste sind nicht gesondert modelliert."));
    ReportTableOptions options;
    options.fontSize = 8;
    // The two flexible columns share the width 1 to 3, so labels get a quarter and the longer
    // evidence texts three quarters.
    options.columnWidths[0] = ColumnWidth::flex(1);
    options.columnWidths[1] = ColumnWidth::flex(3);
    for (const Json& surface : surfaces) {
        blocks.push_back(spacerBlock(12));
        blocks.push_back(textBlock(reportCellText(jsonAt(surface, "name")) + " · " +
                                       formatReportNumber(jsonAt(surface, "kwp"), 2) + " kWp",
                                   12, true, kDarkBlueGrey));
        blocks.push_back(spacerBlock(7));
        std::vector<std::vector<ReportCell>> rows;
        for (const auto& [label, value] : describeSurfaceParameterSet(surface)) rows.push_back({Json(label), Json(value)});
        blocks.push_back(reportTable(context, {Json("Parameter"), Json("Ansatz / Nachweis")}, rows, options));
    }
    return blocks;
}

}  // namespace

// Places label and value above a track with a coloured bar. A total starts at zero, a step covers
// the gap between its two values. With scale 1000 and a width of 500, a step from 900 to 800
// starts at 400 and is 50 long, in red; its right end at 450 is where a total of 900 would end. A
// total of 800 starts at 0 and is 400 long.
BlockPtr buildWaterfallRow(const std::string& label, double before, double after, double scale, bool total,
                           double width) {
    // A width of zero or less stands for the full text width.
    const double w = width > 0 ? width : reportTextWidth();
    // Keeps the divisor at 1 or more, so a chart whose scale is 0 does not divide by zero.
    const double s = std::max(scale, 1.0);
    // Needed only for the value text; a total carries 0 as its before value, whatever the caller
    // passed.
    const WaterfallRow row{label, total ? 0.0 : before, after, total};
    BlockPtr labelText = textBlock(label, 9, false, kBlack);
    BlockPtr valueText = textBlock(waterfallValueText(row), 9, true, kBlack);
    valueText->textAlign = HAlign::Right;
    BlockPtr line = rowBlock({labelText, valueText}, {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Top, 6);

    // The smaller value is the left edge for gains and losses alike. A negative one is lifted to
    // the edge of the track: a step from -20 to 30 starts at 0.
    const double start = total ? 0.0 : std::max(std::min(before, after) / s, 0.0) * w;
    const double energy = total ? after : std::fabs(after - before);
    // The minimum also covers a total of zero, which gets a bar 0.5 long.
    double length = std::max(energy / s * w, kShortestBar);
    // The bar is clipped to the track.
    const double offset = std::min(start, w);
    // The bar gets at most the room right of the offset. With scale 1000 and width 500, a step
    // from 1200 to 1100 would start at 550; the offset is cut to 500, no length remains and the
    // track stays empty.
    length = std::min(length, w - offset);
    // A step without change counts as a gain and is drawn in teal.
    const Color colour = total ? kDarkBlueGrey : after >= before ? kTeal : kLossRed;
    std::vector<BlockPtr> parts;
    std::vector<ColumnWidth> widths;
    // Parts without width are skipped. The row still has at least one part: with an offset of 0
    // the length is above zero for any positive width.
    if (offset > 0) {
        parts.push_back(fixedBox(offset, kTrackHeight, std::nullopt));
        widths.push_back(ColumnWidth::fixed(offset));
    }
    if (length > 0) {
        parts.push_back(fixedBox(length, kTrackHeight, colour));
        widths.push_back(ColumnWidth::fixed(length));
    }
    // The track has its own fixed size, so the light panel spans the full width even where the bar
    // ends early.
    BlockPtr track = boxBlock(rowBlock(std::move(parts), std::move(widths)), {}, kLightPanel);
    track->width = w;
    track->height = kTrackHeight;
    BlockPtr column = columnBlock({line, spacerBlock(4), track});
    column->spaceAbove = 5;
    column->spaceBelow = 5;
    return column;
}

// Returns an empty list when the project holds no mounting exchange, which the section function
// takes as a sign to add no pages.
std::vector<BlockPtr> mountingExchangeBlocks(ReportContext& context) {
    const Json& project = context.project();
    if (!isPresent(project, "mountingExchange")) return {};
    // Relies on the check above, because indexing a const value cannot create a missing key.
    const Json& exchange = project["mountingExchange"];
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Montageplanung · Fremdnachweise"));
    blocks.push_back(reportParagraph(
        context, joinedParts({reportCellText(jsonAt(exchange, "provider")), reportCellText(jsonAt(exchange, "source"))})));
    blocks.push_back(reportNoteBox(context, mountingExchangeStatusText(project)));
    blocks.push_back(reportParagraph(context, "Neutrale Montagerückgabe vom " +
                                                  germanDateOrTimeText(reportCellText(jsonAt(exchange, "receivedAt"))) +
                                                  ". Statik bleibt ein fachlich zu prüfender Fremdnachweis. Die Rückgabe "
                                                  "ersetzt keine Herstellerfreigabe oder Tragfähigkeitsprüfung."));
    const Json& documents = listOrEmpty(jsonAt(exchange, "documents"));
    // Without documents the table is left out and not printed as a bare header; the checksum line
    // below follows in both cases.
    if (!documents.empty()) {
        std::vector<std::vector<ReportCell>> rows;
        for (const Json& d : documents) {
            rows.push_back({Json(reportCellText(jsonAt(d, "kind"))), Json(reportCellText(jsonAt(d, "name"))),
                            Json(reportCellText(jsonAt(d, "sha256")))});
        }
        ReportTableOptions options;
        options.fontSize = 8;
        blocks.push_back(reportTable(context, {Json("Art"), Json("Projektunterlage"), Json("SHA-256")}, rows, options));
    }
    blocks.push_back(reportParagraph(context, "Rückgabe-Prüfsumme: " + reportCellText(jsonAt(exchange, "responseSha256"))));
    return blocks;
}

// Each inner list is passed on as a group of its own. Audit and weather analysis are tested
// separately, so either can appear without the other, while weather range and origin come as a
// pair.
std::vector<std::vector<BlockPtr>> yieldAuditPageGroups(ReportContext& context) {
    const Json& result = context.result;
    std::vector<std::vector<BlockPtr>> groups;
    const Json& audit = jsonAt(result, "yieldAudit");
    if (audit.is_object()) groups.push_back(waterfallBlocks(context, audit));
    const Json& analysis = jsonAt(result, "weatherAnalysis");
    if (analysis.is_object()) {
        groups.push_back(weatherRangeBlocks(context, analysis));
        groups.push_back(weatherProvenanceBlocks(context, analysis));
    }
    const Json& surfaces = listOrEmpty(jsonAt(jsonAt(result, "calculationModel"), "surfaces"));
    // One surface with its own parameters is enough to include the group, which then lists all
    // surfaces. An empty list yields false and adds nothing.
    const bool anyOwn = std::any_of(surfaces.begin(), surfaces.end(), [](const Json& s) {
        return isTrueValue(jsonAt(jsonAt(s, "parameters"), "enabled"));
    });
    if (anyOwn) groups.push_back(parameterBlocks(context, surfaces));
    return groups;
}

void addMountingExchangeSection(ReportBuild& build) {
    std::vector<BlockPtr> blocks = mountingExchangeBlocks(build.context());
    if (!blocks.empty()) build.addReportPages(blocks);
}

void addYieldAuditSections(ReportBuild& build) {
    // All groups are built before the first one is added, so a throw while building leaves none of
    // them in the report.
    for (const auto& group : yieldAuditPageGroups(build.context())) build.addReportPages(group);
}

}  // namespace vantero
