/*
 * Previews what the one-time costs of a project become when a quote's sums replace them, and
 * returns the changed project once the user confirms. updatePreview calculates the preview from
 * the project, the quote, the price basis and the further costs; refresh only carries the stored
 * state over to the controls. Typing starts a timer before the recalculation, while a changed
 * basis recalculates at once. takeOver accepts the dialog only with a current preview and a ticked
 * check box, and showQuoteCostTakeoverDialog then hands out the result.
 */
#include "handover/ui/quote_cost_takeover_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/german_number.hpp"
#include "engine/energy/price_status.hpp"
#include "forms/cost_texts.hpp"
#include "handover/quote_costs.hpp"
#include "handover/ui/login_fields.hpp"
#include "shell/dialog_keys.hpp"
#include "shell/dialog_look.hpp"
#include "shell/feedback.hpp"

namespace vantero {

namespace {

constexpr int kContentWidth = 520;
// Typing pauses this long before the preview is rebuilt.
constexpr int kPreviewDebounceMs = 250;

// The position links three arrays: kCategories[k] is the key in the sums, kCategoryLabels[k] its
// text and sums_[k] its label, so a reordering must cover both lists.
constexpr const char* kCategories[4] = {"pv", "battery", "other", "excluded"};
constexpr const char* kCategoryLabels[4] = {
    "PV einschließlich zugeordneter Montage", "Speicher einschließlich zugeordneter Montage",
    "Weitere Anlagenkosten im Angebot", "Nicht zur Anlage gehörende Leistungen"};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Texts from the quote are never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Missing or non-text values become an empty string, where get would throw on another type.
std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

QuoteCostTakeoverDialog::QuoteCostTakeoverDialog(Json project, std::string projectId, Json envelope, QWidget* parent)
    : QDialog(parent), project_(std::move(project)), projectId_(std::move(projectId)), envelope_(std::move(envelope)) {
    setWindowTitle(QStringLiteral("Angebotskosten übernehmen"));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    content->setFixedWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    const Json& offer = jsonAt(jsonAt(envelope_, "payload"), "offer");
    column->addWidget(plainLabel(qt(textOf(jsonAt(jsonAt(project_, "meta"), "title"))) + QLatin1Char('\n') +
                                     qt(textOf(jsonAt(offer, "companyName")) + " · " + offerStandText(offer)),
                                 content));

    column->addWidget(plainLabel(QStringLiteral("Preisbasis der Wirtschaftlichkeit"), content));
    basis_ = new QComboBox(content);
    // The second argument is the item data that updatePreview reads as the basis; the visible text
    // can change without affecting the calculation.
    basis_->addItem(QStringLiteral("Brutto"), QStringLiteral("gross"));
    basis_->addItem(QStringLiteral("Netto"), QStringLiteral("net"));
    // Only "net" selects the second entry; another or absent value starts the dialog with gross.
    basis_->setCurrentIndex(textIs(jsonAt(jsonAt(project_, "economics"), "priceBasis"), "net") ? 1 : 0);
    column->addWidget(basis_);

    auto* grid = new QGridLayout();
    for (int k = 0; k < 4; ++k) {
        grid->addWidget(plainLabel(QString::fromUtf8(kCategoryLabels[k]), content), k, 0);
        sums_[k] = new QLabel(content);
        sums_[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(sums_[k], k, 1);
    }
    grid->setColumnStretch(0, 1);
    column->addLayout(grid);

    column->addWidget(plainLabel(QStringLiteral("Weitere Anlagenkosten außerhalb des Angebots (€)"), content));
    further_ = new QLineEdit(qt(initialFurtherCostsText(project_)), content);
    further_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(further_);
    auto* hint = plainLabel(
        QStringLiteral("Nur zusätzlich anfallende Kosten; im Angebot enthaltene Beträge nicht wiederholen."), content);
    hint->setStyleSheet(QStringLiteral("color: #5f6368; font-size: 9pt;"));
    column->addWidget(hint);

    previous_ = plainLabel(
        QStringLiteral("Bisherige Einmalkosten: ") + qt(formatEuro(sumOneTimeCosts(project_))) +
            QStringLiteral(". Die Übernahme ersetzt alle einmaligen Kostenansätze einschließlich Optimierer, "
                           "Netzanschluss und GGV-Einrichtung. Nicht im Angebot enthaltene Einmalkosten oben "
                           "zusätzlich eintragen. Der vorherige Stand bleibt im Verlauf; jährliche Kosten bleiben "
                           "erhalten."),
        content);
    column->addWidget(previous_);
    newCosts_ = plainLabel(QString(), content);
    column->addWidget(newCosts_);
    missing_ = plainLabel(QString(), content);
    column->addWidget(missing_);
    // A check box does not wrap its text: the sentence is a label beside it.
    confirm_ = new QCheckBox(content);
    confirm_->setAccessibleName(QStringLiteral("Leistungsumfang und Preisbasis geprüft"));
    auto* confirmText = plainLabel(QStringLiteral("Leistungsumfang und Preisbasis geprüft; zusätzliche Kosten sowie "
                                                  "Betrieb, Ersatzinvestitionen und Finanzierung berücksichtigt."),
                                   content);
    auto* confirmRow = new QHBoxLayout();
    confirmRow->addWidget(confirm_, 0, Qt::AlignTop);
    confirmRow->addWidget(confirmText, 1);
    column->addLayout(confirmRow);
    error_ = plainLabel(QString(), content);
    error_->setStyleSheet(QString::fromLatin1(kLoginErrorStyle));
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(error_);
    outer->addWidget(content);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    main_ = new QPushButton(this);
    setAcceptingButton(main_);
    buttons->addWidget(cancel_);
    buttons->addWidget(main_);
    outer->addLayout(buttons);

    // Single shot and restarted by each change of the text: with changes at 0 and 200 ms the
    // preview is rebuilt once, at about 450 ms.
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(kPreviewDebounceMs);
    const QPointer<QuoteCostTakeoverDialog> self(this);
    connect(debounce_, &QTimer::timeout, this, [self] {
        if (self) self->updatePreview();
    });
    connect(further_, &QLineEdit::textChanged, this, [self] {
        if (!self) return;
        // The timer must run before refresh, which then sees previewPending and disables the main
        // button; the other way round, the button would stay enabled beside an outdated preview.
        self->debounce_->start();
        self->refresh();
    });
    connect(basis_, &QComboBox::currentIndexChanged, this, [self] {
        if (self) self->updatePreview();
    });
    connect(confirm_, &QCheckBox::toggled, this, [self] {
        if (self) self->refresh();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(main_, &QPushButton::clicked, this, [self] {
        if (self) self->takeOver();
    });
    // Fills sums, preview and button for the starting values, before the user has changed
    // anything.
    updatePreview();
}

bool QuoteCostTakeoverDialog::previewPending() const { return debounce_->isActive(); }

void QuoteCostTakeoverDialog::updatePreview() {
    // Stops a pending timer first: the basis may change while typing is still settling, and
    // refresh below enables the button only when no rebuild is pending.
    debounce_->stop();
    const std::string basis = basis_->currentData().toString().toStdString();
    // Kept apart from the preview below, so that invalid further costs do not blank the category
    // sums; a failure here shows dashes and sets no error text.
    try {
        const Json sums = sumQuoteCostsByCategory(envelope_, basis);
        for (int k = 0; k < 4; ++k) {
            // Sums are in cents: 1234500 is divided to 12345 and shown without decimals.
            sums_[k]->setText(qt(formatGermanNumber(readNumber(sums[kCategories[k]]) / 100.0, 0) + " €"));
        }
    } catch (...) {
        for (QLabel* sum : sums_) sum->setText(QStringLiteral("–"));
    }
    try {
        const std::int64_t cents = parseFurtherCostsCents(further_->text().toStdString());
        // Starts from project_ and not from the last preview, so repeated changes do not add up.
        // preview_ is replaced only after the missing prices were listed.
        Json preview = applyQuoteCosts(project_, projectId_, envelope_, Json(cents), basis);
        missingPrices_ = listMissingPrices(preview);
        preview_ = std::move(preview);
        errorText_.clear();
    } catch (...) {
        // Without a preview the button stays disabled, so old figures cannot be taken over beside
        // the new error.
        preview_.reset();
        missingPrices_.clear();
        errorText_ = loginErrorText(std::current_exception());
    }
    refresh();
}

void QuoteCostTakeoverDialog::takeOver() {
    // Repeats the conditions that enable the button, so a direct call cannot get past them either.
    if (!preview_ || previewPending() || !confirm_->isChecked()) return;
    // The report is asked for only when no price is missing; then the price review is confirmed on
    // this copy, so a throw leaves preview_ as it was.
    QuoteCostTakeover result{*preview_, missingPrices_.empty()};
    try {
        if (result.report) confirmPriceReview(result.project);
    } catch (...) {
        errorText_ = loginErrorText(std::current_exception());
        return refresh();
    }
    takeover_ = std::move(result);
    accept();
}

void QuoteCostTakeoverDialog::refresh() {
    newCosts_->setVisible(preview_.has_value());
    if (preview_) newCosts_->setText(QStringLiteral("Neue einmalige Investition: ") + qt(formatEuro(sumOneTimeCosts(*preview_))));
    std::string missing;
    // Joins the labels with a separator before each but the first: A and B give "A · B".
    for (const std::string& label : missingPrices_) missing += (missing.empty() ? "" : " · ") + label;
    missing_->setVisible(!missingPrices_.empty());
    missing_->setText(QStringLiteral("Vor Berechnung unter Anlage & Verbrauch ergänzen: ") + qt(missing));
    error_->setVisible(!errorText_.isEmpty());
    error_->setText(errorText_);
    // The button text follows the same test that sets report in takeOver, so it announces a report
    // exactly when one is requested.
    main_->setText(buttonText(missingPrices_.empty() ? QStringLiteral("Übernehmen & Bericht erstellen")
                                                     : QStringLiteral("Kosten übernehmen")));
    main_->setEnabled(confirm_->isChecked() && preview_.has_value() && !previewPending());
    // Comes last, because the labels shown or hidden above change the height the text needs.
    fitDialogToText(*this, kContentWidth);
}

std::optional<QuoteCostTakeover> showQuoteCostTakeoverDialog(QWidget* parent, const Json& project,
                                                             const std::string& projectId, const Json& envelope) {
    QuoteCostTakeoverDialog dialog(project, projectId, envelope, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.takeover();
}

}  // namespace vantero
