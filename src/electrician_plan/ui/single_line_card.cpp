/*
 * Builds the card for the single-line diagram and keeps it in step with the project. The
 * constructor creates the fixed widgets once, without values; refresh() then reads the project
 * view, settings, open points and sheets from page_ and fills them in. Edits run the other way,
 * from a widget's callback through store() to the page. Station, sheet, open-point and unit rows
 * are compared with what was shown last and rebuilt on a difference. fields_ and choices_ are
 * looked up with at(), so every key that refresh() visits must have been registered by the
 * constructor.
 */
#include "electrician_plan/ui/single_line_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "electrician_plan/single_line_inputs.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "electrician_plan/ui/diagram_sheet_view.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/planned_generation_dialog.hpp"
#include "engine/energy/ground_park.hpp"
#include "shell/feedback.hpp"
#include "shell/field_message.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"
#include "shell/keyed_rows.hpp"
#include "single_line/rooftop_sheets.hpp"
#include "single_line/station_equipment.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Missing or wrongly typed values become empty text, so callers can pass a lookup result straight
// in without checking its type first.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The constructor picks these entries by position, 0 and 1 for the first two combos and 2 for the
// one after the protection symbols, and repeats their keys as literals. Reordering the list
// therefore needs the same change there.
const std::vector<PlanModeField>& meterChoices() {
    static const std::vector<PlanModeField> choices = {
        {"mainMeterMode",
         "Haupt- / Summenmessung",
         {{"auto", "Nach Messkonzept / noch abzustimmen"},
          {"physical", "Physischer Haupt- / Summenzähler"},
          {"virtual", "Virtuelle Summenmessung (rechnerisch)"},
          {"none", "Kein Hauptzähler laut Messkonzept"}}},
        {"pvMeterMode",
         "Erzeugungsmessung",
         {{"auto", "Nach Messkonzept (bei GGV vorsehen)"},
          {"on", "Separaten Erzeugungszähler vorsehen"},
          {"off", "Kein separater Erzeugungszähler"}}},
        {"meterLocation",
         "Lage der Hauptmessung, insbesondere bei MS-Anschluss",
         {{"unknown", "Messort noch offen"},
          {"lv", "Messung auf Niederspannungsseite"},
          {"mv", "Messung auf Mittelspannungsseite"}}},
    };
    return choices;
}

// Searches planModeFields() alone, not meterChoices(). A value without a matching option comes
// back unchanged, so an unknown setting still shows its raw text instead of disappearing.
QString modeLabel(std::string_view key, const std::string& value) {
    for (const PlanModeField& mode : planModeFields())
        if (mode.key == key)
            for (const PlanChoice& option : mode.options)
                if (option.value == value) return QString::fromUtf8(option.label);
    return qt(value);
}

// The icon is aligned to the top so that it stays beside the first line when a long text wraps.
// The caller adds the returned row to a layout.
QWidget* pendingLine(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* mark = new QLabel(row);
    mark->setPixmap(appIconPixmap(AppIcon::Warning, 18, QColor(0x75, 0x75, 0x75)));
    layout->addWidget(mark, 0, Qt::AlignTop);
    auto* label = makeWrappedText(text, row);
    label->setObjectName(QStringLiteral("openPointLine"));
    layout->addWidget(label, 1);
    return row;
}

// Passing host to the layout installs it there, so the host owns it and layout->parentWidget()
// returns that host; addChoice depends on this to find the parent for its combos.
QVBoxLayout* column(QWidget* host) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// One unit meter field of the M sheets, 480 wide.
QLabel* unitPicture(const std::string& svg, QWidget* parent) {
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    const QSizeF size = renderer.defaultSize();
    const int width = 480;
    // The height follows the drawing's own proportions: a default size of 960 x 300 gives 480 *
    // 300 / 960 = 150. A drawing without a width gives 0 here instead of a division by zero, and
    // the pixmap below is then one pixel high.
    const int height = size.width() > 0 ? static_cast<int>(width * size.height() / size.width()) : 0;
    QPixmap pixmap(width, std::max(height, 1));
    // A new pixmap has undefined content, and the SVG need not cover its whole area, so the
    // background is painted first.
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("unitMeterPicture"));
    label->setPixmap(pixmap);
    return label;
}

}  // namespace

// The order of the body()->addWidget calls is the order of the sections on the card. The
// containers for stations, sheets, open points and units start out empty, and which sections are
// visible is decided in refresh().
SingleLineCard::SingleLineCard(ElectricianPlanWorkspace& page, QWidget* parent)
    : FormCard(QStringLiteral("Einpoliger Schaltplan · Netzbetreiber"), parent), page_(page) {
    setObjectName(QStringLiteral("singleLineCard"));
    planned_ = new PlannedStringsEditor(page.formHost(), this);
    body()->addWidget(planned_);

    // Creates one combo and registers it in choices_ under the settings key it writes. refresh()
    // uses that same key to read the value back, so the key has to match the name in the stored
    // settings.
    auto addChoice = [this](QVBoxLayout* layout, const std::string& key, const QString& label,
                            const std::vector<PlanChoice>& options) {
        auto* combo = new LabelledCombo(label, layout->parentWidget());
        combo->setObjectName(qt("sld-" + key));
        LabelledCombo::Entries entries;
        for (const PlanChoice& o : options) entries.emplace_back(QString::fromUtf8(o.value), QString::fromUtf8(o.label));
        combo->setEntries(entries);
        // The key is captured by value because the callback outlives this constructor call. An
        // empty selection is ignored, so it does not overwrite the stored choice.
        combo->onChosen = [this, key](const QString& value) {
            if (!value.isEmpty()) store(key, key, value.toStdString());
        };
        layout->addWidget(combo);
        choices_[key] = combo;
    };

    auto* settingsBody = new QWidget(this);
    QVBoxLayout* settings = column(settingsBody);
    addChoice(settings, "mainMeterMode", QString::fromUtf8(meterChoices()[0].label), meterChoices()[0].options);
    addChoice(settings, "pvMeterMode", QString::fromUtf8(meterChoices()[1].label), meterChoices()[1].options);
    // One text field per plan entry, created with an empty configuration; label, value and error
    // text follow in refresh(). The entry's key serves as settings key, refusal key and map key
    // alike.
    for (const PlanTextField& f : planTextFields()) {
        auto* field = new GermanNumberField(GermanNumberField::Config{}, settingsBody);
        field->setObjectName(QStringLiteral("sldText_") + QString::fromUtf8(f.key));
        const std::string key = f.key;
        field->onChanged = [this, key](const Json& value) { store(key, key, value); };
        settings->addWidget(field);
        fields_[key] = field;
    }
    // A symbol's combo is stored under its key plus "Type", so a symbol with key "abc" is found as
    // choices_["abcType"]. shownSymbolKeys() and refresh() build the same name, and all three
    // places must agree.
    for (const PlanTextField& s : protectionSymbolFields())
        addChoice(settings, std::string(s.key) + "Type", QString::fromUtf8(s.label) + QStringLiteral(" · Schaltzeichen"),
                  protectionSymbolChoices());
    addChoice(settings, "meterLocation", QString::fromUtf8(meterChoices()[2].label), meterChoices()[2].options);
    // The false argument makes the group start collapsed; it is the same parameter that receives
    // the remembered open state for the sheet blocks.
    settings_ = new CollapsibleGroup(QStringLiteral("sld-settings"),
                                     QStringLiteral("Planstand, Schutzangaben und Hauptmessung"), settingsBody, false,
                                     this);
    body()->addWidget(settings_);

    auto* modesBody = new QWidget(this);
    QVBoxLayout* modes = column(modesBody);
    for (const PlanModeField& mode : planModeFields())
        addChoice(modes, mode.key, QString::fromUtf8(mode.label), mode.options);
    modes->addWidget(makeSmallText(
        QStringLiteral("Die Auswahl zeichnet die Schutzfunktion und ihre Wirkungslinien. Einstellwerte, "
                       "Gerätekombinationen und Anwendbarkeit anhand der Zertifikate und örtlichen "
                       "Anschlussbedingungen festlegen."),
        modesBody));
    modes_ = new CollapsibleGroup(QStringLiteral("sld-modes"), QStringLiteral("Schutzkonzept, Wandler und Regelung"),
                                  modesBody, false, this);
    modes_->setSubtitle(QStringLiteral("Ausführung wählen; fehlende Nachweise bleiben offen"));
    body()->addWidget(modes_);

    parkHint_ = buildHintBox(
        QStringLiteral("Übersicht, Netzanschluss, Trafostationen und Erzeugungsgruppen verwenden die Zuordnungen aus "
                       "„Elektrische Infrastruktur & Vermarktung“. Schutz, Messung und Regelung folgen den hier "
                       "gewählten Ausführungen. Fragezeichen kennzeichnen offene Planungsangaben."),
        this);
    body()->addWidget(parkHint_);

    auto* stationsBody = new QWidget(this);
    stationRows_ = column(stationsBody);
    stations_ = new CollapsibleGroup(QStringLiteral("sld-stations"),
                                     QStringLiteral("Trafostationen · Schaltgeräte und Trafodaten"), stationsBody,
                                     false, this);
    body()->addWidget(stations_);

    sheetError_ = makeRefusalLineAfter(body());
    auto* sheetsHost = new QWidget(this);
    sheetsLayout_ = column(sheetsHost);
    body()->addWidget(sheetsHost);

    legend_ = makeSmallText(QString(), this);
    body()->addWidget(legend_);

    auto* pointsBody = new QWidget(this);
    openPointRows_ = column(pointsBody);
    openPoints_ = new CollapsibleGroup(QStringLiteral("sld-open-points"), QStringLiteral("Offene Angaben im Schaltplan"),
                                       pointsBody, false, this);
    body()->addWidget(openPoints_);

    // Kept as a member because refreshUnits() shows and hides the whole block, and the unit
    // accessors search its children by object name.
    unitsHost_ = new QWidget(this);
    unitRows_ = column(unitsHost_);
    body()->addWidget(unitsHost_);
}

// Returns nullptr for an unknown key. Looking it up with find() keeps the map unchanged, where
// operator[] would insert an empty entry.
GermanNumberField* SingleLineCard::textField(const std::string& key) const {
    const auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : found->second;
}

// Covers mode, meter and symbol combos; for a symbol the key must include the "Type" suffix. An
// unknown key gives nullptr.
LabelledCombo* SingleLineCard::choice(const std::string& key) const {
    const auto found = choices_.find(key);
    return found == choices_.end() ? nullptr : found->second;
}

// isHidden() reports whether the field itself was hidden, not whether it can be seen right now.
// Fields inside a collapsed group therefore still count as shown, and the result reflects the last
// refresh().
std::vector<std::string> SingleLineCard::shownTextKeys() const {
    std::vector<std::string> keys;
    for (const PlanTextField& f : planTextFields())
        if (!fields_.at(f.key)->isHidden()) keys.emplace_back(f.key);
    return keys;
}

std::vector<std::string> SingleLineCard::shownModeKeys() const {
    std::vector<std::string> keys;
    for (const PlanModeField& m : planModeFields())
        if (!choices_.at(m.key)->isHidden()) keys.emplace_back(m.key);
    return keys;
}

// Looks the combo up with the "Type" suffix but returns the bare symbol key, so the result can be
// compared with protectionSymbolFields().
std::vector<std::string> SingleLineCard::shownSymbolKeys() const {
    std::vector<std::string> keys;
    for (const PlanTextField& s : protectionSymbolFields())
        if (!choices_.at(std::string(s.key) + "Type")->isHidden()) keys.emplace_back(s.key);
    return keys;
}

// An index outside the list throws std::out_of_range; a negative one turns into a huge unsigned
// value and ends the same way. A rebuild in refreshSheets() replaces the blocks, so fetch the
// pointer again after a refresh.
CollapsibleGroup* SingleLineCard::sheetBlock(int index) const { return sheetBlocks_.at(static_cast<std::size_t>(index)); }

DiagramSheetView* SingleLineCard::sheetView(int index) const { return sheetViews_.at(static_cast<std::size_t>(index)); }

// Returns the texts the rows were last built from, which can differ from the page's current ones
// until refresh() has run.
QStringList SingleLineCard::openPointLines() const {
    QStringList lines;
    for (const std::string& text : shownOpenPoints_) lines << qt(text);
    return lines;
}

// Reads the property that refreshUnits() sets on each row, so the object name "unitRow" and the
// property name must stay the same in both places. Hiding the block does not remove its rows, so
// they are still listed then.
QStringList SingleLineCard::unitTitles() const {
    QStringList titles;
    for (QWidget* row : unitsHost_->findChildren<QWidget*>(QStringLiteral("unitRow")))
        titles << row->property("title").toString();
    return titles;
}

// Depends on the "stationRow" name and the "subtitle" property set in refreshStations(), and
// likewise still finds rows while the group is hidden.
QStringList SingleLineCard::stationSubtitles() const {
    QStringList subtitles;
    for (QWidget* row : stations_->content()->findChildren<QWidget*>(QStringLiteral("stationRow")))
        subtitles << row->property("subtitle").toString();
    return subtitles;
}

int SingleLineCard::unitPictureCount() const {
    return static_cast<int>(unitsHost_->findChildren<QLabel*>(QStringLiteral("unitMeterPicture")).size());
}

// Passes one edit to the page. A FormatError is treated as a refusal of this particular input and
// remembered under refusalKey, while any other exception is reported through the form host and not
// kept.
void SingleLineCard::store(const std::string& refusalKey, const std::string& key, const Json& value) {
    // Dropped before the attempt, so a refusal from an earlier input does not outlive a successful
    // one.
    refusals_.erase(refusalKey);
    try {
        page_.setSingleLineField(key, value);
    } catch (const FormatError& error) {
        std::string sentence = error.what();
        // Text fields get their refusal sentence worded with the field's label; for other keys no
        // entry matches and the sentence stays as thrown.
        for (const PlanTextField& f : planTextFields())
            if (refusalKey == f.key) sentence = labelRefusal(sentence, f.key, f.label);
        refusals_[refusalKey] = qt(sentence);
        // Runs after the refusal is recorded, because refresh() is what hands the text to the
        // field's configuration.
        refresh();
    } catch (...) {
        page_.formHost().showError(this, currentErrorSentence());
        // Resets the widgets to what the settings hold, since the input was not accepted.
        refresh();
    }
}

// Brings every section up to date with the page's working view. Fixed fields are reconfigured in
// place on each call, while the row lists are rebuilt on a change.
void SingleLineCard::refresh() {
    const Json& view = page_.workingView();
    const bool park = isGroundParkProject(view);
    planned_->setVisible(!park);
    if (!park) planned_->refresh();
    Json settings;
    // Settings that cannot be read count as empty here: fields and combos go blank, but the rest
    // of the card is still refreshed.
    try {
        settings = readSingleLineSettings(view);
    } catch (...) {
        settings = Json::object();
    }
    // Joins project id, settings path and field key, for example "p1:electricalDesign.singleLine."
    // plus the key, so the same field in two projects has two different identities.
    const QString identity = qt(page_.formHost().projectId()) + QStringLiteral(":electricalDesign.singleLine.");
    for (const PlanTextField& f : planTextFields()) {
        GermanNumberField* field = fields_.at(f.key);
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(f.label);
        config.value = textOf(jsonAt(settings, f.key));
        config.numberMode = false;
        config.identity = identity + QString::fromUtf8(f.key);
        const auto refused = refusals_.find(f.key);
        if (refused != refusals_.end()) config.errorText = refused->second;
        field->configure(config);
        // The long plan labels stay on one line in a wider field.
        if (field->width() != 620) field->setFixedWidth(620);
        field->setVisible(isPlanFieldShown(view, f.key));
    }
    // Sets every registered combo, including those hidden just below. A missing setting is passed
    // on as empty text.
    for (auto& [key, combo] : choices_) combo->setCurrentValue(qt(textOf(jsonAt(settings, key))));
    for (const PlanModeField& m : planModeFields()) choices_.at(m.key)->setVisible(isPlanModeShown(view, m.key));
    for (const PlanTextField& s : protectionSymbolFields())
        choices_.at(std::string(s.key) + "Type")->setVisible(isProtectionSymbolShown(view, s.key));
    parkHint_->setVisible(park);
    refreshStations(view);
    refreshSheets();
    legend_->setText((park ? QStringLiteral("Im Netzanschlussblatt liegt die Netzseite oben, die Anlagenseite unten.")
                           : QStringLiteral("Sammelschienen liegen unten.")) +
                     QStringLiteral(" Beschriftete Schaltzeichen zeigen Sicherungen, Zähler, Umrichter und "
                                    "Schutzgeräte. Weitere Blätter zeigen Auslösewege und Anlagenregelung. Gestrichelte "
                                    "Zähler bleiben Planungsvormerkungen; virtuelle Messungen stehen außerhalb des "
                                    "Strompfads."));
    // Compares the whole list, order included. shownOpenPoints_ is updated only after the rows are
    // replaced, so it describes what is on screen.
    if (page_.openPointTexts() != shownOpenPoints_) {
        clearLayoutNow(openPointRows_);
        for (const std::string& text : page_.openPointTexts())
            openPointRows_->addWidget(pendingLine(qt(text), openPoints_->content()));
        shownOpenPoints_ = page_.openPointTexts();
    }
    refreshUnits(view);
}

// Builds one row per station of a ground park. When there is nothing to show it returns before
// touching rows or signature, so the same stations appearing again need no rebuild.
void SingleLineCard::refreshStations(const Json& view) {
    const Json& stations = jsonAt(jsonAt(view, "groundPark"), "stations");
    const bool shown = isGroundParkProject(view) && stations.is_array() && !stations.empty();
    stations_->setVisible(shown);
    if (!shown) return;
    Json rows = Json::array();
    for (const Json& station : stations) {
        // No rating reads "offen", a text is taken over as it stands, and a number is formatted
        // with up to two decimals. A stored text "630" thus gives "630 kVA · " followed by the
        // protection label.
        const Json& rated = jsonAt(station, "ratedKva");
        const std::string ratedText = rated.is_null() ? std::string("offen")
                                      : rated.is_string() ? rated.get<std::string>()
                                                          : formatGermanNumberUpTo(rated, 2);
        const Json equipment = readStationEquipment(view, textOf(jsonAt(station, "id")));
        const QString subtitle = qt(ratedText) + QStringLiteral(" kVA · ") +
                                 modeLabel("mvProtectionMode", textOf(jsonAt(equipment, "protectionMode")));
        // The subtitle is stored next to the station because it also depends on the equipment
        // settings read separately. A changed protection mode then alters the signature even if
        // the station entry itself is the same.
        rows.push_back(Json::array({station, subtitle.toStdString()}));
    }
    const std::string signature = canonicalJson(rows);
    if (signature == shownStations_) return;
    shownStations_ = signature;
    clearLayoutNow(stationRows_);
    for (const Json& entry : rows) {
        // Copied because rows ends with this function while the button's callback keeps its
        // station. The callback stays current since any change to the station alters the signature
        // and rebuilds the row.
        const Json station = entry[0];
        auto* row = new QWidget(stations_->content());
        row->setObjectName(QStringLiteral("stationRow"));
        row->setProperty("subtitle", qt(entry[1].get<std::string>()));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout();
        texts->addWidget(makeWrappedText(qt(textOf(jsonAt(station, "name"))), row));
        texts->addWidget(makeSmallText(qt(entry[1].get<std::string>()), row));
        layout->addLayout(texts, 1);
        auto* edit = new QPushButton(QStringLiteral("Bearbeiten"), row);
        edit->setFlat(true);
        connect(edit, &QPushButton::clicked, this, [this, station] { page_.editStationEquipment(station); });
        layout->addWidget(edit, 0, Qt::AlignTop);
        stationRows_->addWidget(row);
    }
}

// Either updates the existing views in place or rebuilds all blocks. sheetBlocks_ and sheetViews_
// run parallel to the page's sheets, so index i means the same sheet in all three.
void SingleLineCard::refreshSheets() {
    const std::vector<DiagramSheet>& sheets = page_.sheets();
    showRefusal(sheetError_, page_.sheetError());
    std::vector<std::string> ids;
    // The title is part of the comparison because it appears in the block's heading, which is set
    // on construction only; a renamed sheet therefore needs a rebuild.
    for (const DiagramSheet& sheet : sheets) ids.push_back(sheet.id() + "\n" + sheet.title());
    if (ids == shownSheetIds_) {
        // With the same sheets in the same order, only views whose drawing changed get a new
        // sheet. The blocks stay, and with them their open or closed state.
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheetViews_[i]->sheet().svg() != sheets[i].svg()) sheetViews_[i]->setSheet(sheets[i]);
        return;
    }
    // Must run before the layout is cleared, while the blocks still exist. Entries of sheets that
    // vanish stay in sheetOpen_, so a sheet that returns opens as it was left.
    for (CollapsibleGroup* block : sheetBlocks_) sheetOpen_[block->key().toStdString()] = block->isOpen();
    clearLayoutNow(sheetsLayout_);
    sheetBlocks_.clear();
    sheetViews_.clear();
    // Evaluated after the open states were saved: once any block has existed, sheetOpen_ is no
    // longer empty and this stays false.
    const bool firstBuild = shownSheetIds_.empty() && sheetOpen_.empty();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const DiagramSheet& sheet = sheets[i];
        // Must be the key given to the block below, since the open state is saved under
        // block->key() and looked up under this text.
        const std::string key = "sld-preview-" + sheet.id();
        auto* content = new QWidget(this);
        QVBoxLayout* layout = column(content);
        auto* zoom = new QPushButton(appIcon(AppIcon::Search), QStringLiteral("Vergrößern / zoomen"), content);
        zoom->setObjectName(QStringLiteral("zoomSheet"));
        const std::string id = sheet.id();
        // Captures the id and looks the sheet up on click. In-place updates do not reconnect this
        // button, so a captured sheet would show an outdated drawing. If the id no longer exists,
        // nothing opens.
        connect(zoom, &QPushButton::clicked, this, [this, id] {
            for (const DiagramSheet& s : page_.sheets()) {
                if (s.id() != id) continue;
                DiagramZoomDialog dialog(page_, s, window());
                page_.runDialog(dialog);
                return;
            }
        });
        layout->addWidget(zoom, 0, Qt::AlignRight);
        auto* view = new DiagramSheetView(page_, sheet, content);
        layout->addWidget(view);
        layout->addWidget(makeSmallText(QStringLiteral("Betriebsmittel anklicken: zugehörige Angaben prüfen und bearbeiten."),
                                        content));
        const auto remembered = sheetOpen_.find(key);
        // A remembered state wins. Otherwise only the first sheet of the very first build opens:
        // three sheets start as open, closed, closed, and a sheet added later starts closed.
        const bool open = remembered != sheetOpen_.end() ? remembered->second : (firstBuild && i == 0);
        auto* block = new CollapsibleGroup(qt(key), qt(sheet.id()) + QStringLiteral(" · ") + qt(sheet.title()), content,
                                           open, this);
        sheetsLayout_->addWidget(block);
        sheetBlocks_.push_back(block);
        sheetViews_.push_back(view);
    }
    shownSheetIds_ = ids;
}

// Shows the unit meters if ggv.enabled is a boolean true; a missing value or one of another type
// counts as off. Rows and signature are left alone while the block is hidden.
void SingleLineCard::refreshUnits(const Json& view) {
    const Json& ggvEnabled = jsonAt(jsonAt(view, "ggv"), "enabled");
    const bool shown = ggvEnabled.is_boolean() && ggvEnabled.get<bool>();
    unitsHost_->setVisible(shown);
    if (!shown) return;
    Json units;
    // A failure here leaves an empty list, so the block still shows its introductory note, without
    // unit rows.
    try {
        units = listUnitMeters(view, readSingleLineSettings(view));
    } catch (...) {
        units = Json::array();
    }
    const std::string signature = canonicalJson(units);
    if (signature == shownUnits_) return;
    shownUnits_ = signature;
    clearLayoutNow(unitRows_);
    unitRows_->addWidget(makeSmallText(
        QStringLiteral("GGV: Alle Nutzungseinheiten werden exportiert, einschließlich nicht teilnehmender Mieter. "
                       "Gebäudeanzahlen erscheinen als ausdrücklich vorläufige Platzhalter."),
        unitsHost_));
    for (const Json& unit : units) {
        const Json& provisional = jsonAt(unit, "provisional");
        const Json& participating = jsonAt(unit, "participating");
        // The placeholder state is checked first: a unit that is both provisional and
        // participating reads as a placeholder. With neither flag set to true, it counts as not
        // taking part.
        const QString subtitle = provisional.is_boolean() && provisional.get<bool>()
                                     ? QStringLiteral("Platzhalter · Zuordnung offen")
                                 : participating.is_boolean() && participating.get<bool>()
                                     ? QStringLiteral("GGV-Teilnahme vorgesehen")
                                     : QStringLiteral("Keine GGV-Teilnahme");
        auto* row = new QWidget(unitsHost_);
        row->setObjectName(QStringLiteral("unitRow"));
        row->setProperty("title", qt(textOf(jsonAt(unit, "name"))));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout();
        texts->addWidget(makeWrappedText(qt(textOf(jsonAt(unit, "name"))), row));
        texts->addWidget(makeSmallText(subtitle, row));
        layout->addLayout(texts, 1);
        auto* assign = new QPushButton(QStringLiteral("Zähler zuordnen"), row);
        assign->setFlat(true);
        assign->setObjectName(QStringLiteral("assignUnitMeter"));
        // The unit is captured by value because the units list is local to this function and gone
        // by the time the button is clicked.
        connect(assign, &QPushButton::clicked, this, [this, unit] { page_.editUnitMeter(unit); });
        layout->addWidget(assign, 0, Qt::AlignTop);
        unitRows_->addWidget(row);
    }
    // The drawings have their own error handling, so the rows added above remain usable when they
    // fail. The list is built in full before the loop starts, so an error while building it adds
    // no picture, just the error sentence at the end.
    try {
        for (const std::string& svg : buildUnitMeterFields(view)) unitRows_->addWidget(unitPicture(svg, unitsHost_));
    } catch (...) {
        auto* refusal = makeRefusalText(unitsHost_);
        refusal->setText(currentErrorSentence());
        refusal->show();
        unitRows_->addWidget(refusal);
    }
}

}  // namespace vantero
