/*
 * Reads a service address from the settings and returns the fallback when it is absent or not a
 * plain http(s) address.
 */
#include "workspace/service_host_setting.hpp"

#include <optional>

#include "workspace/project_store.hpp"

namespace vantero {
namespace {

bool isHttpAddress(const std::string& text) {
    return (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) &&
           text.find_first_of(" \r\n\t?#") == std::string::npos;
}

}  // namespace

std::string readServiceHost(const ProjectStore& store, const char* key, std::string fallback) {
    std::optional<std::string> value = readSetting(store, key);
    if (!value) return fallback;
    while (!value->empty() && value->back() == '/') value->pop_back();
    return isHttpAddress(*value) ? *value : fallback;
}

}  // namespace vantero
