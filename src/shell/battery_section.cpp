#include "shell/battery_section.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <optional>

#include "forms/field_edit_check.hpp"
#include "forms/form_field_definitions.hpp"
#include "shell/feedback.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/form_fields.hpp"
#include "shell/form_host.hpp"
#include "shell/section_anchor.hpp"
#include "workspace/edit_targets.hpp"
#include "workspace/workspace_controller.hpp"

namespace vantero {

namespace {

constexpr const char* kEnabledPath = "battery.enabled";
constexpr int kSwitchWidth = 360;

bool storedTick(const Json& project) { return readValueAtPath(project, kEnabledPath) == Json(true); }

// Whether the tick would be accepted with a capacity in range: then only
// the capacity is missing and the tick may wait for it.
bool onlyCapacityMissing(FormHost& host) {
    Json withCapacity = host.project();
    setValueAtPath(withCapacity, "battery.usableKwh", Json(0.1));
    return checkProjectFieldEdit(withCapacity, kEnabledPath, Json(true), host.referenceData(), host.catalog())
        .empty();
}

}  // namespace

// The host the storage fields see: while a tick is held, the project reads
// as if the storage were enabled, so the fields show, mark a missing
// capacity and are checked against an enabled storage. Writes go to the
// real project; the held tick follows the first write that makes it valid.
class BatterySection::HeldTickHost final : public FormHost {
public:
    explicit HeldTickHost(FormHost& inner) : inner_(inner) {}

    // The controller keeps the held tick for the open project, so a page
    // change finds it again; a host without one keeps it here.
    bool held() const {
        if (WorkspaceController* controller = inner_.workspaceController()) {
            const auto entry = controller->heldEntries.find(kEnabledPath);
            return entry != controller->heldEntries.end() && entry->second == Json(inner_.projectId());
        }
        return held_ && heldFor_ == inner_.projectId();
    }
    void hold() {
        if (WorkspaceController* controller = inner_.workspaceController()) {
            controller->heldEntries[kEnabledPath] = inner_.projectId();
        } else {
            held_ = true;
            heldFor_ = inner_.projectId();
        }
        view_.reset();
    }
    void release() {
        if (WorkspaceController* controller = inner_.workspaceController()) controller->heldEntries.erase(kEnabledPath);
        held_ = false;
        view_.reset();
    }
    // A project switch or a tick stored elsewhere ends the held tick.
    void settle() {
        view_.reset();
        if (held() && storedTick(inner_.project())) release();
        if (held_ && inner_.projectId() != heldFor_) held_ = false;
    }

    const Json& project() override {
        if (!held()) return inner_.project();
        if (!view_ || viewRevision_ != inner_.editRevision()) {
            view_ = inner_.project();
            setValueAtPath(*view_, kEnabledPath, Json(true));
            viewRevision_ = inner_.editRevision();
        }
        return *view_;
    }
    std::string projectId() const override { return inner_.projectId(); }
    const Json& referenceData() const override { return inner_.referenceData(); }
    const Json& catalog() const override { return inner_.catalog(); }
    const std::vector<FormFieldDefinition>& fieldDefinitions() const override { return inner_.fieldDefinitions(); }
    Json currentCompanyProfile() const override { return inner_.currentCompanyProfile(); }
    std::int64_t editRevision() const override { return inner_.editRevision(); }

    void setProjectField(const std::string& path, const Json& value) override {
        // The held switch goes on with the typed value as one action of the
        // user's; what that changes beyond both is named.
        const EditTargetScope target({path, kEnabledPath});
        view_.reset();
        inner_.setProjectField(path, value);
        view_.reset();
        if (!held()) return;
        const Json& stored = inner_.project();
        if (!checkProjectFieldEdit(stored, kEnabledPath, Json(true), referenceData(), catalog()).empty()) return;
        inner_.setProjectField(kEnabledPath, Json(true));
        release();
    }
    Json& editableProject() override {
        view_.reset();
        return inner_.editableProject();
    }
    void markProjectChanged(bool recalculate) override {
        view_.reset();
        inner_.markProjectChanged(recalculate);
    }
    void replaceCurrentProject(const Json& project, const std::string& id) override {
        view_.reset();
        inner_.replaceCurrentProject(project, id);
    }
    void showError(QWidget* context, const QString& sentence) override { inner_.showError(context, sentence); }
    std::uint64_t addListener(std::function<void()> listener) override {
        return inner_.addListener(std::move(listener));
    }
    void removeListener(std::uint64_t id) override { inner_.removeListener(id); }
    WorkspaceController* workspaceController() override { return inner_.workspaceController(); }
    WorkspaceModel* workspaceModel() override { return inner_.workspaceModel(); }

private:
    FormHost& inner_;
    bool held_ = false;
    std::string heldFor_;
    std::optional<Json> view_;
    std::int64_t viewRevision_ = 0;
};

BatterySection::BatterySection(FormHost& host, QWidget* parent)
    : QWidget(parent), host_(host), view_(std::make_unique<HeldTickHost>(host)) {
    setProperty("prefix", QStringLiteral("battery."));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new FormCard(QStringLiteral("Batteriespeicher"), this);
    layout->addWidget(card_);

    const auto definition = findFormFieldDefinition(host_.fieldDefinitions(), kEnabledPath);
    const QString label = definition ? QString::fromStdString(formFieldLabel(*definition)) : QString();
    auto* switchBox = new QWidget;
    auto* switchLayout = new QVBoxLayout(switchBox);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(2);
    switch_ = new QCheckBox(buttonText(label), switchBox);
    switch_->setFixedWidth(kSwitchWidth);
    switchLayout->addWidget(switch_);
    message_ = makeRefusalLineAfter(switchLayout);
    auto* anchor = new SectionAnchor(QString::fromUtf8(kEnabledPath), switchBox, card_);
    card_->body()->addWidget(anchor);
    // Like every definition field, the switch exists only with its definition.
    if (!definition) anchor->hide();
    connect(switch_, &QCheckBox::clicked, this, [this](bool on) { toggle(on); });

    fields_ = new DefinitionFieldFlow(*view_, card_);
    card_->body()->addWidget(fields_);
    extras_ = new QVBoxLayout;
    extras_->setSpacing(10);
    card_->body()->addLayout(extras_);
    refresh();
}

BatterySection::~BatterySection() {
    // The fields hold the view host: they go before it.
    delete card_;
}

void BatterySection::addExtra(QWidget* extra) {
    extra->setParent(card_);
    extras_->addWidget(extra);
}

bool BatterySection::tickHeld() const { return view_->held(); }

bool BatterySection::ticked() const { return view_->held() || storedTick(host_.project()); }

FormHost& BatterySection::heldView() { return *view_; }

QString BatterySection::refusal() const { return shownRefusal(message_); }

void BatterySection::showRefusal(const std::string& sentence) {
    vantero::showRefusal(message_, QString::fromStdString(sentence));
}

void BatterySection::toggle(bool on) {
    const bool wasHeld = view_->held();
    const Json& project = host_.project();
    showRefusal({});
    if (!on && view_->held()) {
        view_->release();
    } else if (on != storedTick(project)) {
        const std::string refused =
            checkProjectFieldEdit(project, kEnabledPath, Json(on), host_.referenceData(), host_.catalog());
        if (refused.empty()) {
            const QPointer<BatterySection> self(this);
            runFormAction(host_, this, [&] { host_.setProjectField(kEnabledPath, Json(on)); });
            if (!self) return;
        } else if (on && onlyCapacityMissing(host_)) {
            view_->hold();
        } else {
            showRefusal(refused);
        }
    }
    refresh();
    if (view_->held() != wasHeld && heldChanged_) heldChanged_();
}

void BatterySection::refresh() {
    view_->settle();
    // A change of the stored tick from elsewhere settles an earlier refusal.
    const bool stored = storedTick(host_.project());
    if (stored != lastStored_) showRefusal({});
    lastStored_ = stored;
    const bool on = ticked();
    if (switch_->isChecked() != on) switch_->setChecked(on);
    // Storage has no advanced fields; the switch stands above the others.
    DefinitionSectionFields selected =
        selectDefinitionSectionFields(host_.fieldDefinitions(), view_->project(), "battery.");
    std::vector<FormFieldDefinition> shown;
    for (auto& definition : selected.main) {
        if (definition.path != kEnabledPath) shown.push_back(std::move(definition));
    }
    fields_->setDefinitions(shown);
}

DefinitionField* BatterySection::field(const std::string& path) const { return fields_->field(path); }

}  // namespace vantero
