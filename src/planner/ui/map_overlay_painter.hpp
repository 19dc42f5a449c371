#pragma once
// The module layer of the planner map: cell lines of every laid-out module,
// one path stroked once, over the fills and outlines that the map view
// draws itself.
#include <QSizeF>

#include <vector>

#include "planner/module_layout_lines.hpp"
#include "shell/map/map_view.hpp"

class QPainter;

namespace vantero {

class MapOverlayPainter {
public:
    MapOverlayPainter(const MapCamera& camera, const std::vector<ModuleLayoutItem>& items);
    void paint(QPainter& painter, const QSizeF& canvas) const;

private:
    const MapCamera& camera_;
    const std::vector<ModuleLayoutItem>& items_;
};

// Lies over the whole map and follows its camera; takes no input.
class ModuleLayoutLayer : public MapOverlay {
public:
    explicit ModuleLayoutLayer(std::vector<ModuleLayoutItem> items) : items_(std::move(items)) {}
    void paint(QPainter& painter, const MapCamera& camera, const QSizeF& canvas) override;
    const std::vector<ModuleLayoutItem>& items() const { return items_; }

private:
    std::vector<ModuleLayoutItem> items_;
};

}  // namespace vantero
