/*
 * Edits the planned inverter and string assignment and stores it in the single-line settings of
 * the project. In the dialog the checkbox, the field list and the string list all report to
 * setWorking, which replaces the working copy and brings the other controls into line. Accepting
 * turns that copy into a result or shows why it was refused. editPlannedGeneration runs the dialog
 * and merges its result into the project as it then stands. PlannedStringsEditor shows the stored
 * state on the page, opens the dialog and refreshes itself afterwards.
 */
#include "electrician_plan/ui/planned_generation_dialog.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/planned_generation.hpp"
#include "electrician_plan/planned_generation_record.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/icons.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

constexpr int kMaxPlannedStrings = 32;

// The roof index an entry names: a whole number as is, the text of a
// drop-down choice read as one, −1 for anything else.
Json wholeRoofIndex(const Json& value) {
    if (value.is_number_integer()) return value;
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // A fraction is refused rather than cut off: 2.0 gives 2, while 2.5 is cut to 2, no longer
        // equals itself and gives −1.
        return v == static_cast<double>(static_cast<long long>(v)) ? Json(static_cast<long long>(v)) : Json(-1);
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        long long n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The number has to use up the whole text: "3" gives 3, but "3a" stops before the letter
        // and falls through to −1, as does an empty text.
        if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return n;
    }
    // −1 matches no entry of the roof drop-down, whose values count from 0.
    return -1;
}

// An object without a roof index gets −1, while an entry that is not an object passes through
// unchanged.
Json withWholeRoofIndex(Json entry) {
    if (entry.is_object()) entry["roofIndex"] = wholeRoofIndex(jsonAt(entry, "roofIndex"));
    return entry;
}

// The drop-down stores the zero-based position as text but shows it counted from 1: the second
// surface, named "Süd", has the value "1" and the label "2 · Süd". This is why wholeRoofIndex has
// to read text as well.
std::vector<FieldSpec> stringColumns(const Json& surfaces) {
    FieldOptions roofs;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Json& name = jsonAt(surfaces[i], "name");
        roofs.emplace_back(std::to_string(i), std::to_string(i + 1) + " · " + (name.is_string() ? name.get<std::string>() : ""));
    }
    return {
        {"id", "Stringkennung", false, std::nullopt, false},
        {"device", "Wechselrichter-Nr. (ab 1)", true, std::nullopt, false},
        {"mppt", "MPPT-Nr. (ab 1)", true, std::nullopt, false},
        {"roofIndex", "Dachfläche", false, roofs, false},
        {"modules", "Modulnummern auf dieser Fläche", false, std::nullopt, false},
    };
}

// Only the JSON boolean true counts; a number 1 or the text "true" is taken as off.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace

PlannedGenerationDialog::PlannedGenerationDialog(Json project, Json surfaces, Json working, QWidget* parent)
    : QDialog(parent), project_(std::move(project)), surfaces_(std::move(surfaces)), working_(std::move(working)) {
    setObjectName(QStringLiteral("plannedGenerationDialog"));
    setWindowTitle(QStringLiteral("Geplante Verschaltung im Schaltplan"));
    auto* column = new QVBoxLayout(this);
    QWidget* content = addScrollingContent(column, 740);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(makeWrappedText(
        QStringLiteral("Gerät und Strings als Planungsabsicht darstellen. Dies bestätigt keine elektrische "
                       "Verträglichkeit und verändert weder Ertragsrechnung noch Ersatzstromfreigabe. Eine vorhandene "
                       "geprüfte Zuordnung wird im Schaltplan durch diese Planung ersetzt."),
        content));
    enabled_ = new QCheckBox(QStringLiteral("Geplante Zuordnung im Schaltplan verwenden"), content);
    // Set before toggled is connected. Otherwise a stored "on" would call setWorking while fields_
    // and strings_ do not exist yet.
    enabled_->setChecked(isTrue(jsonAt(working_, "enabled")));
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        Json next = working_;
        next["enabled"] = on;
        setWorking(std::move(next));
    });
    body->addWidget(enabled_);
    // The list receives the whole working record and reports a whole record back, so its callback
    // can hand the values to setWorking without merging them.
    fields_ = new FieldList(working_,
                            {{"inverterName", "Geplanter Wechselrichter · Hersteller und Modell", false, std::nullopt, false},
                             {"units", "Anzahl gleicher Wechselrichter (1–4)", true, std::nullopt, false}},
                            [this](const Json& values) { setWorking(values); }, content);
    body->addWidget(fields_);
    body->addSpacing(12);
    body->addWidget(makeWrappedText(
        QStringLiteral("Modulnummern beziehen sich auf die jeweilige Dachfläche: z. B. 1-10 oder 1,2,5-8. Eine "
                       "Änderung der Belegung erfordert erneute Prüfung und Übernahme."),
        content));

    RepeatableEntryList::Config list;
    list.title = QStringLiteral("String");
    list.entries = jsonAt(working_, "strings").is_array() ? jsonAt(working_, "strings") : Json::array();
    list.columns = stringColumns(surfaces_);
    list.maxEntries = kMaxPlannedStrings;
    list.newEntry = [this] {
        const Json& strings = jsonAt(working_, "strings");
        const std::size_t count = strings.is_array() ? strings.size() : 0;
        std::string id = "S";
        id += std::to_string(count + 1);
        return Json::object({{"id", std::move(id)},
                             {"device", 1},
                             {"mppt", 1},
                             {"roofIndex", 0},
                             {"modules", ""}});
    };
    // One string alone in a switched-off copy: its own rules, its inverter
    // number against the units of the working copy.
    list.check = [this](const Json& entry) {
        Json record = working_;
        record["enabled"] = false;
        record["strings"] = Json::array({withWholeRoofIndex(entry)});
        validatePlannedGenerationRecord(record);
    };
    // Roof indexes are made whole numbers before they are stored, so a choice reported as "1"
    // enters the working copy as 1. The rest of the record is kept by starting from a copy of
    // working_.
    list.onChanged = [this](const Json& entries) {
        Json strings = Json::array();
        for (const Json& entry : entries) strings.push_back(withWholeRoofIndex(entry));
        Json next = working_;
        next["strings"] = std::move(strings);
        setWorking(std::move(next));
    };
    strings_ = new RepeatableEntryList(std::move(list), content);
    body->addWidget(strings_);
    error_ = new HintBox(QString(), content);
    // Stays hidden until tryAccept has a refusal to show.
    error_->hide();
    body->addWidget(error_);
    body->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    accept_ = new QPushButton(QStringLiteral("Planungsstand übernehmen"), this);
    setAcceptingButton(accept_);
    buttons->addWidget(cancel_);
    buttons->addWidget(accept_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The button leads to tryAccept instead of accept(), so the dialog closes with a result only
    // if the record was applied without an error.
    connect(accept_, &QPushButton::clicked, this, &PlannedGenerationDialog::tryAccept);
    resize(780, 640);
}

// The one place where the working copy is replaced after construction. It uses fields_, strings_
// and enabled_, so all three have to exist before a callback can reach it.
void PlannedGenerationDialog::setWorking(Json working) {
    working_ = std::move(working);
    // Both editors hold the whole working copy; each keeps the other's part.
    fields_->setValues(working_);
    const Json& strings = jsonAt(working_, "strings");
    // The list is refilled only if its entries differ from the working copy, so an edit that came
    // from the list and needed no conversion is not written back to it.
    if (strings.is_array() && strings != strings_->entries()) strings_->setEntries(strings);
    // setChecked emits toggled, which calls setWorking once more. By then the checkbox and the
    // record agree, so the recursion ends there.
    if (enabled_->isChecked() != isTrue(jsonAt(working_, "enabled"))) enabled_->setChecked(isTrue(jsonAt(working_, "enabled")));
}

void PlannedGenerationDialog::tryAccept() {
    try {
        // Works on the project as it was when the dialog opened. If the call throws, result_ stays
        // unset and the dialog stays open with the reason.
        result_ = applyPlannedGenerationEdit(project_, working_);
    } catch (const std::exception& error) {
        error_->setText(stripFormatPrefix(QString::fromUtf8(error.what())));
        error_->show();
        return;
    }
    accept();
}

// Runs the dialog on copies, through run if one is given and otherwise with exec(). Errors from
// the final validation leave this function as exceptions, so the caller has to handle them; the
// button below does so through runFormAction.
void editPlannedGeneration(FormHost& host, QWidget* context, const PlannedGenerationRunner& run) {
    const Json project = host.project();
    const Json& stored = jsonAt(jsonAt(project, "roof"), "surfaces");
    // The context widget may vanish while the dialog runs its event loop; in that case nothing is
    // written.
    QPointer<QWidget> shown(context);
    PlannedGenerationDialog dialog(project, stored.is_array() ? stored : Json::array(),
                                   deepCopyJson(readPlannedGeneration(project)), context);
    if (run) {
        run(dialog);
    } else {
        dialog.exec();
    }
    // The result decides, not a return code of exec() or run: only a successful tryAccept sets it,
    // so a cancelled dialog ends here.
    if (!shown || !dialog.result()) return;
    // Settings changed elsewhere while the dialog was open stay as they are.
    const Json& current = host.project();
    Json settings = readSingleLineSettings(current);
    settings["plannedGeneration"] = *dialog.result();
    const Json& storedPlan = jsonAt(current, "electricalDesign");
    // A project without an electrical design starts from the default one, so the validation below
    // sees a complete plan.
    Json plan = storedPlan.is_object() ? storedPlan : defaultElectricalDesign();
    plan["singleLine"] = settings;
    // The autosave refuses a plan its rules refuse, so nothing such is written.
    validateElectricalDesign(plan);
    // With a stored design only its single-line part is written, leaving the other parts alone.
    // Without one the whole default plan has to go in, as the sub-path alone would leave out its
    // other parts.
    if (storedPlan.is_object()) {
        host.setProjectField("electricalDesign.singleLine", settings);
    } else {
        host.setProjectField("electricalDesign", plan);
    }
}

// Keeps a reference to the host, which therefore has to outlive this widget.
PlannedStringsEditor::PlannedStringsEditor(FormHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("plannedStringsEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(this);
    QFont bold = title_->font();
    bold.setWeight(QFont::DemiBold);
    title_->setFont(bold);
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(makeSmallText(
        QStringLiteral("Eine feste Gerätewahl lässt sich vor der technischen Freigabe im Schaltplan und in Leitplan darstellen."),
        this));
    lines_ = new QVBoxLayout;
    column->addLayout(lines_);
    edit_ = new QPushButton(appIcon(AppIcon::Edit), QStringLiteral("Geplante Verschaltung bearbeiten"), this);
    edit_->setObjectName(QStringLiteral("editPlannedGeneration"));
    connect(edit_, &QPushButton::clicked, this, [this] {
        QPointer<PlannedStringsEditor> self(this);
        runFormAction(host_, this, [&] { editPlannedGeneration(host_, this, run_); });
        // The editor may have been destroyed during the dialog, hence the guard. The refresh also
        // runs after a cancel, where an unchanged revision spares it the string check.
        if (self) refresh();
    });
    column->addWidget(edit_, 0, Qt::AlignLeft);
    refresh();
}

QStringList PlannedStringsEditor::sentences() const {
    QStringList out;
    for (const QLabel* label : lineLabels_) out << label->text();
    return out;
}

// The title is set anew on each call, while the sentences below it are worked out again only when
// the project or its revision changed.
void PlannedStringsEditor::refresh() {
    const Json& project = host_.project();
    const Json record = readPlannedGeneration(project);
    if (isTrue(jsonAt(record, "enabled"))) {
        const Json& name = jsonAt(record, "inverterName");
        const Json& strings = jsonAt(record, "strings");
        const std::size_t count = strings.is_array() ? strings.size() : 0;
        // Picks singular or plural by the count: 1 gives "1 geplanter String", while 0 and 2 take
        // "geplante Strings".
        title_->setText(qt(name.is_string() ? name.get<std::string>() : std::string()) + QStringLiteral(" · ") +
                        QString::number(count) +
                        (count == 1 ? QStringLiteral(" geplanter String") : QStringLiteral(" geplante Strings")));
    } else {
        title_->setText(QStringLiteral("Geplante Geräte- und Stringzuordnung · optional"));
    }
    // Project id and edit revision together name the state that was checked, for example "p1:7". A
    // change that does not raise the revision would therefore not reach the sentences.
    const std::string key = host_.projectId() + ":" + std::to_string(host_.editRevision());
    if (key == sentencesKey_) return;
    sentencesKey_ = key;
    std::vector<std::string> sentences = checkPlannedStrings(project);
    // A new revision often leaves the findings as they were; the existing labels are then kept.
    if (sentences == sentences_ && lineLabels_.size() == sentences.size()) return;
    sentences_ = std::move(sentences);
    for (QLabel* label : lineLabels_) {
        lines_->removeWidget(label);
        // removeWidget only takes the label out of the layout. It would remain a visible child of
        // this widget, so it is deleted as well.
        delete label;
    }
    lineLabels_.clear();
    for (const std::string& sentence : sentences_) {
        QLabel* label = makeWrappedText(qt(sentence), this);
        lines_->addWidget(label);
        lineLabels_.push_back(label);
    }
}

}  // namespace vantero
