/*
 * Edits the groundSite part of the project: the origin of the area data, four text fields and
 * three confirmations that are stored as stamps, not as flags. The widgets write through
 * setProjectField inside runFormAction, and refresh() sets them from the project again. The only
 * state kept here besides the widgets is the refusal texts, so a rejected entry keeps its message
 * across refreshes while the project keeps its old value. A confirmation is judged anew on each
 * refresh, so its tick can disappear after the data it covers has changed.
 */
#include "parks/ui/ground_site_evidence_section.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"
#include "parks/ui/agri_pv_editor.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/jump_place.hpp"

namespace vantero {
namespace {

constexpr const char* kBoundaryHint =
    "Im Flächenplaner die tatsächlichen Grundstücks-/Belegungsgrenzen erfassen. Zufahrten, Wartungswege und "
    "Ausschlussflächen bleiben frei. Geänderte Grenzen, Wege oder Quellen erfordern eine erneute Prüfung.";
constexpr const char* kMountingHint =
    "Freiflächen mit fester Aufständerung. Höhendaten, Hangrichtung und Tischhöhen im Flächenplaner unter Gelände "
    "erfassen. Tracker pro Tischfeld und landwirtschaftliche Nutzungsvorgaben separat erfassen. Die "
    "Anschlussauskunft wird getrennt von der Flächenprüfung geführt.";

// The first part is the stored word, the second the label, in the order of the choice. refresh()
// looks up the stored word; one that is not listed gives index -1, which leaves the choice without
// a selection.
constexpr std::pair<const char*, const char*> kSourceKinds[] = {
    {"unknown", "Herkunft noch prüfen"},
    {"survey", "Vermessung"},
    {"cadastral", "Kataster-/Grundstücksdaten"},
    {"aerial", "Aus Luftbild abgeleitet"},
    {"manual", "Manuelle Skizze / Maßeingabe"},
};

// Keys below "groundSite" with their labels. The constructor takes the labels by position, so
// reordering the rows would put labels on the wrong fields. refresh() walks this table and uses
// fields_[key] unchecked, so every key here also needs its addField call.
constexpr std::pair<const char*, const char*> kTextFields[] = {
    {"source", "Quelle / Planbezeichnung der Grundstücksgrenzen"},
    {"sourceDate", "Stand der Flächendaten"},
    {"useReference", "Eigentums-/Nutzungszuordnung · Nachweis und Stand"},
    {"gridReference", "Anschlussauskunft · Netzbetreiber, Referenz und Stand"},
};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A field in a flow row: the row asks the field's own height, in which a
// long label wraps at the field's width, not at the card's.
QWidget* inFlowRow(QWidget* field, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* flow = new FlowLayout(row, 16);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(field);
    return row;
}

// A value that is not a string, null included, reads as empty text instead of throwing.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Used both when a field is built and on every refresh, so configure() receives the same label,
// date mode and check each time; refresh() adds only the value, the identity and a refusal text.
GermanNumberField::Config fieldConfig(const std::string& key, const char* label) {
    GermanNumberField::Config config;
    config.label = QString::fromUtf8(label);
    config.numberMode = false;
    if (key == "sourceDate") {
        // A date is taken when its edit ends, in its stored JJJJ-MM-TT.
        config.date = DateKind::Day;
        config.label = qt(dateFieldLabel(label, DateKind::Day));
    }
    // The key is captured by copy because the check outlives this call. An empty refusal means
    // that the value is accepted.
    config.check = [key](const Json& value) { return qt(groundSiteFieldRefusal(key, value)); };
    return config;
}

}  // namespace

GroundSiteEvidenceSection::GroundSiteEvidenceSection(FormHost& host, QWidget* parent)
    : FormHostCard(host, QStringLiteral("Grundstück & Nachweise"), parent) {
    setJumpPath(this, QStringLiteral("groundSite"));
    body()->addWidget(buildHintBox(QString::fromUtf8(kBoundaryHint), this));
    body()->addWidget(new QLabel(QStringLiteral("Herkunft der Flächendaten"), this));
    sourceKind_ = new QComboBox(this);
    sourceKind_->setObjectName(QStringLiteral("ground:sourceKind"));
    for (const auto& [value, label] : kSourceKinds) sourceKind_->addItem(QString::fromUtf8(label), QString::fromUtf8(value));
    // activated comes only from a choice by the user, not from setCurrentIndex, so refresh() does
    // not write back what it has just read. Choosing "Vermessung", for example, stores "survey".
    connect(sourceKind_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const std::string value = sourceKind_->itemData(index).toString().toStdString();
        runFormAction(host_, this, [&] { host_.setProjectField("groundSite.sourceKind", value); });
    });
    body()->addWidget(sourceKind_);
    body()->addSpacing(16);
    addField("source", kTextFields[0].second);
    body()->addSpacing(16);
    addField("sourceDate", kTextFields[1].second);
    addConfirmation("boundary", "Grenzen, Ausschlussflächen und Wege geprüft");
    body()->addSpacing(16);
    addField("useReference", kTextFields[2].second);
    addConfirmation("use", "Nutzung für diese Flächen geklärt");
    body()->addSpacing(16);
    addField("gridReference", kTextFields[3].second);
    addConfirmation("grid", "Anschlussauskunft für diesen Standort geprüft");
    body()->addWidget(buildHintBox(QString::fromUtf8(kMountingHint), this));
    agri_ = new AgriPvEditor(host_, this);
    body()->addWidget(agri_);
    // Must come last: refresh() uses every field of kTextFields, the confirmations and agri_, all
    // of which are created above.
    refresh();
}

// Creates the field without a value; the refresh at the end of the constructor supplies it. The
// name is copied into a string because the handler needs it long after this call.
void GroundSiteEvidenceSection::addField(const char* key, const char* label) {
    const std::string name = key;
    auto* field = new GermanNumberField(fieldConfig(name, label), this);
    field->setObjectName(qt("ground:" + name));
    field->onChanged = [this, name](const Json& value) {
        // A refused text stays at its field; the stored value stays too.
        const std::string refusal = groundSiteFieldRefusal(name, value);
        if (!refusal.empty()) {
            // The message is stored before the refresh, which hands it back to the field as its
            // error text. Nothing is written to the project on this path.
            refusals_[name] = qt(refusal);
            refresh();
            return;
        }
        // Dropped before the write, so that a refresh set off by the write no longer shows the old
        // message.
        refusals_.erase(name);
        // The write may lead the host to rebuild the page and destroy this section, so members are
        // used afterwards only if it still exists.
        const QPointer<GroundSiteEvidenceSection> self(this);
        runFormAction(host_, this, [&] { host_.setProjectField("groundSite." + name, value); });
        if (self) refresh();
    };
    setJumpPath(field, qt("groundSite." + name));
    fields_[name] = field;
    body()->addWidget(inFlowRow(field, this));
}

// The names all derive from kind: "boundary" gives the object name "ground:boundaryReview" and the
// jump path "groundSite.boundaryReview", which is also the path confirm() writes to.
void GroundSiteEvidenceSection::addConfirmation(const char* kind, const char* title) {
    Confirmation row;
    row.box = new QCheckBox(QString::fromUtf8(title), this);
    row.box->setObjectName(qt(std::string("ground:") + kind + "Review"));
    setJumpPath(row.box, qt(std::string("groundSite.") + kind + "Review"));
    row.subtitle = makeSmallText(QString(), this);
    const std::string name = kind;
    connect(row.box, &QCheckBox::clicked, this, [this, name](bool on) { confirm(name, on); });
    body()->addWidget(row.box);
    body()->addWidget(row.subtitle);
    confirmations_[name] = row;
}

// An unknown key returns null. find() is used because operator[] would add an empty entry, and
// refresh() would then meet a null pointer.
GermanNumberField* GroundSiteEvidenceSection::field(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

QCheckBox* GroundSiteEvidenceSection::confirmation(const std::string& kind) const {
    const auto it = confirmations_.find(kind);
    return it == confirmations_.end() ? nullptr : it->second.box;
}

QLabel* GroundSiteEvidenceSection::confirmationSubtitle(const std::string& kind) const {
    const auto it = confirmations_.find(kind);
    return it == confirmations_.end() ? nullptr : it->second.subtitle;
}

void GroundSiteEvidenceSection::refresh() {
    const Json& project = host_.project();
    const Json& site = jsonAt(project, "groundSite");
    const int kind = sourceKind_->findData(qt(textOf(jsonAt(site, "sourceKind"))));
    if (sourceKind_->currentIndex() != kind) {
        // Keeps listeners from taking this adjustment for a change made by the user.
        const QSignalBlocker block(sourceKind_);
        sourceKind_->setCurrentIndex(kind);
    }
    for (const auto& [key, label] : kTextFields) {
        GermanNumberField::Config config = fieldConfig(key, label);
        config.value = textOf(jsonAt(site, key));
        // Contains the project id, so the same field gets another identity in another project: key
        // "source" in project "p1" gives "p1:ground:source".
        config.identity = qt(host_.projectId() + ":ground:" + key);
        const auto refused = refusals_.find(key);
        // The value above stays the stored one; only the error text tells of the rejected entry.
        // It remains until an entry for this field is accepted.
        if (refused != refusals_.end()) config.errorText = refused->second;
        fields_[key]->configure(config);
    }
    for (auto& [name, row] : confirmations_) {
        // The tick is derived from the project and not remembered, so changed data or an undone
        // edit shows here without further bookkeeping.
        const bool current = isGroundSiteReviewCurrent(project, name);
        if (row.box->isChecked() != current) {
            const QSignalBlocker block(row.box);
            row.box->setChecked(current);
        }
        // Without evidence for this kind the box cannot be clicked, which leaves confirm() to
        // cases where there is something to confirm.
        row.box->setEnabled(hasGroundEvidence(project, name));
        const QString subtitle = current ? QStringLiteral("Für den aktuellen Flächenstand bestätigt")
                                         : QStringLiteral("Offen · Nachweis ergänzen und aktuellen Flächenstand prüfen");
        if (row.subtitle->text() != subtitle) row.subtitle->setText(subtitle);
    }
    agri_->refresh();
}

// Ticking stores a stamp computed from the project as it is now; unticking stores an empty text in
// its place. The stamp is computed inside the action, so a failure there is reported and nothing
// is written.
void GroundSiteEvidenceSection::confirm(const std::string& kind, bool on) {
    const QPointer<GroundSiteEvidenceSection> self(this);
    runFormAction(host_, this, [&] {
        const std::string stamp = on ? computeGroundEvidenceStamp(host_.project(), kind) : std::string();
        host_.setProjectField("groundSite." + kind + "Review", stamp);
    });
    // A refused tick must not stay shown.
    if (self) refresh();
}

}  // namespace vantero
