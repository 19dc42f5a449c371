/*
 * Turns the result's uncertainty record into one group of report blocks: the basis, the P50/P90
 * table, the table of influences, the correlation lines and the closing texts. An empty block list
 * means there is nothing to show, and addUncertaintyAndCalculationBasisPages then adds no pages
 * for it. The same function handles the calculation basis, which follows the uncertainty pages.
 */
#include "reports/uncertainty_pages.hpp"

#include "document/figure_text.hpp"
#include "reports/page_texts.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "results/result_card_texts.hpp"

namespace vantero {

namespace {

// The field name goes into the message so that the reader can find the faulty list. An empty list
// passes.
const Json& requireList(const Json& value, const std::string& field) {
    if (!value.is_array()) throw FormatError("Bericht: „" + field + "“ ist keine Liste.");
    return value;
}

}  // namespace

std::vector<BlockPtr> uncertaintyBlocks(ReportContext& context) {
    const Json& u = jsonAt(context.result, "uncertainty");
    // A result without this record is an ordinary case and gives an empty list, not an error.
    if (!u.is_object()) return {};
    // Both lists are checked before the first block is built. Without components the table of
    // influences has its headings only; without correlations no pair lines are added.
    const Json& components = requireList(jsonAt(u, "components"), "components");
    const Json& correlations = requireList(jsonAt(u, "correlations"), "correlations");
    const Json& single = jsonAt(u, "singleYear");
    const Json& mean = jsonAt(u, "meanYears");

    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Ertragsunsicherheit · P50/P90"));
    blocks.push_back(reportParagraph(context, reportCellText(jsonAt(u, "energyBasis")) + ". Basis: " +
                                                  reportCellText(jsonAt(u, "source")) + "; Normierung " +
                                                  factorText(jsonAt(u, "normalizationFactor")) + "."));
    // P90 is the yield reached or exceeded with 90 % probability. The first row is a single year
    // in kWh, the second the average over "years" in kWh/a, so a value of 10 reads "Mittel 10
    // Jahre". Columns 1 to 3 are set as numbers, column 0 holds the labels.
    blocks.push_back(reportTable(
        context, {Json("Zeitraum"), Json("P50"), Json("P90"), Json("σ")},
        {{Json("Einzeljahr"), Json(formatReportNumber(jsonAt(single, "p50Kwh")) + " kWh"),
          Json(formatReportNumber(jsonAt(single, "p90Kwh")) + " kWh"),
          Json(formatReportNumber(jsonAt(single, "sigmaPercent"), 2) + " %")},
         {Json("Mittel " + figureText(jsonAt(u, "years"), Figure::Count) + " Jahre"),
          Json(formatReportNumber(jsonAt(mean, "p50Kwh")) + " kWh/a"),
          Json(formatReportNumber(jsonAt(mean, "p90Kwh")) + " kWh/a"),
          Json(formatReportNumber(jsonAt(mean, "sigmaPercent"), 2) + " %")}},
        numberColumns({1, 2, 3})));
    std::vector<std::vector<ReportCell>> rows;
    // Only the kind "annual" is shown as yearly; any other value falls to the lasting kind, so a
    // new kind needs its own case here.
    for (const Json& c : components) {
        rows.push_back({Json(requireReportText(jsonAt(c, "name"), "name")),
                        Json(formatReportNumber(jsonAt(c, "sigmaPercent"), 2) + " %"),
                        Json(textIs(jsonAt(c, "kind"), "annual") ? "jährlich" : "dauerhaft"),
                        Json(requireReportText(jsonAt(c, "source"), "source"))});
    }
    blocks.push_back(reportTable(context, {Json("Einfluss"), Json("1σ"), Json("Zeitbezug"), Json("Quelle")}, rows,
                                 numberColumns({1})));
    blocks.push_back(reportParagraph(context, "Korrelationsannahmen: " + reportCellText(jsonAt(u, "correlationSource")) +
                                                  "; zeitlich " + factorText(jsonAt(u, "annualCorrelation")) + "."));
    // The pairs hold component ids; the customer reads the names.
    for (const Json& pair : correlations) {
        // Each pair gets a paragraph of its own with its coefficient and source. The component
        // list is passed along because the names are looked up there.
        blocks.push_back(reportParagraph(context, uncertaintyComponentName(components, jsonAt(pair, "a")) + " / " +
                                                      uncertaintyComponentName(components, jsonAt(pair, "b")) + ": " +
                                                      factorText(jsonAt(pair, "rho")) + "; " +
                                                      reportCellText(jsonAt(pair, "source"))));
    }
    blocks.push_back(reportParagraph(context, requireReportText(jsonAt(u, "method"), "method")));
    blocks.push_back(reportParagraph(context, requireReportText(jsonAt(u, "limits"), "limits")));
    return blocks;
}

// Each group is added only when it has blocks. The uncertainty pages are already in the build when
// the calculation basis is put together, so an exception from the second step leaves the first
// group added.
void addUncertaintyAndCalculationBasisPages(ReportBuild& build) {
    std::vector<BlockPtr> uncertainty = uncertaintyBlocks(build.context());
    if (!uncertainty.empty()) build.addReportPages(uncertainty);
    std::vector<BlockPtr> basis = calculationBasisBlocks(build.context());
    if (!basis.empty()) build.addReportPages(basis);
}

}  // namespace vantero
