/*
 * Builds the blank questionnaire as one PDF and returns its bytes. buildSurveyGuidePdf prepares
 * theme, document info and page frame, then adds one page group per template section.
 * sectionBlocks turns a section into a flat list of blocks in print order and relies on
 * surveySectionFields for the fields, while the small helpers set one look for paragraphs and
 * writing lines. Template values that are not strings print as empty text.
 */
#include "site_survey/survey_guide_pdf.hpp"

#include "reports/pdf_document.hpp"
#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_pdf_text.hpp"

namespace vantero {

namespace {

constexpr double kBaseSize = 12;
// The theme's paragraphs: 5 pt between lines; 5 mm below each.
constexpr double kParagraphLineSpacing = 5;
// 5 mm in points: 5 / 25.4 × 72 = 14.17.
constexpr double kParagraphSpaceBelow = 14.17;
constexpr Color kWritingLineGrey{189, 189, 189};

std::string stringAt(const Json& object, std::string_view key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : "";
}

// The index is checked before the access, so an argument list that is too short gives an empty
// text instead of a read past its end.
std::string argText(const Json& args, std::size_t index) {
    return args.is_array() && index < args.size() && args[index].is_string() ? args[index].get<std::string>() : "";
}

BlockPtr paragraph(std::string text, double size) {
    BlockPtr block = textBlock(std::move(text), size, false, kBlack, kParagraphLineSpacing);
    block->justify = true;
    block->spaceBelow = kParagraphSpaceBelow;
    return block;
}

// A box without content and only 0.5 pt high serves as the line; expand lets it take the width on
// offer.
BlockPtr writingLine() {
    BlockPtr rule = boxBlock(nullptr, {}, kWritingLineGrey);
    rule->expand = true;
    rule->height = 0.5;
    return rule;
}

// Label, allowed answers, room and the line to write on; kept on one page.
BlockPtr fieldBlock(const SurveyFieldSpec& field) {
    std::vector<BlockPtr> parts{textBlock(field.label, 9, true, kBlack)};
    // Tested before the options, so a "check" field prints these three fixed answers even if it
    // carried options of its own. A field of another kind without options gets only its label and
    // the line.
    if (field.kind == "check") {
        parts.push_back(textBlock("Erfasst / Offen / Nicht zutreffend", 8, false, kBlack));
    } else if (!field.options.empty()) {
        std::string options;
        // The separator is added only once there is text before it: "Ja" and "Nein" become "Ja /
        // Nein".
        for (const std::string& option : field.options) options += (options.empty() ? "" : " / ") + option;
        parts.push_back(textBlock(options, 8, false, kBlack));
    }
    parts.push_back(spacerBlock(10));
    parts.push_back(writingLine());
    BlockPtr block = columnBlock(std::move(parts));
    block->spaceBelow = 8;
    return block;
}

constexpr const char* kUsageRules =
    "Nur sicher zugängliche Bereiche besichtigen. Gemessene Werte, Unterlagen, Bildableitungen und Kundenauskünfte "
    "unterscheiden. Leere Angaben bleiben offen. Die Aufnahme bestätigt keine technische Eignung.";

// The order is heading, introduction, callouts, fields and, for "usage", the rules and references.
// section must be an object of the template's own list, or surveySectionFields throws.
std::vector<BlockPtr> sectionBlocks(const SurveyTemplate& surveyTemplate, const Json& section, std::size_t position) {
    std::vector<BlockPtr> out;
    const std::string title = stringAt(section, "title");
    BlockPtr heading = textBlock(title, 2 * kBaseSize, true, kBlack);
    heading->spaceBelow = 10;
    // Built from the position and not the title, so two sections with the same title still get
    // different anchors, such as "abschnitt-3" for the third.
    heading->anchor = "abschnitt-" + std::to_string(position);
    heading->outlineTitle = title;
    out.push_back(heading);
    out.push_back(paragraph(stringAt(section, "intro"), kBaseSize));
    const Json& blocks = jsonAt(section, "blocks");
    if (blocks.is_array()) {
        for (const Json& block : blocks) {
            // Callouts are collected in a pass of their own, so one that stands between two
            // questions in the template is printed above all fields of the section.
            if (!textIs(jsonAt(block, "kind"), "callout")) continue;
            const Json& args = jsonAt(block, "args");
            out.push_back(paragraph(argText(args, 0) + ": " + argText(args, 1), 9));
        }
    }
    for (const SurveyFieldSpec& field : surveySectionFields(surveyTemplate, section)) out.push_back(fieldBlock(field));
    if (textIs(jsonAt(section, "id"), "usage")) {
        out.push_back(paragraph(kUsageRules, kBaseSize));
        const Json& references = jsonAt(surveyTemplate.data, "references");
        if (references.is_array()) {
            for (const Json& entry : references) {
                // An entry is a list of four texts: the first two share a line, the other two get
                // one each. A missing text leaves its place empty.
                out.push_back(paragraph(argText(entry, 0) + " · " + argText(entry, 1) + "\n" + argText(entry, 2) + "\n" +
                                            argText(entry, 3),
                                        8));
            }
        }
    }
    return out;
}

}  // namespace

std::string buildSurveyGuidePdf(const SurveyTemplate& surveyTemplate) {
    const std::string version = surveyCatalogVersion(surveyTemplate);
    ReportTheme theme = surveyDocumentTheme();
    DocumentInfo info;
    info.title = "Besichtigungsleitfaden für PV und Speicher";
    info.subject = "Fragenkatalog " + version;
    info.author = "Vantero";
    PdfDocument pdf(std::move(theme), std::move(info));
    PageGroupSettings settings;
    settings.size = PageSize::a4();
    settings.margins = Insets::all(40);
    settings.frame.header = [](int, int) {
        return std::vector<BlockPtr>{textBlock("VANTERO VOR-ORT", kBaseSize, false, kBlack), spacerBlock(14)};
    };
    // The page number and the total come in as arguments; the lambda holds its own copy of version
    // and so does not depend on this function's local.
    settings.frame.footer = [version](int page, int pages) {
        return std::vector<BlockPtr>{
            spacerBlock(12),
            textBlock("Katalog " + version + " · " + std::to_string(page) + " / " + std::to_string(pages), 8, false, kBlack)};
    };
    const Json& sections = templateSections(surveyTemplate);
    // Positions count from 1, so the first section gets the anchor "abschnitt-1".
    for (std::size_t i = 0; i < sections.size(); ++i)
        pdf.addPageGroup(sectionBlocks(surveyTemplate, sections[i], i + 1), settings);
    return savePdfDocument(pdf);
}

}  // namespace vantero
