/*
 * Shows one checkbox with an explanation that decides whether the electrician plan belongs to the
 * project. A click goes to write(), which builds the changed record, validates it and stores it as
 * electricalDesign. Afterwards refresh() sets the box from the project again, so the project and
 * not the widget holds the state.
 */
#include "design/ui/electrician_plan_scope_toggle.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "design/electrician_plan_defaults.hpp"
#include "electrician_plan/electrician_plan.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_host.hpp"

namespace vantero {

ElectricianPlanScopeToggle::ElectricianPlanScopeToggle(FormHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName(QStringLiteral("electrical-planning-scope"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    switch_ = new QCheckBox(QStringLiteral("Elektrikerplan einbeziehen · optional"), this);
    layout->addWidget(switch_);
    subtitle_ = makeSmallText(QStringLiteral("Zusätzlicher Planungsposten für Anschluss, Messkonzept, Schränke und "
                                             "Leitungen. Ohne Auswahl gehört er nicht zum Planungsumfang. Beim "
                                             "Abwählen bleiben erfasste Daten erhalten. Kosten werden separat erfasst."),
                              this);
    subtitle_->setWordWrap(true);
    layout->addWidget(subtitle_);
    // clicked is not emitted by setChecked(), so refresh() cannot start another write.
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) { write(on); });
    refresh();
}

void ElectricianPlanScopeToggle::refresh() {
    const bool on = isElectricalDesignEnabled(host_.project());
    if (switch_->isChecked() != on) switch_->setChecked(on);
}

void ElectricianPlanScopeToggle::write(bool enabled) {
    // The form action may end with this widget destroyed. The action therefore works on the host
    // through a local reference, and self is checked before the redraw.
    const QPointer<ElectricianPlanScopeToggle> self(this);
    FormHost& host = host_;
    runFormAction(host, this, [&] {
        const Json record = setElectricalPlanScope(host.project(), enabled);
        // The autosave refuses a plan the section rules refuse: never store one.
        validateElectricalDesign(record);
        host.setProjectField("electricalDesign", record);
    });
    if (self) refresh();
}

}  // namespace vantero
