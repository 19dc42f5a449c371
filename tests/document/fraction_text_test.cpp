#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/fraction_text.hpp"

using namespace vantero;

namespace {

// The reference: the standard library's shortest fixed form.
std::string standardFixed(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
}

std::string fractionText(double v) {
    char buf[32];
    return std::string(buf, writeShortestFraction(buf, v));
}

bool inRange(double v) {
    const double magnitude = std::fabs(v);
    return magnitude >= 1e-6 && magnitude < 1e15 && v != std::trunc(v);
}

}  // namespace

TEST(ShortestFraction, WorkedExamples) {
    struct Case {
        const char* name;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"one place", 0.5, "0.5"},
        {"negative", -0.125, "-0.125"},
        {"whole part", 12.5, "12.5"},
        {"binary neighbour of a tenth", 0.1, "0.1"},
        {"sum that reads back longer", 0.1 + 0.2, "0.30000000000000004"},
        {"lower end of the range", 1e-6, "0.000001"},
        {"longest text", -1.2345678901234567e-6, "-0.0000012345678901234567"},
        {"below the upper end", 999999999999999.9, "999999999999999.9"},
        // 2^49 + 0.25 lies halfway between two shortest candidates: the even
        // last digit wins.
        {"tie", 562949953421312.25, "562949953421312.2"},
        {"just below a power of two", std::nextafter(0.5, 0.0), "0.49999999999999994"},
        {"just above a power of two", std::nextafter(0.5, 1.0), "0.5000000000000001"},
        {"series value", 0.123456789 + 1238 * 1e-7, "0.12358058899999999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fractionText(c.value), c.text) << c.name;
        EXPECT_EQ(standardFixed(c.value), c.text) << c.name;
    }
}

TEST(ShortestFraction, MatchesTheStandardFixedForm) {
    std::vector<double> values;
    std::mt19937_64 random(91);
    // Any bit pattern with an exponent inside the range, either sign.
    for (int k = 0; k < 300000; ++k) {
        const std::uint64_t exponent = 1023 - 20 + random() % 71;
        values.push_back(std::bit_cast<double>((random() & (1ull << 63)) | (exponent << 52) |
                                               (random() & ((1ull << 52) - 1))));
    }
    // Decimal-looking values (few digits) and their binary neighbours.
    for (int k = 0; k < 100000; ++k) {
        const double v = static_cast<double>(random() % 100000000000000000ull) / std::pow(10.0, random() % 23);
        values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)});
    }
    // Around every power of two in the range, where the gap below halves.
    for (int exponent = -20; exponent < 50; ++exponent) {
        double below = std::ldexp(1.0, exponent);
        double above = below;
        values.push_back(below);
        for (int step = 0; step < 200; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
            values.insert(values.end(), {below, above});
        }
    }
    // Quarters and eighths at the top of the range, with their ties.
    for (int k = 1; k < 2000; ++k) values.push_back(std::ldexp(1.0, 49) + k * 0.125);
    int checked = 0;
    for (const double v : values) {
        if (!inRange(v)) continue;
        ++checked;
        ASSERT_EQ(fractionText(v), standardFixed(v)) << standardFixed(v);
    }
    EXPECT_GT(checked, 500000);
}
