#pragma once
// The full-screen editor of photo markings and page sketches: freehand
// lines and arrows over the photo as seen (EXIF orientation applied) or
// over a blank white area. The photo itself is never changed.
#include <QDialog>
#include <cstdint>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/photo_annotation.hpp"

class QButtonGroup;
class QPushButton;
class QToolButton;

namespace vantero {

// Paints the lines over a drawing area of the given size: red D04231,
// 3 px, round caps; arrows get a head of two 16 px strokes.
// Finished lines are kept drawn in a layer of the area's size, so a
// repaint while drawing strokes the live last line only.
class PhotoAnnotationPainter {
public:
    // lastLive: the last line is still being drawn.
    void paint(QPainter& painter, const QSizeF& size, const std::vector<SketchStroke>& lines, bool lastLive = false);
    // After lines were removed or replaced.
    void invalidate();

private:
    void setUp(QPainter& painter);
    void strokeLine(QPainter& painter, const QSizeF& size, const SketchStroke& line);

    std::vector<QPointF> buffer_;
    QImage layer_;
    // Coverage of the finished lines, one byte per layer pixel.
    std::vector<std::uint8_t> mask_;
    std::size_t baked_ = 0;
};

// Learns the photo's ratio from its header, never from a full decode.
void loadAnnotationImage(PhotoAnnotationEditorState& state, const std::string& image);

class AnnotationCanvas final : public QWidget {
    Q_OBJECT
public:
    AnnotationCanvas(PhotoAnnotationEditorState& state, const std::optional<std::string>& image, QWidget* parent);
    // The drawing area inside this widget.
    QRectF drawingArea() const;
    // False when the photo could not be decoded for display.
    bool photoShown() const { return photoShown_; }
    // The lines changed other than by drawing (undo).
    void linesReplaced();

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void preparePhoto(const QSize& size);

    PhotoAnnotationEditorState& state_;
    const std::optional<std::string>& image_;
    QImage photo_;
    QSize photoSize_;
    bool photoShown_ = true;
    PhotoAnnotationPainter painter_;
};

class PhotoAnnotationEditor final : public QDialog {
    Q_OBJECT
public:
    PhotoAnnotationEditor(const Json& lines, std::optional<std::string> image, const QString& title,
                          QWidget* parent = nullptr);
    const PhotoAnnotationEditorState& state() const { return state_; }
    AnnotationCanvas* canvas() const { return canvas_; }
    // The lines once "Übernehmen" closed the page.
    const std::optional<Json>& result() const { return result_; }

private:
    void refresh();

    std::optional<std::string> image_;
    PhotoAnnotationEditorState state_;
    std::optional<Json> result_;
    AnnotationCanvas* canvas_ = nullptr;
    QToolButton* undo_ = nullptr;
    QPushButton* draw_ = nullptr;
    QPushButton* arrow_ = nullptr;
};

// Where the editor opens on a screen with this free area: most of it,
// centred, so it is usable where no window manager maximises it.
QRect annotationEditorGeometry(const QRect& available);
// Places the editor so on the screen of its parent (the primary one
// without), then asks for it maximised.
void fitAnnotationEditorToScreen(QDialog& editor);

// Shown as a full page; the edited lines, or nothing when left another way.
std::optional<Json> openPhotoAnnotationEditor(QWidget* parent, const Json& lines, std::optional<std::string> image,
                                              const QString& title);

}  // namespace vantero
