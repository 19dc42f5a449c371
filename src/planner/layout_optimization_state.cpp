/*
 * Fills the inputs of the dialog, keeps them per project in the controller's screenStates, checks
 * the typed numbers and turns them into the search request. Opening runs in two steps: values from
 * the project and the planner copy come first, then the kept ones are laid over them, since the
 * second step compares against the ground flag and area list set by the first.
 * layoutOptimizationInputRefusal belongs before buildLayoutOptimizationRequest, because the
 * request turns text that does not read into null without naming the field.
 */
#include "planner/layout_optimization_state.hpp"

#include <algorithm>
#include <cmath>

#include "consumption/german_number_input.hpp"
#include "design/string_design_screen_state.hpp"
#include "document/schema_version.hpp"
#include "document/trim_text.hpp"
#include "layout/optimizable_roofs.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

// The shortest decimal form with a decimal comma ("3.0" becomes "3,0").
std::string withDecimalComma(std::string text) {
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    return text;
}

Json parsedOrNull(std::string_view text) {
    const std::optional<double> value = parseGermanNumber(text);
    return value ? Json(*value) : Json();
}

// A whole number typed alone, else null.
Json wholeOrNull(std::string_view text) {
    const std::optional<double> value = parseGermanNumber(trimWhitespace(text));
    // The limit of 1e9 keeps the cast below in range and also stops infinity, which equals its own
    // truncation. 12 passes, while 12.5 fails because it truncates to 12.
    if (!value || std::trunc(*value) != *value || std::fabs(*value) > 1e9) return Json();
    return Json(static_cast<std::int64_t>(*value));
}

// Gives one entry more than there are semicolons, so positions match what was typed: "0,4;0,6"
// becomes [0.4, 0.6], and a part that does not read holds its place as null.
Json rowGapList(const std::string& text) {
    Json gaps = Json::array();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        // Without a further semicolon end is npos, and substr cuts the oversized length off at the
        // end of the text.
        gaps.push_back(parsedOrNull(trimWhitespace(std::string_view(text).substr(start, end - start))));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return gaps;
}

// Relies on the set's own ascending order; a container without that order would not give a sorted
// list.
template <class Set>
Json ascending(const Set& values) {
    Json list = Json::array();
    for (const auto value : values) list.push_back(value);
    return list;
}

const Json& selectedDesign(const Json& project) { return jsonAt(jsonAt(project, "electrical"), "selected"); }

std::string textOrEmpty(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

namespace {

// The project id in the key keeps the inputs of one project from showing up in another.
std::string keptInputsKey(const WorkspaceController& controller) {
    return "layoutOptimizationInputs:" + controller.projectId();
}

// Reads back what ascending wrote. Anything but an array gives an empty set, entries that are not
// whole numbers are skipped, and duplicates collapse.
std::set<int> numberSet(const Json& list) {
    std::set<int> values;
    if (!list.is_array()) return values;
    for (const Json& value : list) {
        if (value.is_number_integer()) values.insert(value.get<int>());
    }
    return values;
}

// The values the planner set when the dialog was last open for this
// project; an area no longer to be optimised and an inverter no longer
// offered keep the values of the opening.
void restoreKeptInputs(LayoutOptimizationDialogState& state, const WorkspaceController& controller) {
    const auto kept = controller.screenStates.find(keptInputsKey(controller));
    if (kept == controller.screenStates.end() || !kept->second.is_object()) return;
    const Json& held = kept->second;
    // The same fields mean different things in the two kinds of project: the gap is one number on
    // a rooftop and a list on the ground. When the kind has changed, the whole record is therefore
    // ignored.
    if (jsonAt(held, "ground") != Json(state.ground)) return;
    const std::string inverter = textOrEmpty(jsonAt(held, "inverter"));
    // An empty id is a valid choice, namely no inverter, so it is accepted without a look at the
    // catalog.
    bool offered = inverter.empty();
    for (const auto& choice : inverterChoices(controller.catalog())) offered = offered || choice.first == inverter;
    if (offered) state.chosenInverterId = inverter;
    const Json& area = jsonAt(held, "areaIndex");
    // A kept index of -1, stored when there was no area, turns into a huge unsigned value here and
    // is not found in the list, so it counts as not kept.
    const bool areaKept =
        area.is_number_integer() && std::find(state.optimizableAreas.begin(), state.optimizableAreas.end(),
                                              static_cast<std::size_t>(area.get<std::int64_t>())) !=
                                        state.optimizableAreas.end();
    if (areaKept) {
        state.areaIndex = area.get<std::int64_t>();
        // Compared with a JSON true, not converted, so a missing or differently typed value reads
        // as off.
        state.areaSearchOn = jsonAt(held, "areaSearchOn") == Json(true);
        // An empty racking is not a valid choice and leaves the earlier value alone. The fields
        // below do take over empty values, since an emptied text or a selection without chips is
        // something the user can have left behind.
        if (const std::string racking = textOrEmpty(jsonAt(held, "racking")); !racking.empty()) state.racking = racking;
        state.rackingAnglesDeg = numberSet(jsonAt(held, "angles"));
        state.rowsPerSide = numberSet(jsonAt(held, "rows"));
        state.gapText = textOrEmpty(jsonAt(held, "gap"));
        state.columnsText = textOrEmpty(jsonAt(held, "columns"));
        state.tableGapText = textOrEmpty(jsonAt(held, "tableGap"));
    }
    // Costs do not depend on the chosen area, so they come back even when that area is gone.
    state.economicsOn = jsonAt(held, "economicsOn") == Json(true);
    state.fixedCostText = textOrEmpty(jsonAt(held, "fixedCost"));
    state.moduleCostText = textOrEmpty(jsonAt(held, "moduleCost"));
    state.groundTableCostText = textOrEmpty(jsonAt(held, "groundTableCost"));
    state.eastWestTableCostText = textOrEmpty(jsonAt(held, "eastWestTableCost"));
}

void initialInputs(LayoutOptimizationDialogState& state, WorkspaceController& controller, const Json& planner) {
    const Json& project = controller.project();
    state.ground = isGroundProject(project);
    state.openRevision = controller.editRevision();
    state.chosenInverterId = textOrEmpty(jsonAt(jsonAt(selectedDesign(project), "inverter"), "id"));
    state.optimizableAreas = optimizableRoofIndices(planner, project);
    // Leaves areaIndex at -1 and the other inputs at the defaults of the struct. The access to the
    // front element below needs this check first.
    if (state.optimizableAreas.empty()) return;
    state.areaIndex = static_cast<std::int64_t>(state.optimizableAreas.front());
    state.areaSearchOn = true;
    const Json& area = planner["roofs"][state.optimizableAreas.front()];
    // An area without a readable gap starts at 0.4, shown with a comma like typed input.
    state.gapText = withDecimalComma(numberText(readNumber(jsonAt(area, "rowGap"), 0.4)));
    // Rooftop projects stop here and keep the default angles; the table fields that follow are for
    // ground projects.
    if (!state.ground) return;
    const Json& table = jsonAt(area, "table");
    // Halves away from zero, as std::round does.
    state.rackingAnglesDeg = {static_cast<int>(std::round(readNumber(jsonAt(area, "tilt"))))};
    // Cut off, not rounded like the tilt above: 2.9 rows give 2.
    state.rowsPerSide = {static_cast<int>(std::trunc(readNumber(jsonAt(table, "rows"))))};
    const Json& columns = jsonAt(table, "columns");
    // A missing number leaves the field empty, so the user sees that nothing is set instead of a
    // 0.
    state.columnsText = columns.is_number() ? numberText(columns) : std::string();
    const Json& gap = jsonAt(table, "gap");
    state.tableGapText = gap.is_number() ? withDecimalComma(numberText(gap)) : std::string();
    // Numbered one past the present variants of the group: with two of them the proposal is
    // "Tischvariante 3".
    state.variantNameText = "Tischvariante " + std::to_string(controller.listGroupVariants().size() + 1);
}

}  // namespace

void initLayoutOptimizationDialog(LayoutOptimizationDialogState& state, WorkspaceController& controller,
                                  const Json& planner) {
    initialInputs(state, controller, planner);
    restoreKeptInputs(state, controller);
}

// The keys written here must match those read in restoreKeptInputs; a new input has to be added in
// both places or it silently falls back to its opening value. The two number sets are stored as
// arrays because JSON has no set.
void keepLayoutOptimizationInputs(const LayoutOptimizationDialogState& state, WorkspaceController& controller) {
    Json held = Json::object();
    held["ground"] = state.ground;
    held["inverter"] = state.chosenInverterId;
    held["areaIndex"] = state.areaIndex;
    held["areaSearchOn"] = state.areaSearchOn;
    held["racking"] = state.racking;
    held["angles"] = ascending(state.rackingAnglesDeg);
    held["rows"] = ascending(state.rowsPerSide);
    held["gap"] = state.gapText;
    held["columns"] = state.columnsText;
    held["tableGap"] = state.tableGapText;
    held["economicsOn"] = state.economicsOn;
    held["fixedCost"] = state.fixedCostText;
    held["moduleCost"] = state.moduleCostText;
    held["groundTableCost"] = state.groundTableCostText;
    held["eastWestTableCost"] = state.eastWestTableCostText;
    // Replaces the earlier record of this project as a whole, so no old field survives beside new
    // ones.
    controller.screenStates[keptInputsKey(controller)] = std::move(held);
}

bool layoutSearchNeedsInverter(const Json& project) {
    // Written as a negated comparison so that NaN, too, counts as having no power.
    return !(readNumber(jsonAt(jsonAt(project, "system"), "inverterKw")) > 0.0);
}

std::vector<int> shownRackingAngles(const LayoutOptimizationDialogState& state) {
    // The set sorts and merges: a chosen 12 appears between 10 and 15, while a chosen 10 is not
    // shown twice.
    std::set<int> angles{5, 10, 15, 20, 25, 30};
    angles.insert(state.rackingAnglesDeg.begin(), state.rackingAnglesDeg.end());
    return {angles.begin(), angles.end()};
}

// restoreKeptInputs tests the kept inverter against this same list, so a stricter filter here also
// drops inverters kept earlier.
std::vector<std::pair<std::string, std::string>> inverterChoices(const Json& catalog) {
    std::vector<std::pair<std::string, std::string>> choices;
    const Json& products = jsonAt(catalog, "products");
    if (!products.is_array()) return choices;
    for (const Json& product : products) {
        if (!textIs(jsonAt(product, "category"), "inverter")) continue;
        const Json& acKw = jsonAt(jsonAt(product, "electrical"), "acKw");
        if (!acKw.is_number() || !(readNumber(acKw) > 0.0)) continue;
        choices.emplace_back(textOrEmpty(jsonAt(product, "id")), textOrEmpty(jsonAt(product, "name")));
    }
    return choices;
}

Json searchModuleArticle(const Json& catalog, const Json& planner, const Json& project) {
    // The planner's id decides alone once it is present: if the catalog does not have it, the
    // result is null and the project's module is not tried.
    const std::string id = isPresent(planner, "moduleId")
                               ? textOrEmpty(jsonAt(planner, "moduleId"))
                               : textOrEmpty(jsonAt(jsonAt(jsonAt(project, "electrical"), "module"), "id"));
    const Json* article = findCatalogArticle(catalog, id);
    return article ? *article : Json();
}

std::string layoutOptimizationInputRefusal(const LayoutOptimizationDialogState& state) {
    struct Input {
        bool used;
        const char* label;  // the field's caption without its unit
        const std::string& text;
        bool list;  // values separated by ";"
    };
    const bool costs = state.economicsOn;
    // The order of the table decides which field is named first when several do not read. gapText
    // stands in it twice under different captions, but the ground flag lets at most one of the two
    // rows apply.
    const Input inputs[] = {
        {state.ground, "Tischreihenabstände vergleichen", state.gapText, true},
        {!state.ground && state.areaSearchOn, "Lichter Mindestabstand", state.gapText, false},
        {state.ground, "Module nebeneinander je Tisch", state.columnsText, false},
        {state.ground, "Seitlicher Tischabstand", state.tableGapText, false},
        {costs, "Feste PV-Kosten", state.fixedCostText, false},
        {costs, "Kosten je installiertem Modul", state.moduleCostText, false},
        {costs && state.ground, "Einseitige Tischmontage je Modul", state.groundTableCostText, false},
        {costs && state.ground, "Ost/West-Tischmontage je Modul", state.eastWestTableCostText, false},
    };
    for (const Input& input : inputs) {
        if (!input.used) continue;
        const std::string_view text = input.text;
        std::size_t start = 0;
        while (true) {
            // Only list fields are split. In the others a semicolon stays part of the text and has
            // to get past the number parser.
            const std::size_t end = input.list ? text.find(';', start) : std::string_view::npos;
            const std::string_view part = trimWhitespace(text.substr(start, end - start));
            // Blank parts pass, so "0,4;;0,6" is not refused here, while "0,4;abc" is refused with
            // the hint for "abc" alone.
            if (!isBlankText(part) && !parseGermanNumber(part)) {
                return std::string(input.label) + ": " + numberFieldHint(part);
            }
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    return {};
}

Json buildLayoutOptimizationRequest(const LayoutOptimizationDialogState& state, WorkspaceController& controller,
                                    const Json& planner) {
    const Json& project = controller.project();
    const Json& catalog = controller.catalog();
    const Json* inverter = findCatalogArticle(catalog, state.chosenInverterId);
    const Json& selected = selectedDesign(project);
    // The unit count of the design belongs to the inverter in that design. It is sent only when
    // the same inverter is chosen; any other choice, or a design without a count, starts from 1.
    const bool projectInverter =
        !state.chosenInverterId.empty() && textIs(jsonAt(jsonAt(selected, "inverter"), "id"), state.chosenInverterId);
    const Json& units = jsonAt(selected, "units");

    Json request = Json::object();
    request["data"] = controller.referenceData();
    request["project"] = deepCopyJson(project);
    request["planner"] = planner;
    request["module"] = searchModuleArticle(catalog, planner, project);
    request["inverter"] = inverter ? *inverter : Json();
    request["catalog"] = catalog;
    request["inverterUnits"] = projectInverter && !units.is_null() ? units : Json(1);
    request["withCosts"] = state.economicsOn;
    // At most one of groundTables and flatRoof is sent. A rooftop project with the area search
    // switched off gets neither.
    if (state.ground) {
        Json tables = Json::object();
        tables["roofIndex"] = state.areaIndex;
        tables["mounting"] = state.racking;
        tables["tilts"] = ascending(state.rackingAnglesDeg);
        tables["rows"] = ascending(state.rowsPerSide);
        // Columns must be a whole number, so a typed 2,5 goes out as null, while the table gap on
        // the next line may have decimals.
        tables["columns"] = wholeOrNull(state.columnsText);
        tables["tableGap"] = parsedOrNull(state.tableGapText);
        tables["rowGaps"] = rowGapList(state.gapText);
        request["groundTables"] = std::move(tables);
        if (state.economicsOn) {
            request["tableCosts"] = Json{{"ground", parsedOrNull(state.groundTableCostText)},
                                         {"eastWest", parsedOrNull(state.eastWestTableCostText)}};
        }
    } else if (state.areaSearchOn) {
        Json flat = Json::object();
        flat["roofIndex"] = state.areaIndex;
        flat["mounting"] = state.racking;
        flat["tilts"] = ascending(state.rackingAnglesDeg);
        // A single number here, in contrast to the rowGaps array of ground projects, although both
        // come from gapText.
        flat["rowGap"] = parsedOrNull(state.gapText);
        request["flatRoof"] = std::move(flat);
    }
    // Both cost keys are present in each request. With economics off they are null, so amounts
    // still standing in the hidden inputs do not take part.
    request["fixedCost"] = state.economicsOn ? parsedOrNull(state.fixedCostText) : Json();
    request["moduleCost"] = state.economicsOn ? parsedOrNull(state.moduleCostText) : Json();
    return request;
}

}  // namespace vantero
