/*
 * Fills a box layout in passes: begin(), one take() per widget in the wanted order, then end().
 * take() creates or hands back a widget but does not place it; end() discards what was left out
 * and sorts the rest.
 */
#include "planner/ui/keyed_column.hpp"

#include <QBoxLayout>
#include <QSet>

#include "shell/keyed_rows.hpp"

namespace vantero {

KeyedColumn::KeyedColumn(QBoxLayout* layout) : layout_(layout) {}

void KeyedColumn::begin() { taken_.clear(); }

QWidget* KeyedColumn::take(const QString& key, const std::function<QWidget*()>& create) {
    taken_.push_back(key);
    QPointer<QWidget>& slot = widgets_[key];
    // A widget deleted elsewhere has emptied its QPointer and is created again.
    if (!slot) slot = create();
    return slot;
}

void KeyedColumn::end() {
    QSet<QString> used(taken_.begin(), taken_.end());
    for (auto it = widgets_.begin(); it != widgets_.end();) {
        if (!used.contains(it.key()) || !it.value()) {
            if (it.value()) discardWidget(it.value());
            it = widgets_.erase(it);
        } else {
            ++it;
        }
    }
    int index = 0;
    for (const QString& key : taken_) {
        QWidget* w = widgets_.value(key);
        if (!w) continue;
        // A widget already at its index is not moved, so an unchanged pass leaves the layout
        // alone.
        if (layout_->indexOf(w) != index) {
            layout_->removeWidget(w);
            layout_->insertWidget(index, w);
        }
        if (!w->isVisibleTo(layout_->parentWidget())) w->show();
        ++index;
    }
}

QWidget* KeyedColumn::find(const QString& key) const { return widgets_.value(key); }

}  // namespace vantero
