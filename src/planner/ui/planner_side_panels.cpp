/*
 * Shows the planner's JSON as a column of keyed cards beside the map and turns clicks and typed
 * values back into planner edits. A refresh opens the card column, fills the cards that suit the
 * project kind, closes the column and drops the bodies of cards that have gone; each body is
 * likewise filled between its own begin() and end(). Buttons and choices hand their edits to
 * run(), while number fields go through runField(), which keeps a refused entry in refusals_ until
 * the field shows other text. The edits act on whatever state_ has selected when they run, so the
 * item fields carry that selection in their keys.
 */
#include "planner/ui/planner_side_panels.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "document/error_sentence.hpp"
#include "document/format_error.hpp"
#include "document/german_number.hpp"
#include "document/roof_review.hpp"
#include "document/schema_version.hpp"
#include "forms/cost_texts.hpp"
#include "parks/ui/tracker_editor.hpp"
#include "planner/module_settings.hpp"
#include "planner/planner_drawing.hpp"
#include "planner/planner_roof_edits.hpp"
#include "planner/planner_screen_state.hpp"
#include "planner/planner_screen_texts.hpp"
#include "planner/planner_terrain.hpp"
#include "planner/ui/area_from_dimensions_dialog.hpp"
#include "planner/ui/dormer_dialog.hpp"
#include "planner/ui/planner_undo_notice.hpp"
#include "planner/ui/planner_widgets.hpp"
#include "planner/ui/site_boundary_actions.hpp"
#include "planner/ui/table_heights_dialog.hpp"
#include "planner/ui/terrain_model_dialog.hpp"
#include "layout/table_geometry.hpp"
#include "reports/layout_surface_texts.hpp"
#include "reports/site_pages.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/jump_place.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// A value of another type, such as a number or null, gives an empty string instead of the
// exception that get<std::string>() would throw.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Lives as long as the program, so that listOf can return a reference even when the planner has no
// such list.
const Json kNoList = Json::array();
// Callers can loop over the result without checking first: a missing key or a value that is no
// array counts as an empty list. Otherwise the reference points into the planner itself, so it
// must not be used after an edit has changed the planner.
const Json& listOf(const Json& planner, const char* key) {
    const Json& list = jsonAt(planner, key);
    return list.is_array() ? list : kNoList;
}

// Anything that is no number, and also NaN or infinity, is shown as a dash, so a missing angle
// doesn't read as 0.
QString fixed(const Json& value, int decimals) {
    return value.is_number() && std::isfinite(value.get<double>()) ? qt(formatGermanNumber(value.get<double>(), decimals))
                                                                   : QStringLiteral("–");
}

// Up to `decimals`, as precise as the value is: "0", "12,5", "12,34".
QString plannerAngleText(const Json& value, int decimals) {
    QString text = fixed(value, decimals);
    // Zeros are cut only behind a decimal comma, otherwise "30" would become "3". With two
    // decimals, "12,50" loses one zero and gives "12,5"; "30,00" loses both zeros and then the
    // bare comma, which gives "30". The loop stops at the comma at the latest, and the dash for a
    // missing value passes through unchanged.
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char(','))) text.chop(1);
    }
    return text;
}

// An unknown or empty kind falls back to the plain word for a dormer, so the hint in the roof
// editor still reads as a sentence.
const char* dormerKindLabel(const std::string& kind) {
    if (kind == "shed") return "Schleppgaube";
    if (kind == "flat") return "Flachdachgaube";
    if (kind == "gable") return "Satteldachgaube";
    if (kind == "model") return "Gaube aus 3D-Modell";
    return "Gaube";
}

// Searches the list from the front and compares the ids as JSON values, so the number 3 doesn't
// match the text "3". The result is empty both when no roof has the id and when the roof found has
// no name.
std::string roofNameById(const Json& planner, const Json& id) {
    for (const Json& roof : listOf(planner, "roofs")) {
        if (jsonAt(roof, "id") == id) return textOf(jsonAt(roof, "name"));
    }
    return {};
}

// One row of the list: title, second line, dormer mark, delete button.
class PlannerListRow final : public QWidget {
public:
    // The callbacks are fixed for the life of the row, while everything visible comes from
    // update(). A row may therefore stay in place and show another item, as long as its callbacks
    // still fit, which they do because they hold only a list position.
    PlannerListRow(std::function<void()> onSelect, std::function<void()> onDelete) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 2, 4, 2);
        select_ = new QPushButton(this);
        select_->setFlat(true);
        select_->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
        select_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        remove_ = new QToolButton(this);
        remove_->setIcon(appIcon(AppIcon::Remove));
        layout->addWidget(select_, 1);
        layout->addWidget(remove_);
        connect(select_, &QPushButton::clicked, this, std::move(onSelect));
        connect(remove_, &QToolButton::clicked, this, std::move(onDelete));
    }
    // Must set every visible property on each call, because the row may have shown a different
    // item before: a roof that follows a dormer at the same position needs the empty icon to lose
    // the mark. The name hides QWidget::update(), so a plain repaint of a row has to be asked for
    // as QWidget::update().
    void update(const QString& text, bool dormer, bool highlighted, const QString& deleteTip, bool deletable) {
        if (select_->text() != text) select_->setText(text);
        select_->setIcon(dormer ? appIcon(AppIcon::SectionRoof, QColor(115, 87, 184)) : QIcon());
        setAutoFillBackground(highlighted);
        // A style without a selector also applies to the child widgets, so the highlight covers
        // the two buttons as well. The empty string takes it off again.
        setStyleSheet(highlighted ? QStringLiteral("background: #e3ecf8;") : QString());
        remove_->setToolTip(deleteTip);
        remove_->setEnabled(deletable);
    }
    QPushButton* selectButton() const { return select_; }
    QToolButton* deleteButton() const { return remove_; }

private:
    QPushButton* select_;
    QToolButton* remove_;
};

}  // namespace

// The map comes as a function and not as a pointer, so it is looked up at the moment of a click.
// Callers check that the function is set and pass a null map on otherwise. cards_ is built on
// layout_, so layout_ has to be initialised before it.
PlannerSidePanels::PlannerSidePanels(PlannerScreenState& state, std::function<PlannerMapArea*()> map, QWidget* parent)
    : QWidget(parent), state_(state), map_(std::move(map)), layout_(new QVBoxLayout(this)), cards_(layout_) {
    setObjectName(QStringLiteral("plannerSidePanels"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);
}

PlannerSidePanels::~PlannerSidePanels() = default;

// Null for a key that was never filled, and also for a card that has been destroyed since its
// entry was made.
FormCard* PlannerSidePanels::card(const QString& key) const {
    const auto it = bodies_.find(key);
    return it == bodies_.end() ? nullptr : it->second.card.data();
}

// Finds or creates the card for the key and returns the column for its content. The caller has to
// be between cards_.begin() and cards_.end(), and then brackets its own content with begin() and
// end() on the returned column.
KeyedColumn& PlannerSidePanels::cardBody(const QString& key, const QString& title) {
    auto* card = cards_.widget<FormCard>(key, [&] {
        auto* c = new FormCard(title);
        c->setObjectName(QStringLiteral("plannerCard-") + key);
        return c;
    });
    // The factory above runs only for a new card, so a title that changed later has to be set
    // here.
    if (card->title() != title) card->setTitle(title);
    CardBody& entry = bodies_[key];
    // The column works on the layout of one particular card. If the card was destroyed and made
    // again under the same key, the old column would still refer to the former layout, so it is
    // replaced together with the card pointer.
    if (entry.card != card) {
        entry.card = card;
        entry.body = std::make_unique<KeyedColumn>(card->body());
        card->body()->setSpacing(12);
    }
    return *entry.body;
}

void PlannerSidePanels::run(const std::function<void()>& action) { runPlannerEdit(state_, action); }

// The removal returns the sentence for the undo notice, and an empty sentence means that there is
// nothing to announce. If the removal throws, the assignment isn't reached and said stays empty,
// so no notice claims a removal that didn't happen.
void PlannerSidePanels::removeWithNotice(const std::function<std::string()>& removal) {
    std::string said;
    // The edit may redraw the page and destroy this panel along the way. The guard is checked
    // before `this` is used again as the notice's parent.
    const QPointer<PlannerSidePanels> self(this);
    run([&] { said = removal(); });
    if (self && !said.empty()) showPlannerUndoNotice(this, state_, qt(said));
}

// Takes a position in the roof or obstacle list and ignores one outside it. The name is copied and
// the length noted before the deletion, because `list` refers into the planner and can't be relied
// on afterwards. An unnamed area at index 2 is announced as "Fläche 3".
void PlannerSidePanels::deleteItem(bool obstacle, std::int64_t index) {
    const Json& list = listOf(state_.planner, obstacle ? "obstacles" : "roofs");
    if (index < 0 || index >= static_cast<std::int64_t>(list.size())) return;
    std::string name = textOf(jsonAt(list[static_cast<std::size_t>(index)], "name"));
    if (name.empty()) name = (obstacle ? "Hindernis " : "Fläche ") + std::to_string(index + 1);
    const std::size_t before = list.size();
    const QPointer<PlannerSidePanels> self(this);
    // The planner's history holds the area: the snack bar brings it back
    // instead of a question before.
    deletePlannerItem(state_, obstacle, index);
    // The list is read afresh and only has to be shorter, not shorter by exactly one, since a roof
    // can go together with its dormers. If the deletion didn't happen, the length is unchanged and
    // no notice appears.
    if (self && listOf(state_.planner, obstacle ? "obstacles" : "roofs").size() < before) {
        showPlannerUndoNotice(this, state_, QStringLiteral("„%1“ gelöscht.").arg(qt(name)));
    }
}

// Looks through the cards' columns, since the caller knows only the field's key and not its card.
// A widget of another type under the same key is passed over, and the result is null if no number
// field has it.
GermanNumberField* PlannerSidePanels::numberFieldAt(const QString& key) const {
    for (const auto& [name, entry] : bodies_) {
        if (!entry.body) continue;
        if (auto* field = qobject_cast<GermanNumberField*>(entry.body->find(key))) return field;
    }
    return nullptr;
}

// Runs the edit of one number field. A FormatError is treated as a refusal of the typed value: its
// sentence is kept for this key and shown at the field, and the text stays as typed. Any other
// exception is shown as a general error of the view and leaves a sentence kept earlier as it is.
// An edit that goes through clears the sentence.
void PlannerSidePanels::runField(const QString& key, const std::function<void()>& action) {
    try {
        action();
        refusals_.erase(key);
    } catch (const FormatError& refused) {
        // The text is kept along with the sentence, because itemNumber compares the two later to
        // tell whether the sentence still belongs to what the field shows.
        const GermanNumberField* field = numberFieldAt(key);
        refusals_[key] = {field ? field->text() : QString(), qt(refused.sentence())};
        // The working copy did not change, so nothing else redraws.
        state_.view().redraw();
    } catch (const std::exception& error) {
        state_.view().showError(errorSentence(error));
    }
}

// Adds a number field whose edits run through runField under the same key. That key links the
// field, its callback and its entry in refusals_, so it has to be unique among the cards and the
// same from one refresh to the next.
GermanNumberField* PlannerSidePanels::itemNumber(KeyedColumn& body, const QString& key, const QString& label,
                                                 const Json& value,
                                                 const std::function<void(std::optional<double>)>& apply,
                                                 const std::function<void()>& onInvalid) {
    const auto onChanged = [this, key, apply](std::optional<double> v) { runField(key, [&] { apply(v); }); };
    // Without a handler the wrapper is left null too. Wrapping the empty function would make it
    // look like a real handler, and calling it would throw std::bad_function_call.
    const std::function<void()> invalid =
        onInvalid ? std::function<void()>([this, key, onInvalid] { runField(key, onInvalid); }) : nullptr;
    const auto refusal = refusals_.find(key);
    const QString error = refusal != refusals_.end() ? refusal->second.sentence : QString();
    // If "95" was refused, the redraw finds "95" still in the field and shows the sentence. If a
    // later refresh puts "30" there, the text no longer matches the stored one, and the entry is
    // dropped below. The check has to follow this call, because only now is it known which text
    // the field shows.
    GermanNumberField* field = keyedNumber(body, key, label, value, onChanged, error, invalid);
    // Once the field shows other text (a new value, another item) the sentence goes.
    if (refusal != refusals_.end() && field->text() != refusal->second.text) {
        refusals_.erase(refusal);
        field->configure(keyedNumberConfig(key, label, value));
    }
    return field;
}

// Like itemNumber, but the edit also passes through changeLayoutSetting, which gets the name of
// the setting from the label. The calls nest as runField, changeLayoutSetting and then apply, so a
// refusal that leaves changeLayoutSetting still ends up at the field.
GermanNumberField* PlannerSidePanels::layoutNumber(KeyedColumn& body, const QString& key, const QString& label,
                                                   const Json& value,
                                                   const std::function<void(std::optional<double>)>& apply,
                                                   const std::function<void()>& onInvalid) {
    // "Hindernishöhe (m; 0 = nur Sperrfläche)" is named "Hindernishöhe".
    const int unit = label.indexOf(QStringLiteral(" ("));
    // The name ends before the first " (", so "Modulneigung (°)" gives "Modulneigung". A label
    // without a bracket, such as "Module nebeneinander je Tisch", is used whole.
    const std::string what = (unit < 0 ? label : label.left(unit)).toStdString();
    const std::function<void()> invalid =
        onInvalid ? std::function<void()>([this, onInvalid, what] { changeLayoutSetting(onInvalid, what); }) : nullptr;
    return itemNumber(
        body, key, label, value,
        [this, apply, what](std::optional<double> v) { changeLayoutSetting([&] { apply(v); }, what); }, invalid);
}

// With panel key 4 and the third obstacle selected this gives "4:o:2". The letter keeps roof 2 and
// obstacle 2 apart. When any of the three parts changes, the fields get other keys, so a
// half-typed entry or a refusal of one item doesn't turn up at another.
QString PlannerSidePanels::itemKey() const {
    return QStringLiteral("%1:%2:%3").arg(state_.panelKey).arg(state_.obstacle ? 'o' : 'r').arg(state_.selected);
}

// The order of the calls is the order of the cards. The terrain card needs a ground project with
// at least one area, so it goes away again with the last area.
void PlannerSidePanels::refresh() {
    const Json& project = state_.controller().project();
    const bool ground = isGroundProject(project);
    cards_.begin();
    if (ground) refreshSiteCard();
    if (ground && !listOf(state_.planner, "roofs").empty()) refreshTerrainCard();
    refreshAreasCard();
    refreshModuleCard();
    cards_.end();
    // Has to wait until cards_.end(), when cards not asked for in this pass have been dropped.
    // Entries whose card pointer has become null are erased with their columns. erase() returns
    // the next entry, so the loop stays valid while it removes.
    for (auto it = bodies_.begin(); it != bodies_.end();) {
        it = it->second.card ? std::next(it) : bodies_.erase(it);
    }
}

void PlannerSidePanels::refreshSiteCard() {
    KeyedColumn& body = cardBody(QStringLiteral("site"), QStringLiteral("Grundstücksdaten"));
    body.begin();
    keyedHint(body, QStringLiteral("hint"),
              QStringLiteral("Grundstücksgrenzen als Belegungsflächen zeichnen oder importieren. Zufahrten und "
                             "Wartungswege als Polygone mit tatsächlicher Breite einzeichnen. Alle Ausschlussflächen "
                             "bleiben bei der Belegung frei. Quellen und Nachweise unter Projekt pflegen."));
    // Importing is blocked while an outline is being drawn. The export buttons appear once there
    // is a roof area or an obstacle, so an empty plan offers nothing to write.
    std::vector<RowButton> buttons;
    buttons.push_back({QStringLiteral("GeoJSON / KML importieren"), !state_.drawing.has_value(),
                       [this] { run([this] { importSiteBoundaries(state_, map_ ? map_() : nullptr, this); }); }});
    if (!listOf(state_.planner, "roofs").empty() || !listOf(state_.planner, "obstacles").empty()) {
        buttons.push_back({QStringLiteral("GeoJSON exportieren"), true,
                           [this] { run([this] { exportSiteBoundaries(state_, this, false); }); }, true});
        buttons.push_back({QStringLiteral("KML exportieren"), true,
                           [this] { run([this] { exportSiteBoundaries(state_, this, true); }); }, true});
    }
    keyedButtonRow(body, QStringLiteral("buttons"), buttons);
    keyedText(body, QStringLiteral("format"),
              QStringLiteral("WGS84 · Längengrad/Breitengrad · Polygon/MultiPolygon. Höchstens 20 Belegungsflächen "
                             "zu je höchstens 1.000 kWp und 100 Ausschlussflächen; bis 5.000 Module im ganzen "
                             "Projekt. Höhendaten separat unter Gelände erfassen."),
              true);
    body.end();
}

void PlannerSidePanels::refreshTerrainCard() {
    KeyedColumn& body = cardBody(QStringLiteral("terrain"), QStringLiteral("Gelände & Tischhöhen"));
    body.begin();
    QStringList lines;
    for (const auto& [label, value] : terrainReportRows(state_.planner)) lines << qt(label + ": " + value);
    if (!lines.isEmpty()) keyedText(body, QStringLiteral("rows"), lines.join(QLatin1Char('\n')));
    // Height data can be entered only once every area has connected module tables. The table box
    // in the roof editor keeps the other side of this rule: it is locked while a terrain model
    // exists, so the tables can't be taken away from under it.
    const bool tables = allAreasHaveTables(state_.planner);
    if (!tables) {
        keyedHint(body, QStringLiteral("tablesHint"),
                  QStringLiteral("Für Gelände auf allen Belegungsflächen zusammenhängende Modultische aktivieren."));
    }
    const bool terrain = isPresent(state_.planner, "terrain");
    std::vector<RowButton> buttons;
    buttons.push_back({QStringLiteral("Gelände erfassen / bearbeiten"), tables,
                       [this] { run([this] { openTerrainDialog(state_, this); }); }});
    // Table heights need both the terrain and a finished layout. A planner without the layoutReady
    // key counts as not ready.
    if (terrain && state_.planner.value("layoutReady", false) == true) {
        buttons.push_back({QStringLiteral("Tischhöhen anzeigen"), true,
                           [this] { run([this] { showTableHeightsDialog(state_, this); }); }});
    }
    if (terrain) {
        buttons.push_back({QStringLiteral("Höhenmodell entfernen"), true,
                           [this] { run([this] { removeTerrain(state_); }); }, true});
    }
    keyedButtonRow(body, QStringLiteral("buttons"), buttons);
    if (terrain) {
        keyedHint(body, QStringLiteral("terrainHint"),
                  QStringLiteral(
                      "Lineares Höhenraster ohne Extrapolation. Starre, waagerecht quer zur Tischrichtung "
                      "ausgerichtete Tische; Unterkante über dem höchsten Geländepunkt im gesamten Tischgrundriss, "
                      "zuzüglich Höhenunsicherheit und Zusatzanhebung. Bei Trackern gilt zusätzlich der vollständige "
                      "Schwenkbereich. Keine Gründungs-/Statikbemessung. Außerhalb des Rasters fehlen "
                      "Geländeabschattung und Bodenreflexion; ausreichendes Umfeld mit erfassen."));
    }
    body.end();
}

void PlannerSidePanels::refreshAreasCard() {
    const Json& project = state_.controller().project();
    const bool ground = isGroundProject(project);
    const QString surface = qt(describeSurfaceKind(project));
    // No outline is being drawn. While one is, the drawing tools and the delete buttons of the
    // list are disabled and the item editor is left out, so the drawing can be finished or
    // cancelled without the lists changing from this card.
    const bool idle = !state_.drawing.has_value();
    KeyedColumn& body = cardBody(QStringLiteral("areas"), QStringLiteral("1 · Flächen & Hindernisse"));
    body.begin();

    // Drawing tools.
    std::vector<RowButton> tools;
    tools.push_back({QStringLiteral("Fläche zeichnen"), idle, [this] { run([this] { startDrawing(state_, "roof"); }); }});
    tools.push_back({surface + QStringLiteral(" über Maße"), idle,
                     [this] { run([this] { openAreaFromDimensionsDialog(state_, map_ ? map_() : nullptr, this); }); }});
    tools.push_back({ground ? QStringLiteral("Ausschlussfläche zeichnen") : QStringLiteral("Hindernis zeichnen"), idle,
                     [this] { run([this] { startDrawing(state_, "obstacle"); }); }});
    if (ground) {
        tools.push_back({QStringLiteral("Zufahrt zeichnen"), idle,
                         [this] { run([this] { startDrawing(state_, "access"); }); }});
        tools.push_back({QStringLiteral("Wartungsweg zeichnen"), idle,
                         [this] { run([this] { startDrawing(state_, "maintenance"); }); }});
    } else {
        // A dormer needs a selected roof to sit on, and that roof may not be a dormer itself. With
        // an obstacle selected, or nothing at all, item is null and the tool is disabled.
        const Json* item = state_.obstacle ? nullptr : selectedPlannerItem(state_);
        const bool dormerable = item != nullptr && !isPresent(*item, "dormerKind");
        tools.push_back({QStringLiteral("Gaube zeichnen"), idle && dormerable,
                         [this] { run([this] { startDrawing(state_, "dormer"); }); }});
    }
    // Where the planning goes while no roof is drawn yet.
    setJumpPath(keyedButtonRow(body, QStringLiteral("tools"), tools), QStringLiteral("planner.drawingTools"));

    // While drawing.
    if (state_.drawing) {
        const std::string& kind = *state_.drawing;
        std::string what = "Hindernis";
        if (kind == "dormer") {
            const Json& roofs = listOf(state_.planner, "roofs");
            // A missing parent becomes -1, which fails the range check just like an index behind
            // the end of the list. The name is then empty and nothing outside the list is read.
            const std::int64_t parent = state_.dormerParent.value_or(-1);
            const std::string name = parent >= 0 && parent < static_cast<std::int64_t>(roofs.size())
                                         ? textOf(jsonAt(roofs[static_cast<std::size_t>(parent)], "name"))
                                         : std::string();
            what = "Gaube auf " + name;
        } else if (kind == "roof") {
            what = describeSurfaceKind(project);
        } else if (kind == "access" || kind == "maintenance") {
            what = groundRoleLabel(kind);
        }
        keyedHint(body, QStringLiteral("drawHint"),
                  qt(what + kDrawHintTail));
        // An outline needs three points before it can be closed, and one before a point can be
        // taken back. A draft that is no array counts as having no points; cancelling is possible
        // in any case.
        const std::size_t points = state_.draft.is_array() ? state_.draft.size() : 0;
        keyedButtonRow(body, QStringLiteral("drawButtons"),
                       {{QStringLiteral("Fläche abschließen"), points >= 3,
                         [this] { run([this] { finishDrawing(state_, this); }); }},
                        {QStringLiteral("Letzten Punkt löschen"), points >= 1,
                         [this] { removeWithNotice([this] { return removeLastDrawnPoint(state_); }); }, true},
                        {QStringLiteral("Abbrechen"), true,
                         [this] { removeWithNotice([this] { return cancelDrawing(state_); }); }, true}});
    }

    // The list.
    const Json& roofs = listOf(state_.planner, "roofs");
    // Rows are keyed by position and not by the area's id. After the first of three areas is
    // deleted, row 0 shows the former second area, and its callbacks still fit because they hold
    // the index 0.
    for (std::size_t i = 0; i < roofs.size(); ++i) {
        const Json& roof = roofs[i];
        const auto index = static_cast<std::int64_t>(i);
        auto* row = body.widget<PlannerListRow>(QStringLiteral("row:r:%1").arg(i), [&] {
            return new PlannerListRow([this, index] { run([this, index] { selectPlannerItem(state_, false, index); }); },
                                      [this, index] { deleteItem(false, index); });
        });
        const bool dormer = isPresent(roof, "dormerKind");
        row->update(qt(textOf(jsonAt(roof, "name")) + "\n" + plannerListLine(roof)), dormer,
                    !state_.obstacle && state_.selected == index,
                    dormer ? QStringLiteral("Gaube löschen") : QStringLiteral("Fläche einschließlich Gauben löschen"),
                    idle);
    }
    const Json& obstacles = listOf(state_.planner, "obstacles");
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        auto* row = body.widget<PlannerListRow>(QStringLiteral("row:o:%1").arg(i), [&] {
            return new PlannerListRow([this, index] { run([this, index] { selectPlannerItem(state_, true, index); }); },
                                      [this, index] { deleteItem(true, index); });
        });
        // An obstacle without a name is shown by its position counted from 1, the same name that
        // deleteItem uses in its notice.
        std::string name = textOf(jsonAt(obstacles[i], "name"));
        if (name.empty()) name = "Hindernis " + std::to_string(i + 1);
        row->update(qt(name), false, state_.obstacle && state_.selected == index,
                    QStringLiteral("Fläche einschließlich Gauben löschen"), idle);
    }

    // This check is what allows refreshItemEditor to dereference the selected item without testing
    // it again.
    if (idle && selectedPlannerItem(state_) != nullptr) refreshItemEditor(body, itemKey());
    body.end();
}

void PlannerSidePanels::refreshItemEditor(KeyedColumn& body, const QString& id) {
    const Json& project = state_.controller().project();
    const bool ground = isGroundProject(project);
    const bool terrain = isPresent(state_.planner, "terrain");
    // A copy, so the references taken from it below don't depend on the planner staying unchanged
    // while the widgets are built. The caller must have made sure that an item is selected.
    const Json item = *selectedPlannerItem(state_);
    QString hint;
    // The point index counts from 0 and the text from 1, so index 0 is shown as "Punkt 1". The
    // delete button for a corner appears under the same condition.
    if (state_.point) {
        hint = QStringLiteral("Punkt %1: neuen Ort anklicken oder löschen.").arg(*state_.point + 1);
    } else if (ground) {
        hint = QStringLiteral("Weiße Punkte ziehen oder auswählen. Grundstücksgrenzen, Sperrflächen und Wege anhand "
                              "der Quelle prüfen.");
    } else {
        hint = QStringLiteral("Weiße Punkte ziehen oder auswählen. Herkunft der Dachwerte wird je Fläche angezeigt; "
                              "Traufkante und Neigung vor Ort prüfen.");
    }
    keyedHint(body, QStringLiteral("editorHint"), hint);
    if (state_.point) {
        keyedButton(body, QStringLiteral("deleteVertex"), QStringLiteral("Ausgewählten Eckpunkt löschen"), true,
                    [this] { removeWithNotice([this] { return deleteSelectedVertex(state_); }); });
    }
    if (state_.obstacle) {
        if (ground) {
            keyedTextField(body, id + QStringLiteral(":obstacleName"),
                           QStringLiteral("Name der Ausschlussfläche / des Wegs"), textOf(jsonAt(item, "name")),
                           [this](const std::string& text) { run([this, text] { renameObstacle(state_, text); }); });
            const Json& role = jsonAt(item, "groundRole");
            // An area without a stored role is shown as a plain exclusion area; nothing is written
            // until the user chooses. The shown role is part of the combo box's key, so a role
            // changed elsewhere leads to a new box instead of one with the old choice.
            const QString shown = role.is_string() ? qt(role.get<std::string>()) : QStringLiteral("exclusion");
            std::vector<std::pair<QString, QString>> entries;
            for (const GroundRoleLabel& entry : groundRoleLabels) entries.emplace_back(entry.role, entry.label);
            keyedCombo(body, id + QStringLiteral(":role:") + shown, QStringLiteral("Flächennutzung"), entries, shown,
                       [this](const QString& value) {
                           run([this, value] { setGroundRole(state_, value.toStdString()); });
                       });
        }
        // A missing height is shown as 0, which the label explains as a mere exclusion area.
        // Emptying the field and an entry the field reports as invalid both clear the stored
        // height, so an obstacle doesn't keep a height that is no longer on the screen.
        const Json& height = jsonAt(item, "heightM");
        layoutNumber(
            body, id + QStringLiteral(":heightM"), QStringLiteral("Hindernishöhe (m; 0 = nur Sperrfläche)"),
            height.is_number() ? height : Json(0),
            [this](std::optional<double> v) {
                if (v) {
                    setObstacleHeight(state_, v);
                } else {
                    clearObstacleHeight(state_);
                }
            },
            [this] { clearObstacleHeight(state_); });
        const Json& base = jsonAt(item, "baseHeightM");
        layoutNumber(body, id + QStringLiteral(":obstacleBase"),
                   terrain ? QStringLiteral("Zusätzliche Fußhöhe über Gelände (m)")
                           : QStringLiteral("Höhe des Hindernisfußes über Bezugsebene (m)"),
                   base.is_number() ? base : Json(0),
                   [this](std::optional<double> v) { setSelectedItemNumber(state_, "baseHeightM", v); });
        keyedHint(body, QStringLiteral("obstacleExample"),
                  QStringLiteral("Beispiel: Kamin auf einem 6 m hohen Flachdach: Hindernisfuß 6 m, Hindernishöhe 1,5 m. "
                                 "Ein Baum auf dem Boden: Hindernisfuß 0 m. Alle Flächen und Hindernisse verwenden "
                                 "dieselbe Bezugsebene."));
        // What follows applies to roof areas only: tilt, direction, mounting and rows.
        return;
    }
    refreshRoofEditor(body, id, item, ground, terrain);
}

// Builds the fields from top to bottom according to the mounting. Pitched areas stop after the
// base height, while the raised mountings go on to the lower edge, the tables and the row gap.
// `roof` is the caller's copy and serves for display; the callbacks go to the selected item in
// state_.
void PlannerSidePanels::refreshRoofEditor(KeyedColumn& body, const QString& id, const Json& roof, bool ground,
                                          bool terrain) {
    const std::string mounting = textOf(jsonAt(roof, "mounting"));
    // Where the planning check's findings on this area's heights and gaps land.
    const QString areaPath = QStringLiteral("planner.roofs.%1.").arg(state_.selected);
    // Dormer block.
    if (isPresent(roof, "dormerKind")) {
        std::string onParent;
        // The subscript on a const value doesn't add a missing key, so isPresent has to come first
        // here and for dormerKind. If the parent isn't in the list, the name is simply empty.
        if (isPresent(roof, "parentRoofId")) onParent = " auf " + roofNameById(state_.planner, roof["parentRoofId"]);
        keyedHint(body, QStringLiteral("dormerHint"),
                  qt(std::string(dormerKindLabel(textOf(roof["dormerKind"]))) + onParent +
                     " · Eigene Modulbelegung; der Umriss sperrt nur die zugehörige Hauptdachfläche."));
        if (isPresent(roof, "parentRoofId")) {
            // A dormer without a stored clearance is shown with 0.3 m; the value is only displayed
            // and isn't written by this refresh.
            const Json& clearance = jsonAt(roof, "parentClearanceM");
            layoutNumber(body, id + QStringLiteral(":clearance"), QStringLiteral("Abstand der Hauptdachmodule zur Gaube (m)"),
                       clearance.is_number() ? clearance : Json(0.3),
                       [this](std::optional<double> v) { setDormerClearance(state_, v); });
        }
        keyedCheck(body, id + QStringLiteral(":dormerHeight"), QStringLiteral("Gaubenhöhe geprüft"),
                   jsonAt(roof, "heightConfirmed") == Json(true), true,
                   [this](bool on) { run([this, on] { setDormerHeightChecked(state_, on); }); },
                   QStringLiteral("Geometrische Schätzung anhand des Aufmaßes prüfen. Relevant für den Gaubenschatten."));
    }
    // Summary box.
    QStringList summary;
    summary << qt(roofCompassName(roof)) + QStringLiteral(" · ") + plannerAngleText(jsonAt(roof, "azimuth"), 2) + QStringLiteral("°");
    summary << QStringLiteral("Richtung: ") + qt(valueSourceLabel(jsonAt(roof, "azimuthSource")));
    summary << QStringLiteral("Neigung: ") + qt(valueSourceLabel(jsonAt(roof, "tiltSource")));
    // The roof's own tilt is listed only where the modules can stand at another angle than the
    // roof. For pitched mounting they lie parallel to it, and a second angle would only confuse.
    if (isPresent(roof, "roofTilt") && mounting != "pitched") {
        summary << QStringLiteral("Dachfläche: ") + plannerAngleText(roof["roofTilt"], 1) +
                       QStringLiteral("° · Modulneigung separat wählbar");
    }
    keyedHint(body, QStringLiteral("summary"), summary.join(QLatin1Char('\n')));
    keyedConfirmation(body, id + QStringLiteral(":confirmValues"),
                      ground ? QStringLiteral("Modulwerte geprüft") : QStringLiteral("Dachwerte geprüft"),
                      !roofValuesConfirmed(roof), [this] { run([this] { confirmRoofValues(state_); }); });
    keyedTextField(body, id + QStringLiteral(":name"), ground ? QStringLiteral("Name der Fläche") : QStringLiteral("Name der Dach- oder Freifläche"),
                   textOf(jsonAt(roof, "name")),
                   [this](const std::string& text) { run([this, text] { renameRoof(state_, text); }); });
    layoutNumber(body, id + QStringLiteral(":tilt"), QStringLiteral("Modulneigung (°)"), jsonAt(roof, "tilt"),
               [this](std::optional<double> v) { setRoofTilt(state_, v); });
    // For paired mounting the field shows the direction of the first half, taken from
    // surfaceAzimuth with index 0, and writes through setPairAzimuth. The eave choice and the
    // reversal are offered for one-sided mountings only.
    if (mounting == "eastWest") {
        layoutNumber(body, id + QStringLiteral(":pair"), QStringLiteral("Erste Paarhälfte (Süd 0°, Ost −90°, West 90°)"),
                   Json(surfaceAzimuth(roof, 0)), [this](std::optional<double> v) { setPairAzimuth(state_, v); });
    } else {
        if (edgeAzimuthDeviation(roof)) {
            keyedHint(body, QStringLiteral("deviation"),
                      QStringLiteral("Die gespeicherte Ausrichtung weicht von der gewählten %1 ab. Kante erneut "
                                     "wählen und Belegung prüfen.")
                          .arg(ground ? QStringLiteral("Kante") : QStringLiteral("Dachkante")));
        }
        layoutNumber(body, id + QStringLiteral(":azimuth"), QStringLiteral("Ausrichtung (Süd 0°, Ost −90°, West 90°)"),
                   jsonAt(roof, "azimuth"), [this](std::optional<double> v) { setRoofAzimuth(state_, v); });
        const Json& polygon = jsonAt(roof, "polygon");
        const std::size_t n = polygon.is_array() ? polygon.size() : 0;
        std::vector<std::pair<QString, QString>> edges;
        for (std::size_t i = 0; i < n; ++i) {
            // The last edge leads back to the first point: with four points, index 3 gives "Punkt
            // 4 → 1". The entry's value stays the index counted from 0, which is what
            // chooseEaveEdge receives.
            edges.emplace_back(QString::number(i), QStringLiteral("Punkt %1 → %2").arg(i + 1).arg((i + 1) % n + 1));
        }
        const Json& eave = jsonAt(roof, "eaveEdge");
        const QString eaveValue = eave.is_number() ? QString::number(eave.get<std::int64_t>()) : QString();
        // Both the chosen edge and the number of points are part of the key. A corner added to a
        // four-sided area changes the end of the key from 4 to 5, so the box is made again with
        // the new edges. Without a chosen edge the value is empty and matches none of the entries.
        keyedCombo(body, id + QStringLiteral(":eave:%1:%2").arg(eaveValue).arg(n),
                   ground ? QStringLiteral("Kante für Richtung wählen") : QStringLiteral("Traufkante für Richtung wählen"),
                   edges, eaveValue, [this](const QString& value) {
                       run([this, value] { chooseEaveEdge(state_, value.toLongLong()); });
                   });
        if (mounting == "pitched") {
            keyedText(body, QStringLiteral("pitchedNote"),
                      QStringLiteral("Für dachparallele Module die tatsächliche Traufkante wählen. Dachlinien und "
                                     "Modulreihen getrennt am Luftbild prüfen. Der geografische Winkel ist nicht der "
                                     "Bildwinkel."),
                      true);
        }
        keyedButton(body, QStringLiteral("reverse"), qt(roofCompassName(roof)) + QStringLiteral(" · Richtung umkehren"),
                    true, [this] { run([this] { reverseRoofDirection(state_); }); }, true);
    }
    std::vector<std::pair<QString, QString>> mountings;
    if (ground) {
        mountings = {{QStringLiteral("eastWest"), QStringLiteral("Bodenaufständerung · Ost/West")},
                     {QStringLiteral("ground"), QStringLiteral("Freifläche · einseitig")}};
    } else {
        mountings = {{QStringLiteral("pitched"), QStringLiteral("Dachparallel")},
                     {QStringLiteral("eastWest"), QStringLiteral("Flachdach · paarweise (Ost/West)")},
                     {QStringLiteral("ground"), QStringLiteral("Freifläche · einseitig")},
                     {QStringLiteral("flat"), QStringLiteral("Flachdach · einseitig")}};
    }
    keyedCombo(body, id + QStringLiteral(":mounting:") + qt(mounting), QStringLiteral("Montage"), mountings,
               qt(mounting),
               [this](const QString& value) { run([this, value] { changeRoofMounting(state_, value.toStdString()); }); });
    const Json& base = jsonAt(roof, "baseHeightM");
    // Terrain comes first in this choice, because the value then means a lift of the tables above
    // the ground model and no longer a height above the reference plane, whatever the mounting is.
    QString baseLabel = terrain ? QStringLiteral("Zusätzliche Tischanhebung (m)")
                        : mounting == "pitched" ? QStringLiteral("Traufhöhe über Bezugsebene (m)")
                        : ground                ? QStringLiteral("Höhe der Fläche über Bezugsebene (m)")
                                                : QStringLiteral("Höhe der Dach-/Grundfläche über Bezugsebene (m)");
    layoutNumber(body, id + QStringLiteral(":base"), baseLabel, base.is_number() ? base : Json(0),
               [this](std::optional<double> v) { setSelectedItemNumber(state_, "baseHeightM", v); });
    if (mounting != "pitched") {
        const Json& lower = jsonAt(roof, "lowerEdgeM");
        auto* lowerField = layoutNumber(body, id + QStringLiteral(":lower"),
                   terrain ? QStringLiteral("Mindestbodenfreiheit unter dem Tisch (m)")
                           : QStringLiteral("Modulunterkante über der Fläche (m)"),
                   lower.is_number() ? lower : Json(0.15),
                   [this](std::optional<double> v) { setSelectedItemNumber(state_, "lowerEdgeM", v); });
        setJumpPath(lowerField, areaPath + QStringLiteral("lowerEdgeM"));
    }
    // Only the three raised mountings have rows with a gap to set. Pitched mounting and an unknown
    // value end here.
    if (mounting != "eastWest" && mounting != "ground" && mounting != "flat") return;
    const bool table = roofHasTable(roof);
    if (ground) {
        // The tracker editor works on the live item and not on the copy in `roof`, since its
        // changes have to reach the planner.
        Json* item = selectedPlannerItem(state_);
        auto* tracker = body.widget<TrackerEditor>(id + QStringLiteral(":tracker"), [&] {
            return new TrackerEditor(*item, state_.planner, [this](bool movesModules) {
                run([this, movesModules] { commitPlannerEdit(state_, {.invalidate = movesModules}); });
            });
        });
        // The editor widget can outlive many refreshes, but edits may move the items in the
        // planner or replace them. It therefore gets fresh references on each pass, including the
        // one that created it.
        tracker->rebind(*item, state_.planner);
        auto* tableBox = keyedCheck(body, id + QStringLiteral(":table"), QStringLiteral("Zusammenhängende Modultische"), table, !terrain,
                   [this](bool on) {
                       // Here changeLayoutSetting encloses run(), whereas the number fields leave
                       // run() out: their errors have to reach runField to be shown at the field,
                       // and a check box has no text to keep a refusal for.
                       changeLayoutSetting([this, on] { run([this, on] { setSelectedTableEnabled(state_, on); }); },
                                           "Modultische");
                   },
                   QStringLiteral("Vollständige Tische platzieren und gezielt ausschließen"));
        setJumpPath(tableBox, areaPath + QStringLiteral("table"));
        if (table) {
            const Json& grid = roof["table"];
            const struct {
                const char* key;
                const char* label;
            } tableFields[] = {{"columns", "Module nebeneinander je Tisch"},
                               {"rows", "Modulreihen übereinander je Tischseite"},
                               {"gap", "Lichter seitlicher Tischabstand (m)"}};
            // One field per entry, with the same name used for the widget key, the stored value
            // and the jump path. For area 0 the gap ends up at "planner.roofs.0.table.gap". The
            // callback holds its own copy of the key, because it runs long after the loop variable
            // has gone.
            for (const auto& f : tableFields) {
                const std::string key = f.key;
                auto* field = layoutNumber(body, id + QStringLiteral(":table:") + f.key, QString::fromUtf8(f.label),
                                           jsonAt(grid, f.key),
                                           [this, key](std::optional<double> v) { setSelectedTableValue(state_, key, v); });
                setJumpPath(field, areaPath + QStringLiteral("table.") + QString::fromUtf8(f.key));
            }
            keyedHint(body, QStringLiteral("tableHint"),
                      QStringLiteral("Die Modulreihen liegen in einer gemeinsamen geneigten Tischebene. Bei paarweiser "
                                     "Aufständerung gilt die Konfiguration je Seite. Unterkante und Abstände anhand des "
                                     "Montagesystems prüfen."));
        }
    }
    // Tables decide the wording before the mounting does: on a paired area with tables the gap
    // lies between rows of tables and not between module pairs.
    const QString gapLabel = table                    ? QStringLiteral("Lichter Abstand zwischen Tischreihen (m)")
                             : mounting == "eastWest" ? QStringLiteral("Lichter Abstand zwischen Modulpaaren (m)")
                                                      : QStringLiteral("Lichter Abstand zwischen Reihen (m)");
    // Unlike the base height and the lower edge, a missing row gap isn't replaced by a default;
    // the field gets the value as it is stored.
    auto* rowGapField = layoutNumber(body, id + QStringLiteral(":rowGap"), gapLabel, jsonAt(roof, "rowGap"),
                                     [this](std::optional<double> v) { setSelectedItemNumber(state_, "rowGap", v); });
    setJumpPath(rowGapField, areaPath + QStringLiteral("rowGap"));
    if (mounting == "eastWest") {
        keyedHint(body, QStringLiteral("mountingHint"),
                  QStringLiteral("Paarweise Aufständerung mit ") + fixed(jsonAt(roof, "tilt"), 0) +
                      QStringLiteral("°: ") + qt(describeTableAzimuth(roof)) +
                      QStringLiteral(". Jede Hälfte wird als eigene Ertragsfläche berechnet. Winkel und Ausrichtung "
                                     "anhand des Montagesystems wählen."));
    } else {
        keyedHint(body, QStringLiteral("mountingHint"),
                  QStringLiteral("Freifläche mit wählbarer Modulneigung und Ausrichtung. Reihenabstand anhand des "
                                 "Montagesystems und des Verschattungskonzepts prüfen."));
    }
    keyedHint(body, QStringLiteral("rowHint"),
              QStringLiteral("Reihenabstände bestimmen die Belegung. Die optionale geometrische Verschattungsrechnung "
                             "berücksichtigt die gegenseitige Abschattung innerhalb dieser Fläche; Geländegefälle und "
                             "Tragwerk bleiben außerhalb des Modells."));
}

}  // namespace vantero
