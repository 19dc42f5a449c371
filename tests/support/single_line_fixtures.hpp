#pragma once
// Projects for the single-line model tests and benchmarks, and compact
// text forms of a model's devices and connections for comparisons.
#include <string>
#include <vector>

#include "design/electrical_inputs.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/single_line_model.hpp"

namespace vantero::single_line_fixtures {

// A rooftop project whose plan has the given single-line settings.
inline Json planProject(const Json& singleLine = Json::object(), const Json& planFields = Json::object()) {
    Json design = defaultElectricalDesign();
    design["enabled"] = true;
    for (const auto& [key, value] : planFields.items()) design[key] = value;
    design["singleLine"] = singleLine;
    return Json::object({{"system", Json::object({{"inverterKw", 0.0}})}, {"electricalDesign", design}});
}

// One adopted string of the given unit (zero-based device) and length.
inline Json adoptedString(const std::string& id, int device, int length, int tracker = 0) {
    return Json::object({{"id", id}, {"device", device}, {"tracker", tracker}, {"length", length}});
}

// The project with an adopted, current design of units equal inverters.
// Set it last: the fingerprint covers the other electrical inputs.
inline Json withAdoptedDesign(Json project, int units, const Json& strings, const std::string& inverter = "WR 10K") {
    project["system"]["inverterKw"] = 10.0 * units;
    Json selected = Json::object({{"units", units},
                                  {"acKw", 10.0 * units},
                                  {"inverter", Json::object({{"name", inverter}})},
                                  {"strings", strings}});
    project["electrical"] = Json::object({{"fingerprint", serializeElectricalInputs(project)}, {"selected", selected}});
    return project;
}

// "id kind sheet status · label · detail" per device, in device order.
inline std::vector<std::string> deviceLines(const SingleLineModel& model) {
    std::vector<std::string> lines;
    for (const SingleLineDevice& d : model.devices) {
        lines.push_back(d.id + " " + d.kind + " " + d.sheet + " " + d.status + " · " + d.label + " · " + d.detail);
    }
    return lines;
}

inline std::vector<std::string> deviceIds(const SingleLineModel& model) {
    std::vector<std::string> ids;
    for (const SingleLineDevice& d : model.devices) ids.push_back(d.id);
    return ids;
}

// "W1 X-NETZ.out>F-0.in ac" per connection, in connection order.
inline std::vector<std::string> connectionLines(const SingleLineModel& model) {
    std::vector<std::string> lines;
    for (const SingleLineConnection& c : model.connections) {
        lines.push_back(c.id + " " + c.fromDevice + "." + c.fromPort + ">" + c.toDevice + "." + c.toPort + " " + c.type);
    }
    return lines;
}

// The connections touching a device, in order.
inline std::vector<std::string> connectionsOf(const SingleLineModel& model, const std::string& id) {
    std::vector<std::string> lines;
    for (const SingleLineConnection& c : model.connections) {
        if (c.fromDevice == id || c.toDevice == id) {
            lines.push_back(c.id + " " + c.fromDevice + "." + c.fromPort + ">" + c.toDevice + "." + c.toPort + " " +
                            c.type);
        }
    }
    return lines;
}

}  // namespace vantero::single_line_fixtures
