/*
 * Lets the user draw lines and arrows over a photo or a blank area and returns them as JSON. Mouse
 * events on the canvas become points relative to the drawing area and go into the
 * PhotoAnnotationEditorState, then changed leads to the editor's refresh and a repaint. The canvas
 * refers to the state and image held by the editor, so both must outlive it. The painter caches
 * lines in a layer, so code that removes or replaces lines has to call linesReplaced. The result
 * is set only by the accept button.
 */
#include "site_survey/ui/photo_annotation_editor.hpp"

#include <QBuffer>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "shell/dialog_keys.hpp"
#include "site_survey/sketch_raster.hpp"
#include "site_survey/survey_image_decode.hpp"
#include "site_survey/survey_image_header.hpp"

namespace vantero {

namespace {

const char* kUnsupportedText = "Dieses Bildformat kann hier nicht markiert werden. Das Original bleibt gespeichert.";
const char* kNoPreviewText = "Bildvorschau nicht verfügbar";
constexpr std::size_t kRunPoints = 16;

}  // namespace

// Points are fractions of the area, so (0.5, 0.5) is its centre at every size. buffer_ is a member
// to reuse its memory between repaints.
void PhotoAnnotationPainter::strokeLine(QPainter& painter, const QSizeF& size, const SketchStroke& line) {
    if (line.points.size() < 2) return;
    const double w = size.width();
    const double h = size.height();
    buffer_.clear();
    buffer_.reserve(line.points.size());
    for (const auto& p : line.points) buffer_.emplace_back(p[0] * w, p[1] * h);
    // Short overlapping runs: one long self-crossing path costs the
    // rasterizer far more than the same line cut short; round caps hide the seams.
    for (std::size_t start = 0; start + 1 < buffer_.size(); start += kRunPoints - 1) {
        // Runs start every 15 points and share one point with the next: 40 points give 0-15, 15-30
        // and 30-39. The loop condition stops before a run of a single point.
        const std::size_t count = std::min(kRunPoints, buffer_.size() - start);
        painter.drawPolyline(buffer_.data() + start, static_cast<int>(count));
    }
    if (!line.arrow) return;
    const QPointF first = buffer_.front();
    const QPointF last = buffer_.back();
    // The head follows the direction from the first to the last point. For an arrow from (0, 0) to
    // (100, 0) theta is 0 and the two strokes end near (86, 7.7) and (86, -7.7).
    const double theta = std::atan2(last.y() - first.y(), last.x() - first.x());
    for (double delta : {-0.5, 0.5}) {
        painter.drawLine(last, QPointF(last.x() - 16 * std::cos(theta + delta), last.y() - 16 * std::sin(theta + delta)));
    }
}

// The colour has to match the one paint() writes into the layer, or a line would change colour
// when it is finished.
void PhotoAnnotationPainter::setUp(QPainter& painter) {
    QPen pen(QColor(0xD0, 0x42, 0x31));
    pen.setWidthF(3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

// All three go together: a null layer is created anew, and baked_ at 0 has the lines rasterized
// from the first again.
void PhotoAnnotationPainter::invalidate() {
    layer_ = QImage();
    mask_.clear();
    baked_ = 0;
}

void PhotoAnnotationPainter::paint(QPainter& painter, const QSizeF& size, const std::vector<SketchStroke>& lines,
                                   bool lastLive) {
    // With five lines and the last one live this is 4; once the drawing ends it is 5. The test for
    // empty keeps the subtraction from wrapping.
    const std::size_t finished = lastLive && !lines.empty() ? lines.size() - 1 : lines.size();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (size * ratio).toSize();
    // A new size or a shrunken count drops the layer. A replacement that leaves the count equal is
    // not seen here, hence the public invalidate().
    if (layer_.size() != pixels || finished < baked_) invalidate();
    if (pixels.isEmpty()) return;
    if (layer_.isNull()) {
        layer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer_.setDevicePixelRatio(ratio);
        layer_.fill(Qt::transparent);
    }
    // Finished lines are drawn once into the layer; a repaint while drawing
    // strokes only the line under the finger.
    if (baked_ < finished) {
        SketchRasterSpec spec;
        spec.widthPx = pixels.width();
        spec.heightPx = pixels.height();
        spec.areaWidth = size.width();
        spec.areaHeight = size.height();
        spec.pixelsPerUnit = ratio;
        rasterizeSketchLines(mask_, spec, lines, baked_);
        // Premultiplied D04231 at each pixel's coverage.
        for (int y = 0; y < pixels.height(); ++y) {
            auto* row = reinterpret_cast<quint32*>(layer_.scanLine(y));
            const std::uint8_t* cover = mask_.data() + static_cast<std::size_t>(y) * pixels.width();
            for (int x = 0; x < pixels.width(); ++x) {
                // Adding 127 rounds the division. About half coverage, a = 128, gives red 104,
                // green 33 and blue 25, so the pixel is 0x80682119; no channel exceeds alpha, as
                // the premultiplied format requires.
                const quint32 a = cover[x];
                row[x] = a == 0 ? 0u
                                : (a << 24) | (((0xD0 * a + 127) / 255) << 16) | (((0x42 * a + 127) / 255) << 8) |
                                      ((0x31 * a + 127) / 255);
            }
        }
        baked_ = finished;
    }
    // save and restore keep the pen and hint of setUp from leaking to the caller; the loop strokes
    // at most one line.
    painter.save();
    painter.drawImage(QRectF(QPointF(0, 0), size), layer_);
    setUp(painter);
    for (std::size_t k = finished; k < lines.size(); ++k) strokeLine(painter, size, lines[k]);
    painter.restore();
}

void loadAnnotationImage(PhotoAnnotationEditorState& state, const std::string& image) {
    applyAnnotationImageSize(state, readSurveyImageSize(image));
}

AnnotationCanvas::AnnotationCanvas(PhotoAnnotationEditorState& state, const std::optional<std::string>& image,
                                   QWidget* parent)
    : QWidget(parent), state_(state), image_(image) {
    setMinimumSize(200, 150);
    setMouseTracking(false);
}

// Centred in the widget: an area of 800 x 450 in 800 x 600 starts at (0, 75). Painting and mouse
// input both use it, which keeps a line under the cursor.
QRectF AnnotationCanvas::drawingArea() const {
    const AreaSize area = annotationDrawingArea(width(), height(), state_.ratio);
    return QRectF((width() - area.width) / 2, (height() - area.height) / 2, area.width, area.height);
}

// Decodes once for each new area size. photoSize_ is set before decoding, so a photo that fails is
// not tried again on every repaint, only after the size changes.
void AnnotationCanvas::preparePhoto(const QSize& size) {
    if (!image_ || size.isEmpty() || size == photoSize_) return;
    photoSize_ = size;
    photo_ = QImage();
    const QByteArray bytes = QByteArray::fromRawData(image_->data(), static_cast<qsizetype>(image_->size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Shown as seen: the EXIF orientation turns it, as in the survey PDF.
    reader.setAutoTransform(true);
    QSize target = size;
    // Scaling happens before the turn, so a quarter turn needs the sides swapped: a 300 x 400 area
    // asks for 400 x 300. The Rotate90 bit is also set for 270 degrees and the mirrored quarter
    // turns.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) target.transpose();
    // Decoded at the area's size, never at the photo's full size.
    if (reader.size().isValid()) reader.setScaledSize(target);
    photo_ = reader.read();
    if (photo_.isNull()) {
        // WebP and HEIC have no decoder in the toolkit here.
        if (auto pixels = decodeSurveyPreview(*image_, static_cast<std::uint32_t>(size.width()),
                                              static_cast<std::uint32_t>(size.height()))) {
            // The QImage only borrows rgba, which goes with pixels; copy() gives photo_ its own
            // memory.
            photo_ = QImage(pixels->rgba.data(), static_cast<int>(pixels->width), static_cast<int>(pixels->height),
                            static_cast<qsizetype>(pixels->width) * 4, QImage::Format_RGBA8888)
                         .copy();
        }
    }
    photoShown_ = !photo_.isNull();
}

void AnnotationCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (state_.unsupported || !state_.ready) {
        painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                         state_.unsupported ? QString::fromUtf8(kUnsupportedText) : QStringLiteral("…"));
        return;
    }
    const QRectF area = drawingArea();
    // The clip keeps strokes off the margin; the translation below makes the area's corner the
    // origin, as in the mouse handlers.
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    if (image_) {
        preparePhoto(area.size().toSize());
        if (photoShown_) {
            painter.drawImage(area, photo_);
        } else {
            painter.drawText(area, Qt::AlignCenter, QString::fromUtf8(kNoPreviewText));
        }
    }
    painter.translate(area.topLeft());
    painter_.paint(painter, area.size(), state_.lines, state_.drawing);
}

void AnnotationCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !state_.ready || state_.unsupported) return;
    const QRectF area = drawingArea();
    const QPointF p = event->position() - area.topLeft();
    annotationDragStart(state_, p.x(), p.y(), {area.width(), area.height()});
    emit changed();
}

void AnnotationCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Move events carry no button(), so the held buttons() are tested.
    if (!(event->buttons() & Qt::LeftButton) || !state_.ready || state_.unsupported) return;
    const QRectF area = drawingArea();
    const QPointF p = event->position() - area.topLeft();
    annotationDragUpdate(state_, p.x(), p.y(), {area.width(), area.height()});
    emit changed();
}

void AnnotationCanvas::mouseReleaseEvent(QMouseEvent*) {
    // The next paint counts the last line as finished and moves it into the layer.
    state_.drawing = false;
    update();
}

// The layer cannot tell its lines apart, so one can only vanish by drawing the rest anew.
void AnnotationCanvas::linesReplaced() {
    painter_.invalidate();
    update();
}

// image_ is declared before state_ and so initialised first, which lets state_ ask image_ after
// the parameter was moved from.
PhotoAnnotationEditor::PhotoAnnotationEditor(const Json& lines, std::optional<std::string> image,
                                             const QString& title, QWidget* parent)
    : QDialog(parent), image_(std::move(image)), state_(newPhotoAnnotationState(lines, image_.has_value())) {
    setWindowTitle(title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading->setFont(font);
    bar->addWidget(heading, 1);
    undo_ = new QToolButton(this);
    undo_->setObjectName(QStringLiteral("undo"));
    undo_->setText(QStringLiteral("↶"));
    undo_->setToolTip(QStringLiteral("Letzte Linie zurücknehmen"));
    bar->addWidget(undo_);
    auto* take = new QPushButton(QStringLiteral("Übernehmen"), this);
    take->setObjectName(QStringLiteral("accept"));
    setAcceptingButton(take);
    take->setFlat(true);
    bar->addWidget(take);
    layout->addLayout(bar);

    auto* tools = new QHBoxLayout();
    draw_ = new QPushButton(QStringLiteral("Zeichnen"), this);
    arrow_ = new QPushButton(QStringLiteral("Pfeil"), this);
    // The group is exclusive by default, so checking one tool unchecks the other.
    auto* group = new QButtonGroup(this);
    for (QPushButton* chip : {draw_, arrow_}) {
        chip->setCheckable(true);
        group->addButton(chip);
        tools->addWidget(chip);
    }
    if (image_) {
        // A sketch has no photo to keep.
        auto* note = new QLabel(QStringLiteral("Originalfoto bleibt unverändert. Markierungen separat speichern."), this);
        note->setObjectName(QStringLiteral("originalNote"));
        note->setWordWrap(true);
        tools->addWidget(note, 1);
    } else {
        tools->addStretch(1);
    }
    layout->addLayout(tools);

    if (image_) loadAnnotationImage(state_, *image_);
    canvas_ = new AnnotationCanvas(state_, image_, this);
    layout->addWidget(canvas_, 1);

    connect(undo_, &QToolButton::clicked, this, [this] {
        undoAnnotationLine(state_);
        canvas_->linesReplaced();
        refresh();
    });
    connect(take, &QPushButton::clicked, this, [this] {
        result_ = annotationLinesJson(state_);
        accept();
    });
    connect(draw_, &QPushButton::clicked, this, [this] {
        state_.tool = "line";
        refresh();
    });
    connect(arrow_, &QPushButton::clicked, this, [this] {
        state_.tool = "arrow";
        refresh();
    });
    connect(canvas_, &AnnotationCanvas::changed, this, &PhotoAnnotationEditor::refresh);
    refresh();
}

// Brings buttons and canvas in line with state_, where lines and tool are kept.
void PhotoAnnotationEditor::refresh() {
    undo_->setEnabled(!state_.lines.empty());
    draw_->setChecked(state_.tool == "line");
    arrow_->setChecked(state_.tool == "arrow");
    canvas_->update();
}

// Nine tenths of each side: 1920 x 1040 at (0, 0) gives 1728 x 936 at (96, 52).
QRect annotationEditorGeometry(const QRect& available) {
    const QSize size(available.width() * 9 / 10, available.height() * 9 / 10);
    return QRect(available.topLeft() + QPoint((available.width() - size.width()) / 2,
                                              (available.height() - size.height()) / 2),
                 size);
}

void fitAnnotationEditorToScreen(QDialog& editor) {
    const QWidget* parent = editor.parentWidget();
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    // The geometry is set before the maximised flag, so it remains where that request is not
    // honoured; without a screen it is skipped.
    if (screen != nullptr) editor.setGeometry(annotationEditorGeometry(screen->availableGeometry()));
    editor.setWindowState(editor.windowState() | Qt::WindowMaximized);
}

std::optional<Json> openPhotoAnnotationEditor(QWidget* parent, const Json& lines, std::optional<std::string> image,
                                              const QString& title) {
    PhotoAnnotationEditor editor(lines, std::move(image), title, parent);
    fitAnnotationEditorToScreen(editor);
    // Blocks until the editor closes; the optional is then copied out before the local editor is
    // destroyed.
    editor.exec();
    return editor.result();
}

}  // namespace vantero
