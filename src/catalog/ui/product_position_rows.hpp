#pragma once
// One row of the positions card: "<name> · <price> €", the quantity field
// "Menge" and the remove button.
#include <cstddef>
#include <string>

#include "document/json.hpp"
#include "shell/german_number_field.hpp"

class QToolButton;

namespace vantero {

struct PositionRow {
    QWidget* widget = nullptr;
    GermanNumberField* quantity = nullptr;
    QToolButton* remove = nullptr;
};

// "<name> · <price> €" with two decimals, "–" for a price that is no number.
std::string positionRowText(const Json& position);
GermanNumberField::Config quantityConfig(const Json& position, std::size_t index);
PositionRow buildPositionRow(const Json& position, std::size_t index, QWidget* parent);

}  // namespace vantero
