// The input form under typing: a keystroke into a surface field of a
// project with 20 surfaces, and the refresh of the whole plant form that
// every change notification runs; the module temperature tile after a
// keystroke and the own module parameters of 20 surfaces. Offscreen Qt
// platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <fstream>
#include <map>
#include <sstream>

#include "document/project_document.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/electrical/ui/pv_response_editor.hpp"
#include "engine/electrical/ui/pv_response_section.hpp"
#include "engine/electrical/ui/surface_pv_response_editor.hpp"
#include "shell/form_fields.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"
#include "shell/surface_editor.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "forms_bench";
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
        project_ = ProjectDocumentService(reference_, profile).createProjectDocument();
        Json& surfaces = project_["system"]["surfaces"];
        surfaces = Json::array();
        for (int i = 0; i < 20; ++i) {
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
        for (auto& [id, listener] : listeners_) listener();
    }
    void replaceCurrentProject(const Json& project, const std::string&) override { project_ = project; }
    void showError(QWidget*, const QString&) override {}
    std::uint64_t addListener(std::function<void()> listener) override {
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

void BM_PlantFormRefresh(benchmark::State& state) {
    application();
    BenchHost host;
    ProjectInputForm form(host, false, [] {});
    form.resize(1200, 900);
    form.show();
    if (form.surfaceEditor()->rowCount() != 20) state.SkipWithError("expected 20 surface rows");
    for (auto _ : state) form.refresh();
}
BENCHMARK(BM_PlantFormRefresh)->Unit(benchmark::kMillisecond);

// One typed character: parse, check against the section rules, write with
// the dependent rules, notify, and the form's refresh in place.
void BM_KeystrokeInSurfaceName(benchmark::State& state) {
    application();
    BenchHost host;
    ProjectInputForm form(host, false, [] {});
    form.resize(1200, 900);
    QLineEdit* edit = form.field("system.surfaces.19.name")->numberField()->lineEdit();
    edit->setFocus();
    int n = 0;
    for (auto _ : state) {
        if (++n % 20 == 0) edit->clear();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &press);
    }
    if (!textIs(readValueAtPath(host.project(), "system.surfaces.19.name"), edit->text().toStdString())) {
        state.SkipWithError("the typed name was not stored");
    }
}
BENCHMARK(BM_KeystrokeInSurfaceName)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInInvestment(benchmark::State& state) {
    application();
    BenchHost host;
    ProjectInputForm form(host, false, [] {});
    form.resize(1200, 900);
    QLineEdit* edit = form.field("economics.invest")->numberField()->lineEdit();
    edit->setFocus();
    int n = 0;
    for (auto _ : state) {
        if (++n % 5 == 0) edit->clear();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(edit, &press);
    }
}
BENCHMARK(BM_KeystrokeInInvestment)->Unit(benchmark::kMillisecond);

Json enabledBlock() {
    Json block = defaultPvResponse();
    block["enabled"] = true;
    block["source"] = "Datenblatt";
    return block;
}

// One character into the source field of the open module temperature tile:
// check, write, notify and the tile's refresh in place.
void BM_ModuleTileKeystroke(benchmark::State& state) {
    application();
    BenchHost host;
    host.setProjectField("system.pvResponse", enabledBlock());
    PvResponseSection section(host);
    host.addListener([&section] { section.refresh(); });
    section.editor()->tile()->setOpen(true);
    section.resize(1000, 900);
    section.show();
    QLineEdit* edit = section.editor()->field("source")->lineEdit();
    edit->setFocus();
    int n = 0;
    for (auto _ : state) {
        if (++n % 50 == 0) edit->clear();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(edit, &press);
    }
    if (!textIs(readValueAtPath(host.project(), "system.pvResponse.source"), edit->text().toStdString())) {
        state.SkipWithError("the typed source was not stored");
    }
}
BENCHMARK(BM_ModuleTileKeystroke)->Unit(benchmark::kMillisecond);

// The refresh of "Modulparameter je Fläche" with 20 surfaces, each with an
// own open block: every editor handed its surface again.
void BM_SurfaceModuleParametersRefresh(benchmark::State& state) {
    application();
    BenchHost host;
    Json& surfaces = host.editableProject()["system"]["surfaces"];
    for (Json& surface : surfaces) surface["pvResponse"] = enabledBlock();
    const Json shared = enabledBlock();
    QWidget card;
    auto* column = new QVBoxLayout(&card);
    std::vector<SurfacePvResponseEditor*> editors;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        auto* editor = new SurfacePvResponseEditor(surfaces[i], shared, [] {},
                                                   QStringLiteral("bench:system.surfaces.%1").arg(i), &card);
        editor->editor()->tile()->setOpen(true);
        column->addWidget(editor);
        editors.push_back(editor);
    }
    card.resize(1000, 900);
    card.show();
    for (auto _ : state) {
        Json& current = host.editableProject()["system"]["surfaces"];
        for (std::size_t i = 0; i < editors.size(); ++i) {
            editors[i]->rebind(current[i], shared, QStringLiteral("bench:system.surfaces.%1").arg(i));
        }
    }
}
BENCHMARK(BM_SurfaceModuleParametersRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantero
