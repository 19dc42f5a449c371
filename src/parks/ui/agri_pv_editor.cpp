/*
 * Shows the agri-PV record of the project as a switch, a column of fields, a list of open points
 * and a confirmation box. The constructor builds the widgets once from kFields; after that
 * refresh() reads the project again and brings them in line with it. User input runs the other
 * way: a handler writes through the host inside runFormAction, and the display follows from the
 * project. Refused entries never reach the project; their messages are held in refusals_ until the
 * same field gets a value that is accepted.
 */
#include "parks/ui/agri_pv_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "document/german_number.hpp"
#include "parks/ground_evidence.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/jump_place.hpp"
#include "shell/keyed_rows.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {
namespace {

constexpr const char* kExplanation =
    "Agri-PV-Vorplanung: Durchfahrtshöhe und lichte Tischabstände sind Mindestvorgaben des Nutzungsplans. "
    "Landwirtschaftliche Fahrwege und Nutzungsausschlüsse als eigene Polygone erfassen; die Belegung hält diese "
    "frei. Pfosten, Arbeitsgeräte, Wendekreise, Kulturentwicklung und landwirtschaftlicher Ertrag benötigen eine "
    "gesonderte Fachplanung. Keine automatische Agri-PV-Zertifizierung.";

struct AgriField {
    const char* key;
    const char* label;
    bool number;
};

// The constructor creates the fields in this order and refresh() looks each of them up again by
// key, so both must walk the same table. The key is also the name of the value inside
// groundSite.agri.
constexpr AgriField kFields[] = {
    {"use", "Landwirtschaftliche Nutzung / Kultur", false},
    {"reference", "Nutzungsplan / Quelle / Stand", false},
    {"pathReference", "Nachweis freier Fahrwege und Wendebereiche", false},
    {"restrictions", "Nutzungseinschränkungen (auch keine ausdrücklich angeben)", false},
    {"clearanceM", "Erforderliche Durchfahrtshöhe (m)", true},
    {"rowGapM", "Mindestabstand zwischen Tischreihen (m)", true},
    {"sideGapM", "Mindestabstand seitlich zwischen Tischen (m)", true},
};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Sets the box without sending signals, so bringing the display in line with the project does not
// look like a user's choice.
void setChecked(QCheckBox* box, bool on) {
    if (box->isChecked() == on) return;
    const QSignalBlocker block(box);
    box->setChecked(on);
}

}  // namespace

AgriPvEditor::AgriPvEditor(FormHost& host, QWidget* parent)
    : FormHostCard(host, QStringLiteral("Landwirtschaftliche Doppelnutzung"), parent) {
    enabled_ = new QCheckBox(QStringLiteral("Agri-PV-Nutzungsplan verwenden"), this);
    enabled_->setObjectName(QStringLiteral("agriEnabled"));
    // The planning check's agri-PV findings land on this card and its fields.
    setJumpPath(this, QStringLiteral("groundSite.agri"));
    // Qt sends clicked for a user's action but not for setChecked(), so refresh() can tick the box
    // without writing to the project.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { switchAgri(on); });
    body()->addWidget(enabled_);

    details_ = new QWidget(this);
    auto* column = new QVBoxLayout(details_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeWrappedText(QString::fromUtf8(kExplanation), details_));
    for (const AgriField& spec : kFields) {
        column->addSpacing(12);
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(spec.label);
        config.numberMode = spec.number;
        auto* field = new GermanNumberField(config, details_);
        const std::string key = spec.key;
        field->setObjectName(qt("agri:" + key));
        field->onChanged = [this, key](const Json& value) {
            // A refused value stays at its field; the stored value stays too.
            const std::string refusal = agriPvFieldRefusal(key, value);
            if (!refusal.empty()) {
                // Kept per field because refresh() configures all fields anew and would otherwise
                // lose the message; it hands the text back as errorText.
                refusals_[key] = qt(refusal);
                refresh();
                return;
            }
            // Dropped before the write, so that the refresh after it no longer shows the old
            // message.
            refusals_.erase(key);
            // Writing a project field may lead to this card being rebuilt; the guarded pointer
            // tells afterwards whether it still exists.
            const QPointer<AgriPvEditor> self(this);
            runFormAction(host_, this, [&] { host_.setProjectField("groundSite.agri." + key, value); });
            if (self) refresh();
        };
        setJumpPath(field, qt("groundSite.agri." + key));
        fields_[key] = field;
        // In a flow row the field's long label wraps at its own width.
        auto* row = new QWidget(details_);
        auto* flow = new FlowLayout(row, 16);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->addWidget(field);
        column->addWidget(row);
    }
    column->addSpacing(12);
    // The open points get a container of their own, so refresh() can clear that layout without
    // touching the fields or the confirmation box.
    auto* points = new QWidget(details_);
    points_ = new QVBoxLayout(points);
    points_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(points);
    review_ = new QCheckBox(QStringLiteral("Landwirtschaftliche Nutzungsvorgaben und Wege geprüft"), details_);
    review_->setObjectName(QStringLiteral("agriReview"));
    setJumpPath(review_, QStringLiteral("groundSite.agri.review"));
    connect(review_, &QCheckBox::clicked, this, [this](bool on) { confirm(on); });
    column->addWidget(review_);
    body()->addWidget(details_);
    // Comes last because refresh() uses the fields, points_ and review_ built above.
    refresh();
}

GermanNumberField* AgriPvEditor::field(const std::string& key) const {
    const auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

QStringList AgriPvEditor::openPoints() const { return shownPoints_; }

void AgriPvEditor::refresh() {
    const Json& project = host_.project();
    const bool on = isAgriPvEnabled(project);
    setChecked(enabled_, on);
    details_->setVisible(on);
    // While the plan is switched off the details are hidden, and their content is left as it was
    // until the next refresh with the plan switched on.
    if (!on) return;
    const Json& agri = jsonAt(jsonAt(project, "groundSite"), "agri");
    for (const AgriField& spec : kFields) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(spec.label);
        config.numberMode = spec.number;
        const Json& value = jsonAt(agri, spec.key);
        // A text field gets an empty string for a missing or non-text value; a number field gets
        // the stored value as it is, null included.
        config.value = spec.number ? value : Json(value.is_string() ? value.get<std::string>() : std::string());
        // Joins project id and key, so the same field has another identity in another project.
        config.identity = qt(host_.projectId() + ":ground:agri." + spec.key);
        const std::string key = spec.key;
        config.check = [key](const Json& entered) { return qt(agriPvFieldRefusal(key, entered)); };
        const auto refused = refusals_.find(key);
        if (refused != refusals_.end()) config.errorText = refused->second;
        fields_[spec.key]->configure(config);
    }
    QStringList points;
    for (const std::string& point : checkAgriPvRequirements(project, false)) points << qt(point);
    // The labels are rebuilt only when the list of texts has changed, so an ordinary refresh
    // leaves them standing.
    if (points != shownPoints_) {
        clearLayoutNow(points_);
        for (const QString& point : points) points_->addWidget(makeWrappedText(point, points_->parentWidget()));
        shownPoints_ = points;
    }
    const Json& review = jsonAt(agri, "review");
    // The confirmation is stored as a stamp computed from the project. The box is ticked only
    // while the stored stamp equals the one computed now, so a change that alters the stamp
    // unticks the box without any write.
    setChecked(review_, review.is_string() && review.get<std::string>() == computeAgriPvReviewStamp(project));
    // Confirming is possible only when no requirement is open.
    review_->setEnabled(points.isEmpty());
}

void AgriPvEditor::switchAgri(bool on) {
    runFormAction(host_, this, [&] {
        const EditTargetScope target({"groundSite.agri"});
        Json& project = host_.editableProject();
        // Tested before the access below, because operator[] on a changeable object would insert a
        // missing groundSite as null.
        requireCondition(jsonAt(project, "groundSite").is_object(), "Freiflächen-Nachweise fehlen oder sind ungültig.");
        Json& site = project["groundSite"];
        // Defaults are filled in when no record exists yet. Switching off and on again changes
        // just "enabled" and keeps what the user has entered.
        if (!site.contains("agri") || site["agri"].is_null()) site["agri"] = defaultAgriPvRecord();
        site["agri"]["enabled"] = on;
        host_.markProjectChanged(true);
    });
}

void AgriPvEditor::confirm(bool on) {
    const QPointer<AgriPvEditor> self(this);
    runFormAction(host_, this, [&] {
        // Ticking stores the stamp of the project as it is now; unticking replaces it with an
        // empty text.
        const std::string stamp = on ? computeAgriPvReviewStamp(host_.project()) : std::string();
        host_.setProjectField("groundSite.agri.review", stamp);
    });
    // A refused tick must not stay shown.
    if (self) refresh();
}

}  // namespace vantero
