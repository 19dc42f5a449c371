/*
 * Stores survey files under their SHA-256 in the attachment folder and runs the project import
 * around that copy. Each new file is written and synced under a temporary name, then moved to its
 * final name without replacing anything; a name already present is accepted only if its content
 * hashes to that name. Adoption imports twice from the same inputs: once as a trial with
 * placeholder paths, so that refusals surface before the disk is touched, and once with the paths
 * the copy returned. Files stored before a failing one stay in place, and a later run verifies
 * them instead of writing them again.
 */
#include "site_survey/survey_originals.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>

#include "document/blank_text.hpp"
#include "exports/project_attachments.hpp"
#include "site_survey/survey_document.hpp"
#include "site_survey/survey_transfer.hpp"
#include "workspace/files.hpp"

namespace vantero {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& file, int error) {
    throw fs::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

void writeAndSync(const fs::path& file, std::string_view bytes) {
    // O_EXCL: a temporary name is never shared with another writer.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail("Datei kann nicht angelegt werden", file, errno);
    std::size_t done = 0;
    // One write may take fewer bytes than asked: if 4 of 10 go through, the next call starts at
    // offset 4 with length 6. Empty content skips the loop and gives an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, since close may overwrite errno.
            const int error = errno;
            ::close(fd);
            fail("Datei kann nicht geschrieben werden", file, error);
        }
        done += static_cast<std::size_t>(n);
    }
    // The content has to be on disk before the move gives it its final name; otherwise a crash
    // could leave a partial file under a hash that later runs refuse as damaged.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail("Datei kann nicht gesichert werden", file, error);
    }
    if (::close(fd) != 0) fail("Datei kann nicht geschlossen werden", file, errno);
}

// Makes the new names durable, as fsync on a file does not cover its folder entry. Failures are
// ignored here, because the files themselves are already synced and in place.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void requireIntactStored(const fs::path& target, const std::string& hash) {
    requireCondition(fileSha256(target) == hash, kStoredOriginalDamaged);
}

// Moves the temporary file onto the target unless a file of that name
// appeared meanwhile, which is then verified instead of replaced.
void moveIntoPlace(const fs::path& temporary, const fs::path& target, const std::string& hash) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
    const int error = errno;
    if (error == EEXIST) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        requireIntactStored(target, hash);
        return;
    }
    // These two errors mean the flag or the call is not supported and lead on to the hard link;
    // any other error ends the store.
    if (error != EINVAL && error != ENOSYS) fail("Datei kann nicht umbenannt werden", temporary, error);
    // A file system without the no-replace move: a hard link refuses an
    // existing name as well.
    if (::link(temporary.c_str(), target.c_str()) != 0) {
        const int linkError = errno;
        std::error_code ignored;
        fs::remove(temporary, ignored);
        if (linkError == EEXIST) return requireIntactStored(target, hash);
        fail("Datei kann nicht umbenannt werden", temporary, linkError);
    }
    // Both names now refer to the same file, so removing the temporary one leaves the target.
    std::error_code ignored;
    fs::remove(temporary, ignored);
}

void storeOriginal(const fs::path& folder, const std::string& hash, const std::string& bytes) {
    const fs::path target = folder / hash;
    std::error_code error;
    // With an error code, exists returns false instead of throwing. The write path then still
    // meets an existing target at the move.
    if (fs::exists(target, error)) return requireIntactStored(target, hash);
    // <sha>.<32 random hex digits>.tmp beside the target.
    const fs::path temporary = folder / (hash + "." + newSurveyId() + ".tmp");
    try {
        writeAndSync(temporary, bytes);
        moveIntoPlace(temporary, target, hash);
    } catch (...) {
        // A failed cleanup must not replace the exception being passed on; a temporary file that
        // is already gone is no error.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
}

// verified: keys whose bytes are known to have that SHA-256.
SurveyOriginalPaths storeOriginals(const fs::path& companyFolder, const SurveyFiles& files,
                                   const std::set<std::string>& verified, const SurveyCopyProgress& progress) {
    const fs::path folder = companyFolder / kProjectAttachmentsFolder;
    fs::create_directories(folder);
    SurveyOriginalPaths paths;
    std::size_t done = 0;
    for (const auto& [hash, bytes] : files) {
        // Checked before the key becomes part of a path. The format test applies to verified keys
        // too; only the hashing is skipped for them.
        requireCondition(isLowerHex64(Json(hash)) && (verified.count(hash) > 0 || sha256Hex(bytes) == hash),
                         kSurveyFileHashMismatch);
        storeOriginal(folder, hash, bytes);
        paths.emplace(hash, (folder / hash).string());
        if (progress) progress(++done, files.size());
    }
    syncFolder(folder);
    return paths;
}

}  // namespace

SurveyOriginalPaths copySurveyOriginals(const fs::path& companyFolder, const SurveyFiles& files,
                                        const SurveyCopyProgress& progress) {
    return storeOriginals(companyFolder, files, {}, progress);
}

Json prepareSurveyAdoption(const SurveyAdoptionInput& input, const ProjectDocumentService& documents,
                           const SurveyCopyProgress& progress) {
    const SurveyFiles& files = *input.files;
    // Hashed once: the files are shared and never changed, so the trial,
    // the copy and the import all rely on this one check.
    requireSurveyOriginals(input.survey, files);
    const Json trial =
        importCheckedSurvey(input.project, input.survey, trialSurveyOriginalPaths(files), input.selectedFieldIds,
                            input.surveyTemplate);
    documents.openProjectDocument(trial);
    // Only hashes on the media list count as verified; a file under any other key is still hashed
    // before it is stored.
    std::set<std::string> verified;
    for (const Json& media : input.survey["media"]) verified.insert(media["sha256"].get<std::string>());
    const SurveyOriginalPaths paths = storeOriginals(input.companyFolder, files, verified, progress);
    return importCheckedSurvey(input.project, input.survey, paths, input.selectedFieldIds, input.surveyTemplate);
}

}  // namespace vantero
