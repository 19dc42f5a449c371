#pragma once
// The main-thread faces of the technical documents: each hands its inputs
// to the export runner under its kind and answers with the bytes. The
// worker cannot read the company profile, so the project is sent with the
// current profile as its installer.
#include <memory>

#include "document/json.hpp"
#include "exports/export_runner.hpp"

namespace vantero {

struct TechnicalPdfRequest {
    std::shared_ptr<MainThreadDispatcher> dispatcher;
    Json project;
    Json companyProfile;
    ExportFonts fonts;
};

void requestSiteSheetPdf(const TechnicalPdfRequest& request, const Json& transfer, const Json& handoff,
                         ExportBytesCallback onResult, JobFailureCallback onFailure);
void requestOpenPointsPdf(const TechnicalPdfRequest& request, const Json& transfer, const Json& points,
                          ExportBytesCallback onResult, JobFailureCallback onFailure);
void requestMaterialChangesPdf(const TechnicalPdfRequest& request, const Json& transfer, const Json& difference,
                               ExportBytesCallback onResult, JobFailureCallback onFailure);
void requestHandoverMaterialListPdf(const TechnicalPdfRequest& request, const Json& transfer,
                                    ExportBytesCallback onResult, JobFailureCallback onFailure);

}  // namespace vantero
