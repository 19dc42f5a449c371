/*
 * Shows how the yield of a result comes about, as up to three cards built once in the constructor:
 * the audit waterfall, the range over the weather years and the parameters of each surface. Each
 * card appears only if its part of the result is there, and the number of cards decides whether
 * the view counts as empty. Texts and bar values come from the describe and build functions; the
 * code here arranges them and draws the bars. The records to export are prepared at construction
 * too, so exportAudit needs nothing from the result later.
 */
#include "results/ui/yield_audit_view.hpp"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QLabel* textLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // QLabel would otherwise guess the format and could render a text containing markup characters
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Puts label and value on one line and the bar below. The scale must be the one of the whole
// waterfall, the same for each of its rows, or the bars could not be compared with each other.
QWidget* waterfallRowWidget(const WaterfallRow& row, double scale, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("waterfallRow"));
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(5);
    auto* line = new QHBoxLayout();
    line->setSpacing(12);
    auto* label = textLine(qt(row.label), widget);
    auto* value = new QLabel(qt(waterfallValueText(row)), widget);
    value->setObjectName(QStringLiteral("waterfallValue"));
    QFont semi = value->font();
    semi.setWeight(QFont::DemiBold);
    value->setFont(semi);
    line->addWidget(label);
    line->addWidget(value);
    // Takes up the spare width, so the value stays beside its label instead of drifting to the
    // right edge.
    line->addStretch(1);
    layout->addLayout(line);
    layout->addWidget(new WaterfallBarView(row, scale, widget));
    return widget;
}

// The collapsible tile of one surface, closed at first.
QWidget* surfaceTile(const Json& surface, QWidget* parent) {
    auto* tile = new QWidget(parent);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* header = new QToolButton(tile);
    header->setObjectName(QStringLiteral("surfaceTileHeader"));
    header->setCheckable(true);
    header->setChecked(false);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    header->setAutoRaise(true);
    // Two lines: name and peak power, then where the parameters come from. Only a literal true in
    // "inherited" gives the shared wording; a missing value or another type reads as own
    // parameters.
    header->setText(qt(valueText(jsonAt(surface, "name")) + " · " + formatGermanNumber(jsonAt(surface, "kwp"), 2) +
                       " kWp\n" +
                       (jsonAt(surface, "inherited") == Json(true) ? "Gemeinsame Parameter" : "Eigene Parameter")));
    layout->addWidget(header);
    auto* body = new QWidget(tile);
    body->setObjectName(QStringLiteral("surfaceTileBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(8);
    for (const auto& [label, value] : describeSurfaceParameterSet(surface)) {
        auto* line = textLine(qt(label + ": " + value), body);
        line->setAlignment(Qt::AlignLeft);
        bodyLayout->addWidget(line);
    }
    // Set by hand to match the unchecked header and its right arrow, since toggled is emitted only
    // on a change.
    body->setVisible(false);
    layout->addWidget(body);
    // The body is the context object, so the connection ends with it. Header and body are both
    // children of the tile and go together, which keeps the captured pointers valid.
    QObject::connect(header, &QToolButton::toggled, body, [header, body](bool open) {
        body->setVisible(open);
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    return tile;
}

}  // namespace

WaterfallBarView::WaterfallBarView(WaterfallRow row, double scale, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), scale_(scale) {
    setObjectName(QStringLiteral("waterfallBar"));
    setFixedHeight(10);
    // Has to read row_, because the parameter row was moved from in the initialiser list.
    setToolTip(qt(waterfallTooltip(row_)));
}

void WaterfallBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#F5F5F7")));
    // Placed anew from the current width on each paint, so a resize needs no stored geometry to be
    // updated.
    const WaterfallBar b = bar();
    painter.fillRect(QRectF(b.start, 0, b.length, height()), QColor(QString::fromLatin1(b.colour)));
}

YieldAuditView::YieldAuditView(const Json& result, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("yieldAuditView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    const Json& audit = jsonAt(result, "yieldAudit");
    // Tested before anything is built; the export at the end of the constructor depends on the
    // same condition.
    if (isPresent(result, "yieldAudit")) {
        std::vector<QWidget*> children;
        auto* basis = textLine(qt(valueText(jsonAt(audit, "basis"))), nullptr);
        children.push_back(basis);
        auto* gap = new QWidget();
        gap->setFixedHeight(12 - 8);  // the card adds 8 px between children
        children.push_back(gap);
        const Waterfall waterfall = buildYieldAuditWaterfall(audit);
        // The bar views take their row by value, so the local waterfall may go out of scope when
        // the card is done.
        for (const WaterfallRow& row : waterfall.rows) children.push_back(waterfallRowWidget(row, waterfall.scale, nullptr));
        children.push_back(textLine(qt(describeYieldAuditResidual(audit)), nullptr));
        auto* button = new QPushButton(appIcon(AppIcon::Save), QStringLiteral("Rechennachweis exportieren"));
        button->setObjectName(QStringLiteral("exportYieldAudit"));
        connect(button, &QPushButton::clicked, this, [this] { exportAudit(); });
        auto* row = new QWidget();
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(button);
        rowLayout->addStretch(1);
        children.push_back(row);
        layout->addWidget(buildSectionCard(QStringLiteral("Vom Modul bis zur nutzbaren Energie"), children, this));
    }

    const Json& weather = jsonAt(result, "weatherAnalysis");
    if (isPresent(result, "weatherAnalysis")) {
        std::vector<QWidget*> children;
        const std::vector<std::string> lines = describeWeatherAnalysis(weather);
        // Taken without a size test: describeWeatherAnalysis has to return at least one line for a
        // present record. The loop below starts at 1, so the headline is not repeated.
        auto* headline = textLine(qt(lines[0]), nullptr);
        QFont bold = headline->font();
        bold.setWeight(QFont::Bold);
        headline->setFont(bold);
        children.push_back(headline);
        for (std::size_t i = 1; i < lines.size(); ++i) children.push_back(textLine(qt(lines[i]), nullptr));
        // This waterfall has a scale of its own, so its bars are not comparable with those of the
        // audit card.
        const Waterfall years = buildWeatherYearWaterfall(weather);
        for (const WaterfallRow& row : years.rows) children.push_back(waterfallRowWidget(row, years.scale, nullptr));
        children.push_back(textLine(qt(valueText(jsonAt(weather, "quantileMethod"))), nullptr));
        children.push_back(textLine(qt(valueText(jsonAt(weather, "normalization"))), nullptr));
        children.push_back(buildHintBox(
            qt(valueText(jsonAt(weather, "sampleNotice")) + " " + valueText(jsonAt(weather, "limits")))));
        layout->addWidget(buildSectionCard(QStringLiteral("Historische Ertragsbandbreite"), children, this));
    }

    const Json& surfaces = jsonAt(jsonAt(result, "calculationModel"), "surfaces");
    // An empty list counts like a missing one, so no card without tiles is shown.
    if (surfaces.is_array() && !surfaces.empty()) {
        std::vector<QWidget*> children;
        for (const Json& surface : surfaces) children.push_back(surfaceTile(surface, nullptr));
        layout->addWidget(buildSectionCard(QStringLiteral("Modul- und Montageparameter je Fläche"), children, this));
    }
    // Each card is one layout item, so a count of 0 means that none of the three was added. A line
    // added to this layout outside the cards would make the view never count as empty.
    empty_ = layout->count() == 0;
    // Without an audit exported_ stays null; the export button does not exist in that case either.
    if (isPresent(result, "yieldAudit")) exported_ = buildYieldAuditExport(result);
}

void YieldAuditView::exportAudit() {
    try {
        saveJsonWithDialog(this, QStringLiteral("Vantero-Ertragsnachweis.json"), exported_);
    } catch (const std::exception& error) {
        // The error ends here in either case. A view that is hidden by then shows no message.
        if (isVisible()) showErrorSnackBar(this, error);
    }
}

}  // namespace vantero
