#pragma once
// A drawn single-line sheet on the plan page and in its zoom dialog: the
// drawing at the available width in its own proportions, and the tap that
// opens what the device under it stands for.
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "single_line/diagram_sheet.hpp"

class QLabel;
class QScrollArea;
class QSvgRenderer;
class QVBoxLayout;

namespace vantero {

class ElectricianPlanWorkspace;

class DiagramSheetView final : public QWidget {
    Q_OBJECT
public:
    DiagramSheetView(ElectricianPlanWorkspace& page, DiagramSheet sheet, QWidget* parent = nullptr);
    ~DiagramSheetView() override;
    void setSheet(DiagramSheet sheet);
    const DiagramSheet& sheet() const { return sheet_; }
    // A fixed display width (the zoom dialog); 0 follows the layout.
    void setDisplayWidth(int width);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    bool rendersSheet() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ElectricianPlanWorkspace& page_;
    DiagramSheet sheet_;
    std::unique_ptr<QSvgRenderer> renderer_;
    int displayWidth_ = 0;
};

// The hit test and the editor of the hit device; nothing for a tap beside
// every device or a device the fresh model no longer has.
void openDiagramDeviceAt(ElectricianPlanWorkspace& page, const DiagramSheet& sheet, QPointF tap, QSizeF shown,
                         QWidget* dialogParent);

class DiagramZoomDialog final : public QDialog {
    Q_OBJECT
public:
    DiagramZoomDialog(ElectricianPlanWorkspace& page, const DiagramSheet& sheet, QWidget* parent = nullptr);
    // Builds the body again when the page's change counter moved.
    void followChanges();
    DiagramSheetView* sheetView() const { return view_; }
    QLabel* missingText() const { return missing_; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuild();

    QPointer<ElectricianPlanWorkspace> page_;
    std::string sheetId_;
    std::int64_t shownCounter_ = -1;
    double zoom_ = 1.0;
    QScrollArea* scroll_ = nullptr;
    DiagramSheetView* view_ = nullptr;
    QLabel* missing_ = nullptr;
};

}  // namespace vantero
