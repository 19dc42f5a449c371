/*
 * Turns the blocks of a template section into a flat list of field specs, in block order.
 * surveySectionFields derives an id prefix from the section's place in the template and builds the
 * fields by block kind, partly through the helpers; each field then looks up its options under its
 * finished id. Answers are stored under these ids, so moving a section, grid row or grid column in
 * the template separates existing answers from their fields.
 */
#include "site_survey/survey_fields.hpp"

#include <stdexcept>

namespace vantero {
namespace {

// The template is an installed asset and trusted; a block of another shape
// fails with nlohmann's type error rather than producing a guessed field.
std::string text(const Json& value) { return value.get<std::string>(); }

Json optionsOf(const Json& fieldOptions, const std::string& id) {
    const Json& entry = jsonAt(fieldOptions, id);
    // Without an entry the field gets an empty object, so a later look for "required" or "input"
    // finds nothing set.
    return entry.is_object() ? entry : Json::object();
}

// The open cells of a grid become text fields labelled by the last fixed
// cell to their left and the column header.
void appendGridFields(const Json& args, const std::string& prefix, const Json& fieldOptions,
                      std::vector<SurveyFieldSpec>& out) {
    const std::string gridId = text(args.at(0));
    const Json& headers = args.at(1);
    const Json& rows = args.at(2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Json& row = rows[r];
        // Starts empty in each row, so a label never carries over from the row above.
        std::string rowText;
        for (std::size_t c = 0; c < headers.size(); ++c) {
            // A row shorter than the headers is open at its end: the cells it lacks become fields
            // too.
            if (c < row.size() && !row[c].is_null()) {
                rowText = text(row[c]);
                continue;
            }
            SurveyFieldSpec field;
            // Rows and columns count from 1, fixed cells included: prefix "p03_" and grid "g" give
            // "p03_g_2_3" for the third column of the second row.
            field.id = prefix + gridId + "_" + std::to_string(r + 1) + "_" + std::to_string(c + 1);
            field.label = (rowText.empty() ? "Zeile " + std::to_string(r + 1) : rowText) + " · " + text(headers[c]);
            field.kind = "text";
            field.fieldOptions = optionsOf(fieldOptions, field.id);
            out.push_back(std::move(field));
        }
    }
}

void appendPairs(const Json& pairs, const char* kind, const std::string& prefix, const Json& fieldOptions,
                 std::vector<SurveyFieldSpec>& out) {
    for (const Json& pair : pairs) {
        SurveyFieldSpec field;
        field.id = prefix + text(pair.at(0));
        field.label = text(pair.at(1));
        field.kind = kind;
        field.fieldOptions = optionsOf(fieldOptions, field.id);
        out.push_back(std::move(field));
    }
}

}  // namespace

std::string surveyFieldPrefix(std::size_t position) {
    std::string digits = std::to_string(position);
    // Pads to at least two digits: 3 gives "p03_", 12 gives "p12_" and 100 gives "p100_".
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "p" + digits + "_";
}

std::vector<SurveyFieldSpec> surveySectionFields(const SurveyTemplate& surveyTemplate, const Json& section) {
    const Json& sections = templateSections(surveyTemplate);
    std::size_t position = 0;
    for (std::size_t k = 0; k < sections.size() && position == 0; ++k) {
        // Compares addresses, not contents, so the caller must pass a reference into this
        // template's own sections; an equal copy is not found and throws below. Positions count
        // from 1, which leaves 0 to mean not found.
        if (&sections[k] == &section) position = k + 1;
    }
    if (position == 0) throw std::invalid_argument("section is not one of the template's sections");
    const std::string prefix = surveyFieldPrefix(position);
    const Json& fieldOptions = jsonAt(surveyTemplate.data, "fieldOptions");

    std::vector<SurveyFieldSpec> fields;
    const Json& blocks = jsonAt(section, "blocks");
    if (!blocks.is_array()) return fields;
    for (const Json& block : blocks) {
        const Json& kind = jsonAt(block, "kind");
        const Json& args = jsonAt(block, "args");
        // A block whose kind matches none of these branches adds no field.
        if (textIs(kind, "fields_row")) {
            appendPairs(args.at(0), "text", prefix, fieldOptions, fields);
        } else if (textIs(kind, "checks")) {
            appendPairs(args.at(0), "check", prefix, fieldOptions, fields);
        } else if (textIs(kind, "box") || textIs(kind, "choice")) {
            SurveyFieldSpec field;
            field.id = prefix + text(args.at(0));
            field.label = text(args.at(1));
            field.kind = textIs(kind, "box") ? "multiline" : "choice";
            // Only a choice has a third argument with its options; reading it for a box could
            // throw.
            if (field.kind == "choice") {
                for (const Json& option : args.at(2)) field.options.push_back(text(option));
            }
            field.fieldOptions = optionsOf(fieldOptions, field.id);
            fields.push_back(std::move(field));
        } else if (textIs(kind, "grid")) {
            appendGridFields(args, prefix, fieldOptions, fields);
        }
    }
    return fields;
}

}  // namespace vantero
