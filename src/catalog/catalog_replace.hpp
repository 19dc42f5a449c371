#pragma once
// The unsigned catalog file that replaces the whole catalog: every release
// it holds becomes an unreviewed draft and its rules are dropped.
#include "document/json.hpp"
#include "workspace/project_store.hpp"

namespace vantero {

inline constexpr const char* kUnsignedImportReason = "Unsignierter Katalogimport – Datenprüfung offen";

// The document as the replacement stores it: releases as drafts, no rules.
Json asUnsignedReplacement(const Json& catalogDocument);

// Products, priceBasis and compatibilityRules in one transaction; the old
// catalog stays on any error.
void replaceCatalog(const ProjectStore& store, const Json& catalogDocument);

}  // namespace vantero
