#pragma once
// A word-wrapped label holds the height of all its lines at the width it is
// given. A layout that sizes it by its hint (a column placed with an
// alignment, a card rebuilt at another width) would give it one line's
// height and cut the rest or draw it over the next paragraph.
class QLabel;

namespace vantero {

// From now on, every resize of label sets its minimum height to what its
// text needs at its width.
void keepWrappedLinesWhole(QLabel* label);

}  // namespace vantero
