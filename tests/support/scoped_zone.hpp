#pragma once
// Sets the machine's zone (TZ) for a test and puts the one before back.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vantero::testing_support {

class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) previous_ = tz;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<std::string> previous_;
};

inline constexpr const char* kMachineZones[] = {"UTC", "Europe/Berlin", "America/New_York"};

}  // namespace vantero::testing_support
