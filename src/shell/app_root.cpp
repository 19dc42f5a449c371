#include "shell/app_root.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include "shell/input_guard.hpp"
#include "shell/workspace_screen.hpp"

namespace vantero {
namespace {

// A key that only edits the text under the caret.
bool editsTypedText(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Sees every input before its receiver does.
class TypingTurnWatch final : public QObject {
public:
    explicit TypingTurnWatch(AppRoot& root) : root_(root) { QApplication::instance()->installEventFilter(this); }
    ~TypingTurnWatch() override { QApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // At the window, before it hands the input to the focused widget or
        // the one under the pointer: the refresh may replace parts of the page.
        if (!watched->isWindowType()) return false;
        switch (event->type()) {
            case QEvent::KeyPress:
                if (!editsTypedText(static_cast<QKeyEvent*>(event))) root_.startFreshTurn();
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                root_.startFreshTurn();
                break;
            default:
                break;
        }
        return false;
    }

private:
    AppRoot& root_;
};

}  // namespace

AppRoot::AppRoot(WorkspaceModel& model) : model_(model) {
    installInputGuard();
    screen_ = new WorkspaceScreen(model_);
    screen_->setAttribute(Qt::WA_DeleteOnClose);
    listener_ = model_.addListener([this]() { changed(); });
    inputWatch_ = std::make_unique<TypingTurnWatch>(*this);
}

void AppRoot::startFreshTurn() {
    refreshedThisTurn_ = false;
    if (!refreshDue_) return;
    refreshDue_ = false;
    changed();
}

void AppRoot::changed() {
    if (!screen_) return;
    // Hidden under a full-screen page; its going refreshes the workspace,
    // and the first input after that finds nothing stale either way.
    if (screen_->currentFullScreenPage()) {
        refreshDue_ = true;
        return;
    }
    if (refreshedThisTurn_) {
        refreshDue_ = true;
        return;
    }
    refreshedThisTurn_ = true;
    screen_->refresh();
    // Queued behind what the event loop already holds: the keys that came
    // meanwhile are stored one by one and shown by one refresh.
    QTimer::singleShot(0, screen_.data(), [this]() { startFreshTurn(); });
}

AppRoot::~AppRoot() {
    inputWatch_.reset();
    model_.removeListener(listener_);
    delete screen_.data();
}

void AppRoot::show() {
    if (screen_) screen_->show();
}

void AppRoot::showFittedToScreen() {
    if (!screen_) return;
    if (const QScreen* shown = screen_->screen()) {
        const QRect room = shown->availableGeometry();
        screen_->resize(screen_->size().boundedTo(room.size()));
        screen_->move(room.topLeft());
    }
    screen_->show();
}

}  // namespace vantero
