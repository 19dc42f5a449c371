#pragma once
// The workspace's navigation state: which anchor to show, the hint
// message, the jump counter and the expert-options switch. Pages find it
// through the enclosing JumpTargetScope.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantero {

class WorkspaceModel;

// What keeps a hint standing: its text while its cause holds (shorter as
// items are done), none once the cause is gone.
using HintCause = std::function<std::optional<QString>(WorkspaceModel& model)>;

class JumpTarget final : public QObject {
    Q_OBJECT
public:
    explicit JumpTarget(QObject* parent = nullptr) : QObject(parent) {}
    const std::optional<QString>& path() const { return path_; }
    const std::optional<QString>& message() const { return message_; }
    bool expertOpen() const { return expertOpen_; }
    int counter() const { return counter_; }
    // The user pressed a key or a mouse button since the jump: a place that
    // appears from now on (the fields a tick shows) is not jumped to.
    bool jumpEnded() const { return ended_; }

    // Replaces path and message, raises the counter, notifies. A hint
    // given with its cause goes when the cause goes (settleHint).
    void setJumpTarget(std::optional<QString> path, std::optional<QString> message);
    void setJumpTarget(std::optional<QString> path, std::optional<QString> message, HintCause cause);
    // Reads the hint's cause again after a change: drops the message once
    // the cause is gone, or takes its new text; the path stays.
    void settleHint(WorkspaceModel& model);
    void setExpertOpen(bool open);

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchForTheNextInput();

    std::optional<QString> path_;
    std::optional<QString> message_;
    HintCause cause_;
    bool expertOpen_ = false;
    int counter_ = 0;
    bool ended_ = true;
    bool watching_ = false;
};

inline void setJumpTarget(JumpTarget& target, std::optional<QString> path, std::optional<QString> message) {
    target.setJumpTarget(std::move(path), std::move(message));
}
inline void setExpertOpen(JumpTarget& target, bool open) { target.setExpertOpen(open); }

// The cause of a hint that asks for missing planning inputs: while some of
// entries are still missing, prefix followed by those joined by " · ".
HintCause missingInputsHint(QString prefix, std::vector<std::string> entries);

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
