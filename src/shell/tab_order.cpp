#include "shell/tab_order.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLayout>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <tuple>

namespace vantero {

namespace {

bool isTabStop(const QWidget* w) { return w->focusProxy() == nullptr && (w->focusPolicy() & Qt::TabFocus) != 0; }

// The widgets a layout holds, through its nested layouts, in the order shown.
void layoutWidgets(QLayout* layout, std::vector<QWidget*>& out) {
    std::vector<std::tuple<int, int, int>> places;  // row, column, index
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0;
        int column = 0;
        if (grid) {
            int rowSpan = 0;
            int columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        }
        places.emplace_back(row, column, i);
    }
    std::stable_sort(places.begin(), places.end());
    for (const auto& [row, column, i] : places) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item) continue;
        if (QWidget* w = item->widget()) {
            out.push_back(w);
        } else if (QLayout* inner = item->layout()) {
            layoutWidgets(inner, out);
        }
    }
}

void collect(QWidget* parent, std::vector<QWidget*>& stops) {
    std::vector<QWidget*> children;
    if (QLayout* layout = parent->layout()) layoutWidgets(layout, children);
    QSet<QWidget*> placed;
    std::vector<QWidget*> direct;
    for (QWidget* w : children) {
        // A layout may hold a widget that another parent owns; it is reached there.
        if (w->parentWidget() == parent && !placed.contains(w)) {
            placed.insert(w);
            direct.push_back(w);
        }
    }
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !placed.contains(w)) direct.push_back(w);
    }
    for (QWidget* w : direct) {
        // A popup or dialog is a window of its own with its own chain.
        if (w->isWindow()) continue;
        if (isTabStop(w)) stops.push_back(w);
        collect(w, stops);
    }
}

}  // namespace

void makeClickOnlyDelete(QWidget* control) {
    if (!control) return;
    control->setFocusPolicy(Qt::ClickFocus);
    control->setProperty(kDeletesOnClick, true);
}

bool isClickOnlyDelete(const QWidget* control) {
    return control && control->property(kDeletesOnClick).toBool() && (control->focusPolicy() & Qt::TabFocus) == 0;
}

bool saysItDeletes(const QWidget* control) {
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    // A check box or switch that removes something is a choice, not a deletion.
    if (!button || button->isCheckable()) return false;
    const QString text = button->text().trimmed();
    if (text == QStringLiteral("×") || text == QStringLiteral("✕")) return true;
    for (const QString& said : {text, button->toolTip(), button->accessibleName()}) {
        if (said.contains(QStringLiteral("entfernen"), Qt::CaseInsensitive) ||
            said.contains(QStringLiteral("löschen"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isTabStopAfterInputs(const QWidget* w, const QWidget* root) {
    for (; w && w != root; w = w->parentWidget()) {
        if (w->property(kTabAfterInputs).toBool()) return true;
    }
    return false;
}

std::vector<QWidget*> tabStopsInShownOrder(QWidget* root) {
    std::vector<QWidget*> stops;
    if (root) collect(root, stops);
    std::stable_partition(stops.begin(), stops.end(),
                          [root](QWidget* w) { return !isTabStopAfterInputs(w, root); });
    return stops;
}

void orderTabChain(QWidget* root) {
    const std::vector<QWidget*> stops = tabStopsInShownOrder(root);
    if (stops.empty()) return;
    // The block starts where root's stops began in the window's chain, also
    // when the stop shown first was made in a refresh (then it sits last).
    QWidget* window = root->window();
    QWidget* first = nullptr;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && isTabStop(w)) {
            first = w;
            break;
        }
    }
    if (first && first != stops.front()) {
        QWidget* before = first->previousInFocusChain();
        while (before && before != window && before->focusPolicy() == Qt::NoFocus) before = before->previousInFocusChain();
        if (before && before != window && !root->isAncestorOf(before)) QWidget::setTabOrder(before, stops.front());
    }
    for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

}  // namespace vantero
