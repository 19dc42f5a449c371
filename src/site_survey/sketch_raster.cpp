/*
 * Scales stroke fractions to pixels and writes each segment's coverage into a byte mask. For each
 * pixel row, segment first works out the narrow span the stroke can touch, then measures the exact
 * distance only there. An arrow gets two more segments as its head. Since a pixel keeps its
 * largest value, lines can be added to an existing mask in later calls.
 */
#include "site_survey/sketch_raster.hpp"

#include <algorithm>
#include <cmath>

namespace vantero {

namespace {

// Borrows the mask's memory, so the vector must not be resized while a Raster is in use.
struct Raster {
    std::uint8_t* mask;
    int width;
    int height;
    double radius;  // half the line width, in pixels
};

void segment(const Raster& r, double ax, double ay, double bx, double by) {
    // Coverage falls to zero half a pixel outside the stroke's edge, so this is the furthest
    // distance that can still mark a pixel.
    const double reach = r.radius + 0.5;
    // The bounding box is clipped to the grid, which keeps the row and column indices below inside
    // the mask.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - reach)));
    const int x1 = std::min(r.width - 1, static_cast<int>(std::ceil(std::max(ax, bx) + reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - reach)));
    const int y1 = std::min(r.height - 1, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
    if (x0 > x1 || y0 > y1) return;
    const double dx = bx - ax;
    const double dy = by - ay;
    const double lengthSq = dx * dx + dy * dy;
    // A segment of zero length gets 0 instead of a division by zero; t is then 0 for each pixel
    // and the result is a round dot.
    const double inverse = lengthSq > 0 ? 1.0 / lengthSq : 0.0;
    const double reachSq = reach * reach;
    const double lengthSqFull = lengthSq;
    const double length = std::sqrt(lengthSq);
    for (int y = y0; y <= y1; ++y) {
        // Pixels are sampled at their centres, hence the half.
        const double py = y + 0.5 - ay;
        // The capsule is convex: its row is one interval, the union of the
        // two end discs and the band between them (relative to ax).
        double lo = 1e300, hi = -1e300;
        const auto disc = [&](double cx, double cy) {
            const double h = reachSq - cy * cy;
            if (h <= 0) return;
            const double w = std::sqrt(h);
            lo = std::min(lo, cx - w);
            hi = std::max(hi, cx + w);
        };
        disc(0, py);
        disc(dx, py - dy);
        if (lengthSqFull > 0) {
            if (dy == 0) {
                if (std::abs(py) < reach) {
                    lo = std::min(lo, std::min(0.0, dx));
                    hi = std::max(hi, std::max(0.0, dx));
                }
            } else {
                // centre is where this row crosses the segment's axis, and half is the reach
                // measured along the row instead of at right angles to the axis. For dx = 3, dy =
                // 4 and reach 2, half is 2 · 5 / 4 = 2.5.
                const double centre = py * dx / dy;
                const double half = reach * length / std::abs(dy);
                double bandLo = centre - half, bandHi = centre + half;
                if (dx != 0) {
                    // The band ends at the perpendiculars through both end points, where the
                    // projection px · dx + py · dy equals 0 and the squared length. Solving for px
                    // gives the two limits, which swap when dx is negative.
                    double f0 = (0 - py * dy) / dx, f1 = (lengthSqFull - py * dy) / dx;
                    if (f0 > f1) std::swap(f0, f1);
                    bandLo = std::max(bandLo, f0);
                    bandHi = std::min(bandHi, f1);
                } else if (py * dy < 0 || py * dy > lengthSqFull) {
                    // In a vertical segment, a row beyond either end has no band; the inverted
                    // interval makes the test below skip it.
                    bandHi = bandLo - 1;
                }
                if (bandLo <= bandHi) {
                    lo = std::min(lo, bandLo);
                    hi = std::max(hi, bandHi);
                }
            }
        }
        if (lo > hi) continue;
        // Rounded outwards, so the span may include a pixel too many but misses none; the distance
        // test below sorts out the extras.
        const int xs = std::max(x0, static_cast<int>(std::floor(ax + lo - 0.5)));
        const int xe = std::min(x1, static_cast<int>(std::ceil(ax + hi - 0.5)));
        std::uint8_t* row = r.mask + static_cast<std::size_t>(y) * r.width;
        for (int x = xs; x <= xe; ++x) {
            const double px = x + 0.5 - ax;
            const double t = std::clamp((px * dx + py * dy) * inverse, 0.0, 1.0);
            const double ex = px - t * dx;
            const double ey = py - t * dy;
            const double distSq = ex * ex + ey * ey;
            if (distSq >= reachSq) continue;
            const double coverage = std::min(1.0, reach - std::sqrt(distSq));
            const auto value = static_cast<std::uint8_t>(coverage * 255.0 + 0.5);
            if (value > row[x]) row[x] = value;
        }
    }
}

}  // namespace

void rasterizeSketchLines(std::vector<std::uint8_t>& mask, const SketchRasterSpec& spec,
                          const std::vector<SketchStroke>& lines, std::size_t first) {
    if (spec.widthPx <= 0 || spec.heightPx <= 0) return;
    // A mask already of this size keeps its contents, so a caller can add just the newest lines
    // through first. A mask of another size is not rearranged, so its old rows would no longer
    // line up.
    mask.resize(static_cast<std::size_t>(spec.widthPx) * spec.heightPx, 0);
    const Raster r{mask.data(), spec.widthPx, spec.heightPx, spec.lineWidth * spec.pixelsPerUnit / 2};
    const double sx = spec.areaWidth * spec.pixelsPerUnit;
    const double sy = spec.areaHeight * spec.pixelsPerUnit;
    for (std::size_t k = first; k < lines.size(); ++k) {
        const SketchStroke& line = lines[k];
        if (line.points.size() < 2) continue;
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            segment(r, line.points[i - 1][0] * sx, line.points[i - 1][1] * sy, line.points[i][0] * sx,
                    line.points[i][1] * sy);
        }
        if (!line.arrow) continue;
        const double fx = line.points.front()[0] * sx, fy = line.points.front()[1] * sy;
        const double lx = line.points.back()[0] * sx, ly = line.points.back()[1] * sy;
        // The head's direction runs from the first to the last point. If both coincide, atan2(0,
        // 0) gives 0 and the head points right.
        const double theta = std::atan2(ly - fy, lx - fx);
        const double head = spec.arrowHeadLength * spec.pixelsPerUnit;
        // Both strokes run back from the tip, 0.5 radians to either side. For an arrow pointing
        // right with a 16 pixel head, they end about 14 pixels left of the tip and 7.7 above and
        // below it.
        for (double delta : {-0.5, 0.5}) {
            segment(r, lx, ly, lx - head * std::cos(theta + delta), ly - head * std::sin(theta + delta));
        }
    }
}

}  // namespace vantero
