#pragma once
// Product packages: named lists of catalog articles with quantities, the
// ready-made ones of assets/system_packages.json (ids "starter:…") and the
// company's own ones in the setting catalog.packages.
#include <string>
#include <vector>

#include "catalog/catalog_positions.hpp"
#include "document/json.hpp"

namespace vantero {

class ProjectStore;

inline constexpr int kMaxOwnPackages = 100;
inline constexpr const char* kOwnPackagesSetting = "catalog.packages";

// A package list from JSON text; anything but a list is refused.
Json readPackageList(const std::string& text, const std::string& what);

// The own packages of the store (a missing setting gives none).
Json loadOwnPackages(const ProjectStore& store);

// {id, name (trimmed), items [{productId, quantity}]}; refuses a name
// outside 1–120 characters, 0 or more than 100 positions and a quantity
// outside 0.001–100,000.
Json buildOwnPackage(const std::string& id, const std::string& name, const Json& positions);

// Appends a new own package (at most 100) and writes the setting.
void saveOwnPackage(const ProjectStore& store, const std::string& id, const std::string& name,
                    const Json& positions);
void deleteOwnPackage(const ProjectStore& store, const std::string& id);

// Each entry as a copy of its catalog article with the entry's quantity,
// or {id, name: productId, missing true, quantity} when the article is gone.
Json resolvePackageItems(const Json& package, const Json& catalog);

// The open check points of resolved positions, in German.
std::vector<std::string> listPackageCheckPoints(const Json& resolved, const Json& catalog);

// Every article present, no open price and no blocked release. An article
// without release record is addable; its missing central release stands
// among the check points.
bool isPackageAddable(const Json& resolved);

bool isReadyMadePackage(const Json& package);

// Appends resolved positions after the 100-position and basis checks; the
// basis becomes the catalog's. Changes nothing on a refusal.
void appendPackagePositions(ProjectPositions& positions, const Json& resolved, const std::string& catalogBasis);

}  // namespace vantero
