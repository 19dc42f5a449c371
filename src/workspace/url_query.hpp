#pragma once
// Query text for HTTP addresses: percent-encoding of one component and the
// replacement of an address's query.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantero {

// Every byte but A–Z, a–z, 0–9 and - _ . ! ~ * ' ( ) as %XX (upper-case hex),
// so "EPSG:3857" becomes "EPSG%3A3857" and a UTF-8 letter its bytes.
std::string percentEncodeComponent(std::string_view text);

// The address with its query (and fragment) replaced by name=value pairs,
// both percent-encoded, joined by "&".
std::string withQueryReplaced(std::string_view url, const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace vantero
