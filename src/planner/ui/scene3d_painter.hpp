#pragma once
// Paints the 3D view's canvas: the background, the scene's polygons back to
// front with their face colours, clipped cell lines and outlines, the north
// arrow, the caption and the sun marker. Refills the state's hit list.
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "planner/scene3d_view.hpp"

class QPainter;

namespace vantero {

class Scene3dPainter {
public:
    explicit Scene3dPainter(Scene3dViewDialogState& state) : state_(state) {}
    void paint(QPainter& painter, const QSizeF& canvas);
    const Scene3dFrame& frame() const { return frame_; }

private:
    Scene3dViewDialogState& state_;
    Scene3dFrame frame_;
};

// A label in "NotoSans" 13 pt bold, #1D1D1F, its text box's top-left corner
// at the point.
void drawViewLabel(QPainter& painter, const QString& text, const QPointF& topLeft);

}  // namespace vantero
