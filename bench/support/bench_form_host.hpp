/*
 * Lets a screen run against a project held in memory. The constructor loads the reference data and
 * field definitions from the assets folder and fills the project with sample surfaces. Field edits
 * change that project and end in markProjectChanged, which raises the revision and calls the
 * listeners before it returns. Code that writes through editableProject has to call
 * markProjectChanged itself. Call application() before creating a widget.
 */
#pragma once
// The screen benchmarks' workspace: the offscreen application and a form
// host with the workspace's edit path but without store and timers.
#include <QApplication>
#include <fstream>
#include <map>
#include <sstream>

#include "document/project_document.hpp"
#include "shell/form_host.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/reference_data.hpp"

namespace vantero::bench {

inline QApplication& application() {
    static int argc = 1;
    static char name[] = "vantero_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The workspace's edit path without store and timers: the field edit with
// its dependent rules, then the notification.
class BenchHost final : public FormHost {
public:
    BenchHost() : reference_(loadReferenceData(assetsDirectory())) {
        Json profile = {{"name", "Bench GmbH"}, {"contact", ""}, {"phone", ""}, {"email", ""},
                        {"web", ""},            {"street", ""},  {"city", ""},  {"logo", ""}};
        // The service needs the reference data, which the initializer list has loaded by now.
        project_ = ProjectDocumentService(reference_, profile).createProjectDocument();
        Json& surfaces = project_["system"]["surfaces"];
        surfaces = Json::array();
        for (int i = 0; i < 20; ++i) {
            // Twenty surfaces of 4.5 kWp make 90 kWp; the azimuths run from -90 in steps of 9 up
            // to 81.
            surfaces.push_back(Json{{"name", "Fläche " + std::to_string(i + 1)}, {"kwp", 4.5}, {"tilt", 30},
                                    {"azimuth", -90 + 9 * i}});
        }
        std::ifstream in(assetsDirectory() + "/form_fields.json");
        std::stringstream text;
        text << in.rdbuf();
        definitions_ = readFormFieldDefinitions(parseJson(text.str()));
    }
    const Json& project() override { return project_; }
    std::string projectId() const override { return "bench"; }
    const Json& referenceData() const override { return reference_; }
    const Json& catalog() const override { return catalog_; }
    const std::vector<FormFieldDefinition>& fieldDefinitions() const override { return definitions_; }
    Json currentCompanyProfile() const override { return jsonAt(project_, "installer"); }
    std::int64_t editRevision() const override { return revision_; }
    void setProjectField(const std::string& path, const Json& value) override {
        applyProjectFieldEdit(project_, path, value, FieldEditContext{reference_, catalog_});
        markProjectChanged();
    }
    Json& editableProject() override { return project_; }
    void markProjectChanged(bool = true) override {
        ++revision_;
        // Listeners run in order of registration, since ids ascend. A listener must not remove
        // itself during the call, because erasing its entry invalidates the iterator this loop
        // stands on.
        for (auto& [id, listener] : listeners_) listener();
    }
    // Swaps the project only: the revision stays and no listener is called.
    void replaceCurrentProject(const Json& project, const std::string&) override { project_ = project; }
    void showError(QWidget*, const QString&) override {}
    std::uint64_t addListener(std::function<void()> listener) override {
        // Ids start at 1 and are not reused after a removal, so 0 can stand for no listener.
        listeners_[++nextId_] = std::move(listener);
        return nextId_;
    }
    void removeListener(std::uint64_t id) override { listeners_.erase(id); }

private:
    Json reference_;
    Json project_;
    Json catalog_ = Json{{"products", Json::array()}};
    std::vector<FormFieldDefinition> definitions_;
    std::int64_t revision_ = 0;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t nextId_ = 0;
};

}  // namespace vantero::bench
