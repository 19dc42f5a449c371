#pragma once
// A started workspace over a fresh support folder, with a manual scheduler
// and dispatcher: timers fire only when the test moves the clock, worker
// answers arrive only when the test runs the dispatcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "document/clock.hpp"
#include "workspace/reference_data.hpp"
#include "workspace/sqlite_statement.hpp"
#include "workspace/startup.hpp"
#include "workspace/stored_projects.hpp"
#include "workspace/temp_dir.hpp"
#include "workspace/workspace_save.hpp"
#include "workspace/worker_gate.hpp"

namespace vantero::test {

class WorkspaceFixture : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path assets = dir.path() / "assets";
    std::filesystem::path support = dir.path() / "support";
    // 2026-03-15T12:00:00Z
    FixedClock clock{1773576000000000LL};
    ScopedClock scopedClock{clock};
    ManualScheduler scheduler{&clock};
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    std::unique_ptr<WorkspaceController> controller;

    void SetUp() override {
        std::filesystem::create_directories(assets);
        const std::filesystem::path shipped = assetsDirectory();
        for (const char* name : {"reference_data.json", "manufacturer_catalog.json"}) {
            std::filesystem::copy_file(shipped / name, assets / name);
        }
        writeBytes((assets / "form_fields.json").string(), "[]");
        writeBytes((assets / "map_sources.json").string(), "[]");
    }

    void TearDown() override {
        if (controller && controller->saveRunning()) waitForSave();
        controller.reset();
    }

    void start() { controller = startWorkspace(assets, support, scheduler, dispatcher); }

    // The shipped form fields instead of none, for screens whose jumps and
    // forms need the fields they lead to; before start().
    void useShippedFormFields() {
        std::filesystem::copy_file(assetsDirectory() / std::filesystem::path("form_fields.json"),
                                   assets / "form_fields.json", std::filesystem::copy_options::overwrite_existing);
    }

    std::string storePath() const { return (support / kDefaultCompanyId / kStoreFileName).string(); }

    // A second connection, as another program part would read the file.
    ProjectStore readStore() const { return openProjectStore(storePath(), false); }

    // What a screen does: change a section, then report the change.
    void editCustomer(const std::string& name, bool recalculate = false) {
        controller->project()["meta"]["customerName"] = name;
        controller->markProjectChanged(recalculate);
    }

    // Moves the clock past the autosave pause.
    void passAutosaveDelay() { scheduler.advance(kAutosaveDelay); }

    // Runs worker answers until the autosave loop has stopped.
    void waitForSave() {
        ASSERT_TRUE(dispatcher->runUntil([this] { return !controller->saveRunning(); }));
    }

    // A save task that waits at the gate before doing the real work.
    static SaveTask gatedSave(std::shared_ptr<Gate> gate) {
        return [gate](const Json& message, const Json& referenceData) {
            gate->wait();
            return saveProjectInBackground(message, referenceData);
        };
    }

    std::optional<Json> storedProject(const std::string& id) const {
        ProjectStore store = readStore();
        return loadStoredProject(store, id);
    }

    std::int64_t versionCount(const std::string& id) const {
        ProjectStore store = readStore();
        return static_cast<std::int64_t>(queryProjectHistory(store, id).size());
    }

    std::optional<std::string> setting(const std::string& key) const {
        ProjectStore store = readStore();
        return readSetting(store, key);
    }

    // Every new id comes from the clock: move it on between two of them.
    void tick() { clock.advanceMicros(1000); }
};

}  // namespace vantero::test
