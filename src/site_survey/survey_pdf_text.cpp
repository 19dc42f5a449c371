/*
 * Prepares text, labels and drawings for survey pages, without keeping any state between calls.
 * splitPdfText counts a UTF-8 text in UTF-16 units through unitsOf, chooses its cuts there and
 * maps them back to byte offsets. surveyTargetLabel searches the template for an id, and
 * paintSketchLines scales relative points to the size of a block and appends them as strokes.
 */
#include "site_survey/survey_pdf_text.hpp"

#include <cmath>

#include "site_survey/survey_assets.hpp"
#include "site_survey/survey_fields.hpp"

namespace vantero {

namespace {

// One UTF-16 code unit of a UTF-8 text: where its character starts and
// whether it is the first half of a surrogate pair.
struct Unit {
    std::size_t byte = 0;
    bool high = false;
    bool blank = false;
};

// Gives one entry per UTF-16 unit, so an index into the result is a character position. The string
// "a€😀" gives four units with bytes 0, 1, 4 and 4.
std::vector<Unit> unitsOf(std::string_view text) {
    std::vector<Unit> units;
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // A stray continuation byte counts as one unit, and so does a lead byte whose sequence
        // would run past the end. Broken input thus still moves forward and stays in range.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > text.size()) length = 1;
        if (length == 4) {
            // Beyond the basic plane: a high and a low surrogate.
            units.push_back({i, true, false});
            units.push_back({i, false, false});
        } else {
            units.push_back({i, false, lead == ' '});
        }
        i += length;
    }
    return units;
}

// Leaves out untouched when it returns false. Values outside 0 to 1 are not clamped and land
// outside the box.
bool pointOf(const Json& point, double width, double height, std::array<double, 2>& out) {
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) return false;
    const double x = point[0].get<double>(), y = point[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    out = {x * width, y * height};
    return true;
}

}  // namespace

ReportTheme surveyDocumentTheme() {
    // Two statements rather than two nested calls, since C++ does not fix the order in which
    // arguments are evaluated.
    const std::string& regular = surveyAssetBytes(kSurveyRegularFontAsset);
    const std::string& bold = surveyAssetBytes(kSurveyBoldFontAsset);
    return buildReportTheme(regular, bold);
}

std::vector<BlockPtr> splitPdfText(std::string_view text, double sizePt) {
    std::vector<BlockPtr> pieces;
    const std::vector<Unit> units = unitsOf(text);
    std::size_t start = 0;
    while (start < units.size()) {
        const std::size_t n = units.size() - start;
        std::size_t c = std::min(n, kPdfTextPieceLength);
        if (n > kPdfTextPieceLength) {
            // n is above 800 here, so units[start + 800] exists. A last blank at offset 650 gives
            // c = 651: the blank stays at the end of this piece. If the only blank is at offset
            // 300, the cut stays at 800.
            for (std::size_t b = start + kPdfTextPieceLength; b > start + kPdfTextPieceLength / 2; --b) {
                if (units[b].blank) {
                    c = b - start + 1;
                    break;
                }
            }
        }
        // Never between the two halves of one character.
        if (c < n && units[start + c - 1].high) --c;
        const std::size_t from = units[start].byte;
        const std::size_t to = start + c < units.size() ? units[start + c].byte : text.size();
        pieces.push_back(textBlock(std::string(text.substr(from, to - from)), sizePt, false, Color{}));
        // The loop always advances: the surrogate rule can only turn 800 into 799, since a cut
        // after a blank never ends on a high half. Pieces join up without loss.
        start += c;
    }
    return pieces;
}

// The first match in template order wins, so a field of an earlier section comes before a later
// section with the same id. A matching section without a text title gives the id and ends the
// search.
std::string surveyTargetLabel(const SurveyTemplate& surveyTemplate, const std::string& id) {
    for (const Json& section : templateSections(surveyTemplate)) {
        if (textIs(jsonAt(section, "id"), id)) {
            const Json& title = jsonAt(section, "title");
            return title.is_string() ? title.get<std::string>() : id;
        }
        for (const SurveyFieldSpec& field : surveySectionFields(surveyTemplate, section)) {
            if (field.id == id) return field.label;
        }
    }
    return id;
}

std::string surveyCatalogVersion(const SurveyTemplate& surveyTemplate) { return templateVersion(surveyTemplate); }

void paintSketchLines(Block& area, const Json& lines) {
    if (!lines.is_array()) return;
    const double width = area.boxWidth, height = area.boxHeight;
    for (const Json& line : lines) {
        const Json& points = jsonAt(line, "points");
        if (!points.is_array() || points.size() < 2) continue;
        StrokePath path;
        path.color = kSketchStrokeColor;
        path.width = kSketchStrokeWidthPt;
        // One unreadable point drops the whole line, so no partial line is painted; the other
        // lines are still drawn.
        bool readable = true;
        for (const Json& point : points) {
            std::array<double, 2> p{};
            if (!pointOf(point, width, height, p)) {
                readable = false;
                break;
            }
            path.points.push_back(p);
        }
        if (!readable) continue;
        // Copied before path is moved away, because the arrow head still needs both ends.
        const std::array<double, 2> first = path.points.front(), last = path.points.back();
        area.strokes.push_back(std::move(path));
        if (!textIs(jsonAt(line, "tool"), "arrow")) continue;
        // The head follows the straight direction from the first point to
        // the last, whatever the points between do. Angles are taken with
        // the y axis pointing up, as on the printed page.
        const double angle = std::atan2(-(last[1] - first[1]), last[0] - first[0]);
        // For an arrow from (0, 50) to (100, 50) the angle is 0 and the strokes end near (91.2,
        // 45.2) and (91.2, 54.8). The sine is added since y grows downwards in the box. Equal end
        // points also give angle 0, a head pointing right.
        for (const double offset : {-kSketchArrowHeadAngle, kSketchArrowHeadAngle}) {
            StrokePath head;
            head.color = kSketchStrokeColor;
            head.width = kSketchStrokeWidthPt;
            head.points.push_back(last);
            head.points.push_back({last[0] - kSketchArrowHeadPt * std::cos(angle + offset),
                                   last[1] + kSketchArrowHeadPt * std::sin(angle + offset)});
            area.strokes.push_back(std::move(head));
        }
    }
}

}  // namespace vantero
