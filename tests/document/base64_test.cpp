#include "document/base64.hpp"

#include <gtest/gtest.h>

namespace vantero {
namespace {

TEST(Base64, EncodesStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0", 2), "AAA="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encodeBase64(c.bytes), c.text);
        EXPECT_EQ(decodeBase64Strict(c.text), c.bytes);
    }
}

TEST(Base64, StrictDecoderRefusesEverythingNotCanonical) {
    for (const char* text : {"Zg", "Zg=", "Zg===", "Z===", "====", "Zm9v\n", " Zm9v", "Zm 9v", "Zh==", "Zm9=",
                             "Zm-_", "Zg==Zg==", "=Zg=", "Z=g=", "Zm9vYg", "ä===="}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeBase64Strict(text), std::nullopt);
    }
}

TEST(Base64, AllByteValuesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t cut = 0; cut < 4; ++cut) {
        const std::string part = bytes.substr(cut);
        EXPECT_EQ(decodeBase64Strict(encodeBase64(part)), part);
    }
}

}  // namespace
}  // namespace vantero
