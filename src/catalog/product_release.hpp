#pragma once
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// The reason for a draft release, whatever the draft's own reason says.
inline constexpr const char* kProductReviewOpen = "Produktprüfung offen.";

// Whether an article may be used in a proposal: nothing when it may, else
// the German reason. Broken records become reasons; only errors that are no
// FormatError pass on. Dates are judged against activeClock().
std::optional<std::string> checkProductRelease(const Json& article, bool requireCentralRelease = false,
                                               bool checkRegister = true);

// Whether a ZEREZ register record backs a proposal now: valid, eligible,
// fetched within the last 30 days and inside its validity period.
std::optional<std::string> checkZerezCertificate(const Json& registry);

}  // namespace vantero
