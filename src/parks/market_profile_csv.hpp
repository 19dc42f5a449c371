#pragma once
// The hourly market profile file "Marktprofil-MEZ-<year>.csv": comma
// separated, unquoted, LF line ends, no byte order mark, the header
// "timestamp_cet,price_ct_kwh,export_limit_kw" and 8,760 hours of the
// reference year on the CET-fixed clock (UTC+1 all year).
#include <cstddef>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kMarketCsvMaxBytes = 1048576;

// The hour label of hour h (0 … 8759) of the year: "YYYY-MM-DDTHH:00",
// counted from 1 January 00:00 without daylight-saving time.
std::string marketHourLabel(int year, int hour);

// The file text of a ParkMarketProfile; with template the two value
// fields of every hour stay empty. No line end after the last line.
// Fails (FormatError) without a readable reference year.
std::string writeMarketProfileCsv(const Json& profile, bool asTemplate);

// A deep copy of profile with pricesCt and exportLimitsKw taken from the
// file; profile itself is not changed. The hour labels must follow the
// profile's referenceYear; the copy must pass validateParkMarket. Throws a
// FormatError with the German sentence of the first problem.
Json readMarketProfileCsv(const std::string& text, const Json& profile);

// "Marktprofil-MEZ-<year>.csv".
std::string marketProfileFileName(const Json& profile);

}  // namespace vantero
