#pragma once
// Survey originals stored as project attachment files: once per content in
// <company data folder>/project-attachments/<sha256>, written under a
// temporary name and moved into place, an existing file verified and never
// overwritten. Also the part of an adoption that runs off the main thread.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "document/project_document.hpp"
#include "site_survey/survey_import.hpp"
#include "site_survey/survey_store.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

inline constexpr const char* kSurveyFileHashMismatch = "Prüfsumme der Aufnahme stimmt nicht.";
inline constexpr const char* kStoredOriginalDamaged = "Vorhandenes Original ist beschädigt.";

// Called after each file with the count done and the total.
using SurveyCopyProgress = std::function<void(std::size_t done, std::size_t total)>;

// Stores every file in map order and returns the path of each. Only a key
// of 64 lower-case hex digits that is the SHA-256 of its bytes is ever
// joined to the folder. File system errors pass on.
SurveyOriginalPaths copySurveyOriginals(const std::filesystem::path& companyFolder, const SurveyFiles& files,
                                        const SurveyCopyProgress& progress = {});

struct SurveyAdoptionInput {
    // The open project as it was when the review was confirmed.
    Json project;
    Json survey;
    std::shared_ptr<const SurveyFiles> files;
    std::vector<std::string> selectedFieldIds;
    std::filesystem::path companyFolder;
    // Names the sections in the attachment notes.
    SurveyTemplate surveyTemplate;
};

// The trial import with "embedded:" paths, opened as a project document
// (every whole-document rule), then the files stored, then the import with
// the real paths. A refusal before the copy writes no file.
Json prepareSurveyAdoption(const SurveyAdoptionInput& input, const ProjectDocumentService& documents,
                           const SurveyCopyProgress& progress = {});

}  // namespace vantero
