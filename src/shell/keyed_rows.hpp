#pragma once
// The rows of a list that a screen refreshes in place. A refresh keeps the
// row of every key that stays (its texts are updated), adds rows for new
// keys and takes away the rest at once, so a list never draws a row twice,
// not even while a nested event loop (a dialog, a waiting job) runs.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QLayout;
class QVBoxLayout;
class QWidget;

namespace vantero {

// Takes widget away now: hidden and out of its parent at once (no later
// search finds it), deleted later (it may be the sender of the running slot).
void discardWidget(QWidget* widget);

// Empties layout now, each widget through discardWidget.
void clearLayoutNow(QLayout* layout);

class KeyedRows {
public:
    // The rows live in layout; it holds nothing else.
    explicit KeyedRows(QVBoxLayout* layout);

    // One refresh: the rows in the order of keys. create builds the row of
    // a new key; update brings any row (new or kept) up to date.
    void show(const QStringList& keys, const std::function<QWidget*(const QString& key)>& create,
              const std::function<void(QWidget* row, const QString& key)>& update);
    QWidget* row(const QString& key) const;
    int count() const { return static_cast<int>(rows_.size()); }

private:
    QVBoxLayout* layout_;
    QHash<QString, QPointer<QWidget>> rows_;
};

}  // namespace vantero
