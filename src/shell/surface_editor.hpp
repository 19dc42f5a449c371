#pragma once
// The plant surfaces on the input form: the manual editor (no planner
// section) with up to 20 rows, and the read-only list of an adopted layout.
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vantero {

class DefinitionFieldFlow;
class FormHost;
class HintBox;

inline constexpr int kMaxSurfaces = 20;

class SurfaceEditor final : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceEditor(FormHost& host, QWidget* parent = nullptr);
    void refresh();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    DefinitionFieldFlow* row(int index) const { return rows_.at(index).fields; }
    QToolButton* deleteButton(int index) const { return rows_.at(index).remove; }
    QPushButton* addButton() const { return add_; }

private:
    struct Row {
        DefinitionFieldFlow* fields;
        QToolButton* remove;
    };
    void addSurface();
    void removeSurface(int index);

    FormHost& host_;
    QVBoxLayout* rowsBox_ = nullptr;
    std::vector<Row> rows_;
    QPushButton* add_ = nullptr;
};

class SurfaceList final : public QWidget {
    Q_OBJECT
public:
    SurfaceList(FormHost& host, std::function<void()> openPlanner, QWidget* parent = nullptr);
    void refresh();
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Title, subtitle and module count of one row.
    QStringList rowTexts(int index) const;
    HintBox* changedHint() const { return changed_; }

private:
    struct Row {
        QWidget* widget;
        QLabel* title;
        QLabel* subtitle;
        QLabel* modules;
    };

    FormHost& host_;
    std::function<void()> openPlanner_;
    QVBoxLayout* rowsBox_ = nullptr;
    std::vector<Row> rows_;
    HintBox* changed_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace vantero
