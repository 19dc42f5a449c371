#pragma once
// Whether the mounting-system supplier's return still fits the planning:
// the plan state it was matched to and the evidence files it brought.
#include <string>

#include "document/json.hpp"

namespace vantero {

// SHA-256 of {planner without roof results, electrical.module}.
std::string mountingFingerprint(const Json& project);
// The applied fingerprint is the current one and every evidence document
// has exactly one matching attachment (same id and SHA-256) in the handoff.
bool isMountingExchangeCurrent(const Json& project);
// The German status line of the mounting exchange.
std::string mountingExchangeStatusText(const Json& project);

}  // namespace vantero
