#pragma once
// The editing state of the annotation editor: lines and arrows drawn over
// a photo or a blank sketch area, as fractions of the image as seen. Lines
// that came in are handed back as they came; the painter reads the plain
// point lists.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_image_header.hpp"

namespace vantero {

inline constexpr std::size_t kMaxSketchLines = 200;
inline constexpr std::size_t kMaxSketchPoints = 2000;
// Width ÷ height of a blank sketch area (3 : 2).
inline constexpr double kBlankSketchRatio = 1.5;

struct SketchStroke {
    bool arrow = false;
    // [x, y] fractions of the width from the left and the height from the top.
    std::vector<std::array<double, 2>> points;
    // The line as it came in, handed back unchanged; empty for a new line.
    std::optional<Json> original;
};

struct PhotoAnnotationEditorState {
    std::vector<SketchStroke> lines;
    std::string tool = "line";
    double ratio = kBlankSketchRatio;
    bool drawing = false;
    bool unsupported = false;
    bool ready = true;
};

// A fresh state over a copy of lines; not ready while an image is to load.
PhotoAnnotationEditorState newPhotoAnnotationState(const Json& lines, bool hasImage);
// The lines as a SketchLine list.
Json annotationLinesJson(const PhotoAnnotationEditorState& state);

// The learned size of the photo: its ratio as seen, or unsupported.
void applyAnnotationImageSize(PhotoAnnotationEditorState& state, const std::optional<SurveyImageSize>& size);

struct AreaSize {
    double width = 0;
    double height = 0;
};
// The drawing area centred in a region: as wide as fits in the region at
// the ratio.
AreaSize annotationDrawingArea(double regionWidth, double regionHeight, double ratio);

// Positions are relative to the drawing area's top-left corner, in the
// area's own units; they are clamped to the area.
void annotationDragStart(PhotoAnnotationEditorState& state, double x, double y, AreaSize area);
void annotationDragUpdate(PhotoAnnotationEditorState& state, double x, double y, AreaSize area);
// Removes the last line; false when there is none.
bool undoAnnotationLine(PhotoAnnotationEditorState& state);

}  // namespace vantero
