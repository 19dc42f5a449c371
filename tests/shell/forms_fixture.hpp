#pragma once
// A started workspace over a fresh support folder with the shipped field
// definitions, and the helpers that drive real widgets offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <memory>

#include "document/clock.hpp"
#include "controller_form_host.hpp"
#include "shell/form_host.hpp"
#include "shell/input_guard.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/scheduler.hpp"
#include "workspace/main_thread_dispatcher.hpp"
#include "workspace/startup.hpp"
#include "workspace/temp_dir.hpp"
#include "workspace/workspace_controller.hpp"
#include "support/test_application.hpp"

namespace vantero::test {

inline QApplication& formsApplication() {
    static int argc = 1;
    static char name[] = "vantero-forms-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* created = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (created == nullptr) created = vantero::test::newTestApplication(argc, argv);
        installInputGuard();
        return created;
    }();
    return *app;
}

// Types text into the line edit as a user would (each key a textEdited);
// the edit goes on (a number field stores nothing yet).
inline void typeText(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Enter: the end of the edit.
inline void pressReturn(QLineEdit* edit) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

// The whole text in one edit, as a paste brings it, then Enter.
inline void pasteText(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    pressReturn(edit);
}

inline void clearText(QLineEdit* edit) {
    edit->setFocus();
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

// Replaces the text key by key and ends the edit with Enter.
inline void retype(QLineEdit* edit, const QString& text) {
    clearText(edit);
    typeText(edit, text);
    pressReturn(edit);
}

class FormsFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path assets = dir.path() / "assets";
    std::filesystem::path support = dir.path() / "support";
    FixedClock clock{1773576000000000LL};
    ScopedClock scopedClock{clock};
    ManualScheduler scheduler{&clock};
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<ControllerFormHost> host;
    std::vector<QString> errors;

    void SetUp() override {
        formsApplication();
        std::filesystem::create_directories(assets);
        const std::filesystem::path shipped = assetsDirectory();
        for (const char* name : {"reference_data.json", "manufacturer_catalog.json", "form_fields.json"}) {
            std::filesystem::copy_file(shipped / name, assets / name);
        }
        writeBytes((assets / "map_sources.json").string(), "[]");
        controller = startWorkspace(assets, support, scheduler, dispatcher);
        host = std::make_unique<ControllerFormHost>(
            *controller, [this](QWidget*, const QString& sentence) { errors.push_back(sentence); });
    }

    void TearDown() override {
        if (controller && controller->saveRunning()) {
            dispatcher->runUntil([this] { return !controller->saveRunning(); });
        }
        host.reset();
        controller.reset();
    }

    Json value(const std::string& path) { return readValueAtPath(controller->project(), path); }

    // Runs the autosave to its end.
    void save() {
        scheduler.advance(kAutosaveDelay);
        ASSERT_TRUE(dispatcher->runUntil([this] { return !controller->saveRunning(); }));
    }
};

}  // namespace vantero::test
