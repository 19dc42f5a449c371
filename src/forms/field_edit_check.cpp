/*
 * Answers with a sentence whether an edit may be stored, where an empty string means yes. The
 * rules themselves throw, and sentenceOf turns each exception into its text. An edit goes first
 * through applyProjectFieldEdit on a copy and, if accepted there, through the validator of its
 * section.
 */
#include "forms/field_edit_check.hpp"

#include <exception>

#include "document/core_sections.hpp"
#include "workspace/field_edits.hpp"

namespace vantero {

namespace {

// A path without a dot is its own section: find gives npos and substr then keeps the whole text.
std::string_view firstStep(std::string_view path) { return path.substr(0, path.find('.')); }

// Standard exceptions count as refusals too, so an unexpected one blocks the write instead of
// escaping to the form.
template <typename Check>
std::string sentenceOf(Check&& check) {
    try {
        check();
        return {};
    } catch (const FormatError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return error.what();
    }
}

}  // namespace

std::string checkProjectSection(const Json& project, std::string_view path, const Json& referenceData) {
    const std::string_view section = firstStep(path);
    return sentenceOf([&] {
        if (section == "meta") {
            validateMetaAndInstaller(project);
        } else if (section == "location") {
            validateLocationSection(project, false);
        } else if (section == "system") {
            validateSystemSection(project, false);
            // The balcony type also resets the feed-in choice.
            if (path == "system.installationType") validateEconomicsSection(project);
        } else if (section == "phaseComparison") {
            validatePhaseComparison(project, false);
        } else if (section == "consumption") {
            validateConsumptionSection(project, referenceData);
        } else if (section == "battery") {
            validateStorageSections(project);
        } else if (section == "economics") {
            validateEconomicsSection(project);
        } else if (section == "scenarios") {
            validateScenarios(jsonAt(project, "scenarios"));
        }
    });
}

std::string checkProjectFieldEdit(const Json& project, std::string_view path, const Json& value,
                                  const Json& referenceData, const Json& catalog) {
    // The edit needs its own copy because the untouched project is validated again below for
    // comparison.
    Json changed = project;
    const FieldEditContext context{referenceData, catalog};
    const std::string refused = sentenceOf([&] { applyProjectFieldEdit(changed, path, value, context); });
    if (!refused.empty()) return refused;
    std::string sentence = checkProjectSection(changed, path, referenceData);
    if (sentence.empty()) return {};
    // A document opened with this rule already broken may still be mended.
    if (checkProjectSection(project, path, referenceData) == sentence) return {};
    // Reached when the old project passes this section or fails it with different words.
    return sentence;
}

}  // namespace vantero
