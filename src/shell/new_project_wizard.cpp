/*
 * Asks for a plant kind and then for a few key values, and turns the answers into a new project.
 * The answers live in state_: clicks and typing write to it, and refresh() then sets the page,
 * labels, ticks, visibility and error lines from it. Text flows one way, from the fields to
 * state_. The two ways to finish, startPlanning() and takeEmptyProject(), store result_ before
 * accepting the dialog, and showNewProjectWizard() passes it on, or nothing after a cancel.
 */
#include "shell/new_project_wizard.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "forms/date_entry.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/field_message.hpp"
#include "shell/form_cards.hpp"
#include "shell/icons.hpp"

namespace vantero {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// A name not listed here falls through to the building icon, so every kind gets one.
AppIcon kindIcon(std::string_view icon) {
    if (icon == "house") return AppIcon::KindHouse;
    if (icon == "landscape") return AppIcon::KindGround;
    if (icon == "balcony") return AppIcon::KindBalcony;
    return AppIcon::KindBuilding;  // office building
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #5f6b7a;"));
    return label;
}

// Children of a card let the tap through to the card.
void passTaps(QWidget* widget) { widget->setAttribute(Qt::WA_TransparentForMouseEvents); }

}  // namespace

// Appends the label, then the field, so calls must follow the order on the page. The caller makes
// the label, since some label texts change with the kind. answerKey must equal the value
// state_.errorField takes for this answer; otherwise its error shows in the general line at the
// bottom.
QLineEdit* NewProjectWizard::addField(QVBoxLayout* layout, QLabel* label, const QString& objectName,
                                      const std::string& answerKey, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    // A refused answer stands right under its field; the fields after it make way.
    QLabel* error = new FieldMessageLine(field);
    error->setObjectName(objectName + QStringLiteral("Error"));
    fieldErrors_[answerKey] = error;
    return field;
}

// Builds both pages once; later steps only switch between them. Nothing may call refresh() before
// the buttons at the end exist, because it touches nearly every widget made here.
NewProjectWizard::NewProjectWizard(const ProjectDocumentService& service, QWidget* parent)
    : QDialog(parent), service_(service) {
    setObjectName(QStringLiteral("newProjectWizard"));
    setWindowTitle(QStringLiteral("Neues Projekt"));
    setModal(true);
    setMaximumWidth(620);
    resize(560, 640);
    auto* layout = new QVBoxLayout(this);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("wizardTitle"));
    title_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    layout->addWidget(title_);
    stepText_ = secondaryLabel(QString(), this);
    stepText_->setObjectName(QStringLiteral("wizardStep"));
    layout->addWidget(stepText_);

    auto* scroll = new QScrollArea(this);
    // Lets the pages follow the dialog's width, while a page that grows taller, say by an error
    // line, scrolls instead of stretching the dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    steps_ = new QStackedWidget(scroll);
    scroll->setWidget(steps_);
    layout->addWidget(scroll, 1);

    // Step 1: the plant kinds.
    auto* kinds = new QWidget(steps_);
    auto* kindsLayout = new QVBoxLayout(kinds);
    for (const PlantKindLabel& kind : kPlantKindLabels) {
        auto* card = new QPushButton(kinds);
        card->setObjectName(QStringLiteral("kindCard-") + QLatin1String(kind.key));
        // A click on a checkable button flips it, so clicking the chosen card would untick it.
        // chooseKind() ends in refresh(), which sets the tick again from state_.kind.
        card->setCheckable(true);
        // A push button takes its size from its own text and icon, not from the labels laid out
        // inside it, so the height is given here.
        card->setMinimumHeight(64);
        // Reachable with Tab as well as by click; Space on the focused card then chooses the kind.
        card->setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(card);
        auto* icon = new QLabel(card);
        icon->setPixmap(appIconPixmap(kindIcon(kind.icon), 28));
        passTaps(icon);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout();
        auto* label = new QLabel(QString::fromUtf8(kind.label), card);
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        passTaps(label);
        auto* subtitle = secondaryLabel(QString::fromUtf8(kind.subtitle), card);
        passTaps(subtitle);
        texts->addWidget(label);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        auto* radio = new QRadioButton(card);
        // The same name in every card is fine, as refresh() searches within one card. It uses the
        // result without a null check, so both names must stay alike.
        radio->setObjectName(QStringLiteral("kindRadio"));
        // Qt groups radio buttons by parent, and each of these has a card of its own. That just
        // one is ticked comes from refresh(), not from Qt.
        radio->setAutoExclusive(false);
        passTaps(radio);
        row->addWidget(radio);
        // The lambda outlives this loop, so it holds its own copy of the key.
        const std::string key = kind.key;
        connect(card, &QPushButton::clicked, this, [this, key]() { chooseKind(key); });
        kindsLayout->addWidget(card);
    }
    kindsLayout->addWidget(
        secondaryLabel(QStringLiteral("Standort, tatsächliche Flächen und Geräte ergänzen Sie anschließend."), kinds));
    kindsLayout->addStretch(1);
    // This page gets index 0 and the values page index 1; refresh() selects them by number, so the
    // order of the two addWidget calls counts.
    steps_->addWidget(kinds);

    // Step 2: the key values.
    auto* values = new QWidget(steps_);
    auto* valuesLayout = new QVBoxLayout(values);
    kindLabel_ = new QLabel(values);
    kindLabel_->setObjectName(QStringLiteral("wizardKind"));
    kindLabel_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    valuesLayout->addWidget(kindLabel_);
    // Box and hint share one parent so that refresh() can show or hide them together.
    feedInBox_ = new QWidget(values);
    auto* feedInLayout = new QVBoxLayout(feedInBox_);
    feedInLayout->setContentsMargins(0, 0, 0, 0);
    fullFeedIn_ = new QCheckBox(QStringLiteral("Volleinspeisung"), feedInBox_);
    fullFeedIn_->setObjectName(QStringLiteral("fullFeedIn"));
    feedInLayout->addWidget(fullFeedIn_);
    feedInLayout->addWidget(
        secondaryLabel(QStringLiteral("Einspeiseerlös anschließend anhand des Projekts festlegen."), feedInBox_));
    valuesLayout->addWidget(feedInBox_);
    connect(fullFeedIn_, &QCheckBox::toggled, this, [this](bool on) {
        state_.fullFeedIn = on;
        settleError();
    });

    name_ = addField(valuesLayout, new QLabel(QStringLiteral("Kunde / Projektname"), values),
                     QStringLiteral("wizardName"), "name", values);
    // Stays empty here; refresh() fills it, and the price label, with the wording for the chosen
    // kind.
    consumptionLabel_ = new QLabel(values);
    consumption_ = addField(valuesLayout, consumptionLabel_, QStringLiteral("wizardConsumption"), "annualKwh", values);
    consumption_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceLabel_ = new QLabel(values);
    price_ = addField(valuesLayout, priceLabel_, QStringLiteral("wizardPrice"), "electricityPrice", values);
    price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    month_ = addField(valuesLayout, new QLabel(QString::fromStdString(dateFieldLabel("Geplante Inbetriebnahme", DateKind::Month)), values),
                      QStringLiteral("wizardMonth"), "month", values);
    detailsHint_ = secondaryLabel(QString(), values);
    detailsHint_->setObjectName(QStringLiteral("wizardDetailsHint"));
    valuesLayout->addWidget(detailsHint_);
    valuesLayout->addStretch(1);
    steps_->addWidget(values);
    // Ties a field to one string of state_ through a member pointer. Typing 4500 into the
    // consumption field stores "4", "45", "450" and "4500" in turn, as plain text without parsing,
    // and settles the error after each change.
    const auto bind = [this](QLineEdit* field, std::string NewProjectWizardState::*text) {
        connect(field, &QLineEdit::textChanged, this, [this, text](const QString& t) {
            state_.*text = t.toStdString();
            settleError();
        });
    };
    bind(name_, &NewProjectWizardState::name);
    bind(consumption_, &NewProjectWizardState::consumption);
    bind(price_, &NewProjectWizardState::price);
    bind(month_, &NewProjectWizardState::month);

    // Sits outside the stacked pages and so is visible in both steps. It takes the errors that
    // belong to no field.
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("wizardError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b3261e;"));
    layout->addWidget(error_);

    auto* buttons = new QHBoxLayout();
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    empty_ = new QPushButton(QStringLiteral("Leeres Projekt"), this);
    connect(empty_, &QPushButton::clicked, this, [this]() { takeEmptyProject(); });
    buttons->addWidget(empty_);
    back_ = new QPushButton(QStringLiteral("Zurück"), this);
    connect(back_, &QPushButton::clicked, this, [this]() { goBack(); });
    buttons->addWidget(back_);
    primary_ = new QPushButton(this);
    primary_->setObjectName(QStringLiteral("wizardPrimary"));
    primary_->setProperty("primary", true);
    setAcceptingButton(primary_);
    // One button serves both steps. The step is read at the click, and refresh() changes the
    // caption to match.
    connect(primary_, &QPushButton::clicked, this, [this]() { state_.step == 0 ? next() : startPlanning(); });
    buttons->addWidget(primary_);
    layout->addLayout(buttons);

    // If this changes the box, toggled fires at once and runs refresh() through settleError(), so
    // it must come after the buttons are made.
    fullFeedIn_->setChecked(state_.fullFeedIn);
    refresh();
}

QPushButton* NewProjectWizard::kindCard(const std::string& key) const {
    // Null if no card has this key. refresh() may skip the check because it asks only for keys
    // from the table the cards were built from.
    return findChild<QPushButton*>(QStringLiteral("kindCard-") + qs(key));
}

void NewProjectWizard::chooseKind(const std::string& key) {
    // An unknown key leaves the earlier choice as it is.
    if (findPlantKind(key) == nullptr) return;
    state_.kind = key;
    refresh();
}

// Can be called at any time after construction and as often as needed. It must not set the text of
// the input fields: their textChanged would lead through settleError() back here.
void NewProjectWizard::refresh() {
    const bool first = state_.step == 0;
    title_->setText(first ? QStringLiteral("Was möchten Sie planen?") : QStringLiteral("Die wichtigsten Angaben"));
    stepText_->setText(QStringLiteral("Schritt ") + QString::number(state_.step + 1) + QStringLiteral(" von 2"));
    steps_->setCurrentIndex(first ? 0 : 1);
    for (const PlantKindLabel& kind : kPlantKindLabels) {
        QPushButton* card = kindCard(kind.key);
        const bool chosen = state_.kind == kind.key;
        // setChecked emits toggled but not clicked, so this does not run chooseKind() again.
        card->setChecked(chosen);
        card->findChild<QRadioButton*>(QStringLiteral("kindRadio"))->setChecked(chosen);
    }
    const PlantKindLabel* kind = findPlantKind(state_.kind);
    kindLabel_->setText(kind ? QString::fromUtf8(kind->label) : QString());
    feedInBox_->setVisible(state_.kind == "ground");
    const bool asks = wizardAsksConsumptionAndPrice(state_);
    consumptionLabel_->setText(qs(wizardConsumptionLabel(state_.kind)));
    priceLabel_->setText(qs(wizardPriceLabel(state_.kind)));
    // The price sentence only where the page asks for a price.
    detailsHint_->setText(QStringLiteral("%1Zusätzliche Verbraucher, Finanzierung und technische Details finden Sie "
                                         "unter „Anlage & Verbrauch“.")
                              .arg(asks ? QStringLiteral("Strompreis ohne Grundgebühr. ") : QString()));
    // Hidden fields keep their text, in the widget and in state_, so an entry is there again when
    // the kind changes back.
    for (QWidget* w : {static_cast<QWidget*>(consumptionLabel_), static_cast<QWidget*>(consumption_),
                       static_cast<QWidget*>(priceLabel_), static_cast<QWidget*>(price_)}) {
        w->setVisible(asks);
    }
    // One label gets the sentence and all others an empty one. With errorField "month" the line
    // under the month field speaks, and a message shown elsewhere before disappears. An empty
    // state_.error clears them all.
    QLabel* shown = errorLabel();
    for (QLabel* label : allErrorLabels()) {
        showRefusal(label, label == shown ? qs(state_.error) : QString());
    }
    empty_->setVisible(first);
    back_->setVisible(!first);
    primary_->setText(first ? QStringLiteral("Weiter") : QStringLiteral("Planung beginnen"));
}

QLabel* NewProjectWizard::errorLabel() const {
    // An empty or unknown errorField finds no entry and leads to the general line, so no error
    // goes unseen.
    const auto it = fieldErrors_.find(state_.errorField);
    return it == fieldErrors_.end() ? error_ : it->second;
}

QLabel* NewProjectWizard::fieldErrorLabel(const std::string& answerKey) const {
    const auto it = fieldErrors_.find(answerKey);
    // Unlike errorLabel(), this has no fallback: null tells the caller that the answer has no
    // field.
    return it == fieldErrors_.end() ? nullptr : it->second;
}

std::vector<QLabel*> NewProjectWizard::allErrorLabels() const {
    std::vector<QLabel*> labels{error_};
    for (const auto& [key, label] : fieldErrors_) labels.push_back(label);
    return labels;
}

// Callers store the new value in state_ first, because settleWizardError() is given nothing else
// to work from.
void NewProjectWizard::settleError() {
    settleWizardError(state_);
    refresh();
}

void NewProjectWizard::next() {
    // No answer is checked between the steps; that is left to finishNewProjectWizard().
    state_.step = 1;
    refresh();
}

void NewProjectWizard::goBack() {
    state_.step = 0;
    // The general error line is visible on the first page too, so a message about the values must
    // not come along. The typed values stay.
    state_.error.clear();
    state_.errorField.clear();
    refresh();
}

void NewProjectWizard::startPlanning() {
    try {
        result_ = finishNewProjectWizard(service_, state_);
    } catch (const std::exception& error) {
        // Not a refused entry, but no exception leaves the slot either.
        state_.error = error.what();
        // No field is named, so errorLabel() picks the general line.
        state_.errorField.clear();
    }
    // Without a result the dialog stays open, and refresh() shows what state_.error holds by then.
    if (result_) {
        accept();
        return;
    }
    refresh();
}

void NewProjectWizard::takeEmptyProject() {
    try {
        // Only the kind counts here; name, consumption, price and month are not passed on. If this
        // throws, accept() is skipped and the dialog stays open with the message.
        result_ = projectTemplateForKind(service_, state_.kind);
        accept();
    } catch (const std::exception& error) {
        state_.error = stripFormatPrefix(QString::fromStdString(error.what())).toStdString();
        state_.errorField.clear();
        refresh();
    }
}

std::optional<Json> showNewProjectWizard(QWidget* context, const ProjectDocumentService& service) {
    // Modal to the top-level window around context; without a context it has no parent.
    NewProjectWizard wizard(service, context ? context->window() : nullptr);
    // exec() blocks until the dialog closes. Escape and the window's close button count as a
    // cancel, like Abbrechen.
    if (wizard.exec() != QDialog::Accepted) return std::nullopt;
    return wizard.result();
}

}  // namespace vantero
