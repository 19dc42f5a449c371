/*
 * Holds the operations on the device and connection lists of a single-line model. Devices are
 * stored in the order they are added and found by id through an index of list positions.
 * Connections refer to devices by id and port name and are recorded unchecked, so a derivation may
 * connect, move and remove freely while it works. validateSingleLineModel then resolves every
 * connection against the devices and throws on the first one that does not fit, which is why it
 * belongs at the end of a build.
 */
#include "electrician_plan/single_line_model.hpp"

#include <iterator>
#include <unordered_set>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "single_line/model_predicates.hpp"

namespace vantero {

const std::string* SingleLineDevice::portType(std::string_view port) const {
    // The first port with the name wins; a null result means the device has no such port, which
    // validation treats as an error.
    for (const SingleLinePort& p : ports) {
        if (p.name == port) return &p.type;
    }
    return nullptr;
}

const Json& SingleLineModel::project() const {
    static const Json kNoProject = Json::object();
    return projectDocument ? *projectDocument : kNoProject;
}

const Json& SingleLineModel::electricalDesign() const {
    return usesDefaultDesign ? defaultDesign : jsonAt(project(), "electricalDesign");
}

const Json& SingleLineModel::setting(std::string_view key) const {
    const Json& value = jsonAt(settings, key);
    // The defaults come from reading an empty project, once, and are kept for later calls.
    if (!value.is_null()) return value;
    // A stored null passes the record rules as the default, so it reads as one.
    static const Json kDefaults = readSingleLineSettings(Json::object());
    return jsonAt(kDefaults, key);
}

bool SingleLineModel::settingIs(std::string_view key, std::string_view value) const {
    return textIs(setting(key), value);
}

bool SingleLineModel::hasDevice(std::string_view id) const { return findDevice(id) != nullptr; }

const SingleLineDevice* SingleLineModel::findDevice(std::string_view id) const {
    // The index holds positions, not addresses, so it stays right while the list grows. Erasing or
    // reordering devices would make it point to the wrong ones.
    const auto found = deviceIndex.find(std::string(id));
    return found == deviceIndex.end() ? nullptr : &devices[found->second];
}

SingleLineDevice* SingleLineModel::findDevice(std::string_view id) {
    const auto found = deviceIndex.find(std::string(id));
    return found == deviceIndex.end() ? nullptr : &devices[found->second];
}

SingleLineModel newSingleLineModel(const Json& project) {
    SingleLineModel model;
    model.projectDocument = &project;
    // A missing electrical design and one that is not an object are treated alike:
    // electricalDesign() then answers from the default held in the model.
    if (!jsonAt(project, "electricalDesign").is_object()) {
        model.defaultDesign = defaultElectricalDesign();
        model.usesDefaultDesign = true;
    }
    return model;
}

SingleLineDevice& addSingleLineDevice(SingleLineModel& model, std::string id, std::string kind,
                                      std::string label, std::string detail, std::string sheet,
                                      std::optional<SingleLinePorts> ports, Json data, std::string status,
                                      std::string_view lineType) {
    // Checked before anything is changed, so a rejected device leaves the list and the index as
    // they were.
    if (model.deviceIndex.contains(id)) throw FormatError("Doppelte Betriebsmittelkennung " + id + ".");
    SingleLineDevice device;
    device.id = std::move(id);
    device.kind = std::move(kind);
    device.label = std::move(label);
    device.detail = std::move(detail);
    device.sheet = std::move(sheet);
    device.status = std::move(status);
    // No port list and an empty one differ: without one the device gets "in" and "out" of the line
    // type, while an empty list gives a device that cannot be connected.
    if (ports) {
        device.ports = std::move(*ports);
    } else {
        device.ports = {{"in", std::string(lineType)}, {"out", std::string(lineType)}};
    }
    device.data = std::move(data);
    // The size before the append is the position the device will take: with three devices stored,
    // the fourth is indexed as 3. This also has to precede the move, which empties device.id.
    model.deviceIndex.emplace(device.id, model.devices.size());
    model.devices.push_back(std::move(device));
    return model.devices.back();
}

std::string nextConnectionId(SingleLineModel& model) {
    // The counter never goes back. If W2 is removed after W3 was given out, the next connection is
    // W4, so a number is not used twice.
    ++model.connectionCounter;
    std::string id = "W";
    id += std::to_string(model.connectionCounter);
    return id;
}

void connectPorts(SingleLineModel& model, std::string fromDevice, std::string fromPort, std::string toDevice,
                  std::string toPort, std::string_view lineType, std::optional<std::string> id) {
    SingleLineConnection connection;
    // A connection with its own id uses up no number, so it does not shift the W numbers after it.
    connection.id = id ? std::move(*id) : nextConnectionId(model);
    connection.fromDevice = std::move(fromDevice);
    connection.fromPort = std::move(fromPort);
    connection.toDevice = std::move(toDevice);
    connection.toPort = std::move(toPort);
    connection.type = std::string(lineType);
    model.connections.push_back(std::move(connection));
}

namespace {

template <typename Range>
void chain(SingleLineModel& model, const Range& ids, std::string_view lineType) {
    // The ids A, B and C give two connections, A.out to B.in and B.out to C.in. An empty list or a
    // single id gives none.
    auto previous = ids.begin();
    if (previous == ids.end()) return;
    for (auto next = std::next(previous); next != ids.end(); previous = next, ++next) {
        connectPorts(model, std::string(*previous), "out", std::string(*next), "in", lineType);
    }
}

}  // namespace

void connectChain(SingleLineModel& model, std::initializer_list<std::string_view> ids, std::string_view lineType) {
    chain(model, ids, lineType);
}

void connectChain(SingleLineModel& model, const std::vector<std::string>& ids, std::string_view lineType) {
    chain(model, ids, lineType);
}

void removeConnection(SingleLineModel& model, std::string_view id) {
    // An id that is not found changes nothing, and no error is raised; moveDeviceToSheet behaves
    // the same way.
    std::erase_if(model.connections, [&](const SingleLineConnection& c) { return c.id == id; });
}

void moveDeviceToSheet(SingleLineModel& model, std::string_view id, const std::string& sheet) {
    if (SingleLineDevice* device = model.findDevice(id)) device->sheet = sheet;
}

void validateSingleLineModel(const SingleLineModel& model) {
    std::unordered_set<std::string_view> seen;
    seen.reserve(model.connections.size());
    for (const SingleLineConnection& c : model.connections) {
        // The set holds views into the connection ids, which is sound because the model is not
        // changed during the check. Explicit ids can collide with generated ones, so the counter
        // alone does not guarantee uniqueness.
        if (!seen.insert(c.id).second) throw FormatError("Doppelte Verbindungskennung " + c.id + ".");
        const SingleLineDevice* from = model.findDevice(c.fromDevice);
        const SingleLineDevice* to = model.findDevice(c.toDevice);
        if (!from || !to) throw FormatError("Unbekanntes Betriebsmittel in " + c.id + ".");
        const std::string* fromType = from->portType(c.fromPort);
        const std::string* toType = to->portType(c.toPort);
        // Both ports must exist and have exactly the connection's type. An ac chain through a
        // meter that has only "i" and "u" fails here, because it has no "in" port.
        if (!fromType || *fromType != c.type || !toType || *toType != c.type) {
            throw FormatError("Unzulässiger Anschluss in " + c.id + ": " + c.fromDevice + "." + c.fromPort +
                              " -> " + c.toDevice + "." + c.toPort + ".");
        }
    }
    // The port check alone would accept an ac line to a battery that was given an ac port, so the
    // rule for DC coupling is tested separately, on either end of each connection.
    if (isBatteryEnabled(model) && isDcCoupledBattery(model)) {
        for (const SingleLineConnection& c : model.connections) {
            requireCondition(!(c.type == "ac" && (c.fromDevice == "G-BAT" || c.toDevice == "G-BAT")),
                             "DC-Batterie darf nicht an AC angeschlossen sein.");
        }
    }
}

}  // namespace vantero
