#pragma once
// The program update proof (".vtupdate"): a payload signed with the
// publisher's Ed25519 key naming a program package by size and SHA-256.
// The program never installs itself; it only checks proof and package and
// makes a safety backup before the user replaces the program folder.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "workspace/backups.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr std::size_t kUpdateProofMaxChars = 262144;
inline constexpr const char* kUpdateProofFormat = "vantero.program-update";
inline constexpr const char* kUpdatePayloadPurpose = "vantero.program-update/v1";

// What the checks compare against: the running build, unless a test says
// otherwise.
struct ProgramUpdateContext {
    std::string publisherKey;  // Base64 of the 32-byte Ed25519 public key
    std::string applicationVersion;
    std::string productName;
    std::vector<std::string> productFamily;
    std::string platform;      // "windows", "macos" or "linux"
    std::string architecture;  // "x64" or "arm64"
    int databaseVersion = kProjectStoreVersion;
    // The online check: listing at <base>latest.json, packages at
    // <base><platform>-<architecture>/<fileName>.
    std::string updateBaseUrl;
    std::string listingFormat;
    std::string packagePrefix;
};

// The build's own values (publisher key, version, product, platform).
ProgramUpdateContext builtInProgramUpdateContext();

// major, minor, patch, build of "x.y.z+b", each 0 to 1,000,000.
std::array<std::int64_t, 4> parseProgramVersion(const std::string& version);
int compareProgramVersions(const std::string& a, const std::string& b);

void validateProgramUpdatePayload(const Json& payload, const ProgramUpdateContext& context);

// A copy of the verified payload.
Json verifyProgramUpdateProof(const std::string& text, bool requireNewer, const ProgramUpdateContext& context);
Json verifyProgramUpdateProof(const std::string& text, bool requireNewer = true);

// The package file has the payload's size and SHA-256.
void verifyProgramPackage(const Json& payload, const std::filesystem::path& package,
                          const ProgramUpdateContext& context);

// The package check of the update screen: the package first; only when it
// passes the open project is saved and the "vor-programmupdate" backup made.
BackupOutcome confirmProgramPackage(const Json& payload, const std::filesystem::path& package,
                                    const ProgramUpdateContext& context, const std::function<void()>& saveProjectNow,
                                    const ProjectStore& store, const std::filesystem::path& backupFolder);

// "Paket unverändert und passend. Sicherung erstellt: <backup file>".
std::string packageCheckedStatus(const std::filesystem::path& backupFile);

}  // namespace vantero
