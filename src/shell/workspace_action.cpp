#include "shell/workspace_action.hpp"

#include "shell/feedback.hpp"

namespace vantero {

bool runWorkspaceAction(QWidget* screen, const std::function<void()>& action) noexcept {
    QPointer<QWidget> guard(screen);
    try {
        action();
        return true;
    } catch (...) {
        const auto error = std::current_exception();
        try {
            if (guard) showErrorSnackBar(guard.data(), error);
        } catch (...) {
            // Showing the message must not take the program down.
        }
        return false;
    }
}

std::function<void(std::exception_ptr)> workspaceActionDone(QWidget* screen, std::function<void()> onSuccess) {
    return [guard = QPointer<QWidget>(screen), onSuccess = std::move(onSuccess)](std::exception_ptr error) {
        if (!guard) return;
        if (error) {
            try {
                showErrorSnackBar(guard.data(), error);
            } catch (...) {
            }
            return;
        }
        if (onSuccess) runWorkspaceAction(guard.data(), onSuccess);
    };
}

}  // namespace vantero
