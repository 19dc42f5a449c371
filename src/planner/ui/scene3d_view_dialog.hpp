#pragma once
// "3D-Dach und Verschattung" / "3D-Gelände und Verschattung": the planner's
// scene turned by dragging, under the sun of a chosen day and hour, with
// the modules' visible share of the direct beam. Reads a copy of the
// planner only; nothing is written back.
#include <QDialog>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "planner/ui/scene3d_painter.hpp"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace vantero {

class HintBox;

// The canvas: paints the scene, turns it on drags and picks a face on taps.
class Scene3dCanvas final : public QWidget {
    Q_OBJECT
public:
    Scene3dCanvas(Scene3dViewDialogState& state, std::function<void()> picked, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Scene3dViewDialogState& state_;
    std::function<void()> picked_;
    QPoint pressAt_;
    QPoint lastAt_;
    bool pressed_ = false;
    bool dragging_ = false;
};

class Scene3dViewDialog final : public QDialog {
    Q_OBJECT
public:
    explicit Scene3dViewDialog(Json planner, QWidget* parent = nullptr);

    Scene3dViewDialogState& state() { return state_; }
    Scene3dCanvas* canvas() const { return canvas_; }
    HintBox* failureHint() const { return failure_; }
    QLabel* titleLabel() const { return title_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* pickedLabel() const { return picked_; }
    QLabel* dayLabel() const { return dayLabel_; }
    QLabel* hourLabel() const { return hourLabel_; }
    QSlider* daySlider() const { return day_; }
    QSlider* hourSlider() const { return hour_; }
    QSlider* zoomSlider() const { return zoom_; }
    QPushButton* focusChip() const { return focus_; }
    QPushButton* shadeChip() const { return shade_; }
    QLabel* sunLabel() const { return sun_; }

private:
    // Runs a recomputation of scene, sun and shares; a failing scene build
    // shows its sentence in place of the canvas.
    void recompute(const std::function<void()>& change);
    void refresh();

    Scene3dViewDialogState state_;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    Scene3dCanvas* canvas_ = nullptr;
    HintBox* failure_ = nullptr;
    QLabel* picked_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QLabel* hourLabel_ = nullptr;
    QSlider* day_ = nullptr;
    QSlider* hour_ = nullptr;
    QSlider* zoom_ = nullptr;
    QPushButton* focus_ = nullptr;
    QPushButton* shade_ = nullptr;
    QLabel* sun_ = nullptr;
};

}  // namespace vantero
