/*
 * Lets the user edit terrain data on a copy of the planner and yields a record only when it is
 * applied. Fields, mode buttons and the CSV editor write into one shared state, and each such
 * change goes through edited(), which resets the check and redraws. refresh() carries the state
 * back to the widgets. Checking and applying call the same function with a different flag. The
 * opener adopts the record only after testing that the screen still exists and is still shown.
 */
#include "planner/ui/terrain_model_dialog.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "geodata/terrain_model.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/planner_terrain.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/german_number_field.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Null stands for "no number" in the field values; numberOf() is the way back to an empty
// optional.
Json numberOrNull(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

std::optional<double> numberOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

// The origin as a [lat, lng] list the fields can write into.
Json& originOf(Json& base) {
    Json& origin = base["origin"];
    // Anything but a two-element list is replaced, so each coordinate field can write its own half
    // at any time: a latitude of 48.1 typed first gives [48.1, null].
    if (!origin.is_array() || origin.size() != 2) origin = Json::array({nullptr, nullptr});
    return origin;
}

}  // namespace

// Builds all widgets from the state made out of the planner copy. The order counts: the fields
// must exist before they are placed in the grids, and every widget that refresh() touches must
// exist before the call at the end, since the member pointers start as null.
TerrainModelDialog::TerrainModelDialog(const Json& plannerCopy, QWidget* parent)
    : QDialog(parent), state_(initTerrainDialogState(plannerCopy)) {
    setWindowTitle(QStringLiteral("Gelände und Tischhöhen"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(760);
    auto* column = new QVBoxLayout(content);
    auto* title = new QLabel(QStringLiteral("Gelände und Tischhöhen"), content);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    column->addWidget(wrappedLabel(
        QStringLiteral("Höhendaten des tatsächlichen Standorts mit Quelle und Unsicherheit erfassen. Alle Flächen und "
                       "schattenwerfenden Hindernisse müssen im Raster liegen. Für Fernverschattung das Umfeld mit "
                       "erfassen."),
        content));

    auto* modes = new QHBoxLayout();
    gridChoice_ = new QRadioButton(QStringLiteral("Höhenraster (CSV)"), content);
    planeChoice_ = new QRadioButton(QStringLiteral("Gleichmäßiger Hang"), content);
    auto* group = new QButtonGroup(this);
    group->addButton(gridChoice_);
    group->addButton(planeChoice_);
    (state_.mode == "plane" ? planeChoice_ : gridChoice_)->setChecked(true);
    modes->addWidget(gridChoice_);
    modes->addWidget(planeChoice_);
    modes->addStretch(1);
    column->addLayout(modes);
    // One button is enough to listen to, because the group is exclusive: grid going off means
    // plane going on. The starting choice is set before this connection, so opening the dialog
    // does not count as an edit.
    connect(gridChoice_, &QRadioButton::toggled, this, [this](bool on) {
        const std::string mode = on ? "grid" : "plane";
        if (state_.mode == mode) return;
        state_.mode = mode;
        edited();
    });

    struct FieldInfo {
        QString label;
        bool number;
    };
    // This table and the initial values below are indexed by Field, so both must follow the order
    // of the enum. A new field needs an entry in each and a case in the store switch.
    const FieldInfo infos[kFieldCount] = {
        {QStringLiteral("Bezugspunkt Breitengrad (WGS84)"), true},
        {QStringLiteral("Bezugspunkt Längengrad (WGS84)"), true},
        {QStringLiteral("Höhenquelle · Vermessung / DGM und Bearbeitung"), false},
        {QString::fromStdString(dateFieldLabel("Stand der Höhendaten", DateKind::Day)), false},
        {QStringLiteral("Höhenbezug (z. B. NHN / DHHN2016 oder benannter Messpunkt)"), false},
        {QStringLiteral("Vertikale Unsicherheit ± (m)"), true},
        {QStringLiteral("Lageunsicherheit ± (m)"), true},
        {QStringLiteral("Geländehöhe am Bezugspunkt (m)"), true},
        {QStringLiteral("Geländeneigung (°)"), true},
        {QStringLiteral("Hangrichtung talwärts (° ab Nord)"), true},
    };
    // Reading through originOf() guarantees two elements, so the accesses to origin[0] and
    // origin[1] below are valid even for a record without an origin.
    Json& origin = originOf(state_.baseRecord);
    const Json initial[kFieldCount] = {
        origin[0],
        origin[1],
        jsonAt(state_.baseRecord, "source"),
        jsonAt(state_.baseRecord, "sourceDate"),
        jsonAt(state_.baseRecord, "datum"),
        jsonAt(state_.baseRecord, "accuracyM"),
        jsonAt(state_.baseRecord, "horizontalAccuracyM"),
        numberOrNull(state_.elevation),
        numberOrNull(state_.slope),
        numberOrNull(state_.aspect),
    };
    for (int i = 0; i < kFieldCount; ++i) {
        GermanNumberField::Config config;
        config.label = infos[i].label;
        config.numberMode = infos[i].number;
        // A stored value of the wrong type is shown as empty: an accuracy saved as text gives an
        // empty number field. The record itself keeps the old value until that field is edited.
        config.value = infos[i].number ? (initial[i].is_number() ? initial[i] : Json())
                                       : Json(initial[i].is_string() ? initial[i].get<std::string>() : std::string());
        config.identity = QStringLiteral("terrain-%1").arg(i);
        if (i == kSourceDate) config.date = DateKind::Day;
        auto* field = new GermanNumberField(config, content);
        // Writes field i to its place: the three plane values go to optionals of the state, the
        // others into the base record. A value of the wrong type becomes null or empty text. The
        // index is captured by value because the callback outlives the loop, and the record is
        // looked up on each call instead of being held by reference.
        const auto store = [this, i](const Json& value) {
            Json& base = state_.baseRecord;
            switch (i) {
                case kOriginLat: originOf(base)[0] = value.is_number() ? value : Json(); break;
                case kOriginLng: originOf(base)[1] = value.is_number() ? value : Json(); break;
                case kSource: base["source"] = value.is_string() ? value : Json(""); break;
                case kSourceDate: base["sourceDate"] = value.is_string() ? value : Json(""); break;
                case kDatum: base["datum"] = value.is_string() ? value : Json(""); break;
                case kAccuracy: base["accuracyM"] = value.is_number() ? value : Json(); break;
                case kHorizontalAccuracy: base["horizontalAccuracyM"] = value.is_number() ? value : Json(); break;
                case kElevation: state_.elevation = numberOf(value); break;
                case kSlope: state_.slope = numberOf(value); break;
                case kAspect: state_.aspect = numberOf(value); break;
                default: break;
            }
            edited();
        };
        // For number fields, unreadable input is stored as null. Otherwise a check would go on
        // using the previous number while the field shows something else.
        field->onChanged = store;
        // A refused date keeps the one before; its sentence stands at the field.
        if (infos[i].number) field->onInvalid = [store] { store(Json()); };
        fields_[static_cast<std::size_t>(i)] = field;
    }
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Places a field by its enum value; a span of 2 makes it cover both columns.
    const auto place = [&](Field f, int row, int col, int span) {
        grid->addWidget(fields_[static_cast<std::size_t>(f)], row, col, 1, span);
    };
    place(kOriginLat, 0, 0, 1);
    place(kOriginLng, 0, 1, 1);
    // The long labels of the source texts need both columns.
    for (const Field f : {kSource, kDatum}) fields_[static_cast<std::size_t>(f)]->setFixedWidth(700);
    place(kSource, 1, 0, 2);
    place(kSourceDate, 2, 0, 1);
    place(kDatum, 3, 0, 2);
    place(kAccuracy, 4, 0, 1);
    place(kHorizontalAccuracy, 4, 1, 1);
    column->addLayout(grid);

    // The parts that belong to one mode only live in a panel of their own, so refresh() can switch
    // modes by showing one panel and hiding the other. A hidden panel keeps its widgets and what
    // was typed in them.
    gridPanel_ = new QWidget(content);
    auto* gridColumn = new QVBoxLayout(gridPanel_);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->addWidget(wrappedLabel(
        QStringLiteral("CSV: east_m,north_m,elevation_m\nOst/Nord in Metern relativ zum WGS84-Bezugspunkt; Höhen im "
                       "angegebenen Höhenbezug. Dezimalpunkt, Komma als Trennzeichen. Vollständiges rechteckiges "
                       "Raster, 2–33 Punkte je Achse, Koordinaten jeweils −500 bis +500 m. Keine automatische "
                       "Umrechnung von UTM oder Geoid-Höhen."),
        gridPanel_));
    import_ = new QPushButton(QStringLiteral("Höhenraster importieren"), gridPanel_);
    auto* importRow = new QHBoxLayout();
    importRow->addWidget(import_);
    importRow->addStretch(1);
    gridColumn->addLayout(importRow);
    gridColumn->addWidget(new QLabel(QStringLiteral("CSV-Höhendaten"), gridPanel_));
    csv_ = new QPlainTextEdit(q(state_.csvText), gridPanel_);
    csv_->setMinimumHeight(140);
    gridColumn->addWidget(csv_);
    column->addWidget(gridPanel_);
    connect(import_, &QPushButton::clicked, this, &TerrainModelDialog::importCsv);
    // Text equal to the state is only an echo, as when importCsv() fills the editor from the
    // state, and must not reset anything. Text that differs in any character is stored and counts
    // as an edit.
    connect(csv_, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = csv_->toPlainText().toStdString();
        if (text == state_.csvText) return;
        state_.csvText = text;
        edited();
    });

    planePanel_ = new QWidget(content);
    auto* planeColumn = new QVBoxLayout(planePanel_);
    planeColumn->setContentsMargins(0, 0, 0, 0);
    // In the two columns of the fields above: three fields of their width
    // side by side run past the column and squeeze its rows.
    auto* planeFields = new QGridLayout();
    // Taking the spacing from the upper grid keeps both grids alike when that one is changed.
    planeFields->setHorizontalSpacing(grid->horizontalSpacing());
    planeFields->setVerticalSpacing(grid->verticalSpacing());
    // These fields were created as children of the content widget; under the plane panel they are
    // hidden and shown with it. The loop relies on elevation, slope and aspect standing next to
    // each other in the enum.
    for (int i = kElevation; i <= kAspect; ++i) fields_[static_cast<std::size_t>(i)]->setParent(planePanel_);
    // The slope beside the direction it falls in.
    planeFields->addWidget(fields_[static_cast<std::size_t>(kElevation)], 0, 0);
    planeFields->addWidget(fields_[static_cast<std::size_t>(kSlope)], 1, 0);
    planeFields->addWidget(fields_[static_cast<std::size_t>(kAspect)], 1, 1);
    planeColumn->addLayout(planeFields);
    planeColumn->addWidget(wrappedLabel(
        QStringLiteral("Vereinfachte Ebene nur bei nachgewiesen gleichmäßigem Gelände verwenden. Die Höhe gilt am "
                       "Bezugspunkt; Hangrichtung zeigt talwärts (0° Nord, 90° Ost, 180° Süd, 270° West). "
                       "Modellbereich: Flächen und Hindernisse zuzüglich 20 m Umfeld. Erhebungen außerhalb sind nicht "
                       "erfasst."),
        planePanel_));
    column->addWidget(planePanel_);

    column->addWidget(wrappedLabel(
        QStringLiteral("Tischhöhen werden konservativ berechnet: höchster Bodenpunkt unter dem vollständigen Tisch + "
                       "Bodenfreiheit + vertikale Unsicherheit + optionale Zusatzanhebung. Tische bleiben starr, die "
                       "Modulneigung bleibt unverändert. Lageunsicherheit vor Ort prüfen; sie wird nicht als "
                       "zusätzliche Höhenreserve umgerechnet."),
        content));
    check_ = new QPushButton(QStringLiteral("Geländedaten prüfen"), content);
    auto* checkRow = new QHBoxLayout();
    checkRow->addWidget(check_);
    checkRow->addStretch(1);
    column->addLayout(checkRow);
    connect(check_, &QPushButton::clicked, this, &TerrainModelDialog::checkTerrain);
    summary_ = new QLabel(content);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(summary_);
    review_ = new QCheckBox(QStringLiteral("Quelle, Höhenbezug, Genauigkeit und Modellabdeckung geprüft"), content);
    column->addWidget(review_);
    column->addWidget(wrappedLabel(QStringLiteral("Für die Ertragsrechnung erforderlich. Ungeprüfte Daten können als "
                                                  "Entwurf gespeichert werden."),
                                   content));
    // Uses clicked and not toggled, because refresh() sets the tick itself: setChecked() emits
    // toggled but not clicked, so only the user's own click reaches the state. The refresh
    // afterwards shows the tick as the state holds it.
    connect(review_, &QCheckBox::clicked, this, [this](bool on) {
        setTerrainReview(state_, on);
        refresh();
    });
    error_ = new QLabel(content);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    column->addWidget(error_);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    apply_ = new QPushButton(QStringLiteral("Gelände übernehmen"), this);
    setAcceptingButton(apply_);
    buttons->addWidget(cancel);
    buttons->addWidget(apply_);
    outer->addLayout(buttons);
    // Cancelling leaves record_ empty, which is how the opener tells it from an applied dialog.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, &TerrainModelDialog::applyTerrain);
    resize(800, 760);
    // Brings panels, summary, tick and error in line with the state before the dialog is first
    // shown.
    refresh();
}

// Common end of each input change. A check speaks only for the values it was run on, so it is
// reset first; refresh() reads the state and has to come second.
void TerrainModelDialog::edited() {
    resetTerrainCheck(state_);
    refresh();
}

// Judges by the error shown at the date field, so a date still being typed has to be finished
// first. checkTerrain() and applyTerrain() both do that before they ask.
bool TerrainModelDialog::dateRefused() const {
    return !fields_[static_cast<std::size_t>(kSourceDate)]->shownError().isEmpty();
}

// Runs the check without taking the terrain over; the returned value is not used, and the outcome
// reaches the user through the state that refresh() displays. With a refused date nothing is run
// and the display stays as it is.
void TerrainModelDialog::checkTerrain() {
    GermanNumberField::finishFocusedEdit();
    if (dateRefused()) return;
    checkOrApplyTerrain(state_, false);
    refresh();
}

void TerrainModelDialog::applyTerrain() {
    GermanNumberField::finishFocusedEdit();
    // The typed date stays with its sentence; nothing is taken before it reads.
    if (dateRefused()) return;
    // The flag asks for a record this time. If one comes back the dialog closes with it; if not,
    // it stays open and refresh() shows what the attempt left in the state.
    record_ = checkOrApplyTerrain(state_, true);
    if (record_) {
        accept();
        return;
    }
    refresh();
}

void TerrainModelDialog::importCsv() {
    // The dialog may be destroyed while the file picker is open. The guarded pointer then turns
    // null, and both the normal path and the handler test it before they touch a member.
    const QPointer<TerrainModelDialog> self(this);
    try {
        const std::optional<std::string> text =
            pickTextFile(this, {QStringLiteral("csv")}, static_cast<qint64>(kTerrainCsvLimit),
                         QStringLiteral("Gelände-Höhenraster"));
        if (!text || !self) return;
        takePickedTerrainCsv(state_, *text);
        // The editor is filled only when the text was taken without an error; after a refusal it
        // keeps its earlier content, and the error appears below.
        if (!state_.error) csv_->setPlainText(q(state_.csvText));
    } catch (const std::exception& error) {
        if (!self) return;
        state_.error = errorSentence(error);
    }
    refresh();
}

// Works in one direction, from state to widgets, and changes no state, so it can follow any step.
// Summary and error labels are hidden while empty and then take no room in the column.
void TerrainModelDialog::refresh() {
    const bool plane = state_.mode == "plane";
    gridPanel_->setVisible(!plane);
    planePanel_->setVisible(plane);
    QStringList lines;
    for (const std::string& line : terrainCheckSummary(state_)) lines << q(line);
    summary_->setText(lines.join(QLatin1Char('\n')));
    summary_->setVisible(!lines.isEmpty());
    review_->setChecked(state_.review);
    // Without a check result the box cannot be clicked, so a review is only ticked after a check.
    review_->setEnabled(state_.checkResult.has_value());
    error_->setText(state_.error ? q(*state_.error) : QString());
    error_->setVisible(state_.error.has_value());
}

void openTerrainDialog(PlannerScreenState& state, QWidget* parent) {
    // Read before the dialog opens, so that the adoption can compare it with the revision at that
    // time and notice edits made in between.
    const std::int64_t revision = state.controller().editRevision();
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    // The dialog gets a deep copy, so nothing typed in it touches the planner before the record is
    // adopted.
    TerrainModelDialog dialog(deepCopyJson(state.planner), parent);
    dialog.exec();
    // The order matters: state is a reference that may no longer be valid after exec(), so the
    // token must be tested before state.view() is called.
    if (!dialog.record() || alive.expired() || !state.view().stillShown()) return;
    const Json record = *dialog.record();
    runPlannerEdit(state, [&] { adoptTerrainAnswer(state, record, revision); });
}

}  // namespace vantero
