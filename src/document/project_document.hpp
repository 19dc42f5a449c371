#pragma once
// The project document service: creates, opens and validates project
// documents over the reference data.
#include <memory>
#include <string>

#include "document/json.hpp"

namespace vantero {

class ProjectDocumentService {
public:
    // referenceData: the object of assets/reference_data.json. companyProfile:
    // the active company profile written as `installer` into every document.
    ProjectDocumentService(Json referenceData, Json companyProfile);
    // Shares the reference data instead of copying them (the calculation
    // opens every project it runs on).
    ProjectDocumentService(std::shared_ptr<const Json> referenceData, Json companyProfile);

    const Json& referenceData() const { return *referenceData_; }
    const Json& companyProfile() const { return companyProfile_; }
    void setCompanyProfile(Json profile) { companyProfile_ = std::move(profile); }

    // A new document for "rooftop", "ground" or "balcony".
    Json createProjectDocument(const std::string& installationType = "rooftop") const;
    // Guards, checks, merges over the template, stamps and validates any
    // value; returns a fresh document.
    Json openProjectDocument(const Json& value) const;
    // The whole-document rules, in their fixed order. catalog reaches the
    // strict electrical-yield check (see validateElectricalYieldSettings).
    void validateProjectDocument(const Json& project, bool strict = false, const Json& catalog = Json()) const;

private:
    std::shared_ptr<const Json> referenceData_;
    Json companyProfile_;
};

// The template merged with the overlay: objects key by key (overlay wins,
// template order first), everything else of the overlay replaces whole.
Json deepMergeJson(const Json& base, const Json& overlay);

// {version 1, purpose "customer" or "sensitivity", empty stamps}.
Json defaultPlanningWorkflow(bool hypothetical = false);

}  // namespace vantero
