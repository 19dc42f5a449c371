// The price-free "Aufmaß / Baustellenblatt": project identity, the five
// site checks, the sixteen site details with room for handwriting, the
// attachments with their checksums and two signature fields.
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "exports/document_builders.hpp"
#include "exports/handoff_section.hpp"
#include "exports/material_list.hpp"
#include "exports/technical_pdf_frame.hpp"
#include "reports/page_frame.hpp"

namespace vantero {

namespace {

// Searches the known categories by key and falls back to the stored text, so an unlisted category
// still appears in the table.
std::string categoryLabel(const Json& category) {
    for (const HandoffLabel& known : kAttachmentCategories)
        if (textIs(category, known.key)) return known.label;
    return technicalText(category);
}

// Returns the sheet's blocks in reading order. The caller has already validated transfer, site and
// attachments; the one rule checked here is that site details are text.
std::vector<BlockPtr> siteSheetBody(ReportContext& context, const Json& transfer, const Json& site,
                                    const Json& attachments) {
    std::vector<BlockPtr> blocks;
    blocks.push_back(buildTechnicalTitleBlock(
        context, transfer, "Aufmaß / Baustellenblatt",
        "Technische Erfassung für Vor-Ort-Termin, Montagevorbereitung und Projektdokumentation. Leere Felder können "
        "handschriftlich ergänzt werden."));
    blocks.push_back(
        buildProjectInformationTable(context, transfer, {"Projekt", "Kunde", "Anschrift", "Variante", "Datenstand"}));

    // Opens each section with the same 18 pt gap and sub-heading, so that the spacing stays
    // uniform.
    auto section = [&](const std::string& title) {
        blocks.push_back(spacerBlock(18));
        for (BlockPtr& b : technicalSubHeading(title, 8)) blocks.push_back(std::move(b));
    };

    section("Prüfstatus vor Ort");
    std::vector<std::vector<std::string>> checks;
    for (const HandoffLabel& check : kSiteChecks) {
        const Json& value = jsonAt(site, check.key);
        // Only a stored boolean true counts as checked; false, null or the text "true" all print
        // "Offen". The type is tested first because get<bool> throws on a value of another type.
        checks.push_back({check.label, value.is_boolean() && value.get<bool>() ? "Geprüft" : "Offen"});
    }
    TechnicalTableColumns checkColumns;
    checkColumns.fontSize = 8;
    checkColumns.cellPadding = {7, 4, 7, 4};
    blocks.push_back(technicalTable({"Prüfpunkt", "Status"}, checks, checkColumns));

    section("Aufmaß und Baustellenangaben");
    std::vector<std::vector<std::string>> details;
    for (const HandoffLabel& detail : kSiteDetails) {
        // A detail stored as null passes the hand-off rules; it is an empty cell.
        const Json& value = jsonAt(site, detail.key);
        // A number or list here stops the whole document with a message naming the detail, instead
        // of printing a value nobody entered as text.
        requireCondition(value.is_null() || value.is_string(),
                         std::string("Baustellenangabe ") + detail.label + ": Text erforderlich.");
        // Trimming turns "  3,5 m " into "3,5 m" and a text of blanks into an empty cell, which
        // leaves the room free for handwriting.
        details.push_back({detail.label, std::string(trimWhitespace(technicalText(value)))});
    }
    TechnicalTableColumns detailColumns;
    detailColumns.fontSize = 8;
    detailColumns.cellPadding = {7, 5, 7, 5};
    blocks.push_back(technicalTable({"Angabe", "Erfasst / handschriftlich ergänzen"}, details, detailColumns));

    section("Zugeordnete Projektunterlagen");
    // Without attachments a note takes the place of a table that would have nothing but its
    // header.
    if (attachments.empty()) {
        blocks.push_back(reportNoteBox(context, "Noch keine Datenblätter, Fotos oder sonstigen Unterlagen zugeordnet."));
    } else {
        std::vector<std::vector<std::string>> rows;
        for (const Json& attachment : attachments) {
            // The cells must follow the header's order: kind, file, checksum, note. Only the first
            // 12 characters of the checksum are printed, which is enough to tell files apart by
            // eye but not to verify one.
            rows.push_back({categoryLabel(jsonAt(attachment, "category")), technicalText(jsonAt(attachment, "name")),
                            textPrefix(jsonAt(attachment, "sha256"), 12), technicalText(jsonAt(attachment, "notes"))});
        }
        TechnicalTableColumns columns;
        columns.fontSize = 7.5;
        columns.cellPadding = {7, 4, 7, 4};
        blocks.push_back(technicalTable({"Art", "Datei", "Prüfsumme", "Hinweis"}, rows, columns));
    }

    blocks.push_back(spacerBlock(24));
    // Both fields get an equal share of the width with a 24 pt gap between them.
    blocks.push_back(rowBlock({buildSignatureLine("Erfasst durch"), buildSignatureLine("Datum / Unterschrift")},
                              {ColumnWidth::flex(1), ColumnWidth::flex(1)}, VAlign::Top, 24));
    blocks.push_back(reportNoteBox(context,
                                   "Dieses Blatt dokumentiert technische Angaben. Es enthält keine Preise, "
                                   "Bestellungen oder Angebotsbestandteile."));
    return blocks;
}

}  // namespace

// transfer supplies the project table, the QR code and the document date, handoff the site record
// and attachments, and project the installer named in the header. Both sections are validated
// before any layout, so a broken rule throws without producing bytes.
std::string buildSiteSheetPdf(const Json& transfer, const Json& handoff, const Json& project, const ExportFonts& fonts) {
    ensureReportResources();
    validateMaterialList(transfer);
    validateHandoffSection(handoff);
    const Json& site = jsonAt(handoff, "site");
    const Json& attachments = jsonAt(handoff, "attachments");
    const TechnicalPdfFrame frame = buildTechnicalPdfFrame(
        [&](ReportContext& context) { return siteSheetBody(context, transfer, site, attachments); },
        "AUFMASS- UND BAUSTELLENBLATT", project, transfer, fonts);
    return saveTechnicalPdf({"Vantero - Aufmaß- und Baustellenblatt", "Vantero", "Vantero Native",
                             "Technisches Aufmaß- und Baustellenblatt ohne Preise"},
                            frame, fonts);
}

}  // namespace vantero
