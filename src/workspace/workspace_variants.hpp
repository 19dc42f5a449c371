#pragma once
// Variants: separate stored projects of one project group.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kDefaultVariantName = "Ausgangsplanung";
inline constexpr const char* kTooManyVariants = "Höchstens acht Varianten je Projektgruppe.";
inline constexpr const char* kVariantNameTaken = "Variantenname bereits vorhanden.";
inline constexpr const char* kStoragePackagePrice =
    "Bei einem Speicher-Paketpreis eine eigene Variante mit separatem Wechselrichter und dessen tatsächlichem "
    "Preis anlegen. Der Speicherpreis lässt sich nicht automatisch abziehen.";

// variant.groupId of the project, else the given id.
std::string variantGroupId(const Json& project, const std::string& id);
// variant.name, else "Ausgangsplanung".
std::string projectVariantName(const Json& project);

// A variant copy of a document in the group under the trimmed name; the
// storage-free copy drops the battery and its positions.
Json deriveVariant(const Json& project, const std::string& groupId, const std::string& name,
                   bool withoutStorage = false);

}  // namespace vantero
