#pragma once
// The import file of the electrical CAD program Leitplan: the single-line
// model export with the plan's open points, within the limits the CAD
// program accepts. Other programs trust this file, and its texts may come
// from imported projects, so every count is checked on the model before
// any text is built, and the file's size while it is written.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"
#include "electrician_plan/single_line_model.hpp"
#include "workspace/background_job.hpp"

namespace vantero {

inline constexpr const char* kLeitplanNeedsPlan = "Elektrikerplan zuerst auswählen.";
inline constexpr const char* kLeitplanTooLarge = "Leitplan unterstützt Importdateien bis 8 MiB.";
inline constexpr const char* kLeitplanTooManyLinks =
    "Leitplan unterstützt höchstens 4000 Verbindungen und 2000 Prüfpunkte je Import.";
inline constexpr std::size_t kLeitplanMaxDevices = 500;
inline constexpr std::size_t kLeitplanMaxConnections = 4000;
inline constexpr std::size_t kLeitplanMaxOpenPoints = 2000;
inline constexpr std::size_t kLeitplanMaxPorts = 64;
inline constexpr std::size_t kLeitplanMaxTextBytes = 1024;
inline constexpr std::size_t kLeitplanMaxFileBytes = 8388608;

// At most 1024 UTF-8 bytes, no control character (below 32 but tab and line
// feed, 127, 128 to 159) and, when required, not blank. Else throws
// "Leitplan: <label> muss gültigen Text mit höchstens 1024 UTF-8-Bytes enthalten.".
void requireLeitplanText(std::string_view value, const std::string& label, bool required = false);

// The file's bytes (UTF-8, no byte order mark, two-space indent) for the
// project's plan; throws a FormatError with the first broken rule. The
// token is checked between devices.
std::string exportLeitplanFile(const Json& project, const CancellationToken* cancel = nullptr);

// The checks and the writing for a built model and the plan's open points
// (each written once, at its first place).
std::string writeLeitplanFile(const SingleLineModel& model, const std::vector<std::string>& openPoints,
                              const CancellationToken* cancel = nullptr);

}  // namespace vantero
