#pragma once
// The one QApplication of a test program (offscreen from ctest): whichever
// test file asks first creates it, the others get the same one.
#include <QApplication>

#include "shell/application_setup.hpp"
#include "shell/input_guard.hpp"

namespace vantero::test {

// Made as the program makes its own: Qt's start takes the C library's
// locale from the environment, and the program puts numbers back in C form;
// the input guard watches every window the tests show, as it does in the
// program (a deleting button is reached by click only, the wheel scrolls
// the page, a dialog opens on its first field).
inline QApplication* newTestApplication(int& argc, char** argv) {
    auto* app = new QApplication(argc, argv);
    keepFileNumbersInCForm();
    installInputGuard();
    return app;
}

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "vantero-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : newTestApplication(argc, argv);
    }();
    return *app;
}

}  // namespace vantero::test
