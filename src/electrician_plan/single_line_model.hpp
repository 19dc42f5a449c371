#pragma once
// The single-line model: the plant as a graph of devices keyed by their
// reference designation, connections between named ports of one line type
// each, and the German open points the planner still has to settle. It is
// derived afresh from the project for every request and never stored.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// One terminal of a device and the line type it accepts: "ac", "dc",
// "measurement", "trip", "control", "aux" or "earth".
struct SingleLinePort {
    std::string name;
    std::string type;
};
using SingleLinePorts = std::vector<SingleLinePort>;

struct SingleLineDevice {
    std::string id;
    std::string kind;
    std::string label;
    std::string detail;
    std::string sheet;
    // "planned", "unresolved" (a placeholder still to settle) or
    // "calculated" (a computed quantity, no physical device).
    std::string status = "planned";
    SingleLinePorts ports;
    Json data = Json::object();

    // The line type of the named port, or none when the device lacks it.
    const std::string* portType(std::string_view port) const;
};

struct SingleLineConnection {
    std::string id;
    std::string fromDevice;
    std::string fromPort;
    std::string toDevice;
    std::string toPort;
    std::string type = "ac";
};

// The date of the rule sources the derivations follow.
inline constexpr const char* kSingleLineSourceDate = "2026-10-18";

struct SingleLineModel {
    // The project the model was built from; the model does not own it and
    // lives no longer than one request on it.
    const Json* projectDocument = nullptr;
    // The plan the model works on: the project's electricalDesign, or the
    // default record when the project holds none (the project stays as is).
    Json defaultDesign;
    bool usesDefaultDesign = false;

    // readSingleLineSettings of the project.
    Json settings = Json::object();
    // listUnitMeters: the shared-supply units with their meter records.
    Json unitMeters = Json::array();
    // The planned or the adopted generation (units, inverter, strings).
    std::optional<Json> generation;
    // "physical", "pending", "virtual" or "none".
    std::string mainMeterMode;
    bool showGenerationMeter = false;
    // shouldDrawBackupBranch, decided once per build.
    bool drawsBackupBranch = false;

    // Devices in the order of creation, found by designation through the index.
    std::vector<SingleLineDevice> devices;
    std::unordered_map<std::string, std::size_t> deviceIndex;
    std::vector<SingleLineConnection> connections;
    // How many generated connection designations were handed out.
    int connectionCounter = 0;
    std::vector<std::string> openPoints;
    std::string sourceDate = kSingleLineSourceDate;

    const Json& project() const;
    const Json& electricalDesign() const;
    // The settings value under key; a null or missing value reads as the
    // record's default (null for a key without one).
    const Json& setting(std::string_view key) const;
    bool settingIs(std::string_view key, std::string_view value) const;

    bool hasDevice(std::string_view id) const;
    // The device, or nullptr when the model holds none of that designation.
    const SingleLineDevice* findDevice(std::string_view id) const;
    SingleLineDevice* findDevice(std::string_view id);
};

// A new, empty model over the project: its plan (the default one when the
// project holds none), the given inputs, no devices, counter 0.
SingleLineModel newSingleLineModel(const Json& project);
SingleLineModel newSingleLineModel(const Json&& project) = delete;

// Appends a device; without ports it gets "in" and "out" of lineType.
// Throws "Doppelte Betriebsmittelkennung <id>." for a designation in use.
SingleLineDevice& addSingleLineDevice(SingleLineModel& model, std::string id, std::string kind,
                                      std::string label, std::string detail, std::string sheet,
                                      std::optional<SingleLinePorts> ports = std::nullopt,
                                      Json data = Json::object(), std::string status = "planned",
                                      std::string_view lineType = "ac");

// "W" followed by the raised counter.
std::string nextConnectionId(SingleLineModel& model);
// One connection; without a designation it takes the next generated one.
void connectPorts(SingleLineModel& model, std::string fromDevice, std::string fromPort, std::string toDevice,
                  std::string toPort, std::string_view lineType = "ac", std::optional<std::string> id = std::nullopt);
// Port "out" of each device to port "in" of the next; fewer than two add
// nothing.
void connectChain(SingleLineModel& model, std::initializer_list<std::string_view> ids,
                  std::string_view lineType = "ac");
void connectChain(SingleLineModel& model, const std::vector<std::string>& ids, std::string_view lineType = "ac");
// Removes the connection of that designation; the counter stays, so the
// designation leaves a gap.
void removeConnection(SingleLineModel& model, std::string_view id);

// The device put on another sheet, in the same place of the device order.
void moveDeviceToSheet(SingleLineModel& model, std::string_view id, const std::string& sheet);

// Checks every connection in order and throws the first broken rule:
// "Doppelte Verbindungskennung <id>.", "Unbekanntes Betriebsmittel in <id>.",
// "Unzulässiger Anschluss in <id>: <from>.<port> -> <to>.<port>.", and for an
// enabled DC battery "DC-Batterie darf nicht an AC angeschlossen sein.".
void validateSingleLineModel(const SingleLineModel& model);

}  // namespace vantero
