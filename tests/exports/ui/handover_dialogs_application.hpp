#pragma once
// The one QApplication of the hand-over dialog tests (offscreen from ctest).
#include <QApplication>

namespace vantero::test {

inline QApplication& handoverDialogsApplication() {
    static int argc = 1;
    static char name[] = "vantero-handover-dialogs-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace vantero::test
