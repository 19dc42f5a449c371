/*
 * Supplies inputs and PDF checks for tests of the technical documents: fonts, a small project, a
 * hand-off section with one attachment, and text read back through pdfinfo and pdftotext.
 * BerlinTime fixes the clock and the time zone of the whole process while it lives, then restores
 * the zone.
 */
#include "technical_pdf_fixtures.hpp"

#include <cstdlib>
#include <ctime>

#include "exports/handoff_section.hpp"
#include "export_fixtures.hpp"
#include "reports/report_fixture.hpp"

namespace vantero::technical_pdf_fixtures {

ExportFonts fonts() { return {testing_support::regularFontBytes(), testing_support::boldFontBytes()}; }

Json project() {
    return parseJson(R"({"meta": {"projectNo": "2025-041", "title": "PV Haus Berg"},
                         "installer": {"name": "Sonnenbau GmbH", "city": "Ulm", "logo": ""}})");
}

Json handoff() {
    Json section = defaultHandoffSection();
    section["attachments"].push_back(export_fixtures::attachment("zaehler", 2048));
    return section;
}

BerlinTime::BerlinTime() : scoped_(clock_) {
    if (const char* tz = std::getenv("TZ")) {
        hadTz_ = true;
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        previousTz_ = tz;
    }
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library read the changed TZ; without it, local times could still follow the
    // former zone.
    tzset();
}

BerlinTime::~BerlinTime() {
    if (hadTz_) {
        setenv("TZ", previousTz_.c_str(), 1);
    } else {
        // An unset TZ is not the same as an empty one, so it is removed again.
        unsetenv("TZ");
    }
    tzset();
}

std::int64_t BerlinTime::ZoneClock::nowMicros() const {
    std::int64_t micros = 0;
    // Winter time applies on this date, so noon UTC is 13:00 in Berlin.
    parseIsoInstant("2025-03-10T12:00:00Z", micros);
    return micros;
}

std::int32_t BerlinTime::ZoneClock::localOffsetSeconds(std::int64_t micros) const {
    // Asks the system's zone rules for the given instant, so a summer date gets two hours and a
    // winter date one, whatever the fixed time is.
    return SystemClock().localOffsetSeconds(micros);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string pageText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    // First and last page are the same number, so only that page is read.
    return testing_support::popplerOutput(pdf, "pdftotext -layout -f " + n + " -l " + n + " {} -");
}

int pageCount(const std::string& pdf) {
    const std::string info = testing_support::popplerOutput(pdf, "pdfinfo {}");
    const std::size_t at = info.find("Pages:");
    // Skips the 6 characters of "Pages:"; stoi passes over the blanks and stops after the digits.
    // Without that line the count is 0, and a loop over the pages does not run.
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

bool showsPageNumber(const std::string& text, int page, int pages) {
    const std::string p = std::to_string(page), n = std::to_string(pages);
    return contains(text, p + " / " + n) || contains(text, p + "/" + n);
}

}  // namespace vantero::technical_pdf_fixtures
