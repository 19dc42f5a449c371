/*
 * Writes the site boundaries to a file and reads them from one, with dialogs in between. Those
 * dialogs let other events run, so the planner screen may go away meanwhile; both functions
 * therefore take the state's alive token first and ask shown before they touch the screen again.
 * An import reads, checks and confirms everything first and changes the planner only at the end,
 * inside runPlannerEdit.
 */
#include "planner/ui/site_boundary_actions.hpp"

#include <QPointer>
#include <filesystem>
#include <memory>

#include "document/error_sentence.hpp"
#include "geodata/site_boundary_export.hpp"
#include "geodata/site_boundary_import.hpp"
#include "planner/planner_map_scene.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// The token is tested first, and the short circuit keeps state untouched once it has expired.
bool shown(const std::weak_ptr<PlannerScreenState*>& alive, PlannerScreenState& state) {
    return !alive.expired() && state.view().stillShown();
}

}  // namespace

void exportSiteBoundaries(PlannerScreenState& state, QWidget* context, bool asKml) {
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    try {
        const SiteBoundaryFile file = siteBoundaryExportFile(state.controller().project(), state.planner, asKml);
        saveBytesWithDialog(context, QString::fromStdString(file.fileName), file.bytes,
                            QString::fromStdString(file.mediaType));
    } catch (const std::exception& error) {
        if (shown(alive, state)) state.view().showError(errorSentence(error));
    }
}

void importSiteBoundaries(PlannerScreenState& state, PlannerMapArea* map, QWidget* context) {
    // The file and confirmation dialogs run their own event loops.
    const QPointer<PlannerMapArea> shownMap(map);
    // Read before the first dialog, so it names the revision the user started from; the adoption
    // at the end gets it along with the data.
    const std::int64_t revision = state.controller().editRevision();
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    std::string path;
    Json geodata;
    try {
        const std::optional<QString> picked = fileDialogs().openFile(
            context, QStringLiteral("Grundstücksgrenzen (WGS84)"),
            {QStringLiteral("geojson"), QStringLiteral("json"), QStringLiteral("kml")});
        // A cancelled file dialog ends the import without a message.
        if (!picked) return;
        path = picked->toStdString();
        std::error_code failure;
        // The overload with an error code does not throw, so an unreadable file gets the sentence
        // below.
        const std::uintmax_t size = std::filesystem::file_size(path, failure);
        requireCondition(!failure, "Datei kann nicht gelesen werden.");
        requireCondition(size <= kGeodataFileLimit, kGeodataFileTooLarge);
        // The size is checked again on the text: the file may have grown.
        geodata = readGeodataFile(readTextFile(path), pathBaseName(path));
        if (!shown(alive, state)) return;
        if (!confirmAction(context, QString::fromStdString(siteBoundaryImportQuestion(geodata)))) return;
    } catch (const std::exception& error) {
        if (shown(alive, state)) state.view().showError(errorSentence(error));
        return;
    }
    // The confirmation ran an event loop too, so the check before it no longer counts.
    if (!shown(alive, state)) return;
    runPlannerEdit(state, [&] {
        adoptImportedGeodata(state, revision, path, geodata);
        // Comes after the adoption, so the map is fitted with the new data in place; shownMap is
        // null if the map was destroyed during a dialog.
        if (state.mapReady && shownMap) shownMap->fitMapToRoofs();
    });
}

}  // namespace vantero
