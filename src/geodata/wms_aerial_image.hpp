#pragma once
// One WMS aerial image of a site plan (1600 × 1020 px JPEG) for the reports
// handed to the quoting tool. Blocks while it fetches: run it off the main
// thread.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr std::size_t kWmsAerialImageMaxBytes = 4000000;
inline constexpr int kWmsAerialImageWidthPx = 1600;
inline constexpr int kWmsAerialImageHeightPx = 1020;

// The GetMap address: the entry's url with its query replaced by the WMS
// 1.1.1 parameters for bbox (EPSG:3857 metres: min east, min north, max
// east, max north).
std::string wmsAerialImageUrl(const Json& mapSource, const Json& bbox);

// sitePlan: {aerial, bbox, …}; mapSource: an entry of the map source list.
// A plan with an `aerial` entry comes back unchanged without a request.
// Otherwise a copy with `image` (the JPEG bytes as received, a binary value)
// and `source` (notice and fetch date). Throws a FormatError with the
// German sentence, or the HttpError of the transfer.
Json fetchWmsAerialImage(const Json& sitePlan, const Json& mapSource);

}  // namespace vantero
