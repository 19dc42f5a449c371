/*
 * Turns one device or one connection of the single-line model into a JSON object. Both functions
 * reserve the entry list and append members in a fixed order, so the order of the calls decides
 * the order of the entries. Ports and connection ends are nested objects built the same way.
 */
#include "single_line/model_json.hpp"

namespace vantero {

// The forms are built entry by entry: the keys are fixed and distinct, and
// the model export writes one per device on every keystroke of the plan.

Json deviceToJson(const SingleLineDevice& device) {
    // Port names become keys and are appended without looking for an existing one, so they must be
    // distinct within a device.
    Json ports = Json::object();
    JsonEntries& portEntries = objectEntries(ports);
    portEntries.reserve(device.ports.size());
    for (const SingleLinePort& port : device.ports) portEntries.emplace_back(port.name, port.type);
    Json json = Json::object();
    JsonEntries& entries = objectEntries(json);
    // Matches the eight members below. Keep it in step when one is added, or the list may have to
    // grow while being filled.
    entries.reserve(8);
    entries.emplace_back("id", device.id);
    entries.emplace_back("kind", device.kind);
    entries.emplace_back("label", device.label);
    entries.emplace_back("detail", device.detail);
    entries.emplace_back("sheet", device.sheet);
    entries.emplace_back("status", device.status);
    // ports is complete and not used again, so it is moved instead of copied.
    entries.emplace_back("ports", std::move(ports));
    entries.emplace_back("data", device.data);
    return json;
}

namespace {

// Builds one end of a connection. Using it for both from and to keeps their shape identical.
Json end(const std::string& device, const std::string& port) {
    Json json = Json::object();
    JsonEntries& entries = objectEntries(json);
    entries.reserve(2);
    entries.emplace_back("device", device);
    entries.emplace_back("port", port);
    return json;
}

}  // namespace

Json connectionToJson(const SingleLineConnection& connection) {
    Json json = Json::object();
    JsonEntries& entries = objectEntries(json);
    entries.reserve(4);
    entries.emplace_back("id", connection.id);
    entries.emplace_back("from", end(connection.fromDevice, connection.fromPort));
    entries.emplace_back("to", end(connection.toDevice, connection.toPort));
    entries.emplace_back("type", connection.type);
    return json;
}

}  // namespace vantero
