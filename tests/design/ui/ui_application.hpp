#pragma once
// The one QApplication of the design screen tests (offscreen from ctest).
#include <QApplication>
#include "support/test_application.hpp"

namespace vantero::test {

inline QApplication& designUiApplication() {
    static int argc = 1;
    static char name[] = "vantero-design-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance());
        return existing ? existing : vantero::test::newTestApplication(argc, argv);
    }();
    return *app;
}

}  // namespace vantero::test
