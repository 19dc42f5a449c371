/*
 * Takes over the file an installer returns for a mounting job: pick, decode, check against the
 * project, ask, back up, replace. The project's edit revision and id are noted at the start and
 * compared again after each wait, so a return is never applied to a project that changed
 * meanwhile. Errors reach the caller through the done callback, as does the end of a cancelled
 * run.
 */
#include "exports/mounting_return.hpp"

#include "document/figure_text.hpp"
#include "exports/handoff_section.hpp"
#include "exports/project_attachments.hpp"
#include "handover/mounting_exchange.hpp"

namespace vantero {
namespace {

// A missing list counts as empty, so the question shows 0 for it.
std::size_t listSize(const Json& list) { return list.is_array() ? list.size() : 0; }

// "1 Nachweis", "2 Nachweise": the question is read by the installer, not parsed.
std::string counted(const std::string& number, const char* one, const char* many) {
    return number + " " + (number == "1" ? one : many);
}

// The project is still the one the return was read against.
bool unchanged(const MountingReturnHost& host, std::int64_t revision, const std::string& projectId) {
    return host.editRevision() == revision && host.currentProjectId() == projectId;
}

// Every evidence file the response names is the file that was assigned.
void verifyEvidenceFiles(const Json& project, const Json& updated) {
    const Json section = readHandoffSection(project);
    // The project is const here, and reading a missing key of a const Json with [] is not allowed.
    // It must therefore be a result that already holds the exchange with its documents.
    for (const Json& document : updated["mountingExchange"]["documents"]) {
        for (const Json& attachment : section["attachments"]) {
            if (jsonAt(attachment, "id") == jsonAt(document, "attachmentId")) {
                // Called for its checks alone: the result is dropped, and a failure leaves this
                // function as an exception.
                readVerifiedAttachment(attachment);
                break;
            }
        }
    }
}

}  // namespace

// The imported-data checks run on the whole value before its type is tested, and nothing is
// returned unless both pass.
Json decodeMountingReturn(std::string_view text) {
    Json value = parseJson(text);
    checkImportedJson(value);
    requireCondition(value.is_object(), kMountingWrongFormat);
    return value;
}

// The module count comes from the updated project, the parts and documents from the response. A
// count of one takes the singular, as in "1 Modul, 4 Montagepositionen und 2 Nachweise".
std::string mountingReturnQuestion(const Json& response, const Json& updatedProject) {
    const Json& provider = jsonAt(response, "provider");
    const Json& modules = jsonAt(jsonAt(updatedProject, "system"), "moduleCount");
    return "Geprüfte Rückgabe von " + (provider.is_string() ? provider.get<std::string>() : std::string()) +
           " übernehmen? " +
           counted(modules.is_number() ? figureText(modules, Figure::Count) : std::string("0"), "Modul", "Module") + ", " +
           counted(std::to_string(listSize(jsonAt(response, "parts"))), "Montageposition", "Montagepositionen") +
           " und " + counted(std::to_string(listSize(jsonAt(response, "documents"))), "Nachweis", "Nachweise") +
           ". Anschließend Belegung am Originalbild und Verschaltung erneut prüfen. Die fachliche "
           "Statikprüfung bleibt offen.";
}

void applyMountingReturn(std::shared_ptr<MountingReturnHost> host, MountingReturnHost::Done done) {
    try {
        // Noted before the file dialog opens, as these are the values all later comparisons use.
        const std::int64_t revision = host->editRevision();
        const std::string projectId = host->currentProjectId();
        const std::optional<std::string> text = host->pickReturnFile();
        // A cancelled dialog or a closed screen is not an error; done gets the same null as after
        // success.
        if (!text || !host->shown()) return done(nullptr);
        requireCondition(unchanged(*host, revision, projectId), kReturnChangedDuringPick);
        const Json response = decodeMountingReturn(*text);
        Json updated = readMountingResponse(host->currentProject(), response);
        // The files are verified before the question, so the user is only asked about a return
        // that passed.
        verifyEvidenceFiles(host->currentProject(), updated);
        if (!host->shown()) return done(nullptr);
        if (!host->confirm(mountingReturnQuestion(response, updated)) || !host->shown()) return done(nullptr);
        requireCondition(unchanged(*host, revision, projectId), kReturnChangedDuringConfirm);
        host->setBusy(true);
        // The backup may finish after this function has returned, so the callback shares ownership
        // of the new project and of the host.
        auto applied = std::make_shared<Json>(std::move(updated));
        host->createBackup(kMountingReturnBackupReason, [host, done, applied, revision,
                                                         projectId](std::exception_ptr error) {
            // The busy state ends before an error is reported, so a failed backup does not leave
            // the screen locked.
            if (host->shown()) host->setBusy(false);
            if (error) return done(error);
            // A result for a screen that is gone is dropped.
            if (!host->shown()) return done(nullptr);
            // The outer catch does not cover a callback that runs later, so this one passes on its
            // own errors. The project is compared once more because it may have been edited during
            // the backup.
            try {
                requireCondition(unchanged(*host, revision, projectId), kReturnChangedDuringConfirm);
                host->replaceCurrentProject(*applied, projectId);
            } catch (...) {
                return done(std::current_exception());
            }
            done(nullptr);
        });
    } catch (...) {
        done(std::current_exception());
    }
}

}  // namespace vantero
