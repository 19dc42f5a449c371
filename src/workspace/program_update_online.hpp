#pragma once
// The online check for a newer program release: the publisher's release
// listing and the release's signed proof, read without redirects and with
// a bounded body.
#include <string>

#include "document/json.hpp"
#include "workspace/http_client.hpp"
#include "workspace/program_update.hpp"

namespace vantero {

inline constexpr std::size_t kUpdateTextMaxBytes = 262144;

// GET without redirects: connection within 10 s, the answer and every
// piece of the body within 15 s, status 200, at most 262,144 bytes of
// UTF-8.
std::string fetchUpdateText(HttpClient& http, const std::string& address);

// The verified payload of the published release with downloadUrl,
// manifestUrl and newer.
Json checkOnlineForUpdate(HttpClient& http, const ProgramUpdateContext& context);

// The status line after a successful online check.
std::string onlineCheckStatus(const Json& result);

}  // namespace vantero
