/*
 * Draws a roof plan snapshot as SVG text on an 800 × 510 canvas. SnapshotProjector maps geographic
 * points to the canvas, buildAerialOverlaySvg paints the vector shapes with it, and
 * buildAerialPictureSvg places the image beneath them. Image and shapes line up only if both are
 * derived from the same bounding box, so a zoom hands the overlay a changed copy of the snapshot.
 * Later shapes cover earlier ones, which makes the order of the appends part of the drawing.
 */
#include "reports/aerial_layout_svg.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "document/base64.hpp"
#include "layout/map_projection.hpp"
#include "planner/module_cell_lines.hpp"
#include "planner/string_colors.hpp"
#include "reports/pdf_images.hpp"
#include "reports/svg_text.hpp"

namespace vantero {

namespace {

constexpr double kPi = std::numbers::pi;

// A list that is too short, or no list at all, reads as 0 instead of failing.
double entryNumber(const Json& list, std::size_t i) {
    return list.is_array() && i < list.size() ? readNumber(list[i]) : 0.0;
}

// A null result selects the drawing without an aerial record, while a record that is present but
// malformed throws. The pointer leads into the snapshot, which must outlive it.
const Json* aerialOf(const Json& snapshot) {
    const Json& aerial = jsonAt(snapshot, "aerial");
    if (aerial.is_null()) return nullptr;
    if (!aerial.is_object() || !jsonAt(aerial, "crs").is_string() || !jsonAt(aerial, "bbox").is_array() ||
        jsonAt(aerial, "bbox").size() < 4)
        throw FormatError("Luftbild des Dachplans ohne gültiges „crs“ oder „bbox“.");
    return &aerial;
}

// For lists a roof must have. Optional ones such as tables and moduleLandscape are read with
// jsonAt and skipped when they are not arrays.
const Json& roofList(const Json& roof, const char* key) {
    const Json& value = jsonAt(roof, key);
    if (!value.is_array()) throw FormatError("Dach des Dachplans: „" + std::string(key) + "“ ist keine Liste.");
    return value;
}

// Projection of one snapshot, with the aerial record read once.
class SnapshotProjector {
public:
    explicit SnapshotProjector(const Json& snapshot) {
        aerial_ = aerialOf(snapshot);
        if (aerial_ != nullptr) {
            frame_ = fitImageIntoFrame(*aerial_);
            crs_ = jsonAt(*aerial_, "crs").get<std::string>();
            const Json& b = jsonAt(*aerial_, "bbox");
            for (std::size_t i = 0; i < 4; ++i) bbox_[i] = entryNumber(b, i);
        } else {
            // Without an aerial record the snapshot's own box is used, and its numbers are read as
            // Web Mercator coordinates.
            crs_ = "EPSG:3857";
            const Json& b = jsonAt(snapshot, "bbox");
            for (std::size_t i = 0; i < 4; ++i) bbox_[i] = entryNumber(b, i);
        }
    }

    Point2 operator()(const Json& point) const {
        const auto p = projectLatLngToCrs(point, crs_);
        if (aerial_ != nullptr) {
            // The box is ordered min x, min y, max x, max y. SVG counts y downwards, so the
            // vertical share is measured from the upper edge bbox_[3]. With a frame of {60, 0,
            // 680, 510} the centre of the box lands at (400, 255).
            return {frame_[0] + (p[0] - bbox_[0]) / (bbox_[2] - bbox_[0]) * frame_[2],
                    frame_[1] + (bbox_[3] - p[1]) / (bbox_[3] - bbox_[1]) * frame_[3]};
        }
        // The same flip over the whole canvas: a point a quarter of the way up the box gets y =
        // 510 - 127.5 = 382.5.
        return {(p[0] - bbox_[0]) / (bbox_[2] - bbox_[0]) * 800.0,
                510.0 - (p[1] - bbox_[1]) / (bbox_[3] - bbox_[1]) * 510.0};
    }

    const Json* aerial() const { return aerial_; }
    const std::string& crs() const { return crs_; }
    const std::array<double, 4>& frame() const { return frame_; }

private:
    // Not owned; it points into the snapshot given to the constructor, so the projector must not
    // outlive that snapshot.
    const Json* aerial_ = nullptr;
    std::string crs_;
    std::array<double, 4> bbox_{};
    std::array<double, 4> frame_{0, 0, 800, 510};
};

// Writes x,y pairs with a blank between them; an empty list leaves the points attribute empty.
void appendPointList(std::string& out, const std::vector<Point2>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) out += ' ';
        appendSvgFix2(out, points[i].x);
        out += ',';
        appendSvgFix2(out, points[i].y);
    }
}

// Refills the caller's vector so that one buffer serves all polygons. It is cleared before the
// type check, otherwise a value that is not a list would be drawn with the previous polygon's
// points.
void projectInto(const SnapshotProjector& project, const Json& polygon, std::vector<Point2>& points) {
    points.clear();
    if (!polygon.is_array()) return;
    for (const Json& point : polygon) points.push_back(project(point));
}

// The first string of roof j that names module l, or null.
const Json* stringOfModule(const Json& strings, std::size_t j, std::size_t l) {
    if (!strings.is_array()) return nullptr;
    for (const Json& record : strings) {
        const Json& roofIndex = jsonAt(record, "roofIndex");
        // Compared as floating point, so a JSON 2.0 matches roof 2 while 2.5 matches none. A
        // record without a numeric roof index is passed over.
        if (!roofIndex.is_number() || readNumber(roofIndex) != static_cast<double>(j)) continue;
        const Json& indices = jsonAt(record, "moduleIndices");
        if (!indices.is_array()) continue;
        for (const Json& index : indices)
            if (index.is_number() && readNumber(index) == static_cast<double>(l)) return &record;
    }
    return nullptr;
}

void appendScaleAndNorth(std::string& out, const Json& snapshot, const SnapshotProjector& project) {
    const Json& bbox = jsonAt(snapshot, "bbox");
    const bool grid = project.aerial() != nullptr && project.crs() != "EPSG:3857";
    // Web Mercator stretches lengths by 1/cos(latitude), and this factor takes the stretch out
    // again. At 60° it is 0.5, so a box 200 units wide covers 100 m on the ground. Other reference
    // systems are taken as metric and stay unscaled.
    const double c = grid ? 1.0 : std::cos(entryNumber(jsonAt(snapshot, "center"), 0) * kPi / 180.0);
    const double a = (entryNumber(bbox, 2) - entryNumber(bbox, 0)) * c;
    // Picks a bar length that suits the ground width. At 100 m the bar stands for 10 m and is 10 /
    // 100 * 800 = 80 units long on a full-width canvas, or 68 units when the image is 680 wide.
    const int e = a > 120 ? 20 : (a > 60 ? 10 : 5);
    const double f = project.aerial() != nullptr ? project.frame()[2] : 800.0;
    const double b = e / a * f;
    out += "<rect x=\"12\" y=\"";
    appendSvgDec(out, 467.0);
    out += "\" width=\"";
    // The plate starts at x = 12 and the bar at x = 24, so 28 leaves 12 units to the left of the
    // bar and 16 to its right.
    appendSvgDec(out, 28.0 + b);
    out += "\" height=\"32\" rx=\"3\" fill=\"white\" fill-opacity=\"0.9\"/><path d=\"M 24 ";
    appendSvgDec(out, 481.0);
    out += " h ";
    appendSvgDec(out, b);
    out += "\" fill=\"none\" stroke=\"#102e38\" stroke-width=\"2\"/><text x=\"24\" y=\"";
    appendSvgDec(out, 493.0);
    out += "\" font-size=\"10\" fill=\"#102e38\">";
    appendSvgInt(out, e);
    out += " m im Grundriss</text><circle cx=\"770\" cy=\"28\" r=\"19\" fill=\"white\"/>"
           "<text x=\"770\" y=\"24\" text-anchor=\"middle\" font-size=\"";
    // In a projected grid, up on the canvas is grid north, which can differ from true north. The
    // longer label needs the smaller font to fit the circle.
    out += grid ? "7\" fill=\"#102e38\">Gitter N</text>" : "11\" fill=\"#102e38\">N</text>";
    out += "<path d=\"M 770 42 v -13 m -4 4 l 4 -4 l 4 4\" stroke=\"#102e38\" stroke-width=\"1.5\" fill=\"none\"/>";
}

// Finds the box around one roof, in the aerial's reference system, with the canvas proportions of
// 800 to 510. wd and hd return its width and height for the caller's scaling. The focus index must
// already be checked, as the roof is accessed directly.
std::array<double, 4> zoomedBox(const Json& snapshot, const Json& aerial, std::size_t focus, double& wd, double& hd) {
    const std::string crs = jsonAt(aerial, "crs").get<std::string>();
    const Json& polygon = roofList(snapshot["roofs"][focus], "polygon");
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
    for (const Json& point : polygon) {
        const auto p = projectLatLngToCrs(point, crs);
        minX = std::min(minX, p[0]);
        maxX = std::max(maxX, p[0]);
        minY = std::min(minY, p[1]);
        maxY = std::max(maxY, p[1]);
    }
    // Without points the limits would still be infinite and the box would turn into NaN, so it
    // falls back to the origin.
    if (polygon.empty()) minX = maxX = minY = maxY = 0;
    // A margin of 2 m on each side. In Web Mercator it has to be stretched like every length
    // there, for example to 4 units at 60°.
    const double m = crs == "EPSG:3857" ? 2.0 / std::cos(entryNumber(jsonAt(snapshot, "center"), 0) * kPi / 180.0) : 2.0;
    // Widens the box when the roof is too tall for the canvas. A 10 × 10 roof with margin 2 needs
    // 14 × 14; 14 * 800 / 510 is about 21.96, so the box becomes 21.96 wide and 14 high.
    wd = std::max((maxX + m) - (minX - m), ((maxY + m) - (minY - m)) * 800.0 / 510.0);
    hd = wd * 510.0 / 800.0;
    // Sums of opposite edges, which is twice the centre; the halving in the next line yields the
    // centre plus or minus half the size.
    const double sx = (minX - m) + (maxX + m), sy = (minY - m) + (maxY + m);
    return {(sx - wd) / 2.0, (sy - hd) / 2.0, (sx + wd) / 2.0, (sy + hd) / 2.0};
}

std::string imageMimeType(const std::string& bytes) {
    // Looks for the two bytes that open a JPEG file. Anything else is labelled PNG without further
    // inspection.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xff && static_cast<unsigned char>(bytes[1]) == 0xd8)
        return "image/jpeg";
    return "image/png";
}

}  // namespace

std::array<double, 4> fitImageIntoFrame(const Json& aerial) {
    const double w = readNumber(jsonAt(aerial, "width")), h = readNumber(jsonAt(aerial, "height"));
    // The smaller ratio keeps the whole image visible. For 1600 × 1200 the ratios are 0.5 and
    // 0.425, so it becomes 680 × 510 and is centred at x = 60. Width and height must be positive
    // because both are divisors.
    const double k = std::min(800.0 / w, 510.0 / h);
    return {(800.0 - w * k) / 2.0, (510.0 - h * k) / 2.0, w * k, h * k};
}

std::array<double, 2> projectSnapshotPoint(const Json& snapshot, const Json& point) {
    const Point2 p = SnapshotProjector(snapshot)(point);
    return {p.x, p.y};
}

std::string buildAerialOverlaySvg(const Json& snapshot, std::optional<std::size_t> focusRoof) {
    const SnapshotProjector project(snapshot);
    const Json& roofs = jsonAt(snapshot, "roofs");
    const Json& strings = jsonAt(snapshot, "strings");
    std::size_t moduleCount = 0;
    // Besides sizing the buffer, this pass makes a roof without a module list fail before any text
    // is written.
    if (roofs.is_array())
        for (const Json& roof : roofs) moduleCount += roofList(roof, "modules").size();

    std::string out;
    out.reserve(1024 + moduleCount * 900);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800.0\" height=\"510.0\" viewBox=\"0 0 800.0 510.0\">";
    // With an image the background must stay out, since the overlay lies on top and the rectangle
    // would hide the picture.
    if (!isPresent(snapshot, "image")) out += "<rect width=\"800.0\" height=\"510.0\" fill=\"#edf3f7\"/>";
    std::vector<Point2> points;
    std::vector<CellLine> lines;
    const Json& unoccupied = jsonAt(snapshot, "unoccupied");
    if (unoccupied.is_array()) {
        for (const Json& polygon : unoccupied) {
            projectInto(project, polygon, points);
            out += "<polygon points=\"";
            appendPointList(out, points);
            out += "\" fill=\"none\" stroke=\"#efac2d\" stroke-width=\"2\"/>";
        }
    }
    for (std::size_t j = 0; roofs.is_array() && j < roofs.size(); ++j) {
        const Json& roof = roofs[j];
        // Roofs out of focus keep their outlines and modules but lose string colours and labels.
        const bool highlighted = !focusRoof || *focusRoof == j;
        const Json& modules = roofList(roof, "modules");
        const Json& obstacles = roofList(roof, "obstacles");
        const Json& landscape = jsonAt(roof, "moduleLandscape");
        projectInto(project, jsonAt(roof, "polygon"), points);
        out += "<polygon points=\"";
        appendPointList(out, points);
        out += "\" fill=\"none\" stroke=\"#efac2d\" stroke-width=\"2\"/>";
        for (const Json& obstacle : obstacles) {
            projectInto(project, obstacle, points);
            out += "<polygon points=\"";
            appendPointList(out, points);
            out += "\" fill=\"#e55b63\" fill-opacity=\"0.22\" stroke=\"#ff7777\" stroke-width=\"1\"/>";
        }
        for (std::size_t l = 0; l < modules.size(); ++l) {
            projectInto(project, modules[l], points);
            // The strings are searched only for highlighted roofs; a module that no string names
            // gets the neutral outline.
            const Json* string = highlighted ? stringOfModule(strings, j, l) : nullptr;
            out += "<polygon points=\"";
            appendPointList(out, points);
            // Leaves the stroke attribute open, so both branches below have to close the quote and
            // the element.
            out += "\" fill=\"#101214\" stroke=\"";
            if (string != nullptr) {
                out += '#';
                out += stringColorHex(*string);
                out += "\" stroke-width=\"1.8\"/>";
            } else {
                out += "#62676c\" stroke-width=\"0.8\"/>";
            }
            // A missing, short or non-boolean entry counts as not landscape.
            const bool isLandscape = landscape.is_array() && l < landscape.size() && landscape[l].is_boolean() &&
                                     landscape[l].get<bool>();
            lines.clear();
            // Works on the projected corners, so the cell lines are already in canvas units.
            appendModuleCellGridLines(points, isLandscape, lines);
            if (!lines.empty()) {
                out += "<path d=\"";
                for (const CellLine& line : lines) {
                    out += 'M';
                    appendSvgFix2(out, line.x1);
                    out += ',';
                    appendSvgFix2(out, line.y1);
                    out += 'L';
                    appendSvgFix2(out, line.x2);
                    out += ',';
                    appendSvgFix2(out, line.y2);
                }
                out += "\" fill=\"none\" stroke=\"#3b3f43\" stroke-width=\"";
                appendSvgDec(out, 0.4);
                out += "\"/>";
            }
            // The check for points also protects the access to points[0] and the division by their
            // number further down.
            if (!highlighted || points.empty()) continue;
            double minX = points[0].x, maxX = points[0].x, sumX = 0, sumY = 0;
            for (const Point2& p : points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                sumX += p.x;
                sumY += p.y;
            }
            std::string label = std::to_string(j + 1) + "." + std::to_string(l + 1);
            // Allows 0.7 of the font size per character and caps the size at 10. The label 1.12
            // has four characters: a module 16 units wide gives about 5.7 and is labelled, one 12
            // units wide gives about 4.3 and is not.
            const double g = std::min((maxX - minX) / (static_cast<double>(label.size()) * 0.7), 10.0);
            if (g < 5.0) continue;
            const double n = static_cast<double>(points.size());
            out += "<text x=\"";
            appendSvgDec(out, sumX / n);
            out += "\" y=\"";
            // SVG places text by its baseline, so a third of the font size moves it down to look
            // centred.
            appendSvgDec(out, sumY / n + g / 3.0);
            out += "\" font-size=\"";
            appendSvgDec(out, g);
            out += "\" fill=\"white\" text-anchor=\"middle\">";
            out += label;
            out += "</text>";
        }
        const Json& tables = jsonAt(roof, "tables");
        for (std::size_t t = 0; tables.is_array() && t < tables.size(); ++t) {
            projectInto(project, tables[t], points);
            out += "<polygon points=\"";
            appendPointList(out, points);
            out += "\" fill=\"none\" stroke=\"#102e38\" stroke-width=\"1\"/>";
            if (!highlighted || points.empty()) continue;
            double minX = points[0].x, maxX = points[0].x, minY = points[0].y, sumX = 0;
            for (const Point2& p : points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                sumX += p.x;
            }
            // Tables up to 18 units wide are drawn without their number.
            if (maxX - minX <= 18.0) continue;
            out += "<text x=\"";
            appendSvgDec(out, sumX / 4.0);
            out += "\" y=\"";
            // The smallest y is the top edge, so the number sits 3 units above the table.
            appendSvgDec(out, minY - 3.0);
            out += "\" font-size=\"8\" fill=\"#102e38\" text-anchor=\"middle\">T";
            appendSvgInt(out, static_cast<long long>(t) + 1);
            out += "</text>";
        }
    }
    // Added last so that no roof or module covers the scale bar and the north arrow.
    appendScaleAndNorth(out, snapshot, project);
    out += "</svg>";
    return out;
}

std::string buildAerialPictureSvg(const Json& snapshot, std::optional<std::size_t> focusRoof) {
    const Json* aerial = aerialOf(snapshot);
    const Json& roofs = jsonAt(snapshot, "roofs");
    // An index past the last roof is treated as no focus, which gives the full view with all roofs
    // highlighted and keeps zoomedBox within the list.
    if (focusRoof && (!roofs.is_array() || *focusRoof >= roofs.size())) focusRoof.reset();
    std::array<double, 4> r{0, 0, 800, 510};
    std::string overlay;
    if (focusRoof && aerial != nullptr) {
        double wd = 0, hd = 0;
        const std::array<double, 4> n = zoomedBox(snapshot, *aerial, *focusRoof, wd, hd);
        const Json& a = jsonAt(*aerial, "bbox");
        // Places the full image relative to the zoomed box, so it usually reaches beyond the
        // canvas. If the image covers 100 units and the box 20, starting 40 from the image's left
        // edge, x is -40 / 20 * 800 = -1600 and the width 4000. Vertically the upper edges are
        // compared.
        r = {(entryNumber(a, 0) - n[0]) / wd * 800.0, (n[3] - entryNumber(a, 3)) / hd * 510.0,
             (entryNumber(a, 2) - entryNumber(a, 0)) / wd * 800.0, (entryNumber(a, 3) - entryNumber(a, 1)) / hd * 510.0};
        Json zoomed = snapshot;
        const Json box = Json::array({n[0], n[1], n[2], n[3]});
        // The box goes into both places because the projector reads the one in the aerial record
        // and the scale bar the one in the snapshot.
        zoomed["bbox"] = box;
        zoomed["aerial"]["bbox"] = box;
        // With these sizes fitImageIntoFrame returns the whole canvas, which is what the zoomed
        // box spans.
        zoomed["aerial"]["width"] = 800;
        zoomed["aerial"]["height"] = 510;
        overlay = buildAerialOverlaySvg(zoomed, focusRoof);
    } else {
        // The same rectangle the projector uses, so shapes and image coincide.
        if (aerial != nullptr) r = fitImageIntoFrame(*aerial);
        overlay = buildAerialOverlaySvg(snapshot, focusRoof);
    }
    // The frame is the viewport of the outer drawing, which clips the image
    // layer where a zoom puts it partly outside.
    std::string out;
    const Json& image = jsonAt(snapshot, "image");
    // The image may be stored as a string of raw bytes or as binary; any other type gives no bytes
    // and no image element.
    const std::string bytes = image.is_string() ? image.get<std::string>()
                              : image.is_binary() ? std::string(image.get_binary().begin(), image.get_binary().end())
                                                  : std::string();
    out.reserve(overlay.size() + bytes.size() * 4 / 3 + 400);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"800\" "
           "height=\"510\" viewBox=\"0 0 800 510\">";
    if (!bytes.empty()) {
        out += "<image x=\"";
        appendSvgDec(out, r[0]);
        out += "\" y=\"";
        appendSvgDec(out, r[1]);
        out += "\" width=\"";
        appendSvgDec(out, r[2]);
        out += "\" height=\"";
        appendSvgDec(out, r[3]);
        // The rectangle already has the right proportions and position. Letting the viewer fit the
        // image itself could shift it against the overlay.
        out += "\" preserveAspectRatio=\"none\" xlink:href=\"data:";
        out += imageMimeType(bytes);
        out += ";base64,";
        out += encodeBase64(bytes);
        out += "\"/>";
    }
    // A complete SVG element nested in the outer one, placed after the image so that it is painted
    // above it.
    out += overlay;
    out += "</svg>";
    return out;
}

BlockPtr buildAerialLayoutSvg(const Json& snapshot, double width, std::optional<std::size_t> focusRoof) {
    // The default width of 505 gives a height of about 321.9.
    const double height = width * 510.0 / 800.0;
    // buildAerialPictureSvg draws on an 800 × 510 canvas.
    return imageBlock(ownSvgImage(buildAerialPictureSvg(snapshot, focusRoof), 800.0, 510.0), width, height);
}

}  // namespace vantero
