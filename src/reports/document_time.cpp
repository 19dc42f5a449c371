#include "reports/document_time.hpp"

#include "document/clock.hpp"

namespace vantero {

namespace {

// Per thread: the export worker dates its documents without touching the
// main thread's.
thread_local std::optional<std::int64_t> recordMicros;

}  // namespace

ScopedDocumentTime::ScopedDocumentTime(std::int64_t micros) : previous_(recordMicros) { recordMicros = micros; }

ScopedDocumentTime::~ScopedDocumentTime() { recordMicros = previous_; }

std::int64_t documentTimeMicros() { return recordMicros ? *recordMicros : activeClock().nowMicros(); }

}  // namespace vantero
