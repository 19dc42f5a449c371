#pragma once
// Items left to right, wrapping into rows, with one spacing between items
// and between rows. Items keep their own size hints.
//
// An item may be revealed by another (the fields a tick shows): it flows in
// rows of its own below the row of its revealer, so the revealer's row and
// every row above keep their cells whether it is shown or not.
#include <QLayout>
#include <QList>
#include <QPointer>
#include <optional>
#include <vector>

namespace vantero {

class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 12);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // Takes every item out without deleting the widgets.
    void clearItems();

    // revealed flows below the row of revealer (both items of this layout;
    // a revealer not in it leaves revealed in the main flow). Null undoes it.
    void setRevealedBy(QWidget* revealed, QWidget* revealer);
    // The item's revealer, or null.
    QWidget* revealerOf(const QWidget* revealed) const;

private:
    // Lays out the items whose revealer is `revealer` (null: the main flow)
    // in rows from y down, each row followed by what its items reveal;
    // the y below the last row, nothing when no item of the level shows.
    std::optional<int> arrangeLevel(const QRect& area, int y, const QWidget* revealer, bool apply, int depth) const;
    int arrange(const QRect& rect, bool apply) const;
    // The revealer an item flows below: null when it has none in this layout.
    const QWidget* levelOf(const QLayoutItem* item) const;

    struct Revealed {
        QPointer<QWidget> revealed;
        QPointer<QWidget> revealer;
    };

    QList<QLayoutItem*> items_;
    std::vector<Revealed> revealed_;
    int gap_;
};

}  // namespace vantero
