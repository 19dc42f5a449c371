/*
 * Collects what a drawer puts on one sheet and turns it into the finished drawing with its list of
 * positions. The canvas keeps placed points in `positions_`, and `positionIndex_` maps an id to
 * its slot there; `record` keeps the two in step and the lookups read them. An id must therefore
 * be placed before a connection can attach to it. `finishSheet` works once per canvas: it copies
 * the points into anchors and hands them over with the closed SVG.
 */
#include "single_line/diagram_sheet.hpp"

#include <stdexcept>

#include "electrician_plan/inverter_requirements.hpp"

namespace vantero {

DiagramSheet::DiagramSheet(std::string id, std::string title, std::string svg, double width, double height,
                           std::vector<DiagramAnchor> anchors)
    : id_(std::move(id)),
      title_(std::move(title)),
      svg_(std::move(svg)),
      width_(width),
      height_(height),
      anchors_(std::move(anchors)) {}

const DiagramAnchor* DiagramSheet::anchor(std::string_view id) const {
    for (const DiagramAnchor& a : anchors_) {
        if (a.id == id) return &a;
    }
    return nullptr;
}

DiagramSheetCanvas::DiagramSheetCanvas(const SingleLineModel& model, std::string sheetId, double width, double height,
                                       double labelFontSize)
    : model_(model),
      sheetId_(std::move(sheetId)),
      width_(width),
      height_(height),
      labelFontSize_(labelFontSize),
      writer_(width, height) {}

// The pointer leads into `positions_`, so placing another new id can invalidate it; use it before
// the next placement.
const DiagramSheetCanvas::Placed* DiagramSheetCanvas::findPlaced(std::string_view id) const {
    const auto found = positionIndex_.find(id);
    return found == positionIndex_.end() ? nullptr : &positions_[found->second];
}

const DiagramDevicePosition* DiagramSheetCanvas::position(std::string_view id) const {
    const Placed* p = findPlaced(id);
    return p ? &p->position : nullptr;
}

// A placed id answers from its recorded index, so a point recorded without a device gives nullptr
// and the model is not asked. The model is searched for ids that are not placed yet.
const SingleLineDevice* DiagramSheetCanvas::deviceOf(std::string_view id) const {
    const Placed* p = findPlaced(id);
    return p ? deviceAt(p->device) : model_.findDevice(id);
}

// A non-null device must point into `model_.devices` itself, because the index comes from pointer
// subtraction; a copy of the device would not do.
void DiagramSheetCanvas::record(std::string_view id, DiagramDevicePosition position,
                                const SingleLineDevice* device) {
    // An index, not a pointer: it stays valid while the model's list grows.
    const std::size_t index = device ? static_cast<std::size_t>(device - model_.devices.data()) : npos;
    // Placing an id again overwrites its point but keeps its slot, so anchors stay in the order of
    // first placement.
    const auto found = positionIndex_.find(id);
    if (found != positionIndex_.end()) {
        positions_[found->second].position = position;
        positions_[found->second].device = index;
        return;
    }
    // The size is read before the push, which makes it the index of the new entry.
    positionIndex_.emplace(std::string(id), positions_.size());
    positions_.push_back(Placed{std::string(id), position, index});
}

const DiagramDevicePosition& DiagramSheetCanvas::placed(std::string_view id) const {
    const DiagramDevicePosition* p = position(id);
    if (!p) throw std::logic_error("sheet " + sheetId_ + ": " + std::string(id) + " is not placed");
    return *p;
}

void DiagramSheetCanvas::addSheetNote(std::string_view text) {
    std::string note;
    if (sheetId_ != "ES1" && isBackupPowerSelected(model_.project())) {
        note = "Ersatzstrom: Konzept / offene Punkte auf ES1. ";
    }
    note += text;
    // The note stands at y 452 on every sheet size.
    writer_.writeTextBlock(30, 452.0, {std::string_view(note)}, 940, 1, 10.0);
}

DiagramSheet DiagramSheetCanvas::finishSheet(std::string title) {
    if (finished_) throw std::logic_error("sheet " + sheetId_ + " is finished already");
    finished_ = true;
    std::vector<DiagramAnchor> anchors;
    anchors.reserve(positions_.size());
    for (const Placed& p : positions_) anchors.push_back(DiagramAnchor{p.id, p.position.x, p.position.y});
    return DiagramSheet(sheetId_, std::move(title), writer_.closeSvgSheet(), width_, height_, std::move(anchors));
}

DiagramSheetCanvas DiagramComposer::newSheetCanvas(std::string sheetId) const {
    return DiagramSheetCanvas(model_, std::move(sheetId));
}

}  // namespace vantero
