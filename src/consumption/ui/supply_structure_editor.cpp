/*
 * Builds the section for the supply structure: the GGV outlets with their units and, below, the
 * park structure. refresh compares the parts of the project shown here with those of the last
 * build and calls rebuild only if they differ. The handlers made by rebuild hold a copy of the GGV
 * section, change it and pass it to writeGgv, which checks and stores it, tells the owner through
 * onWritten_ and refreshes. Those callbacks may destroy the editor, so it is tested through a
 * QPointer afterwards.
 */
#include "consumption/ui/supply_structure_editor.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "consumption/ggv_section.hpp"
#include "consumption/section_edit_check.hpp"
#include "document/clock.hpp"
#include "document/german_number.hpp"
#include "document/schema_version.hpp"
#include "parks/ui/park_structure_tile.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/keyed_rows.hpp"

namespace vantero {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }
// Only a real boolean counts; a number 1 or the text "true" is read as false.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// These two differ in the third member, which marks the column as numeric.
FieldSpec text(const char* key, const char* label) { return {key, label, false, std::nullopt, false}; }
FieldSpec number(const char* key, const char* label) { return {key, label, true, std::nullopt, false}; }

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<FieldSpec>& unitColumns() {
    static const std::vector<FieldSpec> specs = {
        text("name", "Bezeichnung"),
        number("annualKwh", "Jahresverbrauch kWh (0 = noch nicht erfasst)"),
        number("weight", "Aufteilungsgewicht"),
        number("retailPriceCt", "Reststrompreis ct/kWh (0 = noch nicht erfasst)"),
    };
    return specs;
}

}  // namespace

// The layout must exist before refresh, which builds the content into it. built_ has no content
// yet, so this first call leads to a build.
SupplyStructureEditor::SupplyStructureEditor(FormHost& host, std::function<void()> onWritten, QWidget* parent)
    : QWidget(parent), host_(host), onWritten_(std::move(onWritten)) {
    confirm_ = [this](const QString& message) { return confirmAction(this, message); };
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    refresh();
}

// The runner reaches the lists and the park tile only while they are built. Setting built_ to null
// makes the next comparison fail, as the state is always an object, and so forces the rebuild.
void SupplyStructureEditor::setDialogRunner(RepeatableEntryList::DialogRunner runner) {
    runner_ = std::move(runner);
    built_ = Json();
    refresh();
}

// state collects what the section depends on. A value that rebuild starts to read must be added
// here too, or a change to it would not show.
void SupplyStructureEditor::refresh() {
    const Json& project = host_.project();
    Json state = Json::object();
    state["ggv"] = jsonAt(project, "ggv");
    state["groundPark"] = jsonAt(project, "groundPark");
    state["installationType"] = jsonAt(jsonAt(project, "system"), "installationType");
    const Json& roofs = jsonAt(jsonAt(project, "planner"), "roofs");
    state["hasAreas"] = roofs.is_array() && !roofs.empty();
    // Included so that a switch to another project with the same structure still builds anew; the
    // handlers hold data of the project they were built for.
    state["id"] = host_.projectId();
    // A typed collector id keeps its field; the section is built anew only
    // when what it shows changed.
    if (jsonEquals(state, built_)) return;
    // Never destroy the field being typed in; the next refresh after the
    // edit builds the section anew.
    if (QWidget* focus = QApplication::focusWidget(); focus && content_ && content_->isAncestorOf(focus)) return;
    // Stored only after the focus test. Had it been stored before, the postponed rebuild would
    // never happen, because the next refresh would find nothing changed.
    built_ = std::move(state);
    rebuild();
}

// The check comes first inside the action, so an exception from it skips the write.
void SupplyStructureEditor::writeGgv(const Json& ggv) {
    const QPointer<SupplyStructureEditor> self(this);
    runFormAction(host_, this, [&] {
        checkGgvEdit(ggv);
        host_.setProjectField("ggv", ggv);
    });
    if (self && onWritten_) onWritten_();
    // Tested again, because onWritten_ runs the owner's code and may have deleted this editor.
    if (self) refresh();
}

void SupplyStructureEditor::rebuild() {
    if (content_) discardWidget(content_);
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(content_);
    const Json& project = host_.project();
    const bool ground = isGroundProject(project);

    Json ggv;
    if (jsonAt(project, "ggv").is_object()) {
        ggv = deepCopyJson(jsonAt(project, "ggv"));
    } else {
        // A project without a GGV section is shown with the defaults, switched off and with no
        // units. This is a local value: it enters the project only when the user changes
        // something.
        ggv = defaultGgvSection(project);
        ggv["enabled"] = false;
        ggv["inputMode"] = "units";
        ggv["units"] = Json::array();
    }

    std::vector<QWidget*> parts;
    parts.push_back(makeWrappedText(
        QStringLiteral("Anlagenart, Einheiten und Erzeugungsgruppen bestimmen die Zeichnung. Bestehende Dach- und "
                       "Flächendaten bleiben erhalten; fehlende Angaben bleiben offen."),
        content_));

    // GGV outlets
    auto* ggvBox = new QWidget;
    auto* ggvColumn = new QVBoxLayout(ggvBox);
    ggvColumn->setContentsMargins(0, 0, 0, 0);
    auto* enabled = new QCheckBox(QStringLiteral("GGV-Nutzungsabgänge einbeziehen"), ggvBox);
    enabled->setObjectName(QStringLiteral("ggvOutlets"));
    enabled->setChecked(isTrue(jsonAt(ggv, "enabled")));
    enabled->setEnabled(!ground);
    // Listens to clicked and not to toggled, because clicked comes from the user and not from
    // setChecked, so building the box does not write to the project.
    connect(enabled, &QCheckBox::clicked, this, [this, ggv](bool on) {
        Json copy = ggv;
        copy["enabled"] = on;
        writeGgv(copy);
    });
    ggvColumn->addWidget(enabled);
    // In building mode the units are derived from a count and cannot be edited one by one; the
    // button below turns them into stored units. Every other mode shows the list.
    if (isTrue(jsonAt(ggv, "enabled")) && textIs(jsonAt(ggv, "inputMode"), "building")) {
        const Json& count = jsonAt(ggv, "unitCount");
        const std::string shown = count.is_number() ? formatGermanNumber(count, 0) : std::string("–");
        ggvColumn->addWidget(makeWrappedText(
            qt(shown + " vorläufige Einheiten aus der Gebäudeangabe. Die Umstellung übernimmt diese ausdrücklich zur "
                       "Einzelprüfung."),
            ggvBox));
        auto* single = new QPushButton(QStringLiteral("Einheiten einzeln bearbeiten"), ggvBox);
        single->setObjectName(QStringLiteral("editUnits"));
        connect(single, &QPushButton::clicked, this, [this, ggv] {
            // The building values make the units; a broken count is
            // refused here instead of building its units.
            runFormAction(host_, this, [&] {
                checkGgvEdit(ggv);
                Json copy = ggv;
                // The derived units and the new mode go into one copy and one write, so the
                // project never has the units mode without its units.
                copy["units"] = listGgvUnits(ggv, host_.project());
                copy["inputMode"] = "units";
                writeGgv(copy);
            });
        });
        ggvColumn->addWidget(single, 0, Qt::AlignLeft);
    } else if (isTrue(jsonAt(ggv, "enabled"))) {
        const Json& units = jsonAt(ggv, "units");
        // The type is tested in the loop condition, so a missing list gives no boxes.
        for (std::size_t i = 0; units.is_array() && i < units.size(); ++i) {
            auto* box = new QCheckBox(qt(textOf(jsonAt(units[i], "name"))), ggvBox);
            box->setObjectName(qt("participating-" + textOf(jsonAt(units[i], "id"))));
            box->setToolTip(QStringLiteral("Teilnahme an der GGV"));
            box->setChecked(isTrue(jsonAt(units[i], "participating")));
            // The index and the copied section come from the same build, so i still fits the copy
            // even if the project's list has changed since.
            connect(box, &QCheckBox::clicked, this, [this, ggv, i](bool on) {
                Json copy = ggv;
                copy["units"][i]["participating"] = on;
                writeGgv(copy);
            });
            ggvColumn->addWidget(box);
            ggvColumn->addWidget(makeSmallText(QStringLiteral("Teilnahme an der GGV"), ggvBox));
        }
        RepeatableEntryList::Config list;
        list.title = QStringLiteral("Nutzungseinheit");
        list.entries = units;
        list.columns = unitColumns();
        list.maxEntries = 200;
        list.newEntry = [] {
            return Json{{"id", newShortId()}, {"name", "Neue Nutzungseinheit"}, {"annualKwh", 0},
                        {"participating", false}, {"weight", 1},          {"retailPriceCt", 0}};
        };
        // Tests the entry as the only unit of an otherwise unchanged section, so that a problem in
        // another unit does not block this one.
        list.check = [ggv](const Json& entry) {
            Json probe = ggv;
            probe["units"] = Json::array({entry});
            checkGgvEdit(probe);
        };
        // The list hands over all its entries, which replace the stored units as a whole, so
        // added, removed and changed units take the same path.
        list.onChanged = [this, ggv](const Json& entries) {
            Json copy = ggv;
            copy["units"] = entries;
            writeGgv(copy);
        };
        auto* unitList = new RepeatableEntryList(list, ggvBox);
        unitList->setObjectName(QStringLiteral("unitList"));
        if (runner_) unitList->setDialogRunner(runner_);
        ggvColumn->addWidget(unitList);
    }
    parts.push_back(new CollapsibleGroup(QStringLiteral("supply:ggv"), QStringLiteral("GGV · Nutzungseinheiten und Teilnahme"),
                                         ggvBox, true, content_));

    // Park structure
    ParkStructureTile::Hooks hooks;
    const QPointer<SupplyStructureEditor> self(this);
    // The tile can call this after the editor has gone, and onWritten_ can delete it in between,
    // hence both tests.
    hooks.refresh = [self] {
        if (!self) return;
        if (self->onWritten_) self->onWritten_();
        if (self) self->refresh();
    };
    // Answers no if the editor or its confirm function is gone, so nothing counts as confirmed
    // without a question.
    hooks.confirm = [self](const QString& message) { return self && self->confirm_ && self->confirm_(message); };
    hooks.dialogRunner = runner_;
    auto* parkBox = new ParkStructureTile(host_, std::move(hooks));
    parts.push_back(new CollapsibleGroup(QStringLiteral("supply:park"),
                                         QStringLiteral("Park · Trafostationen und Wechselrichtergruppen"), parkBox, true,
                                         content_));
    column->addWidget(buildSectionCard(QStringLiteral("Anlagenstruktur und Nutzungsabgänge"), parts, content_));
}

}  // namespace vantero
