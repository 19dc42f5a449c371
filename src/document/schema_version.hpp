#pragma once
// The format version rule: the version a project document needs follows from
// the features it holds.
#include "document/json.hpp"

namespace vantero {

inline constexpr int kLatestSchemaVersion = 29;

// Raises schemaVersion (never lowers it) to the highest minimum of the
// features present. Throws std::runtime_error (not a FormatError) when a
// tested place has the wrong shape.
void raiseSchemaVersion(Json& project);
// The highest minimum format version the features of project need (0: none).
int requiredSchemaVersion(const Json& project);

bool isGroundProject(const Json& project);
bool usesModuleTables(const Json& project);
bool roofHasTable(const Json& roof);
bool usesPvResponse(const Json& project);
bool usesSeparateDcLimits(const Json& project);

}  // namespace vantero
