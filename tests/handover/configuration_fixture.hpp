#pragma once
// Rows of a storage comparison and a quick stand-in for the preparation of
// one configuration, shared by the configuration export tests.
#include <functional>
#include <memory>
#include <string>

#include "document/json.hpp"
#include "handover/configuration_export.hpp"
#include "workspace/worker_gate.hpp"

namespace vantero::test {

// Every row with its own id and a project of the given storage.
inline Json storageRow(const Json& project, const std::string& id, bool enabled, Json usableKwh) {
    Json copy = project;
    copy["battery"]["enabled"] = enabled;
    copy["battery"]["usableKwh"] = std::move(usableKwh);
    return Json{{"id", id}, {"name", "Speicher " + id}, {"project", copy}};
}

// Stands in for calculation, data sheets and planning: reports the first
// step, waits at the gate when there is one, then passes the checks.
inline ConfigurationPreparationTask quickPreparation(std::shared_ptr<test::Gate> gate = nullptr) {
    return [gate](const ConfigurationWorkerInput&, const Json& configuration,
                  const std::function<void(const std::string&)>& progress, const CancelCheck& cancel) {
        progress(kPlanningStep);
        if (gate) gate->wait();
        cancel();
        progress("");
        Json entry = configuration;
        entry["result"] = Json{{"project", configuration["project"]}};
        entry["prepared"] = Json{{"materials", {{"summary", {{"positions", 3}}}}}, {"sheets", Json::array()}};
        return entry;
    };
}

}  // namespace vantero::test
