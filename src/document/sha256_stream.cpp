/*
 * Computes SHA-256 over data that arrives in pieces, either with the processor's SHA instructions
 * or through libsodium. The constructor picks the path and the object stays on it, because the two
 * keep their progress in different fields. update hashes whole blocks and buffers the rest;
 * finishHex adds the padding and returns the digest as lowercase hex. Finishing alters the running
 * state, so a stream is finished once and takes no more data afterwards.
 */
#include "document/sha256_stream.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <sodium.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define VANTERO_SHA_NI 1
#endif

namespace vantero {
namespace {

constexpr std::uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The alignment is required: extensionBlocks reads this table with aligned loads, which fault on
// other addresses.
alignas(16) constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

#ifdef VANTERO_SHA_NI
// The SHA extensions keep the state as ABEF and CDGH and run two rounds
// per instruction; the message schedule takes four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void extensionBlocks(std::uint32_t* state, const unsigned char* data,
                                                                  std::size_t blocks) {
    // SHA-256 reads its words big-endian while x86 loads little-endian, so the bytes of each word
    // are reversed: 61 62 63 80 becomes 0x61626380.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // Rearranges the eight state words from a..h order into the two registers the round
    // instruction expects.
    tmp = _mm_shuffle_epi32(tmp, 0xB1);
    state1 = _mm_shuffle_epi32(state1, 0x1B);
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        // The state before the block is added back after its 64 rounds, as the algorithm demands.
        const __m128i abefSaved = state0;
        const __m128i cdghSaved = state1;
        __m128i w[4];
        // Sixteen groups of four rounds. w is a ring holding the last four groups, so group g
        // overwrites group g - 4 once its words are used.
        for (int g = 0; g < 16; ++g) {
            __m128i& x = w[g & 3];
            if (g < 4) {
                x = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byteSwap);
            } else {
                // x holds the words of group g - 4.
                __m128i t = _mm_sha256msg1_epu32(x, w[(g - 3) & 3]);
                // The unaligned pick across two groups supplies the words seven places back: for
                // word 16 that is word 9.
                t = _mm_add_epi32(t, _mm_alignr_epi8(w[(g - 1) & 3], w[(g - 2) & 3], 4));
                x = _mm_sha256msg2_epu32(t, w[(g - 1) & 3]);
            }
            __m128i msg = _mm_add_epi32(x, _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
            // Each call does two rounds with the low two words of msg, so the shuffle brings the
            // upper two down for the second call. The registers swap roles in the first call and
            // swap back in the second.
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
        }
        state0 = _mm_add_epi32(state0, abefSaved);
        state1 = _mm_add_epi32(state1, cdghSaved);
    }
    // Undoes the rearrangement, so the state is stored in a..h order again.
    tmp = _mm_shuffle_epi32(state0, 0x1B);
    state1 = _mm_shuffle_epi32(state1, 0xB1);
    state0 = _mm_blend_epi16(tmp, state1, 0xF0);
    state1 = _mm_alignr_epi8(state1, tmp, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), state1);
}

bool processorHasShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // Both bits must be taken now, because the next query overwrites c.
    const bool sse41 = (c & (1u << 19)) != 0;
    const bool ssse3 = (c & (1u << 9)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return sse41 && ssse3 && (b & (1u << 29)) != 0;
}
#endif

std::atomic<bool> portableForced{false};

bool useExtensions() {
#ifdef VANTERO_SHA_NI
    // The processor is queried once, on first use; the forced flag is read on every call. A change
    // to it therefore affects only streams constructed later.
    static const bool available = processorHasShaExtensions();
    return available && !portableForced.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// Without the extensions compiled in this does nothing, but then useExtensions is false and
// streams take the libsodium path.
void processBlocks(std::uint32_t* state, const unsigned char* data, std::size_t blocks) {
#ifdef VANTERO_SHA_NI
    extensionBlocks(state, data, blocks);
#else
    (void)state;
    (void)data;
    (void)blocks;
#endif
}

const char kHex[] = "0123456789abcdef";

}  // namespace

bool sha256UsesProcessorExtensions() { return useExtensions(); }
void forcePortableSha256(bool portable) { portableForced.store(portable, std::memory_order_relaxed); }

Sha256Stream::Sha256Stream() : extensions_(useExtensions()) {
    if (extensions_) {
        std::memcpy(state_, kInitial, sizeof state_);
    } else {
        crypto_hash_sha256_init(&portable_);
    }
}

void Sha256Stream::update(std::string_view bytes) {
    // An empty view may carry a null pointer, which memcpy must never see,
    // even for zero bytes.
    if (bytes.empty()) return;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!extensions_) {
        crypto_hash_sha256_update(&portable_, data, bytes.size());
        return;
    }
    std::size_t length = bytes.size();
    totalBytes_ += length;
    // Completes a partly filled block first. With 60 bytes buffered and 10 arriving, 4 fill the
    // block, it is hashed, and 6 go on.
    if (blockLength_ > 0) {
        const std::size_t take = std::min(length, sizeof block_ - blockLength_);
        std::memcpy(block_ + blockLength_, data, take);
        blockLength_ += take;
        data += take;
        length -= take;
        if (blockLength_ < sizeof block_) return;
        processBlocks(state_, block_, 1);
        blockLength_ = 0;
    }
    // Whole blocks are hashed straight from the caller's memory: of 130 bytes, 128 are hashed and
    // 2 remain.
    if (length >= 64) {
        processBlocks(state_, data, length / 64);
        data += length - length % 64;
        length %= 64;
    }
    // Fewer than 64 bytes are left here, so the buffer is never full between calls; finishHex
    // relies on that.
    std::memcpy(block_, data, length);
    blockLength_ = length;
}

std::string Sha256Stream::finishHex() {
    std::string out(64, '0');
    if (!extensions_) {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&portable_, digest);
        for (std::size_t k = 0; k < sizeof digest; ++k) {
            out[2 * k] = kHex[digest[k] >> 4];
            out[2 * k + 1] = kHex[digest[k] & 0xF];
        }
        return out;
    }
    const std::uint64_t bits = totalBytes_ * 8;
    unsigned char tail[128] = {};
    std::memcpy(tail, block_, blockLength_);
    tail[blockLength_] = 0x80;
    // The padding needs 9 bytes, the 0x80 marker and the 8-byte bit count. 55 buffered bytes still
    // fit in one block; 56 need a second.
    const std::size_t tailLength = blockLength_ + 9 <= 64 ? 64 : 128;
    // Writes the bit count big-endian, with its lowest byte last.
    for (int k = 0; k < 8; ++k) tail[tailLength - 1 - k] = static_cast<unsigned char>(bits >> (8 * k));
    processBlocks(state_, tail, tailLength / 64);
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) {
            // Takes the highest byte of each word first, so the text does not depend on the
            // machine's byte order.
            const auto byte = static_cast<unsigned char>(state_[i] >> (24 - 8 * k));
            out[8 * i + 2 * k] = kHex[byte >> 4];
            out[8 * i + 2 * k + 1] = kHex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace vantero
