#pragma once
// Ed25519 verification of a detached signature (libsodium), shared by the
// signed program and catalog updates.
#include <string_view>

namespace vantero {

// True when signature (64 bytes) is publicKey's (32 bytes) signature of
// message; the caller checks the sizes first.
bool verifyEd25519(std::string_view message, std::string_view signature, std::string_view publicKey);

}  // namespace vantero
