// The pages of the survey PDF, put together from a copy of the survey and
// its prepared photos: section sequences, the closing page and one sequence
// per original file.
#include <algorithm>
#include <cmath>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/joined_parts.hpp"
#include "document/trim_text.hpp"
#include "reports/pdf_document.hpp"
#include "site_survey/survey_completion.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_pdf.hpp"
#include "site_survey/survey_pdf_text.hpp"

namespace vantero {

namespace {

constexpr Color kHeaderTeal{22, 116, 109};
constexpr Color kHeadingBlue{22, 55, 71};
constexpr Color kStatusGrey{69, 90, 100};
constexpr Color kSketchFrameGrey{158, 158, 158};
constexpr double kBaseSize = 12;
// Both display widths fit the page: A4 is about 595 pt wide, and 40 pt margins on each side leave
// about 515 pt, more than the 450 pt here and the 480 pt allowed for photos.
constexpr double kSketchWidthPt = 450;
constexpr double kSketchHeightPt = 200;
// Display size of a photo: 430 pt high unless that makes it wider than 480.
constexpr double kPhotoHeightPt = 430;
constexpr double kPhotoMaxWidthPt = 480;
// The answer whose value names a roof sheet; it appears in section headings, office queries and
// the area line of attachments.
constexpr const char* kRoofNameField = "p03_flaeche";

// Null becomes empty text, which callers treat as no value. Booleans, arrays and objects have no
// wording of their own and appear as JSON.
std::string textOf(const Json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return numberText(value);
    return writeJson(value);
}

// A value of any other type reads as empty, so callers need just one test for missing and
// malformed entries.
std::string stringAt(const Json& object, std::string_view key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : "";
}

// The label of a key in a template table ("statuses", "evidence"); the key
// itself when the table lacks it.
std::string labelIn(const SurveyTemplate& surveyTemplate, const char* table, const std::string& key) {
    const Json& label = jsonAt(jsonAt(surveyTemplate.data, table), key);
    return label.is_string() ? label.get<std::string>() : key;
}

BlockPtr text(std::string content, double size, bool bold = false, Color color = kBlack) {
    return textBlock(std::move(content), size, bold, color);
}

// Changes the block passed in and hands the same pointer back, which lets calls be nested while
// building a page.
BlockPtr withSpace(BlockPtr block, double above, double below) {
    block->spaceAbove = above;
    block->spaceBelow = below;
    return block;
}

void append(std::vector<BlockPtr>& out, std::vector<BlockPtr> pieces) {
    out.insert(out.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

BlockPtr pageHeading(std::string title) { return withSpace(text(std::move(title), 18, true, kHeadingBlue), 0, 10); }

// Returns a pointer into the document, valid only while that document lives unchanged. Null stands
// for an unknown id as well as for a missing list.
const Json* roofSheet(const Json& document, const std::string& roofId) {
    const Json& roofs = jsonAt(document, "roofs");
    if (!roofs.is_array()) return nullptr;
    for (const Json& roof : roofs)
        if (textIs(jsonAt(roof, "id"), roofId)) return &roof;
    return nullptr;
}

// The value of an answer as text; "" without answer or value.
std::string answerText(const Json& answers, const std::string& fieldId) {
    return textOf(jsonAt(jsonAt(answers, fieldId), "value"));
}

// A roof that is not found gives the same empty text as a roof without a name, so a stale id in a
// query or a media entry does not stop the document.
std::string roofName(const Json& document, const std::string& roofId) {
    const Json* roof = roofSheet(document, roofId);
    return roof ? answerText(jsonAt(*roof, "answers"), kRoofNameField) : "";
}

// One settings object serves every page group, which keeps header and footer alike throughout. The
// two callbacks hold their texts by value because the page layout calls them after this function
// has returned.
PageGroupSettings pageSettings(const std::string& version, const std::string& footerText) {
    PageGroupSettings settings;
    settings.size = PageSize::a4();
    settings.margins = Insets::all(40);
    settings.frame.header = [version](int, int) {
        BlockPtr row = rowBlock({text("VANTERO VOR-ORT", kBaseSize, true, kHeaderTeal), text("Katalog " + version, 8)},
                                {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center);
        return std::vector<BlockPtr>{row, spacerBlock(14)};
    };
    // The footer receives the page number and the total, written as "3 / 12".
    settings.frame.footer = [footerText](int page, int pages) {
        BlockPtr row = rowBlock({text(footerText, 8), text(std::to_string(page) + " / " + std::to_string(pages), 8)},
                                {ColumnWidth::flex(1), ColumnWidth{}}, VAlign::Center, 12);
        return std::vector<BlockPtr>{spacerBlock(12), row};
    };
    return settings;
}

// A value with the unit its field asks for: "35 °", "10,5 m", "4.500 kWh".
// A number is written the German way with as many decimals as typed (at
// most three); a value that is no number keeps its text.
std::string valueWithUnit(const SurveyFieldSpec& field, const std::string& value) {
    const std::string unit = stringAt(field.fieldOptions, "unit");
    // A blank value gets no unit. Otherwise an unanswered field would print a lone "kWh", and the
    // fallback in appendField, which looks for empty text, would not apply.
    if (unit.empty() || isBlankText(value)) return value;
    double number = 0;
    if (readSurveyDecimal(std::string(trimWhitespace(value)), number) && std::isfinite(number))
        return formatGermanNumberUpTo(number, 3) + " " + unit;
    // Text that already ends in the unit stays as it is: with the unit "m", "ca. 10 m" is kept
    // while "ca. 10" becomes "ca. 10 m". The size test comes first because the subtraction would
    // wrap around for a value shorter than the unit.
    if (value.size() >= unit.size() && value.compare(value.size() - unit.size(), unit.size(), unit) == 0) return value;
    return value + " " + unit;
}

// Adds the label, the value or a substitute for it, a grey line with status and source, and the
// note.
void appendField(std::vector<BlockPtr>& out, const SurveyTemplate& surveyTemplate, const SurveyFieldSpec& field,
                 const Json& answers) {
    const Json& answer = jsonAt(answers, field.id);
    const bool present = answer.is_object();
    // An unanswered optional field leaves no trace, while a required one is printed as open so
    // that the gap shows. Only a real JSON true makes a field required.
    if (!present && jsonAt(field.fieldOptions, "required") != Json(true)) return;
    out.push_back(pageGuardBlock(50));
    out.push_back(text(field.label, 9, true));
    const std::string value = present ? textOf(jsonAt(answer, "value")) : "";
    const std::string status = present ? stringAt(answer, "status") : "";
    // An answer without a status counts as open, as does a missing answer.
    const std::string label = labelIn(surveyTemplate, "statuses", status.empty() ? "open" : status);
    std::string shown = valueWithUnit(field, value);
    // Something is shown even without a value: a recorded text field gives "Keine Angabe", while a
    // check field or any other status gives the status label, for example the one for open.
    if (shown.empty()) shown = field.kind != "check" && status == "recorded" ? "Keine Angabe" : label;
    append(out, splitPdfText(shown, 10));
    const std::string source = present ? stringAt(answer, "source") : "";
    const bool sourced = !source.empty() && source != "unknown";
    // With neither a value nor a known source this line is left out, since the status label
    // usually stands in place of the value already. A source of "unknown" counts as none.
    if (!value.empty() || sourced) {
        std::string line = label;
        if (sourced) line += " · Quelle: " + labelIn(surveyTemplate, "evidence", source);
        out.push_back(text(line, 8, false, kStatusGrey));
    }
    if (present) append(out, splitPdfText(stringAt(answer, "note"), 8));
    out.push_back(spacerBlock(8));
}

// Builds one section for one set of answers. Repeatable sections call it once per roof sheet with
// that sheet's id and answers; the others pass an empty id and the answers of the whole document.
std::vector<BlockPtr> sectionBlocks(const SurveyTemplate& surveyTemplate, const Json& section,
                                    const std::vector<SurveyFieldSpec>& fields, const Json& document,
                                    const std::string& instanceId, const Json& answers, bool roof) {
    std::vector<BlockPtr> out;
    std::string heading = stringAt(section, "title");
    if (roof) {
        // Two sheets of the same section differ in their heading only by this name; without one
        // the plain section title stands.
        const std::string name = answerText(answers, kRoofNameField);
        if (!name.empty()) heading += " · " + name;
    }
    out.push_back(pageHeading(heading));
    out.push_back(withSpace(text(stringAt(section, "intro"), 9), 0, 12));
    for (const SurveyFieldSpec& field : fields) appendField(out, surveyTemplate, field, answers);
    // Sketches are keyed by section and instance: section "s1" on roof "r1" is found under
    // "s1/r1", and a section that does not repeat under "s1/" with the slash kept.
    const Json& sketch = jsonAt(jsonAt(document, "sketches"), stringAt(section, "id") + "/" + instanceId);
    if (sketch.is_array() && !sketch.empty()) {
        BlockPtr title = withSpace(text("Skizze · " + stringAt(section, "title"), kBaseSize, true), 4, 6);
        // Keeps the title from standing alone at the foot of a page with the sketch on the next.
        title->keepWithNext = true;
        out.push_back(title);
        BlockPtr area = drawingBlock(kSketchWidthPt, kSketchHeightPt);
        // The 1 pt frame lies inside the area, so the clip keeps all of it.
        StrokePath frame;
        frame.points = {{0.5, 0.5}, {kSketchWidthPt - 0.5, 0.5}, {kSketchWidthPt - 0.5, kSketchHeightPt - 0.5},
                        {0.5, kSketchHeightPt - 0.5}};
        frame.closed = true;
        frame.color = kSketchFrameGrey;
        frame.width = 1;
        area->strokes.push_back(std::move(frame));
        paintSketchLines(*area, sketch);
        out.push_back(area);
    }
    return out;
}

// Lists every completion issue, whether explained or still open, and then the office queries. Both
// parts are read from the same document copy as the section pages.
std::vector<BlockPtr> closingBlocks(const SurveyTemplate& surveyTemplate, const Json& document) {
    std::vector<BlockPtr> out;
    out.push_back(pageHeading("Offene Punkte und Übergabe"));
    out.push_back(withSpace(text(std::string("Aufnahmestatus: ") + (textIs(jsonAt(document, "status"), "ready")
                                                                         ? "Besichtigung abgeschlossen"
                                                                         : "In Bearbeitung"),
                                 kBaseSize),
                            0, 10));
    // Computed from the copy being printed, so the hash belongs to the state these pages show and
    // not to later edits.
    out.push_back(withSpace(text("Dateinachweis: " + surveyDocumentHash(document), 7), 0, 8));
    out.push_back(text("Diese Aufnahme dokumentiert Kundenwünsche und Beobachtungen. Sie bestätigt keine technische "
                       "Eignung, Tragfähigkeit oder elektrische Sicherheit.",
                       10));
    const std::vector<CompletionIssue> issues = evaluateSurvey(surveyTemplate, document);
    const Json& exceptions = jsonAt(document, "exceptions");
    for (const CompletionIssue& issue : issues) {
        out.push_back(spacerBlock(6));
        std::string point = issue.label + "\n";
        // An explained issue has an entry under its own id in the exceptions, which supplies
        // reason, person in charge and due date. Any other issue gets the fixed sentence that it
        // is still to be completed or justified.
        if (issue.explained) {
            const Json& entry = jsonAt(exceptions, issue.id);
            point += joinedParts({stringAt(entry, "reason"), labelledPart("Zuständig", stringAt(entry, "owner")),
                                  germanDateText(stringAt(entry, "due"))});
        } else {
            point += "Noch zu ergänzen oder zu begründen.";
        }
        append(out, splitPdfText(point, 9));
    }
    const Json& queries = jsonAt(jsonAt(document, "team"), "officeNotes");
    if (queries.is_array() && !queries.empty()) {
        // 1.5 times 12 pt gives 18 pt, the size of the page headings, although this heading sits
        // within the closing page. The anchor and outline title make it a target of its own.
        BlockPtr heading = withSpace(text("Bürorückfragen", 1.5 * kBaseSize, true), 14, 8);
        heading->anchor = "buerorueckfragen";
        heading->outlineTitle = "Bürorückfragen";
        heading->sectionHeading = true;
        out.push_back(heading);
        for (const Json& query : queries) {
            const std::string roofId = stringAt(query, "roofId");
            // The head line joins state, target, roof and author, as in an open query on a roof
            // named "Süd". Only a JSON true marks a query as done; a missing or different value
            // leaves it open.
            const std::string head =
                joinedParts({jsonAt(query, "resolved") == Json(true) ? "Erledigt" : "Offen",
                             surveyTargetLabel(surveyTemplate, stringAt(query, "field")),
                             roofId.empty() ? std::string() : roofName(document, roofId), stringAt(query, "author")});
            append(out, splitPdfText(head, 8));
            append(out, splitPdfText(stringAt(query, "text"), 9));
            out.push_back(spacerBlock(8));
        }
    }
    // Depends on the issue list alone: an explained issue also suppresses this sentence, while
    // unresolved office queries do not.
    if (issues.empty())
        out.push_back(withSpace(text("Die Abschlusskontrolle enthält keine unerledigten Pflichtangaben.", kBaseSize), 6, 0));
    return out;
}

// Has to accept the same types as isPhotoMime in survey_pdf.cpp. A type added only here would
// never be prepared and would show the no-preview sentence; one added only there would be prepared
// but listed as a plain file.
bool isPhoto(const std::string& mime) { return mime == "image/jpeg" || mime == "image/png" || mime == "image/webp"; }

// Builds the pages of one media entry: heading, area, then a photo, the no-preview sentence or a
// note on the file type, and last the caption and hash that every entry gets.
std::vector<BlockPtr> mediaBlocks(const SurveyTemplate& surveyTemplate, const Json& document, const Json& media,
                                  const std::map<std::string, std::shared_ptr<const ImageData>>& images) {
    std::vector<BlockPtr> out;
    out.push_back(pageHeading("Anlage · " + stringAt(media, "name")));
    const std::string roofId = stringAt(media, "roofId");
    const std::string area = "Bereich: " + joinedParts({surveyTargetLabel(surveyTemplate, stringAt(media, "section")),
                                                        roofId.empty() ? std::string() : roofName(document, roofId)});
    out.push_back(withSpace(text(area, 9), 0, 8));
    const std::string mime = stringAt(media, "mime");
    if (isPhoto(mime)) {
        const auto found = images.find(stringAt(media, "sha256"));
        if (found != images.end() && found->second) {
            const ImageData& image = *found->second;
            const double w = image.pixelWidth, h = image.pixelHeight;
            // Height decides first, then width caps it. A photo of 4000 x 3000 pixels would be 430
            // * 4000 / 3000 = 573 pt wide, so it becomes 480 pt wide and 3000 * 480 / 4000 = 360
            // pt high. One of 3000 x 4000 stays at 322.5 x 430 pt. Both divisions need pixel sizes
            // above zero, which assembleSurveyPdf checks.
            const double width = std::min(kPhotoHeightPt * w / h, kPhotoMaxWidthPt);
            BlockPtr photo = drawingBlock(width, h * width / w, found->second);
            const Json& annotations = jsonAt(media, "annotations");
            const bool marked = annotations.is_array() && !annotations.empty();
            // The marks go onto this drawing block and not into the image, which other entries
            // with the same hash may share while having marks of their own.
            if (marked) paintSketchLines(*photo, annotations);
            out.push_back(photo);
            if (marked) out.push_back(withSpace(text("Markierte Ansicht. Unverändertes Original in der Übergabedatei.", 8), 6, 0));
        } else {
            out.push_back(text("Vorschau nicht verfügbar. Original ist in der Übergabedatei enthalten.", kBaseSize));
        }
    } else {
        out.push_back(text("Originaldatei in der digitalen Übergabe enthalten (" + mime + ").", kBaseSize));
    }
    std::vector<BlockPtr> caption = splitPdfText(stringAt(media, "caption"), 9);
    // An empty caption has no first piece to set. When a long caption is split, only its first
    // piece is set off from the photo.
    if (!caption.empty()) caption.front()->spaceAbove = 8;
    append(out, std::move(caption));
    out.push_back(withSpace(text("Original SHA-256: " + stringAt(media, "sha256"), 6.5), 8, 0));
    return out;
}

// Wraps a prepared photo as a JPEG image for the PDF. The caller passes only photos with positive
// width and height, because mediaBlocks divides by both.
std::shared_ptr<const ImageData> embeddedPhoto(const PreparedSurveyPhoto& photo) {
    auto image = std::make_shared<ImageData>();
    image->kind = ImageData::Kind::Jpeg;
    image->bytes = photo.jpeg;
    image->pixelWidth = static_cast<int>(photo.width);
    image->pixelHeight = static_cast<int>(photo.height);
    image->width = photo.width;
    image->height = photo.height;
    return image;
}

}  // namespace

// Adds the page groups in reading order: the template's sections, the closing page, then one group
// per media entry. All of them share the same settings, and the finished document is returned as
// bytes.
std::string assembleSurveyPdf(const SurveyTemplate& surveyTemplate, const Json& document,
                              const PreparedSurveyPhotos& photos) {
    const std::string version = surveyCatalogVersion(surveyTemplate);
    ReportTheme theme = surveyDocumentTheme();
    DocumentInfo info;
    info.title = "Vantero | Vor-Ort-Aufnahme";
    info.subject = "Besichtigung · Fragenkatalog " + version;
    info.author = "Vantero";
    PdfDocument pdf(std::move(theme), std::move(info));
    const std::string updatedAt = stringAt(document, "updatedAt");
    const PageGroupSettings settings = pageSettings(version, joinedParts({surveyTitle(document), germanDateText(updatedAt)}));

    for (const Json& section : templateSections(surveyTemplate)) {
        // The section with this id gets no pages, whatever answers it holds.
        if (textIs(jsonAt(section, "id"), "usage")) continue;
        const std::vector<SurveyFieldSpec> fields = surveySectionFields(surveyTemplate, section);
        if (jsonAt(section, "repeatable") == Json(true)) {
            const Json& roofs = jsonAt(document, "roofs");
            // Without a list of roofs, or with an empty one, a repeatable section is left out
            // entirely rather than printed blank.
            if (!roofs.is_array()) continue;
            for (const Json& roof : roofs) {
                pdf.addPageGroup(sectionBlocks(surveyTemplate, section, fields, document, stringAt(roof, "id"),
                                               jsonAt(roof, "answers"), true),
                                 settings);
            }
        } else {
            pdf.addPageGroup(sectionBlocks(surveyTemplate, section, fields, document, "", jsonAt(document, "answers"), false),
                             settings);
        }
    }
    pdf.addPageGroup(closingBlocks(surveyTemplate, document), settings);

    std::map<std::string, std::shared_ptr<const ImageData>> images;
    // Photos that could not be prepared or have no size are not added, so their entries fall back
    // to the no-preview sentence. Each image is built once per hash and shared.
    for (const auto& [hash, photo] : photos)
        if (photo && photo->width > 0 && photo->height > 0) images.emplace(hash, embeddedPhoto(*photo));
    const Json& media = jsonAt(document, "media");
    if (media.is_array()) {
        // Goes by entry and not by hash: a file listed twice gets two page groups, each with its
        // own name, area, marks and caption.
        for (const Json& entry : media) pdf.addPageGroup(mediaBlocks(surveyTemplate, document, entry, images), settings);
    }
    return savePdfDocument(pdf);
}

}  // namespace vantero
