/*
 * Lets the user set up a search for layout alternatives, runs it in the background and hands back
 * the chosen one. The inputs write into state_; inputChanged() drops a result they no longer match
 * and refresh() brings the widgets in line. runLayoutOptimization() starts the job, whose handlers
 * end in finishSearch() or failSearch(), and answerWith() stores the choice and closes. Edit
 * revisions guard both ends: a result is dropped if the project changed during the search, and an
 * answer is refused if it changed since opening. showLayoutOptimizationDialog passes the answer on
 * to the planner.
 */
#include "planner/ui/layout_optimization_dialog.hpp"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "document/count_text.hpp"
#include "document/error_sentence.hpp"
#include "document/german_number.hpp"
#include "document/trim_text.hpp"
#include "forms/cost_texts.hpp"
#include "layout/adopted_layout.hpp"
#include "layout/layout_variant_search.hpp"
#include "planner/layout_optimization_texts.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/ui/layout_optimization_entry.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/flow_layout.hpp"
#include "shell/outcome_view.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// A negative count is raised to 0 before the cast, as -1 would become a huge unsigned number.
QString testedText(std::int64_t tested) {
    return q(countText(static_cast<std::size_t>(std::max<std::int64_t>(tested, 0)), "Variante", "Varianten") +
             " geprüft");
}

QLabel* wrappedLabel(const QString& text, QWidget* parent, const QString& style = QString()) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

const QString kHintStyle = QStringLiteral("color: #5f6b7a;");
const QString kErrorStyle = QStringLiteral("color: #b3261e;");
const QString kChipStyle = QStringLiteral(
    "QPushButton { border: 1px solid #c4c9d2; border-radius: 14px; padding: 4px 12px; }"
    "QPushButton:checked { background: #dce8f7; border-color: #2f6fb3; font-weight: bold; }");

std::string moduleLine(const Json& module, const Json& planner, const Json& project) {
    const Json& name = jsonAt(module, "name");
    const Json& maxKwp = jsonAt(planner, "maxKwp");
    return "Modul: " +
           (name.is_string() ? name.get<std::string>() : "Im " + plannerToolName(project) + " ein Katalogmodul auswählen") +
           " · Leistungsgrenze: " + (maxKwp.is_number() ? formatGermanNumber(maxKwp, 2) + " kWp" : std::string("keine"));
}

}  // namespace

// The search used when the constructor is given an empty one. Progress steps are passed through
// unchanged, and cancelling works by throwIfCancelled, called from inside the search, so the
// worker stops at the search's next check. The any must hold a Json, since the success handler
// casts to that type.
JobTask layoutVariantSearchTask() {
    return [](const Json& input, const JobProgress& progress, const CancellationToken& cancel) -> std::any {
        return searchTableLayoutVariants(
            input, [&progress](const Json& step) { progress(step); }, [&cancel] { cancel.throwIfCancelled(); });
    };
}

LayoutOptimizationDialog::LayoutOptimizationDialog(WorkspaceController& controller, Json planner, QWidget* parent,
                                                   JobTask search)
    : QDialog(parent),
      controller_(controller),
      planner_(std::move(planner)),
      search_(search ? std::move(search) : layoutVariantSearchTask()) {
    // Has to come first: buildInputs() decides by ground, optimizableAreas and the stored texts in
    // state_ which widgets exist and what they show.
    initLayoutOptimizationDialog(state_, controller_, planner_);
    const QString title = state_.ground ? QStringLiteral("Freiflächen · Modultische und Varianten")
                                        : QStringLiteral("Dachbelegung optimieren");
    setWindowTitle(title);
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_);
    content->setMaximumWidth(1000);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    auto* heading = new QLabel(title, content);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    column->addWidget(heading);
    buildInputs(column, content);
    column->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("close"));
    setWithoutAcceptingButton(*this);  // each alternative is adopted by its own button
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 600);
    // The chip holders and the result box exist only after buildInputs(). refresh() comes last
    // because it sets visibility and enabled state on what the steps before it created.
    rebuildChips();
    rebuildResult();
    refresh();
}

// closing_ is set before cancelling, because the job's handlers may still reach this object: a
// QPointer is cleared later, in a base class destructor, so self alone would not stop them here.
LayoutOptimizationDialog::~LayoutOptimizationDialog() {
    closing_ = true;
    cancelLayoutOptimization();
}

// accept() and reject() both pass through here, so adopting, closing and Escape all stop a running
// search.
void LayoutOptimizationDialog::done(int code) {
    // The worker is told to stop and its answer is never used.
    closing_ = true;
    cancelLayoutOptimization();
    QDialog::done(code);
}

// Runs the body of a widget handler. Exceptions must not leave a Qt slot, so those derived from
// std::exception are turned into a sentence for the error line, and refresh() makes it visible.
void LayoutOptimizationDialog::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        state_.errorText = layoutFailureSentence(controller_.project(), errorSentence(error));
        refresh();
    }
}

// Builds a caption, an edit and an optional hint for one text member of state_. The text is stored
// as typed, without parsing; layoutOptimizationInputRefusal judges it later. The edit joins
// inputs_, so refresh() locks it during a run.
QLineEdit* LayoutOptimizationDialog::addTextField(QVBoxLayout* column, QWidget* content, const QString& name,
                                                  const QString& caption, const QString& hint,
                                                  std::string LayoutOptimizationDialogState::*member) {
    column->addWidget(new QLabel(caption, content));
    auto* edit = new QLineEdit(q(state_.*member), content);
    edit->setObjectName(name);
    edit->setMaximumWidth(420);
    column->addWidget(edit);
    if (!hint.isEmpty()) column->addWidget(wrappedLabel(hint, content, kHintStyle));
    // textEdited, unlike textChanged, is not sent for texts set by code.
    connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
        guarded([&] {
            state_.*member = text.toStdString();
            inputChanged();
        });
    });
    inputs_.push_back(edit);
    return edit;
}

void LayoutOptimizationDialog::buildInputs(QVBoxLayout* column, QWidget* content) {
    const bool ground = state_.ground;
    const Json& project = controller_.project();
    const bool net = textIs(jsonAt(jsonAt(project, "economics"), "priceBasis"), "net");
    column->addWidget(wrappedLabel(QStringLiteral("Kosten ") + (net ? QStringLiteral("netto") : QStringLiteral("brutto")) +
                                       QStringLiteral(" · Wechselrichter, Verbrauch, Speicher und übrige Annahmen "
                                                      "bleiben für den Vergleich gleich."),
                                   content));
    column->addWidget(wrappedLabel(
        q(moduleLine(searchModuleArticle(controller_.catalog(), planner_, project), planner_, project)), content));

    // Optional only while the project has an AC power of its own.
    auto* inverterLabel = new QLabel(layoutSearchNeedsInverter(project)
                                         ? QStringLiteral("Wechselrichter für Stringprüfung")
                                         : QStringLiteral("Wechselrichter für Stringprüfung (optional)"),
                                     content);
    inverterLabel->setObjectName(QStringLiteral("inverterLabel"));
    column->addWidget(inverterLabel);
    inverter_ = new QComboBox(content);
    inverter_->setObjectName(QStringLiteral("inverter"));
    inverter_->addItem(QStringLiteral("Nur Belegung und Energie vergleichen"), QString());
    for (const auto& [id, name] : inverterChoices(controller_.catalog())) inverter_->addItem(q(name), q(id));
    // findData gives -1 for an id the list does not have; max makes that 0, the entry without an
    // inverter.
    inverter_->setCurrentIndex(std::max(0, inverter_->findData(q(state_.chosenInverterId))));
    connect(inverter_, &QComboBox::activated, this, [this](int index) {
        guarded([&] {
            state_.chosenInverterId = inverter_->itemData(index).toString().toStdString();
            inputChanged();
        });
    });
    column->addWidget(inverter_);
    inputs_.push_back(inverter_);
    column->addWidget(wrappedLabel(QStringLiteral("Geprüfte Stringlösungen werden bevorzugt. Fehlende Datenblattwerte "
                                                  "und Produktfreigaben bleiben offen; die Suche erteilt keine "
                                                  "Montagefreigabe."),
                                   content, kHintStyle));

    // Without a suitable area none of the widgets in this block are created, so areaBox_, area_,
    // racking_ and the chip holders stay null. The methods below test for that.
    if (!state_.optimizableAreas.empty()) {
        if (!ground) {
            areaSwitchBox_ = new QWidget(content);
            auto* box = new QVBoxLayout(areaSwitchBox_);
            box->setContentsMargins(0, 0, 0, 0);
            areaSwitch_ = new QCheckBox(QStringLiteral("Flachdach: Ausrichtung und Aufständerung optimieren"),
                                        areaSwitchBox_);
            areaSwitch_->setObjectName(QStringLiteral("areaSwitch"));
            // Set before connecting, so that toggled does not run inputChanged() while costBox_
            // and other widgets refresh() needs are still missing.
            areaSwitch_->setChecked(state_.areaSearchOn);
            connect(areaSwitch_, &QCheckBox::toggled, this, [this](bool on) {
                guarded([&] {
                    state_.areaSearchOn = on;
                    inputChanged();
                });
            });
            box->addWidget(areaSwitch_);
            box->addWidget(wrappedLabel(QStringLiteral("Eine Fläche je Vergleich; andere Belegungen bleiben erhalten."),
                                        areaSwitchBox_, kHintStyle));
            column->addWidget(areaSwitchBox_);
            inputs_.push_back(areaSwitch_);
        }
        areaBox_ = new QWidget(content);
        auto* box = new QVBoxLayout(areaBox_);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(new QLabel(ground ? QStringLiteral("Freifläche") : QStringLiteral("Flachdachfläche"), areaBox_));
        area_ = new QComboBox(areaBox_);
        area_->setObjectName(QStringLiteral("area"));
        // The list holds just the optimizable roofs, so position and roof index can differ: with
        // areas 1 and 4, the second entry sits at position 1 but carries 4. The index therefore
        // travels as item data, stored as qlonglong, the type refresh() searches with.
        for (const std::size_t index : state_.optimizableAreas) {
            const Json& name = jsonAt(planner_["roofs"][index], "name");
            area_->addItem(name.is_string() ? q(name.get<std::string>()) : QString(), static_cast<qlonglong>(index));
        }
        // activated is sent for a choice by the user alone, so the setCurrentIndex calls in
        // refresh() do not come back here and start another inputChanged().
        connect(area_, &QComboBox::activated, this, [this](int index) {
            guarded([&] {
                state_.areaIndex = area_->itemData(index).toLongLong();
                inputChanged();
            });
        });
        box->addWidget(area_);
        inputs_.push_back(area_);
        box->addWidget(new QLabel(QStringLiteral("Aufständerung prüfen"), areaBox_));
        racking_ = new QComboBox(areaBox_);
        racking_->setObjectName(QStringLiteral("racking"));
        racking_->addItem(QStringLiteral("Einseitig und paarweise"), QStringLiteral("both"));
        // The stored value for one-sided racking differs by project kind, ground or flat, while
        // the label is the same.
        racking_->addItem(QStringLiteral("Nur einseitig"), ground ? QStringLiteral("ground") : QStringLiteral("flat"));
        racking_->addItem(QStringLiteral("Nur paarweise (z. B. Ost/West)"), QStringLiteral("eastWest"));
        connect(racking_, &QComboBox::activated, this, [this](int index) {
            guarded([&] {
                state_.racking = racking_->itemData(index).toString().toStdString();
                inputChanged();
            });
        });
        box->addWidget(racking_);
        inputs_.push_back(racking_);
        if (ground) {
            addTextField(box, areaBox_, QStringLiteral("gap"), QStringLiteral("Tischreihenabstände vergleichen (m)"),
                         QStringLiteral("Zum Beispiel 3; 4 · lichte Abstände"), &LayoutOptimizationDialogState::gapText);
            addTextField(box, areaBox_, QStringLiteral("columns"), QStringLiteral("Module nebeneinander je Tisch"),
                         QString(), &LayoutOptimizationDialogState::columnsText);
            addTextField(box, areaBox_, QStringLiteral("tableGap"), QStringLiteral("Seitlicher Tischabstand (m)"),
                         QString(), &LayoutOptimizationDialogState::tableGapText);
            box->addWidget(new QLabel(QStringLiteral("Modulreihen je Tischseite vergleichen"), areaBox_));
            rowChips_ = new QWidget(areaBox_);
            new FlowLayout(rowChips_, 8);
            box->addWidget(rowChips_);
        } else {
            addTextField(box, areaBox_, QStringLiteral("gap"), QStringLiteral("Lichter Mindestabstand (m)"),
                         QStringLiteral("Zwischen Reihen bzw. Modulpaaren"), &LayoutOptimizationDialogState::gapText);
        }
        box->addWidget(new QLabel(QStringLiteral("Für das Montagesystem zulässige Modulwinkel wählen"), areaBox_));
        angleChips_ = new QWidget(areaBox_);
        new FlowLayout(angleChips_, 8);
        box->addWidget(angleChips_);
        box->addWidget(wrappedLabel(
            ground ? QStringLiteral("Prüft Süd-Tische und Ost/West-Paare mit den gewählten Winkeln und Abständen sowie "
                                    "eine Teilbelegung mit etwa 70 % der vollständigen Tische. Modullage wie im "
                                    "Flächenplaner. Unterkante bleibt erhalten. Die 3D-Verschattung gilt für alle "
                                    "Varianten und die Ausgangsbelegung; große Vergleiche benötigen mehr Rechenzeit.")
                   : QStringLiteral("Prüft Kompassrichtungen in 15°-Schritten sowie die längsten Dachkanten. Einseitige "
                                    "Reihen erhalten mindestens den geometrischen Abstand für 18° Sonnenhöhe. Reihen- und "
                                    "Hindernisverschattung werden für alle Varianten einschließlich der "
                                    "Ausgangsbelegung eingeschaltet. Hindernishöhen prüfen; pauschale "
                                    "Verschattungsverluste nicht doppelt ansetzen."),
            areaBox_, kHintStyle));
        if (ground) {
            box->addWidget(wrappedLabel(QStringLiteral("Die ausgewählte Fläche wird neu gerastert, auch an zuvor manuell "
                                                       "entfernten Tischen. Dauerhaft freie Bereiche als Ausschlussfläche "
                                                       "erfassen. Andere Flächen bleiben unverändert."),
                                        areaBox_, kHintStyle));
        }
        column->addWidget(areaBox_);
    }

    economics_ = new QCheckBox(QStringLiteral("Wirtschaftlichkeit mitvergleichen"), content);
    economics_->setObjectName(QStringLiteral("economics"));
    connect(economics_, &QCheckBox::toggled, this, [this](bool on) {
        guarded([&] {
            state_.economicsOn = on;
            inputChanged();
        });
    });
    column->addWidget(economics_);
    inputs_.push_back(economics_);
    column->addWidget(
        wrappedLabel(QStringLiteral("Ohne Preise sind Leistung und Jahresertrag vergleichbar."), content, kHintStyle));
    costBox_ = new QWidget(content);
    auto* costs = new QVBoxLayout(costBox_);
    costs->setContentsMargins(0, 0, 0, 0);
    addTextField(costs, costBox_, QStringLiteral("fixedCost"), QStringLiteral("Feste PV-Kosten (€)"),
                 ground ? QStringLiteral("Wechselrichter, Anschluss, Planung, Erdarbeiten …")
                        : QStringLiteral("Wechselrichter, Gerüst, Anschluss …"),
                 &LayoutOptimizationDialogState::fixedCostText);
    addTextField(costs, costBox_, QStringLiteral("moduleCost"), QStringLiteral("Kosten je installiertem Modul (€)"),
                 ground ? QStringLiteral("Modul, DC-Verkabelung · Tischmontage separat")
                        : QStringLiteral("Modul, anteilige Montage und Material"),
                 &LayoutOptimizationDialogState::moduleCostText);
    if (ground) {
        const QString hint = QStringLiteral("Tragwerk, Gründung und Montage; je Modul");
        addTextField(costs, costBox_, QStringLiteral("groundTableCost"), QStringLiteral("Einseitige Tischmontage je Modul (€)"),
                     hint, &LayoutOptimizationDialogState::groundTableCostText);
        addTextField(costs, costBox_, QStringLiteral("eastWestTableCost"),
                     QStringLiteral("Ost/West-Tischmontage je Modul (€)"), hint,
                     &LayoutOptimizationDialogState::eastWestTableCostText);
    }
    costs->addWidget(wrappedLabel(
        QStringLiteral("Vollständige Projektpreise zuerst in Anlage & Verbrauch bestätigen. Alle Ansätze gelten für die "
                       "gesamte Anlage und alle gewählten Tischgrößen. Abweichende Angebote in getrennten Varianten "
                       "erfassen. Sonstige Kosten, Betriebskosten und Ersatzinvestitionen werden aus dem Projekt "
                       "übernommen."),
        costBox_, kHintStyle));
    column->addWidget(costBox_);

    // Not part of inputs_: refresh() handles this button itself, because its text changes along
    // with its enabled state.
    searchButton_ = new QPushButton(QStringLiteral("Alternativen berechnen"), content);
    searchButton_->setObjectName(QStringLiteral("search"));
    connect(searchButton_, &QPushButton::clicked, this, [this] { runLayoutOptimization(); });
    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(searchButton_);
    searchRow->addStretch(1);
    column->addLayout(searchRow);

    busyBox_ = new QWidget(content);
    auto* busy = new QHBoxLayout(busyBox_);
    busy->setContentsMargins(0, 0, 0, 0);
    progress_ = new QProgressBar(busyBox_);
    // A range of 0 to 0 makes Qt show a moving bar without a percentage, as the dialog has no
    // total to measure against; testedLabel_ gives the running count.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(200);
    testedLabel_ = new QLabel(busyBox_);
    testedLabel_->setObjectName(QStringLiteral("tested"));
    // Kept out of inputs_, or it would be disabled in the very state it is needed in.
    cancelButton_ = new QPushButton(QStringLiteral("Berechnung abbrechen"), busyBox_);
    cancelButton_->setObjectName(QStringLiteral("cancel"));
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelLayoutOptimization(); });
    busy->addWidget(progress_);
    busy->addWidget(testedLabel_);
    busy->addWidget(cancelButton_);
    busy->addStretch(1);
    column->addWidget(busyBox_);

    error_ = wrappedLabel(QString(), content, kErrorStyle);
    error_->setObjectName(QStringLiteral("error"));
    column->addWidget(error_);

    resultBox_ = new QWidget(content);
    resultColumn_ = new QVBoxLayout(resultBox_);
    resultColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(resultBox_);
}

// Replaces the chips by new ones that match state_. It runs after a chip is clicked as well as at
// the start, since shownRackingAngles may offer other angles for the changed state.
void LayoutOptimizationDialog::rebuildChips() {
    // chosen has to be a set inside state_: the click handlers keep a reference to it after fill
    // has returned. A holder is null where buildInputs() made none, as rowChips_ is outside ground
    // projects.
    const auto fill = [this](QWidget* holder, const std::vector<int>& values, std::set<int>& chosen,
                             const QString& prefix, const QString& suffix) {
        if (holder == nullptr) return;
        auto* flow = static_cast<FlowLayout*>(holder->layout());
        // An old chip leaves inputs_ first, otherwise refresh() would later call a deleted widget.
        // It goes by deleteLater and not at once, because the clicked handler of one of these
        // chips may be what is running.
        for (QPushButton* old : holder->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
            inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), old), inputs_.end());
            old->hide();
            old->deleteLater();
        }
        flow->clearItems();
        for (const int value : values) {
            auto* chip = new QPushButton(QString::number(value) + suffix, holder);
            chip->setObjectName(prefix + QString::number(value));
            chip->setCheckable(true);
            chip->setChecked(chosen.count(value) > 0);
            chip->setStyleSheet(kChipStyle);
            // New chips take the busy state themselves, since no refresh() follows when a click
            // rebuilds them.
            chip->setEnabled(!state_.busy);
            connect(chip, &QPushButton::clicked, this, [this, value, &chosen] {
                guarded([&] {
                    // Toggles the value: erase returns 0 for an absent one, which is then
                    // inserted. With 1 and 2 chosen, a click on 2 leaves 1, and the next click
                    // brings 2 back.
                    if (!chosen.erase(value)) chosen.insert(value);
                    inputChanged();
                    rebuildChips();
                });
            });
            flow->addWidget(chip);
            inputs_.push_back(chip);
        }
    };
    fill(rowChips_, {1, 2, 3, 4, 5, 6}, state_.rowsPerSide, QStringLiteral("rows:"), QStringLiteral(" Reihen"));
    fill(angleChips_, shownRackingAngles(state_), state_.rackingAnglesDeg, QStringLiteral("angle:"),
         QStringLiteral("°"));
}

// Common end of the handlers for the search inputs. The inputs are kept through
// keepLayoutOptimizationInputs, then a result is dropped, because it answers the former inputs.
void LayoutOptimizationDialog::inputChanged() {
    keepLayoutOptimizationInputs(state_, controller_);
    // A refused number text goes once it reads; until then the sentence follows the texts.
    if (!state_.errorText.empty() && state_.errorText == refusedInput_) {
        // Only a message equal to refusedInput_ is renewed; the sentence of a failed search stays
        // in place. Once the inputs are accepted the refusal is empty, both strings are cleared
        // and refresh() hides the error line.
        state_.errorText = layoutOptimizationInputRefusal(state_);
        refusedInput_ = state_.errorText;
    }
    const bool hadResult = state_.result.has_value();
    state_.result.reset();
    if (hadResult) rebuildResult();
    refresh();
}

// Brings the widgets in line with state_ but creates and deletes none itself, so it can run at any
// time once the constructor has built them. Chips and result cards are left to rebuildChips() and
// rebuildResult().
void LayoutOptimizationDialog::refresh() {
    const bool busy = state_.busy;
    for (QWidget* input : inputs_) input->setEnabled(!busy);
    // Handled apart from inputs_ because rebuildResult() throws this edit away and makes a new
    // one.
    if (variantName_ != nullptr) variantName_->setEnabled(!busy);
    if (areaBox_ != nullptr) areaBox_->setVisible(state_.areaSearchOn);
    if (racking_ != nullptr) racking_->setCurrentIndex(std::max(0, racking_->findData(q(state_.racking))));
    if (area_ != nullptr) area_->setCurrentIndex(std::max(0, area_->findData(static_cast<qlonglong>(state_.areaIndex))));
    costBox_->setVisible(state_.economicsOn);
    // A difference makes toggled fire, which runs inputChanged() and a nested refresh(). There box
    // and state agree, so it ends after one round.
    if (economics_->isChecked() != state_.economicsOn) economics_->setChecked(state_.economicsOn);
    searchButton_->setEnabled(!busy);
    searchButton_->setText(busy ? QStringLiteral("Alternativen werden berechnet …")
                                : QStringLiteral("Alternativen berechnen"));
    busyBox_->setVisible(busy);
    testedLabel_->setText(testedText(state_.tested));
    error_->setText(q(state_.errorText));
    error_->setVisible(!state_.errorText.empty());
}

void LayoutOptimizationDialog::rebuildResult() {
    // Cleared before the widgets go, so refresh() does not reach for an edit that is waiting to be
    // deleted.
    variantName_ = nullptr;
    // takeAt hands over the layout item, which does not own its widget, so both are disposed of.
    // Hiding comes first because deleteLater leaves the widget in place until the event loop runs
    // again. What lies inside a card goes with its frame.
    while (QLayoutItem* item = resultColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    resultBox_->setVisible(state_.result.has_value());
    if (!state_.result) return;
    const Json& result = *state_.result;
    const bool ground = state_.ground;
    auto* headline = wrappedLabel(q(layoutSearchHeadline(result)), resultBox_, QStringLiteral("font-weight: bold;"));
    headline->setObjectName(QStringLiteral("headline"));
    resultColumn_->addWidget(headline);
    if (ground) {
        resultColumn_->addWidget(new QLabel(QStringLiteral("Name beim Speichern als neue Variante"), resultBox_));
        variantName_ = new QLineEdit(q(state_.variantNameText), resultBox_);
        variantName_->setObjectName(QStringLiteral("variantName"));
        variantName_->setMaximumWidth(420);
        // The name alone keeps the result.
        connect(variantName_, &QLineEdit::textEdited, this,
                [this](const QString& text) { state_.variantNameText = text.toStdString(); });
        resultColumn_->addWidget(variantName_);
    }
    const Json& baseline = jsonAt(result, "baseline");
    const Json& choices = jsonAt(result, "choices");
    // If choices is not an array there are no cards; the headline and the closing note still
    // appear.
    for (std::size_t i = 0; choices.is_array() && i < choices.size(); ++i) {
        const LayoutChoiceCard card = layoutChoiceCard(choices[i], baseline, ground);
        auto* frame = new QFrame(resultBox_);
        frame->setObjectName(QStringLiteral("card:%1").arg(i));
        // The name in the selector limits the border to the card: QLabel derives from QFrame, and
        // a plain QFrame rule would also frame the labels inside. The colon is escaped, as it
        // would otherwise begin a pseudo-state; the first card gets QFrame#card\:0.
        frame->setStyleSheet(QStringLiteral("QFrame#card\\:%1 { border: 1px solid #d5d9e0; border-radius: 8px; }").arg(i));
        auto* lines = new QVBoxLayout(frame);
        lines->addWidget(wrappedLabel(q(card.goal), frame, QStringLiteral("font-weight: bold; font-size: 14px;")));
        lines->addWidget(wrappedLabel(q(card.detail), frame, kHintStyle));
        for (std::size_t line = 0; line < card.lines.size(); ++line) {
            lines->addWidget(wrappedLabel(q(card.lines[line]), frame,
                                          line == card.totalLine ? QStringLiteral("font-weight: bold;") : QString()));
        }
        auto* buttons = new QHBoxLayout();
        auto* adopt = new QPushButton(q(card.adoptLabel), frame);
        adopt->setObjectName(QStringLiteral("adopt:%1").arg(i));
        // The handler keeps the position and not the choice; answerWith() looks it up in
        // state_.result and checks it against the size.
        connect(adopt, &QPushButton::clicked, this, [this, i] { guarded([&] { answerWith(i, false); }); });
        buttons->addWidget(adopt);
        if (ground) {
            auto* save = new QPushButton(QStringLiteral("Als neue Variante speichern"), frame);
            save->setObjectName(QStringLiteral("saveVariant:%1").arg(i));
            connect(save, &QPushButton::clicked, this, [this, i] { guarded([&] { answerWith(i, true); }); });
            buttons->addWidget(save);
        }
        buttons->addStretch(1);
        lines->addLayout(buttons);
        resultColumn_->addWidget(frame);
    }
    auto* note = wrappedLabel(q(layoutSearchClosingNote(ground, state_.economicsOn)), resultBox_, kHintStyle);
    note->setObjectName(QStringLiteral("closingNote"));
    resultColumn_->addWidget(note);
}

// Clears the last result and message, locks the inputs and starts the job. The busy test keeps a
// second run from starting while job_ belongs to the first.
void LayoutOptimizationDialog::runLayoutOptimization() {
    if (state_.busy) return;
    state_.busy = true;
    state_.errorText.clear();
    state_.result.reset();
    state_.tested = 0;
    rebuildResult();
    refresh();
    // The revision the answer belongs to; finishSearch() compares it with the one valid by then.
    const std::int64_t runRevision = controller_.editRevision();
    Json request;
    try {
        // Remembered so that inputChanged() can tell this message from others. A refusal goes
        // through requireCondition inside the try, so it is reported by failSearch(), which also
        // takes back busy.
        refusedInput_ = layoutOptimizationInputRefusal(state_);
        requireCondition(refusedInput_.empty(), refusedInput_);
        request = buildLayoutOptimizationRequest(state_, controller_, planner_);
    } catch (const std::exception&) {
        failSearch(std::current_exception());
        return;
    }
    job_ = BackgroundJob();
    // The handlers can run after the dialog is gone, when self is null, or between done() and its
    // destruction, when closing_ is set. Each handler tests both before anything else.
    QPointer<LayoutOptimizationDialog> self(this);
    runBackgroundJob(
        *job_, controller_.dispatcher(), search_, std::move(request),
        [self](const Json& step) {
            if (!self || self->closing_) return;
            self->state_.tested = static_cast<std::int64_t>(readNumber(jsonAt(step, "tested")));
            self->testedLabel_->setText(testedText(self->state_.tested));
        },
        [self, runRevision](std::any value) {
            if (!self || self->closing_) return;
            try {
                // any_cast throws when the task returned something other than Json. That and
                // errors from showing the result go to failSearch(), so the dialog does not stay
                // busy.
                self->finishSearch(std::any_cast<Json>(std::move(value)), runRevision);
            } catch (const std::exception&) {
                self->failSearch(std::current_exception());
            }
        },
        [self](std::exception_ptr error) {
            if (!self || self->closing_) return;
            self->failSearch(error);
        });
}

// Asks the job to stop but does not reset busy: that happens when the job's error handler reaches
// failSearch(), which then shows the sentence for a cancelled search. Without a job there is
// nothing to do, so the destructor's call after done() has no effect.
void LayoutOptimizationDialog::cancelLayoutOptimization() {
    if (!job_) return;
    // The failure handler forgets job_; this copy keeps the job alive.
    BackgroundJob job = *job_;
    cancelBackgroundJob(job);
    job_.reset();
}

// Ends a run that gave an answer. If the run started at revision 12 and the project is now at 13,
// the answer is dropped, and since the result was reset at the start, the error line stands alone.
void LayoutOptimizationDialog::finishSearch(Json answer, std::int64_t runRevision) {
    job_.reset();
    state_.busy = false;
    if (controller_.editRevision() != runRevision) {
        state_.errorText = kProjectChangedDuringSearch;
    } else {
        state_.result = std::move(answer);
        state_.tested = static_cast<std::int64_t>(readNumber(jsonAt(*state_.result, "tested")));
    }
    rebuildResult();
    refresh();
    // The headline and its cards, or the error line.
    showInView(state_.result ? resultBox_ : static_cast<QWidget*>(error_));
}

// Ends a run that gave none. The exception is thrown again to sort it by type; cancelling is
// caught ahead of std::exception so that it keeps its own sentence, and the last branch covers
// thrown values of other types.
void LayoutOptimizationDialog::failSearch(std::exception_ptr error) {
    job_.reset();
    state_.busy = false;
    try {
        std::rethrow_exception(error);
    } catch (const BackgroundJobCancelled&) {
        state_.errorText = kLayoutSearchCancelled;
    } catch (const std::exception& other) {
        // The variants lay the areas out: a ground area too large reads as one.
        state_.errorText = layoutFailureSentence(controller_.project(), errorSentence(other));
    } catch (...) {
        state_.errorText = kJobEndedUnexpectedly;
    }
    refresh();
    showInView(error_);
}

// Shows a finished result without a search, and so without the revision test and the scrolling of
// finishSearch().
void LayoutOptimizationDialog::showResult(Json result) {
    state_.busy = false;
    state_.errorText.clear();
    state_.result = std::move(result);
    rebuildResult();
    refresh();
}

// Stores the choice in answer_ and closes the dialog, or leaves it open with a message. A missing
// result or a position outside choices is ignored.
void LayoutOptimizationDialog::answerWith(std::size_t choice, bool asVariant) {
    if (!state_.result) return;
    const Json& choices = jsonAt(*state_.result, "choices");
    if (!choices.is_array() || choice >= choices.size()) return;
    // Measured from openRevision, not from the start of the run: if the dialog opened at 7, the
    // project was edited to 8 and then searched, the result is shown but its answer is refused.
    const bool unchanged = controller_.editRevision() == state_.openRevision;
    if (asVariant) {
        // Trimmed first, so a name of blanks counts as empty.
        const std::string name(trimWhitespace(state_.variantNameText));
        if (!unchanged || name.empty()) {
            state_.errorText = kVariantNameNeeded;
            refresh();
            showInView(error_);
            return;
        }
        Json answer = choices[choice];
        answer["variantName"] = name;
        answer_ = std::move(answer);
    } else {
        if (!unchanged) {
            state_.errorText = kProjectChangedBeforeAnswer;
            refresh();
            showInView(error_);
            return;
        }
        answer_ = choices[choice];
    }
    accept();
}

void showLayoutOptimizationDialog(PlannerScreenState& state, QWidget* parent) {
    const std::weak_ptr<PlannerScreenState*> alive = state.aliveToken();
    const std::int64_t revision = state.controller().editRevision();
    // A deep copy, so the search works on the planner as it was at opening, whatever happens to
    // state.planner meanwhile.
    LayoutOptimizationDialog dialog(state.controller(), deepCopyJson(state.planner), parent);
    if (dialog.exec() != QDialog::Accepted || !dialog.answer()) return;
    // The planner screen may have closed while the dialog was open.
    if (alive.expired()) return;
    adoptOptimizationAnswer(state, *dialog.answer(), revision);
}

}  // namespace vantero
