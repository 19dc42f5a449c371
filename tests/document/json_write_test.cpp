/*
 * Pins the JSON text layer from both directions: number and string formatting, compact, indented
 * and canonical writing, and parsing with its kinds, limits and error sentences. Many cases feed
 * written text back into the parser or parsed values back into the writer, so a change to one side
 * can surface as a failure in a test named after the other. The later tests cover object helpers
 * whose shared rule is key order: a key stays where it first appeared, whatever is assigned to it
 * later. Large generated objects check that this rule and full equality survive at sizes where
 * keys are indexed instead of scanned.
 */
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/json.hpp"
#include "document/json_object_builder.hpp"

using namespace vantero;

TEST(NumberText, ShortestRoundTripWithWholeMarkerAndExponentEdges) {
    struct Case {
        double value;
        const char* text;
    };
    // The edges sit where notation switches. Plain digits are used from 1e-6 up to just below
    // 1e21, so 9.99e20 is written out with zeros while 1e21 becomes 1e+21, and 1e-6 becomes
    // 0.000001 while 1e-7 keeps its exponent. Only whole values in plain notation get the ".0"
    // marker, and negative zero keeps its sign.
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
    // This is 2^64 - 1, which does not fit a signed 64-bit integer, so the unsigned kind needs its
    // own path to text.
    EXPECT_EQ(numberText(Json(std::uint64_t{18446744073709551615ull})), "18446744073709551615");
    // The stored kind decides the text, not the value: a whole double still shows ".0", which lets
    // it come back as a float when parsed.
    EXPECT_EQ(numberText(Json(47.0)), "47.0");
    EXPECT_THROW(numberText(std::numeric_limits<double>::quiet_NaN()), std::domain_error);
    EXPECT_THROW(numberText(std::numeric_limits<double>::infinity()), std::domain_error);
    // The refusal must also reach values nested in a container, since JSON has no spelling for
    // infinity or NaN.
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
    // Empty containers stay closed on one line even in indented output, and there is no newline
    // after the last brace.
    EXPECT_EQ(writeJsonIndented(v), "{\n  \"a\": [\n    1,\n    {\n      \"b\": 2.5\n    }\n  ],\n  \"e\": [],\n  \"o\": {}\n}");
}

TEST(ParseJson, NumberKindsAndDuplicates) {
    // The spelling picks the kind: 1e2 is whole in value but has an exponent, so it is a float and
    // is written back as 100.0. The repeated k leaves one entry with the value 2.
    const Json v = parseJson(R"({"i":5,"r":5.0,"e":1e2,"n":-3,"k":1,"k":2})");
    EXPECT_TRUE(v["i"].is_number_integer());
    EXPECT_TRUE(v["r"].is_number_float());
    EXPECT_TRUE(v["e"].is_number_float());
    EXPECT_TRUE(v["n"].is_number_integer());
    EXPECT_EQ(writeJson(v), R"({"i":5,"r":5.0,"e":100.0,"n":-3,"k":2})");
}

TEST(ParseJson, RefusesMalformedAndDeepTextWithGermanSentence) {
    // Beyond broken structure, the list holds text that a lenient parser might accept: a leading
    // zero, a bare trailing point, a plus sign, an unquoted key, a lone surrogate, a raw tab in a
    // string, an invalid UTF-8 byte and an overlong UTF-8 form.
    for (const char* bad : {"", "{", "[1,]", "{\"a\":}", "nul", "\"\xff\"", "[1] 2", "01", "1.", "-", "+1",
                            "\"\\ud800\"", "\"a\tb\"", "{a:1}", "[1 2]", "\"\xc0\xaf\""}) {
        try {
            parseJson(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const FormatError& e) {
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // leaves the rest of the message free.
            EXPECT_EQ(std::string(e.what()).rfind("Ungültiges JSON", 0), 0u) << e.what();
        }
    }
    // A bracket bomb is refused before anything is built.
    const std::string bomb(5'000'000, '[');
    try {
        parseJson(bomb);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        // The text is also malformed, as no bracket is closed, but the depth sentence must win
        // over the general one.
        EXPECT_STREQ(e.what(), "Datei zu tief verschachtelt.");
    }
    // Brackets inside strings do not count.
    EXPECT_NO_THROW(parseJson(std::string(512, '[') + std::string(512, ']')));
    // The string holds 1000 brackets and then an escaped quote. A depth count that took the
    // escaped quote for the end of the string would lose track of what is inside it.
    EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\\\"\"]"));
}

TEST(ParseJson, EscapesSurrogatesAndOverflow) {
    // The raw literal passes the backslashes on to the parser. The two surrogate escapes must join
    // into one code point, which is four bytes in UTF-8, and not into two separate characters.
    EXPECT_EQ(parseJson(R"("\u00e4\ud83d\ude00\/\n")").get<std::string>(), "ä\xF0\x9F\x98\x80/\n");
    // Overflow is accepted when reading and gives infinity, although the writer refuses that
    // value. Underflow gives zero, and the comparison below holds for either sign of zero.
    EXPECT_TRUE(std::isinf(parseJson("1e400").get<double>()));
    EXPECT_EQ(parseJson("-1e-400").get<double>(), 0.0);
    // These three lines walk the integer limits: 2^63 - 1 fits signed, 2^64 - 1 fits only
    // unsigned, and 2^64 fits neither and falls back to a double.
    EXPECT_TRUE(parseJson("9223372036854775807").is_number_integer());
    EXPECT_TRUE(parseJson("18446744073709551615").is_number_unsigned());
    EXPECT_TRUE(parseJson("18446744073709551616").is_number_float());
    EXPECT_TRUE(parseJson(" -0 ").is_number_integer());
}

TEST(FormatErrorText, SentenceAloneAndPrefixedFullText) {
    const FormatError e("Zahlen müssen endlich sein.");
    EXPECT_STREQ(e.what(), "Zahlen müssen endlich sein.");
    EXPECT_EQ(e.fullText(), "FormatException: Zahlen müssen endlich sein.");
    // The prefix belongs to FormatError. The free function finds it for that type and gives the
    // bare message for a standard exception.
    EXPECT_EQ(errorFullText(e), "FormatException: Zahlen müssen endlich sein.");
    EXPECT_EQ(errorFullText(std::runtime_error("x")), "x");
}

TEST(NumberText, ShortestDigitsBeyondSeventeenIntegerDigits) {
    // Expected texts: Number.prototype.toString of node 18 for the same
    // doubles (the shortest round-trip digits), with ".0" added to whole
    // values for plain JSON; canonical JSON writes those without it.
    struct Case {
        const char* name;
        double value;
        const char* plain;
    };
    // Once the shortest digits that identify the double run out, zeros fill the remaining places.
    // For 8e16 + 16 the exact value ends in 16, yet 8.000000000000002 is enough to find it again,
    // so the text ends in 20.
    const Case cases[] = {
        {"2^53 - 1", 9007199254740991.0, "9007199254740991.0"},
        {"2^53", 9007199254740992.0, "9007199254740992.0"},
        {"2^53 + 2", 9007199254740994.0, "9007199254740994.0"},
        {"2^54", 18014398509481984.0, "18014398509481984.0"},
        {"8e16 + 16", 8.000000000000002e16, "80000000000000020.0"},
        {"1e17", 1e17, "100000000000000000.0"},
        {"1e17 + 16", 1.0000000000000002e17, "100000000000000020.0"},
        {"1.2345678901234568e17", 1.2345678901234568e17, "123456789012345680.0"},
        {"1.5e18", 1.5e18, "1500000000000000000.0"},
        {"2^63", 9223372036854775808.0, "9223372036854776000.0"},
        {"2^64", 18446744073709551616.0, "18446744073709552000.0"},
        {"1e20", 1e20, "100000000000000000000.0"},
        {"1.2345678901234568e20", 1.2345678901234568e20, "123456789012345680000.0"},
        {"largest below 1e21", 9.999999999999999e20, "999999999999999900000.0"},
        {"1e21", 1e21, "1e+21"},
        {"just above 1e21", 1.0000000000000001e21, "1.0000000000000001e+21"},
        {"1e-6", 1e-6, "0.000001"},
        {"1.0000000000000002e-6", 1.0000000000000002e-6, "0.0000010000000000000002"},
        {"1.5e-6", 1.5e-6, "0.0000015"},
        {"1.234e-6", 1.234e-6, "0.000001234"},
        {"just below 1e-6", 9.99999e-7, "9.99999e-7"},
        {"1.2345e-7", 1.2345e-7, "1.2345e-7"},
        {"1e-7", 1e-7, "1e-7"},
        {"negative 1.2345678901234568e20", -1.2345678901234568e20, "-123456789012345680000.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numberText(c.value), c.plain) << c.name;
        EXPECT_EQ(writeJson(Json::array({c.value})), std::string("[") + c.plain + "]") << c.name;
        // The text reads back to the very same double.
        EXPECT_EQ(parseJson(c.plain).get<double>(), c.value) << c.name;
        std::string canonical = c.plain;
        // Only the whole-value marker is cut. Exponent forms such as 1e+21 do not end in ".0" and
        // stay as they are; the size test keeps the subtraction from wrapping.
        if (canonical.size() > 2 && canonical.compare(canonical.size() - 2, 2, ".0") == 0) canonical.resize(canonical.size() - 2);
        EXPECT_EQ(canonicalJson(Json(c.value)), canonical) << c.name;
        EXPECT_EQ(parseJson(canonical).get<double>(), c.value) << c.name;
    }
    // Messages use the same rule for their bounds.
    try {
        // The value -1 lies below the range, so the call must throw and show both bounds. In the
        // sentence the bounds lose ".0" and gain German thousands dots.
        requireNumberInRange(Json(-1), "Wert", Json(0.0), Json(1.2345678901234568e20));
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Wert: gültige Zahl von 0 bis 123.456.789.012.345.680.000 erforderlich.");
    }
}

namespace {

// {"k0":0,"k1":1.5,…} with n keys, written by hand so that the writer under
// test is not its own reference.
std::string manyKeyObjectText(int n, const std::string& extra = "") {
    std::string text = "{";
    for (int k = 0; k < n; ++k) {
        if (k > 0) text += ',';
        text += "\"k" + std::to_string(k) + "\":";
        // Even keys get integers and odd keys get halves, so both number kinds occur and no value
        // needs a ".0" marker.
        text += k % 2 == 0 ? std::to_string(k) : std::to_string(k) + ".5";
    }
    // The extra text must bring its own leading comma, which is valid only when n is at least 1.
    text += extra + "}";
    return text;
}

}  // namespace

TEST(ParseJson, ObjectWithTwoHundredThousandKeysRoundTripsByteForByte) {
    const std::string text = manyKeyObjectText(200'000);
    const Json v = parseJson(text);
    ASSERT_EQ(v.size(), 200'000u);
    EXPECT_EQ(v.begin().key(), "k0");
    EXPECT_EQ(v["k199999"], Json(199999.5));
    EXPECT_EQ(writeJson(v), text);
    EXPECT_TRUE(jsonEquals(v, parseJson(text)));
    // A canonical write sorts and keeps every key.
    EXPECT_EQ(canonicalJson(v).size(), text.size());
}

TEST(ParseJson, RepeatedKeyInLargeObjectKeepsFirstPlaceAndLastValue) {
    // The repeated keys are k3 (early, below the size where keys are hashed)
    // and k150000; each keeps its first place and takes its last value.
    const Json v = parseJson(manyKeyObjectText(200'000, R"(,"k150000":"later","k3":"again","k3":"last")"));
    ASSERT_EQ(v.size(), 200'000u);
    EXPECT_EQ(v["k150000"], "later");
    EXPECT_EQ(v["k3"], "last");
    auto it = v.begin();
    // Since kN was inserted as entry N, the iterator offset equals the key number. The second step
    // is relative to the first.
    std::advance(it, 3);
    EXPECT_EQ(it.key(), "k3");
    std::advance(it, 150000 - 3);
    EXPECT_EQ(it.key(), "k150000");
    // Same rule in small objects and at every depth.
    EXPECT_EQ(writeJson(parseJson(R"({"a":{"x":1,"y":2,"x":3},"b":[{"q":1,"q":{"r":1,"r":2}}]})")),
              R"({"a":{"x":3,"y":2},"b":[{"q":{"r":2}}]})");
}

TEST(JsonValues, AssignEntriesAndObjectWithoutKeepOrder) {
    Json target = parseJson(R"({"a":1,"b":2,"c":3})");
    assignEntries(target, parseJson(R"({"c":30,"d":4,"a":10})"));
    EXPECT_EQ(writeJson(target), R"({"a":10,"b":2,"c":30,"d":4})");
    // Removing a key that is not there is no error, and the remaining keys close up without
    // changing order.
    EXPECT_EQ(writeJson(objectWithout(target, {"b", "d", "missing"})), R"({"a":10,"c":30})");
    // Large objects on both sides.
    Json big = parseJson(manyKeyObjectText(50'000));
    Json overlay = parseJson(R"({"k49999":"x","new":true,"k0":"y"})");
    assignEntries(big, std::move(overlay));
    // Two of the three overlay keys already exist, so 50,000 entries grow by just one, and that
    // one lands at the end.
    EXPECT_EQ(big.size(), 50'001u);
    EXPECT_EQ(big.begin().value(), "y");
    EXPECT_EQ(big["k49999"], "x");
    EXPECT_EQ((--big.end()).key(), "new");
    // Equality does not depend on key order, also for large objects.
    Json reversed = Json::object();
    const Json forward = parseJson(manyKeyObjectText(5'000));
    // Walking backwards inserts k4999 first and k0 last, giving the same pairs in the opposite
    // order.
    for (auto it = forward.rbegin(); it != forward.rend(); ++it) reversed[it.key()] = it.value();
    EXPECT_TRUE(jsonEquals(forward, reversed));
    // k7 held 7.5, so one differing value among 5,000 must be enough to break equality.
    reversed["k7"] = 8;
    EXPECT_FALSE(jsonEquals(forward, reversed));
}

TEST(JsonValues, ObjectBuilderSetsKeysAsTheMapDoes) {
    // Keys set one by one, repeats among them, past the size where the
    // index leaves its plain scan; object[key] gives the expected order.
    std::vector<std::string> keys;
    // Forty writes over 25 names set k0 to k14 twice, the second time 25 steps later.
    for (int i = 0; i < 40; ++i) keys.push_back("k" + std::to_string(i % 25));
    keys.push_back("a");
    Json expected = parseJson(R"({"a":0,"z":0})");
    Json built = expected;
    // The builder works on the object it is given, so its writes are read from built afterwards
    // without a finishing call.
    JsonObjectBuilder builder(built);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        expected[keys[i]] = static_cast<int>(i);
        builder[keys[i]] = static_cast<int>(i);
    }
    EXPECT_EQ(writeJson(built), writeJson(expected));
    // The key a was present before the loop, so its write at index 40 changes the value and leaves
    // it first. k3 is written at 3 and again at 28.
    EXPECT_EQ(built.begin().value(), 40);
    EXPECT_EQ(built["k3"], 28);
    Json text = "no object";
    EXPECT_THROW(JsonObjectBuilder{text}, std::invalid_argument);
}
