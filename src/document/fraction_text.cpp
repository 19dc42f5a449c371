#include "document/fraction_text.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vantero {
namespace {

using Wide = unsigned __int128;

constexpr std::uint64_t kPow5[] = {
    1ull,
    5ull,
    25ull,
    125ull,
    625ull,
    3125ull,
    15625ull,
    78125ull,
    390625ull,
    1953125ull,
    9765625ull,
    48828125ull,
    244140625ull,
    1220703125ull,
    6103515625ull,
    30517578125ull,
    152587890625ull,
    762939453125ull,
    3814697265625ull,
    19073486328125ull,
    95367431640625ull,
    476837158203125ull,
    2384185791015625ull,
    11920928955078125ull,
};

constexpr std::uint64_t kPow10[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int decimalDigitCount(std::uint64_t n) {
    // floor(bits·log10 2) is the count or one less.
    const int guess = ((64 - std::countl_zero(n | 1)) * 1233) >> 12;
    return guess + (n >= kPow10[guess] ? 1 : 0);
}

// Drops kDigits decimal places while a multiple of 10^kDigits still lies in
// [lo, hi]; a constant divisor keeps the division a multiplication.
template <std::uint64_t kStep, int kDigits>
void dropPlaces(std::uint64_t& lo, std::uint64_t& hi, int& places) {
    while (places >= kDigits) {
        const std::uint64_t l = (lo + kStep - 1) / kStep;
        const std::uint64_t h = hi / kStep;
        if (l > h) return;
        lo = l;
        hi = h;
        places -= kDigits;
    }
}

}  // namespace

char* writeShortestFraction(char* out, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    if ((bits >> 63) != 0) *out++ = '-';
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((1ull << 52) - 1);
    const std::uint64_t m = fraction | (1ull << 52);
    const int e = biased - 1075;  // |v| = m·2^e, e <= -3 in the range taken

    // In units of 2^(e-2): |v| is 4m, and every number strictly between the
    // bounds reads back as v (on them too when m is even: ties go to the even
    // mantissa). Below a power of two the gap to the next smaller double halves.
    const std::uint64_t low = fraction == 0 && biased > 1 ? 4 * m - 1 : 4 * m - 2;
    const std::uint64_t high = 4 * m + 2;
    const bool boundsRead = (m & 1) == 0;

    // A decimal with `places` digits after the point is N/10^places; in those
    // units it is N·2^shift/5^places with shift = 2 - e - places. Start where
    // 17 significant digits surely suffice (the digit count before the point
    // is estimated from below), so that an N exists; then drop places.
    const int floorLog2 = biased - 1023;
    const int integerDigits = ((floorLog2 * 78913) >> 18) + 1;  // floor(floorLog2·log10 2) + 1
    int places = 17 - integerDigits;
    int shift = 2 - e - places;
    const Wide a = static_cast<Wide>(low) * kPow5[places];
    const Wide b = static_cast<Wide>(high) * kPow5[places];
    std::uint64_t lo = static_cast<std::uint64_t>(boundsRead ? (a + (static_cast<Wide>(1) << shift) - 1) >> shift
                                                             : (a >> shift) + 1);
    std::uint64_t hi = static_cast<std::uint64_t>(boundsRead ? b >> shift : (b - 1) >> shift);
    dropPlaces<100000000, 8>(lo, hi, places);
    dropPlaces<10000, 4>(lo, hi, places);
    dropPlaces<100, 2>(lo, hi, places);
    dropPlaces<10, 1>(lo, hi, places);

    // Of the shortest candidates the one nearest to v, a tie to the even one.
    shift = 2 - e - places;
    const Wide exact = static_cast<Wide>(4 * m) * kPow5[places];
    std::uint64_t n = static_cast<std::uint64_t>(exact >> shift);
    const Wide rest = exact & ((static_cast<Wide>(1) << shift) - 1);
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    if (rest > half || (rest == half && (n & 1) != 0)) ++n;
    if (n < lo) n = lo;
    if (n > hi) n = hi;

    // The length is known first, so the digits go straight to their places,
    // from the last one back: the places after the point (zeros where n has
    // fewer digits), the point, the whole part ("0" when there is none).
    const int count = decimalDigitCount(n);
    char* const end = out + (count > places ? count - places : 1) + 1 + places;
    char* p = end;
    int left = places;
    for (; left >= 2; left -= 2) {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (n % 100), 2);
        n /= 100;
    }
    if (left == 1) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return end;
}

}  // namespace vantero
