#include "single_line/model_json.hpp"

namespace vantero {

Json deviceToJson(const SingleLineDevice& device) {
    Json ports = Json::object();
    JsonEntries& entries = objectEntries(ports);
    entries.reserve(device.ports.size());
    // Port names are distinct within a device, so they are appended unsearched.
    for (const SingleLinePort& port : device.ports) entries.emplace_back(port.name, port.type);
    return Json::object({{"id", device.id},
                         {"kind", device.kind},
                         {"label", device.label},
                         {"detail", device.detail},
                         {"sheet", device.sheet},
                         {"status", device.status},
                         {"ports", std::move(ports)},
                         {"data", device.data}});
}

Json connectionToJson(const SingleLineConnection& connection) {
    return Json::object({{"id", connection.id},
                         {"from", Json::object({{"device", connection.fromDevice}, {"port", connection.fromPort}})},
                         {"to", Json::object({{"device", connection.toDevice}, {"port", connection.toPort}})},
                         {"type", connection.type}});
}

}  // namespace vantero
