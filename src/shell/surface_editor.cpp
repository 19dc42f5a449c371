/*
 * Shows the surfaces stored under system.surfaces, once as rows of editable fields and once as a
 * read-only list. Both widgets follow the project: refresh() compares the number of rows with the
 * number of stored surfaces, drops or appends rows at the end and then reloads every row. Adding
 * and removing change only the project and mark it changed, so the rows follow at the next
 * refresh(). Either change also clears the adopted layout, which is what makes the list show its
 * hint.
 */
#include "shell/surface_editor.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "document/german_number.hpp"
#include "document/planning_workflow.hpp"
#include "forms/cost_texts.hpp"
#include "forms/form_field_definitions.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_fields.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

const Json& surfacesOf(const Json& project) { return jsonAt(jsonAt(project, "system"), "surfaces"); }

// Anything but an array counts as 0, so a loop up to this count indexes array elements only.
int surfaceCount(const Json& project) {
    const Json& surfaces = surfacesOf(project);
    return surfaces.is_array() ? static_cast<int>(surfaces.size()) : 0;
}

// Adding or removing a surface drops the adopted layout and the planner.
void dropLayout(Json& project) {
    // The null roof is also what SurfaceList::refresh() tests; the module count came with the
    // dropped layout, so it returns to 0.
    project["roof"] = nullptr;
    project["planner"] = nullptr;
    project["system"]["moduleCount"] = 0;
}

}  // namespace

SurfaceEditor::SurfaceEditor(FormHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rowsBox_ = new QVBoxLayout;
    rowsBox_->setSpacing(12);
    layout->addLayout(rowsBox_);
    add_ = new QPushButton(QStringLiteral("Dachfläche hinzufügen"), this);
    add_->setIcon(appIcon(AppIcon::Add));
    layout->addWidget(add_, 0, Qt::AlignLeft);
    connect(add_, &QPushButton::clicked, this, &SurfaceEditor::addSurface);
    // Has to come last, since refresh() uses rowsBox_ and add_.
    refresh();
}

void SurfaceEditor::refresh() {
    const int count = surfaceCount(host_.project());
    // Rows leave only from the end, so each remaining row keeps the index its fields and button
    // were built with. If B is removed from A, B, C, the third row goes and the second one reloads
    // as C.
    while (rowCount() > count) {
        Row row = rows_.back();
        rows_.pop_back();
        discardWidget(row.fields);
    }
    while (rowCount() < count) {
        const int index = rowCount();
        auto* fields = new DefinitionFieldFlow(host_, this);
        auto* remove = new QToolButton;
        remove->setIcon(appIcon(AppIcon::Remove));
        remove->setToolTip(QStringLiteral("Dachfläche entfernen"));
        connect(remove, &QToolButton::clicked, this, [this, index] { removeSurface(index); });
        fields->setDefinitions(surfaceFieldDefinitions(index));
        fields->setTrailingWidget(remove);
        rowsBox_->addWidget(fields);
        rows_.push_back({fields, remove});
    }
    // Old rows are reloaded too, because a removal moves the later surfaces down by one index.
    // Deleting is open from two surfaces on, so one always remains.
    for (const Row& row : rows_) {
        row.fields->refresh();
        row.remove->setEnabled(count >= 2);
    }
    add_->setEnabled(count < kMaxSurfaces);
}

void SurfaceEditor::addSurface() {
    runFormAction(host_, this, [this] {
        // Checks the limit against the project itself, as the button shows only the state of the
        // last refresh(). At 19 surfaces one more is added; at 20 nothing changes and the layout
        // stays.
        if (surfaceCount(host_.project()) >= kMaxSurfaces) return;
        Json& project = host_.editableProject();
        project["system"]["surfaces"].push_back(Json{{"name", ""}, {"kwp", 0}, {"tilt", 35}, {"azimuth", 0}});
        dropLayout(project);
        // A named local, so that the scope is still alive during markProjectChanged(); an unnamed
        // temporary would end before that call.
        const EditTargetScope target({"system.surfaces"});
        host_.markProjectChanged();
    });
}

void SurfaceEditor::removeSurface(int index) {
    runFormAction(host_, this, [this, index] {
        // Asks the project again, since the row may be older than the last change: erase() past
        // the end is undefined, and the last surface must stay. Leaving here also keeps the
        // adopted layout.
        if (surfaceCount(host_.project()) < 2 || index >= surfaceCount(host_.project())) return;
        Json& project = host_.editableProject();
        Json& surfaces = project["system"]["surfaces"];
        surfaces.erase(surfaces.begin() + index);
        dropLayout(project);
        const EditTargetScope target({"system.surfaces"});
        host_.markProjectChanged();
    });
}

SurfaceList::SurfaceList(FormHost& host, std::function<void()> openPlanner, QWidget* parent)
    : QWidget(parent), host_(host), openPlanner_(std::move(openPlanner)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rowsBox_ = new QVBoxLayout;
    layout->addLayout(rowsBox_);
    changed_ = new HintBox(QString(), this);
    layout->addWidget(changed_);
    edit_ = new QPushButton(this);
    edit_->setIcon(appIcon(AppIcon::Edit));
    layout->addWidget(edit_, 0, Qt::AlignLeft);
    note_ = makeSmallText(QString(), this);
    layout->addWidget(note_);
    connect(edit_, &QPushButton::clicked, this, [this] {
        // Without a callback the click does nothing; calling an empty std::function would throw
        // std::bad_function_call.
        if (openPlanner_) runFormAction(host_, this, openPlanner_);
    });
    refresh();
}

void SurfaceList::refresh() {
    const Json& project = host_.project();
    const Json& surfaces = surfacesOf(project);
    const int count = surfaceCount(project);
    while (rowCount() > count) {
        discardWidget(rows_.back().widget);
        rows_.pop_back();
    }
    while (rowCount() < count) {
        auto* widget = new QWidget(this);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 4, 0, 4);
        auto* symbol = new QLabel(QStringLiteral("▦"), widget);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(widget);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto* subtitle = makeSmallText(QString(), widget);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        auto* modules = new QLabel(widget);
        row->addWidget(symbol);
        row->addLayout(texts, 1);
        row->addWidget(modules);
        rowsBox_->addWidget(widget);
        rows_.push_back({widget, title, subtitle, modules});
    }
    // New rows are built with empty labels, so this loop fills them and renews the kept ones in
    // the same pass.
    for (int i = 0; i < count; ++i) {
        const Json& surface = surfaces[static_cast<std::size_t>(i)];
        const Json& name = jsonAt(surface, "name");
        // A name that is not a string or is empty gives way to the description of the project's
        // surface kind.
        const std::string title = name.is_string() && !name.get_ref<const std::string&>().empty()
                                      ? name.get<std::string>()
                                      : describeSurfaceKind(project);
        rows_[i].title->setText(qt(title));
        rows_[i].subtitle->setText(qt(formatGermanNumber(jsonAt(surface, "kwp"), 2) + " kWp · " +
                                      formatGermanNumber(jsonAt(surface, "tilt"), 0) + "° Neigung · " +
                                      formatGermanNumber(jsonAt(surface, "azimuth"), 0) + "° Ausrichtung"));
        rows_[i].modules->setText(qt(formatGermanNumber(jsonAt(surface, "modules"), 0) + " Module"));
    }
    const std::string tool = plannerToolName(project);
    changed_->setText(qt("Die Flächenplanung wurde geändert. Belegung im " + tool + " neu übernehmen."));
    // Stays visible while no layout is adopted, the state dropLayout() leaves, and goes at the
    // first refresh() after a roof is stored.
    changed_->setVisible(jsonAt(project, "roof").is_null());
    edit_->setText(qt(layoutStepName(project) + " bearbeiten"));
    note_->setText(qt("Flächen, Modulanzahl und Modulleistung werden im " + tool + " gepflegt."));
}

QStringList SurfaceList::rowTexts(int index) const {
    // at() throws std::out_of_range for an index without a row, also for a negative one, which
    // becomes a huge unsigned value.
    const Row& row = rows_.at(index);
    return {row.title->text(), row.subtitle->text(), row.modules->text()};
}

}  // namespace vantero
