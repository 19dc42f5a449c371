#pragma once
// SHA-256 over data handed in pieces. On processors with the SHA
// extensions the blocks go through them (several times faster than the
// portable code, which fingerprints of large projects notice); elsewhere
// libsodium digests. Both give the same digest.
#include <cstdint>
#include <string>
#include <string_view>

#include <sodium.h>

namespace vantero {

class Sha256Stream {
public:
    Sha256Stream();
    void update(std::string_view bytes);
    // Lower-case hex of the digest; the stream is used up.
    std::string finishHex();

private:
    // Fixed when the stream starts, so a switch meanwhile cannot mix them.
    bool extensions_;
    crypto_hash_sha256_state portable_{};
    std::uint32_t state_[8] = {};
    unsigned char block_[64] = {};
    std::size_t blockLength_ = 0;
    std::uint64_t totalBytes_ = 0;
};

// True when new streams use the SHA extensions.
bool sha256UsesProcessorExtensions();
// Makes new streams use libsodium (true) or lets the processor decide
// (false); tests compare both ways.
void forcePortableSha256(bool portable);

}  // namespace vantero
