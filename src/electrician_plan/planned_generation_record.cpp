/*
 * Checks the stored record of a planned generation and turns module number texts into indices. The
 * validation goes from the outside in: head fields first, then string by string, and the demand
 * for an inverter name last. For each string it runs the module number parser just for its checks
 * and drops the indices. The first broken rule ends the walk, because the require helpers throw.
 */
#include "electrician_plan/planned_generation_record.hpp"

#include <map>
#include <set>
#include <string>

#include "document/trim_text.hpp"

namespace vantero {

namespace {

// Bounds each number and sizes the seen table. The range sentence in parseModuleNumbers spells out
// 10.000, so both change together.
constexpr int kHighestModuleNumber = 10000;
const char* const kSyntaxSentence = "Modulnummern als 1-10 oder 1,2,5-8 eingeben.";

// Empty text is no number, which is how "1,,2", "3-" and a trailing comma end in the syntax
// sentence.
bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Saturates far above the highest module number, so a long run of digits
// gets the range sentence rather than overflowing.
int digitsValue(std::string_view digits) {
    long long value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        // For "99999" the value passes the limit at the fifth digit, so 10001 comes back and the
        // range check refuses it.
        if (value > kHighestModuleNumber) return kHighestModuleNumber + 1;
    }
    return static_cast<int>(value);
}

}  // namespace

std::vector<int> parseModuleNumbers(std::string_view text) {
    requireCondition(utf16Length(text) <= 2000, "Modulnummern: Text mit höchstens 2.000 Zeichen erforderlich.");
    std::vector<int> indices;
    // One slot more than the highest number, so n is the index itself. The table lives for one
    // call, so duplicates are found within one text.
    std::vector<bool> seen(kHighestModuleNumber + 1, false);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part =
            trimWhitespace(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Without a dash the part is a range of one: "5" gives 5 to 5. Only the first dash splits,
        // so "1-2-3" leaves "2-3" as the second half, which isDigits refuses.
        const std::size_t dash = part.find('-');
        const std::string_view first = trimWhitespace(part.substr(0, dash));
        const std::string_view second =
            dash == std::string_view::npos ? first : trimWhitespace(part.substr(dash + 1));
        requireCondition(isDigits(first) && isDigits(second), kSyntaxSentence);
        const int a = digitsValue(first);
        const int b = digitsValue(second);
        // Has to come before the loop, because it keeps n inside the seen table.
        requireCondition(1 <= a && a <= b && b <= kHighestModuleNumber,
                         "Modulnummern müssen zwischen 1 und 10.000 liegen; Bereiche aufsteigend.");
        for (int n = a; n <= b; ++n) {
            requireCondition(!seen[n], "Modul " + std::to_string(n) + " ist im String doppelt zugeordnet.");
            seen[n] = true;
            indices.push_back(n - 1);
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return indices;
}

void validatePlannedGenerationRecord(const Json& record) {
    if (record.is_null()) return;
    requireCondition(record.is_object() && numberIs(jsonAt(record, "version"), 1) &&
                         jsonAt(record, "enabled").is_boolean(),
                     "Geplante Verschaltung im Schaltplan ungültig.");
    const Json& inverterName = jsonAt(record, "inverterName");
    requireTextMaxLength(inverterName, "Geplanter Wechselrichter", 180);
    requireTextMaxLength(jsonAt(record, "roofStamp"), "Belegungsstand des Schaltplans", 64);
    requireNumberInRange(jsonAt(record, "units"), "Geplante Wechselrichteranzahl", Json(1.0), Json(4.0), true);
    const Json& strings = jsonAt(record, "strings");
    requireCondition(strings.is_array() && strings.size() <= 32, "Höchstens 32 geplante Strings.");
    // Read after its range check, since it becomes the upper bound for the device of each string.
    const double units = readNumber(jsonAt(record, "units"));
    std::set<std::string> ids;
    std::map<double, int> stringsPerDevice;
    for (const Json& planned : strings) {
        requireCondition(planned.is_object(), "Geplanter String fehlt.");
        const Json& id = jsonAt(planned, "id");
        requireTextMaxLength(id, "Stringkennung", 40);
        const std::string& idText = id.get_ref<const std::string&>();
        requireCondition(!isBlankText(idText) && ids.insert(idText).second, "Stringkennungen müssen eindeutig sein.");
        const Json& device = jsonAt(planned, "device");
        requireNumberInRange(device, "Wechselrichter am String", Json(1.0), Json(units), true);
        requireNumberInRange(jsonAt(planned, "mppt"), "Geplanter MPPT", Json(1.0), Json(20.0), true);
        requireNumberInRange(jsonAt(planned, "roofIndex"), "Dachfläche am String", Json(0.0), Json(199.0), true);
        const Json& modules = jsonAt(planned, "modules");
        // Not a text at all: the length rule of the module numbers names it.
        requireTextMaxLength(modules, "Modulnummern", 2000);
        parseModuleNumbers(modules.get_ref<const std::string&>());
        // A new device starts at zero. Four units with eight strings each reach the same 32 as the
        // cap above.
        requireCondition(++stringsPerDevice[readNumber(device)] <= 8,
                         "Höchstens acht geplante Strings je Wechselrichter.");
    }
    // A record that is switched off may keep a blank name.
    if (jsonAt(record, "enabled").get<bool>()) {
        requireCondition(!isBlankText(inverterName.get_ref<const std::string&>()), "Geplanten Wechselrichter benennen.");
    }
}

}  // namespace vantero
