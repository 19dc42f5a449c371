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
#include "support/bench_form_host.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"
#include "shell/surface_editor.hpp"
#include "workspace/field_edits.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using bench::application;
using bench::BenchHost;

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
