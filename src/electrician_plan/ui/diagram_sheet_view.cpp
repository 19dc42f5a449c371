/*
 * Paints a diagram sheet as SVG and turns a click on it into an edit of the device found there.
 * The click is matched to an anchor, the model is built anew from the current project, and the
 * device's data decides what opens: the planned generation, a unit meter or the general field
 * dialog. The zoom dialog wraps one such view and fetches its sheet again whenever the page's
 * change counter has moved, so edits made from inside it show up there too.
 */
#include "electrician_plan/ui/diagram_sheet_view.hpp"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "document/format_error.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "electrician_plan/single_line_build.hpp"
#include "electrician_plan/single_line_inputs.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/plan_record_dialogs.hpp"
#include "electrician_plan/ui/planned_generation_dialog.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The sheets name their font "NotoSans"; Qt knows the bundled family as
// "Noto Sans".
void substituteSheetFont() {
    // The initialiser of a local static runs once, so however many views are built, the
    // substitution is registered a single time.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("NotoSans"), QStringLiteral("Noto Sans"));
        return true;
    }();
    (void)done;
}

}  // namespace

DiagramSheetView::DiagramSheetView(ElectricianPlanWorkspace& page, DiagramSheet sheet, QWidget* parent)
    : QWidget(parent), page_(page), sheet_(std::move(sheet)) {
    substituteSheetFont();
    setObjectName(QStringLiteral("diagramSheetView"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, which keeps the sheet's proportions as the width changes.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setSheet(sheet_);
}

DiagramSheetView::~DiagramSheetView() = default;

// Takes the sheet by value, which is what lets the constructor pass sheet_ itself. A new sheet can
// have other proportions, so the layout is told as well as the paint system.
void DiagramSheetView::setSheet(DiagramSheet sheet) {
    sheet_ = std::move(sheet);
    renderer_ = std::make_unique<QSvgRenderer>(QByteArray::fromStdString(sheet_.svg()));
    setAccessibleName(qt(sheet_.title()) + QStringLiteral(". Betriebsmittel anklicken, um ihre Angaben zu prüfen."));
    updateGeometry();
    update();
}

// A positive width fixes both dimensions, the height following from the sheet. Without one,
// sizeHint falls back to a width of 800.
void DiagramSheetView::setDisplayWidth(int width) {
    displayWidth_ = width;
    if (width > 0) setFixedSize(width, heightForWidth(width));
    updateGeometry();
}

int DiagramSheetView::heightForWidth(int width) const {
    // Guards the division below; written as a negation, the test also catches NaN. A sheet of 1200
    // by 800 shown 600 wide gets a height of 400.
    if (!(sheet_.width() > 0)) return 0;
    return static_cast<int>(std::lround(width * sheet_.height() / sheet_.width()));
}

QSize DiagramSheetView::sizeHint() const {
    const int width = displayWidth_ > 0 ? displayWidth_ : 800;
    return {width, heightForWidth(width)};
}

bool DiagramSheetView::rendersSheet() const { return renderer_ && renderer_->isValid(); }

void DiagramSheetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    // The drawing fills the whole widget, so it is undistorted only while the widget keeps the
    // proportions from heightForWidth.
    if (renderer_ && renderer_->isValid()) renderer_->render(&painter, QRectF(rect()));
}

void DiagramSheetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF tap = event->position();
    const QSizeF shown = size();
    // Sheet, position and size are captured as copies because this view may be gone by the time
    // the timer fires.
    const DiagramSheet sheet = sheet_;
    QWidget* parent = window();
    // The page is also the timer's context object: if it is destroyed first, the callback is
    // dropped.
    ElectricianPlanWorkspace* page = &page_;
    // Later: the dialog may close this view's dialog or rebuild its card.
    QTimer::singleShot(0, page, [page, sheet, tap, shown, parent = QPointer<QWidget>(parent)] {
        // The window is held by a QPointer, so if it has closed in the meantime the page becomes
        // the dialog's parent.
        openDiagramDeviceAt(*page, sheet, tap, shown, parent ? parent.data() : page);
    });
}

void openDiagramDeviceAt(ElectricianPlanWorkspace& page, const DiagramSheet& sheet, QPointF tap, QSizeF shown,
                         QWidget* dialogParent) {
    // Filled in the order of sheet.anchors(), so the index that hitDiagramAnchor returns is valid
    // for both lists.
    std::vector<std::pair<double, double>> anchors;
    for (const DiagramAnchor& anchor : sheet.anchors()) anchors.emplace_back(anchor.x, anchor.y);
    // The tap is in widget coordinates and the anchors are in sheet coordinates, hence both sizes
    // go along.
    const auto hit = hitDiagramAnchor(
        {tap.x(), tap.y(), shown.width(), shown.height(), sheet.width(), sheet.height()}, anchors);
    if (!hit) return;
    const std::string id = sheet.anchors()[*hit].id;
    // The dialog below runs its own event loop, in which the page can be destroyed. self then
    // turns null, and the page must not be touched again.
    const QPointer<ElectricianPlanWorkspace> self(&page);
    runFormAction(page.formHost(), &page, [&page, self, &id, dialogParent] {
        const Json& project = page.formHost().project();
        // Built from the project as it is now, not as it was when the sheet was drawn. A device
        // that has since disappeared ends the action without a dialog.
        const SingleLineModel model = buildSingleLineModel(project);
        const SingleLineDevice* device = nullptr;
        for (const SingleLineDevice& d : model.devices)
            if (d.id == id) device = &d;
        if (!device) return;
        // The order of the cases counts: a device marked as planned opens the generation dialog
        // even if it also carries a unitId.
        const Json& planned = jsonAt(device->data, "sldPlanned");
        if (planned.is_boolean() && planned.get<bool>()) {
            editPlannedGeneration(page.formHost(), dialogParent);
            return;
        }
        const Json& unitId = jsonAt(device->data, "unitId");
        if (!unitId.is_null()) {
            const Json units = listUnitMeters(project, readSingleLineSettings(project));
            for (const Json& unit : units) {
                if (jsonAt(unit, "id") == unitId) {
                    page.editUnitMeter(unit);
                    return;
                }
            }
            // A unitId without a matching unit opens nothing; it must not fall through to the
            // general fields.
            return;
        }
        const std::vector<std::string> keys = deviceFieldKeys(id);
        const bool backup = isBackupDevice(id);
        // The dialog works on this copy, and the project stays untouched until the user accepts.
        // For the settings the copy includes the defaults, not just stored entries.
        Json working = backup ? readBackupConcept(project) : readSingleLineSettings(project);
        // Taken before the dialog opens and compared after it closes. If the plan's content
        // differs by then, the edit is dropped instead of overwriting the newer state.
        const std::string before = canonicalJson(page.readWorkspaceElectricalDesign());
        DeviceFieldsDialog dialog(id, device->label, device->detail, keys, backup, std::move(working), dialogParent);
        const int answer = page.runDialog(dialog);
        if (!self) return;
        // Tested before the answer, so the jump to the section happens however the dialog closed,
        // and its field edits are not stored.
        if (dialog.stringDesignChosen()) {
            // The section opens behind a zoom dialog otherwise.
            if (auto* zoom = qobject_cast<DiagramZoomDialog*>(dialogParent)) zoom->reject();
            page.openSection(2);
            return;
        }
        if (answer != QDialog::Accepted) return;
        // A plan changed while the dialog was open keeps its state.
        if (canonicalJson(page.readWorkspaceElectricalDesign()) != before) return;
        if (backup) {
            page.setElectricalDesignField("backup", dialog.working());
        } else {
            // The plan is read again and only its singleLine part replaced, so the other parts
            // keep their current values.
            Json plan = page.readWorkspaceElectricalDesign();
            plan["singleLine"] = dialog.working();
            page.storeElectricalDesign(std::move(plan));
        }
    });
}

// Keeps the sheet's id and not the sheet, since rebuild looks the sheet up afresh each time.
DiagramZoomDialog::DiagramZoomDialog(ElectricianPlanWorkspace& page, const DiagramSheet& sheet, QWidget* parent)
    : QDialog(parent), page_(&page), sheetId_(sheet.id()) {
    setObjectName(QStringLiteral("diagramZoomDialog"));
    setWindowTitle(qt(sheet.id()) + QStringLiteral(" · ") + qt(sheet.title()));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    auto* title = new QLabel(windowTitle(), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bar->addWidget(title, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("zoomClose"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Schließen"));
    setWithoutAcceptingButton(*this);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    layout->addLayout(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    // The view keeps the size that setDisplayWidth fixes, and the area scrolls once that exceeds
    // the visible space.
    scroll_->setWidgetResizable(false);
    layout->addWidget(scroll_, 1);
    missing_ = new QLabel(QStringLiteral("Dieses Blatt entfällt im aktuellen Planstand."), this);
    missing_->setAlignment(Qt::AlignCenter);
    missing_->hide();
    layout->addWidget(missing_, 1);
    // Comes before the rebuild below, which derives the view's width from the dialog's width.
    if (parent && parent->window()) resize(parent->window()->size());
    connect(&page, &ElectricianPlanWorkspace::changeCounterRaised, this, &DiagramZoomDialog::followChanges);
    rebuild();
}

void DiagramZoomDialog::followChanges() {
    // rebuild records the counter it has shown, so a signal for a state already on screen costs
    // nothing.
    if (page_ && page_->changeCounter() != shownCounter_) rebuild();
}

void DiagramZoomDialog::rebuild() {
    if (!page_) return;
    shownCounter_ = page_->changeCounter();
    std::optional<DiagramSheet> found;
    // A throw ends like a sheet that is not in the list: found stays empty, and the label takes
    // the view's place.
    try {
        for (DiagramSheet& sheet : page_->buildCurrentSheets())
            if (sheet.id() == sheetId_) found = std::move(sheet);
    } catch (...) {
    }
    scroll_->setVisible(found.has_value());
    missing_->setVisible(!found);
    if (!found) return;
    const int windowWidth = std::max(200, width() - 40);
    // The sheet is fitted to the window but never enlarged by the fit; only the zoom enlarges. In
    // a dialog 1000 wide, a sheet of 1200 is fitted to 960 and shown 1200 wide at zoom 1.25.
    const int width = static_cast<int>(std::min<double>(found->width(), windowWidth) * zoom_);
    // The view is created once and afterwards only given the new sheet, so the scroll area keeps
    // its widget.
    if (!view_) {
        view_ = new DiagramSheetView(*page_, *found);
        scroll_->setWidget(view_);
    } else {
        view_->setSheet(*found);
    }
    // Follows the sheet change, because the height is computed from the new sheet's proportions.
    view_->setDisplayWidth(width);
}

void DiagramZoomDialog::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QDialog::wheelEvent(event);
        return;
    }
    // The factors are reciprocal, so one step in and one out return to the same zoom: 1 to 1.25
    // and back to 1. At the limits the clamp breaks this: 3.8 goes to 4, and one step out then
    // gives 3.2.
    zoom_ = std::clamp(zoom_ * (event->angleDelta().y() > 0 ? 1.25 : 0.8), 0.5, 4.0);
    rebuild();
}

}  // namespace vantero
