/*
 * Adds photos, PDF documents, voice notes and office queries to the open survey. A photo takes the
 * longest path: questions about motif and roof sheet, a saved pendingCapture entry, the file
 * dialog, the new media record, and then a second save without that entry. Each of these steps
 * starts from the callback of the one before, so from the first save on a failure travels through
 * finish, while earlier ones are thrown to the caller. A cancelled dialog is no failure and ends
 * with finish(nullptr).
 */
#include "site_survey/ui/photo_intake.hpp"

#include <QFile>
#include <QFileInfo>

#include "document/format_error.hpp"
#include "shell/file_dialogs.hpp"
#include "site_survey/survey_action.hpp"
#include "site_survey/survey_errors.hpp"
#include "site_survey/survey_media.hpp"
#include "site_survey/ui/survey_fields_dialog.hpp"
#include "site_survey/voice_note.hpp"

namespace vantero {

namespace {

// A value that is not a string counts as empty, so callers test for empty text and not for types.
std::string valueOr(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The page's own naming wins where it is set; the fallback counts from one, so index 0 becomes
// "Dachblatt 1".
QString sheetName(const SurveyWalkthroughState& page, const Json& roof, std::size_t index) {
    if (page.roofSheetName) return page.roofSheetName(roof, index);
    return QStringLiteral("Dachblatt %1").arg(index + 1);
}

// The result is a reference, so the empty fallback is static: a local array would be gone on
// return. Anything but an array counts as no roof sheets.
const Json& roofsOf(SurveySession& session) {
    static const Json none = Json::array();
    const Json& roofs = jsonAt(session.document(), "roofs");
    return roofs.is_array() ? roofs : none;
}

// Every way out of a photo intake after pendingCapture was set ends here. The entry leaves the
// document first and finish runs only after the save answered. A null outcome stands for success
// as well as for a cancelled pick.
void removePendingCapture(const std::shared_ptr<SurveyWalkthroughState>& page, std::exception_ptr outcome,
                          SurveyDone finish) {
    page->session.document().erase("pendingCapture");
    queueSurveySave(page->session, false, {}, [outcome, finish](std::exception_ptr saveError) {
        // A failure of picking or adding wins over the save's.
        finish(outcome ? outcome : saveError);
    });
}

// Steps after pendingCapture was saved: pick, check, add.
void pickAndAdd(const std::shared_ptr<SurveyWalkthroughState>& page, const std::string& section, const std::string& roofId,
                const std::string& motif, SurveyDone finish) {
    // Declared outside the try block because both later steps need them; a path still empty after
    // it means the dialog was cancelled.
    std::optional<QString> path;
    std::string bytes;
    std::string name;
    std::string mime;
    try {
        // The save before this step answers later, so the screen, which is the dialog's parent,
        // may have closed meanwhile.
        if (!page->screen) throw SurveyStateError("Die Aufnahme ist nicht mehr geöffnet.");
        path = fileDialogs().openFile(page->screen, QStringLiteral("Fotos"),
                                      {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                       QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif")});
        if (path) {
            // The size limit applies before the type is detected from name and content, so an
            // oversized file reports its size and not its type.
            bytes = readPickedFile(*path, kMaxSurveyOriginalBytes, kPhotoTooLarge);
            name = surveyMediaName(path->toStdString());
            mime = detectPhotoType(name, bytes);
        }
    } catch (...) {
        // This runs inside a save callback with no caller left to catch, so the exception is
        // carried on to finish.
        removePendingCapture(page, std::current_exception(), std::move(finish));
        return;
    }
    if (!path) {
        removePendingCapture(page, nullptr, std::move(finish));
        return;
    }
    try {
        // The callback copies finish instead of moving it, because the catch below still needs it
        // when addSurveyMedia throws.
        addSurveyMedia(page->session, std::move(bytes), name, mime, section, roofId, motif,
                       [page, finish](std::exception_ptr error) { removePendingCapture(page, error, finish); });
    } catch (...) {
        removePendingCapture(page, std::current_exception(), std::move(finish));
    }
}

}  // namespace

std::string readPickedFile(const QString& path, std::uint64_t limit, const char* tooLarge) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SurveyStateError("Die Datei lässt sich nicht lesen.");
    if (static_cast<std::uint64_t>(file.size()) > limit) throw FormatError(tooLarge);
    // One byte more than allowed tells a file that grew since.
    const QByteArray data = file.read(static_cast<qint64>(limit) + 1);
    // With a limit of 10, a file of 10 bytes passes the first check; if it has grown to 12 by now,
    // 11 bytes are read and it fails here.
    if (static_cast<std::uint64_t>(data.size()) > limit) throw FormatError(tooLarge);
    // Fewer bytes than the file holds, say 5 of 8, mean a broken read; without this check a
    // truncated original would be stored.
    if (data.size() < file.size() || file.error() != QFileDevice::NoError) {
        throw SurveyStateError("Die Datei lässt sich nicht lesen.");
    }
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

// Both questions come before the document is touched, so cancelling one leaves nothing to undo or
// save.
void addSurveyPhoto(const std::shared_ptr<SurveyWalkthroughState>& page, bool /*fromCamera*/, SurveyDone finish) {
    // This platform has no camera source; both ways open the gallery.
    const SurveyTemplate& surveyTemplate = page->session.surveyTemplate();
    std::string motif;
    const std::vector<Json> candidates = photoMotifCandidates(surveyTemplate, page->pageId);
    // The labels keep the order of the candidates, so the chosen index fits both lists. Without
    // candidates nothing is asked and motif stays empty.
    if (!candidates.empty()) {
        QStringList labels;
        for (const Json& c : candidates) labels << QString::fromStdString(valueOr(c, "label"));
        const auto chosen =
            page->dialogs->chooseOption(page->screen, QStringLiteral("Welches Motiv wird aufgenommen?"), labels);
        if (!chosen) return finish(nullptr);
        motif = valueOr(candidates[*chosen], "id");
    }
    const std::string section = photoTargetSection(surveyTemplate, motif, page->pageId);
    std::string roofId;
    if (section == "roof") {
        roofId = page->selectedRoofId;
        const Json& roofs = roofsOf(page->session);
        // On the roof page the selected sheet is taken without asking. Elsewhere the user picks
        // one, provided there are sheets to pick from.
        if (page->pageId != "roof" && !roofs.empty()) {
            QStringList names;
            for (std::size_t k = 0; k < roofs.size(); ++k) names << sheetName(*page, roofs[k], k);
            const auto chosen = page->dialogs->chooseOption(
                page->screen, QStringLiteral("Zu welchem Dachblatt gehört das Foto?"), names);
            if (!chosen) return finish(nullptr);
            roofId = valueOr(roofs[*chosen], "id");
        }
        // A roof photo without a sheet has no place to belong to, so it stops here, before
        // pendingCapture is written.
        if (roofId.empty()) throw FormatError(kRoofSheetFirst);
    }
    // Section, sheet and motif are fixed and saved before the file dialog opens; the later steps
    // use the same values even if the page selection changes.
    page->session.document()["pendingCapture"] =
        Json::object({{"section", section}, {"roofId", roofId}, {"motif", motif}});
    queueSurveySave(page->session, false, {},
                    [page, section, roofId, motif, finish](std::exception_ptr error) {
                        // If this save fails, the dialog does not open, and the entry is taken out
                        // of the document again.
                        if (error) return removePendingCapture(page, error, finish);
                        pickAndAdd(page, section, roofId, motif, finish);
                    });
}

void addSurveyDocument(const std::shared_ptr<SurveyWalkthroughState>& page, SurveyDone finish) {
    const auto path = fileDialogs().openFile(page->screen, QStringLiteral("Unterlagen"), {QStringLiteral("pdf")});
    if (!path) return finish(nullptr);
    // No pendingCapture was set on this path, so an exception may simply leave the function.
    std::string bytes = readPickedFile(*path, kMaxSurveyOriginalBytes, kDocumentTooLarge);
    addSurveyMedia(page->session, std::move(bytes), surveyMediaName(path->toStdString()), "application/pdf", "media",
                   "", "", std::move(finish));
}

void addVoiceNote(const std::shared_ptr<SurveyWalkthroughState>& page, SurveyDone finish) {
    std::optional<std::string> wav = page->dialogs->recordVoiceNote(page->screen);
    if (!wav) return finish(nullptr);
    // Only the roof page ties a note to a sheet; on other pages the selection is ignored.
    const std::string roofId = page->pageId == "roof" ? page->selectedRoofId : "";
    addSurveyMedia(page->session, std::move(*wav), voiceNoteFileName(), "audio/wav", page->pageId, roofId, "",
                   std::move(finish));
}

void addOfficeQuery(const std::shared_ptr<SurveyWalkthroughState>& page, const std::string& targetId,
                    const std::string& targetLabel, SurveyDone finish) {
    const auto texts = showSurveyFieldsDialog(
        page->screen, "Bürorückfrage · " + targetLabel,
        {{"text", "Rückfrage"}, {"author", "Name / Kürzel (optional)"}},
        Json::object({{"author", page->lastQueryAuthor}}), {{"text", 4000}, {"author", 200}});
    // A blank question ends like a cancelled dialog: no query, no save, and the remembered author
    // stays as it was.
    if (!texts || texts->at("text").empty()) return finish(nullptr);
    // The name is offered again in the next query; leaving the field empty clears it.
    page->lastQueryAuthor = texts->count("author") ? texts->at("author") : "";
    const std::string roofId = page->pageId == "roof" ? page->selectedRoofId : "";
    appendOfficeQuery(page->session.document(), targetId, roofId, texts->at("text"), page->lastQueryAuthor);
    queueSurveySave(page->session, false, {}, std::move(finish));
}

}  // namespace vantero
