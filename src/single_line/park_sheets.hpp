#pragma once
// The single-line sheets of a ground-mounted park: the common 1200 × 640
// frame with its header panel and foot note, the park device placement,
// the unique current path check, and the drawers of the overview (P1),
// grid connection (N1), station (T), generation group (E), storage (B1),
// function line (R) and earthing switch (PE) sheets.
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "single_line/diagram_sheet.hpp"

namespace vantero {

// ---- shared layout --------------------------------------------------------

// A 1200.0 × 640.0 canvas (label font 12.0) with the header panel, the
// bold title and the subtitle written.
DiagramSheetCanvas openParkSheet(const ParkDiagramComposer& composer, std::string sheetId, std::string_view title,
                                 std::string_view subtitle);
// The model device with its bold id line at (x + 38, y − 8) and its label
// and detail below it, at most three lines of labelWidth. withSheet: the
// device belongs to another sheet; the id line names it.
void placeParkDevice(DiagramSheetCanvas& canvas, std::string_view deviceId, double x, double y, double labelWidth,
                     bool mirrored = false, bool withSheet = false);
// One line at (42, 611), cut with "..." beyond 168 characters.
void addParkSheetNote(DiagramSheetCanvas& canvas, std::string_view text);

// groundPark.stations / groundPark.blocks of the model's project (empty
// lists when absent).
const Json& parkStations(const SingleLineModel& model);
const Json& parkBlocks(const SingleLineModel& model);
bool hasAcPort(const SingleLineDevice& device);
// The first model connection from fromId of the line type, or nullptr.
const SingleLineConnection* firstConnectionFrom(const SingleLineModel& model, std::string_view fromId,
                                                std::string_view type);

// One path group through the points after checking that every step of the
// chain is served by exactly one ac or dc connection. Throws the
// FormatError "Übersicht: eindeutiger Strompfad <a> -> <b> fehlt." for the
// first step that is not, before anything is written.
void drawUniquePath(DiagramSheetCanvas& canvas, const std::vector<std::string>& chain,
                    const std::vector<SheetPoint>& points);

// ---- sheets ---------------------------------------------------------------

DiagramSheet drawParkOverviewSheet(const ParkDiagramComposer& composer);
DiagramSheet drawParkGridConnectionSheet(const ParkDiagramComposer& composer);
// stationIndex from 0; sheet "T<stationIndex + 1>".
DiagramSheet drawStationSheet(const ParkDiagramComposer& composer, std::size_t stationIndex);
// firstGroupIndex 0, 2, 4, …; sheet "E<firstGroupIndex / 2 + 1>".
DiagramSheet drawGenerationGroupSheet(const ParkDiagramComposer& composer, std::size_t firstGroupIndex);
DiagramSheet drawParkStorageSheet(const ParkDiagramComposer& composer);
// Six function lines a sheet; none without function lines.
std::vector<DiagramSheet> drawParkFunctionSheets(const ParkDiagramComposer& composer);
// Three earthing switches a sheet; none without earthing switches.
std::vector<DiagramSheet> drawParkEarthingSheets(const ParkDiagramComposer& composer);

// The park sheet list: P1, N1, T1…, E1…, B1 (with G-PBAT), R1…, PE1….
std::vector<DiagramSheet> composeParkSheets(const ParkDiagramComposer& composer);

}  // namespace vantero
