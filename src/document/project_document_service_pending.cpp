/*
 * Routes openProjectDocument to the VANTERO_PENDING macro, passing the method's name.
 */
#include "document/project_document_service.hpp"

#include "document/pending.hpp"

namespace vantero {

Json ProjectDocumentService::openProjectDocument(const Json&) const { VANTERO_PENDING("openProjectDocument"); }

}  // namespace vantero
