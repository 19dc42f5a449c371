#pragma once
// The builders both single-line derivations share: busbars, protection
// points whose kind comes from free text, coupling switches, relays, trip
// lines, the main meter block and the backup-power (EPS) branch.
#include <string>
#include <string_view>

#include "document/figure_text.hpp"
#include "document/json.hpp"
#include "electrician_plan/single_line_model.hpp"

namespace vantero {

// A text whose trimmed form is not blank, unchanged; "offen" otherwise.
std::string textOrOpen(const Json& value);
// The open text of a plan text of the settings (trimmedTextOrOpen).
std::string planTextOrOpen(const SingleLineModel& model, std::string_view key);
// A number as the document holds it (integers as digits, reals in their
// shortest form with a decimal point), a text as it stands, else "offen".
std::string storedValueText(const Json& value);
// A stored figure as a person reads it: a number as a figure of its kind
// without the unit ("60,00", "1.000"), a text as it stands, else "offen".
std::string storedFigureText(const Json& value, Figure kind);

// An explicit symbol ("fuse", "breaker", "switch") wins; "auto" (or no
// symbol) reads the plan text: breaker words first, then fuse words, then
// switch words, and "fuse" when none matches.
std::string resolveProtectionKind(const Json& symbol, const Json& planText);

// Ports of the common device shapes.
SingleLinePorts busPorts();
SingleLinePorts relayPorts();
// in ac, out ac, trip trip: switching devices a relay can trip.
SingleLinePorts trippablePorts();

// A "bus" with an empty detail and ports in, out and sense.
SingleLineDevice& addBusbar(SingleLineModel& model, std::string id, std::string label, std::string sheet);
// The protection point of a plan text: its kind from the symbol under
// key + "Type" and the text under key; "F-" + suffix for a fuse, else
// "Q-" + suffix. Returns the designation.
std::string addProtectionDevice(SingleLineModel& model, std::string_view suffix, std::string_view planTextKey,
                                std::string label, std::string sheet, std::string_view lineType = "ac");
// A breaker "Kuppelschalter" rated by couplingRating, with a trip port.
SingleLineDevice& addCouplingSwitch(SingleLineModel& model, std::string id, std::string sheet);
SingleLineDevice& addRelay(SingleLineModel& model, std::string id, std::string label, std::string detail,
                           std::string sheet);
// A trip line from the relay to every "Q-K…" device, in device order.
void addTripLinesToCouplingSwitches(SingleLineModel& model, const std::string& relayId);
// The main meter "Z0" between upstream and downstream on the sheet, as the
// main meter mode and the metering place ask (transformer-rated or direct).
void addMainMeterBlock(SingleLineModel& model, const std::string& upstream, const std::string& downstream,
                       const std::string& sheet, bool transformerRated);
// The EPS outlet of the backup inverter on sheet "ES1", dedicated or
// through the interlocked grid–0–backup switch fed from "X-AC".
void addBackupBranch(SingleLineModel& model);

}  // namespace vantero
