/*
 * Builds one of two input pages as a column of cards: the project part with customer, site and
 * author, or the plant part with connection, surfaces, consumption, storage, costs and scenarios.
 * The widgets are made once in the constructor; refresh() then brings them in line with the
 * project, shows or hides cards by the kind of plant and rewrites the hints. Fields and cards read
 * and write through a form host, which the page either owns or borrows. The vectors of sections,
 * flows and cards drive the refresh, and the order of the flows carries meaning in the plant part.
 */
#include "shell/project_input_form.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "consumption/measured_load_profile.hpp"
#include "consumption/ui/ggv_form.hpp"
#include "consumption/ui/load_profile_import_dialog.hpp"
#include "consumption/ui/operating_rules_editor.hpp"
#include "consumption/ui/storage_comparison_action.hpp"
#include "consumption/ui/timeline_editor.hpp"
#include "design/ui/electrician_plan_scope_toggle.hpp"
#include "document/base64.hpp"
#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "document/planning_predicates.hpp"
#include "document/schema_version.hpp"
#include "engine/energy/ground_park.hpp"
#include "engine/electrical/ui/pv_response_section.hpp"
#include "engine/electrical/ui/surface_pv_response_editor.hpp"
#include "engine/electrical/yield_settings.hpp"
#include "forms/cost_texts.hpp"
#include "geodata/reference_irradiation.hpp"
#include "geodata/ui/weather_data_panel.hpp"
#include "parks/ui/ground_park_infrastructure_card.hpp"
#include "parks/ui/ground_site_evidence_section.hpp"
#include "shell/battery_section.hpp"
#include "shell/company_profile_editor.hpp"
#include "shell/cost_sections.hpp"
#include "shell/feedback.hpp"
#include "shell/form_fields.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "shell/section_anchor.hpp"
#include "shell/surface_editor.hpp"
#include "shell/keyed_rows.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Counts nothing but a JSON true. A missing value, the number 1 or the text "true" reads as
// switched off.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
bool isTrueAt(const Json& project, std::string_view path) { return isTrue(readValueAtPath(project, path)); }

QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps Qt from reading markup into a text that happens to contain angle brackets.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Picks the definitions whose path starts with prefix and keeps their order. A path shorter than
// the prefix is no problem, since substr cuts at its end and the comparison then fails. The
// prefixes carry their dot, so "location." takes "location.lat" but not "locationNote".
std::vector<FormFieldDefinition> definitionsWithPrefix(const std::vector<FormFieldDefinition>& list,
                                                       std::string_view prefix) {
    std::vector<FormFieldDefinition> selected;
    for (const auto& d : list) {
        if (std::string_view(d.path).substr(0, prefix.size()) == prefix) selected.push_back(d);
    }
    return selected;
}

constexpr const char* kPhaseNote =
    "Phasensaldierender Zähler: Gleichzeitige Erzeugung und Verbrauch werden über alle drei Phasen verrechnet. Bei "
    "gleicher AC-Leistung, gleichen Kosten und Verlusten ist die Wirtschaftlichkeit ein- und dreiphasig gleich.";
constexpr const char* kBalconyStart =
    "Balkon-Startwerte: einphasig, 0,8 kW AC und unvergütete Überschusseinspeisung. Modulleistung, Ausrichtung und "
    "Neigung Ihrer tatsächlichen Flächen sowie Kosten eingeben. Die maximale Geräte-Scheinleistung und Anschlussart "
    "separat prüfen.";
constexpr const char* kGgvHint =
    "Für GGV gilt der Gebäudeverbrauch oder die Summe der teilnehmenden Einzelzähler einschließlich separat "
    "erfasster Wallboxen. Wärmepumpe und Allgemeinstrom im Grundverbrauch berücksichtigen. Die ursprünglichen "
    "Einzelhauswerte bleiben gespeichert.";
constexpr const char* kAcBattery =
    "AC-Speicher lädt aus der bereits durch den PV-Wechselrichter begrenzten Erzeugung. Sein eigener Wechselrichter "
    "wird über die Speicherleistung begrenzt.";
constexpr const char* kPhaseComparisonHint =
    "Beide Varianten verwenden dieselben Flächen, Verbraucher, Speicher und laufenden Kosten. Geben Sie die jeweilige "
    "gesamte AC-Leistung und PV-Investition (einschließlich Wechselrichter und Montage, ohne Speicher und sonstige "
    "Kosten) ein. Gleiche Werte zeigen den reinen Phasenvergleich. Schieflast, Geräteeignung und Netzanschluss "
    "bleiben separat zu prüfen.";
constexpr const char* kCsvNote =
    "CSV: Zeitstempel;kWh oder Zeitstempel;kW (Intervallbeginn, z. B. 2025-01-01T00:00). Vollständiges Kalenderjahr "
    "in lokaler Uhrzeit, 60- oder 15-Minuten-Intervalle. Zeitumstellung vorher auf eindeutige lokale Intervalle "
    "aufbereiten. Keine Lücken oder doppelten Zeiten. Werte sind der gesamte Verbrauch, nicht der Netzbezug nach PV. "
    "Der 29. Februar wird für das 365-Tage-Modell ausgelassen.";

// A missing key or a value of another type gives an empty text, so callers can treat both as not
// entered.
std::string textAt(const Json& object, const char* key) {
    const Json& value = jsonAt(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

// The reference place the project's location was set to, while its
// coordinates are still that place's: its index in cities, else -1.
int chosenReferencePlace(const Json& project, const Json& cities) {
    const Json& location = jsonAt(project, "location");
    const Json& lat = jsonAt(location, "lat");
    const Json& lon = jsonAt(location, "lon");
    // Without both coordinates no place can be confirmed; the -1 leaves the box without a
    // selection.
    if (!cities.is_array() || !lat.is_number() || !lon.is_number()) return -1;
    const std::string name = textAt(location, "city");
    for (std::size_t k = 0; k < cities.size(); ++k) {
        const Json& city = cities[k];
        if (textAt(city, "name") != name) continue;
        // The first place of that name is the one a choice takes.
        const bool same = readNumber(jsonAt(city, "lat")) == readNumber(lat) &&
                          readNumber(jsonAt(city, "lon")) == readNumber(lon);
        // The name alone is not enough. With a place listed at latitude 48.1 and the project's
        // latitude since edited to 48.2, this gives -1 and the box no longer claims the place.
        return same ? static_cast<int>(k) : -1;
    }
    return -1;
}

}  // namespace

// Makes its own host for the model. host_ refers to what ownedHost_ holds, so ownedHost_ has to be
// declared before it, as members are initialised in the order of their declaration. Unlike the
// constructor for a borrowed host, this one registers no listener.
ProjectInputForm::ProjectInputForm(WorkspaceModel& model, bool projectPart, std::function<void()> openPlanner,
                                   QWidget* parent)
    : WorkspacePage(parent),
      ownedHost_(std::make_unique<ModelFormHost>(model)),
      host_(*ownedHost_),
      projectPart_(projectPart),
      openPlanner_(std::move(openPlanner)) {
    // Keeps a reference to the model, which therefore has to outlive the page.
    openCompanyProfile_ = [this, &model]() { showCompanyProfileEditor(this, model); };
    build();
    refresh();
}

ProjectInputForm::ProjectInputForm(FormHost& host, bool projectPart, std::function<void()> openPlanner,
                                   QWidget* parent)
    : WorkspacePage(parent), host_(host), projectPart_(projectPart), openPlanner_(std::move(openPlanner)) {
    build();
    // The host is borrowed and may notify while the page is going away; the guarded pointer turns
    // such a call into nothing.
    const QPointer<ProjectInputForm> self(this);
    listener_ = host_.addListener([self] {
        if (self) self->refresh();
    });
    refresh();
}

ProjectInputForm::~ProjectInputForm() {
    // Zero means that no listener was registered. A borrowed host lives on after the page, so it
    // must not keep a callback for it.
    if (listener_ != 0) host_.removeListener(listener_);
    // Its fields hold the storage card's view host: they go before it.
    delete economics_;
}

void ProjectInputForm::build() {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(16);
    if (projectPart_) {
        buildProjectPart();
    } else {
        buildPlantPart();
    }
    // The stretch comes last and takes the spare height, so the cards keep to the top instead of
    // spreading over the page.
    column_->addStretch();
}

void ProjectInputForm::addCard(QWidget* card) { column_->addWidget(card); }

// Builds the customer and site cards. Texts that depend on the project, such as the caption of the
// address button, the location hint and the company lines, stay empty here and are filled by
// refreshProjectPart().
void ProjectInputForm::buildProjectPart() {
    auto* meta = new DefinitionSection(host_, QStringLiteral("meta."), QStringLiteral("Kunde & Projekt"), this);
    sections_.push_back(meta);
    addCard(meta);

    typeCard_ = new FormCard(QStringLiteral("Anlagenart"), this);
    auto* typeFlow = new DefinitionFieldFlow(host_, typeCard_);
    if (const auto d = findFormFieldDefinition(host_.fieldDefinitions(), "system.installationType")) {
        typeFlow->setDefinitions({*d});
    }
    flows_.push_back(typeFlow);
    typeCard_->body()->addWidget(typeFlow);
    typeCard_->body()->addWidget(wrapped(QStringLiteral("Die Anlagenart wird vor dem Erfassen der Flächen gewählt."),
                                         typeCard_));
    addCard(typeCard_);

    // Made for every project and shown only for ground projects, so a change of the plant type
    // needs no new widgets.
    groundSite_ = new GroundSiteEvidenceSection(host_, this);
    hostCards_.push_back(groundSite_);
    addCard(groundSite_);

    auto* scope = new FormCard(QStringLiteral("Optionale Planungsposten"), this);
    planScope_ = new ElectricianPlanScopeToggle(host_, scope);
    scope->body()->addWidget(planScope_);
    addCard(scope);

    auto* location = new FormCard(QStringLiteral("Standort"), this);
    setJumpPath(location, QStringLiteral("location"));
    openAddress_ = new QPushButton(location);
    openAddress_->setIcon(appIcon(AppIcon::Location));
    connect(openAddress_, &QPushButton::clicked, this, [this] {
        // The button stays usable without a planner function and then does nothing.
        if (openPlanner_) runFormAction(host_, this, openPlanner_);
    });
    location->body()->addWidget(openAddress_, 0, Qt::AlignLeft);
    locationHint_ = new HintBox(QString(), location);
    location->body()->addWidget(locationHint_);
    auto* placeCaption = new QLabel(QStringLiteral("Referenzort"), location);
    places_ = new QComboBox(location);
    places_->setFixedWidth(330);
    places_->setPlaceholderText(QStringLiteral("Referenzort"));
    const Json& cities = jsonAt(host_.referenceData(), "cities");
    if (cities.is_array()) {
        for (const auto& city : cities) places_->addItem(qt(textAt(city, "name")));
    }
    // Shows the placeholder until refreshProjectPart() has checked whether the project still
    // stands at one of the places.
    places_->setCurrentIndex(-1);
    // Qt sends activated for a user's choice only. With currentIndexChanged, setting the box
    // during a refresh would write the place back into the project.
    connect(places_, qOverload<int>(&QComboBox::activated), this, &ProjectInputForm::chooseReferencePlace);
    location->body()->addWidget(placeCaption);
    location->body()->addWidget(places_);
    auto* locationFlow = new DefinitionFieldFlow(host_, location);
    locationFlow->setDefinitions(definitionsWithPrefix(host_.fieldDefinitions(), "location."));
    flows_.push_back(locationFlow);
    location->body()->addWidget(locationFlow);
    addCard(location);

    // The panel itself is not made here: it belongs to one project and is added to weatherBox_ by
    // refreshProjectPart().
    auto* weatherContent = new QWidget;
    weatherBox_ = new QVBoxLayout(weatherContent);
    weatherBox_->setContentsMargins(0, 0, 0, 0);
    weatherBox_->addWidget(makeSmallText(QStringLiteral("Optional · standortbezogene Stundenwerte"), weatherContent));
    auto* weatherCard = new FormCard(QStringLiteral("Wetterdaten verfeinern"), this);
    weatherGroup_ = new CollapsibleGroup(QStringLiteral("weather"), QStringLiteral("Wetterdaten verfeinern"),
                                         weatherContent, false, weatherCard);
    setJumpPath(weatherGroup_, QStringLiteral("location.weather"));
    weatherCard->body()->addWidget(weatherGroup_);
    addCard(weatherCard);

    auto* author = new FormCard(QStringLiteral("Berichtsersteller"), this);
    auto* row = new QHBoxLayout;
    logo_ = new QLabel(author);
    logo_->setFixedSize(128, 64);
    logo_->setAlignment(Qt::AlignCenter);
    company_ = new QLabel(author);
    company_->setTextFormat(Qt::PlainText);
    row->addWidget(logo_);
    row->addWidget(company_, 1);
    author->body()->addLayout(row);
    auto* edit = new QPushButton(buttonText(QStringLiteral("Firmendaten & Logo bearbeiten")), author);
    edit->setIcon(appIcon(AppIcon::Edit));
    connect(edit, &QPushButton::clicked, this, [this] {
        // Set in this code only by the constructor that takes a model; on a borrowed host the
        // button does nothing unless the function is supplied otherwise.
        if (openCompanyProfile_) runFormAction(host_, this, openCompanyProfile_);
    });
    author->body()->addWidget(edit, 0, Qt::AlignLeft);
    addCard(author);
}

// Builds the plant cards in their order on the page. Nearly every card is made whatever the plant
// is; refreshPlantPart() decides which of them show.
void ProjectInputForm::buildPlantPart() {
    auto* connection = new FormCard(QStringLiteral("Anschluss & Anlagenart"), this);
    auto* connectionFlow = new DefinitionFieldFlow(host_, connection);
    connectionFlow->setObjectName(QStringLiteral("connectionFields"));
    // Has to be the first entry of flows_. refreshPlantPart() takes the front as the connection
    // fields and gives every later entry the scenario of its index less one.
    flows_.push_back(connectionFlow);
    connection->body()->addWidget(connectionFlow);
    phaseNote_ = wrapped(QString::fromUtf8(kPhaseNote), connection);
    connection->body()->addWidget(phaseNote_);
    // A container for the balcony notes alone: refreshHints() counts the hint boxes that are its
    // direct children and matches them to the texts by position.
    balconyHints_ = new QWidget(connection);
    balconyHints_->setLayout(new QVBoxLayout);
    balconyHints_->layout()->setContentsMargins(0, 0, 0, 0);
    connection->body()->addWidget(balconyHints_);
    addCard(connection);

    // Starts empty; refreshModuleTiles() adds one tile for each surface.
    moduleCard_ = new FormCard(QStringLiteral("Modulparameter je Fläche"), this);
    addCard(moduleCard_);

    surfaceCard_ = new FormCard(QString(), this);
    // Two views of the same surfaces share this card. The editor shows while the surfaces are
    // entered by hand, the list once they come from the planner, and the card's title follows in
    // refreshPlantPart().
    surfaceEditor_ = new SurfaceEditor(host_, surfaceCard_);
    surfaceList_ = new SurfaceList(host_, openPlanner_, surfaceCard_);
    surfaceCard_->body()->addWidget(surfaceEditor_);
    surfaceCard_->body()->addWidget(surfaceList_);
    addCard(surfaceCard_);

    auto* system = new DefinitionSection(host_, QStringLiteral("system."), QStringLiteral("PV-Anlage & Wechselrichter"),
                                         this);
    // Sits inside the system section but is not refreshed through it here; refresh() calls it on
    // its own.
    pvResponse_ = new PvResponseSection(host_);
    system->addExtra(pvResponse_);
    sections_.push_back(system);
    addCard(system);

    parkCard_ = new GroundParkInfrastructureCard(host_, this);
    hostCards_.push_back(parkCard_);
    addCard(parkCard_);

    ggvCard_ = new GgvForm(host_, qt("ggv:" + host_.projectId()), this);
    hostCards_.push_back(ggvCard_);
    addCard(ggvCard_);

    ggvHint_ = new HintBox(QString::fromUtf8(kGgvHint), this);
    addCard(ggvHint_);

    consumption_ = new DefinitionSection(host_, QStringLiteral("consumption."), QStringLiteral("Verbraucher"), this);
    annualHint_ = new HintBox;
    consumption_->addExtra(annualHint_);
    measuredHint_ = new HintBox;
    consumption_->addExtra(measuredHint_);
    auto* import = new QPushButton(QStringLiteral("CSV-Lastgang importieren"));
    import->setIcon(appIcon(AppIcon::Import));
    connect(import, &QPushButton::clicked, this, [this] {
        // An import function that was set takes the place of the built-in import.
        if (importLoadProfile_) {
            runFormAction(host_, this, importLoadProfile_);
            return;
        }
        // The action reports its own failures and never throws.
        ScreenLoadProfileImportHost importHost(host_, this);
        importAnnualLoadProfile(importHost);
    });
    consumption_->addExtra(import);
    consumption_->addExtra(makeSmallText(QString::fromUtf8(kCsvNote)));
    auto* rules = new OperatingRulesEditor(host_);
    auto* timeline = new TimelineEditor(host_);
    // Both are entered twice on purpose: in hostCards_ for the refresh, and as extras of the
    // consumption section for their place on the page, where they also hide with it.
    hostCards_.push_back(rules);
    hostCards_.push_back(timeline);
    consumption_->addExtra(rules);
    consumption_->addExtra(timeline);
    sections_.push_back(consumption_);
    addCard(consumption_);

    // Stands outside sections_ and hostCards_, so refresh() and field() have to ask it by name.
    battery_ = new BatterySection(host_, this);
    auto* compare = new QPushButton(QStringLiteral("Speichergrößen vergleichen"));
    compare->setIcon(appIcon(AppIcon::SectionVariants));
    connect(compare, &QPushButton::clicked, this,
            [this] { runFormAction(host_, this, [this] { adoptCatalogCostsAndCompareStorage(this, host_); }); });
    battery_->addExtra(compare);
    addCard(battery_);
    batteryHint_ = new HintBox(QString(), this);
    addCard(batteryHint_);

    // The page follows a held storage tick at once: its hint and the storage
    // price show at the tick.
    battery_->setHeldChanged([this] { refreshInPlace(); });
    // This section works on the storage card's held view instead of host_, so it sees a storage
    // tick that is not yet stored. The storage card therefore has to be built before it, and the
    // destructor deletes this section first.
    auto* economics = new DefinitionSection(battery_->heldView(), QStringLiteral("economics."),
                                            QStringLiteral("Kosten & Wirtschaftlichkeit"), this);
    economics_ = economics;
    revenueHint_ = new HintBox;
    operatingCosts_ = new HintBox;
    economics->addExtra(revenueHint_);
    economics->addExtra(operatingCosts_);
    sections_.push_back(economics);
    addCard(economics);

    // Not part of hostCards_; refreshPlantPart() refreshes it itself. The anchor wraps it under a
    // fixed name.
    priceStatus_ = new PriceStatusCard(host_);
    addCard(new SectionAnchor(QStringLiteral("prices-confirmation"), priceStatus_, this));

    phases_ = new DefinitionSection(host_, QStringLiteral("phaseComparison."),
                                    QStringLiteral("Ein- und dreiphasig vergleichen"), this);
    sections_.push_back(phases_);
    addCard(phases_);
    phaseHint_ = new HintBox(QString::fromUtf8(kPhaseComparisonHint), this);
    addCard(phaseHint_);

    auto* scenarios = new FormCard(QStringLiteral("Szenarien"), this);
    // Label j and flow j belong to scenario j. As the connection flow already holds place 0, the
    // flow of scenario 0 is flows_[1] and that of scenario 2 is flows_[3].
    for (int j = 0; j < 3; ++j) {
        auto* label = new QLabel(scenarios);
        label->setStyleSheet(QStringLiteral("font-weight: 700;"));
        scenarioLabels_.push_back(label);
        scenarios->body()->addWidget(label);
        auto* flow = new DefinitionFieldFlow(host_, scenarios);
        flow->setDefinitions(scenarioFieldDefinitions(j));
        flows_.push_back(flow);
        scenarios->body()->addWidget(flow);
    }
    addCard(scenarios);
}

// Brings the page in line with the project without rebuilding it. The shared lists go first, then
// the part that was built. The pointers are tested because the storage and module response parts
// exist only on the plant page and the plan scope only on the project page.
void ProjectInputForm::refresh() {
    Json& project = host_.editableProject();
    for (DefinitionSection* section : sections_) section->refresh();
    if (battery_) battery_->refresh();
    for (FormHostCard* card : hostCards_) card->refresh();
    if (pvResponse_) pvResponse_->refresh();
    if (planScope_) planScope_->refresh();
    if (projectPart_) {
        refreshProjectPart(project);
    } else {
        refreshPlantPart(project);
    }
}

// Updates the project page. The presence of a planning decides who owns the location: with one,
// the hint points to the planner and the choice of a reference place is locked.
void ProjectInputForm::refreshProjectPart(const Json& project) {
    for (DefinitionFieldFlow* flow : flows_) flow->refresh();
    const bool ground = isGroundProject(project);
    groundSite_->setVisible(ground);
    const std::string tool = plannerToolName(project);
    openAddress_->setText(qt("Projektadresse im " + tool + " öffnen"));
    const bool planner = isPresent(project, "planner");
    locationHint_->setText(planner ? qt("Der Standort ist mit Ihrer Flächenplanung verbunden. Adresse und Lage im " +
                                        tool + " bearbeiten.")
                                   : qt("Die genaue Projektadresse im " + tool +
                                        " suchen. Alternativ Koordinaten eingeben oder einen Referenzort auswählen."));
    places_->setEnabled(!planner);
    const int chosen = chosenReferencePlace(project, jsonAt(host_.referenceData(), "cities"));
    // Set only on a change. After an edit of the coordinates chosen is -1, and the box goes back
    // to its placeholder.
    if (places_->currentIndex() != chosen) places_->setCurrentIndex(chosen);
    const QString identity = qt("weather-" + host_.projectId());
    // A weather panel is tied to one project by its identity. When another project is shown, the
    // old panel is dropped and a new one made, so nothing the panel holds carries over; within the
    // same project the panel lives on and is merely refreshed.
    if (!weather_ || weather_->identity() != identity) {
        if (weather_) weather_->deleteLater();
        weather_ = new WeatherDataPanel(host_, identity);
        weatherBox_->addWidget(weather_);
    }
    weather_->refresh();
    refreshCompany();
}

// Shows the company profile as lines of text beside the logo. Empty entries are left out, so a
// profile with just a name and a city gives two lines without gaps.
void ProjectInputForm::refreshCompany() {
    const Json profile = host_.currentCompanyProfile();
    QStringList lines;
    for (const char* key : {"name", "contact", "phone", "email", "web", "street", "city"}) {
        const std::string text = textAt(profile, key);
        if (!text.empty()) lines << qt(text);
    }
    const QString text = lines.join(QLatin1Char('\n'));
    if (company_->text() != text) company_->setText(text);
    const QString logo = qt(textAt(profile, "logo"));
    // Decoding and scaling are skipped while the logo's text is unchanged. logoShown_ covers the
    // first call: logoText_ is still empty then and would equal a missing logo, and the
    // placeholder sign would not be drawn.
    if (logoShown_ && logo == logoText_) return;
    logoShown_ = true;
    logoText_ = logo;
    if (logo.isEmpty()) {
        logo_->setText(QStringLiteral("☀"));
        return;
    }
    // The logo is stored as a header, a comma and the Base64 data. From
    // "data:image/png;base64,AAAA" only "AAAA" is decoded; a text without a comma counts as
    // unreadable.
    const int comma = logo.indexOf(QLatin1Char(','));
    const auto bytes = comma < 0 ? std::nullopt : decodeBase64Strict(logo.mid(comma + 1).toStdString());
    QPixmap picture;
    if (bytes && picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<uint>(bytes->size()))) {
        // Fits the picture into 128 by 64 with its proportions kept: 400 by 100 becomes 128 by 32,
        // and 400 by 400 becomes 64 by 64.
        logo_->setPixmap(picture.scaled(logo_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // Reached for a missing comma, broken Base64 or an unknown picture format, so a damaged
        // logo can be told from a missing one.
        logo_->setText(QStringLiteral("⊘"));
    }
}

// Writes the chosen reference place into the project. The place is searched by its name, so of two
// places with the same name the first one counts, which is also how chosenReferencePlace() reads
// the project back.
void ProjectInputForm::chooseReferencePlace(int index) {
    runFormAction(host_, this, [this, index] {
        const Json& cities = jsonAt(host_.referenceData(), "cities");
        const std::string name = places_->itemText(index).toStdString();
        for (const auto& city : cities) {
            if (textAt(city, "name") != name) continue;
            Json& project = host_.editableProject();
            // Checked and written on a copy: a refused place changes nothing.
            Json copy = project;
            setProjectLocation(copy, host_.referenceData(), name, readNumber(jsonAt(city, "lat")),
                               readNumber(jsonAt(city, "lon")));
            // Stores a null planning. A planning present in the project is what makes
            // refreshProjectPart() lock this box and point to the planner for the location.
            copy["planner"] = nullptr;
            // Replaces the content of the host's document in place. References into its former
            // content are dead after this line, so none may be used below.
            project = std::move(copy);
            // The scope has to exist before the change is announced and lives until the return, so
            // the announcement falls within it and is tied to the location.
            const EditTargetScope target({"location"});
            host_.markProjectChanged();
            return;
        }
    });
    // A refused place leaves the box on the place the project still has.
    if (places_) {
        // Setting the index from code does not send activated, so this correction does not start
        // another choice.
        places_->setCurrentIndex(chosenReferencePlace(host_.project(), jsonAt(host_.referenceData(), "cities")));
    }
}

// Makes box show exactly these texts. With the same number of hints the boxes stay and just take
// their new texts; with another number they are all replaced. Going from two texts to three drops
// both boxes and makes three. The box needs a layout before the first call.
void ProjectInputForm::refreshHints(QWidget* box, const std::vector<std::string>& texts) {
    const auto hints = box->findChildren<HintBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (static_cast<std::size_t>(hints.size()) != texts.size()) {
        for (HintBox* hint : hints) discardWidget(hint);
        for (const auto& text : texts) box->layout()->addWidget(new HintBox(qt(text), box));
        return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) hints[static_cast<int>(i)]->setText(qt(texts[i]));
}

// Keeps one tile for each surface, in the same order. With three tiles and two surfaces the last
// tile goes; with two tiles and four surfaces tiles 0 and 1 are rebound and 2 and 3 are made.
void ProjectInputForm::refreshModuleTiles(Json& project) {
    Json& surfaces = project["system"]["surfaces"];
    const Json& pvResponse = jsonAt(jsonAt(project, "system"), "pvResponse");
    // Anything but an array counts as no surfaces, which removes the tiles that are left.
    const std::size_t count = surfaces.is_array() ? surfaces.size() : 0;
    while (moduleTiles_.size() > count) {
        discardWidget(moduleTiles_.back());
        moduleTiles_.pop_back();
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Made of project and index, for example "<id>:system.surfaces.0", so the first surface of
        // another project is not taken for the same one.
        const QString identity = qt(host_.projectId() + ":system.surfaces." + std::to_string(i));
        if (i < moduleTiles_.size()) {
            // Needed on each refresh, even when the number is unchanged: the document may have
            // been replaced as a whole, and a tile must not go on working with a surface of the
            // old one.
            moduleTiles_[i]->rebind(surfaces[i], pvResponse, identity);
            continue;
        }
        auto* tile = new SurfacePvResponseEditor(surfaces[i], pvResponse, [this] { host_.markProjectChanged(); },
                                                 identity, moduleCard_);
        tile->setErrorSink([this](QWidget* context, const QString& sentence) { host_.showError(context, sentence); });
        moduleCard_->body()->addWidget(tile);
        moduleTiles_.push_back(tile);
    }
}

// Updates the plant page: first the fields on offer, then the surfaces, then the cards that apply
// to this kind of plant. The rules for showing a card build on three switches read along the way:
// planning present, ground park, and joint building supply.
void ProjectInputForm::refreshPlantPart(const Json& project) {
    std::vector<FormFieldDefinition> connection;
    for (const char* path : {"system.installationType", "system.phases", "system.balconyConnection",
                             "system.maxInverterKva"}) {
        // Fields that do not apply to the plant are left out of the list, so the flow closes up
        // without gaps.
        if (!isFormFieldShown(project, path)) continue;
        if (const auto d = findFormFieldDefinition(host_.fieldDefinitions(), path)) connection.push_back(*d);
    }
    // Relies on buildPlantPart() having put the connection flow first.
    flows_.front()->setDefinitions(connection);
    // The scenario flows follow the connection flow.
    for (std::size_t i = 1; i < flows_.size(); ++i) {
        std::vector<FormFieldDefinition> shown;
        for (const auto& d : scenarioFieldDefinitions(static_cast<int>(i - 1))) {
            if (isFormFieldShown(project, d.path)) shown.push_back(d);
        }
        flows_[i]->setDefinitions(shown);
    }

    std::vector<std::string> balcony;
    // For any other plant the list stays empty, and refreshHints() then removes the notes that are
    // still shown.
    if (textIs(readValueAtPath(project, "system.installationType"), "balcony")) {
        balcony.push_back(kBalconyStart);
        // The storage's note stands below the storage's tick, not above it.
        const std::string storage = balconyStorageNote(project);
        for (auto& note : balconyPlantNotes(project)) {
            // The comparison comes before the move, which empties the note. The storage note left
            // out here is added to the storage hint further down.
            if (note != storage) balcony.push_back(std::move(note));
        }
    }
    refreshHints(balconyHints_, balcony);

    const bool planner = isPresent(project, "planner");
    moduleCard_->setVisible(!planner);
    // Also while hidden: the editors always hold the surfaces of the current document.
    refreshModuleTiles(host_.editableProject());
    const std::string kind = describeSurfaceKind(project);
    // Forms the German plural by adding an n: a kind named "Dachfläche" gives "Dachflächen". A new
    // kind has to fit that ending.
    surfaceCard_->setTitle(qt(planner ? kind + "n aus Ihrer Belegung" : kind + "n"));
    surfaceEditor_->setVisible(!planner);
    surfaceList_->setVisible(planner);
    // Only the view that shows is refreshed. The other one catches up here when the planning
    // appears or goes, as both depend on the same flag.
    if (planner) {
        surfaceList_->refresh();
    } else {
        surfaceEditor_->refresh();
    }

    parkCard_->setVisible(isGroundProject(project));
    // A park feeds all it generates at its grid connection point: no building meter, consumers, shared building
    // supply, home storage or phase comparison apply. A card stays while its switch is on, so that it can be
    // switched off; the park's storage is part of its marketing.
    const bool park = isGroundParkProject(project);
    phaseNote_->setVisible(!park);
    const bool ggv = isTrueAt(project, "ggv.enabled");
    ggvCard_->setVisible(!park || ggv);
    ggvHint_->setVisible(ggv);
    // The project's own consumers are out of play in two cases: in a ground park, and under joint
    // building supply, where the building's consumption is entered in its own card.
    consumption_->setVisible(!ggv && !park);
    const bool measured = textIs(readValueAtPath(project, "consumption.profile"), "measured");
    {
        // The hint speaks of the profile in use; the G0/G2 advice only helps where a trade profile is chosen.
        const Json profile = readValueAtPath(project, "consumption.profile");
        // A profile that is not a text gives an empty key. That finds no name, so the general
        // sentence is used and no advice is added.
        const std::string key = profile.is_string() ? profile.get<std::string>() : std::string();
        const Json& name = jsonAt(jsonAt(host_.referenceData(), "profileNames"), key);
        // Three wordings: a measured profile speaks of the load curve, a profile with a listed
        // name is quoted by it, and any other gets the general sentence. A key such as "g0" then
        // has the advice on G0 and G2 appended, because it starts with g.
        std::string spread = measured ? " kWh. Der gemessene Lastgang verteilt diese Menge über den Tag und das Jahr."
                             : name.is_string() ? " kWh. Das Profil „" + name.get<std::string>() +
                                                      "“ verteilt diese Menge über den Tag und das Jahr."
                                                : " kWh. Das Profil verteilt diese Menge über den Tag und das Jahr.";
        if (!key.empty() && key[0] == 'g') {
            spread += " G0 ist ein allgemeiner Gewerbemix; G2 passt bei einem Verbrauchsschwerpunkt am Abend.";
        }
        annualHint_->setText(qt("Erfasster Jahresverbrauch: " +
                                figureText(readValueAtPath(project, "consumption.annualKwh"), Figure::EnergyKwh) + spread));
    }
    measuredHint_->setVisible(measured);
    if (measured) {
        const Json record = readValueAtPath(project, "consumption.measured");
        const Json& year = jsonAt(record, "year");
        const Json& hourly = jsonAt(record, "hourlyKwh");
        // Without hourly values there is nothing to add up, and a dash stands in for the sum.
        const std::string sum = hourly.is_array() ? figureText(sumMeasuredHourlyKwh(record), Figure::EnergyKwh) : "–";
        // The year may be missing, a text or a number: a missing one leaves its place empty, a
        // text is shown as it is, and a number goes through the year format.
        measuredHint_->setText(qt("Quelle: " + textAt(record, "source") + " · Messjahr " +
                                  (year.is_null() ? std::string() : year.is_string() ? year.get<std::string>()
                                                                                     : figureText(year, Figure::Year)) +
                                  ". Gespeicherte 365-Tage-Menge " + sum +
                                  " kWh; Skalierung auf die oben erfasste Jahresmenge."));
    }

    // Takes the tick as the storage card shows it, so the hint appears together with a tick that
    // is still held.
    const bool battery = battery_->ticked();
    battery_->setVisible(!park || battery);
    batteryHint_->setVisible(battery);
    if (battery) {
        // Everything but "dc" gets the note on AC storage, including a project without a coupling
        // entry.
        QString hint = textIs(readValueAtPath(project, "battery.coupling"), "dc") ? qt(describeDcBatteryModel(project))
                                                                                   : QString::fromUtf8(kAcBattery);
        // The held tick reads as stored here, so the note shows at the tick.
        if (const std::string storage = balconyStorageNote(battery_->heldView().project()); !storage.empty())
            hint += QStringLiteral("\n\n") + qt(storage);
        batteryHint_->setText(hint);
    }
    const std::string revenue = describeRevenueBasis(project, host_.referenceData());
    revenueHint_->setText(qt(revenue));
    // No basis for the revenue means no text, and the box hides so that no empty frame is left.
    revenueHint_->setVisible(!revenue.empty());
    operatingCosts_->setText(qt(describeOperatingCosts(project)));
    priceStatus_->refresh();
    // The comparison gives way to joint building supply in any case; in a ground park it stays
    // while its switch is on. So a park with the switch off hides it and an ordinary plant shows
    // it either way.
    phases_->setVisible(!ggv && (!park || isTrueAt(project, "phaseComparison.enabled")));
    phaseHint_->setVisible(isTrueAt(project, "phaseComparison.enabled"));

    const Json& scenarios = jsonAt(project, "scenarios");
    for (std::size_t j = 0; j < scenarioLabels_.size(); ++j) {
        // A project may hold fewer scenarios than there are labels; the missing ones get an empty
        // text. The conditional yields a temporary, and binding it to the reference keeps it alive
        // to the end of the loop body.
        const Json& scenario = scenarios.is_array() && j < scenarios.size() ? scenarios[j] : Json();
        scenarioLabels_[j]->setText(qt(textAt(scenario, "label")));
    }
}

// Finds the field for a path, or null. The first match wins, in the order sections, flows, storage
// card and surface rows. A new holder of fields has to be added here, or its fields cannot be
// found.
DefinitionField* ProjectInputForm::field(const std::string& path) const {
    for (DefinitionSection* section : sections_) {
        // Fields of a hidden section are passed over, such as the consumers of a ground park.
        // isHidden() tells whether the section itself was hidden and stays false while merely the
        // page around it is not on screen.
        if (DefinitionField* f = section->field(path); f && !section->isHidden()) return f;
    }
    for (DefinitionFieldFlow* flow : flows_) {
        if (DefinitionField* f = flow->field(path)) return f;
    }
    if (battery_) {
        if (DefinitionField* f = battery_->field(path)) return f;
    }
    if (surfaceEditor_) {
        for (int i = 0; i < surfaceEditor_->rowCount(); ++i) {
            if (DefinitionField* f = surfaceEditor_->row(i)->field(path)) return f;
        }
    }
    return nullptr;
}

// Compares the whole prefix with its dot: "system." finds the section, "system" does not.
DefinitionSection* ProjectInputForm::section(const std::string& prefix) const {
    for (DefinitionSection* section : sections_) {
        if (section->property("prefix").toString().toStdString() == prefix) return section;
    }
    return nullptr;
}

// Searches the widgets at any depth and takes the first with this title. The title of the surface
// card changes with the project, so a search for it has to use the present wording.
FormCard* ProjectInputForm::card(const QString& title) const {
    for (FormCard* card : findChildren<FormCard*>()) {
        if (card->title() == title) return card;
    }
    return nullptr;
}

}  // namespace vantero
