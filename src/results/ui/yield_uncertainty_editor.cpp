/*
 * Edits the uncertainty record of the project, which stays in the model: the controls only mirror
 * it. A change in a control goes through write, which reads the stored record, lets a small
 * function derive a new one and sets it as the project field; the confirmation box takes the
 * similar path of setConfirmed. If either throws, refresh puts the stored state back into the
 * controls. refresh also builds, replaces or removes the list of correlations, because its
 * drop-downs depend on the components.
 */
#include "results/ui/yield_uncertainty_editor.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "document/error_sentence.hpp"
#include "results/ui/analysis_field_specs.hpp"
#include "results/yield_uncertainty_edits.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/workspace_model.hpp"

namespace vantero {
namespace {

std::vector<FieldSpec> budgetFields() {
    return {
        choiceFieldSpec("basis", "Wetterbasis", FieldOptions{{"", "Bitte festlegen"},
                      {"longTerm", "Repräsentatives langjähriges Mittel / TMY"},
                      {"normalizedYear", "Einzeljahr mit belegter Normierung"}}),
        textFieldSpec("source", "Quelle und Zeitraum des langjährigen Mittelwerts"),
        numberFieldSpec("normalizationFactor", "Faktor Jahresertrag → langjähriges Mittel"),
        numberFieldSpec("years", "Mittelungsdauer (Jahre)"),
        numberFieldSpec("annualCorrelation", "Korrelation aufeinanderfolgender Jahre (−0,99…0,99)"),
        textFieldSpec("correlationSource", "Beleg für zeitliche Korrelation und Unabhängigkeitsannahmen"),
    };
}

std::vector<FieldSpec> componentColumns() {
    return {
        textFieldSpec("name", "Einfluss, z. B. Wetterstreuung oder Messkalibrierung"),
        choiceFieldSpec("kind", "Zeitlicher Charakter", FieldOptions{{"annual", "Jährlich wechselnde Streuung"}, {"persistent", "Dauerhafter unbekannter Fehler"}}),
        numberFieldSpec("sigmaPercent", "Standardabweichung (1σ), relativ in %"),
        textFieldSpec("source", "Quelle / Herleitung / Gültigkeitsbereich"),
    };
}

// Builds the columns for one state of the components, whose ids become the choices for both ends
// of a pair. A component without a text id can't be referred to and is left out.
std::vector<FieldSpec> correlationColumns(const Json& record) {
    FieldOptions choices;
    for (const Json& component : jsonAt(record, "components")) {
        const Json& id = jsonAt(component, "id");
        const Json& name = jsonAt(component, "name");
        if (!id.is_string()) continue;
        const std::string text = id.get<std::string>();
        // The id is shown too, so components with equal names can be told apart: name "Wetter"
        // with id "k1" gives "Wetter (k1)". Without a name only the part in brackets remains.
        choices.emplace_back(text, (name.is_string() ? name.get<std::string>() : "") + " (" + text + ")");
    }
    return {
        choiceFieldSpec("a", "Erster Einfluss", choices),
        choiceFieldSpec("b", "Zweiter Einfluss", choices),
        numberFieldSpec("rho", "Korrelation (−1…1)"),
        textFieldSpec("source", "Korrelationsquelle"),
    };
}

}  // namespace

YieldUncertaintyEditor::YieldUncertaintyEditor(WorkspaceModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("yieldUncertaintyEditor"));
    const Json record = readYieldUncertainty(model_.project());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeWrappedText(
        QStringLiteral("P50/P90 für Jahresenergie. Ein einzelnes Wetterjahr ist ohne belegte Normierung kein "
                       "langjähriger P50-Ausgangspunkt. Werte werden nicht automatisch aus allgemeinen "
                       "Branchenannahmen ergänzt."),
        this));
    enabled_ = new QCheckBox(QStringLiteral("Unsicherheitsrechnung verwenden"), this);
    layout->addWidget(enabled_);
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        // The state is captured by value, and the record comes in as an argument, so the change
        // starts from what is stored at that moment and not from the record read in the
        // constructor.
        write([on](const Json& project, const Json& r) { return yieldUncertaintyWithEnabled(project, r, on); });
    });
    fields_ = new FieldList(record, budgetFields(), [this](const Json& values) {
        // The second argument is unused: this change passes on the values of the field list
        // without the stored record.
        write([values](const Json& project, const Json&) { return yieldUncertaintyWithValues(project, values); });
    }, this);
    layout->addWidget(fields_);

    RepeatableEntryList::Config components;
    components.title = QStringLiteral("Unsicherheitskomponente");
    components.entries = jsonAt(record, "components");
    components.columns = componentColumns();
    components.newEntry = [] { return newUncertaintyComponent(); };
    components.onChanged = [this](const Json& list) {
        write([list](const Json& project, const Json& r) { return yieldUncertaintyWithComponents(project, r, list); });
    };
    // Tied to the limit of the correlation list in refresh, which is the number of pairs among 20
    // components.
    components.maxEntries = 20;
    components_ = new RepeatableEntryList(components, this);
    layout->addWidget(components_);
    layout->addWidget(makeSmallText(
        QStringLiteral("Nicht genannte Paare gelten als unkorreliert. Gemeinsame Ursachen nicht doppelt erfassen. "
                       "Korrelationen zwischen jährlichen und dauerhaften Einflüssen werden nicht angenommen."),
        this));
    // Keeps the place of the correlation list in the layout. The list itself comes and goes in
    // refresh, and without this holder a new one would be appended below the closing notes.
    correlationGroup_ = new QWidget(this);
    new QVBoxLayout(correlationGroup_);
    correlationGroup_->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(correlationGroup_);

    confirm_ = new QCheckBox(QStringLiteral("Wetterbasis, Budget und Abhängigkeiten fachlich geprüft"), this);
    layout->addWidget(confirm_);
    connect(confirm_, &QCheckBox::toggled, this, [this](bool on) { setConfirmed(on); });
    refusal_ = makeRefusalLineAfter(layout);
    layout->addWidget(makeSmallText(
        QStringLiteral("Normalverteilung des Jahresertrags, lineare Kovarianzfortpflanzung. Dauerhafte Unsicherheiten "
                       "bleiben erhalten; jährliche Streuung wird für den Mittelwert mit der belegten "
                       "AR(1)-Jahreskorrelation fortgepflanzt. Keine stündliche P90-Zeitreihe und keine "
                       "Ausfall-/Extremereignisprognose."),
        this));
    // Has to come last: it sets the check boxes and fills the correlation holder, so these must
    // exist by now.
    refresh();
}

QString YieldUncertaintyEditor::refusal() const { return shownRefusal(refusal_); }

void YieldUncertaintyEditor::refresh() {
    const Json record = readYieldUncertainty(model_.project());
    {
        // Without the blocker, setChecked would emit toggled and the handler would write the
        // record just read back into the project.
        const QSignalBlocker block(enabled_);
        enabled_->setChecked(jsonAt(record, "enabled") == Json(true));
    }
    {
        // Blocked for the same reason; here the signal would start setConfirmed.
        const QSignalBlocker block(confirm_);
        confirm_->setChecked(jsonAt(record, "confirmed") == Json(true));
    }
    fields_->setValues(record);
    components_->setEntries(jsonAt(record, "components"));
    // A correlation needs two different components, so with none or one there is no list.
    const bool pairs = jsonAt(record, "components").size() > 1;
    // The drop-downs name the components: a new list when they change.
    const QString names = QString::fromStdString(canonicalJson(jsonAt(record, "components")));
    if (!pairs && correlations_) {
        // Not deleted at once, since a refused write calls refresh from inside a callback of a
        // list, which must outlive that call.
        correlations_->deleteLater();
        correlations_ = nullptr;
    } else if (pairs && (!correlations_ || correlations_->property("components").toString() != names)) {
        // Reached when the list is missing or the components differ from those it was built for.
        // The whole entries are compared, so a changed deviation also leads to a new list, not
        // just a changed name.
        if (correlations_) correlations_->deleteLater();
        RepeatableEntryList::Config config;
        config.title = QStringLiteral("Korrelation zwischen zwei Einflüssen");
        config.entries = jsonAt(record, "correlations");
        config.columns = correlationColumns(record);
        // Reads the record when an entry is added, not when the list is built, so the new pair is
        // based on the components stored then.
        config.newEntry = [this] { return newUncertaintyCorrelation(readYieldUncertainty(model_.project())); };
        config.onChanged = [this](const Json& list) {
            write([list](const Json& project, const Json& r) {
                return yieldUncertaintyWithCorrelations(project, r, list);
            });
        };
        // 20 components form 20 · 19 / 2 = 190 different pairs. If the limit of the components
        // changes, this one has to follow.
        config.maxEntries = 190;
        correlations_ = new RepeatableEntryList(config, correlationGroup_);
        // Remembers which components the choices stand for; the next refresh compares against it.
        correlations_->setProperty("components", names);
        correlationGroup_->layout()->addWidget(correlations_);
    } else if (correlations_) {
        // Same components, so the choices still fit and the list is kept, with just its entries
        // updated.
        correlations_->setEntries(jsonAt(record, "correlations"));
    }
}

// The one path for changes other than the confirmation. The change function returns a complete new
// record or throws; as the model is set only afterwards, a refused change leaves the project as it
// was.
void YieldUncertaintyEditor::write(const std::function<Json(const Json& project, const Json& record)>& change) {
    try {
        const Json& project = model_.project();
        Json changed = change(project, readYieldUncertainty(project));
        // Reached only when the change was accepted, so an earlier refusal disappears now and not
        // while the input is still being judged.
        showRefusal(refusal_, QString());
        model_.setProjectField("yieldUncertainty", changed);
    } catch (...) {
        showRefusal(refusal_, QString::fromStdString(errorSentence(std::current_exception())));
        refresh();  // the controls show the stored record again
    }
}

// Kept apart from write: a failure is reported in the snack bar and leaves the refusal line of the
// last change alone. The refresh then sets the box back to the stored state, as the user's click
// has already flipped it.
void YieldUncertaintyEditor::setConfirmed(bool confirmed) {
    try {
        const Json& project = model_.project();
        Json changed = yieldUncertaintyConfirmed(project, readYieldUncertainty(project), confirmed);
        model_.setProjectField("yieldUncertainty", changed);
    } catch (const std::exception& error) {
        showErrorSnackBar(this, error);
        refresh();
    }
}

}  // namespace vantero
