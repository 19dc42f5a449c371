/*
 * Shows the stored cabinet assessment as form controls and writes each edit straight back to the
 * project. An edit goes through store, which writes one field of the record and then calls
 * refresh, and refresh sets the controls from the record read anew. The exception is a value the
 * plan rules refuse: its message is kept in refusals_ and shown at the text field until a value
 * for the same key passes. Documenting the assessment uses the same route and stores a stamp
 * computed from the current project.
 */
#include "electrician_plan/ui/cabinet_assessment_editor.hpp"

#include <QCheckBox>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "electrician_plan/cabinet_assessment.hpp"
#include "electrician_plan/electrical_design_writes.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "shell/icons.hpp"
#include "shell/labelled_combo.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The value is the word kept in the record, the label its German wording at the control. Labels
// hold umlauts and are therefore converted with fromUtf8.
struct Choice {
    const char* value;
    const char* label;
};

// refresh compares the stored status with "retrofit" and "replace". Changing a word here needs the
// same change there and leaves stored records without a matching entry.
constexpr Choice kStatuses[] = {
    {"unknown", "Noch nicht geprüft"},
    {"adequate", "Für die geplante Anlage ausreichend"},
    {"retrofit", "Ertüchtigung / Nachrüstung erforderlich"},
    {"replace", "Austausch erforderlich"},
};

// The words serve as entries of the stored "reasons" list, as keys of reasonBoxes_ and as endings
// of the object names.
constexpr Choice kReasons[] = {
    {"load", "Strombelastbarkeit / Erwärmung"},
    {"space", "Platz für Zähler, Mess- oder Steuertechnik"},
    {"protection", "Schutz-, Trenn- oder Erdungseinrichtungen"},
    {"condition", "Baulicher Zustand / Berührungsschutz"},
    {"metering", "Messkonzept / Vorgaben des Netzbetreibers"},
    {"other", "Sonstiger dokumentierter Befund"},
};

// The words are the field names in the record. refresh treats two of them specially: "date" gets a
// date field, and "replacementReason" shows only for a replacement.
constexpr Choice kTexts[] = {
    {"findings", "Konkreter Befund am vorhandenen Schrank"},
    {"measures", "Vorgesehene Maßnahmen / Umfang der Arbeiten"},
    {"replacementReason", "Warum reicht eine Ertüchtigung nicht aus?"},
    {"source", "Prüfprotokoll, Foto-/Dokumentreferenz und zugehörige TAB"},
    {"reviewer", "Prüfende Elektrofachkraft"},
    {"date", "Prüfdatum"},
};

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// The plan rules name a cabinet text by its key; at the field the label
// says which one.
QString fieldSentence(const std::string& key, const char* label, const std::string& sentence) {
    // Swaps the technical start of the sentence for the label: "Zählerschrank findings ungültig."
    // would become "Konkreter Befund am vorhandenen Schrank ungültig." A sentence that starts
    // otherwise is returned whole, since rfind with position 0 matches only at the beginning.
    const std::string prefix = "Zählerschrank " + key;
    if (sentence.rfind(prefix, 0) == 0) return QString::fromUtf8(label) + qt(sentence.substr(prefix.size()));
    return qt(sentence);
}

}  // namespace

// The write helper gets callbacks and no copy of the project, so it asks the host for the project
// at the time of the call. Both callbacks hold the host by reference, and the host must outlive
// this card.
CabinetAssessmentEditor::CabinetAssessmentEditor(FormHost& host, QWidget* parent)
    : FormCard(QStringLiteral("Vorhandener Zählerschrank · Bewertung"), parent),
      host_(host),
      writes_(std::make_unique<ElectricalDesignWrites>(
          [&host]() -> const Json& { return host.project(); },
          [&host](const std::string& path, const Json& value) { host.setProjectField(path, value); })) {
    setObjectName(QStringLiteral("cabinetAssessmentEditor"));
    body()->addWidget(makeWrappedText(
        QStringLiteral("Bestand für die konkret geplante Anlage beurteilen. Die Auswahl und Ihre Begründung erscheinen "
                       "im Kunden- und Installationsbericht."),
        this));

    status_ = new LabelledCombo(QStringLiteral("Erforderlicher Umgang mit dem Bestand"), this);
    LabelledCombo::Entries statuses;
    for (const Choice& s : kStatuses) statuses.emplace_back(QString::fromUtf8(s.value), QString::fromUtf8(s.label));
    status_->setEntries(statuses);
    status_->onChosen = [this](const QString& value) { store("status", value.toStdString()); };
    body()->addWidget(status_);

    reasons_ = new QWidget(this);
    auto* reasonColumn = new QVBoxLayout(reasons_);
    reasonColumn->setContentsMargins(0, 0, 0, 0);
    for (const Choice& r : kReasons) {
        auto* box = new QCheckBox(QString::fromUtf8(r.label), reasons_);
        const std::string key = r.value;
        box->setObjectName(QStringLiteral("cabinetReason_") + QString::fromUtf8(r.value));
        // clicked fires for the user's click but not for setChecked. With toggled, the setChecked
        // calls in refresh would start writes of their own.
        connect(box, &QCheckBox::clicked, this, [this, key](bool checked) {
            Json list = Json::array();
            // The new list starts from the stored record and not from the boxes, so entries that
            // no box stands for survive the edit.
            const Json record = readCabinetAssessment(host_.project());
            const Json& stored = jsonAt(record, "reasons");
            if (stored.is_array()) {
                for (const Json& entry : stored) {
                    if (!textIs(entry, key)) list.push_back(entry);
                }
            }
            // The key was left out of the copy above and is added at most once, at the end. From
            // ["load","space"], clearing "load" gives ["space"], and ticking it again gives
            // ["space","load"].
            if (checked) list.push_back(key);
            store("reasons", list);
        });
        reasonColumn->addWidget(box);
        reasonBoxes_[key] = box;
    }
    body()->addWidget(reasons_);

    for (const Choice& t : kTexts) {
        // Created with an empty configuration; label, value and date kind arrive with the refresh
        // that ends the constructor.
        auto* field = new GermanNumberField(GermanNumberField::Config{}, this);
        field->setObjectName(QStringLiteral("cabinetText_") + QString::fromUtf8(t.value));
        const std::string key = t.value;
        field->onChanged = [this, key](const Json& value) { store(key, value); };
        body()->addWidget(field);
        fields_[key] = field;
    }

    statusBox_ = new HintBox(QString(), this);
    body()->addWidget(statusBox_);
    document_ = new QPushButton(appIcon(AppIcon::SectionCheck),
                                QStringLiteral("Schrankbewertung für diesen Stand dokumentieren"), this);
    document_->setObjectName(QStringLiteral("documentCabinetAssessment"));
    connect(document_, &QPushButton::clicked, this, [this] { runFormAction(host_, this, [this] { documentAssessment(); }); });
    body()->addWidget(document_, 0, Qt::AlignLeft);
    body()->addWidget(makeSmallText(
        QStringLiteral("Kosten für die Arbeiten gesondert in Produkte & Preise / Kosten erfassen. Die Bewertung fügt "
                       "keinen automatischen Preis hinzu."),
        this));
    // Has to come last: refresh uses every control made above without testing for null.
    refresh();
}

// Defined here because the header only forward-declares ElectricalDesignWrites, and unique_ptr
// needs the complete type to delete it.
CabinetAssessmentEditor::~CabinetAssessmentEditor() = default;

QCheckBox* CabinetAssessmentEditor::reasonBox(const std::string& reason) const {
    const auto found = reasonBoxes_.find(reason);
    return found == reasonBoxes_.end() ? nullptr : found->second;
}

GermanNumberField* CabinetAssessmentEditor::textField(const std::string& key) const {
    const auto found = fields_.find(key);
    return found == fields_.end() ? nullptr : found->second;
}

// Handles the two kinds of failure differently. A FormatError is remembered for the key and shown
// at its field, while any other exception goes to the host as a message.
void CabinetAssessmentEditor::store(const std::string& key, const Json& value) {
    try {
        writes_->setCabinetAssessmentField(key, value);
        // Reached only when the write did not throw, so an earlier refusal for this key stays
        // until a value is accepted.
        refusals_.erase(key);
    } catch (const FormatError& error) {
        // The autosave would refuse the whole project; the text stays here.
        const char* label = key.c_str();
        for (const Choice& t : kTexts) {
            if (key == t.value) label = t.label;
        }
        refusals_[key] = fieldSentence(key, label, error.what());
    } catch (...) {
        // The call takes no argument and relies on the exception being handled, so it belongs
        // inside this catch block.
        const QString sentence = currentErrorSentence();
        host_.showError(this, sentence);
    }
    // Runs after success and failure alike, so the controls follow the record and a new refusal
    // appears at once.
    refresh();
}

// Stamps only a complete assessment. If points are missing, they are shown together, one per line,
// and nothing is written.
void CabinetAssessmentEditor::documentAssessment() {
    const std::vector<std::string> missing = checkCabinetAssessment(readCabinetAssessment(host_.project()));
    if (!missing.empty()) {
        QStringList lines;
        for (const std::string& line : missing) lines << qt(line);
        host_.showError(this, lines.join(QLatin1Char('\n')));
        return;
    }
    store("stamp", computeCabinetAssessmentStamp(host_.project()));
}

const QString& CabinetAssessmentEditor::statusLine() {
    const std::string key = host_.projectId() + ":" + std::to_string(host_.editRevision());
    // The project id is part of the key because two projects can stand at the same revision
    // number: "a:7" and "b:7" must not share a line. An empty line is computed again on each call.
    if (key != statusKey_ || statusLine_.isEmpty()) {
        statusLine_ = qt(describeCabinetAssessmentStatus(host_.project()));
        statusKey_ = key;
    }
    return statusLine_;
}

void CabinetAssessmentEditor::refresh() {
    const Json record = readCabinetAssessment(host_.project());
    const Json& status = jsonAt(record, "status");
    status_->setCurrentValue(qt(textOf(status)));
    const bool withReasons = textIs(status, "retrofit") || textIs(status, "replace");
    // Only the visibility changes with the status. Reasons already stored stay in the record and
    // reappear when the status returns to one of the two.
    reasons_->setVisible(withReasons);
    const Json& reasons = jsonAt(record, "reasons");
    for (const auto& [key, box] : reasonBoxes_) {
        bool listed = false;
        if (reasons.is_array()) {
            for (const Json& entry : reasons) listed = listed || textIs(entry, key);
        }
        if (box->isChecked() != listed) box->setChecked(listed);
    }
    // Completed below with the field's key, so the identity differs from field to field and from
    // project to project.
    const QString identity = qt(host_.projectId()) + QStringLiteral(":electricalDesign.cabinetAssessment.");
    for (const Choice& t : kTexts) {
        // A fresh configuration for each field and pass, so an error text disappears once its
        // entry has left refusals_.
        GermanNumberField::Config config;
        config.label = QString::fromUtf8(t.label);
        config.value = jsonAt(record, t.value).is_string() ? jsonAt(record, t.value) : Json(std::string());
        config.numberMode = false;
        // The view compares characters; == on the bare pointer would compare addresses.
        if (std::string_view(t.value) == "date") {
            // Stored as JJJJ-MM-TT; a text that names no day stays at the field.
            config.date = DateKind::Day;
            config.label = qt(dateFieldLabel(t.label, DateKind::Day));
        }
        config.identity = identity + QString::fromUtf8(t.value);
        const auto refused = refusals_.find(t.value);
        if (refused != refusals_.end()) config.errorText = refused->second;
        // at cannot miss here, since the constructor made a field for each entry of the same
        // table.
        GermanNumberField* field = fields_.at(t.value);
        field->configure(config);
        field->setVisible(std::string(t.value) != "replacementReason" || textIs(status, "replace"));
    }
    statusBox_->setText(statusLine());
}

}  // namespace vantero
