#include "workspace/project_files.hpp"

#include "exports/project_attachments.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {

const std::vector<std::string>& projectImportExtensions() {
    static const std::vector<std::string> extensions{"json", "txt", "vtproject"};
    return extensions;
}

bool isProjectTransferValue(const Json& value) {
    return value.is_object() && (textIs(jsonAt(value, "kind"), kProjectTransferKind) || isPresent(value, "embeddedFiles"));
}

Json readProjectImportFile(std::string_view text, const ProjectDocumentService& service,
                           const std::filesystem::path& companyFolder) {
    requireCondition(text.size() <= kProjectImportMaxBytes, kFileTooLarge);
    // The reader refuses deep nesting before it builds anything, so a file
    // of brackets cannot exhaust the stack.
    Json value = parseJson(text);
    checkImportedProjectFile(value);
    if (isProjectTransferValue(value)) return importTransferAttachmentsFromValue(std::move(value), service, companyFolder);
    return service.openProjectDocument(value);
}

}  // namespace vantero
