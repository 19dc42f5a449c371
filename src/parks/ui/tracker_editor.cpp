/*
 * Edits the tracker settings directly inside the roof and planner JSON owned by the caller. Each
 * control writes its value and then calls commit_, whose flag tells the owner whether the modules
 * have to move. render carries the data the other way, from JSON to controls, and runs in the
 * constructor and on rebind, not after an edit made here.
 */
#include "parks/ui/tracker_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <string_view>

#include "document/planner_validation.hpp"
#include "document/trim_text.hpp"
#include "parks/ground_site.hpp"
#include "parks/ground_site_review.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"

namespace vantero {

namespace {

constexpr const char* kTrackerExplanation =
    "Horizontale Nord-Süd-Achse; Drehwinkel positiv nach Ost. Maximaler Schwenkbereich und Backtracking für ebenen "
    "Reihenabstand. Bei Hang keine geländeoptimierte Nachführung; verbleibende Schatten werden geometrisch "
    "berechnet. Jahresrechnung mit 5°-Winkelstufen (höchstens 2,5° Rundung), 3D-Verschattung und Sichtfaktoren je "
    "Stellung. Unterkante ist die Mindestbodenfreiheit im gesamten Schwenkbereich. Grundriss zeigt die volle "
    "horizontale Hüllfläche. Keine Wind-/Schneestellung, Antriebsenergie, Regelungs- oder Statikfreigabe.";

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

// Keeps pointers to both JSON objects, not copies. They have to stay in place as long as the
// editor is used, or be replaced through rebind.
TrackerEditor::TrackerEditor(Json& roof, Json& planner, std::function<void(bool movesModules)> commit,
                             QWidget* parent)
    : QWidget(parent), roof_(&roof), planner_(&planner), commit_(std::move(commit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    enabled_ = new QCheckBox(QStringLiteral("Einachsiger Nord-Süd-Tracker"), this);
    layout->addWidget(enabled_);
    details_ = new QWidget(this);
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(12);
    details->addWidget(makeSmallText(QString::fromUtf8(kTrackerExplanation), details_));
    // Only the label is set here; the value follows in render at the end of the constructor.
    GermanNumberField::Config angle;
    angle.label = QStringLiteral("Maximaler Trackerschwenkwinkel (°)");
    maxAngle_ = new GermanNumberField(angle, details_);
    details->addWidget(maxAngle_);
    backtrack_ = new QCheckBox(QStringLiteral("Backtracking verwenden"), details_);
    details->addWidget(backtrack_);
    GermanNumberField::Config source;
    source.label = QStringLiteral("Trackerhersteller / Geometrie- und Höhennachweis");
    source.numberMode = false;
    source_ = new GermanNumberField(source, details_);
    details->addWidget(source_);
    confirmed_ = new QCheckBox(QStringLiteral("Trackergeometrie und Schwenkbereich geprüft"), details_);
    details->addWidget(confirmed_);
    layout->addWidget(details_);

    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { switchEnabled(on); });
    connect(backtrack_, &QCheckBox::clicked, this, [this](bool on) { setTrackerValue("backtrack", on); });
    connect(confirmed_, &QCheckBox::clicked, this, [this](bool on) { confirm(on); });
    maxAngle_->onChanged = [this](const Json& value) { setTrackerValue("maxAngle", value); };
    // An unreadable angle is stored as null, so the previous number does not remain in force
    // behind a faulty entry.
    maxAngle_->onInvalid = [this] { setTrackerValue("maxAngle", Json()); };
    source_->onChanged = [this](const Json& value) { setTrackerValue("source", value); };
    render();
}

void TrackerEditor::rebind(Json& roof, Json& planner) {
    roof_ = &roof;
    planner_ = &planner;
    render();
}

// For writing only: it puts a default record into the roof when none is there. render and the
// comparison in setTrackerValue read with jsonAt instead, so merely displaying a roof does not
// change it.
Json& TrackerEditor::tracker() {
    if (!roof_->contains("tracker") || !(*roof_)["tracker"].is_object()) (*roof_)["tracker"] = defaultTrackerRecord();
    return (*roof_)["tracker"];
}

void TrackerEditor::render() {
    const bool on = isTrackerEnabled(*roof_);
    const Json& record = jsonAt(*roof_, "tracker");
    {
        // The block lasts just for this scope and keeps the programmatic change from looking like
        // an action of the user.
        const QSignalBlocker block(enabled_);
        enabled_->setChecked(on);
    }
    details_->setVisible(on);
    // With the tracker off the details are hidden and keep their old contents; the next render
    // with it on fills them.
    if (!on) return;
    GermanNumberField::Config angle;
    angle.label = QStringLiteral("Maximaler Trackerschwenkwinkel (°)");
    angle.value = jsonAt(record, "maxAngle");
    maxAngle_->configure(angle);
    // A fresh config is handed over each time, so label and text mode have to be repeated along
    // with the value.
    GermanNumberField::Config source;
    source.label = QStringLiteral("Trackerhersteller / Geometrie- und Höhennachweis");
    source.numberMode = false;
    source.value = textOf(jsonAt(record, "source"));
    source_->configure(source);
    const QSignalBlocker blockBacktrack(backtrack_);
    backtrack_->setChecked(jsonAt(record, "backtrack") == Json(true));
    const QSignalBlocker blockConfirmed(confirmed_);
    // The tick follows the review check and not the stored flag alone, so it can disappear after a
    // change to roof or planner although "confirmed" is still true.
    confirmed_->setChecked(isTrackerReviewCurrent(*roof_, *planner_));
    // Without a source text there is nothing to confirm against, so the box is locked.
    confirmed_->setEnabled(!isBlankText(textOf(jsonAt(record, "source"))));
}

// Switching on also forces the roof and planner settings the tracker works with. Switching off
// changes only the flag: mounting, tilt, azimuth and shading stay as set, and angle and source are
// still there when it is switched on again.
void TrackerEditor::switchEnabled(bool on) {
    tracker()["enabled"] = on;
    if (on) {
        (*roof_)["mounting"] = "ground";
        (*roof_)["tilt"] = 0.0;
        (*roof_)["azimuth"] = -90.0;
        // An existing table layout is kept; the default fills in only where none is usable.
        if (!roof_->contains("table") || !(*roof_)["table"].is_object()) (*roof_)["table"] = defaultTableGrid();
        (*planner_)["shadingEnabled"] = true;
        (*planner_)["shadingModel"] = "scene3d";
    }
    if (commit_) commit_(true);
}

// Stores one value and commits. The flag is true for the angle and backtracking and false for
// "source". An existing confirmation is not cleared here.
void TrackerEditor::setTrackerValue(const char* key, const Json& value) {
    // The value already there (60 typed over 60) changes nothing: the review
    // stamp and the placed modules stay.
    const Json& record = jsonAt(*roof_, "tracker");
    if (record.is_object() && jsonEquals(jsonAt(record, key), value)) return;
    tracker()[key] = value;
    // The evidence text places no module: the layout stays while it is typed.
    if (commit_) commit_(std::string_view(key) != "source");
}

void TrackerEditor::confirm(bool on) {
    Json& record = tracker();
    if (on) {
        // Flag and empty review are written before the stamp is computed, so it is taken from the
        // confirmed state and cannot include the text of an earlier stamp.
        record["confirmed"] = true;
        record["review"] = "";
        record["review"] = computeTrackerReviewStamp(*roof_, *planner_);
    } else {
        record["confirmed"] = false;
        record["review"] = "";
    }
    // Confirming moves no modules, hence false.
    if (commit_) commit_(false);
}

}  // namespace vantero
