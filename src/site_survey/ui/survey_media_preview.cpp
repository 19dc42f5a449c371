/*
 * Shows a survey's stored originals, changes where they belong and opens the editor for markings
 * and sketches. previewMedia fetches the bytes through readSurveyOriginal, shows them and then
 * acts on the button that closed the dialog: save, annotate or nothing. editMediaAssignment and
 * editSurveyMarkings first collect the user's input, then find the record in the session document
 * again, write to it and queue a save. The finish callback travels along each path and gets the
 * error, or null, also when the user cancelled. The screen is checked again after each dialog,
 * because it can disappear while one is open.
 */
#include "site_survey/ui/survey_media_preview.hpp"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"
#include "site_survey/survey_answers.hpp"
#include "site_survey/survey_image_decode.hpp"
#include "site_survey/ui/photo_annotation_editor.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Tests the beginning of the type only: "image/png" passes, a record without a type does not.
bool isImage(const Json& record) { return textAt(record, "mime").rfind("image/", 0) == 0; }

// The picture of an original fitted into width (0: as it is); null when it
// cannot be decoded.
QImage decodeForPreview(const std::string& bytes, int width) {
    // Wraps the bytes without copying them, so they must stay alive until the reader has finished,
    // which holds within this function.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the photo, so an upright picture is not shown lying on its
    // side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        // Second attempt for formats Qt has no reader for. Only when this fails too does the
        // caller get a null image and show its hint.
        const auto pixels = decodeSurveyPreview(bytes, static_cast<std::uint32_t>(width), 100000);
        if (!pixels) return {};
        // This constructor only refers to the pixel buffer, which ends with this block; copy()
        // gives the image its own memory. A row is four bytes per pixel, so 640 pixels take 2560
        // bytes.
        image = QImage(pixels->rgba.data(), static_cast<int>(pixels->width), static_cast<int>(pixels->height),
                       static_cast<int>(pixels->width) * 4, QImage::Format_RGBA8888)
                    .copy();
    }
    // Only shrinks. For a width of 640, a picture of 1280 by 960 becomes 640 by 480, while one 400
    // wide stays as it is.
    if (width > 0 && image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
    return image;
}

// Returns a pointer into the document itself, so writing through it changes the survey. It is good
// only until the media list changes and should not be kept across a dialog.
Json* findMedia(Json& document, const std::string& id) {
    // Indexing a document without this key adds it as null; the next line then treats it as no
    // list.
    Json& media = document["media"];
    if (!media.is_array()) return nullptr;
    for (Json& entry : media) {
        if (textAt(entry, "id") == id) return &entry;
    }
    return nullptr;
}

std::string currentPageId(const SurveyWalkthroughState& state) { return state.pageId; }

std::string currentPageTitle(const SurveyWalkthroughState& state) {
    return surveySectionTitle(state.session.surveyTemplate(), state.pageId);
}

}  // namespace

// Hands over the bytes of an original by its hash, from the session's new files or else from the
// store.
void readSurveyOriginal(const std::shared_ptr<SurveyWalkthroughState>& state, const std::string& sha256,
                        std::function<void(std::shared_ptr<const std::string> bytes, std::exception_ptr error)> done) {
    const SharedSurveyFiles& pending = state->session.newFiles();
    const auto it = pending.find(sha256);
    // Found in the session: done runs before this function returns. Callers must be ready for both
    // an immediate and a later answer.
    if (it != pending.end()) return done(it->second, nullptr);
    // The hash is captured by value, since the caller's string may be gone when the job runs.
    runOnSurveyStore<std::shared_ptr<const std::string>>(
        state->session.store(),
        [sha256](SurveyStore& store) { return std::make_shared<const std::string>(readSurveyFile(store, sha256)); },
        std::move(done));
}

// Shows the picture, a hint for a voice note, or just caption and size for other types. The dialog
// does no work of its own: a button only records the wish in outcome_, and previewMedia carries it
// out after the dialog has closed.
MediaPreviewDialog::MediaPreviewDialog(const Json& record, const std::string& bytes, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("mediaPreviewDialog"));
    setWindowTitle(qt(textAt(record, "name")));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(qt(textAt(record, "name")), this);
    title->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget();
    content->setFixedWidth(640);
    auto* column = new QVBoxLayout(content);
    const std::string mime = textAt(record, "mime");
    if (isImage(record)) {
        const QImage image = decodeForPreview(bytes, 640);
        auto* picture = new QLabel(content);
        picture->setObjectName(QStringLiteral("previewImage"));
        if (image.isNull()) {
            picture->setText(QStringLiteral(
                "Vorschau für dieses Format nicht verfügbar. Originaldatei ist gespeichert."));
            picture->setWordWrap(true);
        } else {
            picture->setPixmap(QPixmap::fromImage(image));
        }
        column->addWidget(picture);
    } else if (mime == "audio/wav") {
        // No voice note player on this desktop platform.
        auto* hint = new QLabel(
            QStringLiteral("Die Sprachnotiz lässt sich über „Original speichern“ im Audioplayer öffnen."), content);
        hint->setObjectName(QStringLiteral("previewAudioHint"));
        hint->setWordWrap(true);
        column->addWidget(hint);
    }
    const std::string caption = textAt(record, "caption");
    if (!caption.empty()) {
        auto* text = new QLabel(qt(caption), content);
        text->setObjectName(QStringLiteral("previewCaption"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    const Json& size = jsonAt(record, "size");
    auto* sizeLine = new QLabel(
        qt(surveyOriginalSizeText(size.is_number_integer() ? size.get<std::uint64_t>() : 0)), content);
    sizeLine->setObjectName(QStringLiteral("previewSize"));
    column->addWidget(sizeLine);
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->setMinimumWidth(660);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    export_ = new QPushButton(QStringLiteral("Original speichern"), this);
    export_->setObjectName(QStringLiteral("previewExport"));
    buttons->addWidget(export_);
    buttons->addStretch(1);
    // Marking is offered for images only, even when the preview could not be decoded.
    if (isImage(record)) {
        annotate_ = new QPushButton(QStringLiteral("Markieren"), this);
        annotate_->setObjectName(QStringLiteral("previewAnnotate"));
        buttons->addWidget(annotate_);
        connect(annotate_, &QPushButton::clicked, this, [this] {
            // Set before accept(), because the caller reads the outcome and not the exit code.
            outcome_ = MediaPreviewOutcome::Annotate;
            accept();
        });
    }
    close_ = new QPushButton(QStringLiteral("Schließen"), this);
    setWithoutAcceptingButton(*this);
    close_->setObjectName(QStringLiteral("previewClose"));
    close_->setProperty("primary", true);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(export_, &QPushButton::clicked, this, [this] {
        outcome_ = MediaPreviewOutcome::Export;
        accept();
    });
    // Closing leaves outcome_ untouched, so neither saving nor marking follows.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    resize(700, 560);
}

// Edits a working copy of the assignment. Section, motif and roof choices go straight into
// working_, and the record itself is written by editMediaAssignment only when saved_ is set.
MediaAssignmentDialog::MediaAssignmentDialog(const SurveyTemplate& surveyTemplate, const Json& document,
                                             MediaAssignment start, QWidget* parent)
    : QDialog(parent), template_(surveyTemplate), document_(document), working_(std::move(start)) {
    setObjectName(QStringLiteral("mediaAssignmentDialog"));
    setWindowTitle(QStringLiteral("Foto oder Datei zuordnen"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Foto oder Datei zuordnen"), this);
    title->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget();
    content->setFixedWidth(500);
    auto* column = new QVBoxLayout(content);
    column->addWidget(new QLabel(QStringLiteral("Bereich"), content));
    section_ = new QComboBox(content);
    section_->setObjectName(QStringLiteral("assignSection"));
    for (const Json& page : walkthroughSections(template_)) {
        // Same order as the entries of the box, so the chosen index leads back to the id.
        sectionIds_.push_back(textAt(page, "id"));
        section_->addItem(qt(textAt(page, "title")));
    }
    column->addWidget(section_);
    column->addWidget(new QLabel(QStringLiteral("Motiv"), content));
    motif_ = new QComboBox(content);
    motif_->setObjectName(QStringLiteral("assignMotif"));
    column->addWidget(motif_);
    roofLabel_ = new QLabel(QStringLiteral("Dachblatt"), content);
    column->addWidget(roofLabel_);
    roof_ = new QComboBox(content);
    roof_->setObjectName(QStringLiteral("assignRoof"));
    column->addWidget(roof_);
    column->addWidget(new QLabel(QStringLiteral("Bild- oder Dateinotiz"), content));
    caption_ = new QPlainTextEdit(content);
    caption_->setObjectName(QStringLiteral("assignCaption"));
    caption_->setTabChangesFocus(true);
    caption_->setFixedHeight(4 * caption_->fontMetrics().lineSpacing() + 14);
    caption_->setPlainText(qt(working_.caption));
    column->addWidget(caption_);
    captionError_ = new QLabel(content);
    captionError_->setObjectName(QStringLiteral("fieldError"));
    captionError_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    column->addWidget(captionError_);
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->setMinimumWidth(520);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    accept_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    accept_->setObjectName(QStringLiteral("accept"));
    setAcceptingButton(accept_);
    accept_->setProperty("primary", true);
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    layout->addLayout(buttons);

    // activated fires only on a choice by the user. fillChoices can therefore set the current
    // entries of the boxes without running these handlers again.
    connect(section_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= sectionIds_.size()) return;
        working_.section = sectionIds_[static_cast<std::size_t>(index)];
        // Motif and roof sheet belong to the section just left. They are cleared before
        // fillChoices, which reads them to preselect the entries.
        working_.motif.clear();
        working_.roofId.clear();
        fillChoices();
    });
    connect(motif_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < motifIds_.size()) {
            working_.motif = motifIds_[static_cast<std::size_t>(index)];
        }
    });
    connect(roof_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < roofIds_.size()) {
            working_.roofId = roofIds_[static_cast<std::size_t>(index)];
        }
        // Choosing a sheet, or going back to "Bitte zuordnen", can unlock or lock the accept
        // button.
        refreshAccept();
    });
    connect(caption_, &QPlainTextEdit::textChanged, this, [this] {
        working_.caption = caption_->toPlainText().toStdString();
        // An old refusal disappears with the next edit; the text is measured again on accepting.
        captionError_->clear();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_, &QPushButton::clicked, this, [this] {
        // The note is checked only here. A refused text leaves the dialog open with the message
        // under the field, and an empty refusal clears it.
        const std::string refusal = surveyFieldLimitError(working_.caption, 4000);
        captionError_->setText(qt(refusal));
        if (!refusal.empty()) return;
        saved_ = true;
        accept();
    });
    // Comes last, since it needs all boxes, the list of section ids and the accept button.
    fillChoices();
    resize(560, 460);
}

// Rebuilds the boxes from working_, at the start and after each change of section. motifIds_ and
// roofIds_ are rebuilt in step with their boxes, because the handlers turn an index into an id
// through them.
void MediaAssignmentDialog::fillChoices() {
    // A section the questionnaire does not list then shows no entry instead of a wrong one.
    section_->setCurrentIndex(-1);
    for (std::size_t k = 0; k < sectionIds_.size(); ++k) {
        if (sectionIds_[k] == working_.section) section_->setCurrentIndex(static_cast<int>(k));
    }
    motif_->clear();
    // Index 0 stands for no motif. With two motifs a and b in the section the list is "", a, b,
    // and choosing the third entry gives b.
    motifIds_ = {""};
    motif_->addItem(QStringLiteral("Sonstige Aufnahme"));
    for (const Json& motif : templatePhotoMotifs(template_)) {
        if (textAt(motif, "section") != working_.section) continue;
        motifIds_.push_back(textAt(motif, "id"));
        motif_->addItem(qt(textAt(motif, "label")));
    }
    for (std::size_t k = 0; k < motifIds_.size(); ++k) {
        if (motifIds_[k] == working_.motif) motif_->setCurrentIndex(static_cast<int>(k));
    }
    const bool roof = working_.section == "roof";
    roofLabel_->setVisible(roof);
    roof_->setVisible(roof);
    roof_->clear();
    // The empty id behind "Bitte zuordnen" is what refreshAccept looks for. The sheets are filled
    // in for other sections too, where the box is hidden.
    roofIds_ = {""};
    roof_->addItem(QStringLiteral("Bitte zuordnen"));
    const Json& roofs = jsonAt(document_, "roofs");
    if (roofs.is_array()) {
        for (const Json& sheet : roofs) {
            roofIds_.push_back(textAt(sheet, "id"));
            roof_->addItem(qt(roofSheetName(document_, textAt(sheet, "id"))));
        }
    }
    for (std::size_t k = 0; k < roofIds_.size(); ++k) {
        if (roofIds_[k] == working_.roofId) roof_->setCurrentIndex(static_cast<int>(k));
    }
    refreshAccept();
}

// In the section "roof" a sheet has to be chosen first; elsewhere an empty roof id is in order.
void MediaAssignmentDialog::refreshAccept() {
    accept_->setEnabled(!(working_.section == "roof" && working_.roofId.empty()));
}

// Opens the preview once the original has been read. The record is captured by value, so the
// callback does not depend on the caller's object.
void previewMedia(const std::shared_ptr<SurveyWalkthroughState>& state, const Json& record, SurveyDone finish) {
    readSurveyOriginal(state, textAt(record, "sha256"),
                       [state, record, finish](std::shared_ptr<const std::string> bytes, std::exception_ptr error) {
                           if (error) return finish(error);
                           // The screen may have been closed while the file was read. That is no
                           // error, so finish gets null.
                           if (!state->screen) return finish(nullptr);
                           MediaPreviewOutcome outcome = MediaPreviewOutcome::None;
                           try {
                               MediaPreviewDialog dialog(record, *bytes, state->screen);
                               dialog.exec();
                               outcome = dialog.outcome();
                           } catch (...) {
                               return finish(std::current_exception());
                           }
                           // exec() runs its own event loop, in which the screen can go away, so
                           // the earlier check no longer counts.
                           if (!state->screen) return finish(nullptr);
                           if (outcome == MediaPreviewOutcome::Export) {
                               try {
                                   state->operations.saveFile(state->screen, textAt(record, "name"), *bytes,
                                                              textAt(record, "mime"));
                               } catch (...) {
                                   return finish(std::current_exception());
                               }
                               return finish(nullptr);
                           }
                           if (outcome == MediaPreviewOutcome::Annotate) {
                               // finish is passed on and not called here, since the editor path
                               // reports its own end.
                               return editSurveyMarkings(state, record, finish);
                           }
                           finish(nullptr);
                       });
}

void editMediaAssignment(const std::shared_ptr<SurveyWalkthroughState>& state, const Json& record,
                         SurveyDone finish) {
    MediaAssignment start{textAt(record, "section"), textAt(record, "roofId"), textAt(record, "motif"),
                          textAt(record, "caption")};
    std::optional<MediaAssignment> chosen;
    {
        // Lives in a block of its own, so the dialog is gone before the record is changed and
        // saved. chosen stays empty unless the user accepted.
        MediaAssignmentDialog dialog(state->session.surveyTemplate(), state->session.document(), start,
                                     state->screen);
        dialog.exec();
        if (dialog.saved()) chosen = dialog.working();
    }
    if (!chosen || !state->screen) return finish(nullptr);
    // The record passed in is only read. The entry to change is looked up by id after the dialog,
    // and if it has been removed meanwhile nothing is written or saved.
    Json* entry = findMedia(state->session.document(), textAt(record, "id"));
    if (!entry) return finish(nullptr);
    (*entry)["section"] = chosen->section;
    (*entry)["roofId"] = chosen->section == "roof" ? chosen->roofId : std::string();
    (*entry)["motif"] = chosen->motif;
    (*entry)["caption"] = chosen->caption;
    queueSurveySave(state->session, false, {}, std::move(finish));
}

// Edits the markings of a photo when a record is given, otherwise the free sketch of the current
// page. Both use the same editor and differ in the background image, the title and the place the
// lines are written to.
void editSurveyMarkings(const std::shared_ptr<SurveyWalkthroughState>& state, const std::optional<Json>& record,
                        SurveyDone finish) {
    // Computed before the original is read, so changing the page or roof sheet during that time
    // does not change which sketch is meant.
    const std::string key = surveySketchKey(currentPageId(*state), state->selectedRoofId);
    auto openEditor = [state, record, key, finish](std::optional<std::string> image) {
        if (!state->screen) return finish(nullptr);
        Json lines = Json::array();
        // The two branches give a temporary copy, not a reference into the record, and binding it
        // here keeps it alive to the end of the lambda.
        const Json& own = record ? jsonAt(*record, "annotations") : Json();
        const Json& sketch = jsonAt(jsonAt(state->session.document(), "sketches"), key);
        // A record's own list wins, an empty one too.
        if (record && own.is_array()) {
            lines = own;
        } else if (sketch.is_array()) {
            // Also reached by a photo without a list of its own, which then starts from the sketch
            // under this key. lines is a copy, so the sketch stays as it was and the result goes
            // to the photo.
            lines = sketch;
        }
        const QString title = record ? QStringLiteral("Foto markieren")
                                     : QStringLiteral("Skizze · ") + qt(currentPageTitle(*state));
        const std::optional<Json> result = openPhotoAnnotationEditor(state->screen, lines, std::move(image), title);
        // Without a result nothing has been written yet, so cancelling leaves the document as it
        // was.
        if (!result || !state->screen) return finish(nullptr);
        if (record) {
            Json* entry = findMedia(state->session.document(), textAt(*record, "id"));
            if (!entry) return finish(nullptr);
            (*entry)["annotations"] = *result;
        } else {
            Json& sketches = state->session.document()["sketches"];
            // A missing or unsuitable value becomes an empty object first, because storing under a
            // text key fails on a list or a plain value.
            if (!sketches.is_object()) sketches = Json::object();
            sketches[key] = *result;
        }
        queueSurveySave(state->session, false, {}, finish);
    };
    // A sketch has no background picture, so there is nothing to read and the editor opens at
    // once.
    if (!record) return openEditor(std::nullopt);
    readSurveyOriginal(state, textAt(*record, "sha256"),
                       [openEditor, finish](std::shared_ptr<const std::string> bytes, std::exception_ptr error) {
                           if (error) return finish(error);
                           try {
                               // Errors from opening the editor are caught here and given to
                               // finish, so they do not escape into the code that delivers the
                               // bytes.
                               openEditor(*bytes);
                           } catch (...) {
                               finish(std::current_exception());
                           }
                       });
}

}  // namespace vantero
