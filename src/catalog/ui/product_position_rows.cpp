/*
 * Builds the widgets for one position from its JSON: a text that takes the free width, a quantity
 * field and a remove button. Nothing is connected here, so the caller attaches its handlers
 * through the returned pointers.
 */
#include "catalog/ui/product_position_rows.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "catalog/catalog_texts.hpp"
#include "document/german_number.hpp"
#include "shell/form_cards.hpp"

namespace vantero {

std::string positionRowText(const Json& position) {
    const Json& price = jsonAt(position, "price");
    // The type is tested first, so only real numbers are read. A price of 12.5 gives "12,50 €"; a
    // price held as text, or one that is not finite, gives "– €".
    const bool finite = price.is_number() && std::isfinite(readNumber(price));
    return textOr(jsonAt(position, "name")) + " · " + (finite ? formatGermanNumber(price, 2) : std::string("–")) + " €";
}

GermanNumberField::Config quantityConfig(const Json& position, std::size_t index) {
    GermanNumberField::Config config;
    config.label = QStringLiteral("Menge");
    config.value = jsonAt(position, "quantity");
    // Index 2 gives "position:2", which keeps fields apart even when two positions have the same
    // name.
    config.identity = QStringLiteral("position:") + QString::number(index);
    return config;
}

// The field and the button belong to the row's widget, so deleting that widget leaves all three
// pointers dangling.
PositionRow buildPositionRow(const Json& position, std::size_t index, QWidget* parent) {
    PositionRow row;
    row.widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeWrappedText(QString::fromStdString(positionRowText(position)), row.widget), 1);
    row.quantity = new GermanNumberField(quantityConfig(position, index), row.widget);
    row.quantity->setFixedWidth(110);
    layout->addWidget(row.quantity);
    row.remove = new QToolButton(row.widget);
    row.remove->setText(QStringLiteral("✕"));
    row.remove->setToolTip(QStringLiteral("Position entfernen"));
    row.remove->setAccessibleName(QStringLiteral("Position entfernen"));
    layout->addWidget(row.remove);
    return row;
}

}  // namespace vantero
