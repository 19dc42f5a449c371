#pragma once
// The two layout blocks of the results page: the grid of key figure tiles
// and the plain text table.
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

class QGridLayout;
class QTableWidget;

namespace vantero {

// A key figure: the value shown large, the label below it.
struct KeyFigure {
    QString value;
    QString label;
};

// Tiles 4 per row from 1000 px of available width, 2 from 500 px, else 1;
// 14 px between tiles both ways.
class KeyFigureGrid final : public QWidget {
    Q_OBJECT
public:
    explicit KeyFigureGrid(std::vector<KeyFigure> figures, QWidget* parent = nullptr);
    int columnCount() const { return columns_; }
    static int columnsForWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* grid_;
    std::vector<QWidget*> tiles_;
    int columns_ = 0;
};

KeyFigureGrid* buildKeyFigureGrid(std::vector<KeyFigure> figures, QWidget* parent = nullptr);

// A table of texts with a bold header row on a light grey band, as tall as
// its rows, scrolling sideways when wider than its card.
QTableWidget* buildResultTable(const QStringList& header, const std::vector<QStringList>& rows,
                               QWidget* parent = nullptr);

}  // namespace vantero
