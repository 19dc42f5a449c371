/*
 * Builds the price status card of the cost page and two modal dialogs, one for choosing between
 * the costs so far and those of a product draft, one for taking over a device's built-in storage.
 * The card keeps the project as its only source: a click tries an edit through the form host, then
 * the card is redrawn from what the project now holds. The dialogs leave the project alone and
 * hand back a choice or a result. Refusals arrive as exceptions or sentences and are shown next to
 * the input.
 */
#include "shell/cost_sections.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/integrated_storage.hpp"
#include "engine/energy/invest_sums.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "forms/field_edit_check.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/form_host.hpp"
#include "shell/german_number_field.hpp"
#include "workspace/workspace_actions.hpp"
#include "workspace/edit_targets.hpp"

namespace vantero {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Anything that is not a boolean, such as null, counts as false, so get<bool> cannot throw here.
bool isTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

// Plain text keeps Qt from reading a product name or message that contains tags as rich text.
QLabel* wrapped(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A tick box with a grey subtitle under it.
QWidget* tickRow(QCheckBox*& box, const QString& title, const QString& subtitle, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Handed out through the reference parameter: the caller connects and sets the box, but lays
    // out and hides the row that is returned.
    box = new QCheckBox(buttonText(title), row);
    layout->addWidget(box);
    layout->addWidget(makeSmallText(subtitle, row));
    return row;
}

std::string sentenceOf(const std::exception& error) { return error.what(); }

}  // namespace

// Builds the widgets once and leaves their texts, ticks and visibility to refresh, which also
// fills them for the first time at the end.
PriceStatusCard::PriceStatusCard(FormHost& host, QWidget* parent)
    : FormCard(QStringLiteral("Preisstatus der Anlage"), parent), host_(host) {
    status_ = new QLabel(this);
    status_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    body()->addWidget(status_);
    includedRow_ = tickRow(included_, QStringLiteral("Speicher ist im PV-Gesamtpreis enthalten"),
                           QStringLiteral("Nur für einen vollständigen Paketpreis. Den separaten Speicherpreis dann "
                                          "mit 0 € erfassen."),
                           this);
    // Sits inside the row, so a refusal disappears together with the tick box when the row is
    // hidden.
    includedError_ = makeSmallText(QString(), includedRow_);
    includedError_->setStyleSheet(QStringLiteral("color: #b3261e; font-size: 11px;"));
    includedRow_->layout()->addWidget(includedError_);
    body()->addWidget(includedRow_);
    body()->addWidget(tickRow(confirmed_, QStringLiteral("Anlagenpreise vollständig erfasst und geprüft"),
                              QStringLiteral("PV, Wechselrichter, Speicher, Montage, Elektroarbeiten und Nebenkosten "
                                             "sind vollständig enthalten. 0 € bei sonstigen Kosten bedeutet: keine "
                                             "zusätzlichen Kosten. Nach Änderungen an Preisen oder Anlagenumfang "
                                             "erneut prüfen."),
                              this));
    openHint_ = new HintBox(QString(), this);
    // The hint comes and goes with the confirmation, which a change further
    // down the page can lift: its room stays, so nothing below moves then.
    QSizePolicy keepRoom = openHint_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    openHint_->setSizePolicy(keepRoom);
    body()->addWidget(openHint_);
    missing_ = wrapped(QString(), this);
    body()->addWidget(missing_);
    // clicked fires for the user's clicks but not for setChecked, unlike toggled. That lets
    // refresh set the ticks without starting another edit.
    connect(included_, &QCheckBox::clicked, this, &PriceStatusCard::setIncluded);
    connect(confirmed_, &QCheckBox::clicked, this, &PriceStatusCard::setConfirmed);
    refresh();
}

// Brings the whole card in line with the project and can be called at any time, as it changes
// widgets only. The one thing it does not derive from the project is the refusal text, which
// setIncluded writes.
void PriceStatusCard::refresh() {
    const Json& project = host_.project();
    const Json status = describePriceStatus(project);
    status_->setText(qt(jsonAt(status, "label").get<std::string>()));
    // The question makes sense only for a counted battery that is a separate item; with
    // integratedStorage in the project the row is hidden.
    includedRow_->setVisible(isBatteryCounted(project) && !isPresent(project, "integratedStorage"));
    const bool included = isTrue(readValueAtPath(project, "economics.batteryIncludedInPvPrice"));
    if (included_->isChecked() != included) included_->setChecked(included);
    // The text is left as it is, so a refusal stays readable across refreshes until the next click
    // on the box replaces or empties it.
    includedError_->setVisible(!includedError_->text().isEmpty());
    // The tick shows the computed status, not the last click. If a later price change makes the
    // status incomplete, the next refresh removes the tick and brings back the hint.
    const bool complete = isTrue(jsonAt(status, "complete"));
    if (confirmed_->isChecked() != complete) confirmed_->setChecked(complete);
    openHint_->setText(qt(jsonAt(status, "message").get<std::string>()));
    openHint_->setVisible(!complete);
    QStringList missing;
    for (const auto& item : jsonAt(status, "missing")) missing << qt(item.get<std::string>());
    // Two open items A and B read "Noch offen: A · B". The line is hidden when the status is
    // complete or nothing is listed.
    missing_->setText(QStringLiteral("Noch offen: ") + missing.join(QStringLiteral(" · ")));
    missing_->setVisible(!complete && !missing.isEmpty());
}

// Checks the edit first and stores it only when no sentence comes back. After a refusal the
// project is unchanged, so refresh puts the tick back to the stored value.
void PriceStatusCard::setIncluded(bool on) {
    // Storing a field may lead to the page being rebuilt and this card deleted. The QPointer turns
    // null in that case, and refresh is skipped instead of running on a destroyed object.
    const QPointer<PriceStatusCard> self(this);
    const std::string sentence = checkProjectFieldEdit(host_.project(), "economics.batteryIncludedInPvPrice", on,
                                                       host_.referenceData(), host_.catalog());
    includedError_->setText(qt(sentence));
    if (sentence.empty()) {
        runFormAction(host_, this, [&] { host_.setProjectField("economics.batteryIncludedInPvPrice", on); });
    }
    if (self) refresh();
}

// Sets or lifts the price confirmation. Only the review and the schema version are carried over
// from the copy; whatever else differs there is dropped.
void togglePriceConfirmation(FormHost& host, bool ticked) {
    // Checked on a copy first: a refusal leaves the project as it was.
    Json copy = host.project();
    if (ticked) {
        // An exception from here leaves the function before editableProject is reached, so neither
        // the project nor its change state is touched.
        confirmPriceReview(copy);
    } else {
        copy["economics"]["priceReview"] = "";
    }
    Json& project = host.editableProject();
    project["economics"]["priceReview"] = copy["economics"]["priceReview"];
    // Taken from the same copy as the review, so the two values in the project belong together.
    project["schemaVersion"] = copy["schemaVersion"];
    // Has to be a named object created before markProjectChanged: it lives until the end of the
    // function and so covers that call with the path of the edited field.
    const EditTargetScope target({"economics.priceReview"});
    host.markProjectChanged();
}

// The tick has already flipped on screen when this runs. Refreshing afterwards, whether or not the
// confirmation went through, sets it to the status the project really has.
void PriceStatusCard::setConfirmed(bool on) {
    const QPointer<PriceStatusCard> self(this);
    runFormAction(host_, this, [&] { togglePriceConfirmation(host_, on); });
    if (self) refresh();
}

// Shows the investment so far beside the sum of the product draft, then offers to go back, keep or
// apply. Nothing is written to the project here; the caller acts on the choice.
CatalogDraftCostDialog::CatalogDraftCostDialog(const Json& project, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Welche Produktkosten verwenden?"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    content->setFixedWidth(520);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(wrapped(QStringLiteral("Der gespeicherte Produktentwurf wurde noch nicht in den Kostenansatz "
                                             "übernommen."),
                              content));
    const Json& economics = jsonAt(project, "economics");
    // The three cost parts are shown as one figure: 12000, 5000 and 800 give 17800. The draft's
    // total below is added up from the same three keys, so both lines compare like with like.
    const double current = readNumber(jsonAt(economics, "invest")) + readNumber(jsonAt(economics, "investBattery")) +
                           readNumber(jsonAt(economics, "investOther"));
    column->addWidget(wrapped(QStringLiteral("Bisherige Investition: ") +
                                  qt(describeInvestment(current, jsonAt(economics, "priceBasis"))),
                              content));
    const Json& draft = jsonAt(project, "catalogDraft");
    // Becomes true only as the last step of the try block. If summing or describing the draft
    // throws, it stays false, the reason appears as a hint and the apply button is disabled.
    bool summed = false;
    try {
        const Json sums = sumItemsByInvestCategory(jsonAt(draft, "items"));
        const double total = readNumber(jsonAt(sums, "invest")) + readNumber(jsonAt(sums, "investBattery")) +
                             readNumber(jsonAt(sums, "investOther"));
        column->addWidget(wrapped(QStringLiteral("Produktentwurf: ") +
                                      qt(describeInvestment(total, jsonAt(draft, "priceBasis"))),
                                  content));
        summed = true;
    } catch (const std::exception& error) {
        column->addWidget(new HintBox(qt(sentenceOf(error)), content));
    }
    layout->addWidget(content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    back_ = new QPushButton(QStringLiteral("Zurück"), this);
    keep_ = new QPushButton(QStringLiteral("Mit bisherigen Kosten rechnen"), this);
    apply_ = new QPushButton(QStringLiteral("Neue Kosten übernehmen"), this);
    apply_->setEnabled(summed);
    // Without a sum to take over, Enter keeps the costs so far.
    setAcceptingButton(summed ? apply_ : keep_);
    buttons->addWidget(back_);
    buttons->addWidget(keep_);
    buttons->addWidget(apply_);
    layout->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    // The choice is set before accept closes the dialog. Going back is wired to reject and sets no
    // choice.
    connect(keep_, &QPushButton::clicked, this, [this] {
        choice_ = DraftCostChoice::Keep;
        accept();
    });
    connect(apply_, &QPushButton::clicked, this, [this] {
        choice_ = DraftCostChoice::Apply;
        accept();
    });
}

// Blocks until the dialog is closed. The return value of exec is not needed, because the choice
// itself tells whether one of the two cost buttons was used.
std::optional<DraftCostChoice> chooseCatalogDraftCosts(QWidget* context, const Json& project) {
    CatalogDraftCostDialog dialog(project, context);
    dialog.exec();
    return dialog.choice();
}

// Asks for the two planning values of a device with built-in storage. values_ holds what the
// fields currently mean, and tryAccept reads from there rather than from the widgets.
IntegratedStorageDialog::IntegratedStorageDialog(const Json& projectCopy, const Json& deviceItem, QWidget* parent)
    : QDialog(parent), project_(projectCopy), item_(deviceItem) {
    setWindowTitle(QStringLiteral("Integrierten Speicher übernehmen"));
    setModal(true);
    const Json& record = jsonAt(jsonAt(deviceItem, "manufacturerSpec"), "integratedBattery");
    // The capacity starts as null on purpose of the confirmation: the data sheet value appears
    // only in the text line, and the user has to enter the figure. The power limit starts with the
    // value derived from the record.
    values_ = Json{{"usableKwh", nullptr}, {"powerKw", sharedStoragePowerKw(record)}};

    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; the scroll area takes ownership in setWidget further down.
    auto* content = new QWidget;
    content->setFixedWidth(510);
    auto* column = new QVBoxLayout(content);
    const Json& name = jsonAt(deviceItem, "name");
    // A name that is not a string is shown as empty instead of making get throw.
    const std::string line = (name.is_string() ? name.get<std::string>() : std::string()) + " · " +
                             formatKwhOrOpen(jsonAt(record, "nominalKwh"), "Nennenergie") + " · " +
                             formatKwhOrOpen(jsonAt(record, "usableKwh"), "Nutzenergie laut Datenblatt");
    column->addWidget(wrapped(qt(line), content));
    column->addWidget(wrapped(
        QStringLiteral("Nutzkapazität einschließlich Betriebsreserve anhand der gewählten Konfiguration eintragen. Der "
                       "Komplettpreis wird einmal angesetzt. Ein automatischer Preisvergleich ohne Speicher ist bei "
                       "diesem Komplettgerät nicht möglich. Das bestehende Modell verwendet eine gemeinsame "
                       "Lade-/Entladegrenze; den kleineren Herstellerwert ansetzen. Wirkungsgrad und Alterung "
                       "anschließend als Planungsannahmen prüfen."),
        content));
    GermanNumberField::Config capacity;
    capacity.label = QStringLiteral("Bestätigte nutzbare Kapazität (kWh)");
    capacity.identity = QStringLiteral("usableKwh");
    capacity_ = new GermanNumberField(capacity, content);
    GermanNumberField::Config power;
    power.label = QStringLiteral("Gemeinsame Lade-/Entladegrenze (kW)");
    power.identity = QStringLiteral("powerKw");
    // The field and values_ start from the same value, so a limit the user never touches is still
    // passed on as shown.
    power.value = values_["powerKw"];
    power_ = new GermanNumberField(power, content);
    capacity_->onChanged = [this](const Json& v) { values_["usableKwh"] = v; };
    // Invalid input clears the stored value. Otherwise, after a valid 10 was changed into
    // something unreadable, the dialog would still go on with 10.
    capacity_->onInvalid = [this] { values_["usableKwh"] = nullptr; };
    power_->onChanged = [this](const Json& v) { values_["powerKw"] = v; };
    power_->onInvalid = [this] { values_["powerKw"] = nullptr; };
    column->addWidget(capacity_);
    column->addWidget(power_);
    error_ = wrapped(QString(), content);
    error_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    error_->hide();
    column->addWidget(error_);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    accept_ = new QPushButton(QStringLiteral("Planungswerte verwenden"), this);
    setAcceptingButton(accept_);
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected to tryAccept, not to accept, so the button closes the dialog only once the values
    // have passed.
    connect(accept_, &QPushButton::clicked, this, &IntegratedStorageDialog::tryAccept);
}

// Closes the dialog only if acceptIntegratedStorage returns; its result is stored in result_
// first. If it throws, the sentence appears under the fields and the dialog stays open with the
// input intact, ready for another try.
void IntegratedStorageDialog::tryAccept() {
    try {
        result_ = acceptIntegratedStorage(project_, item_, values_["usableKwh"], values_["powerKw"]);
        accept();
    } catch (const std::exception& error) {
        error_->setText(qt(sentenceOf(error)));
        error_->show();
    }
}

}  // namespace vantero
