#pragma once
// The installer's company profile: eight texts written as `installer` into
// every project and document.
#include "document/json.hpp"

namespace vantero {

// The normalised profile (exactly name, contact, phone, email, web, street,
// city, logo; texts trimmed, logo unchanged) or a FormatError.
Json validateCompanyProfile(const Json& value);

}  // namespace vantero
