#pragma once
// The one QApplication of a test program (offscreen from ctest): whichever
// test file asks first creates it, the others get the same one.
#include <QApplication>

namespace vantero::test {

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "vantero-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : new QApplication(argc, argv);
    }();
    return *app;
}

}  // namespace vantero::test
