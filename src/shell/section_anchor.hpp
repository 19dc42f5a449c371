#pragma once
// A named place a jump can lead to: framed while it is the target, and
// once after each new jump brought into view with its card, its field
// focused (revealJumpPlace). FormSectionGroup is the
// collapsible group of a form that opens for a target inside it.
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vantero {

class JumpTarget;

inline constexpr double kAnchorAlignment = 0.18;
inline constexpr int kAnchorScrollMs = 250;

class SectionAnchor : public QWidget {
    Q_OBJECT
public:
    SectionAnchor(const QString& name, QWidget* child, QWidget* parent = nullptr);
    const QString& name() const { return name_; }
    bool isTarget() const { return isTarget_; }
    int handledCounter() const { return handledCounter_; }
    // Looks the jump target up again and acts on it (also done when shown
    // or moved to another parent).
    void refresh();

signals:
    // After the anchor scrolled itself into view.
    void scrolledIntoView();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void attach();
    void scrollIntoView();

    QString name_;
    QPointer<JumpTarget> target_;
    bool isTarget_ = false;
    int handledCounter_ = -1;
};

class FormSectionGroup : public QWidget {
    Q_OBJECT
public:
    FormSectionGroup(const QString& path, const QString& title, QWidget* child, QWidget* parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open);
    const QString& path() const { return path_; }
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    QString path_;
    QPointer<JumpTarget> target_;
    SectionAnchor* anchor_ = nullptr;
    QToolButton* header_ = nullptr;
    QWidget* content_ = nullptr;
    bool open_ = false;
    int decided_ = -1;  // last decision of the jump target: -1 none yet, 0 closed, 1 open
};

}  // namespace vantero
