#pragma once
// Inputs of the technical document tests: the fonts, a project with its
// installer, a hand-off section, and local time from the time zone
// database for Europe/Berlin.
#include <string>

#include "document/clock.hpp"
#include "document/json.hpp"
#include "exports/document_builders.hpp"

namespace vantero::technical_pdf_fixtures {

ExportFonts fonts();
// A project whose installer is "Sonnenbau GmbH" (no logo).
Json project();
// The defaults of the hand-off section with one attachment.
Json handoff();

// Installs a clock fixed at 2025-03-10T12:00:00Z whose local time is
// Europe/Berlin from the system's time zone database.
class BerlinTime {
public:
    BerlinTime();
    ~BerlinTime();
    BerlinTime(const BerlinTime&) = delete;
    BerlinTime& operator=(const BerlinTime&) = delete;

private:
    class ZoneClock final : public Clock {
    public:
        std::int64_t nowMicros() const override;
        std::int32_t localOffsetSeconds(std::int64_t micros) const override;
    };
    std::string previousTz_;
    bool hadTz_ = false;
    ZoneClock clock_;
    ScopedClock scoped_;
};

bool contains(const std::string& text, const std::string& part);
// The text of page n (1-based), layout kept.
std::string pageText(const std::string& pdf, int page);
int pageCount(const std::string& pdf);
// "<page> / <pages>" as pdftotext gives it (it may drop the blanks around the slash).
bool showsPageNumber(const std::string& text, int page, int pages);

}  // namespace vantero::technical_pdf_fixtures
