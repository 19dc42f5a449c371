#pragma once
// One single-line sheet: the canvas that places the model's devices,
// references, busbars and connections on a sheet and writes them through
// its SVG writer, and the finished, immutable sheet it closes into. A
// canvas makes one sheet; sheets are built afresh from the model whenever
// they are needed and never stored.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "electrician_plan/single_line_model.hpp"
#include "single_line/sheet_number.hpp"
#include "single_line/svg_sheet_writer.hpp"

namespace vantero {

// Where a device or a reference stands on the sheet, in sheet units.
struct DiagramDevicePosition {
    double x = 0;
    double y = 0;
    // A mirrored device has its port anchors reflected across its position.
    bool mirrored = false;
    // References, busbars and junction points: connections attach at the
    // recorded point itself.
    bool isReference = false;
};

// A device's or reference's position, for hit tests on the shown sheet.
struct DiagramAnchor {
    std::string id;
    double x = 0;
    double y = 0;
};

class DiagramSheet {
public:
    DiagramSheet(std::string id, std::string title, std::string svg, double width, double height,
                 std::vector<DiagramAnchor> anchors);

    const std::string& id() const { return id_; }
    const std::string& title() const { return title_; }
    // The complete SVG document, one line.
    const std::string& svg() const { return svg_; }
    double width() const { return width_; }
    double height() const { return height_; }
    // Printed on A3: strictly wider than 1000 units.
    bool wide() const { return width_ > 1000; }
    // In the order of first placement.
    const std::vector<DiagramAnchor>& anchors() const { return anchors_; }
    // The anchor of the id, or nullptr when the sheet does not show it.
    const DiagramAnchor* anchor(std::string_view id) const;

private:
    std::string id_;
    std::string title_;
    std::string svg_;
    double width_;
    double height_;
    std::vector<DiagramAnchor> anchors_;
};

class DiagramSheetCanvas {
public:
    // initSheetCanvas: writes the sheet opening. The model must outlive the
    // canvas. labelFontSize is the size of device label blocks.
    DiagramSheetCanvas(const SingleLineModel& model, std::string sheetId, double width = 1000, double height = 460,
                       double labelFontSize = 10);
    DiagramSheetCanvas(const SingleLineModel&& model, std::string sheetId, double width = 1000, double height = 460,
                       double labelFontSize = 10) = delete;

    const SingleLineModel& model() const { return model_; }
    const std::string& sheetId() const { return sheetId_; }
    double width() const { return width_; }
    double height() const { return height_; }
    double labelFontSize() const { return labelFontSize_; }
    SvgSheetWriter& writer() { return writer_; }
    // The recorded position of the id, or nullptr when it is not placed.
    const DiagramDevicePosition* position(std::string_view id) const;

    // The device's symbol group with its label block (id, label, detail)
    // to its right. asReference: a device whose home is another sheet,
    // shown here in full, its first label line naming that sheet. The id
    // must be a device of the model (std::logic_error otherwise).
    void placeDevice(std::string_view id, double x, double y, bool mirrored = false, bool label = true,
                     double labelWidth = 180, bool asReference = false);
    // Where a connection meets that port of the placed device or at a
    // placed reference (std::logic_error when the id is not placed).
    SheetPoint portAnchor(std::string_view id, std::string_view port) const;

    // Every model connection from fromId to toId (the direction counts),
    // routed horizontally first through the via points. Throws the
    // FormatError "Zeichnung <sheet>: Verbindung <from> -> <to> fehlt."
    // when the model holds none.
    void drawConnection(std::string_view fromId, std::string_view toId, const std::vector<SheetPoint>& via = {},
                        std::optional<SheetPoint> start = std::nullopt, std::optional<SheetPoint> end = std::nullopt);
    // A continuation arrow where a device of another sheet continues; the
    // id becomes connectable at the arrow's tip.
    void placeReference(std::string_view id, std::string_view text, double x, double y, bool up = true,
                        bool label = true, double labelWidth = 200);

    // A busbar from x1 to x2 at y, recorded at its left end.
    void placeBusbar(std::string_view id, std::string_view text, double x1, double x2, double y, bool label = true);
    // A junction dot recorded as a connectable point.
    void placeJunctionPoint(std::string_view id, double x, double y);
    // The dashed EG (ownershipAt) and VG (operatingAt) marks of the
    // boundaries that the settings put at this location; the VG mark 7
    // units lower when both lie here.
    void drawBoundaryMarks(std::string_view location, double x, double y, bool enabled = true);

    // The one-line note at the sheet foot (y 452 on every sheet size).
    void addSheetNote(std::string_view text);
    // Closes the sheet; the canvas is spent afterwards.
    DiagramSheet finishSheet(std::string title);

private:
    struct Placed {
        std::string id;
        DiagramDevicePosition position;
        // Where the model holds the id's device, looked up once; npos for
        // points of the sheet alone, such as a busbar the model lacks.
        std::size_t device = npos;
    };
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    const Placed* findPlaced(std::string_view id) const;
    void record(std::string_view id, DiagramDevicePosition position, const SingleLineDevice* device);
    const SingleLineDevice* deviceAt(std::size_t index) const {
        return index == npos ? nullptr : &model_.devices[index];
    }
    const DiagramDevicePosition& placed(std::string_view id) const;
    const SingleLineDevice* deviceOf(std::string_view id) const;
    void drawSymbol(const SingleLineDevice& device, double x, double y);

    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    const SingleLineModel& model_;
    std::string sheetId_;
    double width_;
    double height_;
    double labelFontSize_;
    std::vector<Placed> positions_;
    std::unordered_map<std::string, std::size_t, IdHash, std::equal_to<>> positionIndex_;
    // The model's connections by from-device, built on the first drawing:
    // a sheet draws hundreds of connections of a model of thousands.
    std::unordered_map<std::string, std::vector<std::size_t>, IdHash, std::equal_to<>> connectionsFrom_;
    std::size_t connectionsIndexed_ = 0;
    SvgSheetWriter writer_;
    bool finished_ = false;
};

// The holder of the model the rooftop and LV sheet drawers work on.
class DiagramComposer {
public:
    explicit DiagramComposer(const SingleLineModel& model) : model_(model) {}
    explicit DiagramComposer(const SingleLineModel&& model) = delete;

    const SingleLineModel& model() const { return model_; }
    // A 1000 × 460 canvas with label font size 10 on the composer's model.
    DiagramSheetCanvas newSheetCanvas(std::string sheetId) const;

private:
    const SingleLineModel& model_;
};

// The holder of the model the park sheet drawers work on.
class ParkDiagramComposer {
public:
    explicit ParkDiagramComposer(const SingleLineModel& model) : model_(model) {}
    explicit ParkDiagramComposer(const SingleLineModel&& model) = delete;

    const SingleLineModel& model() const { return model_; }

private:
    const SingleLineModel& model_;
};

}  // namespace vantero
