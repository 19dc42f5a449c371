/*
 * Collects the form, tilt, direction and clearance for a drawn dormer outline and applies the
 * answer as one planner edit. The widgets write into state_; rebuild() then renews labels, hint
 * and button from it. finishDrawing is the way in: in dormer mode it opens the dialog, otherwise
 * it finishes the drawn polygon directly. The dialog itself changes nothing in the planner;
 * openDormerDialog applies its answer after checking that the screen still exists and is still
 * drawing a dormer.
 */
#include "planner/ui/dormer_dialog.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_state.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"

namespace vantero {

namespace {

constexpr const char* kGableHint =
    "Der Umriss wird mittig entlang der Gaubenfront geteilt. Beide Dachseiten erhalten eine eigene Belegung. Bei "
    "unregelmäßigen Gauben die Teilflächen anschließend anpassen.";
constexpr const char* kFaceHint =
    "Der gezeichnete Umriss bildet die belegbare Gaubenfläche. Das Hauptdach darunter wird automatisch ausgespart.";
constexpr const char* kHeightHint =
    "Die Höhe wird aus der Dachgeometrie geschätzt. Gaubenhöhe, Neigung und Richtung anschließend anhand von Aufmaß "
    "oder Bauplan prüfen. Amtliche LoD2-Modelle enthalten meist keine Gauben.";

Json numberOrNull(const std::optional<double>& value) { return value ? Json(*value) : Json(); }

std::optional<double> readField(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

GermanNumberField::Config fieldConfig(const QString& label, const std::optional<double>& value, const QString& id) {
    GermanNumberField::Config config;
    config.label = label;
    config.value = numberOrNull(value);
    config.identity = id;
    return config;
}

}  // namespace

DormerDialog::DormerDialog(const Json& mainRoof, QWidget* parent) : QDialog(parent), state_(initDormerDialogState(mainRoof)) {
    setWindowTitle(QStringLiteral("Gaube belegen"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    const Json& name = jsonAt(mainRoof, "name");
    column->addWidget(new QLabel(QStringLiteral("Auf ") +
                                     QString::fromStdString(name.is_string() ? name.get<std::string>() : std::string()),
                                 this));
    auto* kindLabel = new QLabel(QStringLiteral("Gaubenform"), this);
    column->addWidget(kindLabel);
    kind_ = new QComboBox(this);
    kind_->addItem(QStringLiteral("Schleppgaube"), QStringLiteral("shed"));
    kind_->addItem(QStringLiteral("Flachdachgaube"), QStringLiteral("flat"));
    kind_->addItem(QStringLiteral("Satteldachgaube"), QStringLiteral("gable"));
    column->addWidget(kind_);

    // Built without a label, which rebuild() supplies by kind. The identity tilt-0 equals the one
    // rebuild() forms from a tiltGeneration_ of 0, so the first rebuild keeps it.
    tilt_ = new GermanNumberField(fieldConfig({}, state_.tilt, QStringLiteral("tilt-0")), this);
    azimuth_ = new GermanNumberField(fieldConfig({}, state_.azimuth, QStringLiteral("azimuth")), this);
    clearance_ = new GermanNumberField(
        fieldConfig(QStringLiteral("Modulabstand zur Gaube auf dem Hauptdach (m)"), state_.clearance, QStringLiteral("clearance")),
        this);
    column->addWidget(tilt_);
    column->addWidget(azimuth_);
    column->addWidget(clearance_);
    // Ties a field to one member of state_. An invalid text empties the member rather than keeping
    // the last good number, so dormerAnswerReady judges what the field shows now.
    auto bind = [this](GermanNumberField* field, std::optional<double> DormerDialogState::*member) {
        field->onChanged = [this, member](const Json& value) {
            state_.*member = readField(value);
            rebuild();
        };
        field->onInvalid = [this, member] {
            state_.*member = std::nullopt;
            rebuild();
        };
    };
    bind(tilt_, &DormerDialogState::tilt);
    bind(azimuth_, &DormerDialogState::azimuth);
    bind(clearance_, &DormerDialogState::clearance);

    QFrame* kindBox = buildHintBox(QString(), this);
    kindHint_ = kindBox->findChild<QLabel*>();
    column->addWidget(kindBox);
    column->addWidget(buildHintBox(QString::fromUtf8(kHeightHint), this));

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("Zurück zum Umriss"), this);
    add_ = new QPushButton(QStringLiteral("Gaube hinzufügen"), this);
    setAcceptingButton(add_);
    buttons->addWidget(back);
    buttons->addWidget(add_);
    column->addLayout(buttons);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    // The focused edit is finished first, since its handler can still change state_. Readiness is
    // asked again afterwards because the button was enabled for the state before that edit.
    connect(add_, &QPushButton::clicked, this, [this] {
        GermanNumberField::finishFocusedEdit();
        if (!dormerAnswerReady(state_)) return;
        answer_ = dormerAnswer(state_);
        accept();
    });
    // Connected after the items are added; otherwise the first addItem would already run
    // chooseDormerKind and rebuild().
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        chooseDormerKind(state_, kind_->itemData(index).toString().toStdString());
        // Gives the tilt field a new identity when a form is chosen, tilt-0 becoming tilt-1. Edits
        // leave the number alone, so the field keeps its identity while it is being typed in.
        ++tiltGeneration_;
        rebuild();
    });
    rebuild();
}

// The flat form asks for the module tilt instead of the roof tilt, and the gable form for the
// direction of its front. The clearance label fits all three forms, so that field is not
// configured again.
void DormerDialog::rebuild() {
    const bool flat = state_.kind == "flat";
    const bool gable = state_.kind == "gable";
    tilt_->configure(fieldConfig(flat ? QStringLiteral("Modulneigung auf flacher Gaube (°)")
                                      : QStringLiteral("Dachneigung der Gaube (°)"),
                                 state_.tilt, QStringLiteral("tilt-%1").arg(tiltGeneration_)));
    azimuth_->configure(fieldConfig(gable ? QStringLiteral("Gaubenfront (Süd 0°, Ost −90°, West 90°)")
                                          : QStringLiteral("Ausrichtung (Süd 0°, Ost −90°, West 90°)"),
                                    state_.azimuth, QStringLiteral("azimuth")));
    if (kindHint_) kindHint_->setText(QString::fromUtf8(gable ? kGableHint : kFaceHint));
    add_->setEnabled(dormerAnswerReady(state_));
}

void openDormerDialog(PlannerScreenState& state, QWidget* parent) {
    const Json& roofs = jsonAt(state.planner, "roofs");
    // With three roofs, indices 0 to 2 pass; a missing index, -1 or 3 ends here without a dialog.
    if (!state.dormerParent || *state.dormerParent < 0 || !roofs.is_array() ||
        static_cast<std::size_t>(*state.dormerParent) >= roofs.size())
        return;
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    DormerDialog dialog(roofs[static_cast<std::size_t>(*state.dormerParent)], parent);
    dialog.exec();
    // The token is tested before state.drawing is read, as the state may be gone after exec(). An
    // answer is also dropped when the drawing was ended or changed meanwhile.
    if (!dialog.answer() || alive.expired() || state.drawing != std::optional<std::string>("dormer")) return;
    const Json answer = *dialog.answer();
    runPlannerEdit(state, [&] { applyDormerAnswer(state, answer); });
}

void finishDrawing(PlannerScreenState& state, QWidget* parent) {
    if (state.drawing == std::optional<std::string>("dormer")) {
        openDormerDialog(state, parent);
        return;
    }
    runPlannerEdit(state, [&] { finishDrawnPolygon(state); });
}

}  // namespace vantero
