/*
 * Gives each of the four technical documents its own entry point over one shared helper. An entry
 * point packs its arguments into a JSON object under fixed keys and names a kind; the helper adds
 * the project and starts the export with the dispatcher and fonts of the request. The two
 * callbacks are only moved along, down to runDocumentExport.
 */
#include "exports/technical_pdf_requests.hpp"

#include "reports/report_pieces.hpp"

namespace vantero {

namespace {

void request(const TechnicalPdfRequest& r, const char* kind, Json input, ExportBytesCallback onResult,
             JobFailureCallback onFailure) {
    // Set here and not by the callers, so that no kind can leave without its project. For "points"
    // the input then holds transfer, points and project.
    input["project"] = withCurrentInstaller(r.project, r.companyProfile);
    runDocumentExport(r.dispatcher, kind, std::move(input), r.fonts.regular, r.fonts.bold, std::move(onResult),
                      std::move(onFailure));
}

}  // namespace

void requestSiteSheetPdf(const TechnicalPdfRequest& r, const Json& transfer, const Json& handoff,
                         ExportBytesCallback onResult, JobFailureCallback onFailure) {
    request(r, "site", Json::object({{"transfer", transfer}, {"handoff", handoff}}), std::move(onResult),
            std::move(onFailure));
}

void requestOpenPointsPdf(const TechnicalPdfRequest& r, const Json& transfer, const Json& points,
                          ExportBytesCallback onResult, JobFailureCallback onFailure) {
    request(r, "points", Json::object({{"transfer", transfer}, {"points", points}}), std::move(onResult),
            std::move(onFailure));
}

void requestMaterialChangesPdf(const TechnicalPdfRequest& r, const Json& transfer, const Json& difference,
                               ExportBytesCallback onResult, JobFailureCallback onFailure) {
    request(r, "difference", Json::object({{"transfer", transfer}, {"difference", difference}}),
            std::move(onResult), std::move(onFailure));
}

void requestHandoverMaterialListPdf(const TechnicalPdfRequest& r, const Json& transfer, ExportBytesCallback onResult,
                                    JobFailureCallback onFailure) {
    // This kind needs no second argument: its input is transfer plus the project.
    request(r, "materials", Json::object({{"transfer", transfer}}), std::move(onResult), std::move(onFailure));
}

}  // namespace vantero
