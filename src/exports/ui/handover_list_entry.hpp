#pragma once
// One entry of the hand-over screen's lists: an icon, a title, a wrapped
// subtitle and trailing controls; clickable when it opens something.
#include <QFrame>

#include "shell/icons.hpp"

class QHBoxLayout;
class QLabel;

namespace vantero {

class HandoverListEntry final : public QFrame {
    Q_OBJECT
public:
    HandoverListEntry(AppIcon icon, bool clickable, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    // Trailing controls go here, left to right.
    QHBoxLayout* trailing() const { return trailing_; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool clickable_ = false;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QHBoxLayout* trailing_ = nullptr;
};

}  // namespace vantero
