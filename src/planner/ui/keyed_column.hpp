#pragma once
// A column whose children are named by keys and kept across refreshes: one
// pass asks for the widgets in their order, a widget of a key seen before
// is handed back as it is (so a focused field keeps its text), new keys are
// created and the widgets not asked for are taken away.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QBoxLayout;

namespace vantero {

class KeyedColumn {
public:
    explicit KeyedColumn(QBoxLayout* layout);

    void begin();
    // The widget of key from the last pass, else create().
    QWidget* take(const QString& key, const std::function<QWidget*()>& create);
    template <class W>
    W* widget(const QString& key, const std::function<W*()>& create) {
        return static_cast<W*>(take(key, [&]() -> QWidget* { return create(); }));
    }
    // Removes what this pass did not take and puts the rest in order.
    void end();
    QWidget* find(const QString& key) const;

private:
    QBoxLayout* layout_;
    QHash<QString, QPointer<QWidget>> widgets_;
    std::vector<QString> taken_;
};

}  // namespace vantero
