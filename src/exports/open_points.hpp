#pragma once
// The open points of a hand-over: planning findings, material positions
// without quantity, article number or manufacturer, attachments that could
// not be read back, missing data sheets and unmarked site checks, in one
// sorted technical check list.
#include <string>
#include <vector>

#include "document/json.hpp"

namespace vantero {

struct HandoverOpenPoint {
    std::string id;
    std::string severity;  // "error", "warning", "info" (planning issues carry their own)
    std::string area;      // "Planung", "Stückliste", "Unterlagen", "Baustelle"
    std::string title;
    std::string detail;

    Json toJson() const;
};

// Severity rank error, warning, info, anything else; then area followed
// by title, by UTF-16 code units. Negative when a comes first.
int compareOpenPoints(const HandoverOpenPoint& a, const HandoverOpenPoint& b);

// Validates the material list and the hand-off section first and throws
// their messages. extraPoints are the attachment points of a package export.
std::vector<HandoverOpenPoint> assembleOpenPoints(const Json& materialList, const Json& checkReport,
                                                  const Json& handoffSection,
                                                  const std::vector<HandoverOpenPoint>& extraPoints = {});

// The list as the export runner carries it: a list of maps.
Json openPointsToJson(const std::vector<HandoverOpenPoint>& points);

}  // namespace vantero
