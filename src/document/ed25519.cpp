/*
 * Checks a detached Ed25519 signature through libsodium, answering false for a mismatch and
 * throwing when the library cannot start.
 */
#include "document/ed25519.hpp"

#include <sodium.h>

#include <stdexcept>

namespace vantero {

bool verifyEd25519(std::string_view message, std::string_view signature, std::string_view publicKey) {
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES) return false;
    // sodium_init returns 1 when it has already run, so repeated calls pass; only a negative
    // result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("Kryptobibliothek nicht verfügbar.");
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

}  // namespace vantero
