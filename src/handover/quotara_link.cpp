/*
 * Reads the start link into server, quote and project, and decides whether it should be followed
 * now. Parsing is all or nothing: an unknown parameter, a broken escape or an unusable server
 * gives no link at all. Taking a link also depends on the open project and on the quote handled
 * last, which the shared start state remembers.
 */
#include "handover/quotara_link.hpp"

#include <map>

#include "document/json.hpp"
#include "handover/json_api_client.hpp"

namespace vantero {
namespace {

constexpr std::string_view kLinkPrefix = "quotara?";
constexpr std::size_t kLinkFieldMax = 200;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoded with "+" as a blank; none for a broken escape.
std::optional<std::string> decodeQueryPart(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign. An escape cut off at the end, such as
            // "%2", leaves a digit at -1 and makes the whole part unreadable.
            const int high = i + 1 < part.size() ? hexValue(part[i + 1]) : -1;
            const int low = i + 2 < part.size() ? hexValue(part[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool validField(const std::string& text) {
    return !text.empty() && utf16Length(text) <= kLinkFieldMax;
}

}  // namespace

std::optional<QuotaraLink> parseQuotaraLink(std::string_view address) {
    if (!address.starts_with(kLinkPrefix)) return std::nullopt;
    std::string_view query = address.substr(kLinkPrefix.size());
    std::map<std::string, std::string> values;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Empty pairs, as in "a=1&&b=2" or after a trailing "&", are skipped and are no error.
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        const auto name = decodeQueryPart(pair.substr(0, eq));
        const auto value = decodeQueryPart(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value) return std::nullopt;
        if (*name != "server" && *name != "quote" && *name != "project") return std::nullopt;
        // If a parameter is repeated, its last value counts.
        values[*name] = *value;
    }
    QuotaraLink link;
    try {
        // A parameter that was not given reads as empty text here; quote and project are refused
        // for that by validField below.
        link.server = parseApiBaseAddress(values["server"]).text();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    link.quote = values["quote"];
    link.project = values["project"];
    if (!validField(link.quote) || !validField(link.project)) return std::nullopt;
    return link;
}

QuotaraStartLinks& quotaraStartLinks() {
    static QuotaraStartLinks links;
    return links;
}

std::optional<QuotaraLink> takeQuotaraStartLink(QuotaraStartLinks& links, std::string_view openProjectId) {
    std::optional<QuotaraLink> link = parseQuotaraLink(links.startAddress);
    // A link for another project returns before anything is remembered, so it can still be taken
    // once its own project is open.
    if (!link || link->project != openProjectId) return std::nullopt;
    if (links.lastHandledQuote == link->quote) return std::nullopt;
    links.lastHandledQuote = link->quote;
    return link;
}

bool quotaraLinkNeedsTrust(const QuotaraLink& link, const std::optional<std::string>& storedUrl) {
    if (!storedUrl) return true;
    try {
        // Both sides are compared in the text form of parseApiBaseAddress, so spellings it reduces
        // to the same text count as the same server.
        return parseApiBaseAddress(*storedUrl).text() != link.server;
    } catch (const std::exception&) {
        return true;
    }
}

std::string addressHost(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (address.starts_with(scheme)) address.remove_prefix(scheme.size());
    return std::string(address.substr(0, address.find('/')));
}

}  // namespace vantero
