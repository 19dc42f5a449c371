// The card "2 · Module platzieren" of the planner's side column.
#include <QCheckBox>
#include <QLabel>
#include <cmath>

#include "catalog/product_release.hpp"
#include "design/product_checks.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "engine/electrical/ui/bifacial_settings_editor.hpp"
#include "forms/cost_texts.hpp"
#include "engine/electrical/ui/surface_pv_response_editor.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_layout_jobs.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/planner_screen_texts.hpp"
#include "planner/ui/layout_optimization_entry.hpp"
#include "planner/ui/planner_side_panels.hpp"
#include "planner/ui/planner_undo_notice.hpp"
#include "planner/ui/planner_widgets.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// A number, null or object gives the empty string, so callers can read a field without checking
// its type first.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The figures in this hint are plain text, and nothing here ties them to the calculation. Whoever
// changes the sampling there has to change the sentence here as well.
constexpr const char* kScene3dHint =
    "3D-Strahlprüfung · 365 Tage stündlich · 16 Punkte/Modul, Teilschatten 256 · bis 64 Module je Teilfläche · "
    "diffuse Himmelsabschattung. Geometrische Stichprobe, keine elektrische Bypass-/Mismatch-Simulation. "
    "Undurchsichtige Flächen und Hindernisse; keine Vegetationsdurchlässigkeit oder Schneedecke. Rückseite: isotrope "
    "Sichtfaktoren, eine Bodenreflexion, bis 256 Bodenpunkte; keine Reflexionen an Fassaden oder Gestellen. Gelände "
    "nur innerhalb eines erfassten Höhenrasters. Höhen und Geometrie müssen geprüft sein.";
// Wording of the question asked before the limit is switched on. The 1.000 kWp is written out by
// hand, while powerLimitDropsLayout makes the decision, so the two have to be kept in step.
constexpr const char* kPowerLimitDropsLayout =
    "Die platzierten Module überschreiten die höchste Leistungsgrenze von 1.000 kWp. Mit der Grenze wird die "
    "Belegung verworfen und muss neu platziert werden.";
constexpr const char* kPowerLimitHint =
    "Automatische Belegung hält die Grenze ein; manuelle Positionen bleiben erhalten. Eine geänderte Grenze "
    "verwirft die gesetzten Module bis zum nächsten Platzieren (mit „Rückgängig“ zurückzuholen); Ausschalten "
    "behält sie.";
constexpr const char* kLegacyHint =
    "Höhen aller Flächen und Hindernisse prüfen. Höhe 0 am Hindernis bedeutet nur Sperrfläche. Die bisherige "
    "Näherung reduziert direkte Einstrahlung; elektrische Teilverschattungsverluste und diffuse Abschattung sind "
    "nicht enthalten.";

// Walks the catalog from the front, so with duplicate ids the first product wins. An empty id
// finds nothing, even if a product carries one. The result points into the catalog passed in and
// is only good while that catalog stays unchanged.
const Json* productById(const Json& catalog, const std::string& id) {
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array() || id.empty()) return nullptr;
    for (const Json& product : products) {
        if (textIs(jsonAt(product, "id"), id)) return &product;
    }
    return nullptr;
}

// With nothing ended the text comes back as it was, without a trailing space.
std::string withEnded(std::string text, const std::string& ended) {
    return ended.empty() ? text : text + " " + ended;
}

}  // namespace

// Runs the edit and judges it by the undo index before and after, because the edit itself reports
// nothing back. If it took a ready layout away, a notice offers to undo exactly its steps. An edit
// made while that notice still shows extends it: a drop from index 4 to 5 offers one step, and a
// further edit from 5 to 6 makes the same notice offer two.
void PlannerSidePanels::changeLayoutSetting(const std::function<void()>& edit, const std::string& what) {
    // Read before the edit, which may clear layoutReady.
    const bool placed = jsonAt(state_.planner, "layoutReady") == Json(true);
    // The shared pointer keeps this history alive through the edit and lets the code below tell
    // whether the state still uses the same one.
    const std::shared_ptr<PlannerUndoHistory> history = state_.undoHistory;
    const std::ptrdiff_t start = history ? history->index : -1;
    // A drop notice still shown whose steps are the latest: this edit joins
    // its "Rückgängig" instead of leaving it stale.
    const bool joins = !placed && history && dropNotice_.bar && dropNotice_.bar == currentSnackBar(this) &&
                       dropNotice_.index == start;
    const QPointer<PlannerSidePanels> self(this);
    // Emptied first, so that afterwards it holds only what this edit ended.
    state_.endedConfirmations.clear();
    edit();
    // The self test has to come first: if the edit destroyed the panel, no member may be read. An
    // unchanged index means that no step was recorded, for instance for a refused value, and there
    // is nothing to undo.
    if (!self || !history || state_.undoHistory != history || history->index <= start) return;
    const int steps = static_cast<int>(history->index - start);
    // A layout placed again after an area edit says itself what changed.
    if (placed && !state_.layoutBusy && jsonAt(state_.planner, "layoutReady") != Json(true)) {
        dropNotice_.steps = steps;
        dropNotice_.text = droppedLayoutText(what);
    } else if (joins) {
        // The text of the first drop stays and only the count grows, so one "Rückgängig" leads
        // back to before the layout was lost.
        dropNotice_.steps += steps;
    } else {
        return;
    }
    // One notice names both what was dropped and the ticks the edits ended.
    dropNotice_.text = withEnded(dropNotice_.text, state_.endedConfirmations);
    showPlannerUndoNotice(this, state_, qt(dropNotice_.text), dropNotice_.steps);
    state_.fieldEditSaid = state_.endedConfirmations;
    // Read after the new notice is up. Bar and index together are what the next call compares to
    // decide whether its edit joins this notice.
    dropNotice_.bar = currentSnackBar(this);
    dropNotice_.index = history->index;
}

// Changes the module and, if a finished layout was lost by that, places it again with the new one.
// Everything the closing notice needs about the old layout is collected before the change. With no
// layout placed before, only the product changes and no placement is started.
void PlannerSidePanels::chooseModule(const std::string& productId) {
    const bool placed = jsonAt(state_.planner, "layoutReady") == Json(true);
    // Counted now, because after the change the old modules may be gone and the notice still has
    // to name their number.
    const std::int64_t before = placedModuleCount(state_.planner);
    const bool adopted = !jsonAt(state_.controller().project(), "roof").is_null();
    const Json* product = productById(state_.controller().catalog(), productId);
    // Copied as text, since the product pointer leads into the catalog and the notice may come
    // later. An id without a product stands in for its own name.
    const std::string name = product ? textOf(jsonAt(*product, "name")) : productId;
    const QPointer<PlannerSidePanels> self(this);
    bool changed = false;
    state_.endedConfirmations.clear();
    const std::shared_ptr<PlannerUndoHistory> history = state_.undoHistory;
    const std::ptrdiff_t start = history ? history->index : -1;
    // The result comes back through a captured local, so run has to finish the edit before the
    // next line reads it.
    run([&] { changed = applyModuleProduct(state_, productId); });
    // Stops if the panel is gone, the product was not changed, no layout was placed before, a
    // placement is already running or the layout survived the change. In none of these cases is
    // there a lost layout to replace from here.
    if (!self || !changed || !placed || state_.layoutBusy || jsonAt(state_.planner, "layoutReady") == Json(true)) return;
    // The placed layout was made for the other module: it is placed again
    // with this one, in the same undo step, and "Rückgängig" goes back to
    // the layout before the change.
    const std::string ended = state_.endedConfirmations;
    PlacementFollowUp followUp;
    // Both follow-ups hold copies and a guarded pointer, no reference to a local, so they stay
    // valid after this function has returned.
    followUp.afterPlaced = [self, before, name, adopted, ended, history, start] {
        if (!self) return;
        const std::int64_t after = placedModuleCount(self->state_.planner);
        // Counts the steps since before the module change: start 3 and index 4 give one. If the
        // history was replaced or has not moved past start, one step is assumed.
        const int steps = history && self->state_.undoHistory == history && history->index > start
                              ? static_cast<int>(history->index - start)
                              : 1;
        showPlannerUndoNotice(self, self->state_, qt(withEnded(replacedLayoutText(name, before, after, adopted), ended)),
                              steps);
    };
    // Without a new layout the notice gives the number of modules discarded and then the reason
    // handed over by the placement.
    followUp.afterFailed = [self, before, ended](const std::string& sentence) {
        if (!self) return;
        showPlannerUndoNotice(self, self->state_,
                              qt(withEnded("Modul gewechselt: die " + figureText(static_cast<double>(before), Figure::Count) +
                                               " gesetzten Module wurden verworfen. " + sentence,
                                           ended)));
    };
    // Joining a step needs one to join: only if the module change itself was recorded in this same
    // history does the placement share it.
    const bool sameStep = history && state_.undoHistory == history && history->index > start;
    run([this, &followUp, sameStep] {
        relayoutPlanner(state_, RelayoutOptions{.sameStep = sameStep, .followUp = followUp});
    });
}

// Describes the whole card from the present state, row by row, between begin and end. Each row has
// a key, and the rows that depend on a condition are simply left out when it does not hold.
// Callbacks change the state through run or changeLayoutSetting and do not touch the rows
// themselves.
void PlannerSidePanels::refreshModuleCard() {
    WorkspaceController& controller = state_.controller();
    const Json& project = controller.project();
    const Json& catalog = controller.catalog();
    const bool ground = isGroundProject(project);
    Json& planner = state_.planner;
    KeyedColumn& body = cardBody(QStringLiteral("modules"), QStringLiteral("2 · Module platzieren"));
    body.begin();
    // Part of the keys of the number fields and the two area editors. A new panelKey therefore
    // gives them new keys, while combos and ticks keep theirs.
    const QString pk = QString::number(state_.panelKey);

    // 1. Catalog module.
    std::vector<std::pair<QString, QString>> modules;
    const Json& products = jsonAt(catalog, "products");
    if (products.is_array()) {
        for (const Json& product : products) {
            // Only products of the category "module" with an electrical object are offered; a
            // module without electrical data does not appear in the list.
            if (textIs(jsonAt(product, "category"), "module") && jsonAt(product, "electrical").is_object()) {
                modules.emplace_back(qt(textOf(jsonAt(product, "id"))), qt(textOf(jsonAt(product, "name"))));
            }
        }
    }
    const std::string moduleId = textOf(jsonAt(planner, "moduleId"));
    const Json* chosen = productById(catalog, moduleId);
    // An id that the catalog does not hold is passed on as an empty selection, not as an id
    // without a product.
    keyedCombo(body, QStringLiteral("module"), qt(moduleChoiceLabel(project)), modules,
               chosen ? qt(moduleId) : QString(), [this](const QString& id) { chooseModule(id.toStdString()); });
    if (chosen == nullptr && jsonAt(planner, "layoutReady") == Json(true)) {
        keyedHint(body, QStringLiteral("noModule"), QString::fromUtf8(kPlacedWithoutModuleHint));
    }
    // 2. Release hint.
    if (chosen != nullptr) {
        if (const std::optional<std::string> reason = checkProductRelease(*chosen)) {
            std::string missing;
            for (const std::string& item : listMissingProductData(*chosen)) {
                // The separator goes before every item but the first: a, b and c become "a · b ·
                // c".
                missing += (missing.empty() ? "" : " · ") + item;
            }
            keyedHint(body, QStringLiteral("release"), qt(*reason + " " + missing));
        }
    }
    // 3. Shading.
    keyedGap(body, QStringLiteral("gap1"), 4);
    const bool shading = jsonAt(planner, "shadingEnabled") == Json(true);
    // The tick is locked as long as the planner holds a terrain, whatever its present state.
    keyedCheck(body, QStringLiteral("shading"), QStringLiteral("Geometrische Verschattung im Ertrag berücksichtigen"),
               shading, !isPresent(planner, "terrain"),
               [this](bool on) { run([this, on] { setShadingEnabled(state_, on); }); },
               QStringLiteral("Hindernishöhen und gegenseitige Reihenabschattung; benötigt eine neue Übernahme der "
                              "Belegung."));
    // 4. Shading model.
    if (shading) {
        // One area with a table is enough to take the approximation out of the list, which leaves
        // only the 3D method.
        const bool tables = anyRoofHasTable(planner);
        std::vector<std::pair<QString, QString>> models;
        if (!tables) models.emplace_back(QStringLiteral("legacy"), QStringLiteral("Bisherige Näherung · 12 Referenztage"));
        models.emplace_back(QStringLiteral("scene3d"), QStringLiteral("3D · 365 Tage und diffuse Abschattung"));
        keyedCombo(body, QStringLiteral("shadingModel"), QStringLiteral("Verschattungsverfahren"), models,
                   qt(shownShadingModel(planner)), [this](const QString& model) {
                       run([this, model] { setShadingModel(state_, model.toStdString()); });
                   });
        // Follows the same rule as the list above: with tables the 3D hint appears even if the
        // stored model is another.
        const bool scene3d = tables || textIs(jsonAt(planner, "shadingModel"), "scene3d");
        keyedHint(body, QStringLiteral("shadingHint"), QString::fromUtf8(scene3d ? kScene3dHint : kLegacyHint));
    }
    // 5./6. Response editors of the selected area.
    Json* item = state_.obstacle ? nullptr : selectedPlannerItem(state_);
    if (item != nullptr) {
        // Project and area index together, such as "p1:planner.roofs.2", so that equal indices in
        // two projects do not share an editor.
        const QString identity = qt(controller.projectId()) + QStringLiteral(":planner.roofs.%1").arg(state_.selected);
        // Between the shared settings these two belong to the selected area only.
        keyedGap(body, QStringLiteral("areaGap"), 4);
        keyedText(body, QStringLiteral("areaSettings"),
                  qt(selectedAreaSettingsText(planner, static_cast<std::size_t>(state_.selected))));
        const std::string mounting = textOf(jsonAt(*item, "mounting"));
        // The bifacial editor appears for these three mountings only; the response editor below
        // appears for each selected area.
        if (mounting == "flat" || mounting == "eastWest" || mounting == "ground") {
            // The factory captures locals by reference and is meant for use within this call. The
            // change callback handed to the editor lives longer and captures only the panel.
            auto* bifacial = body.widget<BifacialSettingsEditor>(identity + QStringLiteral(":bifacial:") + pk, [&] {
                return new BifacialSettingsEditor(
                    *item, [this] { run([this] { afterBifacialChange(state_); }); }, identity);
            });
            // An editor kept from an earlier pass would still point to the former item, so it is
            // bound to the present one each time.
            bifacial->rebind(*item, identity);
        }
        const Json& shared = jsonAt(jsonAt(project, "system"), "pvResponse");
        auto* response = body.widget<SurfacePvResponseEditor>(identity + QStringLiteral(":response:") + pk, [&] {
            // This callback commits with invalidate switched off, whereas the bifacial one goes
            // through afterBifacialChange; the two cannot be swapped.
            return new SurfacePvResponseEditor(
                *item, shared, [this] { run([this] { commitPlannerEdit(state_, {.invalidate = false}); }); }, identity);
        });
        response->rebind(*item, shared, identity);
    }
    // 7. Dimensions and spacing.
    const Json& spec = jsonAt(planner, "spec");
    // The key serves three times: to read the value from spec, to name the field and to tell
    // setModuleDimension what to change.
    const struct {
        const char* key;
        const char* label;
    } dims[] = {{"w", "Modulbreite (m)"}, {"h", "Modulhöhe (m)"}, {"wp", "Modulleistung (Wp)"}};
    for (const auto& d : dims) {
        // The callback outlives the loop and the local table, so it holds its own copy of the key.
        const std::string key = d.key;
        // A value the planner rules refuse stays at its field with their sentence.
        itemNumber(body, pk + QStringLiteral(":spec:") + d.key, QString::fromUtf8(d.label), jsonAt(spec, d.key),
                   [this, key](std::optional<double> v) {
                       changeLayoutSetting([this, key, v] { setModuleDimension(state_, key, v); }, "Modulmaß");
                   });
    }
    const struct {
        const char* key;
        const char* label;
    } spacing[] = {{"margin", "Randabstand (m)"}, {"gap", "Modulabstand (m)"}};
    for (const auto& s : spacing) {
        const std::string key = s.key;
        const std::string what = key == "margin" ? "Randabstand" : "Modulabstand";
        itemNumber(body, pk + QStringLiteral(":") + s.key, QString::fromUtf8(s.label), jsonAt(planner, s.key),
                   [this, key, what](std::optional<double> v) {
                       changeLayoutSetting([this, key, v] { setPlannerSpacing(state_, key, v); }, what);
                   });
    }
    // 8./9. Power limit.
    const bool limited = isPresent(planner, "maxKwp");
    keyedCheck(body, QStringLiteral("limit"), QStringLiteral("Anlagenleistung begrenzen"), limited, true,
               [this](bool on) {
                   // Only a limit below the placed power takes modules away; that is asked first.
                   if (on && powerLimitDropsLayout(state_.planner) &&
                       !confirmLoss(this, QString::fromUtf8(kPowerLimitDropsLayout))) {
                       // The box already shows a tick although the planner was not changed. The
                       // redraw brings it back to the stored state.
                       state_.view().redraw();
                       return;
                   }
                   // Goes through run directly, so changeLayoutSetting raises no drop notice for
                   // this tick; a loss was already asked about above.
                   run([this, on] { setPowerLimitEnabled(state_, on); });
               },
               QString::fromUtf8(kPowerLimitHint) + QLatin1Char(' ') + qt(powerLimitScopeText(project)));
    if (limited) {
        // A limit beyond the rules is refused here, with the bound; the limit held stays.
        itemNumber(
            body, pk + QStringLiteral(":maxKwp"), QStringLiteral("Maximale Anlagenleistung (kWp)"), planner["maxKwp"],
            [this](std::optional<double> v) {
                changeLayoutSetting([this, v] { setPowerLimit(state_, v, false); }, "Leistungsgrenze");
            },
            [this] { changeLayoutSetting([this] { setPowerLimit(state_, std::nullopt, true); }, "Leistungsgrenze"); });
        keyedText(body, QStringLiteral("limitText"), qt(moduleLimitText(planner)));
    }
    // 10. Orientation.
    keyedCombo(body, QStringLiteral("orientation"), QStringLiteral("Modullage"),
               {{QStringLiteral("auto"), QStringLiteral("Automatisch vergleichen")},
                {QStringLiteral("portrait"), QStringLiteral("Hochformat")},
                {QStringLiteral("landscape"), QStringLiteral("Querformat")}},
               qt(textOf(jsonAt(planner, "orientation"))), [this](const QString& value) {
                   // run sits inside changeLayoutSetting, so the undo index is compared around the
                   // whole run.
                   changeLayoutSetting([this, value] { run([&] { setModuleOrientation(state_, value.toStdString()); }); },
                                       "Modullage");
               });
    keyedGap(body, QStringLiteral("gap2"), 4);
    // 11. Results.
    if (jsonAt(planner, "layoutReady") == Json(true)) {
        // Roof projects get the button with every placed layout, ground projects only if an area
        // has a table.
        if (!ground || anyRoofHasTable(planner)) {
            keyedButton(body, QStringLiteral("optimize"),
                        ground ? QStringLiteral("Modultische & Varianten vergleichen")
                               : QStringLiteral("Belegung & Flachdach optimieren"),
                        true, [this] { run([this] { showLayoutOptimizationDialog(state_, this); }); });
        }
        QStringList lines;
        const Json& roofs = jsonAt(planner, "roofs");
        if (roofs.is_array()) {
            // One line per area in stored order, so the text matches the sequence of the areas in
            // the plan.
            for (const Json& roof : roofs) lines << qt(roofResultLine(roof));
        }
        keyedText(body, QStringLiteral("results"), lines.join(QLatin1Char('\n')));
        const std::string limits = areaLimitText(planner, describeSurfaceKind(project));
        if (ground && !limits.empty()) keyedHint(body, QStringLiteral("areaLimits"), qt(limits));
    }
    // 12.
    keyedHint(body, QStringLiteral("closing"),
              QStringLiteral("Module werden erst auf Knopfdruck gesetzt. Hindernisse können jederzeit ergänzt werden. "
                             "Jede Geometrieänderung erfordert eine neue Belegung."));
    // Closes the pass opened by begin. No path above returns early, and a new one would have to
    // call end as well.
    body.end();
}

}  // namespace vantero
