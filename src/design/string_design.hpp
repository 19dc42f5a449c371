#pragma once
// The string and inverter design search: for one module article every
// catalog inverter is tried, with the number of identical devices and the
// strings on their MPP trackers that use every module of the adopted
// layout within all device, tracker and module limits.
#include "document/json.hpp"

namespace vantero {

// The design result {version, fingerprint, module, options, groups, kwp,
// matches, conditionalMatches, rejected}. products is the catalog's article
// list; catalog the catalog in memory for the storage check, or null. A
// failed pre-check throws a FormatError; whatever fails for one inverter
// becomes its rejection. Never changes the project.
Json designStringsAndInverters(const Json& project, const Json& module, const Json& products, const Json& options,
                               const Json& catalog);

}  // namespace vantero
