#pragma once
// The workspace's navigation state: which anchor to show, the hint
// message, the jump counter and the expert-options switch. Pages find it
// through the enclosing JumpTargetScope.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace vantero {

class JumpTarget final : public QObject {
    Q_OBJECT
public:
    explicit JumpTarget(QObject* parent = nullptr) : QObject(parent) {}
    const std::optional<QString>& path() const { return path_; }
    const std::optional<QString>& message() const { return message_; }
    bool expertOpen() const { return expertOpen_; }
    int counter() const { return counter_; }

    // Replaces path and message, raises the counter, notifies.
    void setJumpTarget(std::optional<QString> path, std::optional<QString> message);
    void setExpertOpen(bool open);

signals:
    void changed();

private:
    std::optional<QString> path_;
    std::optional<QString> message_;
    bool expertOpen_ = false;
    int counter_ = 0;
};

inline void setJumpTarget(JumpTarget& target, std::optional<QString> path, std::optional<QString> message) {
    target.setJumpTarget(std::move(path), std::move(message));
}
inline void setExpertOpen(JumpTarget& target, bool open) { target.setExpertOpen(open); }

// True when the target's path equals path or lies below it ("path.").
bool jumpTargetCovers(const JumpTarget* target, const QString& path);

// The container that provides a jump target to everything below it.
class JumpTargetScope final : public QWidget {
    Q_OBJECT
public:
    JumpTargetScope(JumpTarget* target, QWidget* parent = nullptr);
    JumpTarget* jumpTarget() const { return target_; }

private:
    QPointer<JumpTarget> target_;
};

// The jump target of the nearest enclosing scope, or null outside one.
JumpTarget* findJumpTarget(const QWidget* context);

}  // namespace vantero
