#include <limits>

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "document/json_fingerprint.hpp"

using namespace vantero;

TEST(CanonicalJson, WorkedExamples) {
    struct Case {
        const char* input;
        const char* canonical;
    };
    const Case cases[] = {
        {R"({"b": [2.0, "x"], "a": 1.25})", R"({"a":1.25,"b":[2,"x"]})"},
        {R"({"b":1,"a":{"d":[1.0,2.5],"c":null}})", R"({"a":{"c":null,"d":[1,2.5]},"b":1})"},
        {"-0.0", "0"},
        {"0.0000001", "1e-7"},
        {R"({"a":1,"B":2,"_":3,"Z":4})", R"({"B":2,"Z":4,"_":3,"a":1})"},
        {"[1e15, 1.5, -3.0, true, false]", "[1000000000000000,1.5,-3,true,false]"},
        // Beyond the integer range a whole real stays a real.
        {"[1e21]", "[1e+21]"},
        {"\"ä\\nx\"", "\"ä\\nx\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicalJson(parseJson(c.input)), c.canonical) << c.input;
    }
}

TEST(CanonicalJson, KeysSortByUtf16CodeUnits) {
    // U+FF21 (fullwidth A) is one code unit 0xFF21; U+1F600 begins with the
    // surrogate 0xD83D, so in UTF-16 order it sorts first although its code
    // point (and its UTF-8 bytes) are larger.
    Json o = Json::object();
    o["\xEF\xBC\xA1"] = 1;
    o["\xF0\x9F\x98\x80"] = 2;
    o["b"] = 3;
    EXPECT_EQ(canonicalJson(o), "{\"b\":3,\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\xA1\":1}");
    EXPECT_TRUE(utf16Less("ab", "abc"));
    EXPECT_FALSE(utf16Less("abc", "ab"));
    EXPECT_FALSE(utf16Less("ab", "ab"));
}

TEST(CanonicalJson, RefusesNonFinite) {
    EXPECT_THROW(canonicalJson(Json::array({std::numeric_limits<double>::quiet_NaN()})), std::domain_error);
}

TEST(Fingerprint, IndependentOfKeyOrderAndKnownDigest) {
    const Json a = parseJson(R"({"x":1,"y":{"p":2.0,"q":[1,2]}})");
    const Json b = parseJson(R"({"y":{"q":[1.0,2],"p":2},"x":1.0})");
    EXPECT_EQ(fingerprint(a), fingerprint(b));
    EXPECT_EQ(fingerprint(a).size(), 64u);
    // SHA-256 of "{}".
    EXPECT_EQ(fingerprint(Json::object()), "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Fingerprint, StreamedDigestEqualsTheDigestOfTheWholeText) {
    // Large enough to be handed to the digest in many blocks, with whole
    // reals (written without ".0") and long texts on the block edges.
    Json value = Json::object();
    Json series = Json::array();
    for (int i = 0; i < 40000; ++i) series.push_back(i % 3 == 0 ? Json(i * 1.0) : Json(i * 0.25));
    value["series"] = std::move(series);
    Json texts = Json::array();
    for (int i = 0; i < 30; ++i) texts.push_back(std::string(7000 + i, static_cast<char>('a' + i % 26)));
    value["texts"] = std::move(texts);
    value["nested"] = {{"z", {{"b", 2.0}, {"a", "ä\"\n"}}}, {"y", nullptr}};
    const std::string whole = canonicalJson(value);
    ASSERT_GT(whole.size(), 400000u);
    EXPECT_EQ(fingerprintJson(value), sha256Hex(whole));
    EXPECT_EQ(fingerprintJson(Json("quotara-wallbox-building")), sha256Hex("\"quotara-wallbox-building\""));
}

TEST(Utf16Length, CountsCodeUnits) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("äöü"), 3u);
    EXPECT_EQ(utf16Length("€"), 1u);
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);
}
