// The printable "Übergabe-Stückliste": every position of a material list
// with category, article, article number, quantity and origin, in a frame
// of its own with the company logo and the product word on the first page.
#include "document/trim_text.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/document_builders.hpp"
#include "exports/material_list.hpp"
#include "document/figure_text.hpp"
#include "exports/technical_pdf_frame.hpp"
#include "reports/document_time.hpp"
#include "reports/page_frame.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

namespace {

// Builds the frame repeated around the body. The two lambdas live on in the returned settings
// after this call has ended, so they capture their strings by value; captured references would
// dangle.
PageGroupSettings materialListPageSettings(const std::string& installer, const std::string& number,
                                           const std::string& time) {
    PageGroupSettings settings;
    settings.size = PageSize::a4();
    settings.margins = kTechnicalPdfMargins;
    // Both page arguments go unused because the header reads the same wherever it is drawn.
    settings.frame.header = [installer, number](int, int) {
        BlockPtr name = textBlock(installer + " · Übergabe-Stückliste", 9, false, kDarkBlueGrey);
        // Installer name and project number are free text, so each is held to two lines; a very
        // long one would otherwise take height from the body.
        name->maxLines = 2;
        BlockPtr right = textBlock(number, 8, false, kBlack);
        right->maxLines = 2;
        BlockPtr row = rowBlock({name, right}, {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center, 12);
        // A box without content has no size of its own, so expand and height are what turn it into
        // a teal line of height 1.
        BlockPtr rule = boxBlock(nullptr, {}, kTeal);
        rule->expand = true;
        rule->height = 1;
        return std::vector<BlockPtr>{row, spacerBlock(10), rule};
    };
    // Unlike the header, this depends on both arguments: page 2 of 5 prints "2 / 5".
    settings.frame.footer = [time](int page, int pages) {
        BlockPtr left = textBlock("ÜBERGABE-STÜCKLISTE · KEINE PREISE · " + time, 8, false, kBlack);
        BlockPtr right = textBlock(std::to_string(page) + " / " + std::to_string(pages), 8, false, kBlack);
        BlockPtr row = rowBlock({left, right}, {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center, 12);
        return std::vector<BlockPtr>{spacerBlock(12), row};
    };
    return settings;
}

// Collects the body from top to bottom; the order of the push_back calls is the order on the page.
// All figures and texts of the list come from transfer, while context supplies the logo and the
// drawing helpers' settings.
std::vector<BlockPtr> materialListBody(ReportContext& context, const Json& transfer, const std::string& time) {
    const Json& project = jsonAt(transfer, "project");
    std::vector<BlockPtr> blocks;
    blocks.push_back(spacerBlock(18));
    // A null logo leaves the whole row out. When there is one, the empty spacer fills the flexible
    // column and pushes the logo to the right edge.
    if (BlockPtr logo = buildCompanyLogo(context))
        blocks.push_back(rowBlock({spacerBlock(0), logo}, {ColumnWidth::flex(1), ColumnWidth{}}));
    BlockPtr word = textBlock("VANTERO", 10, true, kTeal);
    word->letterSpacing = 2.5;
    blocks.push_back(word);
    blocks.push_back(buildTechnicalTitleBlock(
        context, transfer, "Übergabe-Stückliste",
        "Technische Materialübersicht für die manuelle Übernahme oder den Import in nachgelagerte Systeme."));

    std::vector<std::vector<ReportCell>> info;
    // Each label is both the printed text and the key projectInformationValue looks up, so
    // rewording one here also changes what is asked for.
    for (const char* label : {"Projekt", "Kunde", "Anschrift", "Variante"})
        info.push_back({Json(label), Json(projectInformationValue(transfer, label))});
    // The row for the saved state appears only when the list carries a revision object; with null
    // or another kind of value it is left out instead of standing empty.
    if (const Json& revision = jsonAt(project, "revision"); revision.is_object()) {
        info.push_back({Json("Gespeicherter Stand"), Json(savedStateText(jsonAt(revision, "id"), jsonAt(revision, "created")))});
    }
    // The fingerprint is cut to 12 characters to fit the cell. The README of the package prints it
    // in full, so a printed list can be matched to a package by this beginning.
    info.push_back({Json("Export"), Json(time + " · Datenstand " + textPrefix(jsonAt(transfer, "fingerprint"), 12))});
    ReportTableOptions options;
    options.fontSize = 8.5;
    blocks.push_back(reportTable(context, {Json("Projektangabe"), Json("Wert")}, info, options));

    blocks.push_back(reportNoteBox(
        context,
        "Diese Stückliste enthält keine Preise und ist kein Angebot. Automatisch ermittelte Mengen stammen aus der "
        "gewählten Planung; manuelle Positionen stammen aus der ergänzten Materialliste. Artikel, Mengen, Einheiten "
        "und offene Positionen vor der Übernahme in ein anderes System prüfen."));
    const Json& summary = jsonAt(transfer, "summary");
    // The tiles repeat the counts stored in the list's summary and are not recounted from the
    // items below, so both have to agree in the list itself.
    blocks.push_back(summaryTileRow({{technicalText(jsonAt(summary, "positions")), "Positionen"},
                                     {technicalText(jsonAt(summary, "automaticPositions")), "aus Planung"},
                                     {technicalText(jsonAt(summary, "manualPositions")), "manuell ergänzt"},
                                     {technicalText(jsonAt(summary, "openQuantities")), "Mengen offen"}}));
    blocks.push_back(spacerBlock(20));
    for (BlockPtr& b : technicalSubHeading("Positionen", 9)) blocks.push_back(std::move(b));

    const Json& items = jsonAt(transfer, "items");
    std::vector<std::vector<std::string>> rows;
    std::vector<std::vector<std::string>> notes;
    rows.reserve(items.size());
    // Positions are numbered by their order in items, starting at 1. The same number goes into the
    // notes table, which is how a reader finds the row a note belongs to.
    std::size_t place = 0;
    for (const Json& item : items) {
        const std::string number = std::to_string(++place);
        const std::string manufacturer = technicalText(jsonAt(item, "manufacturer"));
        const std::string name = technicalText(jsonAt(item, "name"));
        // The cells follow the header order of the table below. Without a manufacturer the name
        // stands alone, so no blank first line appears. The line break given to
        // quantityWithUnitText puts the unit under the quantity, and a source other than
        // "planning" is printed as "Manuell".
        rows.push_back({number, technicalText(jsonAt(item, "categoryLabel")),
                        manufacturer.empty() ? name : manufacturer + "\n" + name,
                        technicalText(jsonAt(item, "articleNumber")),
                        quantityWithUnitText(jsonAt(item, "quantity"), technicalText(jsonAt(item, "unit")), "\n"),
                        textIs(jsonAt(item, "source"), "planning") ? "Planung" : "Manuell"});
        // Trimming only decides whether there is a note: one made of blanks adds no row, while a
        // real one is printed with its own spacing.
        const std::string note = technicalText(jsonAt(item, "notes"));
        if (!trimWhitespace(note).empty()) notes.push_back({number, name, note});
    }
    TechnicalTableColumns columns;
    // One width for each of the six headings, in the same order. The flexible shares add up to
    // 6.4, so the article column gets 2.3 of 6.4, about 36 percent of what the fixed 27 leave
    // over.
    columns.widths = {ColumnWidth::fixed(27),  ColumnWidth::flex(1.05), ColumnWidth::flex(2.3),
                      ColumnWidth::flex(1.1),  ColumnWidth::flex(1.05), ColumnWidth::flex(0.9)};
    columns.fontSize = 7.5;
    columns.cellPadding = {5, 4, 5, 4};
    blocks.push_back(
        technicalTable({"Pos.", "Kategorie", "Hersteller / Artikel", "Art.-Nr.", "Menge / Einheit", "Herkunft"}, rows,
                       columns));

    // Heading and table go together, so a list without notes ends after the positions.
    if (!notes.empty()) {
        blocks.push_back(spacerBlock(20));
        for (BlockPtr& b : technicalSubHeading("Positionshinweise", 9)) blocks.push_back(std::move(b));
        TechnicalTableColumns noteColumns;
        noteColumns.fontSize = 8;
        noteColumns.cellPadding = {7, 4, 7, 4};
        blocks.push_back(technicalTable({"Pos.", "Artikel", "Hinweis"}, notes, noteColumns));
    }
    return blocks;
}

}  // namespace

// Checks the list before any of its values reach a page. The list gives number, time and content,
// while the project gives the installer name and the report context, so both must describe the
// same project.
std::string buildHandoverMaterialListPdf(const Json& transfer, const Json& project, const ExportFonts& fonts) {
    ensureReportResources();
    validateMaterialList(transfer);
    ReportContext context = technicalReportContext(project, fonts);
    const std::string time = germanTimestampText(jsonAt(transfer, "generatedAt"));
    const std::string installer = technicalText(jsonAt(jsonAt(project, "installer"), "name"));
    const std::string number = technicalText(jsonAt(jsonAt(transfer, "project"), "number"));
    TechnicalPdfFrame frame;
    frame.settings = materialListPageSettings(installer, number, time);
    frame.body = materialListBody(context, transfer, time);
    // The creation time of the document is the list's own time and not the clock, so it agrees
    // with the time printed in the footer and the information table.
    frame.createdMicros = materialListTime(transfer);
    return saveTechnicalPdf({"Vantero - Übergabe-Stückliste", "Vantero", "Vantero Native",
                             "Technische Stückliste ohne Preise und Angebotslogik"},
                            frame, fonts);
}

}  // namespace vantero
