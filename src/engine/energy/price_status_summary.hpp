#pragma once
// The price status as the screens and the result snapshot show it.
#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kPricesOpenMessage =
    "Anlagenpreise unvollständig oder noch nicht bestätigt. Unter Anlage & Verbrauch die vollständigen Preise "
    "einschließlich Speicher, Montage, Elektroarbeiten und Nebenkosten erfassen und bestätigen. Bis dahin werden "
    "nur Energieergebnisse angezeigt.";

// {complete, label "Preise vollständig bestätigt" | "Preise offen", missing, message}.
Json describePriceStatus(const Json& project);

}  // namespace vantero
