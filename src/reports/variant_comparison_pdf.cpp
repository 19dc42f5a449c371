/*
 * Builds the customer PDF that sets two to four calculated variants side by side.
 * buildVariantComparisonPdf checks the rows, collects their projects and sets up a report context
 * from the first project and the given installer. It then adds a single page group:
 * comparisonContent supplies the blocks, comparisonPageSettings the landscape page with header and
 * footer. Cancellation is tested before and after the group is added, so a cancelled export ends
 * by exception and is not saved.
 */
#include "reports/variant_comparison_pdf.hpp"

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/format_error.hpp"
#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "exports/document_builders.hpp"
#include "exports/export_worker.hpp"
#include "reports/page_frame.hpp"
#include "reports/pdf_document.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_theme.hpp"
#include "results/differing_input_groups.hpp"
#include "results/variant_comparison_texts.hpp"

namespace vantero {

namespace {

constexpr double kMargin = 32;

// Any value that is not a string, null included, reads as an empty string, so callers can join the
// result without testing it.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Name, street and city of the customer; empty parts are left out.
std::string customerLine(const Json& project) {
    const Json& meta = jsonAt(project, "meta");
    return joinedParts({textOf(jsonAt(meta, "customerName")), textOf(jsonAt(meta, "customerStreet")),
                        textOf(jsonAt(meta, "customerCity"))});
}

PageGroupSettings comparisonPageSettings(const Json& installer) {
    PageGroupSettings settings;
    settings.size = PageSize::a4Landscape();
    settings.margins = Insets::all(kMargin);
    const std::string name = textOf(jsonAt(installer, "name"));
    // Read once here, not inside the footer callback, so every page carries the same date even
    // when the export runs past midnight.
    const std::string today = germanLocalDateText(activeClock().nowMicros());
    // Both callbacks capture their text by copy, because they are called after this function has
    // returned and its locals are gone.
    settings.frame.header = [name](int, int) {
        BlockPtr row = rowBlock({textBlock(name, 12, true, kDarkBlueGrey),
                                 textBlock("Vantero · Variantenvergleich", 9, false, kTeal)},
                                {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center);
        return std::vector<BlockPtr>{row, spacerBlock(12)};
    };
    // The flexible spacer takes up the remaining width and so pushes the page counter to the right
    // edge; the second of three pages shows "2 / 3".
    settings.frame.footer = [today](int page, int pages) {
        BlockPtr row = rowBlock({textBlock("Planungsprognose · " + today, 8, false, kBlack), spacerBlock(0),
                                 textBlock(std::to_string(page) + " / " + std::to_string(pages), 8, false, kBlack)},
                                {ColumnWidth{}, ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center);
        return std::vector<BlockPtr>{spacerBlock(10), row};
    };
    return settings;
}

std::vector<BlockPtr> comparisonContent(ReportContext& context, const Json& rows, const Json& firstProject,
                                        const std::vector<std::string>& groups) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(reportSectionHeading(context, "Ihre Anlagenvarianten im Vergleich"));
    const std::string customer = customerLine(firstProject);
    // The customer comes from the first project alone. The line break is added together with the
    // customer, so a project without customer data does not start the paragraph with a blank line.
    blocks.push_back(reportParagraph(
        context, (customer.empty() ? std::string() : customer + "\n") +
                     "Mittleres Szenario; " + selfConsumptionNote(rows)));

    // Column 0 holds the labels of the figures and each variant adds one column after it, so three
    // variants give a header of four cells.
    std::vector<ReportCell> header{Json("Kennzahl")};
    for (const Json& row : rows) header.emplace_back(Json(textOf(jsonAt(row, "name"))));
    std::vector<std::vector<ReportCell>> lines;
    for (const ComparisonLine& figure : variantComparisonLines(rows, ComparisonForm::Document)) {
        std::vector<ReportCell> line{Json(figure.label)};
        for (const std::string& cell : figure.cells) line.emplace_back(Json(cell));
        lines.push_back(std::move(line));
    }
    ReportTableOptions options;
    // Starts at 1 to leave the label column out of the number alignment.
    for (std::size_t column = 1; column < header.size(); ++column) alignNumberColumns(options, {static_cast<int>(column)});
    blocks.push_back(reportTable(context, header, lines, options));
    blocks.push_back(pageBreakBlock());

    blocks.push_back(reportSectionHeading(context, "Annahmen und Datenstand"));
    for (const Json& row : rows) {
        // The notice appears just for variants whose project still carries a catalogDraft; the
        // others are skipped.
        if (!isPresent(jsonAt(row, "project"), "catalogDraft")) continue;
        blocks.push_back(reportNoteBox(context, textOf(jsonAt(row, "name")) +
                                                    ": Bisheriger Kostenansatz. Der gespeicherte Produktentwurf "
                                                    "wurde noch nicht übernommen."));
    }
    if (!groups.empty()) {
        std::string joined;
        // The separator goes in front of a group once something has been joined, so two groups A
        // and B give "A, B" with no trailing comma.
        for (const std::string& group : groups) joined += (joined.empty() ? "" : ", ") + group;
        blocks.push_back(reportNoteBox(context, "Abweichende Annahmen: " + joined +
                                                    ". Diese beeinflussen den Vergleich zusätzlich zur "
                                                    "Anlagentechnik."));
    }
    for (const Json& row : rows) blocks.push_back(reportParagraph(context, describeVariantAssumptions(row)));
    blocks.push_back(reportNoteBox(
        context,
        "Die Werte sind Modellprognosen und keine Ertragsgarantie oder technische Ausführungsfreigabe. Die "
        "Varianten sind getrennte gespeicherte Planungsstände. Vollständige elektrische Nachweise, Annahmen und "
        "Zahlungsreihen sind im jeweiligen Projektbericht zu prüfen."));
    // No logo block means no row at all, so the document then ends with the note above. With a
    // logo, the flexible spacer moves it to the right.
    if (BlockPtr logo = buildCompanyLogo(context)) {
        blocks.push_back(rowBlock({spacerBlock(0), logo}, {ColumnWidth::flex(1), ColumnWidth{}}));
    }
    return blocks;
}

}  // namespace

// Without a text as source the sentence falls back to the stored site data. Null shading ends it
// early with the statement that no geometric shading is active. Shading that is present but has no
// numeric loss shows a dash instead, so an unknown loss is not mistaken for none. The loss is a
// fraction: 0.25 is formatted as 25 percent.
std::string describeVariantAssumptions(const Json& row) {
    const Json& source = jsonAt(row, "source");
    std::string text = textOf(jsonAt(row, "name")) + ": " +
                       (source.is_string() ? source.get<std::string>() : std::string("Hinterlegte Standortdaten")) +
                       ". ";
    const Json& shading = jsonAt(row, "shading");
    if (shading.is_null()) return text + "Keine zusätzliche geometrische Verschattung aktiviert.";
    const Json& loss = jsonAt(shading, "lossFraction");
    text += "Geometrischer Abschlag vor AC-Begrenzung: ";
    text += loss.is_number() ? formatReportNumber(Json(loss.get<double>() * 100.0), 1) + " %" : std::string("–");
    return text + ".";
}

std::string buildVariantComparisonPdf(const Json& rows, const Json& installer, const ExportFonts& fonts) {
    ensureReportResources();
    // Has to come before projects.front() below, which needs at least one entry.
    requireCondition(rows.is_array() && rows.size() >= 2 && rows.size() <= 4, kTwoToFourCalculatedVariants);
    std::vector<Json> projects;
    for (const Json& row : rows) {
        const Json& project = jsonAt(row, "project");
        requireCondition(project.is_object(), kVariantWithoutProject);
        projects.push_back(project);
    }
    // This copy alone receives the installer passed in. The entries of projects stay as they are
    // in the rows, and it is those that listDifferingInputGroups compares.
    Json first = projects.front();
    first["installer"] = installer;
    ReportContextOptions options;
    options.installer = installer;
    ReportContext context = initReportContext(Json{{"project", first}}, fonts.regular, fonts.bold, options);

    PdfDocument document(buildReportTheme(fonts.regular, fonts.bold),
                         DocumentInfo{"Vantero - Anlagenvarianten", "Vantero", "Vantero Native", ""});
    const std::vector<std::string> groups = listDifferingInputGroups(projects);
    // Tested once more before the page group is added, so that a cancelled export does not start
    // on the content.
    throwIfExportCancelled();
    document.addPageGroup(comparisonContent(context, rows, first, groups), comparisonPageSettings(installer));
    throwIfExportCancelled();
    return savePdfDocument(document);
}

}  // namespace vantero
