#pragma once
// Creates, opens and validates project documents over the reference data;
// holds nothing else.
#include "document/json.hpp"

namespace vantero {

class ProjectDocumentService {
public:
    explicit ProjectDocumentService(Json referenceData) : referenceData_(std::move(referenceData)) {}
    const Json& referenceData() const { return referenceData_; }

    // Guards, migrates, stamps and validates any value as a project
    // document; returns a fresh document that shares nothing with it.
    Json openProjectDocument(const Json& value) const;

private:
    Json referenceData_;
};

}  // namespace vantero
