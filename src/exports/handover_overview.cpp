/*
 * Derives the positions and summary lines of the hand-over screen and words its single rows. The
 * derivation runs through the bill of materials, the hand-off section and the comparison with the
 * stored baseline, each under its own catch, so a failure becomes a sentence in the result and the
 * later parts still run. The comparison needs a working bill of materials, and the profile line
 * needs a readable section. The row helpers turn values that are not text into empty strings. No
 * state is kept between calls, and the caller supplies the time.
 */
#include "exports/handover_overview.hpp"

#include <cmath>
#include <stdexcept>

#include "document/count_text.hpp"
#include "document/figure_text.hpp"
#include "document/joined_parts.hpp"
#include "exports/bill_of_materials.hpp"
#include "exports/handoff_section.hpp"
#include "exports/material_comparison.hpp"
#include "handover/handover_positions.hpp"

namespace vantero {

namespace {

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

std::string sentenceOf(const std::exception& error) { return error.what(); }

// The test has to come before the cast, because converting NaN, infinity or a value like -5 to an
// unsigned integer is undefined. Such sizes are shown as 0 bytes.
std::string sizeText(double bytes) {
    return fileSizeText(std::isfinite(bytes) && bytes > 0.0 ? static_cast<std::uint64_t>(bytes) : 0);
}

}  // namespace

std::string csvPresetShortLabel(const Json& preset) {
    if (textIs(preset, "complete")) return "Vollständig";
    if (textIs(preset, "procurement")) return "Einkauf / Warenwirtschaft";
    if (textIs(preset, "compact")) return "Kompakt";
    return "Benutzerdefiniert";
}

std::string attachmentSubtitle(const Json& attachment) {
    std::string category = textOf(jsonAt(attachment, "category"));
    // A category without a matching key keeps its stored text.
    for (const HandoffLabel& label : kAttachmentCategories)
        if (category == label.key) category = label.label;
    const std::string sha = textOf(jsonAt(attachment, "sha256"));
    return category + " · " + sizeText(readNumber(jsonAt(attachment, "size"))) + " · " + sha.substr(0, 12);
}

std::string positionSubtitle(const Json& position) {
    return joinedParts({textOf(jsonAt(position, "kind")), textOf(jsonAt(position, "manufacturer")),
                        textOf(jsonAt(position, "sku"))});
}

std::string positionQuantity(const Json& position) {
    return quantityWithUnitText(jsonAt(position, "quantity"), textOf(jsonAt(position, "unit")));
}

// A position without a text id also counts as an extra one, since the empty string does not start
// with the prefix.
bool isExtraMaterialPosition(const Json& position) { return !textOf(jsonAt(position, "id")).starts_with("auto-"); }

HandoverOverview deriveHandoverOverview(const Json& project, const Json& catalog, const std::string& projectId,
                                        std::int64_t nowMicros) {
    HandoverOverview overview;
    try {
        overview.positions = buildBillOfMaterials(project, catalog);
    } catch (const std::exception& error) {
        overview.positionsFailure = sentenceOf(error);
    }
    try {
        overview.section = readHandoffSection(project);
    } catch (const std::exception& error) {
        overview.sectionFailure = sentenceOf(error);
        // The defaults keep the section usable for its readers; sectionFailure is what tells them
        // from stored data.
        overview.section = defaultHandoffSection();
    }
    // The material list is not tried after a failed bill of materials, and both places show the
    // same sentence.
    if (!overview.positionsFailure.empty()) {
        overview.changesLine = overview.positionsFailure;
    } else {
        try {
            const Json list = buildMaterialList(project, catalog, nowMicros, projectId);
            const Json comparison = compareMaterialLists(readHandoverBaseline(project), list);
            if (jsonAt(comparison, "hasBaseline") == Json(true))
                overview.changesLine = countText(jsonAt(comparison, "changes").size(), "Änderung", "Änderungen") +
                                       " seit der letzten Übergabe";
            else
                overview.changesLine = "Noch keine Vergleichsbasis gespeichert";
        } catch (const std::exception& error) {
            overview.changesLine = sentenceOf(error);
        }
    }
    // The counts of the defaults would hide a stored section that is refused.
    if (!overview.sectionFailure.empty()) {
        // Returning here keeps the positions and the changes line, which are already set.
        overview.profileLine = overview.sectionFailure;
        return overview;
    }
    const Json& attachments = jsonAt(overview.section, "attachments");
    const std::size_t count = attachments.is_array() ? attachments.size() : 0;
    int checks = 0;
    for (const HandoffLabel& check : kSiteChecks)
        if (jsonAt(jsonAt(overview.section, "site"), check.key) == Json(true)) ++checks;
    // The 5 is fixed text while the loop walks kSiteChecks, so a change to that table needs a
    // change here. One attachment and three ticked checks end in "1 Unterlage · 3/5
    // Baustellenprüfungen".
    overview.profileLine = "CSV-Profil: " + csvPresetShortLabel(jsonAt(jsonAt(overview.section, "csv"), "preset")) +
                           " · " + std::to_string(count) + (count == 1 ? " Unterlage" : " Unterlagen") + " · " +
                           std::to_string(checks) + "/5 Baustellenprüfungen";
    return overview;
}

}  // namespace vantero
