#pragma once
// The tariff CSV: one column headed "ct/kWh" with 24 or 96 day prices or
// 8760 or 35,040 year prices, from 00:00 in local normalised time.
#include <string_view>
#include <vector>

namespace vantero {

inline constexpr const char* kTariffHeaderMessage =
    "Tarif-CSV: eine Spalte mit Kopf ct/kWh; Reihenfolge 00:00 beginnend, lokale normalisierte Zeit ohne 29. "
    "Februar.";
inline constexpr const char* kTariffValueMessage = "Ungültiger Bezugstarif.";
inline constexpr const char* kTariffCountMessage = "24/96 Tageswerte oder 8.760/35.040 Jahreswerte erforderlich.";

// The prices in file order; throws a FormatError with one of the three
// messages above. Prices past the largest allowed count are still read
// (a broken one is refused first) but not kept.
std::vector<double> parseTariffCsv(std::string_view text);

}  // namespace vantero
