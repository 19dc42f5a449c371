#include "geodata/answer_text.hpp"

#include <gtest/gtest.h>

#include "document/json.hpp"

namespace vantero {
namespace {

constexpr const char* kUnreadable = "nicht lesbar";

TEST(AnswerText, DecodesByTheCharsetOfTheContentType) {
    struct Case {
        const char* name;
        std::string body;
        const char* contentType;
        const char* text;  // nullptr: unreadable
    };
    const std::string utf8 = "K\xC3\xB6ln";
    const std::string latin1 = "K\xF6ln";
    const Case cases[] = {
        {"JSON without charset is UTF-8", utf8, "application/json", "K\xC3\xB6ln"},
        {"geo+json without charset is UTF-8", utf8, "application/geo+json", "K\xC3\xB6ln"},
        {"UTF-8 named, quoted, upper case", utf8, "text/plain; Charset=\"UTF-8\"", "K\xC3\xB6ln"},
        {"other text without charset is Latin-1", latin1, "text/plain", "K\xC3\xB6ln"},
        {"no content type is Latin-1", latin1, "", "K\xC3\xB6ln"},
        {"JSON with broken UTF-8", latin1, "application/json", nullptr},
        {"named UTF-8 with broken bytes", latin1, "text/html; charset=utf-8", nullptr},
        {"another charset", latin1, "application/json; charset=iso-8859-1", nullptr},
        {"another charset on text", utf8, "text/plain;charset=windows-1252", nullptr},
    };
    for (const Case& c : cases) {
        if (c.text) {
            EXPECT_EQ(decodeAnswerText(c.body, c.contentType, kUnreadable), c.text) << c.name;
        } else {
            EXPECT_THROW(decodeAnswerText(c.body, c.contentType, kUnreadable), FormatError) << c.name;
        }
    }
}

TEST(AnswerText, ReadsTheCharsetParameterAmongOthers) {
    EXPECT_EQ(contentTypeCharset("application/json; q=1; charset=UTF-8"), "utf-8");
    EXPECT_EQ(contentTypeCharset("application/json"), std::nullopt);
    EXPECT_EQ(contentTypeCharset("text/plain; format=flowed"), std::nullopt);
}

}  // namespace
}  // namespace vantero
