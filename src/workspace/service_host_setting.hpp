#pragma once
// The address of an outside service: a built-in default that a setting may
// replace (tests point it at 127.0.0.1).
#include <string>

namespace vantero {

class ProjectStore;

// The setting's value without trailing "/" when it is an http(s) address
// without query, fragment or blanks; otherwise the fallback.
std::string readServiceHost(const ProjectStore& store, const char* key, std::string fallback);

}  // namespace vantero
