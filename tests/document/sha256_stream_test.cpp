// The digest stream against libsodium's one-shot SHA-256 and the FIPS
// 180-2 examples, with the processor's SHA extensions and without.
#include "document/sha256_stream.hpp"

#include <random>

#include <gtest/gtest.h>
#include <sodium.h>

namespace vantero {
namespace {

// Gives the reference digest as lower-case hex, the form finishHex returns, so both compare as
// text. The high half of a byte comes first: 0xba becomes "ba".
std::string sodiumHex(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
    return out;
}

// The parameter chooses the path for the whole test. TearDown resets the switch, because it is set
// through a free function and would otherwise stay on for later tests.
class Sha256StreamTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { forcePortableSha256(GetParam()); }
    void TearDown() override { forcePortableSha256(false); }
};

TEST_P(Sha256StreamTest, FipsExamples) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The 56-byte text leaves no room for the end mark and the 8-byte length in its 64-byte block,
    // so padding needs a second block. One million bytes fill exactly 15,625 blocks, so padding
    // gets a block of its own.
    const Case cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        Sha256Stream hash;
        hash.update(c.input);
        EXPECT_EQ(hash.finishHex(), c.digest) << c.input.size();
    }
}

TEST_P(Sha256StreamTest, AnySplitOfAnyLengthGivesLibsodiumsDigest) {
    // The fixed seed gives the same data and the same pieces on each run, so a failure can be
    // repeated.
    std::mt19937 random(87);
    std::string data(5000, '\0');
    for (char& c : data) c = static_cast<char>(random());
    std::vector<std::size_t> lengths;
    // 0 to 200 crosses the block ends at 64, 128 and 192 and the padding edge at 55 and 56 bytes.
    for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (std::size_t n : {511u, 512u, 513u, 4095u, 5000u}) lengths.push_back(n);
    for (const std::size_t length : lengths) {
        const std::string_view whole(data.data(), length);
        Sha256Stream hash;
        for (std::size_t at = 0; at < length;) {
            // A piece has 0 to 149 bytes, cut to what is left. A zero leaves the position
            // unchanged and only mixes in an empty update. For length 0 the loop makes no update
            // at all.
            const std::size_t piece = std::min<std::size_t>(length - at, random() % 150);
            hash.update(whole.substr(at, piece));
            at += piece;
        }
        EXPECT_EQ(hash.finishHex(), sodiumHex(whole)) << length;
    }
}

TEST_P(Sha256StreamTest, EmptyViewsWithoutDataChangeNothing) {
    // A default string_view holds a null pointer: an empty data sheet text
    // hashes through it.
    for (const std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{64}, std::size_t{70}}) {
        // At the second empty view the stream has taken in nothing, part of a block, exactly one
        // block, or one block and 6 bytes.
        const std::string head(before, 'x');
        Sha256Stream hash;
        hash.update(std::string_view());
        hash.update(head);
        hash.update(std::string_view());
        EXPECT_EQ(hash.finishHex(), sodiumHex(head)) << before;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha256StreamTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Follows the parameter that SetUp passes on: true forces the
                             // portable path. GoogleTest needs a distinct name for each value.
                             return std::string(info.param ? "libsodium" : "processor");
                         });

}  // namespace
}  // namespace vantero
