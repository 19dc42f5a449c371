/*
 * Builds small texts and blocks that the report pages share. The functions that take the context
 * read the project or the main economics from it, so they see the same derived values as the other
 * pages, and a first read can throw a FormatError. A piece that does not apply comes back empty,
 * whereas an offer date that cannot be read throws, so no offer line appears with a damaged date.
 */
#include "reports/report_pieces.hpp"

#include <cctype>

#include "engine/energy/ground_park.hpp"
#include "engine/energy/price_status.hpp"
#include "handover/quote_roundtrip.hpp"
#include "reports/pdf_images.hpp"
#include "reports/report_blocks.hpp"
#include "reports/report_numbers.hpp"
#include "reports/report_theme.hpp"
#include "results/monthly_energy_chart.hpp"

namespace vantero {

namespace {

constexpr const char* kChartLegend =
    "Gelb: PV-Erzeugung · Grau: Netzbezug · Grün: Batteriestrom (Entladung). Batteriestrom zeigt die nutzbare "
    "Entladung des Speichers; er ist keine zusätzliche PV-Erzeugung.";
constexpr const char* kChartLegendWithoutStorage = "Gelb: PV-Erzeugung · Grau: Netzbezug.";

// "dd.MM.yyyy" of an ISO date or date-time.
std::string germanDate(const Json& value) {
    // A value that is not a string becomes empty text and so fails the length test below.
    const std::string text = value.is_string() ? value.get<std::string>() : std::string();
    // The length test stands first, so the reads at 4 and 7 stay in range, and position 10 is read
    // only when the text is longer than ten characters.
    const bool shaped = text.size() >= 10 && text[4] == '-' && text[7] == '-' &&
                        (text.size() == 10 || text[10] == 'T' || text[10] == ' ');
    auto digits = [&](std::size_t from, std::size_t n) {
        for (std::size_t i = from; i < from + n; ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        return true;
    };
    // The digit test runs only on a shaped text, and the stoi calls below rely on it.
    if (!shaped || !digits(0, 4) || !digits(5, 2) || !digits(8, 2))
        throw FormatError("Angebot: Das Angebotsdatum ist kein gültiges Datum.");
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        throw FormatError("Angebot: Das Angebotsdatum ist kein gültiges Datum.");
    // 2025-03-07T10:00 becomes 07.03.2025; the time is dropped.
    return text.substr(8, 2) + "." + text.substr(5, 2) + "." + text.substr(0, 4);
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : reportCellText(value); }

}  // namespace

Json withCurrentInstaller(const Json& project, const Json& companyProfile) {
    Json copy = project;
    copy["installer"] = companyProfile;
    return copy;
}

bool areReportPricesAvailable(ReportContext& context) {
    // Unconfirmed prices end the test here, so the main economics are not read, and cannot throw,
    // for such a project.
    if (!arePricesConfirmed(context.project())) return false;
    const Json& available = jsonAt(context.mainEconomics(), "available");
    return available.is_boolean() && available.get<bool>();
}

std::optional<Json> parkMarketStorage(ReportContext& context) {
    const Json& project = context.project();
    if (!isGroundParkMarketContract(project)) return std::nullopt;
    const Json& storage = jsonAt(jsonAt(jsonAt(project, "groundPark"), "market"), "storage");
    const Json& enabled = jsonAt(storage, "enabled");
    // Only a boolean true switches the storage on; a missing mark or one of another type means
    // none.
    if (!storage.is_object() || !enabled.is_boolean() || !enabled.get<bool>()) return std::nullopt;
    return storage;
}

std::string installationTypeLabel(const Json& project) {
    const Json& type = jsonAt(jsonAt(project, "system"), "installationType");
    if (textIs(type, "ground")) return "Freiflächenanlage";
    // What follows is the default: a missing or unknown type is named as a roof plant.
    if (textIs(type, "balcony")) return "Balkonkraftwerk";
    return "Dachanlage";
}

std::vector<BlockPtr> offerBasisLines(ReportContext& context) {
    const Json& project = context.project();
    // A quote that is not current must not be named as the basis of the figures, so the page gets
    // no line at all.
    if (!isActiveQuoteCurrent(project)) return {};
    const Json& active = jsonAt(readQuoteRoundtrip(project), "active");
    const Json& theOffer = jsonAt(jsonAt(jsonAt(active, "quote"), "payload"), "offer");
    const std::string number = textOf(jsonAt(theOffer, "number"));
    const bool net = textIs(jsonAt(jsonAt(project, "economics"), "priceBasis"), "net");
    // The additional costs are held in cents, and the division by 100.0 keeps the fraction: 12550
    // becomes 125.5 euros.
    const std::string text =
        "Investitionsbasis: Quotara · " + (number.empty() ? std::string("Angebotsentwurf") : number) + " · Stand " +
        textOf(jsonAt(theOffer, "revision")) + " vom " + germanDate(jsonAt(theOffer, "date")) + " · " +
        textOf(jsonAt(theOffer, "companyName")) + ". " + (net ? "Nettopreise" : "Bruttopreise") +
        " nach Rabatt; nicht gewählte Optionen sind nicht enthalten. Zusätzliche Anlagenkosten außerhalb des "
        "Angebots: " +
        formatReportEuro(readNumber(jsonAt(active, "additionalCents"), 0) / 100.0) + ".";
    return {reportParagraph(context, text)};
}

BlockPtr monthlyEnergyChartBlock(ReportContext& context) {
    const bool storage = !feedsAllWithoutStorage(context.project());
    const std::string svg = buildMonthlyEnergyChartSvg(jsonAt(jsonAt(context.result, "year1"), "monthly"), storage);
    BlockPtr chart = imageBlock(readSvgImage(svg), 0, 0);
    chart->fitWidth = true;
    // Chart and legend follow the same `storage` flag, so the green battery power is explained
    // only where the drawing was asked to show it.
    BlockPtr legend = textBlock(storage ? kChartLegend : kChartLegendWithoutStorage, 8, false, kBlack);
    legend->textAlign = HAlign::Center;
    return columnBlock({chart, spacerBlock(8), legend}, HAlign::Center);
}

}  // namespace vantero
