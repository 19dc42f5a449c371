// The start link of Quotara and the decisions taken on it.
#include "handover/quotara_link.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

// The server is percent-encoded and ends in a slash, the quote contains an encoded blank. The
// tests below rely on both being normalised.
const std::string kOk = "quotara?server=https%3A%2F%2Fangebote.example.de%2Fq%2F&quote=Q%2017&project=p-17";

TEST(QuotaraLink, Parsing) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    // Each refused row departs from a valid link in one respect. The two long quotes mark the
    // limit: 200 characters pass, 201 do not. The query and fragment rows hide their sign behind
    // an escape, so the server has to be checked after decoding.
    const Case cases[] = {
        {"complete", kOk, true},
        {"plain server, plus as blank", "quotara?server=https://q.example.de&quote=a+b&project=p", true},
        {"other prefix", "https://q.example.de?quote=a&project=p", false},
        {"extra parameter", kOk + "&next=1", false},
        {"http", "quotara?server=http://q.example.de&quote=a&project=p", false},
        {"user information", "quotara?server=https://eve@q.example.de&quote=a&project=p", false},
        {"query in server", "quotara?server=https://q.example.de/%3Fa%3D1&quote=a&project=p", false},
        {"fragment in server", "quotara?server=https://q.example.de/%23x&quote=a&project=p", false},
        {"no server", "quotara?quote=a&project=p", false},
        {"empty quote", "quotara?server=https://q.example.de&quote=&project=p", false},
        {"no project", "quotara?server=https://q.example.de&quote=a", false},
        {"200-character quote", "quotara?server=https://q.example.de&project=p&quote=" + std::string(200, 'q'), true},
        {"201-character quote", "quotara?server=https://q.example.de&project=p&quote=" + std::string(201, 'q'), false},
        {"broken escape", "quotara?server=https://q.example.de&quote=a%2&project=p", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parseQuotaraLink(c.text).has_value(), c.parses) << c.name;
    const auto link = parseQuotaraLink(kOk);
    // Stops the test here if there is no link, since the next lines dereference it.
    ASSERT_TRUE(link);
    // The address is decoded and its trailing slash removed: ".../q/" becomes ".../q".
    EXPECT_EQ(link->server, "https://angebote.example.de/q");
    EXPECT_EQ(link->quote, "Q 17");
    EXPECT_EQ(link->project, "p-17");
    EXPECT_EQ(addressHost(link->server), "angebote.example.de");
    // A port belongs to the host shown, the path does not.
    EXPECT_EQ(addressHost("https://127.0.0.1:8443/q"), "127.0.0.1:8443");
}

// The steps share one state object and depend on their order: each call sees the quote remembered
// by the earlier ones.
TEST(QuotaraLink, FollowedOncePerRunForTheOpenProject) {
    QuotaraStartLinks links;
    links.startAddress = kOk;
    EXPECT_FALSE(takeQuotaraStartLink(links, "p-18"));
    // A link for another project is not used up, so it can still be followed once its own project
    // is open.
    EXPECT_FALSE(links.lastHandledQuote);
    ASSERT_TRUE(takeQuotaraStartLink(links, "p-17"));
    EXPECT_EQ(links.lastHandledQuote, "Q 17");
    // Same address and same project as before, but the quote has already been handled.
    EXPECT_FALSE(takeQuotaraStartLink(links, "p-17"));
    // A different quote makes the link count as new. The blank stands here unescaped and is
    // accepted.
    links.startAddress = "quotara?server=https://q.example.de&quote=Q 18&project=p-17";
    EXPECT_TRUE(takeQuotaraStartLink(links, "p-17"));
    links.startAddress = "";
    EXPECT_FALSE(takeQuotaraStartLink(links, "p-17"));
}

TEST(QuotaraLink, ForeignServerNeedsTrust) {
    const QuotaraLink link = *parseQuotaraLink(kOk);
    struct Case {
        // Empty when no server has been stored, which calls for trust just like a foreign one.
        std::optional<std::string> stored;
        bool needsTrust;
    };
    // Blanks around the stored address and a trailing slash make no difference, but the path does:
    // the same host without "/q" needs trust again. A stored text that is no address never
    // matches.
    const Case cases[] = {
        {std::nullopt, true},
        {"https://angebote.example.de/q", false},
        {" https://angebote.example.de/q/ ", false},
        {"https://angebote.example.de", true},
        {"https://quotara.example.de/q", true},
        {"kaputt", true},
    };
    for (const Case& c : cases) EXPECT_EQ(quotaraLinkNeedsTrust(link, c.stored), c.needsTrust) << c.stored.value_or("-");
}

}  // namespace
}  // namespace vantero
