#pragma once
// The texts of the two explanatory cards of the results page that carry
// the most rules: the yield uncertainty and the calculation basis with its
// balance check. The page lays them out; the rules live here.
#include <span>
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

// A text line of a card, or a hint box.
struct CardLine {
    enum class Kind { Text, Hint };
    Kind kind = Kind::Text;
    std::string text;
};

// "Ertragsunsicherheit · Jahresenergie": the four lines, then the content
// of the collapsed group "Budget und Rechenannahmen".
struct UncertaintyTexts {
    std::vector<std::string> lines;
    std::vector<std::string> budget;
};
UncertaintyTexts describeYieldUncertainty(const Json& uncertainty);
// The `name` of the component whose `id` is id; an unknown id as stored.
std::string uncertaintyComponentName(const Json& components, const Json& id);

// The loss items of the electrical yield chain in `electricalNetwork`, in
// their order.
struct ElectricalLossItem {
    const char* key;
    const char* label;
};
std::span<const ElectricalLossItem> electricalLossItems();

// "Berechnungsgrundlagen und Bilanzprüfung" of a result with a
// calculationModel. The interval check line appears only when the totals
// hold a balance record: a check that never ran is not shown as passed.
std::vector<CardLine> describeCalculationBasis(const Json& result);

}  // namespace vantero
