/*
 * Shows the weather basis of the project's location and offers the actions that load, import,
 * export or remove it. A click goes through act, which refuses work without a state or while one
 * is running, and ends in state_, in a save dialog or in one of the functions that edit the
 * project directly. refresh then derives the texts, visibility and enabled buttons anew from the
 * project and state_. The constructor builds all widgets before its own call of refresh, which
 * uses them without null checks.
 */
#include "geodata/ui/weather_data_panel.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "geodata/weather_adoption.hpp"
#include "geodata/weather_cache_client.hpp"
#include "geodata/weather_panel_state.hpp"
#include "geodata/weather_panel_texts.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QLabel* wrappedText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps Qt from reading markup into strings that come from project data, such as a
    // source description.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* button(const QString& text, QWidget* parent) {
    return new QPushButton(buttonText(text), parent);
}

// The light filled button of a secondary main action.
void makeTonal(QPushButton* b) {
    // The disabled rule is needed because the fixed colours of the first rule would otherwise also
    // apply to a disabled button.
    b->setStyleSheet(QStringLiteral("QPushButton { background: #dce8fb; color: #1d4f91; border: none; border-radius: 6px;"
                                    " padding: 6px 14px; font-weight: 600; }"
                                    "QPushButton:disabled { background: #eceff3; color: #9aa0a8; }"));
}

// A year as the fields store it: the whole part, 0 for an empty or unreadable text.
int wholeYear(const Json& value) {
    // The bound keeps the cast within the range of int. 2014.7 becomes 2014, while NaN, infinity
    // and 1e9 become 0.
    const double v = readNumber(value);
    return std::isfinite(v) && std::abs(v) < 1e9 ? static_cast<int>(std::trunc(v)) : 0;
}

// Hands out a reference into the project and not a copy, so callers look it up again for each use
// instead of storing it.
const Json& locationOf(FormHost& host) { return jsonAt(host.project(), "location"); }

}  // namespace

WeatherDataPanel::WeatherDataPanel(FormHost& host, const QString& identity, QWidget* parent)
    : FormCard(QStringLiteral("Wetter & Einstrahlung am Standort"), parent),
      host_(host),
      identity_(identity),
      files_(QPointer<QWidget>(this)) {
    // createWeatherCacheClient throws without an active company, so the state is made only when
    // there is one. Otherwise state_ stays null and the panel shows its texts with all actions
    // disabled. files_ is declared before state_ in the class, so it is built earlier and
    // destroyed later.
    if (WorkspaceController* controller = host_.workspaceController(); controller && controller->company()) {
        state_ = std::make_unique<WeatherDataPanelState>(*controller, files_, createWeatherCacheClient(*controller));
        // The callback runs refresh, which uses widgets created further down, so the state must
        // not report a change before the constructor is done.
        state_->setOnChange([this] { refresh(); });
    }

    current_ = wrappedText(QString(), this);
    current_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    body()->addWidget(current_);
    basis_ = wrappedText(QString(), this);
    body()->addWidget(basis_);

    auto* actions = new QWidget(this);
    auto* flow = new FlowLayout(actions, 8);
    fetch_ = button(QString(), actions);
    fetch_->setProperty("primary", true);
    fetch_->setIcon(appIcon(AppIcon::CloudDownload, Qt::white));
    cache_ = button(QStringLiteral("Lokalen Wetterbestand laden"), actions);
    import_ = button(QStringLiteral("Wetterdatei importieren"), actions);
    export_ = button(QStringLiteral("Wetterdatei exportieren"), actions);
    reference_ = button(QStringLiteral("Hinterlegte Monatswerte verwenden"), actions);
    reference_->setFlat(true);
    for (QPushButton* b : {fetch_, cache_, import_, export_, reference_}) flow->addWidget(b);
    body()->addWidget(actions);
    // The inner lambda may use state_ unchecked because act returns early when it is null. The
    // word passed on selects where the data comes from: "online", "cache" or "file".
    connect(fetch_, &QPushButton::clicked, this, [this] { act([this] { state_->loadTypicalYear("online"); }); });
    connect(cache_, &QPushButton::clicked, this, [this] { act([this] { state_->loadTypicalYear("cache"); }); });
    connect(import_, &QPushButton::clicked, this, [this] { act([this] { state_->loadTypicalYear("file"); }); });
    // The location is looked up at the click, so the export holds the weather the project has at
    // that moment and not the one from the building of the panel.
    connect(export_, &QPushButton::clicked, this, [this] {
        act([this] { saveJsonWithDialog(this, QStringLiteral("Vantero-Wetterdaten.json"), locationOf(host_)["weather"]); });
    });
    // This edits the project without state_, yet still goes through act: a state exists only if
    // there was a controller at construction, and a running load blocks the change.
    connect(reference_, &QPushButton::clicked, this,
            [this] { act([this] { useReferenceMonthlyValues(*host_.workspaceController()); }); });

    buildYearsSection();

    progress_ = new QProgressBar(this);
    // Equal limits of 0 make Qt show a moving busy bar without a percentage, as no share of the
    // work is passed to it here.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    body()->addWidget(progress_);
    message_ = new HintBox(QString(), this);
    body()->addWidget(message_);
    body()->addWidget(makeSmallText(
        QStringLiteral("Temperatur und Wind werden bei aktiviertem Modulmodell je Fläche verwendet. Nahe Hindernisse "
                       "und Modulreihen werden separat im Flächenplaner beschrieben. Das Basisjahr steuert die "
                       "Hauptrechnung; Mehrjahreswetter ergänzt die historische Ertragsbandbreite."),
        this));
    // Must come last, since it fills every label created empty above and sets the first visibility
    // of buttons, progress bar and message.
    refresh();
}

// Defined here because the unique_ptr needs the complete WeatherDataPanelState to delete it, and
// the header only declares that class.
WeatherDataPanel::~WeatherDataPanel() = default;

void WeatherDataPanel::buildYearsSection() {
    // Has no parent at first; it is handed to the CollapsibleGroup at the end of this method.
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    yearsSubtitle_ = makeSmallText(QString(), content);
    box->addWidget(yearsSubtitle_);
    box->addWidget(wrappedText(
        QStringLiteral("PVGIS-SARAH3, horizontale Strahlungskomponenten, Temperatur und Wind. Der Abruf übermittelt "
                       "Standort und Zeitraum an EU JRC. Mindestens zehn Jahre sind für die Streuung sinnvoll. "
                       "Verfügbare Jahre hängen von der Datenbank ab; voreingestellt ist 2014–2023."),
        content));

    auto* fields = new QWidget(content);
    auto* fieldFlow = new FlowLayout(fields, 12);
    firstYear_ = new GermanNumberField(GermanNumberField::Config{}, fields);
    lastYear_ = new GermanNumberField(GermanNumberField::Config{}, fields);
    for (GermanNumberField* field : {firstYear_, lastYear_}) {
        field->setFixedWidth(180);
        fieldFlow->addWidget(field);
    }
    // Builds the setter for one of the two year fields. Input is dropped without a state or during
    // a load, so the years cannot change under a running request. Afterwards both fields are
    // configured again from the state, which makes them show what was really stored.
    auto store = [this](bool first) {
        return [this, first](int year) {
            if (!state_ || state_->busy()) return;
            if (first) {
                state_->setFirstYear(year);
            } else {
                state_->setLastYear(year);
            }
            configureYearFields();
        };
    };
    for (GermanNumberField* field : {firstYear_, lastYear_}) {
        const auto set = store(field == firstYear_);
        field->onChanged = [set](const Json& value) { set(wholeYear(value)); };
        // Unreadable input stores 0 instead of leaving the previous year in force behind a wrong
        // text. A 0 cannot pass the range check of fetchWeatherYears, which wants a first year
        // from 1980 on and a last year above it.
        field->onInvalid = [set] { set(0); };
    }
    box->addWidget(fields);

    auto* actions = new QWidget(content);
    auto* flow = new FlowLayout(actions, 8);
    yearsFetch_ = button(QStringLiteral("Historische Jahre abrufen"), actions);
    makeTonal(yearsFetch_);
    yearsCache_ = button(QStringLiteral("Jahre aus lokalem Bestand"), actions);
    yearsImport_ = button(QStringLiteral("Mehrjahresdatei importieren"), actions);
    yearsExport_ = button(QStringLiteral("Mehrjahresdaten exportieren"), actions);
    yearsRemove_ = button(QStringLiteral("Mehrjahresvergleich entfernen"), actions);
    yearsRemove_->setFlat(true);
    for (QPushButton* b : {yearsFetch_, yearsCache_, yearsImport_, yearsExport_, yearsRemove_}) flow->addWidget(b);
    box->addWidget(actions);
    connect(yearsFetch_, &QPushButton::clicked, this, [this] { act([this] { state_->loadWeatherYears("online"); }); });
    connect(yearsCache_, &QPushButton::clicked, this, [this] { act([this] { state_->loadWeatherYears("cache"); }); });
    connect(yearsImport_, &QPushButton::clicked, this, [this] { act([this] { state_->loadWeatherYears("file"); }); });
    // Exports the multi-year set exactly as the project holds it; the button is visible only while
    // that set is present.
    connect(yearsExport_, &QPushButton::clicked, this, [this] {
        act([this] {
            saveJsonWithDialog(this, QStringLiteral("Vantero-Mehrjahreswetter.json"), locationOf(host_)["weatherYears"]);
        });
    });
    connect(yearsRemove_, &QPushButton::clicked, this,
            [this] { act([this] { removeWeatherYears(*host_.workspaceController()); }); });

    yearsSource_ = wrappedText(QString(), content);
    box->addWidget(yearsSource_);
    yearLines_ = wrappedText(QString(), content);
    box->addWidget(yearLines_);
    box->addWidget(makeSmallText(QString::fromUtf8(kWeatherNormalization), content));
    box->addWidget(makeSmallText(
        QStringLiteral("Historische Wetterstreuung bei unveränderter Anlage, Last und Betriebsführung. Keine Prognose "
                       "und kein bankfähiger P50/P90-Nachweis. Modell-, Mess-, Ausfall- und "
                       "Klimatrendunsicherheit sind nicht enthalten. Die Quantile beschreiben nur die geladenen Jahre."),
        content));
    yearsGroup_ = new CollapsibleGroup(QStringLiteral("weather-years"),
                                       QStringLiteral("Mehrjahreswetter und Ertragsbandbreiten"), content, false, this);
    body()->addWidget(yearsGroup_);
}

void WeatherDataPanel::act(const std::function<void()>& action) {
    if (!state_ || state_->busy()) return;
    // The action can lead to the form being rebuilt and this panel being deleted. The QPointer
    // turns null in that case, so no member may be touched after the action without asking it
    // first.
    QPointer<WeatherDataPanel> self(this);
    runFormAction(host_, this, action);
    // The form refreshes on the project's change too; a panel on its own
    // shows the outcome as well.
    if (self) refresh();
}

// Pushes the years of the state into both fields and locks them while a load runs. Without a state
// they show 2014 and 2023, the preset the section's text names. One config object serves both
// fields, so label, value and identity must each be replaced before the second configure call.
void WeatherDataPanel::configureYearFields() {
    const bool idle = state_ && !state_->busy();
    const int first = state_ ? state_->firstYear() : 2014;
    const int last = state_ ? state_->lastYear() : 2023;
    GermanNumberField::Config config;
    config.numberMode = true;
    config.enabled = idle;
    config.label = QStringLiteral("Erstes Jahr");
    config.value = first;
    // The panel's identity is part of the field's identity, so the year fields of panels with
    // different identities stay distinct.
    config.identity = identity_ + QStringLiteral(":firstYear");
    firstYear_->configure(config);
    config.label = QStringLiteral("Letztes Jahr");
    config.value = last;
    config.identity = identity_ + QStringLiteral(":lastYear");
    lastYear_->configure(config);
}

void WeatherDataPanel::refresh() {
    const Json& location = locationOf(host_);
    const bool hasWeather = isPresent(location, "weather");
    const bool hasYears = isPresent(location, "weatherYears");
    // A missing state counts as busy here, which disables every button. The progress bar below
    // asks the state itself and so stays hidden in that case.
    const bool busy = !state_ || state_->busy();

    current_->setText(qt(weatherCurrentLine(location)));
    basis_->setText(qt(weatherBasisText(location)));
    fetch_->setText(hasWeather ? QStringLiteral("Neu von PVGIS abrufen") : QStringLiteral("PVGIS-Stundenwerte abrufen"));
    // Export and the way back to monthly values make sense only with hourly weather in the
    // project, so both buttons vanish without it.
    export_->setVisible(hasWeather);
    reference_->setVisible(hasWeather);
    yearsSubtitle_->setText(qt(weatherYearsSubtitle(location)));
    yearsExport_->setVisible(hasYears);
    yearsRemove_->setVisible(hasYears);
    yearsSource_->setVisible(hasYears);
    yearLines_->setVisible(hasYears);
    // Without a multi-year set both labels are hidden above and may keep their old text; it is
    // replaced before they can show again.
    if (hasYears) {
        yearsSource_->setText(qt(weatherYearsSourceLine(location)));
        QStringList lines;
        for (const std::string& line : weatherYearLines(location)) lines << qt(line);
        yearLines_->setText(lines.join(QLatin1Char('\n')));
    }
    for (QPushButton* b : {fetch_, cache_, import_, export_, reference_, yearsFetch_, yearsCache_, yearsImport_,
                           yearsExport_, yearsRemove_}) {
        b->setEnabled(!busy);
    }
    // The year fields follow the same busy state as the buttons, so they are configured in each
    // refresh.
    configureYearFields();
    progress_->setVisible(state_ && state_->busy());
    const std::string message = state_ ? state_->message() : std::string();
    message_->setText(qt(message));
    message_->setVisible(!message.empty());
}

}  // namespace vantero
