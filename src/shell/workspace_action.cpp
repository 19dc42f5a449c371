/*
 * Runs screen actions so that their exceptions become messages on that screen. The synchronous
 * runner catches whatever the action throws; the two completion builders do the same for an error
 * delivered later, and the export one hands all but one case to the general one. Each holds the
 * screen through a QPointer, so a screen closed meanwhile is noticed.
 */
#include "shell/workspace_action.hpp"

#include "exports/handover_package.hpp"
#include "shell/feedback.hpp"

namespace vantero {

bool runWorkspaceAction(QWidget* screen, const std::function<void()>& action) noexcept {
    // The action itself may delete the screen before it throws; the pointer is then null and no
    // message is tried.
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

std::function<void(std::exception_ptr)> exportActionDone(QWidget* screen, OpenSection openSection,
                                                         std::function<void()> onSuccess) {
    auto done = workspaceActionDone(screen, std::move(onSuccess));
    return [guard = QPointer<QWidget>(screen), open = std::move(openSection), done](std::exception_ptr error) {
        // Only the planning check's refusal, recognised by its message text, gets the button;
        // success and other errors go to done.
        if (!guard || !error || errorSnackBarText(error) != QString::fromUtf8(kCheckErrorsFirst)) return done(error);
        try {
            showSnackBarWithAction(guard.data(), errorSnackBarText(error), QStringLiteral("Zur Planungsprüfung"),
                                   [open] {
                                       if (open) open(kPlanningCheckSection);
                                   });
        } catch (...) {
        }
    };
}

}  // namespace vantero
