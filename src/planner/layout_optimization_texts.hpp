#pragma once
// What the layout optimisation dialog writes about a search answer: the
// headline, one card per choice and the closing note. German numbers with
// fixed decimals (kWp 2, kWh 0, € 0, azimuth 1, tilt 0, row gap 2,
// shading 1); "–" for a value that is no number.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct LayoutChoiceCard {
    std::string goal;
    std::string detail;
    // The plain lines after goal and detail, in order; the total line is
    // emphasised by the screen.
    std::vector<std::string> lines;
    std::size_t totalLine = 0;
    // "Belegung übernehmen" or "Belegung und PV-Kosten übernehmen".
    std::string adoptLabel;
};

std::string layoutSearchHeadline(const Json& result);

// The card of one choice; the baseline is the answer's unchanged planning.
LayoutChoiceCard layoutChoiceCard(const Json& choice, const Json& baseline, bool ground);

// The note under the cards; for rooftop projects with costs a second
// paragraph follows in the same text after a line break.
std::string layoutSearchClosingNote(bool ground, bool economicsOn);

}  // namespace vantero
