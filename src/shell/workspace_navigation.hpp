#pragma once
// The two ways to pick a section: the navigation column of wide windows
// and the chips of narrow ones, which wrap into as many rows as they need.
#include <QFrame>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace vantero {

class WorkspaceNavigation final : public QFrame {
    Q_OBJECT
public:
    explicit WorkspaceNavigation(std::function<void(int)> select, QWidget* parent = nullptr);
    // ground: the planner's entry shows the ground area's icon, not a house.
    void update(const QStringList& labels, const QString& customer, int current, bool ground);
    QPushButton* entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
    QLabel* customerLabel() const { return customer_; }

private:
    std::function<void(int)> select_;
    QLabel* customer_ = nullptr;
    std::vector<QPushButton*> entries_;
    bool groundIcon_ = false;
};

class WorkspaceChips final : public QFrame {
    Q_OBJECT
public:
    explicit WorkspaceChips(std::function<void(int)> select, QWidget* parent = nullptr);
    void update(const QStringList& labels, int current);
    QPushButton* chip(int index) const { return chips_.at(static_cast<std::size_t>(index)); }

private:
    std::function<void(int)> select_;
    std::vector<QPushButton*> chips_;
};

}  // namespace vantero
