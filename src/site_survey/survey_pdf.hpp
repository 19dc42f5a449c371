#pragma once
// The survey PDF "Vantero-Besichtigung.pdf": the answers of every section
// (one block per roof sheet for repeatable ones), the sketches, the closing
// page with the open points and office queries, and one page per original
// file with photos shown as marked. It records wishes and observations and
// confirms no technical suitability.
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/json.hpp"
#include "site_survey/survey_pdf_photo.hpp"
#include "site_survey/survey_session.hpp"
#include "site_survey/survey_template.hpp"

namespace vantero {

inline constexpr const char* kSurveyPdfFileName = "Vantero-Besichtigung.pdf";
inline constexpr const char* kSurveyPdfMimeType = "application/pdf";

// Photos made ready for the document, by the SHA-256 of their original;
// nothing where a photo could not be decoded or processed.
using PreparedSurveyPhotos = std::map<std::string, std::optional<PreparedSurveyPhoto>>;

// SHA-256 of every distinct original of the media list, in list order.
std::vector<std::string> surveyMediaHashes(const Json& document);
// Those of them whose entry is a JPEG, PNG or WebP photo.
std::vector<std::string> surveyPdfPhotoHashes(const Json& document);

// The document from a copy of the survey and its prepared photos; a photo
// missing from photos gets the no-preview sentence. Loads the two fonts of
// the survey module; fails with their loading error or the page layout's.
std::string assembleSurveyPdf(const SurveyTemplate& surveyTemplate, const Json& document,
                              const PreparedSurveyPhotos& photos);

using SurveyPdfDone = std::function<void(std::string pdf, std::exception_ptr error)>;
// "Fotos werden vorbereitet: <i> von <n>", on the main thread.
using SurveyPdfProgress = std::function<void(const std::string& label)>;

namespace detail {
struct SurveyPdfBuildState;
}

// The main thread's handle of one build; copies share it.
class SurveyPdfBuild {
public:
    SurveyPdfBuild() = default;
    bool finished() const;

private:
    friend struct SurveyPdfBuildAccess;
    std::shared_ptr<detail::SurveyPdfBuildState> state_;
};

// After the pending save, a copy of the working document is taken; every
// original is read verified from the store (a missing or damaged one fails
// the build with the store's sentence); the photos are prepared in a
// background job; the pages are put together on the main thread. done gets
// the bytes or the error exactly once.
SurveyPdfBuild buildSurveyPdf(SurveySession& session, SurveyPdfDone done, SurveyPdfProgress progress = {});
// Ends an unfinished build at once with BackgroundJobCancelled.
void cancelSurveyPdf(SurveyPdfBuild& build);

}  // namespace vantero
