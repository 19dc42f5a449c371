#pragma once
// The JSON forms of one single-line device and one connection, as the model
// export and the plan files write them.
#include "document/json.hpp"
#include "electrician_plan/single_line_model.hpp"

namespace vantero {

// {id, kind, label, detail, sheet, status, ports (name → line type), data}.
Json deviceToJson(const SingleLineDevice& device);
// {id, from {device, port}, to {device, port}, type}.
Json connectionToJson(const SingleLineConnection& connection);

}  // namespace vantero
