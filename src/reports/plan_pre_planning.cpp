/*
 * Builds the text blocks of the pre-planning pages and hands them to the PDF document as an A4
 * portrait page group. Header and footer are not part of the body blocks: the group settings carry
 * callbacks that build them from the project and from the page numbers passed in. The cable blocks
 * draw on two inputs, the stored segments of the cable and the totals, limits and issues of its
 * evaluation. Figures go through one shared rule, so a gap prints as "offen" instead of leaving a
 * unit without a value.
 */
#include "reports/plan_pre_planning.hpp"

#include "design/cable_run.hpp"
#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "electrician_plan/single_line_builders.hpp"
#include "exports/export_worker.hpp"
#include "reports/plan_pdf_frame.hpp"

namespace vantero {

namespace {

// Null becomes empty text, so a caller that wants "offen" has to test for it first. A string is
// returned before dump is reached because dump would put quotes around it; dump serves the
// remaining kinds, so a stored true prints as "true".
std::string plainText(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(value);
    return value.dump();
}

BlockPtr line(const std::string& text, double size, bool bold = false, double above = 0) {
    BlockPtr block = textBlock(text, size, bold, kBlack);
    block->spaceAbove = above;
    return block;
}

}  // namespace

// A missing installer name arrives as empty text and is left out by the join, so the header then
// starts with the project text.
std::string prePlanningHeaderText(const Json& project) {
    return joinedParts({plainText(jsonAt(jsonAt(project, "installer"), "name")),
                        planProjectText(jsonAt(project, "meta"))});
}

std::vector<BlockPtr> prePlanningHeader(const Json& project) {
    BlockPtr header = textBlock(prePlanningHeaderText(project), 9, false, kBlack);
    // Limits the header to two lines, so a long project text cannot take ever more height from the
    // body.
    header->maxLines = 2;
    BlockPtr state = textBlock("ELEKTRISCHE VORPLANUNG · ENTWURF ZUR ABSTIMMUNG", 7, false, kPlanNotice);
    state->spaceAbove = 2;
    state->spaceBelow = 8;
    return {header, state};
}

std::string prePlanningFooterText(int page, int pages) {
    return "Elektrische Vorplanung · Seite " + std::to_string(page) + " / " + std::to_string(pages);
}

std::vector<BlockPtr> prePlanningFooter(int page, int pages) {
    return {spacerBlock(8), textBlock(prePlanningFooterText(page, pages), 8, false, kBlack)};
}

// keepWithNext holds the heading on the same page as the block after it, so it does not end a page
// alone.
BlockPtr prePlanningHeading(const std::string& text) {
    BlockPtr heading = textBlock(text, 17, true, kPlanNavy);
    heading->spaceAbove = 12;
    heading->spaceBelow = 12;
    heading->keepWithNext = true;
    return heading;
}

// The cancel check comes before anything is added, so a cancelled export leaves the document
// without this section.
void addPrePlanningSection(PdfDocument& document, const Json& project, const std::vector<BlockPtr>& blocks) {
    throwIfExportCancelled();
    PageGroupSettings settings;
    settings.size = PageSize::a4();
    settings.margins = Insets::all(36);
    // The project is captured by value: the callback keeps its own copy and does not depend on how
    // long the caller's project lives.
    settings.frame.header = [project](int, int) { return prePlanningHeader(project); };
    settings.frame.footer = [](int page, int pages) { return prePlanningFooter(page, pages); };
    document.addPageGroup(blocks, settings);
}

// Numbers alone get the decimals of their kind. A figure stored as text, such as "12,5", passes
// through as it was entered.
std::string formatFigureOrOpen(const Json& value, Figure kind) {
    if (value.is_number()) return figureText(value, kind);
    return textOrOpenValue(value);
}

// Zero is not open: a stored 0 prints as a number, while null and "  " both read "offen".
std::string textOrOpenValue(const Json& value) {
    // A blank text is as open as a missing one: a label never stands alone.
    if (value.is_null() || (value.is_string() && isBlankText(value.get_ref<const std::string&>()))) return "offen";
    return plainText(value);
}

std::vector<BlockPtr> cableEvaluationBlock(const Json& cable) {
    return cableEvaluationBlock(cable, evaluateCableRun(cable));
}

// The evaluation must have been made from this same cable. Segments are read from one and limits
// from the other, and nothing here compares them.
std::vector<BlockPtr> cableEvaluationBlock(const Json& cable, const Json& evaluation) {
    const auto f = [](const Json& v, Figure kind) { return formatFigureOrOpen(v, kind); };
    std::vector<BlockPtr> blocks{spacerBlock(6)};
    std::string head = "Länge " + f(jsonAt(evaluation, "length"), Figure::Length) + " m";
    // Requires the stored boolean true. Otherwise the headline ends after the length, and no
    // voltage change or loss is shown for an incomplete run.
    if (jsonAt(evaluation, "complete") == Json(true))
        head += " · Spannungsänderung " + f(jsonAt(evaluation, "dropPercent"), Figure::VoltageDropPercent) +
                " % · Verlust " + f(jsonAt(evaluation, "lossW"), Figure::PowerW) + " W";
    blocks.push_back(line(head, 10, true));
    const Json& segments = jsonAt(cable, "segments");
    if (segments.is_array()) {
        // Segments are numbered from 1 in stored order. The three factors print without names, so
        // their order temperature / grouping / installation is the reader's only key to them.
        int i = 0;
        for (const Json& s : segments) {
            ++i;
            // A missing or blank part of the laying line reads "offen", like every other open figure.
            blocks.push_back(line("Abschnitt " + std::to_string(i) + ": " + f(jsonAt(s, "length"), Figure::Length) +
                                      " m · " + f(jsonAt(s, "section"), Figure::CrossSection) + " mm² · " +
                                      f(jsonAt(s, "parallel"), Figure::Count) + " parallel · " +
                                      f(jsonAt(s, "temperature"), Figure::TemperatureC) + " °C\nBasis-Iz " +
                                      f(jsonAt(s, "izBase"), Figure::Current) + " A · Faktoren " +
                                      f(jsonAt(s, "temperatureFactor"), Figure::Ratio) + " / " +
                                      f(jsonAt(s, "groupFactor"), Figure::Ratio) + " / " +
                                      f(jsonAt(s, "installationFactor"), Figure::Ratio) + "\n" +
                                      textOrOpen(jsonAt(s, "installation")) +
                                      " · " + textOrOpen(jsonAt(s, "source")),
                                  9, false, 6));
        }
    }
    // An absent limit drops its whole line here instead of reading "offen". The assumption goes
    // through plainText, so without one the line simply ends after the value.
    if (!jsonAt(evaluation, "weakestIz").is_null())
        blocks.push_back(line("Kleinste Gesamtstrombelastbarkeit: " + f(jsonAt(evaluation, "weakestIz"), Figure::Current) + " A. " +
                                  plainText(jsonAt(evaluation, "assumption")),
                              9));
    if (!jsonAt(evaluation, "shortCircuitSection").is_null())
        blocks.push_back(line(
            "Adiabatischer Mindestquerschnitt: " + f(jsonAt(evaluation, "shortCircuitSection"), Figure::CrossSection) + " mm²", 9));
    const Json& issues = jsonAt(evaluation, "issues");
    if (issues.is_array())
        for (const Json& issue : issues) blocks.push_back(line("Offen / prüfen: " + plainText(issue), 9));
    // Added whatever the evaluation says, so a complete cable without issues still ends with the
    // checks this calculation does not replace.
    blocks.push_back(line("Zusätzlich prüfen: Spannungsfestigkeit, Abschaltbedingungen, Selektivität, PE/PEN, "
                          "Oberschwingungen, Anschlüsse und örtliche Bedingungen.",
                          8));
    return blocks;
}

}  // namespace vantero
