#pragma once
// Coverage of sketch lines on a pixel grid: each segment a round-capped
// stroke with a one-pixel soft edge, overlaps taking the larger coverage so
// joints and crossings show no seams. Much cheaper than a general path
// stroker for thousands of short segments.
#include <cstdint>
#include <vector>

#include "site_survey/photo_annotation.hpp"

namespace vantero {

struct SketchRasterSpec {
    int widthPx = 0;
    int heightPx = 0;
    // Drawing area in logical units; pixels per logical unit.
    double areaWidth = 0;
    double areaHeight = 0;
    double pixelsPerUnit = 1;
    // In logical units, as the painter's pen.
    double lineWidth = 3;
    double arrowHeadLength = 16;
};

// Adds the lines (from index first on) to mask, widthPx × heightPx bytes,
// 255 = fully covered. Lines with fewer than two points add nothing.
void rasterizeSketchLines(std::vector<std::uint8_t>& mask, const SketchRasterSpec& spec,
                          const std::vector<SketchStroke>& lines, std::size_t first = 0);

}  // namespace vantero
