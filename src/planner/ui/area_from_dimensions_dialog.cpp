/*
 * Asks for a rectangular area by its measures and turns the answer into one planner edit.
 * openAreaFromDimensionsDialog works out the centre, runs the dialog modally and applies the
 * record it leaves behind. Inside the dialog the input widgets write straight into state_, and
 * rebuild() derives the preview and the error places from it, so state_ is the one source for what
 * is shown and submitted. submit() either sets record_ and closes, or stays open and lets
 * rebuild() show the refusal held in state_. An empty record_ after exec() means there is nothing
 * to apply.
 */
#include "planner/ui/area_from_dimensions_dialog.hpp"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "document/schema_version.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/planner_map_area.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/german_number_field.hpp"
#include "shell/page_place.hpp"
#include "shell/map/map_view.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AreaFromDimensionsDialog::AreaFromDimensionsDialog(LatLng centre, const std::string& name, bool ground, QWidget* parent)
    : QDialog(parent), state_(initAreaFromDimensionsState(centre, name, ground)) {
    const QString word = q(areaSurfaceWord(ground));
    setWindowTitle(word + QStringLiteral(" über Maße anlegen"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(560);
    auto* column = new QVBoxLayout(content);
    auto* title = new QLabel(word + QStringLiteral(" über Maße anlegen"), content);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Rechteckige ") +
                                 (ground ? QStringLiteral("Freifläche im horizontalen Grundriss") : QStringLiteral("Dachfläche")) +
                                 QStringLiteral(". Der Mittelpunkt liegt zunächst in der Kartenmitte; Koordinaten und "
                                                "Eckpunkte lassen sich anpassen."),
                             content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(16);
    column->addWidget(new QLabel(QStringLiteral("Name der ") + word, content));
    auto* nameEdit = new QLineEdit(q(state_.name), content);
    connect(nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) { state_.name = text.toStdString(); });
    column->addWidget(nameEdit);
    column->addSpacing(16);
    if (!ground) {
        column->addWidget(new QLabel(QStringLiteral("Bezug der Maße"), content));
        auto* reference = new QComboBox(content);
        reference->addItem(QStringLiteral("Dachebene · entlang der Dachschräge"), true);
        reference->addItem(QStringLiteral("Grundriss · horizontal gemessen"), false);
        // Connected after both addItem calls: the first item added to an empty combo box changes
        // its current index, and the handler would then run rebuild() while preview_ is still
        // null.
        connect(reference, &QComboBox::currentIndexChanged, this, [this, reference](int index) {
            state_.measureInRoofPlane = reference->itemData(index).toBool();
            rebuild();
        });
        column->addWidget(reference);
        column->addSpacing(16);
    }
    const QString labels[6] = {
        ground ? QStringLiteral("Grundstücksbreite (m)") : QStringLiteral("Breite an der Traufe (m)"),
        ground ? QStringLiteral("Grundstückslänge (m)") : QStringLiteral("Länge Traufe–First (m)"),
        ground ? QStringLiteral("Modulneigung (°)") : QStringLiteral("Dachneigung (°)"),
        QStringLiteral("Ausrichtung (°)"),
        QStringLiteral("Mittelpunkt Breitengrad"),
        QStringLiteral("Mittelpunkt Längengrad"),
    };
    // Runs parallel to labels: entry i of both arrays describes field i. The order is also the one
    // that field(), fields_ and the grid use, so a moved entry has to move in both arrays, and
    // index 4 has to stay the centre latitude.
    std::optional<double> AreaFromDimensionsDialogState::*members[6] = {
        &AreaFromDimensionsDialogState::width,     &AreaFromDimensionsDialogState::length,
        &AreaFromDimensionsDialogState::tilt,      &AreaFromDimensionsDialogState::azimuth,
        &AreaFromDimensionsDialogState::centreLat, &AreaFromDimensionsDialogState::centreLng,
    };
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    // Two fields a row: field 3 lands in row 3 / 2 = 1, column 3 % 2 = 1, beside the tilt in row
    // 1, column 0.
    for (int i = 0; i < 6; ++i) {
        GermanNumberField::Config config;
        config.label = labels[i];
        const std::optional<double>& value = state_.*members[i];
        config.value = value ? Json(*value) : Json();
        config.identity = QStringLiteral("dim-%1").arg(i);
        // Kept because rebuild() configures this field again when the centre refusal changes and
        // needs the same label and identity.
        if (i == 4) centreConfig_ = config;
        auto* field = new GermanNumberField(config, content);
        field->setFixedWidth(260);
        // Copied, since members is a local array that is gone when the handlers run.
        const auto member = members[i];
        // A value that is not a number is stored as nullopt. The old refusal goes with the change,
        // because it judged the former input.
        field->onChanged = [this, member](const Json& v) {
            state_.*member = v.is_number() ? std::optional<double>(v.get<double>()) : std::nullopt;
            state_.error.reset();
            rebuild();
        };
        field->onInvalid = [this, member] {
            state_.*member = std::nullopt;
            state_.error.reset();
            rebuild();
        };
        fields_[static_cast<std::size_t>(i)] = field;
        // Top-aligned: a message under one field leaves its neighbour in place.
        grid->addWidget(field, i / 2, i % 2, Qt::AlignTop);
    }
    column->addLayout(grid);
    column->addSpacing(12);
    auto* help = new QLabel(
        ground ? QStringLiteral("Süd 0° · Ost −90° · West 90° · Nord ±180°. Grundstücksmaße bleiben unabhängig von der "
                                "Modulneigung. Reihenabstand und tatsächliche Flächengrenzen anschließend prüfen.")
               : QStringLiteral("Süd 0° · Ost −90° · West 90° · Nord ±180°. Für ein flaches Dach 0° Neigung eingeben; "
                                "Aufständerung anschließend im Dachplaner wählen."),
        content);
    help->setWordWrap(true);
    column->addWidget(help);
    column->addSpacing(12);
    preview_ = new QLabel(content);
    preview_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(preview_);
    QFrame* errorBox = buildHintBox(QString(), content);
    errorBox_ = errorBox;
    errorText_ = errorBox->findChild<QLabel*>();
    column->addWidget(errorBox);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    create_ = new QPushButton(word + QStringLiteral(" anlegen"), this);
    setAcceptingButton(create_);
    buttons->addWidget(cancel);
    buttons->addWidget(create_);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, &AreaFromDimensionsDialog::submit);
    resize(600, 640);
    rebuild();
}

// Tries to build the record from state_. The edit in the focused field is finished first, so that
// its handlers have changed state_ before it is read. With a planner set, areaFitsPlanner can
// still turn the record down; record_ is then emptied again, so a record seen after closing has
// passed both steps.
void AreaFromDimensionsDialog::submit() {
    GermanNumberField::finishFocusedEdit();
    record_ = submitAreaFromDimensions(state_);
    if (record_ && planner_ && !areaFitsPlanner(state_, *planner_, *record_)) record_.reset();
    if (record_) {
        accept();
        return;
    }
    rebuild();
    // The refusal of where the area lies stands at the centre, which moves it.
    if (state_.errorAtCentre) fields_[4]->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void AreaFromDimensionsDialog::rebuild() {
    // A message coming or going under a field moves nothing under the hand.
    const KeepPagePlace place(preview_->parentWidget());
    const std::optional<std::string> preview = describeAreaPreview(state_);
    preview_->setVisible(preview.has_value());
    preview_->setText(preview ? q(*preview) : QString());
    // The field handlers reset error but leave errorAtCentre as it was, so the flag counts here
    // only together with a present error.
    const bool atCentre = state_.error && state_.errorAtCentre;
    errorBox_->setVisible(state_.error.has_value() && !atCentre);
    if (errorText_) errorText_->setText(state_.error && !atCentre ? q(*state_.error) : QString());
    const QString centreError = atCentre ? q(*state_.error) : QString();
    // The field is configured again only when its message changes. Typing a width with no centre
    // refusal compares two empty strings and leaves the latitude field alone.
    if (centreError != centreError_) {
        centreError_ = centreError;
        centreConfig_.errorText = centreError;
        // centreConfig_ still carries the value of its last configure; the one in state_ is newer
        // and must be put in, or the field would be handed the older latitude.
        centreConfig_.value = state_.centreLat ? Json(*state_.centreLat) : Json();
        fields_[4]->configure(centreConfig_);
    }
}

void openAreaFromDimensionsDialog(PlannerScreenState& state, PlannerMapArea* map, QWidget* parent) {
    requireSiteLocation(state);
    // Read before the dialog opens, so the number stands for the project the dialog was filled
    // from; applyAreaFromDimensions receives it with the record.
    const std::int64_t revision = state.controller().editRevision();
    std::optional<LatLng> mapCentre;
    if (map) {
        const GeoPoint c = map->map().camera().center();
        mapCentre = LatLng{c.latDeg, c.lonDeg};
    }
    const LatLng centre = areaFromDimensionsCentre(state, mapCentre);
    // exec() runs its own event loop, in which the planner screen can go away. The weak token
    // tells so afterwards without touching state.
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    AreaFromDimensionsDialog dialog(centre, proposedAreaName(state), isGroundProject(state.controller().project()),
                                    parent);
    dialog.setPlanner(state.planner);
    dialog.exec();
    // Must stay ahead of any further use of state, whose reference may be dangling once the token
    // has expired. A cancelled dialog has no record and ends here too.
    if (!dialog.record() || alive.expired()) return;
    const Json record = *dialog.record();
    runPlannerEdit(state, [&] {
        applyAreaFromDimensions(state, record, revision);
        if (state.mapReady && map) map->fitMapToRoofs();
    });
}

}  // namespace vantero
