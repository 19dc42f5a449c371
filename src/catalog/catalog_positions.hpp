#pragma once
// The positions of "Produkte & Preise": catalog article copies with a
// quantity that form the project's product draft (catalogDraft) until they
// are adopted as offer positions.
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr int kMaxPositions = 100;

struct ProjectPositions {
    Json items = Json::array();
    std::string priceBasis = "gross";
};

// The positions a screen starts with: the draft's items when the project
// holds a draft, else its offer positions; the basis of the draft, else
// the project's stored basis, else the catalog's.
ProjectPositions openProjectPositions(const Json& project, const std::string& catalogBasis);

// Appends a copy of article with quantity 1 after the checks of an open
// price, the 100 positions and a differing basis; the basis becomes the
// catalog's. Throws the German sentence and changes nothing on a refusal.
void addProductToPositions(ProjectPositions& positions, const Json& article, const std::string& catalogBasis);

// Writes the draft into project (or removes it when the positions equal
// the adopted offer positions in the same basis). A draft the pricing rules
// refuse throws and leaves project unchanged.
void writeCatalogDraft(Json& project, const ProjectPositions& positions);

// "Brutto" or "Netto".
std::string priceBasisLabel(const std::string& basis);

}  // namespace vantero
