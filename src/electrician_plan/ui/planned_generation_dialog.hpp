#pragma once
// The dialog "Geplante Verschaltung im Schaltplan" over a working copy of the
// planned generation, the section that opens it, and the handler that
// stores a confirmed record into the single-line settings.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "document/json.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantero {

class FieldList;
class FormHost;
class HintBox;
class RepeatableEntryList;

class PlannedGenerationDialog final : public QDialog {
    Q_OBJECT
public:
    // project: as it stood when the dialog opened; surfaces: its
    // roof.surfaces; working: a copy of the planned generation.
    PlannedGenerationDialog(Json project, Json surfaces, Json working, QWidget* parent = nullptr);

    const Json& working() const { return working_; }
    // The record to store, once "Planungsstand übernehmen" succeeded.
    const std::optional<Json>& result() const { return result_; }

    QCheckBox* enabledSwitch() const { return enabled_; }
    FieldList* fieldList() const { return fields_; }
    RepeatableEntryList* stringList() const { return strings_; }
    HintBox* errorBox() const { return error_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void setWorking(Json working);
    void tryAccept();

    Json project_;
    Json surfaces_;
    Json working_;
    std::optional<Json> result_;
    QCheckBox* enabled_ = nullptr;
    FieldList* fields_ = nullptr;
    RepeatableEntryList* strings_ = nullptr;
    HintBox* error_ = nullptr;
    QPushButton* accept_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// How the dialog is shown; without one it runs modally. Tests answer it.
using PlannedGenerationRunner = std::function<void(PlannedGenerationDialog&)>;

// Opens the dialog over the current project; a confirmed record replaces
// plannedGeneration in the single-line settings of the project current on
// closing, written at electricalDesign.singleLine. Nothing is written when
// the dialog is cancelled or context was closed meanwhile.
void editPlannedGeneration(FormHost& host, QWidget* context, const PlannedGenerationRunner& run = {});

// The section of the planned generation: title, status sentences and the
// button that opens the dialog. Refreshed in place by its page.
class PlannedStringsEditor final : public QWidget {
    Q_OBJECT
public:
    explicit PlannedStringsEditor(FormHost& host, QWidget* parent = nullptr);
    void refresh();
    void setDialogRunner(PlannedGenerationRunner run) { run_ = std::move(run); }

    QLabel* title() const { return title_; }
    QStringList sentences() const;
    QPushButton* editButton() const { return edit_; }

private:
    FormHost& host_;
    PlannedGenerationRunner run_;
    QLabel* title_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    std::vector<QLabel*> lineLabels_;
    QPushButton* edit_ = nullptr;
    // The sentences hash the roof layout; computed once per edit revision.
    std::string sentencesKey_;
    std::vector<std::string> sentences_;
};

}  // namespace vantero
