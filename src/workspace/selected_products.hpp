#pragma once
// The tie between an adopted electrical selection and the catalog: the
// chosen products must still be the catalog's own.
#include "document/json.hpp"

namespace vantero {

// Throws a FormatError unless the module and then the inverter are still
// in catalog.products with the same electrical data, certificate record,
// product fingerprint and release.
void requireUnchangedProducts(const Json& catalog, const Json& module, const Json& inverter);

}  // namespace vantero
