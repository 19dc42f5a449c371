#pragma once
// The signed program update proof: its check against the publisher key,
// the check of the package file it names, and the online look-up of the
// newest release.
#include <filesystem>
#include <string>

#include "document/json.hpp"

namespace vantero {

// A copy of the verified payload; requireNewer refuses the installed
// version or an older one.
Json verifyProgramUpdateProof(const std::string& text, bool requireNewer = true);
// The file must have the payload's size and SHA-256.
void verifyProgramPackage(const Json& payload, const std::filesystem::path& file);
// The verified payload of the newest release with downloadUrl, manifestUrl
// and newer.
Json checkOnlineForUpdate();

}  // namespace vantero
