#pragma once
// What the electrician plan page decides without a toolkit: which plan
// fields and modes it offers, the metering approval, the cable summary,
// the review note record and the device a tap on a drawn sheet hits.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct PlanChoice {
    const char* value;
    const char* label;
};

struct PlanTextField {
    const char* key;
    const char* label;
};

struct PlanModeField {
    const char* key;
    const char* label;
    std::vector<PlanChoice> options;
};

// The plan text fields of the single-line settings, in display order.
const std::vector<PlanTextField>& planTextFields();
// The protection and control modes, in display order.
const std::vector<PlanModeField>& planModeFields();
// The options of the protection symbols and of a unit's protection.
const std::vector<PlanChoice>& protectionSymbolChoices();
// The protections with a symbol drop-down ("<key>Type"), in display order.
const std::vector<PlanTextField>& protectionSymbolFields();
// The six backup concept texts, in display order.
const std::vector<PlanTextField>& backupConceptTexts();

// view: the project with its working plan. Hidden fields keep their values.
bool isPlanFieldShown(const Json& view, std::string_view key);
std::vector<std::string> visiblePlanFields(const Json& view);
bool isPlanModeShown(const Json& view, std::string_view key);
bool isProtectionSymbolShown(const Json& view, std::string_view key);

// The plan rules name a field by its key ("connectionKw: …", "Schaltplan
// drawingNo: …"); at the field its label says which one.
std::string labelRefusal(const std::string& sentence, const std::string& key, const std::string& label);

// Each text once, in the order of its first appearance.
std::vector<std::string> distinctTexts(const std::vector<std::string>& texts);

// Two lines for the cable list; "Eingaben ergänzen." when the cable cannot
// be evaluated.
std::string describeCableResult(const Json& cable);

// The plan with the approval set or withdrawn; a refused approval throws
// its German sentence and the plan stays as it is. view: the project with
// plan as its electricalDesign.
Json meteringApprovalRecord(const Json& view, const Json& plan, bool on);

// The plan with the review note of item id; date "YYYY-MM-DD".
Json reviewNoteRecord(const Json& plan, const std::string& itemId, const std::string& source,
                      const std::string& date, const std::string& stamp);

struct DiagramHitInput {
    double tapX = 0;
    double tapY = 0;
    double shownWidth = 0;
    double shownHeight = 0;
    double sheetWidth = 0;
    double sheetHeight = 0;
};
// A device is hit when strictly closer than 38 sheet units; of equally near
// ones the first anchor wins. anchors: [x, y] in sheet units, sheet order.
std::optional<std::size_t> hitDiagramAnchor(const DiagramHitInput& tap,
                                            const std::vector<std::pair<double, double>>& anchors);

// The plan text fields that a designation governs, in display order.
std::vector<std::string> deviceFieldKeys(std::string_view designation);
// A designation holding "EPS" stands for the backup supply.
bool isBackupDevice(std::string_view designation);
// "U-PV…" and "G-PV…" are edited in the string design.
bool opensStringDesign(std::string_view designation);

}  // namespace vantero
