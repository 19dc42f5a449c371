/*
 * Decides whether an article may be used, by passing its release record through a chain of checks
 * that ends at the first reason found. checkProductRelease handles an absent record and turns a
 * FormatError into a reason, so the inner checks may simply throw. The last link is the register
 * certificate, which can also be checked on its own. Time comes from activeClock() and is counted
 * in microseconds.
 */
#include "catalog/product_release.hpp"

#include <cstdint>

#include "catalog/catalog_article.hpp"
#include "catalog/electrical_product_data.hpp"
#include "catalog/zoned_timestamp.hpp"
#include "design/product_checks.hpp"
#include "document/clock.hpp"
#include "document/release_status.hpp"
#include "document/trim_text.hpp"

namespace vantero {

namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr std::int64_t kDay = 86400 * kSecond;

int utcYear(std::int64_t micros) {
    // Integer division rounds towards zero, so an instant before 1970 needs one day less to land
    // on its own date. Without this, noon on 31 December 1950 would count as 1 January 1951 and
    // pass the test for placeholder years.
    std::int64_t days = micros / kDay;
    if (micros % kDay < 0) --days;
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    return year;
}

// The instant of local midnight at the start of the UTC calendar date of
// micros, then one day later: the first moment the validity has ended.
std::int64_t endOfValidity(std::int64_t micros) {
    std::int64_t days = micros / kDay;
    if (micros % kDay < 0) --days;
    const std::int64_t utcMidnight = days * kDay;
    const Clock& clock = activeClock();
    // The offset at local midnight; asking twice settles a DST change near it.
    std::int64_t local = utcMidnight - clock.localOffsetSeconds(utcMidnight) * kSecond;
    local = utcMidnight - clock.localOffsetSeconds(local) * kSecond;
    // With an offset of +2 hours, an end date of 30 June starts at 22:00 UTC on 29 June and the
    // validity ends at 22:00 UTC on 30 June. The named day is thus usable in full by local time.
    return local + kDay;
}

// The order decides which reason is shown: a block comes before an open review, and both come
// before any look at the product data. Must run inside the try of checkProductRelease, since
// damaged records throw.
std::optional<std::string> releaseReason(const Json& article, const Json& release, bool checkRegister) {
    requireCondition(release.is_object(), "Produktfreigabe beschädigt.");
    validateReleaseStatus(release);
    const Json& status = jsonAt(release, "status");
    if (textIs(status, "blocked")) {
        return "Produkt gesperrt: " + valueText(jsonAt(release, "reason"));
    }
    if (!textIs(status, "released")) return std::string(kProductReviewOpen);
    // The release holds only for the data it was given for. A changed fingerprint ends it even
    // while the status still says released.
    if (!textIs(jsonAt(release, "fingerprint"), fingerprintProduct(article))) {
        return std::string("Produktdaten seit der Freigabe verändert. Erneut prüfen.");
    }
    if (!listMissingProductData(article).empty()) return std::string("Produktdaten sind unvollständig.");
    const Json& electrical = jsonAt(article, "electrical");
    if (!electrical.is_null()) {
        validateElectricalProductData(electrical, valueText(jsonAt(article, "category")), true);
    }
    const Json& registry = jsonAt(article, "registry");
    // An article without a register record needs no certificate, so the chain ends here with no
    // objection.
    if (registry.is_null()) return std::nullopt;
    const Json& sku = jsonAt(article, "sku");
    if (!sku.is_string() || !textIs(jsonAt(registry, "model"), sku.get_ref<const std::string&>())) {
        return std::string("Modellbezeichnung und ZEREZ-Nachweis widersprechen sich.");
    }
    // With checkRegister false, the model comparison above still applies and only the certificate
    // check is left out.
    if (checkRegister) return checkZerezCertificate(registry);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> checkProductRelease(const Json& article, bool requireCentralRelease,
                                               bool checkRegister) {
    const Json& release = jsonAt(article, "release");
    // Without a release record none of the later checks run. The caller's flag alone decides
    // whether that is a reason.
    if (release.is_null()) {
        if (requireCentralRelease) return std::string("Zentrale Produktfreigabe fehlt.");
        return std::nullopt;
    }
    try {
        return releaseReason(article, release, checkRegister);
    } catch (const FormatError& error) {
        return std::string(error.what());
    }
}

std::optional<std::string> checkZerezCertificate(const Json& registry) {
    try {
        validateRegistryRecord(registry);
        if (jsonAt(registry, "eligible") != Json(true)) {
            return std::string("ZEREZ-Nachweis nicht für Vorschläge freigegeben.");
        }
        const Json& status = jsonAt(registry, "status");
        if (!textIs(status, "Valid / Ongoing")) {
            return "ZEREZ-Zertifikat ist nicht gültig: " + status.get<std::string>();
        }
        const std::int64_t now = activeClock().nowMicros();
        const std::int64_t fetched = parseZonedTimestamp(jsonAt(registry, "fetchedAt"), "ZEREZ-Datenstand");
        // A fetch time up to 300 seconds ahead is accepted, which tolerates slightly different
        // clocks. An age of exactly 30 days still passes.
        if (fetched > now + 300 * kSecond || now - fetched > 30 * kDay) {
            return std::string("ZEREZ-Datenstand älter als 30 Tage oder ungültig; Datenbestand aktualisieren.");
        }
        // Either date may be absent, and an absent one sets no limit on its side.
        std::optional<std::int64_t> start, end;
        if (isPresent(registry, "validityStartDate")) {
            start = parseZonedTimestamp(jsonAt(registry, "validityStartDate"), "ZEREZ-Zertifikatsbeginn");
        }
        if (isPresent(registry, "validityEndDate")) {
            end = parseZonedTimestamp(jsonAt(registry, "validityEndDate"), "ZEREZ-Zertifikatsende");
        }
        // Dates up to 1950 are the register's placeholders for "not given".
        if (start && utcYear(*start) > 1950 && *start > now) {
            return std::string("ZEREZ-Zertifikatszeitraum beginnt erst in der Zukunft.");
        }
        // The end is exclusive: at the very moment endOfValidity returns, the certificate has
        // expired.
        if (end && utcYear(*end) > 1950 && now >= endOfValidity(*end)) {
            return std::string("ZEREZ-Zertifikatszeitraum ist abgelaufen.");
        }
        return std::nullopt;
    } catch (const FormatError& error) {
        return std::string(error.what());
    }
}

}  // namespace vantero
