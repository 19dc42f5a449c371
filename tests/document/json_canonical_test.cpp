#include <cmath>
#include <limits>
#include <random>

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

TEST(CanonicalJson, RealsFollowTheNumberRuleWithoutTheWholeFraction) {
    // The canonical writer's shortcuts against the number rule itself, over
    // every magnitude the shortcuts and the rule split at.
    std::mt19937_64 random(87);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::vector<double> values = {1e-6, 9.999999e-7, 1e15, 999999999999999.9, 9007199254740992.0,
                                  9007199254740991.0, 1e21, 123456789012345680000.0, 0.1, 2.5, -3.0, 1e17 + 16};
    for (int exponent = -9; exponent <= 23; ++exponent) {
        for (int k = 0; k < 300; ++k) {
            const double v = mantissa(random) * std::pow(10.0, exponent);
            values.push_back(v);
            values.push_back(-std::round(v));
            values.push_back(std::round(v * 1000) / 1000);
        }
    }
    for (const double v : values) {
        if (v == 0.0) continue;  // "0", -0.0 too: the worked examples hold it
        std::string expected = numberText(v);
        if (v == std::trunc(v) && expected.size() > 2 && expected.compare(expected.size() - 2, 2, ".0") == 0) {
            expected.resize(expected.size() - 2);
        }
        ASSERT_EQ(canonicalJson(Json(v)), expected) << expected;
        ASSERT_EQ(canonicalJson(Json::array({v})), "[" + expected + "]") << expected;
    }
}

TEST(CanonicalJson, SeriesWrittenInRunsKeepEveryItemInPlace) {
    // Reals of a series are gathered before they reach the text; items of
    // other kinds between them, nested series and runs longer than the
    // gathering buffer must come out in order, each as it is on its own.
    Json series = Json::array();
    for (int i = 0; i < 3000; ++i) {
        series.push_back(0.123456789 + i * 1e-7);
        if (i % 500 == 7) series.push_back("text");
        if (i % 700 == 3) series.push_back(Json::array({1.5, 2.0, Json::object({{"b", 0.25}, {"a", -1.0}})}));
        if (i % 900 == 5) series.push_back(42);
        if (i % 1100 == 9) series.push_back(nullptr);
    }
    series.push_back(Json::array());
    series.push_back(1e-9);
    std::string expected = "[";
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (i > 0) expected += ',';
        expected += canonicalJson(series[i]);
    }
    expected += ']';
    ASSERT_GT(expected.size(), 3 * 4096u);
    EXPECT_EQ(canonicalJson(series), expected);
    EXPECT_EQ(fingerprintJson(Json::object({{"s", series}})), sha256Hex("{\"s\":" + expected + "}"));
}

TEST(Utf16Length, CountsCodeUnits) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("äöü"), 3u);
    EXPECT_EQ(utf16Length("€"), 1u);
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80"), 2u);
}
