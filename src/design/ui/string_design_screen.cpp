/*
 * Lays out the string design page and keeps it in step with the project, the catalog and the state
 * object that runs the proposals. The constructor makes the state, builds the widgets once,
 * registers for state changes and then refreshes; refresh() reads the workspace model afresh and
 * pushes values into the existing widgets. Input travels the other way: a widget callback runs a
 * workspace action that writes to the state or the project, and the page is filled again from
 * there. The adopted card and the result cards are rebuilt instead of updated, and only when their
 * key or generation differs from the one shown. For a ground park the roof parts are hidden and
 * the park card stands alone.
 */
#include "design/ui/string_design_screen.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include "catalog/product_release.hpp"
#include "catalog/ui/product_editor.hpp"
#include "design/electrical_selection.hpp"
#include "design/design_options.hpp"
#include "design/string_design_screen_state.hpp"
#include "design/string_design_texts.hpp"
#include "design/ui/battery_selection_card.hpp"
#include "design/ui/park_design_card.hpp"
#include "design/ui/string_design_cards.hpp"
#include "design/park_equipment.hpp"
#include "document/planning_workflow.hpp"
#include "document/schema_version.hpp"
#include "document/ui/planning_checks_panel.hpp"
#include "engine/energy/ground_park.hpp"
#include "forms/cost_texts.hpp"
#include "electrician_plan/ui/inverter_requirements_card.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/keyed_rows.hpp"
#include "design/ui/catalog_choice.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/outcome_view.hpp"
#include "shell/workspace_action.hpp"
#include "shell/workspace_model.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

constexpr int kOptionWidth = 300;
constexpr const char* kDeviceLeftCatalog = "Gerät nicht mehr im Produktkatalog. Erneut vorschlagen lassen.";

// The key names the design option in the state and also ends the field's identity, so renaming it
// affects both; the label is display text.
struct OptionField {
    const char* key;
    const char* label;
};
// The position in this table is shared: entry i belongs to options_[i] and optionRefusals_[i].
// "currentFactor", for example, is index 2 in all three. A further entry needs room in both member
// arrays, because the loops run to kOptionFields.size().
constexpr std::array<OptionField, 5> kOptionFields = {{
    {"minCellTemp", "Min. Zelltemperatur (°C)"},
    {"maxCellTemp", "Max. Zelltemperatur (°C)"},
    {"currentFactor", "Stromfaktor inkl. Reserven"},
    {"voltageFactor", "Spannungsfaktor inkl. Reserven"},
    {"maxInverters", "Maximale Geräteanzahl (1–4)"},
}};

// Plain text format keeps Qt from reading characters such as < in the text as markup.
QLabel* wrappedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Looks at system.surfaces, not at the roof.surfaces the adopted card draws. A surface counts when
// bifacial.enabled is exactly true; if surfaces is not an array the answer is false.
bool anyBifacialSurface(const Json& project) {
    const Json& surfaces = jsonAt(jsonAt(project, "system"), "surfaces");
    if (!surfaces.is_array()) return false;
    for (const Json& surface : surfaces) {
        if (jsonAt(jsonAt(surface, "bifacial"), "enabled") == Json(true)) return true;
    }
    return false;
}

// Without a text the hint is hidden and keeps its old wording, which does no harm because the next
// text replaces it before it matters. An equal text is not set again, which spares a relayout.
void showHint(HintBox* hint, const std::optional<std::string>& text) {
    hint->setVisible(text.has_value());
    if (text && hint->text() != qt(*text)) hint->setText(qt(*text));
}

}  // namespace

// The order matters: the widget callbacks made in build() use state_, and the change callback
// refreshes widgets, so it is registered after build(). The closing refresh() needs both.
StringDesignScreen::StringDesignScreen(WorkspaceModel& model, OpenSection openSection, QWidget* parent)
    : WorkspacePage(parent), model_(model), openSection_(std::move(openSection)) {
    setObjectName(QStringLiteral("stringDesignScreen"));
    state_ = std::make_unique<StringDesignScreenState>(requirePageController(model_));
    build();
    // The callback is held by the state and checks this pointer first, so a call that arrives
    // after the page is gone does nothing.
    QPointer<StringDesignScreen> self(this);
    state_->setOnChange([self] {
        if (!self) return;
        // Refreshing comes first because the choice below asks whether the error hint is visible,
        // and that is settled by the refresh.
        self->refreshInPlace();
        // The error line sits under the button, the proposals far below it.
        if (self->outcomePending_ && !self->state_->busy()) {
            // Cleared before scrolling, so one run moves the view once; later state changes leave
            // the scroll position alone.
            self->outcomePending_ = false;
            showInView(self->errorHint_->isVisible() ? static_cast<QWidget*>(self->errorHint_) : self->results_.data());
        }
    });
    refresh();
}

// Defined in this file because deleting the state through its smart pointer needs the complete
// type, which is included above.
StringDesignScreen::~StringDesignScreen() = default;

// Searches the option table by key. "phases" and "hybrid" have widgets of their own and give
// nullptr here, as does an unknown key.
GermanNumberField* StringDesignScreen::optionField(const std::string& key) const {
    for (std::size_t i = 0; i < kOptionFields.size(); ++i) {
        if (key == kOptionFields[i].key) return options_[i];
    }
    return nullptr;
}

void StringDesignScreen::build() {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);
    const QString pid = qt(model_.projectId());

    buildParkCard();
    // The card gets a way to fetch the editable project instead of a reference, so it asks the
    // model anew at each use.
    requirements_ = new InverterRequirementsCard([this]() -> Json& { return model_.editableProject(); },
                                                 pid + QStringLiteral(":requirements"), this);
    requirements_->onChange = [this] {
        // The last proposals were worked out for the old requirements, so they are dropped before
        // the project is marked as changed.
        state_->dropLastResult();
        // A named local on purpose: it lives to the end of the lambda and therefore spans the call
        // that marks the change. An unnamed temporary would end before it.
        const EditTargetScope target({"inverterRequirements"});
        model_.markProjectChanged(true);
    };
    layout_->addWidget(requirements_);
    staleHint_ = new HintBox(QStringLiteral("Anforderungen oder Belegung geändert. Verschaltung erneut prüfen."), this);
    layout_->addWidget(staleHint_);

    auto* card = new FormCard(QStringLiteral("Modul auswählen & Auslegung festlegen"), this);
    card->setObjectName(QStringLiteral("moduleCard"));
    moduleCard_ = card;
    QVBoxLayout* body = card->body();
    // The texts that name the planner and its layout follow the project's
    // kind (refreshModuleCard).
    moduleIntro_ = wrappedText(QString(), card);
    body->addWidget(moduleIntro_);
    module_ = new LabelledCombo(QStringLiteral("PV-Modul aus dem Produktkatalog"), card);
    module_->onChosen = [this](const QString& id) {
        runWorkspaceAction(this, [this, id] { state_->selectDesignModule(id.toStdString()); });
    };
    body->addWidget(module_);
    moduleHint_ = new HintBox(QString(), card);
    body->addWidget(moduleHint_);
    // Under the hint that leads to it.
    ownProductOffer_ = new QWidget(card);
    ownProductOffer_->setObjectName(QStringLiteral("ownProductOffer"));
    auto* offerColumn = new QVBoxLayout(ownProductOffer_);
    offerColumn->setContentsMargins(0, 0, 0, 0);
    offerColumn->addWidget(wrappedText(QString::fromUtf8(kOwnProductOffer), ownProductOffer_));
    ownProduct_ = new QPushButton(QString::fromUtf8(kOwnProductButton), ownProductOffer_);
    ownProduct_->setObjectName(QStringLiteral("createOwnProduct"));
    offerColumn->addWidget(ownProduct_, 0, Qt::AlignLeft);
    connect(ownProduct_, &QPushButton::clicked, this, [this] { createOwnModule(); });
    body->addWidget(ownProductOffer_);

    auto* buttons = new QWidget(card);
    auto* buttonFlow = new FlowLayout(buttons, 12);
    auto* products = new QPushButton(buttonText(QStringLiteral("Produkte & Datenblätter pflegen")), buttons);
    pushModule_ = new QPushButton(buttons);
    buttonFlow->addWidget(products);
    buttonFlow->addWidget(pushModule_);
    body->addWidget(buttons);
    connect(products, &QPushButton::clicked, this, [this] {
        // The section callback may be empty, and calling an empty std::function throws.
        if (openSection_) openSection_(4);
    });
    connect(pushModule_, &QPushButton::clicked, this, [this] {
        // The action and the section change may take this page away, so the code afterwards relies
        // on the guarded pointer and on a local copy of the callback rather than on members.
        QPointer<StringDesignScreen> self(this);
        const OpenSection open = openSection_;
        bool changed = true;
        // The section opens only when the action succeeded and a callback exists. If the planner
        // already has the module, changed becomes false: the snack bar says so and section 1 opens
        // all the same.
        if (runWorkspaceAction(this, [this, &changed] {
                changed = applyChosenModuleToPlanner(*model_.workspaceController(), state_->moduleId());
            }) &&
            open) {
            // Said before the page goes: the snack bar stays with the window.
            if (!changed && self) {
                showSnackBar(this, QStringLiteral("Der ") + qt(plannerToolName(model_.project())) +
                                       QStringLiteral(" verwendet dieses Modul bereits."));
            }
            open(1);
        }
    });

    noLayoutHint_ = new HintBox(QString(), card);
    body->addWidget(noLayoutHint_);
    bifacialHint_ = new HintBox(
        QStringLiteral("Bifaziale Module: Stromfaktor inklusive Rückseitenbestrahlung anhand Herstellerdaten und "
                       "maximalem Auslegungsfall festlegen. Der Jahresmehrertrag wird nicht automatisch als Stromfaktor "
                       "übernommen."),
        card);
    body->addWidget(bifacialHint_);

    auto* fields = new QWidget(card);
    auto* fieldFlow = new FlowLayout(fields, 12);
    // The callbacks outlive the loop, so they capture key and i by value.
    for (std::size_t i = 0; i < kOptionFields.size(); ++i) {
        auto* field = new GermanNumberField(GermanNumberField::Config{}, fields);
        field->setFixedWidth(kOptionWidth);
        const std::string key = kOptionFields[i].key;
        // A refused value is not passed to the state, which keeps the last accepted one; the
        // refusal text is stored under the field's index. For "maxCellTemp" that is
        // optionRefusals_[1]. The refresh afterwards hands the text to the field as its errorText,
        // or clears it once a value is accepted.
        field->onChanged = [this, key, i](const Json& value) {
            optionRefusals_[i] = qt(designOptionRefusal(key, value));
            if (optionRefusals_[i].isEmpty()) {
                runWorkspaceAction(this, [&] { state_->setDesignOption(key, value); });
            }
            refreshInPlace();
        };
        // Input that is no number empties the option instead of leaving the earlier number in
        // force behind the field. The stored refusal goes too, since it spoke of another value.
        field->onInvalid = [this, key, i] {
            optionRefusals_[i].clear();
            runWorkspaceAction(this, [&] { state_->setDesignOption(key, Json()); });
        };
        options_[i] = field;
        fieldFlow->addWidget(field);
    }
    phases_ = new LabelledCombo(QStringLiteral("Netzanschluss"), fields);
    phases_->setFixedWidth(kOptionWidth);
    // The entry ids are the phase counts as digits. Choosing "3" stores the number 3, and
    // refreshModuleCard turns it back into "3" to find the entry, so the ids must stay numeric.
    phases_->setEntries({{QStringLiteral("1"), QStringLiteral("Einphasig")}, {QStringLiteral("3"), QStringLiteral("Dreiphasig")}});
    phases_->onChosen = [this](const QString& value) {
        runWorkspaceAction(this, [&] { state_->setDesignOption("phases", value.toInt()); });
    };
    fieldFlow->addWidget(phases_);
    body->addWidget(fields);
    hybrid_ = new QCheckBox(QStringLiteral("Nur Hybridwechselrichter vorschlagen"), card);
    // clicked is sent for user action but not for setChecked, so filling the box from the state
    // does not write the option back.
    connect(hybrid_, &QCheckBox::clicked, this, [this](bool on) {
        runWorkspaceAction(this, [&] { state_->setDesignOption("hybrid", on); });
    });
    body->addWidget(hybrid_);
    body->addWidget(buildHintBox(
        QStringLiteral("Temperaturen beziehen sich auf die Zellen. Die Startwerte −15 / 70 °C und Reserven sind prüfbare "
                       "Planungsannahmen. Lokales Klima, Aufständerung, bifazialen Mehrertrag und Herstellerbedingungen "
                       "berücksichtigen."),
        card));
    run_ = new QPushButton(card);
    run_->setObjectName(QStringLiteral("runProposal"));
    // Where the planning step "Technik" is done.
    setJumpPath(run_, QStringLiteral("electrical.proposal"));
    run_->setProperty("primary", true);
    run_->setIcon(appIcon(AppIcon::SectionWiring, Qt::white));
    connect(run_, &QPushButton::clicked, this, [this] {
        // Set before the start because the state may report its change while runStringProposal is
        // still running, and the change callback looks at this flag.
        outcomePending_ = true;
        runWorkspaceAction(this, [this] { state_->runStringProposal(); });
        // When no calculation is under way after the call, the flag is withdrawn. Otherwise some
        // later, unrelated state change would scroll the page.
        if (!state_->busy()) outcomePending_ = false;
    });
    body->addWidget(run_, 0, Qt::AlignLeft);
    progress_ = new QProgressBar(card);
    // A range of 0 to 0 makes Qt show a moving busy bar without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    body->addWidget(progress_);
    errorHint_ = new HintBox(QString(), card);
    errorHint_->setObjectName(QStringLiteral("proposalError"));
    body->addWidget(errorHint_);
    layout_->addWidget(card);

    // An empty layout that holds the place between module card and battery card, so a rebuilt
    // adopted card lands there again and not at the end of the page.
    adoptedHost_ = new QVBoxLayout();
    adoptedHost_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(adoptedHost_);
    WorkspaceController* controller = model_.workspaceController();
    battery_ = new BatterySelectionCard(*controller, QStringLiteral("battery:") + pid, this);
    setJumpPath(battery_, QStringLiteral("batterySelection"));
    setJumpPath(battery_->batteryChoice(), QStringLiteral("batterySelection.batteryId"));
    layout_->addWidget(battery_);
    // The same kind of placeholder for the result cards, below the battery card.
    resultsHost_ = new QVBoxLayout();
    resultsHost_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(resultsHost_);
    layout_->addStretch(1);
}

// Supplies the park card with its actions: two jump to the place where groups or devices are
// entered, with a sentence telling the user what to do there, and the third assigns the strings
// directly.
void StringDesignScreen::buildParkCard() {
    ParkDesignCard::Actions actions;
    actions.openParkStructure = [this] {
        runWorkspaceAction(this, [this] {
            jumpToIssueTarget(this, openSection_, 3,
                              QStringLiteral("Wechselrichtergruppen mit ihren Teilflächen unter „Elektrische "
                                             "Infrastruktur & Vermarktung öffnen“ erfassen; je Gruppe „Teilfläche "
                                             "zuordnen“."),
                              QStringLiteral("groundPark"));
        });
    };
    actions.openParkDevices = [this] {
        runWorkspaceAction(this, [this] {
            jumpToIssueTarget(this, openSection_, 11,
                              QStringLiteral("Je Wechselrichtergruppe das genaue Gerät wählen, dann „Parkstrings "
                                             "vollständig zuordnen“."),
                              QStringLiteral("system.electricalYield.parkEquipment"));
        });
    };
    actions.assign = [this]() -> std::optional<std::string> {
        // The editor state lives for this one call and serves to collect the error, which goes
        // back to the card as the return value.
        DeviceProfilesEditorState editor;
        applyParkStringAssignment(*model_.workspaceController(), editor);
        return editor.error;
    };
    park_ = new ParkDesignCard(std::move(actions), this);
    // A park's "Technik" is done here; the proposal stands hidden then.
    setJumpPath(park_, QStringLiteral("electrical.proposal"));
    layout_->addWidget(park_);
}

// Fills the whole page from the model. Two separate tests steer it: isGroundProject shows the park
// card, while isGroundParkProject hides the roof parts. A ground project that is no park can
// therefore show both.
void StringDesignScreen::refresh() {
    try {
        const Json& project = model_.project();
        const Json& catalog = model_.catalog();
        park_->setVisible(isGroundProject(project));
        // isVisibleTo asks whether the card would show if the page did. isVisible would be false
        // during the constructor's refresh, and the card would then stay unfilled.
        if (park_->isVisibleTo(this)) park_->refresh(project);
        // A park takes no roof design: its strings go to its inverter groups.
        const bool roofDesign = !isGroundParkProject(project);
        for (QWidget* part : std::initializer_list<QWidget*>{requirements_, moduleCard_, battery_}) {
            part->setVisible(roofDesign);
        }
        if (!roofDesign) {
            // The cards are hidden, not discarded, so a project that turns back into a roof design
            // shows them again without a rebuild if their key and generation are unchanged.
            staleHint_->setVisible(false);
            if (adopted_) adopted_->setVisible(false);
            if (results_) results_->setVisible(false);
            return;
        }
        // An undo or an adoption may have changed the choices the page holds.
        state_->followProject();
        requirements_->refresh(jsonAt(catalog, "products"), !state_->busy());
        // Shown when an electrical record exists but no longer fits the project. In that same case
        // refreshAdoptedCard takes its card away, so the hint explains the gap.
        staleHint_->setVisible(jsonAt(project, "electrical").is_object() && !isElectricalSelectionCurrent(project));
        refreshModuleCard(project, catalog);
        refreshAdoptedCard(project);
        if (adopted_) adopted_->setVisible(true);
        battery_->refresh();
        refreshResultCards();
        if (results_) results_->setVisible(true);
        followCatalogLater();
    } catch (const std::exception& error) {
        // A project of an unexpected shape must not take the workspace down.
        showErrorSnackBar(this, error);
    }
}

void StringDesignScreen::followCatalogLater() {
    // Several refreshes can arrive before the timer fires; the pending flag lets them share one
    // call.
    if (followPending_ || !state_->outcomeBehindCatalog()) return;
    // After the notification: the action that changed the catalog (an own
    // copy chosen as the module, say) ends first and may drop the outcome.
    followPending_ = true;
    // With this page as context, Qt drops the call if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Reset before the action, so a refresh caused by followCatalog can schedule another round
        // if the outcome is behind once more.
        followPending_ = false;
        runWorkspaceAction(this, [this] { state_->followCatalog(); });
    });
}

// Writes the state's choices into the card; nothing is read from the widgets. While a calculation
// runs, the inputs that feed it are disabled, so the proposals match the options on display.
void StringDesignScreen::refreshModuleCard(const Json& project, const Json& catalog) {
    const bool busy = state_->busy();
    module_->setEntries(catalogChoiceEntries(catalog, "module"));
    module_->setCurrentValue(qt(state_->moduleId()));
    module_->setEnabled(!busy);
    // Null when the chosen id is not in the catalog. The data hint and the own product offer then
    // stay hidden.
    const Json* article = findCatalogArticle(catalog, state_->moduleId());
    showHint(moduleHint_, article ? moduleDataHint(*article) : std::nullopt);
    const QString planner = qt(plannerToolName(project));
    const QString intro = QStringLiteral("Nach der übernommenen ") + qt(layoutStepName(project)) +
                          QStringLiteral(" werden passende Wechselrichter und vollständige Stringaufteilungen aus "
                                         "Ihrem Produktkatalog gesucht. Unterschiedliche Teilflächen erhalten "
                                         "getrennte MPP-Tracker.");
    if (moduleIntro_->text() != intro) moduleIntro_->setText(intro);
    const QString push = QStringLiteral("Modulmaße im ") + planner + QStringLiteral(" verwenden");
    if (pushModule_->text() != push) pushModule_->setText(push);
    // Depends on a module being chosen and not on busy, as the push goes to the planner and leaves
    // the running calculation's options alone.
    pushModule_->setEnabled(!state_->moduleId().empty());
    const QString noLayout =
        QStringLiteral("Zuerst Module im ") + planner + QStringLiteral(" platzieren und die Belegung übernehmen.");
    if (noLayoutHint_->text() != noLayout) noLayoutHint_->setText(noLayout);
    noLayoutHint_->setVisible(!isPresent(project, "roof"));
    bifacialHint_->setVisible(anyBifacialSurface(project));

    const Json& options = state_->options();
    const QString pid = qt(model_.projectId());
    for (std::size_t i = 0; i < kOptionFields.size(); ++i) {
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(kOptionFields[i].label);
        config.value = jsonAt(options, kOptionFields[i].key);
        config.enabled = !busy;
        // Project id and option key together, as in "<project id>:designOptions.minCellTemp", so
        // the same option in two projects counts as two different inputs.
        config.identity = pid + QStringLiteral(":designOptions.") + QString::fromUtf8(kOptionFields[i].key);
        const std::string key = kOptionFields[i].key;
        // The same rule that onChanged applies, so the field and the page agree on what is refused
        // and in which words.
        config.check = [key](const Json& value) { return qt(designOptionRefusal(key, value)); };
        // After a refusal config.value is still the accepted value, so the reason must be carried
        // along separately or this refresh would wipe it.
        config.errorText = optionRefusals_[i];
        options_[i]->configure(config);
    }
    const Json& phases = jsonAt(options, "phases");
    // A stored 3 becomes "3" and selects "Dreiphasig". A missing or non-numeric value gives an
    // empty string, which matches neither entry.
    phases_->setCurrentValue(phases.is_number() ? QString::number(static_cast<int>(readNumber(phases))) : QString());
    phases_->setEnabled(!busy);
    {
        // setChecked emits toggled; the blocker silences the box while it is filled from the state
        // and ends with the inner braces.
        const QSignalBlocker block(hybrid_);
        hybrid_->setChecked(jsonAt(options, "hybrid") == Json(true));
    }
    hybrid_->setEnabled(!busy);
    run_->setText(busy ? QStringLiteral("Vorschläge werden berechnet …")
                       : buttonText(QStringLiteral("Verschaltung & Wechselrichter vorschlagen")));
    // A disabled button that holds the focus passes it on, and the page
    // would scroll to whatever takes it.
    if (busy && run_->hasFocus()) run_->clearFocus();
    run_->setEnabled(!busy);
    progress_->setVisible(busy);
    const std::string& error = state_->errorText();
    showHint(errorHint_, error.empty() ? std::nullopt : std::optional<std::string>(error));
    // While the module now chosen awaits a review no local edit can give.
    ownProductOffer_->setVisible(article && awaitsProductReview(*article));
}

// Opens the product editor on a copy of the chosen module and, once saved, makes the new article
// the chosen one. An id no longer in the catalog ends the action with the request to choose a
// module first.
void StringDesignScreen::createOwnModule() {
    QPointer<StringDesignScreen> self(this);
    runWorkspaceAction(this, [this, self] {
        const Json* article = findCatalogArticle(model_.catalog(), state_->moduleId());
        requireCondition(article != nullptr, kChooseModuleFirst);
        // Copied: saving reloads the catalog the article lives in.
        const Json source = *article;
        // No id comes back when nothing was saved, and the choice then stays as it was. The page
        // is checked as well, since it may have gone while the editor was open.
        const std::optional<std::string> id =
            openOwnProductEditor(this, *model_.workspaceController(), source, dialogRunner_);
        // The saved own module replaces the refused one, which keeps its
        // name and would otherwise be told apart from it by chance.
        if (id && self) state_->selectDesignModule(*id);
    });
}

// The counterpart for a refused inverter. The new article's id is not used, because inverters are
// not chosen on this page; if the state then finds its outcome behind the catalog, the next
// refresh follows it.
void StringDesignScreen::createOwnInverter(const std::string& deviceName) {
    runWorkspaceAction(this, [this, deviceName] {
        // A rejection names its device only; the first inverter of that name
        // still awaiting its review is the one refused.
        std::optional<Json> source;
        for (const Json& article : jsonAt(model_.catalog(), "products")) {
            // With two inverters of the same name, a released one listed first is passed over and
            // the one awaiting review is taken.
            if (textIs(jsonAt(article, "category"), "inverter") && textIs(jsonAt(article, "name"), deviceName) &&
                awaitsProductReview(article)) {
                // Copied into the optional, so the editor does not work on an article inside a
                // catalog that saving reloads.
                source = article;
                break;
            }
        }
        requireCondition(source.has_value(), kDeviceLeftCatalog);
        openOwnProductEditor(this, *model_.workspaceController(), *source, dialogRunner_);
    });
}

// The key is the canonical text of what the card displays: the electrical record and the roof's
// surfaces. An edit elsewhere in the project gives the same key and the card stays. When the
// selection is not current there is no key, and an existing card is removed.
void StringDesignScreen::refreshAdoptedCard(const Json& project) {
    std::optional<std::string> key;
    if (isElectricalSelectionCurrent(project)) {
        Json shown = Json::object();
        shown["electrical"] = jsonAt(project, "electrical");
        shown["surfaces"] = jsonAt(jsonAt(project, "roof"), "surfaces");
        key = canonicalJson(shown);
    }
    if (key == adoptedKey_) return;
    adoptedKey_ = key;
    if (adopted_) discardWidget(adopted_);
    // Emptied at once, because the function may return without building a new card and refresh()
    // tests this pointer.
    adopted_ = nullptr;
    if (!key) return;
    AdoptedCardActions actions;
    actions.openSystem = [this] {
        if (openSection_) openSection_(3);
    };
    actions.remove = [this] {
        runWorkspaceAction(this, [this] { removeAdoptedProposal(*model_.workspaceController()); });
    };
    adopted_ = buildAdoptedProposalCard(project, actions, this);
    adoptedHost_->addWidget(adopted_);
    ++adoptedBuilds_;
}

// The adopt button of a proposal tile arrives here through the callback handed to
// buildResultCards. The card of the adopted proposal is not built here but follows with the next
// refresh.
void StringDesignScreen::adopt(const Json& proposal, bool loadLimit) {
    runWorkspaceAction(this, [&] { state_->adoptProposal(proposal, loadLimit); });
}

// Compares generations instead of the results themselves. Refreshes with the same generation leave
// the cards untouched, so tiles the user has opened stay open.
void StringDesignScreen::refreshResultCards() {
    const std::uint64_t generation = state_->resultGeneration();
    if (shownGeneration_ == generation) return;
    shownGeneration_ = generation;
    if (results_) discardWidget(results_);
    results_ = nullptr;
    const std::optional<Json>& result = state_->lastResult();
    // After dropLastResult there is nothing to show: the old cards are already gone and the place
    // stays empty.
    if (!result) return;

    // The cards keep these callbacks, so they hold a guarded pointer to the page and do nothing
    // once it is gone.
    QPointer<StringDesignScreen> self(this);
    QWidget* container = buildResultCards(
        *result,
        [self](const Json& proposal, bool loadLimit) {
            if (self) self->adopt(proposal, loadLimit);
        },
        [self](const std::string& deviceName) {
            if (self) self->createOwnInverter(deviceName);
        },
        this);
    results_ = container;
    resultsHost_->addWidget(container);
    ++resultBuilds_;
}

}  // namespace vantero
