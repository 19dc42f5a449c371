/*
 * Turns stored annotation lines into editable strokes, changes them through drag and undo calls,
 * and writes them back as JSON. Positions are stored as fractions of the drawing area, so a stroke
 * keeps its place when the area changes size. A drag start appends a stroke and the updates extend
 * that last one, with the drawing flag linking the two.
 */
#include "site_survey/photo_annotation.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

namespace {

// Points that are not two finite numbers are not drawn; the line itself
// is kept and handed back as it came.
SketchStroke strokeFrom(const Json& line) {
    SketchStroke stroke;
    // Kept even when the points below are unusable, so saving does not lose content this editor
    // cannot draw.
    stroke.original = line;
    const Json& tool = jsonAt(line, "tool");
    stroke.arrow = tool.is_string() && tool.get_ref<const std::string&>() == "arrow";
    const Json& points = jsonAt(line, "points");
    if (!points.is_array()) return stroke;
    stroke.points.reserve(points.size());
    for (const Json& point : points) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) continue;
        const double x = point[0].get<double>();
        const double y = point[1].get<double>();
        if (std::isfinite(x) && std::isfinite(y)) stroke.points.push_back({x, y});
    }
    return stroke;
}

// The negated test also catches a NaN extent. A position of 150 in an extent of 600 gives 0.25,
// and -20 gives 0.
double fraction(double position, double extent) {
    if (!(extent > 0)) return 0;
    return std::clamp(position / extent, 0.0, 1.0);
}

}  // namespace

PhotoAnnotationEditorState newPhotoAnnotationState(const Json& lines, bool hasImage) {
    PhotoAnnotationEditorState state;
    if (lines.is_array()) {
        state.lines.reserve(lines.size());
        for (const Json& line : lines) state.lines.push_back(strokeFrom(line));
    }
    state.ready = !hasImage;
    return state;
}

Json annotationLinesJson(const PhotoAnnotationEditorState& state) {
    Json out = Json::array();
    for (const SketchStroke& stroke : state.lines) {
        // Incoming lines go out from their original, so skipped points and unknown keys survive;
        // only strokes drawn here are built from their points.
        if (stroke.original) {
            out.push_back(deepCopyJson(*stroke.original));
            continue;
        }
        Json points = Json::array();
        for (const auto& p : stroke.points) points.push_back(Json::array({p[0], p[1]}));
        out.push_back(Json::object({{"tool", stroke.arrow ? "arrow" : "line"}, {"points", std::move(points)}}));
    }
    return out;
}

// A missing size or a zero side marks the image unsupported and leaves ratio and ready alone,
// which also avoids a division by zero.
void applyAnnotationImageSize(PhotoAnnotationEditorState& state, const std::optional<SurveyImageSize>& size) {
    if (!size || size->width == 0 || size->height == 0) {
        state.unsupported = true;
        return;
    }
    state.ratio = static_cast<double>(size->width) / static_cast<double>(size->height);
    state.ready = true;
}

AreaSize annotationDrawingArea(double regionWidth, double regionHeight, double ratio) {
    if (!(ratio > 0) || !(regionWidth > 0) || !(regionHeight > 0)) return {};
    // The tighter side decides: a 900 by 400 region at ratio 1.5 gives min(900, 600) = 600, so the
    // area is 600 by 400.
    const double width = std::min(regionWidth, regionHeight * ratio);
    return {width, width / ratio};
}

void annotationDragStart(PhotoAnnotationEditorState& state, double x, double y, AreaSize area) {
    // At the line limit the drag is refused as a whole; without the cleared flag, its updates
    // would extend the last existing line.
    state.drawing = state.lines.size() < kMaxSketchLines;
    if (!state.drawing) return;
    SketchStroke stroke;
    stroke.arrow = state.tool == "arrow";
    stroke.points.push_back({fraction(x, area.width), fraction(y, area.height)});
    state.lines.push_back(std::move(stroke));
}

void annotationDragUpdate(PhotoAnnotationEditorState& state, double x, double y, AreaSize area) {
    if (!state.drawing || state.lines.empty()) return;
    SketchStroke& last = state.lines.back();
    // An arrow keeps its start and the latest position only.
    if (state.tool == "arrow" && last.points.size() > 1) last.points.pop_back();
    // Once a freehand line is full, further positions are ignored. An arrow stays at two points,
    // as its old end was just removed.
    if (last.points.size() < kMaxSketchPoints) last.points.push_back({fraction(x, area.width), fraction(y, area.height)});
}

// Takes off the newest line whether it was drawn here or came in with the document.
bool undoAnnotationLine(PhotoAnnotationEditorState& state) {
    if (state.lines.empty()) return false;
    state.lines.pop_back();
    // A drag still running must not grow the line before the removed one.
    state.drawing = false;
    return true;
}

}  // namespace vantero
