/*
 * Lets the user edit the company's texts and logo in a modal dialog and passes the result to a
 * save callback. The text fields and logo_ hold the working state; a fresh profile is put together
 * from them for each check, for the question about unsaved changes and for saving. A logo file is
 * turned into a data URL and checked before it replaces the current one. Refusals stand at their
 * fields, while a failed save is told in a general line and leaves the dialog open.
 */
#include "shell/company_profile_editor.hpp"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "document/company_logo.hpp"
#include "document/format_error.hpp"
#include "forms/field_refusal.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/form_host.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/workspace_actions.hpp"

namespace vantero {
namespace {

struct TextField {
    const char* key;
    const char* label;
};

// The order gives the rows of the form and decides which refused field gets the focus on saving.
// Each key from companyProfileKeys() except "logo" needs an entry here, since editedProfile()
// looks its field up with at(), which throws for an unknown key.
constexpr TextField kTextFields[] = {
    {"name", "Firmenname"},   {"contact", "Ansprechpartner"}, {"phone", "Telefon"},
    {"email", "E-Mail"},      {"web", "Website"},             {"street", "Straße und Hausnummer"},
    {"city", "PLZ und Ort"},
};

// Counts the characters of the whole data URL, not the bytes of the file. For a PNG the prefix
// takes 22, which leaves room for 786,426 groups of four, so a file of up to 2,359,278 bytes fits.
constexpr qint64 kLogoTextLimit = 3145728;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A missing entry or one that is no text reads as empty, so an incomplete profile still opens.
std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The MIME type of an allowed image, from its first bytes (SVG by its
// ending and an <svg element); empty for anything else.
QString imageMimeType(const QByteArray& bytes, const QString& path) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("image/png");
    if (bytes.startsWith("\xff\xd8\xff")) return QStringLiteral("image/jpeg");
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return QStringLiteral("image/gif");
    // A RIFF file has its length in bytes 4 to 7, so the format name is looked for at byte 8;
    // other RIFF files, such as WAV, do not match.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
    // SVG is text without a fixed signature, so here the ending counts as well: "Logo.SVG" with an
    // <svg element passes, the same content named "logo.txt" does not.
    if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0 && bytes.contains("<svg")) {
        return QStringLiteral("image/svg+xml");
    }
    return {};
}

// A picture that cannot be drawn would only show as the broken-image mark
// in every report; WebP is taken as it is, Qt here has no reader for it.
bool decodes(const QByteArray& bytes, const QString& mime) {
    if (mime == QLatin1String("image/svg+xml")) return QSvgRenderer(bytes).isValid();
    if (mime == QLatin1String("image/webp")) return true;
    QBuffer buffer;
    // The data goes in before open(), as QBuffer ignores setData() while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Reads the picture itself, not just its header: matching first bytes do not prove that the
    // rest can be drawn.
    return !reader.read().isNull();
}

}  // namespace

// Throws a FormatError with a sentence for the user on every refusal. The cheap checks of size and
// type come first, so that decoding and encoding only run on a file whose text is known to fit.
std::string logoDataUrlFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FormatError(kLogoUnreadable);
    // The Base64 text is 4/3 of the bytes: a file above the logo limit
    // can never pass, so it is not read whole.
    if (file.size() > kLogoTextLimit) throw FormatError(kFileTooLarge);
    // One byte more than allowed is enough to notice a file that turns out longer than size()
    // said, without reading all of it.
    const QByteArray bytes = file.read(kLogoTextLimit + 1);
    if (bytes.size() > kLogoTextLimit) throw FormatError(kFileTooLarge);
    const QString mime = imageMimeType(bytes, path);
    if (mime.isEmpty()) throw FormatError(kLogoUnreadable);
    const std::string prefix = "data:" + mime.toStdString() + ";base64,";
    // Base64 writes four characters for each started group of three bytes, and the integer
    // division rounds up: 10 bytes give 12 / 3 = 4 groups, 16 characters.
    const qint64 base64Length = (bytes.size() + 2) / 3 * 4;
    if (static_cast<qint64>(prefix.size()) + base64Length > kLogoTextLimit) throw FormatError(kFileTooLarge);
    if (!decodes(bytes, mime)) throw FormatError(kLogoUnreadable);
    return prefix + bytes.toBase64().toStdString();
}

// original_ keeps the profile as it was opened, for hasChanges() to compare with; a value that is
// no object is replaced by the empty profile.
CompanyProfileEditor::CompanyProfileEditor(const Json& profile, Save save, QWidget* parent)
    : QDialog(parent), saveProfile_(std::move(save)), original_(profile.is_object() ? profile : emptyCompanyProfile()) {
    setObjectName(QStringLiteral("companyProfileEditor"));
    setWindowTitle(QStringLiteral("Firmeneinstellungen"));
    setModal(true);
    // Only the width is chosen; the layout's minimum raises the height to what the rows need.
    resize(560, 0);
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Firmendaten & Logo"), this);
    title->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(title);
    auto* intro = new QLabel(
        QStringLiteral("Diese Angaben stehen als Berichtsersteller in Berichten und Dokumenten."), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
    layout->addWidget(intro);

    auto* grid = new QGridLayout();
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(2);
    int row = 0;
    // A refusal floats under its field, over the rows after it.
    auto addError = [&](const std::string& key, QWidget* under) {
        auto* error = new FieldMessageLine(under);
        error->setObjectName(qs("fieldError-" + key));
        error->setTextFormat(Qt::PlainText);
        errors_[key] = error;
    };
    for (const TextField& entry : kTextFields) {
        auto* label = new QLabel(QString::fromUtf8(entry.label), this);
        auto* edit = new QLineEdit(qs(textAt(original_, entry.key)), this);
        edit->setObjectName(qs(std::string("companyField-") + entry.key));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
        // A copy of its own for the lambda, which captures it by value and outlives this loop.
        const std::string key = entry.key;
        fields_[key] = edit;
        // textEdited comes from typing, not from setText(). The whole profile is checked but only
        // this field's line updated, so fields the user has not reached yet are not marked.
        // general_ is created further down, which is in time, as nobody can type before the
        // constructor ends.
        connect(edit, &QLineEdit::textEdited, this, [this, key]() {
            general_->clear();
            general_->hide();
            showFieldErrors(editedProfile(), true, key);
        });
        addError(key, edit);
    }

    auto* logoLabel = new QLabel(QStringLiteral("Logo"), this);
    grid->addWidget(logoLabel, row, 0, Qt::AlignTop);
    auto* logoRow = new QHBoxLayout();
    logoBox_ = new QVBoxLayout();
    logoBox_->setContentsMargins(0, 0, 0, 0);
    logoRow->addLayout(logoBox_);
    auto* logoButtons = new QVBoxLayout();
    chooseLogo_ = new QPushButton(QStringLiteral("Logo wählen …"), this);
    chooseLogo_->setObjectName(QStringLiteral("chooseLogo"));
    removeLogo_ = new QPushButton(QStringLiteral("Logo entfernen"), this);
    removeLogo_->setObjectName(QStringLiteral("removeLogo"));
    removeLogo_->setFlat(true);
    logoButtons->addWidget(chooseLogo_);
    logoButtons->addWidget(removeLogo_);
    logoButtons->addStretch(1);
    logoRow->addLayout(logoButtons);
    logoRow->addStretch(1);
    grid->addLayout(logoRow, row++, 1);
    auto* logoHint = new QLabel(QStringLiteral("PNG, JPEG, GIF, WebP oder SVG"), this);
    logoHint->setStyleSheet(QStringLiteral("color: #5f6b7a; font-size: 11px;"));
    grid->addWidget(logoHint, row++, 1);
    addError("logo", logoHint);
    layout->addLayout(grid);
    // Needs logoBox_ for the preview and removeLogo_ for its enabled state, so it comes after both
    // are created.
    setLogo(textAt(original_, "logo"));

    general_ = new QLabel(this);
    general_->setObjectName(QStringLiteral("companyEditorError"));
    general_->setWordWrap(true);
    general_->setTextFormat(Qt::PlainText);
    general_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    general_->hide();
    layout->addWidget(general_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setObjectName(QStringLiteral("cancelCompanyProfile"));
    cancel_->setFlat(true);
    // Push buttons in a dialog are auto-default; without this, Enter would press the cancel button
    // while it has the focus.
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    save_->setObjectName(QStringLiteral("saveCompanyProfile"));
    save_->setProperty("primary", true);
    setAcceptingButton(save_);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The logo is no field: the profile tells whether anything changed.
    setDiscardQuestion(*this, QString::fromUtf8(kDiscardCompanyChanges), [this] { return hasChanges(); });
    connect(save_, &QPushButton::clicked, this, &CompanyProfileEditor::trySave);
    connect(chooseLogo_, &QPushButton::clicked, this, &CompanyProfileEditor::chooseLogo);
    // Filling the logo's line anew also replaces the message left by a file refused earlier.
    connect(removeLogo_, &QPushButton::clicked, this, [this]() {
        setLogo("");
        showFieldErrors(editedProfile(), true, "logo");
    });
}

// Built from nothing rather than from original_: entries outside companyProfileKeys() are not
// carried over.
Json CompanyProfileEditor::editedProfile() const {
    Json profile = Json::object();
    for (const std::string& key : companyProfileKeys()) {
        if (key == "logo") {
            profile[key] = logo_;
        } else {
            profile[key] = fields_.at(key)->text().toStdString();
        }
    }
    return profile;
}

// Compares contents, not whether something was typed: a text changed and changed back is no
// change, and neither is an empty field whose entry was missing in the original.
bool CompanyProfileEditor::hasChanges() const {
    const Json edited = editedProfile();
    for (const std::string& key : companyProfileKeys()) {
        if (edited[key].get<std::string>() != textAt(original_, key.c_str())) return true;
    }
    return false;
}

// Null for an unknown key and for "logo", which has an error line but no text field.
QLineEdit* CompanyProfileEditor::field(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

QLabel* CompanyProfileEditor::fieldErrorLabel(const std::string& key) const {
    const auto it = errors_.find(key);
    return it == errors_.end() ? nullptr : it->second;
}

QString CompanyProfileEditor::fieldError(const std::string& key) const {
    QLabel* label = fieldErrorLabel(key);
    return label ? shownRefusal(label) : QString();
}

// With onlyKey, just the line of that key is updated, but the result still speaks for the whole
// profile: true if any entry is refused. Lines whose entry is in order are emptied, so a corrected
// field loses its message.
bool CompanyProfileEditor::showFieldErrors(const Json& profile, bool onlyKey, const std::string& key) {
    // The profile's rules name its entries by their keys; the fields by their labels.
    std::vector<FieldLabel> labels;
    for (const TextField& entry : kTextFields) labels.push_back({entry.key, entry.label});
    std::map<std::string, std::string> found;
    for (auto& [name, sentence] : companyProfileFieldErrors(profile)) found[name] = labelledRefusal(sentence, labels);
    for (auto& [name, label] : errors_) {
        if (onlyKey && name != key) continue;
        const auto it = found.find(name);
        showRefusal(label, it == found.end() ? QString() : qs(it->second));
    }
    return !found.empty();
}

void CompanyProfileEditor::trySave() {
    general_->hide();
    const Json profile = editedProfile();
    if (showFieldErrors(profile, false, {})) {
        // The focus goes to the topmost refused field. The logo is not in this table, so if it
        // alone is refused the focus stays where it was.
        for (const TextField& entry : kTextFields) {
            if (!fieldError(entry.key).isEmpty()) {
                fields_.at(entry.key)->setFocus();
                break;
            }
        }
        return;
    }
    try {
        saveProfile_(profile);
    } catch (...) {
        // A store that cannot be written keeps the dialog open with the input.
        general_->setText(currentErrorSentence());
        general_->show();
        return;
    }
    // Reached only once the callback has returned without throwing, so an accepted dialog means a
    // saved profile.
    accept();
}

// The endings only narrow the file dialog; the content decides the type, so a PNG named "logo.jpg"
// becomes image/png. Cancelling changes nothing, not even a message already shown.
void CompanyProfileEditor::chooseLogo() {
    const auto path = fileDialogs().openFile(
        this, QStringLiteral("Bilddatei"),
        {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
         QStringLiteral("webp"), QStringLiteral("svg")});
    if (!path) return;
    QLabel* error = errors_.at("logo");
    try {
        const std::string url = logoDataUrlFromFile(*path);
        validateLogoDataUrl(Json(url));
        // Comes after everything that may refuse the file, so a throw above leaves both logo_ and
        // its preview untouched.
        setLogo(url);
        showRefusal(error, QString());
    } catch (...) {
        // The logo shown before stays.
        showRefusal(error, currentErrorSentence());
    }
}

// Keeps logo_, its preview and the remove button in step, so the logo should be changed through
// here alone. The old preview is deleted once control is back in the event loop, and its
// destruction takes it out of the layout. The first call finds no preview to delete.
void CompanyProfileEditor::setLogo(const std::string& logo) {
    logo_ = logo;
    if (logoPreview_) logoPreview_->deleteLater();
    logoPreview_ = buildCompanyLogoPreview(Json(logo_), this);
    logoPreview_->setObjectName(QStringLiteral("companyLogoPreview"));
    logoBox_->addWidget(logoPreview_);
    if (removeLogo_) removeLogo_->setEnabled(!logo_.empty());
}

// True only after a save. The callback may hold the model by reference because exec() does not
// return before the dialog is done.
bool showCompanyProfileEditor(QWidget* context, WorkspaceModel& model) {
    CompanyProfileEditor editor(model.currentCompanyProfile(),
                                [&model](const Json& profile) { model.saveCompanyProfile(profile); },
                                context ? context->window() : nullptr);
    // context may be null, or be destroyed while the dialog is open; then the snack bar is left
    // out, but the result still tells that the profile was saved.
    const QPointer<QWidget> shown(context);
    if (editor.exec() != QDialog::Accepted) return false;
    if (shown) showSnackBar(shown, QStringLiteral("Firmendaten gespeichert."));
    return true;
}

}  // namespace vantero
