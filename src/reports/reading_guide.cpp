/*
 * Builds the clickable contents pages and inserts them right behind the first page group. Titles
 * and anchors come from the recorded headings, page numbers from the document's outline, so all
 * other groups must be in place first. Because the guide pushes later pages back, its numbers
 * depend on its own length, which is found by building and measuring repeatedly.
 */
#include "reports/reading_guide.hpp"

#include <map>

#include "engine/energy/ground_park.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

namespace {

constexpr const char* kGlossary =
    "Einheiten einfach erklärt\n"
    "kWp: Nennleistung der Solarmodule unter Prüfbedingungen.\n"
    "kW: Leistung zu einem bestimmten Zeitpunkt.\n"
    "kWh: erzeugte, verbrauchte oder gespeicherte Strommenge.";
// Starts with a line break because glossary appends it directly to kGlossary.
constexpr const char* kAutarkyLine = "\nAutarkie: Anteil Ihres Strombedarfs, den eigener Solarstrom deckt.";

// A plant that sells all it generates shows no autarky to explain.
std::string glossary(const Json& project) {
    return std::string(kGlossary) + (feedsAllGeneration(project) ? "" : kAutarkyLine);
}

// The title column takes the spare width, which pushes the page number to the right edge. The link
// sits on the outer box, so the whole line is covered, not just the text.
BlockPtr guideLine(const BlockPtr& heading, const std::string& pageText) {
    BlockPtr row = rowBlock({textBlock(heading->outlineTitle, 9, false, kTeal), textBlock(pageText, 9, true, kBlack)},
                            {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center, 12);
    BlockPtr box = boxBlock(row, {8, 5, 8, 5});
    box->expand = true;
    box->bottomRule = kLightPanel;
    box->bottomRuleWidth = 1;
    box->linkAnchor = heading->anchor;
    return box;
}

}  // namespace

void addReadingGuidePage(ReportBuild& build) {
    ReportContext& context = build.context();
    PdfDocument& document = build.document();
    std::map<std::string, int> pageOfAnchor;
    // Subheadings are left out; only level 0 entries can match the section headings listed below.
    for (const OutlineEntry& entry : document.outline())
        if (entry.level == 0) pageOfAnchor[entry.anchor] = entry.pageId;
    // Directly after the first group, so a first section of several pages
    // stays together; the cover is one page, which gives index 1.
    const int index = build.firstGroupPageCount();
    const std::vector<BlockPtr>& headings = build.recordedHeadings();

    auto blocksFor = [&](int guidePages) {
        BlockPtr title = textBlock("Ihr Weg durch den Bericht", 22, true, kDarkBlueGrey);
        title->spaceAbove = 14;
        title->spaceBelow = 14;
        std::vector<BlockPtr> blocks{
            title,
            reportParagraph(context,
                            "Sie möchten zuerst das Ergebnis sehen? Die separate Kurzfassung zeigt Anlage, Kosten und "
                            "nächste Schritte. Hier finden Sie die Einzelheiten und Nachweise zum selben Planstand."),
            reportParagraph(context, "Thema anklicken oder direkt zur angegebenen Seite blättern. Weitere Unterthemen "
                                     "finden Sie in den PDF-Lesezeichen.")};
        for (std::size_t i = 1; i < headings.size(); ++i) {
            std::string pageText;
            auto it = pageOfAnchor.find(headings[i]->anchor);
            // Zero marks a heading without an outline entry. Its line still appears, with an empty
            // page number.
            const int current = it == pageOfAnchor.end() ? 0 : document.pageNumberOf(it->second);
            // Pages from the insertion point on move back by the guide's pages.
            if (current > 0) pageText = std::to_string(current > index ? current + guidePages : current);
            blocks.push_back(guideLine(headings[i], pageText));
        }
        blocks.push_back(spacerBlock(16));
        blocks.push_back(reportNoteBox(context, glossary(context.project())));
        return blocks;
    };
    // The numbers depend on the guide's own length; settle it first.
    const PageGroupSettings settings = reportPageSettings(context);
    int guidePages = 1;
    std::vector<BlockPtr> blocks = blocksFor(guidePages);
    // Starts from one page: if two are measured, the blocks are rebuilt with numbers shifted by
    // two and measured again. The loop ends when the length repeats, and the limit of three rounds
    // keeps it from swinging between two lengths forever.
    for (int round = 0; round < 3; ++round) {
        const int measured = document.measurePageCount(blocks, settings);
        if (measured == guidePages) break;
        guidePages = measured;
        blocks = blocksFor(guidePages);
    }
    build.addReportPages(blocks, index);
}

}  // namespace vantero
