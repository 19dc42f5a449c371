// The record dialogs of the electrician plan page and what their results
// store: each compares the plan before and after its dialog and refuses a
// result that meets a plan changed meanwhile.
#include <QPointer>

#include "design/electrician_plan_defaults.hpp"
#include "design/ui/cable_editor_dialog.hpp"
#include "document/clock.hpp"
#include "document/format_error.hpp"
#include "electrician_plan/connection_checklist.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "electrician_plan/plan_workspace_rules.hpp"
#include "electrician_plan/single_line_settings.hpp"
#include "electrician_plan/ui/electrician_plan_workspace.hpp"
#include "electrician_plan/ui/plan_record_dialogs.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "single_line/station_equipment.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

// A negative index adds a new cable, any other replaces the cable at that position. The dialog
// reopens in a loop until the plan is stored, the user closes it without a result or the plan
// turns out to have changed.
void ElectricianPlanWorkspace::editPlanCable(int index) {
    // The page may be destroyed while a dialog runs its own event loop, so self has to be tested
    // after runDialog before any member is used.
    const QPointer<ElectricianPlanWorkspace> self(this);
    runFormAction(*host_, this, [this, self, index] {
        // The plan as text before the dialog. The same snapshot serves all rounds of the loop, so
        // a change made during a later round is noticed too.
        const std::string before = canonicalJson(readWorkspaceElectricalDesign());
        Json working;
        if (index < 0) {
            working = newCableRecord(newShortId());
        } else {
            const Json plan = readWorkspaceElectricalDesign();
            const Json& cables = jsonAt(plan, "cables");
            // An index past the end opens no dialog: with three cables, 2 is the last one accepted
            // and 3 returns here.
            if (!cables.is_array() || index >= static_cast<int>(cables.size())) return;
            working = deepCopyJson(cables[static_cast<std::size_t>(index)]);
        }
        QString refusal;
        for (;;) {
            CableEditorDialog dialog(working, this);
            if (!refusal.isEmpty()) {
                dialog.errorBox()->setText(refusal);
                dialog.errorBox()->show();
            }
            runDialog(dialog);
            if (!self || !dialog.editedCable()) return;
            // Positions are only meaningful in an unchanged plan, since after a deletion elsewhere
            // the index could name another cable. The throw stands outside the try below, so it
            // ends the action instead of reopening the dialog.
            if (canonicalJson(readWorkspaceElectricalDesign()) != before)
                throw FormatError("Elektroplanung wurde zwischenzeitlich verändert. Leitung erneut öffnen.");
            Json plan = readWorkspaceElectricalDesign();
            // Matters for a new cable only: an existing index was checked against an array above,
            // and the plan is unchanged since.
            if (!jsonAt(plan, "cables").is_array()) plan["cables"] = Json::array();
            if (index < 0) {
                plan["cables"].push_back(*dialog.editedCable());
            } else {
                plan["cables"][static_cast<std::size_t>(index)] = *dialog.editedCable();
            }
            try {
                // The dialog checks its cable alone; the whole plan (unique
                // ids) is checked here, so the autosave never meets it.
                storeElectricalDesign(std::move(plan));
                return;
            } catch (const FormatError& error) {
                // The refused cable becomes the next working copy, so the dialog reopens with the
                // user's entries and the reason instead of the stored values.
                refusal = qt(error.what());
                working = *dialog.editedCable();
            }
        }
    });
}

void ElectricianPlanWorkspace::editUnitMeter(const Json& unit) {
    const QPointer<ElectricianPlanWorkspace> self(this);
    // The unit is captured by reference, so the action relies on running before this method
    // returns.
    runFormAction(*host_, this, [this, self, &unit] {
        const std::string before = canonicalJson(readWorkspaceElectricalDesign());
        const Json& meter = jsonAt(unit, "meter");
        Json working = Json::object();
        // Copies just the known keys and turns anything that is not text into an empty string.
        // Together with protectionType they form the complete record that later replaces the
        // stored one of this unit.
        for (const char* key : {"meterId", "location", "protection", "cableId"}) working[key] = textOf(jsonAt(meter, key));
        const Json& type = jsonAt(meter, "protectionType");
        working["protectionType"] = type.is_string() ? type : Json("auto");
        const std::string unitId = textOf(jsonAt(unit, "id"));
        QString refusal;
        for (;;) {
            UnitMeterDialog dialog(qt(textOf(jsonAt(unit, "name"))), working, this);
            dialog.showRefusal(refusal);
            if (runDialog(dialog) != QDialog::Accepted || !self) return;
            if (canonicalJson(readWorkspaceElectricalDesign()) != before)
                throw FormatError("Planung wurde verändert. Zählerzuordnung erneut öffnen.");
            // The map of all units is read again and copied, so storing it changes only the entry
            // under unitId.
            Json meters = deepCopyJson(jsonAt(readSingleLineSettings(host_->project()), "unitMeters"));
            if (!meters.is_object()) meters = Json::object();
            meters[unitId] = dialog.working();
            try {
                setSingleLineField("unitMeters", meters);
                return;
            } catch (const FormatError& error) {
                refusal = qt(error.what());
                working = dialog.working();
            }
        }
    });
}

// Follows the same loop as editUnitMeter. The station argument supplies only id and name; the
// equipment itself is read from the project.
void ElectricianPlanWorkspace::editStationEquipment(const Json& station) {
    const QPointer<ElectricianPlanWorkspace> self(this);
    runFormAction(*host_, this, [this, self, &station] {
        const std::string before = canonicalJson(readWorkspaceElectricalDesign());
        const std::string stationId = textOf(jsonAt(station, "id"));
        Json working = readStationEquipment(host_->project(), stationId);
        QString refusal;
        for (;;) {
            StationEquipmentDialog dialog(qt(textOf(jsonAt(station, "name"))), working, this);
            dialog.showRefusal(refusal);
            if (runDialog(dialog) != QDialog::Accepted || !self) return;
            if (canonicalJson(readWorkspaceElectricalDesign()) != before)
                throw FormatError("Elektroplanung wurde verändert. Stationsdaten erneut öffnen.");
            Json equipment = deepCopyJson(jsonAt(readSingleLineSettings(host_->project()), "stationEquipment"));
            if (!equipment.is_object()) equipment = Json::object();
            equipment[stationId] = dialog.working();
            try {
                setSingleLineField("stationEquipment", equipment);
                return;
            } catch (const FormatError& error) {
                refusal = qt(error.what());
                working = dialog.working();
            }
        }
    });
}

void ElectricianPlanWorkspace::editReviewNote(const Json& item) {
    const QPointer<ElectricianPlanWorkspace> self(this);
    runFormAction(*host_, this, [this, self, &item] {
        // The stamp is taken before the dialog opens, so the note is tied to the state on view
        // when the user began writing, not to one that arose meanwhile.
        const std::string stamp = computeElectricalReviewStamp(view_);
        const std::string itemId = textOf(jsonAt(item, "id"));
        const Json stored = jsonAt(jsonAt(readWorkspaceElectricalDesign(), "reviews"), itemId);
        ReviewNoteDialog dialog(qt(textOf(jsonAt(stored, "source"))), this);
        if (runDialog(dialog) != QDialog::Accepted || !self || dialog.result().isEmpty()) return;
        const std::string date = localDateIso(activeClock().nowMicros());
        // There is no comparison with an earlier plan here: the note is merged into the plan as
        // read now, so changes made during the dialog are kept.
        storeElectricalDesign(reviewNoteRecord(readWorkspaceElectricalDesign(), itemId,
                                               dialog.result().toStdString(), date, stamp));
    });
}

}  // namespace vantero
