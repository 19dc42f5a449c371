#pragma once
// The texts of the string design screen built from a design result, a
// proposal or the adopted record: tile titles, the strings table cells,
// the module data hint, the rule facts of the battery card, and the check
// whether a roof face can be sketched at all. Numbers in de_DE notation.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "catalog/product_edit_rules.hpp"
#include "document/json.hpp"

namespace vantero {

inline constexpr int kShownProposalTiles = 8;
inline constexpr int kShownRejections = 200;

// The seven cells of one string record: "String", "Fläche", "Module",
// "Modulfolge", "Voc kalt", "MPP heiß / kalt", "Isc / Imp". Voltages and
// currents with one decimal; a cell whose values are all missing or not
// finite reads "–", a single missing value of a pair "–" in its place.
using StringsTableRow = std::array<std::string, 7>;
const std::array<const char*, 7>& stringsTableHeaders();
StringsTableRow stringsTableRow(const Json& stringRecord);
std::vector<StringsTableRow> stringsTableRows(const Json& proposal);

// "<units> × <inverter name>".
std::string proposalTitle(const Json& proposal);
// "<acKw> kW AC · <n> Strings · DC/AC <dcAcRatio>", two decimals each.
std::string proposalSubtitle(const Json& proposal);
// "<acKw> kW AC · <kwp> kWp PV · <n> Strings" of the adopted record.
std::string adoptedProposalLine(const Json& electrical);
// The texts of a proposal's warnings (none for a missing list).
std::vector<std::string> proposalWarnings(const Json& proposal);
// "<n> Geräte ausgeschlossen; angezeigt werden bis zu 200 Gründe."
std::string rejectionCountText(std::size_t count);

// The hint under the module choice, or nothing when the article is released
// and complete.
std::optional<std::string> moduleDataHint(const Json& article);

// Offered where a proposal is refused for an open product review: a local
// review can never release a catalog article, an own article needs none.
inline constexpr const char* kOwnProductOffer =
    "Ein freigegebenes Produkt stammt aus einem signierten Katalog-Update oder ist ein eigenes Produkt.";
inline constexpr const char* kOwnProductButton = kOwnProductAction;
// True when the release check refuses the article for its open review.
bool awaitsProductReview(const Json& article);

// The rule facts of the battery card, one line each.
std::string batteryRuleFacts(const Json& rule);

// What the battery card says below the evaluation: that a battery chosen
// there is not planned yet, and where planning it is set; for a pair
// without a rule it can pass, where rules come from and how the plan goes
// on. Empty when there is nothing to say.
std::string batteryCardGuidance(const Json& project, const Json& evaluation, bool batteryChosen);

// True when the face has a polygon whose u and v extents are finite and
// above zero: only then is there a scale to draw it at.
bool canSketchSurface(const Json& surface);

}  // namespace vantero
