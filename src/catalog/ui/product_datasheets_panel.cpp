/*
 * Presents the data-sheet state of the planned products as a collapsible tile and starts their
 * preparation on request. Data flows one way: the constructor, the model's listener and
 * setExporting() all end in refresh(), which derives the subtitle, the button state and the rows
 * from the model. prepareNow() goes the other way: it hands the work to the workspace controller
 * and on completion either reports the error or calls the host back. Apart from the export flag
 * set by the host, the panel remembers only the text of the rows last shown, to skip needless
 * rebuilding.
 */
#include "catalog/ui/product_datasheets_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalog/datasheet_preparation.hpp"
#include "catalog/product_datasheets.hpp"
#include "document/trim_text.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A four-pointed sparkle, the tile's leading mark.
QPixmap sparklePixmap(int size, const QColor& colour) {
    // All positions are fractions of size, so the mark scales. At size 20 the large star has its
    // centre at (8.4, 11) with radius 8 and the small one at (16, 4) with radius 3.6; both stay
    // inside the pixmap.
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Each of the four curves runs from tip to tip with the centre as its control point, which
    // bends the sides inwards and gives the pointed shape.
    auto star = [&](double cx, double cy, double r) {
        QPainterPath path;
        path.moveTo(cx, cy - r);
        path.quadTo(cx, cy, cx + r, cy);
        path.quadTo(cx, cy, cx, cy + r);
        path.quadTo(cx, cy, cx - r, cy);
        path.quadTo(cx, cy, cx, cy - r);
        painter.fillPath(path, colour);
    };
    star(size * 0.42, size * 0.55, size * 0.4);
    star(size * 0.8, size * 0.2, size * 0.18);
    return pixmap;
}

// Turns a failure into "no selection", so an exception cannot escape refresh(), which also runs
// inside model notifications.
std::optional<Json> currentSelectionOf(WorkspaceModel& model) {
    try {
        return currentDatasheetSelection(model.project(), model.catalog());
    } catch (const std::exception&) {
        // A plan whose material list cannot be built has no current record.
        return std::nullopt;
    }
}

}  // namespace

ProductDatasheetsPanel::ProductDatasheetsPanel(WorkspaceModel& model, bool exporting, std::function<void()> prepared,
                                               QWidget* parent)
    : QFrame(parent), model_(model), prepared_(std::move(prepared)), exporting_(exporting) {
    // The style sheet below selects by this name, which keeps border and background off the child
    // widgets.
    setObjectName(QStringLiteral("productDatasheetsPanel"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("#productDatasheetsPanel { background: #ffffff; border: 1px solid #d5dbe3; "
                                 "border-radius: 8px; }"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 10, 12, 10);
    outer->setSpacing(8);
    auto* mark = new QLabel(this);
    mark->setPixmap(sparklePixmap(20, QColor(0x2f, 0x6f, 0xb3)));
    mark->setAlignment(Qt::AlignTop);
    outer->addWidget(mark, 0, Qt::AlignTop);

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(0);
    body->addWidget(makeWrappedText(
        QStringLiteral("Beim Planungsexport automatisch beigefügt. Fehlende PDFs können Sie im Bereich "
                       "„Montageunterlagen“ über „Weitere Unterlagen“ und „Projektunterlage zuordnen“ ergänzen."),
        content));
    body->addSpacing(8);
    prepare_ = new QPushButton(appIcon(AppIcon::Refresh), QStringLiteral("Datenblätter jetzt prüfen"), content);
    prepare_->setObjectName(QStringLiteral("prepareDatasheets"));
    connect(prepare_, &QPushButton::clicked, this, [this] { prepareNow(); });
    body->addWidget(prepare_, 0, Qt::AlignLeft);
    rows_ = new QWidget(content);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 8, 0, 0);
    rowsLayout_->setSpacing(6);
    body->addWidget(rows_);

    tile_ = new CollapsibleGroup(QStringLiteral("productDatasheets"), QStringLiteral("Produktdatenblätter"), content,
                                 false, this);
    outer->addWidget(tile_, 1);
    // Registered only after the widgets that refresh() touches exist. The QPointer turns a call
    // that comes after the panel's end into a no-op.
    listener_ = model_.addListener([self = QPointer<ProductDatasheetsPanel>(this)] {
        if (self) self->refresh();
    });
    refresh();
}

// model_ is a reference and is used here a last time, so the model must outlive the panel.
ProductDatasheetsPanel::~ProductDatasheetsPanel() { model_.removeListener(listener_); }

void ProductDatasheetsPanel::setExporting(bool exporting) {
    exporting_ = exporting;
    refresh();
}

// Without a controller nothing counts as running; refresh() tests for the missing controller
// itself to disable the button.
bool ProductDatasheetsPanel::preparing() const {
    const WorkspaceController* controller = model_.workspaceController();
    return controller != nullptr && controller->preparingDatasheets;
}

void ProductDatasheetsPanel::refresh() {
    const std::optional<Json> current = currentSelectionOf(model_);
    const bool running = preparing();
    // During a preparation the subtitle carries the model's status text, otherwise the summary of
    // the current selection.
    tile_->setSubtitle(running ? qs(model_.status()) : qs(describeDatasheetStatus(current)));
    prepare_->setEnabled(!exporting_ && !running && model_.workspaceController() != nullptr);

    // Rows are rebuilt only when what they show changed.
    const Json rows = current ? jsonAt(*current, "products") : Json::array();
    // The serialised products serve as the comparison key, so a change in any of their fields
    // rebuilds the rows, while subtitle and button above are updated on every call.
    const std::string key = writeJson(rows);
    if (key == shownRows_) return;
    shownRows_ = key;
    // takeAt() hands the layout item to the caller, so both item and widget are deleted here.
    // Deleting the widget at once, not later, keeps rowTexts() from finding old rows.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Json& row : rows) {
        auto* line = new QWidget(rows_);
        line->setObjectName(QStringLiteral("datasheetRow"));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        auto* icon = new QLabel(line);
        // Only the status "attached" gets the green confirmation; every other value gets the
        // neutral information icon, with the reason below the name.
        const bool attached = textIs(jsonAt(row, "status"), "attached");
        icon->setPixmap(appIconPixmap(attached ? AppIcon::Confirmed : AppIcon::Information, 18,
                                      attached ? QColor(0x2e, 0x7d, 0x32) : QColor(0x5f, 0x6b, 0x7a)));
        h->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(qs(valueText(jsonAt(row, "name"))), line);
        name->setObjectName(QStringLiteral("datasheetRowName"));
        // Markup characters in a product name are shown as typed instead of being read as rich
        // text.
        name->setTextFormat(Qt::PlainText);
        texts->addWidget(name);
        auto* reason = makeSmallText(qs(valueText(jsonAt(row, "reason"))), line);
        reason->setObjectName(QStringLiteral("datasheetRowReason"));
        texts->addWidget(reason);
        h->addLayout(texts, 1);
        rowsLayout_->addWidget(line);
    }
}

QString ProductDatasheetsPanel::statusLine() const { return tile_->subtitle(); }

// Reads the texts back from the widgets by object name, so the names set in refresh() and used
// here must stay the same.
QStringList ProductDatasheetsPanel::rowTexts() const {
    QStringList out;
    for (const QWidget* row : rows_->findChildren<QWidget*>(QStringLiteral("datasheetRow"), Qt::FindDirectChildrenOnly)) {
        const auto* name = row->findChild<QLabel*>(QStringLiteral("datasheetRowName"));
        const auto* reason = row->findChild<QLabel*>(QStringLiteral("datasheetRowReason"));
        out << name->text() + QStringLiteral(" · ") + reason->text();
    }
    return out;
}

void ProductDatasheetsPanel::prepareNow() {
    WorkspaceController* controller = model_.workspaceController();
    if (controller == nullptr) return;
    QPointer<ProductDatasheetsPanel> self(this);
    // The callback holds its own copy, so the function stays alive even if calling it closes the
    // panel.
    auto prepared = prepared_;
    prepareProductDatasheets(*controller, [self, prepared](std::exception_ptr error) {
        // A closed panel leaves its host closed too: nothing to show.
        if (!self) return;
        // A failed preparation shows its error and does not call prepared(), which may also be
        // empty.
        if (error) {
            showErrorSnackBar(self, error);
        } else if (prepared) {
            prepared();
        }
    });
}

}  // namespace vantero
