#include <gtest/gtest.h>

#include "document/base64.hpp"

using namespace vantero;

TEST(Base64, RoundTripsEveryRemainderLength) {
    const std::string bytes("\x00\x01\xfe\xff\x7f\x80hello", 11);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::string part = bytes.substr(0, n);
        const auto decoded = decodeBase64Strict(encodeBase64(part));
        ASSERT_TRUE(decoded.has_value()) << n;
        EXPECT_EQ(*decoded, part) << n;
    }
    EXPECT_EQ(encodeBase64("foobar"), "Zm9vYmFy");
    EXPECT_EQ(encodeBase64("fo"), "Zm8=");
    EXPECT_EQ(encodeBase64("f"), "Zg==");
    EXPECT_EQ(encodeBase64(""), "");
}

TEST(Base64, RefusesEverythingButCanonicalText) {
    const char* bad[] = {
        "Zg",        // no padding
        "Zg=",       // short padding
        "Zm9v\n",    // line break
        "Zm 9v",     // blank
        "Zm9v====",  // padding block
        "Z===",      // three pads
        "Zg=a",      // data after padding
        "=Zg=",      // padding first
        "Zh==",      // unused bits set
        "Zm9=",      // unused bits set
        "Zm-v",      // URL alphabet
        "Zm_v",
        "Zm9v\xc3\xa4==",
    };
    for (const char* text : bad) EXPECT_FALSE(decodeBase64Strict(text).has_value()) << text;
    EXPECT_EQ(decodeBase64Strict("").value(), "");
    EXPECT_EQ(decodeBase64Strict("Zm8=").value(), "fo");
    EXPECT_EQ(decodeBase64Strict("+/8=").value(), std::string("\xfb\xff"));
}

TEST(Base64, EitherAlphabetOnePerTextWithItsPaddingRule) {
    struct Case {
        const char* text;
        const char* bytes;  // nullptr: refused
    };
    const Case cases[] = {
        {"Zm8=", "fo"},            {"Zm8", "fo"},           // standard padded, URL-safe unpadded
        {"-_8", "\xfb\xff"},       {"+/8=", "\xfb\xff"},     // the same bytes in each alphabet
        {"Zm9v", "foo"},           {"", ""},                  // valid in both
        {"-_8=", nullptr},         {"+/8", nullptr},          // padding rule of the other alphabet
        {"-/8=", nullptr},         {"+_8", nullptr},          // both alphabets in one text
        {"Zh", nullptr},           {"Zm9", nullptr},          // unused bits set
        {"Z", nullptr},            {"Zm 9v", nullptr},        // length, blank
    };
    for (const Case& c : cases) {
        const auto decoded = decodeBase64EitherAlphabet(c.text);
        if (c.bytes == nullptr) {
            EXPECT_FALSE(decoded.has_value()) << c.text;
        } else {
            ASSERT_TRUE(decoded.has_value()) << c.text;
            EXPECT_EQ(*decoded, c.bytes) << c.text;
        }
    }
}
