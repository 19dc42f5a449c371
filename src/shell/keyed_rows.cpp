/*
 * Refreshes a list of widgets by key: show empties the layout, puts kept and new rows back in the
 * wanted order and discards the rest. The rows live on in a hash between refreshes, so taking
 * their layout items away does not destroy them.
 */
#include "shell/keyed_rows.hpp"

#include <QLayout>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>

#include "shell/page_place.hpp"

namespace vantero {

void discardWidget(QWidget* widget) {
    if (!widget) return;
    // Comes before hide, because Qt passes the focus on to another widget when the one holding it
    // is hidden.
    releaseFocusFrom(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearLayoutNow(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            discardWidget(w);
        } else if (QLayout* inner = item->layout()) {
            clearLayoutNow(inner);
        }
        // takeAt hands over ownership of the item; for a nested layout the item is that layout
        // itself, emptied just before.
        delete item;
    }
}

KeyedRows::KeyedRows(QVBoxLayout* layout) : layout_(layout) {}

void KeyedRows::show(const QStringList& keys, const std::function<QWidget*(const QString& key)>& create,
                     const std::function<void(QWidget* row, const QString& key)>& update) {
    // Take the rows out of the layout without touching them; those still
    // wanted go back in the new order.
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    QSet<QString> wanted;
    for (const QString& key : keys) {
        // A key given twice gets one row, at its first place.
        if (wanted.contains(key)) continue;
        wanted.insert(key);
        QPointer<QWidget>& row = rows_[key];
        // The pointer is null for a new key and also for a row that was deleted elsewhere, which
        // is then built afresh.
        if (!row) row = create(key);
        if (update) update(row, key);
        layout_->addWidget(row);
        row->show();
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        discardWidget(it.value());
        it = rows_.erase(it);
    }
}

QWidget* KeyedRows::row(const QString& key) const { return rows_.value(key); }

}  // namespace vantero
