/*
 * Builds the photos and notes section from the walkthrough state and fills its thumbnails in the
 * background. For each image record the builder asks the cache; an unknown hash starts a decode on
 * the store's thread and shows a placeholder meanwhile. Its arrival raises the cache's generation,
 * which is part of photosAndNotesKey, so comparing keys tells when a new build is due. Buttons and
 * cards do no work themselves but pass their actions to the runner given to the builder, and they
 * take no clicks while the state is busy.
 */
#include "site_survey/ui/photos_and_notes_section.hpp"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/flow_layout.hpp"
#include "shell/icons.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_image_decode.hpp"
#include "site_survey/ui/photo_intake.hpp"
#include "site_survey/ui/survey_media_preview.hpp"

namespace vantero {

namespace {

// Pixels: thumbnails are decoded at most 160 wide and then cropped to the 56 x 56 square of a
// card.
constexpr int kThumbnailWidth = 160;
constexpr int kCardSquare = 56;

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Searching backwards from position 0 compares only the start of the text, so this is a plain
// prefix test.
bool isImage(const Json& record) { return textAt(record, "mime").rfind("image/", 0) == 0; }

// A list tile: a click on it runs tapped (unless disabled).
class MediaCard final : public QFrame {
public:
    std::function<void()> tapped;
    using QFrame::QFrame;

protected:
    // The click counts on release and only inside the card, so dragging off before letting go
    // cancels it.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint()) &&
            tapped) {
            tapped();
        }
    }
};

// Fills the square and crops the overhang evenly. A 160 x 80 image is scaled to 112 x 56 and cut
// from x = 28; a smaller picture is enlarged the same way.
QPixmap coverSquare(const QImage& image) {
    const QImage scaled =
        image.scaled(kCardSquare, kCardSquare, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(scaled.copy((scaled.width() - kCardSquare) / 2, (scaled.height() - kCardSquare) / 2,
                                          kCardSquare, kCardSquare));
}

QPixmap standardIcon(QWidget* widget, QStyle::StandardPixmap which) {
    return widget->style()->standardIcon(which).pixmap(kCardSquare - 16, kCardSquare - 16);
}

// An empty result covers both a record without motif and a motif the template does not list; the
// card then falls back to the file name.
std::string motifLabel(const SurveyTemplate& surveyTemplate, const std::string& motif) {
    if (motif.empty()) return "";
    for (const Json& entry : templatePhotoMotifs(surveyTemplate)) {
        if (textAt(entry, "id") == motif) return textAt(entry, "label");
    }
    return "";
}

// The roof sheet is the more exact place, so it goes before the section whenever the record names
// one.
std::string placeOf(const SurveyWalkthroughState& state, const Json& record) {
    const std::string roofId = textAt(record, "roofId");
    if (!roofId.empty()) return roofSheetName(state.session.document(), roofId);
    return surveySectionTitle(state.session.surveyTemplate(), textAt(record, "section"));
}

}  // namespace

QImage decodeSurveyThumbnail(const std::string& bytes) {
    // Wraps the bytes without copying them, which holds only because the caller's string outlives
    // the reader in this function.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Turns the picture as its orientation data says. The size below is the stored one, before
    // turning, so a 4000 x 3000 photo kept sideways is decoded at 160 x 120 and comes out 120
    // wide.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The height follows in whole numbers: 4000 x 3000 gives 3000 * 160 / 4000 = 120. A 2000 x 10
    // strip would give 0, hence the minimum of 1.
    if (size.isValid() && size.width() > kThumbnailWidth) {
        // Scaled while decoding: a 20 MB JPEG never lands at full size.
        reader.setScaledSize(QSize(kThumbnailWidth, std::max(1, size.height() * kThumbnailWidth / size.width())));
    }
    QImage image = reader.read();
    if (!image.isNull()) return image;
    // Pictures the Qt reader cannot decode get a second try with the survey's own decoder; when
    // both fail, the null image tells the caller.
    const auto pixels = decodeSurveyPreview(bytes, kThumbnailWidth, 100000);
    if (!pixels) return {};
    // This QImage only borrows the RGBA buffer, four bytes per pixel, and pixels dies on return;
    // copy() gives the result its own memory.
    return QImage(pixels->rgba.data(), static_cast<int>(pixels->width), static_cast<int>(pixels->height),
                  static_cast<int>(pixels->width) * 4, QImage::Format_RGBA8888)
        .copy();
}

// The returned reference stays valid while other hashes are added, since a std::map does not move
// its entries. A failed entry is kept like a good one, so the same hash is not read again.
const SurveyThumbnailCache::Entry& SurveyThumbnailCache::thumbnail(
    const std::shared_ptr<SurveyWalkthroughState>& state, const std::string& sha256) {
    const auto found = entries_.find(sha256);
    if (found != entries_.end()) return found->second;
    // Inserted as Loading before the job starts, so a second card with the same original, or a
    // rebuild in the meantime, finds it and starts no second read.
    Entry& entry = entries_[sha256];
    ++reads_;
    // The flag tells bytes that were read but gave no picture from bytes that never came; a null
    // image alone could mean either.
    struct Result {
        QImage image;
        bool read = false;
    };
    auto arrive = [this, state, sha256](Result result, std::exception_ptr error) {
        // The cache lives as long as its screen; a late answer finds no screen.
        if (!state->screen) return;
        Entry& slot = entries_[sha256];
        // The order matters: a failed read also leaves a null image and must be sorted out before
        // that image is taken as undecodable.
        slot.kind = error || !result.read ? Kind::Unreadable : result.image.isNull() ? Kind::Undecodable : Kind::Ready;
        slot.image = std::move(result.image);
        // Raised before changed runs, so a listener that compares keys already sees the new
        // generation.
        ++generation_;
        if (changed) changed();
    };
    // Files the session still holds as new are taken from memory, as the store may not have them
    // yet. The shared pointer keeps the bytes alive while the job runs on the other thread.
    const SharedSurveyFiles& pending = state->session.newFiles();
    const auto it = pending.find(sha256);
    std::shared_ptr<const std::string> held = it != pending.end() ? it->second : nullptr;
    runOnSurveyStore<Result>(
        state->session.store(),
        [sha256, held](SurveyStore& store) {
            Result result;
            if (held) {
                result.image = decodeSurveyThumbnail(*held);
            } else {
                result.image = decodeSurveyThumbnail(readSurveyFile(store, sha256));
            }
            result.read = true;
            return result;
        },
        arrive);
    return entry;
}

bool SurveyThumbnailCache::loading() const {
    for (const auto& [hash, entry] : entries_) {
        if (entry.kind == Kind::Loading) return true;
    }
    return false;
}

// The records are returned by value, so cards and their actions hold no references into the
// document. A media value that is not an array gives an empty list.
std::vector<Json> shownSurveyMedia(const SurveyWalkthroughState& state) {
    std::vector<Json> shown;
    const Json& media = jsonAt(state.session.document(), "media");
    if (!media.is_array()) return shown;
    for (const Json& record : media) {
        if (state.pageId != "media") {
            if (textAt(record, "section") != state.pageId) continue;
            if (state.pageId == "roof" && textAt(record, "roofId") != state.selectedRoofId) continue;
        }
        shown.push_back(record);
    }
    return shown;
}

// Busy belongs to the key because it decides which buttons work. The place is added next to the
// record because renaming a roof sheet changes a card's subtitle while the record stays the same.
std::string photosAndNotesKey(const SurveyWalkthroughState& state, const SurveyThumbnailCache& thumbnails) {
    std::string key = state.pageId + "|" + state.selectedRoofId + "|" + (state.busy() ? "1" : "0") + "|" +
                      std::to_string(thumbnails.generation()) + "|";
    for (const Json& record : shownSurveyMedia(state)) {
        key += writeJson(record);
        key += placeOf(state, record);
    }
    return key;
}

// State and runner are copied into the click handlers, which outlive this call; the thumbnail
// cache is used only while building. The widgets do not follow later changes, so the caller has to
// build anew when photosAndNotesKey differs.
QFrame* buildPhotosAndNotesSection(const std::shared_ptr<SurveyWalkthroughState>& state,
                                   SurveyThumbnailCache& thumbnails, const SurveyActionStarter& run,
                                   QWidget* parent) {
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("photosAndNotes"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("Fotos und Notizen"), section);
    heading->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(heading);

    const bool busy = state->busy();
    auto* row = new QWidget(section);
    auto* flow = new FlowLayout(row, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // With row as context object the connection ends together with the buttons. Whether they are
    // enabled is settled here and does not follow the state afterwards.
    auto addButton = [&](const QString& label, const char* name, QStyle::StandardPixmap icon,
                         std::function<void(SurveyDone)> action) {
        auto* button = new QPushButton(section->style()->standardIcon(icon), label, row);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        button->setEnabled(!busy);
        QObject::connect(button, &QPushButton::clicked, row, [run, action] { run(action); });
        flow->addWidget(button);
    };
    // No camera on this desktop platform, so "Foto aufnehmen" is not offered.
    addButton(QStringLiteral("Foto auswählen"), "pickPhoto", QStyle::SP_DirOpenIcon,
              [state](SurveyDone finish) { addSurveyPhoto(state, false, finish); });
    addButton(QStringLiteral("Sprachnotiz"), "voiceNote", QStyle::SP_MediaVolume,
              [state](SurveyDone finish) { addVoiceNote(state, finish); });
    addButton(QStringLiteral("Skizze"), "sketch", QStyle::SP_FileDialogDetailedView,
              [state](SurveyDone finish) { editSurveyMarkings(state, std::nullopt, finish); });
    // Documents are filed under the section "media", so only that page offers the button.
    if (state->pageId == "media") {
        addButton(QStringLiteral("Unterlage"), "addDocument", QStyle::SP_FileIcon,
                  [state](SurveyDone finish) { addSurveyDocument(state, finish); });
    }
    layout->addWidget(row);

    const SurveyTemplate& surveyTemplate = state->session.surveyTemplate();
    for (const Json& record : shownSurveyMedia(*state)) {
        auto* card = new MediaCard(section);
        card->setObjectName(QStringLiteral("mediaCard"));
        card->setFrameShape(QFrame::StyledPanel);
        card->setCursor(Qt::PointingHandCursor);
        card->setEnabled(true);
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(8, 6, 8, 6);
        auto* square = new QLabel(card);
        square->setObjectName(QStringLiteral("mediaThumbnail"));
        square->setFixedSize(kCardSquare, kCardSquare);
        square->setAlignment(Qt::AlignCenter);
        if (isImage(record)) {
            // A hash seen for the first time comes back as Loading, so the card starts with the
            // placeholder and gets its photo in a later build.
            const auto& thumb = thumbnails.thumbnail(state, textAt(record, "sha256"));
            switch (thumb.kind) {
            case SurveyThumbnailCache::Kind::Ready:
                square->setPixmap(coverSquare(thumb.image));
                square->setProperty("thumbnail", "photo");
                break;
            case SurveyThumbnailCache::Kind::Undecodable:
                square->setPixmap(standardIcon(card, QStyle::SP_MessageBoxWarning));
                square->setProperty("thumbnail", "broken");
                break;
            // Loading and Unreadable share this picture; only an original that was read but could
            // not be decoded shows the warning.
            default:
                square->setPixmap(standardIcon(card, QStyle::SP_FileDialogContentsView));
                square->setProperty("thumbnail", "placeholder");
                break;
            }
        } else if (textAt(record, "mime") == "audio/wav") {
            square->setPixmap(standardIcon(card, QStyle::SP_MediaVolume));
            square->setProperty("thumbnail", "voice");
        } else {
            square->setPixmap(standardIcon(card, QStyle::SP_FileIcon));
            square->setProperty("thumbnail", "document");
        }
        line->addWidget(square);
        auto* texts = new QVBoxLayout();
        // With a motif label the file name moves to the subtitle alone; without one it stands in
        // both lines.
        const std::string label = motifLabel(surveyTemplate, textAt(record, "motif"));
        auto* title = new QLabel(qt(label.empty() ? textAt(record, "name") : label), card);
        title->setObjectName(QStringLiteral("mediaTitle"));
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(title);
        // An annotations array that is present but empty does not count as marked.
        const Json& lines = jsonAt(record, "annotations");
        const std::string subtitle = textAt(record, "name") + "\n" + placeOf(*state, record) +
                                     (lines.is_array() && !lines.empty() ? " · mit Markierung" : "");
        auto* sub = new QLabel(qt(subtitle), card);
        sub->setObjectName(QStringLiteral("mediaSubtitle"));
        texts->addWidget(sub);
        line->addLayout(texts, 1);
        auto* edit = new QPushButton(appIcon(AppIcon::Edit), QString(), card);
        edit->setObjectName(QStringLiteral("mediaAssign"));
        edit->setToolTip(QStringLiteral("Zuordnung und Bildnotiz"));
        edit->setFlat(true);
        edit->setAutoDefault(false);
        edit->setEnabled(!busy);
        // The handler keeps the record as it was at build time. Since the key contains the whole
        // record, a changed one calls for new cards with new handlers.
        QObject::connect(edit, &QPushButton::clicked, card, [run, state, record] {
            run([state, record](SurveyDone finish) { editMediaAssignment(state, record, finish); });
        });
        line->addWidget(edit);
        // A busy card stays enabled and keeps its normal look; it merely gets no handler, which
        // mouseReleaseEvent takes as nothing to do.
        if (!busy) {
            card->tapped = [run, state, record] {
                run([state, record](SurveyDone finish) { previewMedia(state, record, finish); });
            };
        }
        card->setProperty("mediaId", qt(textAt(record, "id")));
        layout->addWidget(card);
    }
    return section;
}

}  // namespace vantero
