#pragma once
// Pieces shared by the survey PDF and the survey guide: long texts split
// into blocks the page layout can break between, the label of a section or
// field id, and the markings drawn as vector lines.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"
#include "reports/report_theme.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

inline constexpr std::size_t kPdfTextPieceLength = 800;
inline constexpr const char* kSurveyRegularFontAsset = "fonts/NotoSans-Regular.ttf";
inline constexpr const char* kSurveyBoldFontAsset = "fonts/NotoSans-Bold.ttf";
inline constexpr Color kSketchStrokeColor{211, 47, 47};
inline constexpr double kSketchStrokeWidthPt = 2;
inline constexpr double kSketchArrowHeadPt = 10;
// Half the angle between the two head strokes and the line, in radians.
inline constexpr double kSketchArrowHeadAngle = 0.5;

// The document theme from the survey module's two fonts, the regular one
// loaded first; a font that cannot be loaded fails with its loading error.
ReportTheme surveyDocumentTheme();

// The text in pieces of at most 800 characters (UTF-16 code units), one
// black text block at sizePt each. A piece ends after the last blank at or
// before position 800 when that blank lies past position 400; a cut never
// falls inside a surrogate pair. An empty text gives no block.
std::vector<BlockPtr> splitPdfText(std::string_view text, double sizePt);

// The title of the section, else the label of the field with that id (all
// sections in order, "usage" included); the id itself without a match.
std::string surveyTargetLabel(const SurveyTemplate& surveyTemplate, const std::string& id);
std::string surveyCatalogVersion(const SurveyTemplate& surveyTemplate);

// Adds the SketchLine list as strokes to a drawing block of
// boxWidth × boxHeight: points are fractions of the width from the left
// and of the height from the top; an arrow gets two 10 pt head strokes
// along the straight direction from its first to its last point. Lines
// with fewer than two points draw nothing.
void paintSketchLines(Block& area, const Json& lines);

}  // namespace vantero
