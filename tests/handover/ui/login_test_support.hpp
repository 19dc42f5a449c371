#pragma once
// The QApplication of the login form tests, the stand-in's login and
// state answers, and screenshots for a look at the forms.
#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <string>

#include "document/json.hpp"
#include "handover/api_test_server.hpp"
#include "support/test_application.hpp"

namespace vantero::test {

inline void ensureLoginUiApplication() { testApplication(); }

inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Answers of the stand-in service by request: a password login, a code
// confirmation (a login body with "vorgang") and the state.
struct ServiceScript {
    std::string passwordAnswer = R"({"token":"tok-geheim-7"})";
    int passwordStatus = 200;
    std::string codeAnswer = R"({"token":"tok-geheim-7"})";
    int codeStatus = 200;
    std::string stateAnswer = R"({"projects":[],"customers":[]})";
};

inline Responder scripted(ServiceScript script) {
    return [script](const httplib::Request& q, httplib::Response& r) {
        if (q.path.ends_with("/api/state")) {
            r.set_content(script.stateAnswer, "application/json");
        } else if (q.body.find("\"vorgang\"") != std::string::npos) {
            r.status = script.codeStatus;
            r.set_content(script.codeAnswer, "application/json");
        } else {
            r.status = script.passwordStatus;
            r.set_content(script.passwordAnswer, "application/json");
        }
    };
}

// With VANTERO_SCREENSHOT_DIR set, the widget as <dir>/<name>.png.
inline void saveScreenshot(QWidget& widget, const std::string& name) {
    const char* dir = std::getenv("VANTERO_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    settle();
    widget.grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
}

}  // namespace vantero::test
