/*
 * Shows three studies, short circuit, protection selectivity and radial load flow, as collapsible
 * groups over one GridStudiesPanelState that holds the project, the results and the last error.
 * The widgets are built once in the constructor, and refresh() copies the state into them. Field
 * edits go through storeFromField, which puts a refusal at the field; buttons and choices go
 * through runAction or runSaying, which refresh afterwards and show the state's error. Storing can
 * hand the workspace a new project and end this panel, so code that runs after an action checks a
 * QPointer first.
 */
#include "parks/ui/electrical_studies_panel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/count_text.hpp"
#include "document/error_sentence.hpp"
#include "parks/station_fault_offer.hpp"
#include "parks/electrical_studies_texts.hpp"
#include "parks/ui/selectivity_chart_painter.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/outcome_view.hpp"
#include "shell/workspace_action.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// These two builders differ in the third member alone, which is true for number fields.
FieldSpec text(const char* key, const char* label) { return FieldSpec{key, label, false, std::nullopt, false}; }
FieldSpec number(const char* key, const char* label) { return FieldSpec{key, label, true, std::nullopt, false}; }

std::vector<FieldSpec> studiesFieldSpecs() { return {text("source", "Netz-/Trafoquelle und Spannungsbezug")}; }

// These are the keys runShortCircuitStudy reads from the fault record, so a key renamed here must
// be renamed there too. The record's cableId has no field; the cable combo sets it.
std::vector<FieldSpec> faultFieldSpecs() {
    return {number("voltage", "Spannung V"),
            number("gridKa", "Netzkurzschlussstrom kA auf dieser Ebene"),
            number("gridRx", "Netz R/X"),
            number("transformerKva", "Trafo kVA (0 ohne zusätzlichen Trafo)"),
            number("ukPercent", "Trafo uk %"),
            number("transformerLossKw", "Trafo Kurzschlussverluste kW"),
            number("voltageFactor", "Spannungsfaktor c")};
}

// The curves themselves, "downstream" and "upstream" of the same record, are not typed in but come
// through the two import buttons.
std::vector<FieldSpec> protectionFieldSpecs() {
    return {text("downstreamName", "Nachgeordnetes Gerät / Einstellung"),
            text("upstreamName", "Vorgeordnetes Gerät / Einstellung"),
            text("source", "Herstellerdokument, Stand und Kennlinienbezug"),
            number("minFaultA", "Minimaler Fehlerstrom A"),
            number("maxFaultA", "Maximaler Fehlerstrom A"),
            number("requiredRatio", "Gefordertes Zeitverhältnis (Planungsvorgabe)")};
}

std::vector<FieldSpec> networkFieldSpecs() {
    return {text("source", "Quelle, Gleichzeitigkeiten und Lastfall"), number("sourcePu", "Netzspannung p.u.")};
}

// Starts from the plain number field and sets just the decimals, so the other members stay the
// same for both overloads.
FieldSpec number(const char* key, const char* label, int decimals) {
    FieldSpec field = number(key, label);
    field.decimals = decimals;
    return field;
}

// Branches taken over from the park carry computed impedances and powers;
// they are shown as the study results write such figures.
std::vector<FieldSpec> branchColumns() {
    return {text("id", "Knoten-ID"),
            text("parent", "Elternknoten"),
            number("kv", "Nennspannung kV", 3),
            number("rOhm", "Serienwiderstand Ω", 4),
            number("xOhm", "Serienreaktanz Ω", 4),
            number("pKw", "Wirkleistung kW", 3),
            number("qKvar", "Blindleistung kvar", 3),
            text("source", "Quelle der Impedanz und Leistung")};
}

// A new branch hangs on the grid connection point. Voltage and impedances start as null, which
// marks them as not entered, while 0 for the powers is a usable value: a node without load or
// feed-in.
Json newBranch() {
    return Json::object({{"id", ""}, {"parent", "grid"}, {"kv", nullptr}, {"rOhm", nullptr}, {"xOhm", nullptr},
                         {"pKw", 0.0}, {"qKvar", 0.0}, {"source", ""}});
}

// Returns a reference into the argument or to the static empty object. A caller that passes part
// of a temporary must therefore copy the result in the same statement, as the handlers below do.
const Json& objectOrEmpty(const Json& value) {
    static const Json kEmpty = Json::object();
    return value.is_object() ? value : kEmpty;
}

// Anything but an array counts as 0 points, so a curve not yet imported reads like an empty one.
std::size_t pointCount(const Json& curve) { return curve.is_array() ? curve.size() : 0; }

// The key whose value differs between two field-list values.
std::string changedKey(const Json& before, const Json& after) {
    // Returns the first key of after that is new or has another value: {voltage 400, gridKa 10}
    // against {voltage 400, gridKa 12} gives "gridKa". A key found only in before is not reported,
    // and equal records give an empty key.
    for (const auto& [key, value] : after.items()) {
        if (!before.contains(key) || before[key] != value) return key;
    }
    return {};
}

QPushButton* button(const QString& label, QWidget* parent) {
    auto* b = new QPushButton(label, parent);
    return b;
}

// Without a result the box is hidden and keeps its old text. Otherwise it shows the line with the
// result's scope below it, and the text is set only when it differs.
void setHint(HintBox* box, const Json* result, const std::string& line) {
    box->setVisible(result != nullptr);
    if (!result) return;
    const Json& scope = jsonAt(*result, "scope");
    const QString shown = qt(line + "\n" + (scope.is_string() ? scope.get<std::string>() : std::string()));
    if (box->text() != shown) box->setText(shown);
}

}  // namespace

ElectricalStudiesPanel::ElectricalStudiesPanel(Json project, SaveJson saveJson, PickCurveFile pickCurveFile,
                                               OnStudies onStudies, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("electricalStudiesPanel"));
    GridStudiesCallbacks callbacks;
    callbacks.onStudies = std::move(onStudies);
    // The callbacks hold this guarded pointer instead of this, so once the panel is gone saving
    // and confirming answer false rather than reach into a deleted widget.
    QPointer<ElectricalStudiesPanel> self(this);
    callbacks.saveJson = [self, saveJson = std::move(saveJson)](const std::string& name, const Json& value) {
        return self && saveJson && saveJson(qt(name), value);
    };
    callbacks.pickCurveFile = std::move(pickCurveFile);
    callbacks.confirm = [self](const std::string& question) { return self && confirmLoss(self, qt(question)); };
    // A weak reference, because a shared one kept inside state_ would hold the flag alive and the
    // panel would count as shown for ever.
    std::weak_ptr<bool> alive = alive_;
    callbacks.shown = [alive] { return !alive.expired(); };
    state_ = std::make_unique<GridStudiesPanelState>(std::move(project), std::move(callbacks));

    // This snapshot serves for the first values only; the handlers read the state again when they
    // run. The const operator[] used on it below does not add missing keys, so the record has to
    // contain "fault", "protection" and "network".
    const Json studies = state_->readElectricalStudies();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget*> children;
    children.push_back(makeWrappedText(
        QStringLiteral("Quellenbasierte Studien für den konkreten Last- und Fehlerfall. Ergebnisse werden nach "
                       "Änderungen neu berechnet."),
        this));

    // Short circuit.
    auto* faultBox = new QWidget(this);
    auto* faultLayout = new QVBoxLayout(faultBox);
    faultLayout->setContentsMargins(0, 0, 0, 0);
    studiesSource_ = new FieldList(studies, studiesFieldSpecs(), [this](const Json& values) {
        // The source belongs to the whole studies record, not to one study. The full record is
        // therefore read, changed in this one key and stored again, which keeps the three studies
        // as they are.
        Json changed = state_->readElectricalStudies();
        const Json before = changed;
        changed["source"] = jsonAt(values, "source");
        storeFromField(studiesSource_, before, changed, [this, changed] { state_->storeElectricalStudies(changed); });
    }, faultBox);
    faultLayout->addWidget(studiesSource_);
    fault_ = new FieldList(objectOrEmpty(studies["fault"]), faultFieldSpecs(), [this](const Json& values) {
        const Json before = jsonAt(state_->readElectricalStudies(), "fault");
        storeFromField(fault_, before, values, [this, values] { state_->setElectricalStudy("fault", values); });
    }, faultBox);
    faultLayout->addWidget(fault_);
    // The transformer data of the park's stations, offered instead of typed again.
    offers_ = new QWidget(faultBox);
    offersLayout_ = new QVBoxLayout(offers_);
    offersLayout_->setContentsMargins(0, 0, 0, 0);
    faultLayout->addWidget(offers_);
    cable_ = new LabelledCombo(QStringLiteral("Serienleitung auf gleicher Spannungsebene"), faultBox);
    cable_->onChosen = [this](const QString& value) {
        runAction([this, value] {
            // Built on the stored record as it is at the time of the choice, so picking a cable
            // changes cableId and leaves the other fault data alone.
            Json fault = objectOrEmpty(jsonAt(state_->readElectricalStudies(), "fault"));
            fault["cableId"] = value.toStdString();
            state_->setElectricalStudy("fault", fault);
        });
    };
    faultLayout->addWidget(cable_);
    runFault_ = button(QStringLiteral("Kurzschlussstrom berechnen"), faultBox);
    // The run and import buttons use runSaying, since the error line at the foot of the panel can
    // be far from the button that was clicked.
    connect(runFault_, &QPushButton::clicked, this, [this] { runSaying([this] { state_->runElectricalStudy("fault"); }); });
    faultLayout->addWidget(runFault_, 0, Qt::AlignLeft);
    faultResult_ = new HintBox(QString(), faultBox);
    faultLayout->addWidget(faultResult_);
    // The order in groups_ is fault, protection, network, the same as on screen.
    groups_[0] = new CollapsibleGroup(QStringLiteral("studies.fault"), QStringLiteral("Dreipoliger Kurzschluss"),
                                      faultBox, false, this);
    children.push_back(groups_[0]);

    // Protection selectivity.
    auto* protectionBox = new QWidget(this);
    auto* protectionLayout = new QVBoxLayout(protectionBox);
    protectionLayout->setContentsMargins(0, 0, 0, 0);
    protection_ = new FieldList(objectOrEmpty(studies["protection"]), protectionFieldSpecs(), [this](const Json& values) {
        const Json before = jsonAt(state_->readElectricalStudies(), "protection");
        storeFromField(protection_, before, values,
                       [this, values] { state_->setElectricalStudy("protection", values); });
    }, protectionBox);
    protectionLayout->addWidget(protection_);
    protectionLayout->addWidget(makeSmallText(
        QStringLiteral("CSV-Kopf A;min_s;max_s · logarithmische Interpolation zwischen Herstellerstützpunkten. "
                       "Keine Extrapolation."),
        protectionBox));
    auto* curveRow = new QHBoxLayout();
    curveRow->setSpacing(12);
    // Created without a text; refresh() writes the label because it contains the number of points.
    downstream_ = new QPushButton(appIcon(AppIcon::Import), QString(), protectionBox);
    upstream_ = new QPushButton(appIcon(AppIcon::Import), QString(), protectionBox);
    connect(downstream_, &QPushButton::clicked, this,
            [this] { runSaying([this] { state_->importProtectionCurve("downstream"); }); });
    connect(upstream_, &QPushButton::clicked, this,
            [this] { runSaying([this] { state_->importProtectionCurve("upstream"); }); });
    curveRow->addWidget(downstream_);
    curveRow->addWidget(upstream_);
    curveRow->addStretch(1);
    protectionLayout->addLayout(curveRow);
    chart_ = new SelectivityChartView(protectionBox);
    protectionLayout->addWidget(chart_);
    runProtection_ = button(QStringLiteral("Zeitbänder vergleichen"), protectionBox);
    connect(runProtection_, &QPushButton::clicked, this,
            [this] { runSaying([this] { state_->runElectricalStudy("protection"); }); });
    protectionLayout->addWidget(runProtection_, 0, Qt::AlignLeft);
    protectionResult_ = new HintBox(QString(), protectionBox);
    protectionLayout->addWidget(protectionResult_);
    groups_[1] = new CollapsibleGroup(QStringLiteral("studies.protection"),
                                      QStringLiteral("Schutzkennlinien und Zeitselektivität"), protectionBox, false, this);
    children.push_back(groups_[1]);

    // Radial load flow.
    auto* networkBox = new QWidget(this);
    auto* networkLayout = new QVBoxLayout(networkBox);
    networkLayout->setContentsMargins(0, 0, 0, 0);
    networkLayout->addWidget(makeWrappedText(
        QStringLiteral("Knoten-ID und Elternknoten bilden das radiale Netz; der Elternknoten „grid“ ist der Netzanschlusspunkt. "
                       "P > 0 ist Verbrauch, P < 0 Einspeisung; Q > 0 induktiver Bezug. R/X beziehen sich auf die "
                       "empfangende Spannungsebene. Traforeaktanz und Lastfall anhand Hersteller-/Netzdaten "
                       "ergänzen."),
        networkBox));
    adopt_ = button(QStringLiteral("Netz aus Park und Leitungen übernehmen"), networkBox);
    connect(adopt_, &QPushButton::clicked, this, [this] { runAction([this] { adoptParkNetwork(); }); });
    networkLayout->addWidget(adopt_, 0, Qt::AlignLeft);
    network_ = new FieldList(objectOrEmpty(studies["network"]), networkFieldSpecs(), [this](const Json& values) {
        const Json before = jsonAt(state_->readElectricalStudies(), "network");
        storeFromField(network_, before, values, [this, values] { state_->setElectricalStudy("network", values); });
    }, networkBox);
    networkLayout->addWidget(network_);
    RepeatableEntryList::Config branchConfig;
    branchConfig.title = QStringLiteral("Netzzweig");
    // The nested access is evaluated only after "branches" has proved to be an array; any other
    // value starts an empty list.
    branchConfig.entries = jsonAt(objectOrEmpty(studies["network"]), "branches").is_array()
                               ? studies["network"]["branches"]
                               : Json::array();
    branchConfig.columns = branchColumns();
    branchConfig.newEntry = newBranch;
    branchConfig.maxEntries = 500;
    branchConfig.onChanged = [this](const Json& entries) {
        runAction([this, entries] {
            Json network = objectOrEmpty(jsonAt(state_->readElectricalStudies(), "network"));
            network["branches"] = entries;
            // A refusal is turned into the state's error here, so that the refresh at the end of
            // runAction shows it in the common error box.
            try {
                state_->setElectricalStudy("network", network);
            } catch (const std::exception& error) {
                state_->reportError(errorSentence(error));
            }
        });
    };
    branches_ = new RepeatableEntryList(branchConfig, networkBox);
    networkLayout->addWidget(branches_);
    runNetwork_ = button(QStringLiteral("Lastfluss berechnen"), networkBox);
    connect(runNetwork_, &QPushButton::clicked, this,
            [this] { runSaying([this] { state_->runElectricalStudy("network"); }); });
    networkLayout->addWidget(runNetwork_, 0, Qt::AlignLeft);
    networkResult_ = new HintBox(QString(), networkBox);
    networkLayout->addWidget(networkResult_);
    nodes_ = new QWidget(networkBox);
    nodesLayout_ = new QVBoxLayout(nodes_);
    nodesLayout_->setContentsMargins(0, 0, 0, 0);
    networkLayout->addWidget(nodes_);
    groups_[2] = new CollapsibleGroup(QStringLiteral("studies.network"), QStringLiteral("Radialer NS-/MS-Lastfluss"),
                                      networkBox, false, this);
    children.push_back(groups_[2]);

    // One box for all three studies; state_ holds a single error and refresh() shows or hides the
    // box with it.
    error_ = new HintBox(QString(), this);
    error_->setObjectName(QStringLiteral("studiesError"));
    children.push_back(error_);
    auto* exportRow = new QWidget(this);
    auto* exportLayout = new QHBoxLayout(exportRow);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    export_ = new QPushButton(appIcon(AppIcon::Save), QStringLiteral("Studie mit Eingaben und Ergebnissen exportieren"),
                              exportRow);
    connect(export_, &QPushButton::clicked, this,
            [this] { runAction([this] { state_->exportElectricalStudies(); }); });
    exportLayout->addWidget(export_);
    exportLayout->addStretch(1);
    children.push_back(exportRow);

    outer->addWidget(buildSectionCard(QStringLiteral("Schutz und Netzberechnung"), children, this));
    // Must stay last: refresh() writes to nearly all the widgets created above and picks up the
    // result boxes, node rows and labels that are still empty.
    refresh();
}

// Ends the flag before the members and the widget base are taken down, so the state's shown
// callback already answers false during that time.
ElectricalStudiesPanel::~ElectricalStudiesPanel() { alive_.reset(); }

// The state gets the new project first, then the existing widgets take over its values; nothing is
// rebuilt except lists whose content differs.
void ElectricalStudiesPanel::setProject(Json project) {
    state_->setProject(std::move(project));
    refresh();
}

// Runs an action and brings the panel in line with the state afterwards, whether the action
// succeeded or was refused. The action may end the panel, so neither refresh() nor error_ is
// touched before self has been checked.
void ElectricalStudiesPanel::runAction(const std::function<void()>& action) {
    QPointer<ElectricalStudiesPanel> self(this);
    runWorkspaceAction(this, action);
    if (!self) return;
    refresh();
    // The error line stands below all the studies.
    if (state_->error()) showInView(error_);
}

// Like runAction, with a message at once for a failure. The action is captured by reference, which
// holds only as long as runWorkspaceAction runs it before returning.
void ElectricalStudiesPanel::runSaying(const std::function<void()>& action) {
    runAction([this, &action] {
        const QPointer<ElectricalStudiesPanel> self(this);
        // state_->error() may still hold an earlier message, so the failure count decides: 2
        // before and 2 after says nothing, 2 before and 3 after shows the text.
        const int before = state_->failures();
        action();
        // A stored curve hands the workspace a new project, which may rebuild the page.
        if (self && state_->failures() != before && state_->error()) showSnackBar(this, qt(*state_->error()));
    });
}

// An empty count means the state refused to take the network over; otherwise it is the number of
// branches written, which the message repeats along with what the user still has to enter.
void ElectricalStudiesPanel::adoptParkNetwork() {
    const std::optional<std::size_t> count = state_->adoptParkNetworkModel();
    if (!count) {
        // The refusal names the line and where to enter it; shown where the user clicked.
        if (state_->error()) showSnackBar(this, qt(*state_->error()));
        return;
    }
    showSnackBar(this, qt("Netz aus Park und Leitungen übernommen: " + countText(*count, "Netzzweig", "Netzzweige") +
                          ". Serienreaktanz und Quelle der Trafozweige eintragen."));
}

// Computes the offers anew at the click, so the station's values are laid over the fault record as
// it is now and not as it was when the button was made. A station that no longer has an offer
// stores nothing. The loop walks its own copies, so storing does not disturb it.
void ElectricalStudiesPanel::adoptStationFaultData(const std::string& stationId) {
    const Json fault = jsonAt(state_->readElectricalStudies(), "fault");
    for (const StationFaultOffer& offer : stationFaultOffers(state_->project(), fault)) {
        if (offer.stationId == stationId) state_->setElectricalStudy("fault", offer.fault);
    }
}

void ElectricalStudiesPanel::refreshFaultOffers() {
    const std::vector<StationFaultOffer> offers =
        stationFaultOffers(state_->project(), jsonAt(state_->readElectricalStudies(), "fault"));
    QStringList labels;
    for (const StationFaultOffer& offer : offers) labels << qt(offer.label);
    // The labels alone decide about a rebuild. They depend on station data and not on the fault
    // record, and the buttons carry just the station id, so an edited fault record needs no new
    // buttons.
    if (labels == offerLabels_) return;
    offerLabels_ = labels;
    while (QLayoutItem* item = offersLayout_->takeAt(0)) {
        // This can run from the click of one of these very buttons, by way of runAction and
        // refresh(). The widget is therefore deleted later, once its signal has returned, while
        // the layout item belongs to the caller of takeAt() and goes at once.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const StationFaultOffer& offer : offers) {
        auto* take = new QPushButton(qt(offer.label), offers_);
        take->setObjectName(QStringLiteral("takeStationFaultData"));
        take->setFlat(true);
        // Copied because the offers end with this function while the click handler lives as long
        // as the button.
        const std::string id = offer.stationId;
        connect(take, &QPushButton::clicked, this, [this, id] { runAction([this, id] { adoptStationFaultData(id); }); });
        offersLayout_->addWidget(take, 0, Qt::AlignLeft);
    }
}

// Stores an edit and reports a refusal at the field that caused it, not in the common error box.
// The changed key is found before storing, from the two records passed in; with no difference
// there is no field to mark, but store still runs.
void ElectricalStudiesPanel::storeFromField(FieldList* list, const Json& before, const Json& after,
                                            const std::function<void()>& store) {
    const std::string key = changedKey(objectOrEmpty(before), objectOrEmpty(after));
    QPointer<ElectricalStudiesPanel> self(this);
    try {
        store();
        if (self && !key.empty()) list->setFieldError(key, QString());
    } catch (const std::exception& error) {
        // The stored value stays; the field keeps the typed text and says why.
        if (self && !key.empty()) list->setFieldError(key, qt(errorSentence(error)));
        // No refresh after a refusal, as it would put the stored value over the text the user has
        // just typed.
        return;
    }
    // A successful store can change results and offers as well, so the whole panel follows. The
    // list is a child of the panel, which is why checking self covers it too.
    if (self) refresh();
}

// A kind other than "fault" and "protection" gives the load flow button; resultBox() falls back in
// the same way.
QPushButton* ElectricalStudiesPanel::runButton(const std::string& kind) const {
    return kind == "fault" ? runFault_ : kind == "protection" ? runProtection_ : runNetwork_;
}

// A side other than "downstream" gives the upstream button.
QPushButton* ElectricalStudiesPanel::curveButton(const std::string& side) const {
    return side == "downstream" ? downstream_ : upstream_;
}

HintBox* ElectricalStudiesPanel::resultBox(const std::string& kind) const {
    return kind == "fault" ? faultResult_ : kind == "protection" ? protectionResult_ : networkResult_;
}

QStringList ElectricalStudiesPanel::nodeRows() const { return nodeTexts_; }

// Without a result, or without a node array in it, the list of texts is empty and rows from an
// earlier result are removed.
void ElectricalStudiesPanel::refreshNodeRows(const Json* result) {
    QStringList texts;
    if (result && jsonAt(*result, "nodes").is_array()) {
        for (const Json& node : (*result)["nodes"]) {
            const Json& id = jsonAt(node, "id");
            // Id and description are joined with a line break into one text, so a single
            // comparison of the lists notices a change in either.
            texts << qt(id.is_string() ? id.get<std::string>() : std::string()) + QLatin1Char('\n') +
                         qt(describeLoadFlowNode(node));
        }
    }
    if (texts == nodeTexts_) return;
    nodeTexts_ = texts;
    while (QLayoutItem* item = nodesLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const QString& row : nodeTexts_) {
        auto* box = new QWidget(nodes_);
        auto* rowLayout = new QVBoxLayout(box);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(0);
        // Splits at the first line break: "A\nb\nc" gives the title "A" here and "b\nc" for the
        // small text below.
        auto* title = new QLabel(row.section(QLatin1Char('\n'), 0, 0), box);
        // The id is free text typed by the user; as plain text, markup characters in it are shown
        // as they are.
        title->setTextFormat(Qt::PlainText);
        QFont font = title->font();
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        rowLayout->addWidget(title);
        rowLayout->addWidget(makeSmallText(row.section(QLatin1Char('\n'), 1), box));
        nodesLayout_->addWidget(box);
    }
}

void ElectricalStudiesPanel::refresh() {
    // Held as a local copy for the whole function, because fault, protection and network below are
    // references into it.
    const Json studies = state_->readElectricalStudies();
    const Json& project = state_->project();
    studiesSource_->setValues(objectOrEmpty(studies));
    const Json& fault = objectOrEmpty(jsonAt(studies, "fault"));
    fault_->setValues(fault);

    // The first entry has an empty value and stands for no cable, matching the empty cableId that
    // chosenCable accepts.
    LabelledCombo::Entries entries{{QString(), QStringLiteral("Ohne zusätzliche Leitung")}};
    bool chosenExists = false;
    const Json& cableId = jsonAt(fault, "cableId");
    const Json& cables = jsonAt(jsonAt(project, "electricalDesign"), "cables");
    if (cables.is_array()) {
        for (const Json& cable : cables) {
            const Json& id = jsonAt(cable, "id");
            // The id is what a choice stores, so a cable without a text id cannot be offered.
            if (!id.is_string()) continue;
            const Json& name = jsonAt(cable, "name");
            entries.emplace_back(qt(id.get<std::string>()), qt(name.is_string() ? name.get<std::string>() : std::string()));
            chosenExists = chosenExists || id == cableId;
        }
    }
    // The entries go in before setCurrentValue() below, so that the stored cable is already among
    // them when it is selected.
    cable_->setEntries(entries);
    refreshFaultOffers();
    // A deleted cable shows as no cable; the stored id stays until a choice.
    cable_->setCurrentValue(chosenExists ? qt(cableId.get<std::string>()) : QString());
    const Json* faultResult = state_->currentResult("fault");
    setHint(faultResult_, faultResult, faultResult ? describeShortCircuitResult(*faultResult) : std::string());

    const Json& protection = objectOrEmpty(jsonAt(studies, "protection"));
    protection_->setValues(protection);
    const std::size_t down = pointCount(jsonAt(protection, "downstream"));
    const std::size_t up = pointCount(jsonAt(protection, "upstream"));
    downstream_->setText(QString::fromStdString("Nachgeordnet: " + countText(down, "Punkt", "Punkte")));
    upstream_->setText(QString::fromStdString("Vorgeordnet: " + countText(up, "Punkt", "Punkte")));
    chart_->setVisible(down > 0 && up > 0);
    // Both counts above 0 prove that the two keys exist and are arrays, which the const operator[]
    // here needs.
    if (down > 0 && up > 0) chart_->setCurves(protection["downstream"], protection["upstream"]);
    const Json* protectionResult = state_->currentResult("protection");
    setHint(protectionResult_, protectionResult,
            protectionResult ? describeSelectivityResult(*protectionResult) : std::string());

    // Taking over the network is offered only when the flag is the JSON value true; a missing park
    // or another value hides the button.
    adopt_->setVisible(jsonAt(jsonAt(project, "groundPark"), "enabled") == Json(true));
    const Json& network = objectOrEmpty(jsonAt(studies, "network"));
    network_->setValues(network);
    const Json& branches = jsonAt(network, "branches");
    const Json shownBranches = branches.is_array() ? branches : Json::array();
    // Set only when they differ, so a refresh after the user's own edit does not replace rows that
    // already match the stored branches.
    if (branches_->entries() != shownBranches) branches_->setEntries(shownBranches);
    const Json* networkResult = state_->currentResult("network");
    setHint(networkResult_, networkResult, networkResult ? describeLoadFlowResult(*networkResult) : std::string());
    // Gets the same pointer as the box above, so the summary and the node rows appear and vanish
    // together.
    refreshNodeRows(networkResult);

    const std::optional<std::string>& error = state_->error();
    error_->setVisible(error.has_value());
    // The text is renewed only when it differs; without an error the hidden box simply keeps the
    // last one.
    if (error && error_->text() != qt(*error)) error_->setText(qt(*error));
    export_->setVisible(state_->exportAvailable());
}

}  // namespace vantero
