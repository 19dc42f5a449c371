/*
 * Runs the modal 3D view: a canvas that is turned by dragging and picked by clicking, with sliders
 * and chips below it. Canvas and controls share one state_ owned by the dialog. A new day or hour
 * goes through recompute, which also deals with a failing scene build; zoom, focus and shade
 * colours only change how the state is drawn and ask for a repaint. refresh then brings labels and
 * visibility in line with state_, and also runs after each pick.
 */
#include "planner/ui/scene3d_view_dialog.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "document/error_sentence.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/layout_optimization_entry.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"

namespace vantero {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kViewHint =
    "Ziehen zum Drehen · Module anklicken · Alle Höhen beziehen sich auf dieselbe Bezugsebene. Angezeigt werden die "
    "erfassten Flächen, keine ergänzten Gebäudedetails.";
constexpr const char* kCheckPointNote =
    "Vier Prüfpunkte pro Modul. Die Farbe beschreibt geometrische Direktverschattung; elektrische Stringverluste "
    "sind darin nicht enthalten.";

// A caption above its slider, as one control of the wrapping row.
QWidget* sliderControl(QLabel*& caption, QSlider*& slider, int width, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Both pointers are references to the caller's, so the dialog's members point at the new
    // widgets once this returns; the widgets themselves belong to box.
    caption = new QLabel(box);
    slider = new QSlider(Qt::Horizontal, box);
    slider->setFixedWidth(width);
    column->addWidget(caption);
    column->addWidget(slider);
    return box;
}

QPushButton* toggleChip(const QString& text, const char* name, bool on, QWidget* parent) {
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(QString::fromUtf8(name));
    chip->setCheckable(true);
    // Set before the caller connects toggled, so the starting value triggers no handler.
    chip->setChecked(on);
    return chip;
}

}  // namespace

// The canvas keeps only a reference to the state, which must outlive it; picked is called after a
// click has been evaluated.
Scene3dCanvas::Scene3dCanvas(Scene3dViewDialogState& state, std::function<void()> picked, QWidget* parent)
    : QWidget(parent), state_(state), picked_(std::move(picked)) {
    setObjectName(QStringLiteral("roof-scene-canvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(false);
}

void Scene3dCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The painter object lives for this one paint and its frame goes with it. What lasts is the
    // hit list in state_, which a later click is tested against.
    Scene3dPainter(state_).paint(painter, QSizeF(size()));
}

void Scene3dCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    dragging_ = false;
    // Both points start at the press: pressAt_ stays for the drag threshold, lastAt_ moves along
    // with the drag.
    pressAt_ = lastAt_ = event->position().toPoint();
}

void Scene3dCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPoint at = event->position().toPoint();
    // A small wobble of a click is no drag.
    if (!dragging_ && (at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    // Stays set until the next press, so a drag that returns to its start still does not end as a
    // click.
    dragging_ = true;
    // The first step covers the whole way since the press, as lastAt_ has not moved yet: with a
    // threshold of 10, a move to 6 pixels is ignored and one to 12 turns the view by 12, so the
    // wobble is not lost.
    const QPoint delta = at - lastAt_;
    lastAt_ = at;
    dragScene3dView(state_, delta.x(), delta.y());
    update();
}

void Scene3dCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    // Only a press that never became a drag picks a face; otherwise letting go after turning the
    // view would change the picked text.
    if (dragging_) return;
    const QPointF at = event->position();
    pickScene3dFace(state_, at.x(), at.y());
    if (picked_) picked_();
}

// state_ is filled before the body runs, as title, sliders and chips take their starting values
// from it.
Scene3dViewDialog::Scene3dViewDialog(Json planner, QWidget* parent)
    : QDialog(parent), state_(initialScene3dViewState(std::move(planner))) {
    setObjectName(QStringLiteral("scene3dViewDialog"));
    setModal(true);
    const QString title = q(scene3dTitle(state_.planner));
    setWindowTitle(title);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* content = new QWidget(this);
    content->setFixedSize(1200, 820);
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* titleRow = new QHBoxLayout();
    title_ = new QLabel(title, content);
    QFont titleFont = title_->font();
    titleFont.setPointSize(22);
    titleFont.setBold(true);
    title_->setFont(titleFont);
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    close_ = new QToolButton(content);
    close_->setObjectName(QStringLiteral("closeScene3d"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("Schließen"));
    setWithoutAcceptingButton(*this);
    close_->setAutoRaise(true);
    titleRow->addWidget(close_);
    column->addLayout(titleRow);
    connect(close_, &QToolButton::clicked, this, &QDialog::accept);

    column->addWidget(makeWrappedText(QString::fromUtf8(kViewHint), content));

    canvas_ = new Scene3dCanvas(state_, [this] { refresh(); }, content);
    column->addWidget(canvas_, 1);
    // Canvas and hint have the same stretch and recompute shows only one of them, so the hint
    // takes over the canvas's room.
    failure_ = new HintBox(QString(), content);
    failure_->setObjectName(QStringLiteral("scene3dFailure"));
    failure_->hide();
    column->addWidget(failure_, 1);

    picked_ = new QLabel(content);
    picked_->setObjectName(QStringLiteral("scene3dPicked"));
    QFont bold = picked_->font();
    bold.setBold(true);
    picked_->setFont(bold);
    column->addWidget(picked_);

    auto* controls = new QWidget(content);
    auto* flow = new FlowLayout(controls, 20);
    flow->addWidget(sliderControl(dayLabel_, day_, 290, controls));
    day_->setRange(1, 365);
    day_->setSingleStep(1);
    day_->setPageStep(1);
    day_->setValue(state_.dayOfYear);
    flow->addWidget(sliderControl(hourLabel_, hour_, 290, controls));
    hour_->setRange(0, 95);  // quarter hours
    hour_->setPageStep(1);
    // The slider counts quarter hours: 13.5 becomes 54, and the last step, 95, stands for 23:45.
    // lround keeps a value just below a whole step from being cut down to the one before.
    hour_->setValue(static_cast<int>(std::lround(state_.clockHour * 4.0)));
    QLabel* zoomCaption = nullptr;
    flow->addWidget(sliderControl(zoomCaption, zoom_, 160, controls));
    zoomCaption->setText(QStringLiteral("Zoom"));
    zoom_->setRange(50, 250);  // hundredths of the zoom factor
    // A factor of 1.0 sits at 100, and the range allows 0.5 to 2.5.
    zoom_->setValue(static_cast<int>(std::lround(state_.viewZoom * 100.0)));
    focus_ = toggleChip(QStringLiteral("Auf Tische fokussieren"), "focusTablesChip", state_.focusTables, controls);
    flow->addWidget(focus_);
    shade_ = toggleChip(QStringLiteral("Schattenfarben"), "shadeColoursChip", state_.showShadeColours, controls);
    flow->addWidget(shade_);
    column->addWidget(controls);

    sun_ = new QLabel(content);
    sun_->setObjectName(QStringLiteral("scene3dSun"));
    column->addWidget(sun_);
    auto* note = new QLabel(QString::fromUtf8(kCheckPointNote), content);
    note->setWordWrap(true);
    QFont small = note->font();
    small.setPointSize(12);
    note->setFont(small);
    note->setStyleSheet(QStringLiteral("color: #6E6E73;"));
    column->addWidget(note);

    // The handlers are connected after the setValue calls above, so filling in the starting values
    // causes no recomputation; the one at the end of the constructor covers them all.
    connect(day_, &QSlider::valueChanged, this,
            [this](int value) { recompute([this, value] { setScene3dDay(state_, value); }); });
    connect(hour_, &QSlider::valueChanged, this,
            [this](int value) { recompute([this, value] { setScene3dHour(state_, value / 4.0); }); });
    // Zoom needs no new scene or sun, so it skips recompute and only repaints; the two chips below
    // do the same.
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) {
        state_.viewZoom = value / 100.0;
        canvas_->update();
    });
    connect(focus_, &QPushButton::toggled, this, [this](bool on) {
        state_.focusTables = on;
        canvas_->update();
    });
    connect(shade_, &QPushButton::toggled, this, [this](bool on) {
        state_.showShadeColours = on;
        canvas_->update();
    });

    // The first build goes through recompute too, so a scene that cannot be built opens the dialog
    // with its sentence instead of throwing out of the constructor.
    recompute([this] { buildSceneAndSunVisibility(state_); });
}

void Scene3dViewDialog::recompute(const std::function<void()>& change) {
    try {
        change();
        // Reached only when change did not throw, so a success after a failure brings the canvas
        // back.
        failure_->hide();
        canvas_->show();
    } catch (const std::exception& error) {
        // The scene builder's sentence stands where the picture would be;
        // the dialog stays closable and a new day or hour tries again.
        failure_->setText(q(errorSentence(error)));
        canvas_->hide();
        failure_->show();
    }
    // Runs after a failure as well, so the day and hour captions follow state_ even while no
    // picture is shown.
    refresh();
}

void Scene3dViewDialog::refresh() {
    dayLabel_->setText(q(scene3dDayLabel(state_.dayOfYear)));
    hourLabel_->setText(q(scene3dHourLabel(state_.clockHour)));
    picked_->setText(q(state_.pickedText));
    picked_->setVisible(!state_.pickedText.empty());
    // scene can be unset, for one when the first build failed; the chip is then hidden, just as
    // for a scene without terrain.
    focus_->setVisible(state_.scene && state_.scene->hasTerrain());
    sun_->setText(q(scene3dSunStatement(state_.sunVector)));
    canvas_->update();
}

void openScene3dView(PlannerScreenState& state, QWidget* parent) {
    // The dialog works on its own deep copy and lives only until exec returns, so turning, picking
    // and other settings never reach the planner's document.
    Scene3dViewDialog dialog(deepCopyJson(state.planner), parent);
    dialog.exec();
}

}  // namespace vantero
