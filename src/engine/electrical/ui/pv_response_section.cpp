/*
 * Keeps one of two widgets in the section's layout: the module response editor, or the device
 * profiles tile while system.electricalYield.enabled is true. refresh() reads that flag from the
 * host's project and calls the matching show method, which discards the other widget and then
 * updates its own in place or builds it on first use. Edits travel the other way: the editor calls
 * a callback that checks the changed block and writes it to the project through the FormHost.
 */
#include "engine/electrical/ui/pv_response_section.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "design/ui/device_profiles_editor.hpp"
#include "document/format_error.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/electrical/response_edit_checks.hpp"
#include "engine/electrical/ui/pv_response_editor.hpp"
#include "shell/feedback.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"
#include "shell/keyed_rows.hpp"

namespace vantero {

namespace {

const QString kTitle = QStringLiteral("Berechnungsgrundlagen · Modultemperatur");

// Anything but a boolean true counts as off, so a flag stored as the text "true" still shows the
// response editor.
bool electricalYieldEnabled(const Json& project) {
    const Json& enabled = readValueAtPath(project, "system.electricalYield.enabled");
    return enabled.is_boolean() && enabled.get<bool>();
}

}  // namespace

PvResponseSection::PvResponseSection(FormHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    refresh();
}

void PvResponseSection::refresh() {
    if (electricalYieldEnabled(host_.project())) {
        showElectricalTile();
    } else {
        showResponseEditor();
    }
}

void PvResponseSection::showResponseEditor() {
    if (electricalTile_) {
        discardWidget(electricalTile_);
        electricalTile_ = nullptr;
    }
    const Json& stored = readValueAtPath(host_.project(), "system.pvResponse");
    // The defaults fill in for a value that is not an object. They are only handed to the editor
    // here; the project is written solely in the change callback below.
    const Json block = stored.is_object() ? stored : defaultPvResponse();
    const QString identity = QString::fromStdString(host_.projectId() + ":system.pvResponse");
    if (editor_) {
        editor_->setBlock(block, kTitle, identity);
        return;
    }
    // The lambdas refer to the FormHost itself, not to this function's locals or to the section,
    // so the host must outlive the editor.
    FormHost& host = host_;
    editor_ = new PvResponseEditor(
        block,
        [&host](const Json& changed) {
            // The field write itself checks nothing of the block: refuse here
            // what the document validation would refuse.
            const std::string refusal = pvResponseEditRefusal(changed);
            // The throw comes before the write, so a refused block leaves the project as it was.
            if (!refusal.empty()) throw FormatError(refusal);
            host.setProjectField("system.pvResponse", changed);
        },
        kTitle, identity, this);
    editor_->setErrorSink([&host](QWidget* context, const QString& sentence) { host.showError(context, sentence); });
    layout()->addWidget(editor_);
}

void PvResponseSection::showElectricalTile() {
    if (editor_) {
        // A profile answer still on its way finds no editor and changes nothing.
        discardWidget(editor_);
        editor_ = nullptr;
    }
    if (!electricalTile_) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        try {
            // Form tests without a workspace controller keep the tile empty.
            if (WorkspaceController* controller = host_.workspaceController()) {
                deviceProfiles_ = new DeviceProfilesEditor(*controller, content);
                column->addWidget(deviceProfiles_);
            }
        } catch (const std::exception& error) {
            // A failed build puts its text into the tile, which is then shown with that message
            // instead of the profiles.
            column->addWidget(makeSmallText(errorSnackBarText(error), content));
        }
        electricalTile_ = new CollapsibleGroup(QStringLiteral("electrical-yield"),
                                               QStringLiteral("Elektrische Jahresrechnung aktiv"), content, false, this);
        electricalTile_->setSubtitle(QStringLiteral("Zellnetz, tatsächliche Strings und Wechselrichterkennlinien"));
        layout()->addWidget(electricalTile_);
        return;
    }
    if (deviceProfiles_) {
        try {
            deviceProfiles_->refresh();
        } catch (const std::exception& error) {
            host_.showError(this, errorSnackBarText(error));
        }
    }
}

}  // namespace vantero
