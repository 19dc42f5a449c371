#pragma once
// The take-over of returned quote costs into the project: category sums of
// a quote return, the changed project with its active quote and history
// entry, the one-time cost sum shown before and after, and the checks every
// quote return passes before anything reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kQuoteOfOtherProject =
    "Diese Angebotskosten gehören zu einem anderen Vantero-Projekt. Zuerst das ursprüngliche Projekt öffnen und die "
    "Datei dort einlesen.";
inline constexpr const char* kQuoteStorageWithoutBattery =
    "Das Angebot enthält Speicherkosten, die Planung aber keinen Speicher.";
inline constexpr const char* kQuotePhaseComparison =
    "Den Phasenvergleich zuerst als einzelne Angebotsvariante speichern. Ein Angebot kann nur eine technische "
    "Ausführung bepreisen.";
inline constexpr const char* kQuotePriceBasisMissing = "Netto- oder Bruttopreisbasis wählen.";
inline constexpr const char* kFurtherCostsRefused = "Weitere Kosten als positiven Betrag oder 0 eingeben.";
inline constexpr const char* kExchangeFileTooLarge = "Austauschdatei ist zu groß.";
// Bytes of a quote return file, checked before it is parsed: the cap of the
// other JSON pickers. The 512,000 bytes of a quote return count its compact
// form and are the envelope check's, so an indented file is not refused here.
inline constexpr std::size_t kQuoteReturnFileMaxBytes = 8388608;

// The text of a quote return file, size-capped, parsed and checked as
// outside JSON; the envelope check comes after (checkQuoteReturn).
Json readQuoteReturnFile(std::string_view bytes);
// checkImportedJson, the envelope of kind "quotara.vantero-quote", and its
// planning reference naming projectId. Returns the payload.
const Json& checkQuoteReturn(const Json& envelope, std::string_view projectId);

// {pv, battery, other, excluded}: cents of the lines' netCents ("net") or
// grossCents ("gross").
Json sumQuoteCostsByCategory(const Json& envelope, std::string_view priceBasis);

// A changed copy with the quote's costs as the one-time investment and the
// quote active; the input stays as it is. furtherCents: the costs outside
// the offer, a whole number of cents.
Json applyQuoteCosts(const Json& project, std::string_view projectId, const Json& envelope, const Json& furtherCents,
                     std::string_view priceBasis);

// invest + investBattery + investOther + park extras + GGV set-up (when
// on) + optimizer total (when enabled), in €.
double sumOneTimeCosts(const Json& project);

// The further-costs field: "," read as ".", then whole cents rounded half
// away from zero. Throws kFurtherCostsRefused for anything else than a
// finite amount of at least 0 (so "1.234,56" is refused).
std::int64_t parseFurtherCostsCents(std::string_view text);
// The active quote's additionalCents ÷ 100 as the field shows it, with a
// decimal comma: "1234,5"; "0" without one.
std::string initialFurtherCostsText(const Json& project);

// "<number|Angebotsentwurf> · Stand <revision>" of an offer or a quote summary.
std::string offerStandText(const Json& offer);
// The two lines of an option of "Angebot für diese Planung":
// "<number|Angebotsentwurf> · Stand <revision>\n<companyName> · <amount> € brutto".
std::string quoteOptionText(const Json& summary);

}  // namespace vantero
