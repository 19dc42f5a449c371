/*
 * Builds four catalog dialogs: the details of one article, a comparison table, the choice of a
 * system package and the prompt for a package name. The first two are filled once in their
 * constructors and can only be closed. The package dialog rebuilds its cards after a deletion and
 * is accepted once a package's positions are stored for the caller. The name dialog stays open
 * until the check set by the caller lets the name pass. Wording, resolved items and check points
 * come from the catalog functions; the code here arranges them and handles the buttons.
 */
#include "catalog/ui/product_dialogs.hpp"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "catalog/catalog_texts.hpp"
#include "catalog/product_comparison.hpp"
#include "catalog/product_packages.hpp"
#include "document/german_number.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/form_cards.hpp"
#include "shell/text_limit.hpp"

namespace vantero {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The space goes in as a separate layout item without a widget, which
// ProductDetailsDialog::lines() has to skip.
QLabel* addText(QVBoxLayout* column, const std::string& text, int spaceBefore = 0, bool selectable = false) {
    if (spaceBefore > 0) column->addSpacing(spaceBefore);
    QLabel* label = makeWrappedText(qs(text));
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    return label;
}

// Closing always rejects, so a caller of the package dialog can tell closing from choosing by the
// dialog result.
QPushButton* addCloseButton(QDialog* dialog, QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new QPushButton(QStringLiteral("Schließen"), dialog);
    setWithoutAcceptingButton(*dialog);  // to read; packages are taken by their own buttons
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    layout->addLayout(row);
    return close;
}

// Numbers are written in German notation with at most three decimals; a quantity that is not a
// number is shown as text, with a dash as fallback.
QString quantityText(const Json& quantity) {
    return quantity.is_number() ? qs(formatGermanNumberUpTo(quantity, 3)) : qs(textOr(quantity, "–"));
}

}  // namespace

ProductDetailsDialog::ProductDetailsDialog(const Json& article, const Json& healthFile, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(qs(textOr(jsonAt(article, "name"))));
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    // The fixed width makes the texts wrap at 650 of the dialog's 700 pixels; the rest is left for
    // margins and the vertical scroll bar.
    content->setFixedWidth(650);
    column_ = new QVBoxLayout(content);
    const ProductDetailsText text = describeProductDetails(article);
    addText(column_, text.identity);
    addText(column_,
            "Datenprüfung bezeichnet die interne Prüfung der Katalogwerte und Quellen. Sie ist keine Aussage über die "
            "behördliche Zulassung eines Geräts. Die konkrete Kombination und der Netzanschluss werden gesondert geprüft.",
            8);
    for (const std::string& line : text.values) addText(column_, line);
    addText(column_, text.notes, 12);
    if (!text.openData.empty()) addText(column_, text.openData, 12);
    addText(column_, text.sourceState, 12);
    // An unreadable health file arrives as null and simply adds no lines.
    if (healthFile.is_object()) {
        for (const std::string& line : describeSourceHealth(article, healthFile)) addText(column_, line);
    }
    // The source can be selected with the mouse so that it can be copied.
    addText(column_, text.dataSource, 0, true);
    column_->addStretch();
    // The scroll area takes ownership of content, which had no parent until now.
    scroll->setWidget(content);
    layout->addWidget(scroll);
    addCloseButton(this, layout);
    resize(700, 480);
}

// Spacings and the final stretch have no widget; the cast then yields null and they are left out.
QStringList ProductDetailsDialog::lines() const {
    QStringList out;
    for (int k = 0; k < column_->count(); ++k) {
        if (auto* label = qobject_cast<QLabel*>(column_->itemAt(k)->widget())) out << label->text();
    }
    return out;
}

ProductComparisonDialog::ProductComparisonDialog(const Json& articles, const std::string& priceBasis,
                                                 QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Produkte vergleichen"));
    auto* layout = new QVBoxLayout(this);
    const std::vector<ComparisonRow> rows = shownComparisonRows(articles);
    // One row per property and one column more than articles, since column 0 holds the property
    // names. Three articles give four columns of 235, 940 pixels in all, which fit the fixed 1000;
    // four articles need 1175 and scroll sideways.
    table_ = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(articles.size()) + 1, this);
    table_->setFixedSize(1000, 540);
    table_->setShowGrid(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setWordWrap(true);
    table_->horizontalHeader()->setDefaultSectionSize(235);
    table_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #eeeeee; padding: 12px; font-weight: 600; }"));
    table_->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 12px; }"));
    QStringList headers{QStringLiteral("Eigenschaft")};
    for (const Json& article : articles) headers << qs(textOr(jsonAt(article, "name")));
    table_->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        table_->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(rows[r].label)));
        for (int c = 0; c < static_cast<int>(articles.size()); ++c) {
            // The row decides the key and the column the article, so article c always lands in
            // column c + 1, matching the header order above.
            const std::string cell = formatComparisonValue(articles[c], rows[r].key, priceBasis);
            table_->setItem(r, c + 1, new QTableWidgetItem(qs(cell)));
        }
    }
    // Has to come after the cells are filled and the column width is set, because the height of
    // wrapped text depends on both.
    table_->resizeRowsToContents();
    layout->addWidget(table_);
    addCloseButton(this, layout);
}

SystemPackagesDialog::SystemPackagesDialog(Source source, QWidget* parent) : QDialog(parent), source_(std::move(source)) {
    setWindowTitle(QStringLiteral("Systempakete"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeWrappedText(QStringLiteral(
        "Pakete stellen Positionen mit aktuellen Katalogpreisen zusammen. Modulmenge, Verschaltung, Firmware und "
        "Montage am konkreten Dach prüfen. Eine Produktfreigabe ersetzt keine Anlagenprüfung."), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget;
    // Creating the layout with list_ as parent installs it there; rebuild() fetches it back
    // through list_->layout() and relies on it being a QVBoxLayout.
    new QVBoxLayout(list_);
    scroll->setWidget(list_);
    layout->addWidget(scroll, 1);
    addCloseButton(this, layout);
    rebuild();
}

// Empties the column completely, including the closing stretch, and fills it again, so own
// packages reflect the latest state while the ready-made ones come from the stored source.
void SystemPackagesDialog::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(list_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        // The stretch has no widget, hence the test. The layout item belongs to the caller after
        // takeAt() and is deleted separately.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Without an ownPackages function only the ready-made packages are listed.
    const Json own = source_.ownPackages ? source_.ownPackages() : Json::array();
    for (const Json& package : own) column->addWidget(buildCard(package, list_));
    for (const Json& package : source_.readyMade) column->addWidget(buildCard(package, list_));
    column->addStretch();
}

QWidget* SystemPackagesDialog::buildCard(const Json& package, QWidget* parent) {
    const std::string id = textOr(jsonAt(package, "id"));
    const Json resolved = resolvePackageItems(package, source_.catalog);
    const std::vector<std::string> points = listPackageCheckPoints(resolved, source_.catalog);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const Json& items = jsonAt(package, "items");
    for (std::size_t k = 0; k < resolved.size(); ++k) {
        // Quantity comes from the package's own item and name from the resolved one, paired by
        // index. The loop therefore depends on resolvePackageItems() keeping the number and order
        // of the items.
        const Json& entry = items[k];
        column->addWidget(makeWrappedText(quantityText(jsonAt(entry, "quantity")) + QStringLiteral(" × ") +
                                          qs(textOr(jsonAt(resolved[k], "name"))), content));
    }
    for (const std::string& point : points) column->addWidget(makeWrappedText(qs("• " + point), content));
    if (isPresent(package, "source")) {
        QLabel* source = makeWrappedText(qs("Herstellerquelle: " + textOr(jsonAt(package, "source"))), content);
        source->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(source);
    }
    const bool addable = isPackageAddable(resolved);
    auto* add = new QPushButton(QStringLiteral("Positionen hinzufügen"), content);
    // The prefixed ids are what addButton(), deleteButton() and card() search for; changing a
    // prefix here means changing it there too.
    add->setObjectName(qs("add:" + id));
    add->setEnabled(addable);
    // Captures the resolved items by value, since the handler runs long after this method has
    // returned. chosen_ is set before accept() so that it is ready when the caller sees the dialog
    // accepted.
    connect(add, &QPushButton::clicked, this, [this, resolved] {
        chosen_ = resolved;
        accept();
    });
    column->addWidget(add);
    if (!addable) {
        column->addWidget(makeWrappedText(
            QStringLiteral("Zuerst fehlende Artikel/Preise ergänzen oder Sperren klären."), content));
    }
    // Only own packages get a delete button; for a ready-made one deleteButton() returns null.
    if (!isReadyMadePackage(package)) {
        auto* remove = new QPushButton(QStringLiteral("Paket löschen"), content);
        remove->setObjectName(qs("delete:" + id));
        connect(remove, &QPushButton::clicked, this, [this, id] {
            // The rebuild removes the card that holds the clicked button, so it is queued until
            // the click has been handled. If deletePackage is unset or returns false, the list
            // stays as it is.
            if (source_.deletePackage && source_.deletePackage(id)) QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
        });
        column->addWidget(remove);
    }
    auto* card = new CollapsibleGroup(qs(id), qs(textOr(jsonAt(package, "name"))), content, false, parent);
    card->setObjectName(qs("package:" + id));
    // The subtitle depends only on the number of check points, for example "2 offene Prüfpunkte",
    // whereas the add button follows the separate test isPackageAddable().
    card->setSubtitle(points.empty() ? QStringLiteral("Produktdaten und Kombination geprüft · Dachauslegung offen")
                                     : QString::number(points.size()) + QStringLiteral(" offene Prüfpunkte"));
    return card;
}

QWidget* SystemPackagesDialog::card(const std::string& id) const {
    return list_->findChild<QWidget*>(qs("package:" + id));
}

QPushButton* SystemPackagesDialog::addButton(const std::string& id) const {
    return list_->findChild<QPushButton*>(qs("add:" + id));
}

QPushButton* SystemPackagesDialog::deleteButton(const std::string& id) const {
    return list_->findChild<QPushButton*>(qs("delete:" + id));
}

// An id that is not listed gives a null card, a null cast and so an empty text.
QString SystemPackagesDialog::subtitle(const std::string& id) const {
    auto* group = qobject_cast<CollapsibleGroup*>(card(id));
    return group ? group->subtitle() : QString();
}

PackageNameDialog::PackageNameDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Eigenes Systempaket speichern"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Paketname"), this));
    name_ = new QLineEdit(this);
    auto* cut = new QLabel(this);
    cut->setObjectName(QStringLiteral("packageNameCut"));
    // The limit of 120 is repeated in both counter texts below; all three have to change together.
    limitLineEdit(name_, 120, cut);
    auto* counter = makeSmallText(QStringLiteral("0 / 120"), this);
    // The counter label is the connection's context, so the connection ends with it. size() counts
    // UTF-16 units, so a character such as an emoji can count as two.
    connect(name_, &QLineEdit::textChanged, counter,
            [counter](const QString& text) { counter->setText(QString::number(text.size()) + QStringLiteral(" / 120")); });
    layout->addWidget(name_);
    layout->addWidget(counter);
    layout->addWidget(cut);
    refusal_ = new QLabel(this);
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #b3261e; font-size: 11px;"));
    // Hidden until the first refusal, so it takes no room in the layout before.
    refusal_->hide();
    layout->addWidget(refusal_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* save = new QPushButton(QStringLiteral("Speichern"), this);
    setAcceptingButton(save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Saving goes through tryAccept() rather than directly to accept(), otherwise the caller's
    // check would be bypassed.
    connect(save, &QPushButton::clicked, this, &PackageNameDialog::tryAccept);
    row->addWidget(cancel);
    row->addWidget(save);
    layout->addLayout(row);
}

QString PackageNameDialog::name() const { return name_->text(); }

// Any std::exception thrown by check_ counts as a refusal: its message is shown as UTF-8 text and
// the early return keeps the dialog open with the name untouched. With no check set, the name is
// accepted as it stands.
void PackageNameDialog::tryAccept() {
    try {
        if (check_) check_(name_->text().toStdString());
    } catch (const std::exception& error) {
        refusal_->setText(QString::fromUtf8(error.what()));
        refusal_->show();
        return;
    }
    accept();
}

}  // namespace vantero
