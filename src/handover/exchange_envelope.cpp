/*
 * Validates the two kinds of JSON envelope that come back to the planning, a quote return and a
 * report return. validateExchangeEnvelope takes a whole envelope: it runs the general import
 * check, then tests the outer keys, the format and the payload digest before it hands the payload
 * to the check of its kind. Those checks are built from the small require functions, which throw
 * on a violation. No function here changes its input or keeps state, so an accepted payload is
 * returned exactly as it was received.
 */
#include "handover/exchange_envelope.hpp"

#include <algorithm>
#include <unordered_set>

#include "document/base64.hpp"
#include "document/blank_text.hpp"
#include "document/field_labels.hpp"
#include "document/iso_date_time.hpp"
#include "document/json_fingerprint.hpp"
#include "document/trim_text.hpp"

namespace vantero {
namespace {

bool isOneOf(const Json& value, std::initializer_list<std::string_view> allowed) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

void validatePlanningSource(const Json& source) {
    requireExchangeObject(source, "Planungsbezug");
    validatePlanningReference(source);
}

// Checks the offer on its own; whether its totals agree with the cost lines is decided in
// validateQuoteReturn.
void validateOffer(const Json& offer) {
    requireExchangeObject(offer, "Angebot");
    requireExactKeys(offer,
                     {"id", "instanceId", "companyName", "customerId", "projectId", "revision", "number", "date",
                      "currency", "netCents", "grossCents"},
                     "Angebot");
    for (const char* key : {"id", "instanceId", "companyName", "customerId", "projectId"}) {
        requireExchangeText(jsonAt(offer, key), key);
    }
    // The number may be empty, as true is passed for emptyAllowed, yet it still has to be text of
    // at most 240 UTF-16 units.
    requireExchangeText(jsonAt(offer, "number"), "Angebotsnummer", 240, true);
    const std::string& date = requireExchangeText(jsonAt(offer, "date"), "Angebotsdatum", 10);
    requireCondition(isIsoDate(date), "Angebotsdatum ungültig.");
    requireExchangeWholeNumber(jsonAt(offer, "revision"), "Angebotsrevision", 1);
    requireCondition(textIs(jsonAt(offer, "currency"), "EUR"), "Nur EUR wird unterstützt.");
    requireExchangeWholeNumber(jsonAt(offer, "netCents"), "Angebot netto");
    requireExchangeWholeNumber(jsonAt(offer, "grossCents"), "Angebot brutto");
}

}  // namespace

std::string stableJsonText(const Json& value) { return canonicalJson(value); }

std::string payloadDigest(const Json& payload) { return fingerprintJson(payload); }

// Returns a reference into value, which stays valid only as long as that JSON does.
const std::string& requireExchangeText(const Json& value, const std::string& label, std::size_t maxLength,
                                       bool emptyAllowed) {
    bool ok = value.is_string();
    if (ok) {
        const auto& text = value.get_ref<const std::string&>();
        // Length counts UTF-16 units, not UTF-8 bytes: an ä is one unit though it takes two bytes,
        // and most emoji count as two. An embedded null character is refused at any length.
        ok = utf16Length(text) <= maxLength && (emptyAllowed || !isBlankText(text)) &&
             text.find('\0') == std::string::npos;
    }
    if (!ok) throw FormatError(refusalFieldName(label) + " fehlt oder ist ungültig.");
    return value.get_ref<const std::string&>();
}

// Both bounds are inclusive. A value stored as floating point is refused even without a fraction,
// so 100.0 does not pass for 100.
double requireExchangeWholeNumber(const Json& value, const std::string& label, double min, double max) {
    bool ok = value.is_number_integer();
    if (ok) {
        const double v = readNumber(value);
        ok = v >= min && v <= max;
    }
    if (!ok) throw FormatError(refusalFieldName(label) + ": gültige ganze Zahl erforderlich.");
    return readNumber(value);
}

void requireSha256Text(const Json& value, const std::string& label) {
    if (!isLowerHex64(value)) throw FormatError(refusalFieldName(label) + ": Prüfsumme ungültig.");
}

const Json& requireExchangeObject(const Json& value, const std::string& label) {
    requireCondition(value.is_object(), label + ": Objekt erwartet.");
    return value;
}

// Equal size plus presence of each listed key leaves no room for extra ones: of the four envelope
// keys, a fifth member fails by size and a misspelt one by contains. The list must not repeat a
// key, or the count would admit a foreign one.
void requireExactKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& label) {
    bool ok = object.is_object() && object.size() == keys.size();
    if (ok) {
        for (const std::string_view key : keys) ok = ok && object.contains(key);
    }
    requireCondition(ok, label + ": unbekannte oder fehlende Felder.");
}

void requireUtcInstant(const Json& value) {
    const std::string& text = requireExchangeText(value, "Zeitpunkt", 40);
    // The trailing Z is required apart from the date-time form, so a time with an offset such as
    // +02:00 is refused.
    requireCondition(text.back() == 'Z' && isIsoDateTime(text), "UTC-Zeitpunkt erforderlich.");
}

void validatePlanningReference(const Json& reference) {
    requireExchangeObject(reference, "Planungsbezug");
    requireExactKeys(reference, {"application", "projectId", "variantId", "revisionId", "edition", "exportId"},
                     "Planungsbezug");
    requireCondition(textIs(jsonAt(reference, "application"), "Vantero"), "Falsche Planungsanwendung.");
    for (const char* key : {"projectId", "variantId", "revisionId", "exportId"}) {
        requireExchangeText(jsonAt(reference, key), key, 200);
    }
    requireCondition(isOneOf(jsonAt(reference, "edition"), {"standard", "havik"}), "Unzulässige Ausgabe.");
}

void validateQuoteReturn(const Json& payload) {
    requireExactKeys(payload,
                     {"id", "createdAt", "source", "offer", "costs", "technicalIssues", "storageIncluded", "confirmed"},
                     "Angebotskosten");
    requireExchangeText(jsonAt(payload, "id"), "Rückgabe-ID", 100);
    requireUtcInstant(jsonAt(payload, "createdAt"));
    validatePlanningSource(jsonAt(payload, "source"));
    const Json& offer = jsonAt(payload, "offer");
    validateOffer(offer);
    // confirmed must be the boolean true; storageIncluded may be either value but has to be
    // stated.
    requireCondition(jsonAt(payload, "confirmed") == true && jsonAt(payload, "storageIncluded").is_boolean(),
                     "Angebotskosten und Leistungsumfang ausdrücklich bestätigen.");
    const Json& issues = jsonAt(payload, "technicalIssues");
    requireCondition(issues.is_array() && issues.size() <= 200, "Technische Abweichungen ungültig.");
    for (const Json& issue : issues) requireExchangeText(issue, "Technischer Hinweis", 1000);

    const Json& costs = jsonAt(payload, "costs");
    requireCondition(costs.is_array() && !costs.empty() && costs.size() <= 150,
                     "1 bis 150 Kostenpositionen erforderlich.");
    std::unordered_set<std::string> ids;
    double netTotal = 0;
    double grossTotal = 0;
    for (const Json& line : costs) {
        requireExchangeObject(line, "Kostenposition");
        requireExactKeys(line, {"id", "label", "category", "netCents", "grossCents"}, "Kostenposition");
        const std::string& id = requireExchangeText(jsonAt(line, "id"), "Positionskennung", 100);
        // insert reports false for an id already seen, so a line sent twice is refused and not
        // counted twice.
        requireCondition(ids.insert(id).second, "Doppelte Kostenposition.");
        requireExchangeText(jsonAt(line, "label"), "Position", 500);
        requireCondition(isOneOf(jsonAt(line, "category"), {"pv", "battery", "other", "excluded"}),
                         "Kostenposition zuordnen.");
        const double net = requireExchangeWholeNumber(jsonAt(line, "netCents"), "Nettobetrag");
        const double gross = requireExchangeWholeNumber(jsonAt(line, "grossCents"), "Bruttobetrag");
        requireCondition(gross >= net, "Bruttobetrag kleiner als Nettobetrag.");
        // Net and gross are summed apart, and both must match the offer to the cent: lines of
        // 1000/1190 and 500/595 need netCents 1500 and grossCents 1785.
        netTotal += net;
        grossTotal += gross;
    }
    // Sums of at most 150 whole numbers below 1e9 are exact in a double.
    requireCondition(netTotal == readNumber(jsonAt(offer, "netCents")) &&
                         grossTotal == readNumber(jsonAt(offer, "grossCents")),
                     "Kostenpositionen passen nicht zur Angebotssumme.");
}

// The quote is named only by its id and digest; their form is checked here, without a comparison
// with the quote itself.
void validateReportReturn(const Json& payload) {
    requireExactKeys(payload,
                     {"quoteId", "quoteSha256", "createdAt", "source", "offerId", "offerRevision", "instanceId",
                      "calculationSha256", "priceBasis", "investmentCents", "additionalCents", "pdf"},
                     "Berichtsrückgabe");
    for (const char* key : {"quoteId", "offerId", "instanceId"}) requireExchangeText(jsonAt(payload, key), key);
    requireSha256Text(jsonAt(payload, "quoteSha256"), "Angebotskosten");
    requireSha256Text(jsonAt(payload, "calculationSha256"), "Berechnung");
    requireUtcInstant(jsonAt(payload, "createdAt"));
    validatePlanningSource(jsonAt(payload, "source"));
    requireExchangeWholeNumber(jsonAt(payload, "offerRevision"), "Angebotsrevision", 1);
    requireCondition(isOneOf(jsonAt(payload, "priceBasis"), {"net", "gross"}), "Preisbasis fehlt.");
    requireExchangeWholeNumber(jsonAt(payload, "investmentCents"), "Investition", 1);
    requireExchangeWholeNumber(jsonAt(payload, "additionalCents"), "Weitere Kosten");

    const Json& pdf = jsonAt(payload, "pdf");
    requireExchangeObject(pdf, "PDF");
    requireExactKeys(pdf, {"name", "size", "sha256", "base64"}, "PDF");
    requireCondition(textIs(jsonAt(pdf, "name"), "Kundenbericht.pdf"), "Unerwarteter Berichtsname.");
    // The lower bound 5 is the length of the %PDF- mark tested below. The upper one fits the
    // Base64 limit, as 6,000,000 bytes / 3 * 4 gives exactly 8,000,000 characters.
    const double size = requireExchangeWholeNumber(jsonAt(pdf, "size"), "PDF-Größe", 5, 6000000);
    requireSha256Text(jsonAt(pdf, "sha256"), "PDF");
    const std::string& base64 = requireExchangeText(jsonAt(pdf, "base64"), "PDF-Inhalt", 8000000);
    const std::optional<std::string> bytes = decodeBase64Strict(base64);
    requireCondition(bytes.has_value(), "PDF-Inhalt ist nicht gültig Base64-kodiert.");
    // Size, digest and mark are all tested on the decoded bytes, so a stated size or digest that
    // does not fit the content is refused.
    requireCondition(static_cast<double>(bytes->size()) == size && textIs(jsonAt(pdf, "sha256"), sha256Hex(*bytes)) &&
                         bytes->compare(0, 5, "%PDF-") == 0,
                     "Kundenbericht beschädigt oder kein PDF.");
}

// Returns a reference into envelope, so the envelope must outlive the use of the payload.
const Json& validateExchangeEnvelope(const Json& envelope, std::string_view kind) {
    // kind is what the caller expects, not what the envelope claims; the envelope's format has to
    // equal it below.
    requireCondition(kind == kQuoteReturnKind || kind == kReportReturnKind, "Unbekannter Austauschvertrag.");
    checkImportedJson(envelope);
    requireExactKeys(envelope, {"format", "version", "payload", "sha256"}, "Austauschdatei");
    requireCondition(textIs(jsonAt(envelope, "format"), kind) && numberIs(jsonAt(envelope, "version"), 1),
                     "Unbekanntes Austauschformat oder nicht unterstützte Version.");
    const Json& payload = requireExchangeObject(jsonAt(envelope, "payload"), "Inhalt");
    requireSha256Text(jsonAt(envelope, "sha256"), "Inhalt");
    // The digest covers the payload only; format and version were already compared with the
    // expected values.
    requireCondition(textIs(jsonAt(envelope, "sha256"), payloadDigest(payload)),
                     "Die Austauschdatei wurde verändert oder ist beschädigt.");
    // Measured on the envelope written anew, not on the received text. A report with the full
    // 8,000,000 characters of Base64 has 500,000 bytes left for everything else.
    const std::size_t limit = kind == kQuoteReturnKind ? 512000 : 8500000;
    requireCondition(writeJson(envelope).size() <= limit, "Austauschdatei ist zu groß.");
    if (kind == kQuoteReturnKind) {
        validateQuoteReturn(payload);
    } else {
        validateReportReturn(payload);
    }
    return payload;
}

}  // namespace vantero
