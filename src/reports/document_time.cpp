#include "reports/document_time.hpp"

#include "document/clock.hpp"
#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"

namespace vantero {

namespace {

// Per thread: the export worker dates its documents without touching the
// main thread's.
thread_local std::optional<std::int64_t> recordMicros;

}  // namespace

ScopedDocumentTime::ScopedDocumentTime(std::int64_t micros) : previous_(recordMicros) { recordMicros = micros; }

ScopedDocumentTime::~ScopedDocumentTime() { recordMicros = previous_; }

std::int64_t documentTimeMicros() { return recordMicros ? *recordMicros : activeClock().nowMicros(); }

std::string savedStateText(const Json& revisionId, const Json& created) {
    const std::string time = created.is_string() ? germanDateTimeText(created.get<std::string>()) : "";
    // A save counts up from 1; an id of another form is the store's own and no reader's.
    std::string number;
    if (revisionId.is_number_integer() || revisionId.is_number_unsigned()) {
        number = std::to_string(revisionId.get<long long>());
    } else if (revisionId.is_string()) {
        number = revisionId.get<std::string>();
        if (number.find_first_not_of("0123456789") != std::string::npos) number.clear();
    }
    return joinedParts({time, number.empty() ? "" : "Nr. " + number});
}

}  // namespace vantero
