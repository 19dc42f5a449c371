#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "document/json.hpp"

using namespace vantero;

TEST(NumberText, ShortestRoundTripWithWholeMarkerAndExponentEdges) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {35.0, "35.0"},       {0.1, "0.1"},          {10000000.0, "10000000.0"}, {-2.5, "-2.5"},
        {1e21, "1e+21"},      {9.99e20, "999000000000000000000.0"},            {1.5e-7, "1.5e-7"},
        {1e-6, "0.000001"},   {1e-7, "1e-7"},        {-0.0, "-0.0"},             {0.0, "0.0"},
        {123456.789, "123456.789"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},   {0.30000000000000004, "0.30000000000000004"},     {2e21, "2e+21"},
        {1.25e22, "1.25e+22"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text) << c.text;
    }
}

TEST(NumberText, IntegersAndRefusals) {
    EXPECT_EQ(numberText(Json(10)), "10");
    EXPECT_EQ(numberText(Json(-7)), "-7");
    EXPECT_EQ(numberText(Json(std::uint64_t{18446744073709551615ull})), "18446744073709551615");
    EXPECT_EQ(numberText(Json(47.0)), "47.0");
    EXPECT_THROW(numberText(std::numeric_limits<double>::quiet_NaN()), std::domain_error);
    EXPECT_THROW(numberText(std::numeric_limits<double>::infinity()), std::domain_error);
    EXPECT_THROW(writeJson(Json::array({1.0, std::numeric_limits<double>::infinity()})), std::domain_error);
}

TEST(WriteJson, EscapesExactly) {
    const std::string raw = std::string("q\" b\\ /\x7f ä \b\t\n\f\r ") + '\x01' + '\x1f';
    EXPECT_EQ(writeJson(Json(raw)), "\"q\\\" b\\\\ /\x7f ä \\b\\t\\n\\f\\r \\u0001\\u001f\"");
}

TEST(WriteJson, PlainKeepsOrderAndKinds) {
    const Json v = parseJson(R"({"z":1,"a":[2.0,true,null,"x"],"m":{}})");
    EXPECT_EQ(writeJson(v), R"({"z":1,"a":[2.0,true,null,"x"],"m":{}})");
}

TEST(WriteJson, IndentedTwoSpaces) {
    const Json v = parseJson(R"({"a":[1,{"b":2.5}],"e":[],"o":{}})");
    EXPECT_EQ(writeJsonIndented(v), "{\n  \"a\": [\n    1,\n    {\n      \"b\": 2.5\n    }\n  ],\n  \"e\": [],\n  \"o\": {}\n}");
}

TEST(ParseJson, NumberKindsAndDuplicates) {
    const Json v = parseJson(R"({"i":5,"r":5.0,"e":1e2,"n":-3,"k":1,"k":2})");
    EXPECT_TRUE(v["i"].is_number_integer());
    EXPECT_TRUE(v["r"].is_number_float());
    EXPECT_TRUE(v["e"].is_number_float());
    EXPECT_TRUE(v["n"].is_number_integer());
    EXPECT_EQ(writeJson(v), R"({"i":5,"r":5.0,"e":100.0,"n":-3,"k":2})");
}

TEST(ParseJson, RefusesMalformedAndDeepTextWithGermanSentence) {
    for (const char* bad : {"", "{", "[1,]", "{\"a\":}", "nul", "\"\xff\"", "[1] 2", "01", "1.", "-", "+1",
                            "\"\\ud800\"", "\"a\tb\"", "{a:1}", "[1 2]", "\"\xc0\xaf\""}) {
        try {
            parseJson(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Ungültiges JSON", 0), 0u) << e.what();
        }
    }
    // A bracket bomb is refused before anything is built.
    const std::string bomb(5'000'000, '[');
    try {
        parseJson(bomb);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Datei zu tief verschachtelt.");
    }
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(parseJson(std::string(512, '[') + std::string(512, ']')));
    EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\\\"\"]"));
}

TEST(ParseJson, EscapesSurrogatesAndOverflow) {
    EXPECT_EQ(parseJson(R"("\u00e4\ud83d\ude00\/\n")").get<std::string>(), "ä\xF0\x9F\x98\x80/\n");
    EXPECT_TRUE(std::isinf(parseJson("1e400").get<double>()));
    EXPECT_EQ(parseJson("-1e-400").get<double>(), 0.0);
    EXPECT_TRUE(parseJson("9223372036854775807").is_number_integer());
    EXPECT_TRUE(parseJson("18446744073709551615").is_number_unsigned());
    EXPECT_TRUE(parseJson("18446744073709551616").is_number_float());
    EXPECT_TRUE(parseJson(" -0 ").is_number_integer());
}

TEST(FormatErrorText, SentenceAloneAndPrefixedFullText) {
    const FormatError e("Zahlen müssen endlich sein.");
    EXPECT_STREQ(e.what(), "Zahlen müssen endlich sein.");
    EXPECT_EQ(e.fullText(), "FormatException: Zahlen müssen endlich sein.");
    EXPECT_EQ(errorFullText(e), "FormatException: Zahlen müssen endlich sein.");
    EXPECT_EQ(errorFullText(std::runtime_error("x")), "x");
}
