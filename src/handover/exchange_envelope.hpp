#pragma once
// The exchange envelope {format, version, payload, sha256} of quote returns
// and report returns, the planning reference that ties them to an export,
// and the field rules shared by every reader and writer.
#include <initializer_list>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kQuoteReturnKind = "quotara.vantero-quote";
inline constexpr const char* kReportReturnKind = "vantero.quotara-report";

// Canonical JSON, and the SHA-256 of it: the payload digest of an envelope.
std::string stableJsonText(const Json& value);
std::string payloadDigest(const Json& payload);

// Checks the envelope and the payload of its kind; returns the payload.
const Json& validateExchangeEnvelope(const Json& envelope, std::string_view kind);
void validateQuoteReturn(const Json& payload);
void validateReportReturn(const Json& payload);
void validatePlanningReference(const Json& reference);

// Field rules, each throwing its pattern with the caller's label.
const std::string& requireExchangeText(const Json& value, const std::string& label, std::size_t maxLength = 240,
                                       bool emptyAllowed = false);
double requireExchangeWholeNumber(const Json& value, const std::string& label, double min = 0,
                                  double max = 1000000000);
void requireSha256Text(const Json& value, const std::string& label);
const Json& requireExchangeObject(const Json& value, const std::string& label);
void requireExactKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& label);
void requireUtcInstant(const Json& value);

}  // namespace vantero
