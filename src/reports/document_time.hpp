#pragma once
// The instant a document is dated at. A document built for a record (a
// material list, a package) carries the record's time instead of now, so
// building it again from the same record gives the same bytes.
#include <cstdint>
#include <optional>
#include <string>

#include "document/json.hpp"

namespace vantero {

// While alive, the documents this thread builds are dated at the given
// instant (microseconds since the epoch). Scopes nest; the innermost holds.
class ScopedDocumentTime {
public:
    explicit ScopedDocumentTime(std::int64_t micros);
    ~ScopedDocumentTime();
    ScopedDocumentTime(const ScopedDocumentTime&) = delete;
    ScopedDocumentTime& operator=(const ScopedDocumentTime&) = delete;

private:
    std::optional<std::int64_t> previous_;
};

// The innermost ScopedDocumentTime of this thread, else the active clock's now.
std::int64_t documentTimeMicros();

// A saved project state as a document names it: its local time and its
// number, "19.12.2026, 13:02 Uhr · Nr. 30"; blank parts and ids that are
// no save number left out.
std::string savedStateText(const Json& revisionId, const Json& created);

}  // namespace vantero
