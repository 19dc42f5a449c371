#pragma once
// The one QApplication of the catalog screen tests.
#include <QApplication>
#include "support/test_application.hpp"

namespace vantero::test {

inline void ensureCatalogUiApplication() {
    static int argc = 1;
    static char name[] = "test_catalog_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) app = vantero::test::newTestApplication(argc, argv);
}

}  // namespace vantero::test
