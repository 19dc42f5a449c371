#pragma once
// The text form of PVsyst device files (PAN modules, OND inverters): nested
// "key=value" lines whose indentation gives the nesting, read into a flat map
// from slash-joined path to value text. Written for hostile input: sizes are
// checked before anything is split, nothing recurses, repeated paths are
// found through a hash set.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kDeviceFileMaxBytes = 262144;
inline constexpr std::size_t kDeviceFileMaxLines = 5000;

class DeviceFileFields {
public:
    // Paths and values in file order.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    // The value at path, or null.
    const std::string* find(const std::string& path) const;
    // The map as a JSON object in file order.
    Json toJson() const;

    // False when path was already there.
    bool add(std::string path, std::string value);

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

// The byte-level checks that run first: size, then control characters and
// malformed UTF-8 (both mean the binary form).
void checkDeviceFileBytes(std::string_view text);

// Splits the text (byte order mark removed) into its fields, with the
// German sentence of the first broken rule. The text must have passed
// checkDeviceFileBytes.
DeviceFileFields readDeviceFileFields(std::string_view text);

// The number at "PVObject_/" + key: nothing when missing, else a finite
// decimal with a point (blanks around allowed); anything else fails with
// "Ungültige Zahl für <key>: <value>".
std::optional<double> readDeviceNumber(const DeviceFileFields& fields, const std::string& key);
// The same reading rule for one piece of text.
std::optional<double> parseDeviceDecimal(std::string_view text);

}  // namespace vantero
