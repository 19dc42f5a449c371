#pragma once
// Tab goes through a part of a window in the order its layouts show it.
// Qt puts a widget made later (a field that appears after a tick, a card
// rebuilt in a refresh) at the end of the window's tab chain, so Tab from
// it would leave the page and the keys typed on would land elsewhere.
#include <vector>

class QWidget;

namespace vantero {

// A widget with this property true (itself or a parent) is reached by Tab
// after all other stops of the part being ordered: a control beside the
// inputs (an answer's status) does not stand between one input and the next.
inline constexpr char kTabAfterInputs[] = "tabAfterInputs";

// A control that deletes (a row's "✕", "Tracker entfernen", "Paket
// löschen") is reached by click only: Tab never stops on it, so a Space or
// Enter meant for the next field removes nothing. Marked with this property.
inline constexpr char kDeletesOnClick[] = "deletesOnClick";
void makeClickOnlyDelete(QWidget* control);
bool isClickOnlyDelete(const QWidget* control);
// A push or tool button that says it deletes: its text, tool tip or
// accessible name holds "entfernen" or "löschen", or its text is "×"/"✕".
// The input guard makes every such button click-only as it is shown.
bool saysItDeletes(const QWidget* control);

// The widgets Tab stops at inside root, in the order root's layouts show
// them (a grid by row, then column), children outside every layout last;
// those marked kTabAfterInputs after all others, in the same order.
std::vector<QWidget*> tabStopsInShownOrder(QWidget* root);
// Links the tab stops inside root one after the other in the order shown;
// the first stays where it is in the window's chain.
void orderTabChain(QWidget* root);

}  // namespace vantero
