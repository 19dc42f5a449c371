#pragma once
// The one QApplication of a test program (offscreen from ctest): whichever
// test file asks first creates it, the others get the same one.
#include <QApplication>

#include "shell/application_setup.hpp"

namespace vantero::test {

// Made as the program makes its own: Qt's start takes the C library's
// locale from the environment, and the program puts numbers back in C form.
inline QApplication* newTestApplication(int& argc, char** argv) {
    auto* app = new QApplication(argc, argv);
    keepFileNumbersInCForm();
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
