#pragma once
// The start link "quotara?server=…&quote=…&project=…" with which Quotara
// opens the program for one quote, the program-wide memory of the start
// address and of the quote handled last, and whether the link's server is
// another address than the one the user connected to before.
#include <optional>
#include <string>
#include <string_view>

namespace vantero {

struct QuotaraLink {
    // The https base address in its text form (parseApiBaseAddress).
    std::string server;
    // 1 to 200 characters each.
    std::string quote;
    std::string project;
};

// None unless the text is "quotara?" with a readable query of at most the
// three parameters, an https server without user information, query or
// fragment, and a quote and a project of 1 to 200 characters.
std::optional<QuotaraLink> parseQuotaraLink(std::string_view address);

// For the program run: the start address given as its argument and the
// quote of the start link handled last. Main thread only.
struct QuotaraStartLinks {
    std::string startAddress;
    std::optional<std::string> lastHandledQuote;
};
QuotaraStartLinks& quotaraStartLinks();

// The link to follow now for the open project, remembered as handled; none
// without a link, for another project, or for the quote handled last.
std::optional<QuotaraLink> takeQuotaraStartLink(QuotaraStartLinks& links, std::string_view openProjectId);

// True when the link's server is not the stored quotara.url (also when none
// or an unreadable one is stored): the user must confirm it first.
bool quotaraLinkNeedsTrust(const QuotaraLink& link, const std::optional<std::string>& storedUrl);
// "host[:port]" of an https address text.
std::string addressHost(std::string_view address);

}  // namespace vantero
