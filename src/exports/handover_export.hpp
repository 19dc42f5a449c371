#pragma once
// The action behind every export entry of the hand-over screen: the single
// material-list files, the technical PDFs and the ZIP package. Documents are
// built in export workers; a result that no longer matches the workspace is
// refused, and the saved material exports remember the hand-over baseline.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "document/json.hpp"
#include "exports/document_builders.hpp"
#include "workspace/main_thread_dispatcher.hpp"

namespace vantero {

inline constexpr const char* kAttachmentsBlockPackage =
    "Mindestens eine zugeordnete Projektunterlage fehlt oder wurde verändert. Offene-Punkte-Liste prüfen.";
inline constexpr const char* kUnknownExportFormat = "Unbekanntes Exportformat.";
inline constexpr const char* kHandoverChangedExport = "Planungsstand inzwischen geändert. Export erneut erstellen.";
inline constexpr const char* kHandoverChangedBaseline =
    "Planungsstand inzwischen geändert. Übergabestand nicht gespeichert.";

// The eight export ids in menu order of the screen.
inline constexpr const char* kHandoverExportIds[] = {"materials-pdf", "materials-csv", "materials-json",
                                                     "montage-pdf",   "difference-pdf", "open-points",
                                                     "site-pdf",      "package"};

// What the export needs of the screen and the workspace.
class HandoverExportHost {
public:
    using Done = std::function<void(std::exception_ptr)>;
    virtual ~HandoverExportHost() = default;

    virtual bool screenShown() const = 0;
    virtual void setBusy(bool busy) = 0;
    // Adds the missing product data sheets as attachments and saves.
    virtual void prepareDatasheets(Done done) = 0;
    virtual void saveProjectNow() = 0;
    virtual void revalidateElectricalSelection() = 0;
    virtual const Json& project() const = 0;
    virtual std::string projectId() const = 0;
    virtual const Json& catalog() const = 0;
    virtual Json companyProfile() const = 0;
    // The newest history entry of the project, null when there is none.
    virtual Json latestRevisionInfo() const = 0;
    virtual Json planningCheck(const Json& project, const Json& catalog) const = 0;
    virtual std::int64_t editRevision() const = 0;
    // Raised when a restored store replaced the workspace behind the screen.
    virtual std::int64_t storeGeneration() const = 0;
    virtual ExportFonts fonts() const = 0;
    // False when the dialog was cancelled.
    virtual bool saveBytes(const std::string& suggestedName, const std::string& bytes, const std::string& mime) = 0;
    virtual void replaceCurrentProject(const Json& project, const std::string& id) = 0;
    virtual std::shared_ptr<MainThreadDispatcher> dispatcher() const = 0;
};

// The suggested file name of an export id for the material-list stem.
std::string handoverExportFileName(const std::string& stem, const std::string& exportId);
std::string handoverExportMime(const std::string& exportId);
// True for the ids whose saved file becomes the hand-over baseline.
bool handoverExportStoresBaseline(const std::string& exportId);

// Runs the export id. done gets null after a save, a cancelled dialog or a
// silent stop (the screen closed), else the failure to show.
void runHandoverExport(std::shared_ptr<HandoverExportHost> host, const std::string& exportId,
                       HandoverExportHost::Done done);

}  // namespace vantero
