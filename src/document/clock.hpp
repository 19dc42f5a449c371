#pragma once
// The one source of "now" and "today". Code reads activeClock(); tests put a
// FixedClock in place with ScopedClock.
#include <cstdint>
#include <string>

namespace vantero {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t nowMicros() const = 0;
    // Offset of the time a person reads (German time) from UTC at the given
    // instant, in seconds.
    virtual std::int32_t localOffsetSeconds(std::int64_t micros) const = 0;
};

// The machine's time, read in German time whatever zone the machine is set to.
class SystemClock final : public Clock {
public:
    std::int64_t nowMicros() const override;
    std::int32_t localOffsetSeconds(std::int64_t micros) const override;
};

// Offset of Europe/Berlin from UTC at an instant, in seconds: 3600, or 7200
// in summer time (from the last Sunday of March, 01:00 UTC, to the last
// Sunday of October, 01:00 UTC; of September until 1995; none before 1980).
// A rule of its own, so no machine's zone data or setting can change it.
std::int32_t germanOffsetSeconds(std::int64_t micros);

class FixedClock final : public Clock {
public:
    explicit FixedClock(std::int64_t micros, std::int32_t offsetSeconds = 0)
        : micros_(micros), offset_(offsetSeconds) {}
    std::int64_t nowMicros() const override { return micros_; }
    std::int32_t localOffsetSeconds(std::int64_t) const override { return offset_; }
    void set(std::int64_t micros) { micros_ = micros; }
    void advanceMicros(std::int64_t delta) { micros_ += delta; }

private:
    std::int64_t micros_;
    std::int32_t offset_;
};

const Clock& activeClock();

// Installs a clock for the lifetime of this object (tests).
class ScopedClock {
public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

// Microseconds since the epoch from an ISO instant (with "Z" or an offset
// such as "+01:00"); false when the text is no instant.
bool parseIsoInstant(const std::string& text, std::int64_t& micros);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" of an instant.
std::string formatUtcInstant(std::int64_t micros);
// The current instant in that form.
std::string utcNowIso();
// Today's local calendar date "YYYY-MM-DD".
std::string localTodayIso();
// The local calendar date of an instant.
std::string localDateIso(std::int64_t micros);
// New record id: the current time in microseconds, base 36, lower case.
std::string newShortId();
std::string base36(std::uint64_t value);

// Days since 1970-01-01 of a civil date, and back.
std::int64_t daysFromCivil(int year, unsigned month, unsigned day);
void civilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day);

}  // namespace vantero
