#pragma once
// The product list of the catalog screen: a fixed-height list that builds
// row widgets only for the rows in view and reuses them while scrolling,
// so 5,000 articles cost as much as the dozen rows one sees.
#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vantero {

class CatalogProductRow final : public QWidget {
    Q_OBJECT
public:
    explicit CatalogProductRow(QWidget* parent = nullptr);
    int index = -1;  // the product index the row shows, -1 when unused
    QCheckBox* compare = nullptr;
    QLabel* title = nullptr;
    QLabel* summary = nullptr;
    QToolButton* favorite = nullptr;
    QPushButton* details = nullptr;
    QPushButton* useCapacity = nullptr;
    QPushButton* add = nullptr;
    QToolButton* more = nullptr;
    // The row's controls in a fixed order, the same in every row.
    std::vector<QWidget*> controls() const;
};

class CatalogProductList final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 92;
    explicit CatalogProductList(QWidget* parent = nullptr);

    // The product indexes shown, in order; rows are bound again only when
    // the list changed.
    void setRows(std::vector<std::size_t> rows);
    const std::vector<std::size_t>& rows() const { return rows_; }
    // Binds every row in view again (a favourite or a tick changed).
    void rebindAll();
    void scrollToTop();
    int scrollOffset() const;
    void setScrollOffset(int offset);
    // The row widgets currently built (in view), for tests.
    std::vector<CatalogProductRow*> rowsInView() const;

    // Fills a row for the product index.
    std::function<void(CatalogProductRow&, std::size_t product)> bindRow;
    // Wires a newly made row's controls (once per row widget).
    std::function<void(CatalogProductRow&)> setUpRow;
    std::function<void(int offset)> onScrolled;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutRows(bool rebind);
    void placeRows(bool rebind);
    void followFocus(int product, std::size_t control);
    void updateRange();

    std::vector<std::size_t> rows_;
    std::vector<CatalogProductRow*> pool_;
};

}  // namespace vantero
