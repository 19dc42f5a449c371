/*
 * Runs a product demonstration as a walk through a fixed number of steps over example projects.
 * The state object holds the step, the chosen example, the computed results and the loading and
 * exporting flags, and the screen draws them: a click calls the state, the state's callback calls
 * rebuild(), and rebuild() updates the fixed controls and swaps the card of the current step. The
 * constructor therefore has to make the controls that rebuild() touches before it makes the state.
 * Saving the sample report runs through the state's dispatcher and ends in one shared finish
 * function, on success and on failure.
 */
#include "shell/presentation_mode_screen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QPainter>
#include <QVBoxLayout>

#include "document/german_number.hpp"
#include "exports/report_export.hpp"
#include "forms/cost_texts.hpp"
#include "presentation/example_projects.hpp"
#include "presentation/presentation_mode_state.hpp"
#include "reports/site_plan_svg.hpp"
#include "shell/export_progress_banner.hpp"
#include "shell/feedback.hpp"
#include "shell/icons.hpp"
#include "shell/qt_main_thread.hpp"
#include "workspace/background_job_registry.hpp"

namespace vantero {

namespace {

// The order is the step number: chip i shows entry i, and buildStepCard() picks its card by the
// same index. A step inserted here also needs its case there and a new kPresentationStepCount.
const char* const kStepNames[kPresentationStepCount] = {"Beispiel wählen", "Dachbelegung erklären", "Ertrag zeigen",
                                                       "Speicher vergleichen", "Bericht mitgeben"};

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* paragraph(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}


// The SVG drawing at the given height, its proportions kept.
QLabel* svgPicture(const std::string& svg, int height) {
    // The label stays empty when the drawing cannot be parsed or has no height, so the card still
    // gets a widget and the division below cannot hit zero. Otherwise both sides are scaled by the
    // same factor: a drawing of 800 by 400 at height 340 is scaled by 0.85 and becomes 680 by 340.
    auto* label = new QLabel;
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid()) return label;
    QSizeF size = renderer.defaultSize();
    if (size.height() <= 0) return label;
    size *= height / size.height();
    QPixmap pixmap(size.toSize());
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // The painter has to let go of the pixmap before the label takes it, since it is still the
    // active paint device until then.
    painter.end();
    label->setPixmap(pixmap);
    return label;
}

// The money figures come from the "mittel" scenario of a result, the yearly energy totals from its
// first year. Both helpers hand out references, so the result passed in has to outlive their use.
const Json& economicsOf(const Json& result) { return jsonAt(jsonAt(jsonAt(result, "results"), "mittel"), "econ"); }
const Json& totalsOf(const Json& result) { return jsonAt(jsonAt(result, "year1"), "totals"); }

QWidget* storageCard(const QString& title, const Json& result) {
    const Json& econ = economicsOf(result);
    const Json& autarky = jsonAt(totalsOf(result), "autarky");
    // The autarky is stored as a fraction and shown in percent: 0.5 becomes 50. A missing or
    // non-numeric value is passed on as a null Json instead of being multiplied, because
    // get<double>() on it would throw.
    const Json autarkyPercent = autarky.is_number() ? Json(autarky.get<double>() * 100) : Json();
    return buildSectionCard(
        title,
        {paragraph(q(formatGermanNumber(autarkyPercent, 1) + " % Autarkie · " +
                     formatGermanNumber(jsonAt(econ, "investTotal")) + " € Investition")),
         paragraph(q(formatGermanNumber(jsonAt(econ, "npv")) + " € Kapitalwert"))});
}

}  // namespace

PresentationModeScreen::PresentationModeScreen(const Json& referenceData, std::function<void()> close,
                                               std::shared_ptr<MainThreadDispatcher> dispatcher, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
    setObjectName(QStringLiteral("presentationModeScreen"));
    // Has to happen before the state is made, because the dispatcher is moved into it at the end
    // of this constructor.
    if (!dispatcher) dispatcher = std::make_shared<QtMainThreadDispatcher>(this);
    auto* layout = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Vantero · Vorführung"), this);
    title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 600;"));
    auto* end = new QPushButton(QStringLiteral("Vorführung beenden"), this);
    connect(end, &QPushButton::clicked, this, [this] {
        // An empty close function is allowed; the button then does nothing.
        if (close_) close_();
    });
    titleRow->addWidget(title, 1);
    titleRow->addWidget(end);
    layout->addLayout(titleRow);
    layout->addWidget(new ExportProgressBanner(backgroundJobRegistry(), this));
    layout->addWidget(buildHintBox(
        QStringLiteral("VORFÜHRMODUS · Ausschließlich feste fiktive Beispiele. Es werden keine Kundenprojekte "
                       "verwendet und keine Planungsänderungen gespeichert. Alle exportierten Berichtsseiten sind als "
                       "Musterplanung gekennzeichnet."),
        this));

    auto* chipRow = new QHBoxLayout;
    for (int i = 0; i < kPresentationStepCount; ++i) {
        // Steps count from zero inside and from one on the chip: i = 0 reads "1 · Beispiel
        // wählen".
        auto* chip = new QPushButton(QString::number(i + 1) + QStringLiteral(" · ") + QString::fromUtf8(kStepNames[i]),
                                     this);
        // A checkable button flips its own mark on a click. The mark is therefore not the truth
        // about the step; rebuild() sets it on every chip from the state's step.
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, i] { state_->setStep(i); });
        chips_.push_back(chip);
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    layout->addLayout(chipRow);
    progress_ = new QProgressBar(this);
    // A range from 0 to 0 makes Qt show a busy indicator without a percentage, as no progress
    // figure is fed to this bar.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("background: #fdecea; padding: 8px; border-radius: 6px;"));
    layout->addWidget(error_);
    // Holds the step card between the chips and the navigation row. rebuild() adds the new card
    // here, so the card keeps its place on the page although the widget changes.
    cardHolder_ = new QVBoxLayout;
    layout->addLayout(cardHolder_);

    auto* navRow = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("Zurück"), this);
    // Asks for the step below without a check of its own. The lower bound is kept by rebuild(),
    // which hides this button on step 0, as it hides the next button on the last step.
    connect(back_, &QPushButton::clicked, this, [this] { state_->setStep(state_->step() - 1); });
    next_ = new QPushButton(QStringLiteral("Nächster Gesprächsschritt"), this);
    next_->setProperty("primary", true);
    connect(next_, &QPushButton::clicked, this, [this] { state_->setStep(state_->step() + 1); });
    navRow->addWidget(back_);
    navRow->addStretch(1);
    navRow->addWidget(next_);
    layout->addLayout(navRow);
    layout->addStretch(1);

    // Built last: the state starts computing at once and rebuilds the screen.
    state_ = std::make_unique<PresentationModeState>(std::move(dispatcher), referenceData, [this] { rebuild(); });
    // Notifications sent while the state was being made found state_ still null and were dropped
    // by rebuild(), so this call draws the first picture.
    rebuild();
}

// Defined here and not in the header, where PresentationModeState is only declared: the unique_ptr
// needs the complete type to delete it.
PresentationModeScreen::~PresentationModeScreen() = default;

// Brings the whole screen in line with the state. The chips, the navigation buttons, the progress
// bar and the error line live on and are only updated; the step card is built anew on each call,
// so nothing may keep a pointer into it across a call.
void PresentationModeScreen::rebuild() {
    if (!state_) return;  // the first notification comes while the state is made
    const PresentationModeState& s = *state_;
    for (int i = 0; i < kPresentationStepCount; ++i) {
        chips_[static_cast<std::size_t>(i)]->setChecked(i == s.step());
        chips_[static_cast<std::size_t>(i)]->setEnabled(!s.loading());
    }
    progress_->setVisible(s.loading());
    error_->setText(q(s.errorText()));
    error_->setVisible(!s.errorText().empty());
    back_->setVisible(s.step() > 0);
    next_->setVisible(s.step() < kPresentationStepCount - 1);
    next_->setEnabled(!s.loading());
    // The radio buttons and the sample button belong to the card that is about to go. Their
    // pointers are dropped first; sample_ stays null unless the new card is the report step.
    options_.clear();
    sample_ = nullptr;
    // Deleted later, not at once, because a rebuild can be reached from a click on a button inside
    // this very card, whose signal is then still being delivered.
    if (card_) card_->deleteLater();
    card_ = buildStepCard();
    cardHolder_->addWidget(card_);
}

// Builds the card for the current step from the state alone. The report card is the default case,
// so every step from 4 on lands there.
QWidget* PresentationModeScreen::buildStepCard() {
    const PresentationModeState& s = *state_;
    const std::optional<Json>& results = s.results();
    // Without results there is nothing to show for the later steps, so the choice of the example
    // stands in for them whatever the step is.
    if (s.step() == 0 || !results) {
        std::vector<QWidget*> children;
        const std::vector<std::string>& names = exampleProjectNames();
        for (int i = 0; i < kExampleProjectCount; ++i) {
            auto* option = new QRadioButton(q(names[static_cast<std::size_t>(i)]));
            option->setChecked(i == s.exampleIndex());
            option->setEnabled(!s.loading());
            // Uses clicked, which Qt sends for a user's action and not for setChecked(), so
            // marking the current example while building the card starts no computation. A click
            // on the example already chosen computes it again.
            connect(option, &QRadioButton::clicked, this, [this, i] {
                if (!state_->loading()) state_->computeExampleProject(i);
            });
            options_.push_back(option);
            children.push_back(option);
        }
        children.push_back(paragraph(
            QStringLiteral("Gesprächseinstieg: Welcher Anlagentyp entspricht dem Bedarf des Kunden? Die Beispielpreise "
                           "und Verbrauchswerte dienen ausschließlich der Produktvorführung.")));
        return buildSectionCard(QStringLiteral("Eine Anlage für das Gespräch auswählen"), children, this);
    }
    // Entry 0 is the variant with storage and the one the other steps and the report use; entry 1,
    // without storage, serves only the comparison. The references reach into the state's results
    // and are used within this call only.
    const Json& result = (*results)[0];
    const Json& project = jsonAt(result, "project");
    switch (s.step()) {
        case 1: {
            auto* name = new QLabel(q(exampleProjectNames()[static_cast<std::size_t>(s.exampleIndex())]));
            name->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
            std::vector<QWidget*> children{name};
            const Json& surfaces = jsonAt(jsonAt(project, "roof"), "surfaces");
            // Only the first roof surface is drawn. Without surfaces the card goes without a
            // picture, but keeps its figures.
            if (surfaces.is_array() && !surfaces.empty()) children.push_back(svgPicture(buildSitePlanSvg(surfaces[0]), 340));
            children.push_back(paragraph(q(formatGermanNumber(jsonAt(jsonAt(project, "system"), "moduleCount")) +
                                           " Module · " + formatGermanNumber(jsonAt(result, "kwp"), 2) + " kWp")));
            children.push_back(paragraph(QStringLiteral("Zeigen Sie die Montageart, Ausrichtung und Modulzahl. Dieses "
                                                        "Beispiel enthält keine freigegebene reale Gerätekombination.")));
            return buildSectionCard(QStringLiteral("Von der Fläche zur Modulbelegung"), children, this);
        }
        case 2: {
            auto* pv = new QLabel(q(formatGermanNumber(jsonAt(totalsOf(result), "pv")) + " kWh Erzeugung im ersten Jahr"));
            pv->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700; color: #1f5fa8;"));
            return buildSectionCard(
                QStringLiteral("Erzeugung, Eigenverbrauch und Kosten"),
                {pv,
                 paragraph(q(formatPercentFromFraction(jsonAt(totalsOf(result), "autarky")) + " Autarkie · " +
                             formatEuro(jsonAt(economicsOf(result), "investTotal")) + " Beispielinvestition")),
                 paragraph(QStringLiteral("Gesprächsleitfaden: Erzeugung ist nicht gleich Eigenverbrauch. "
                                          "Verbrauchszeiten, Speicher und Strompreis beeinflussen die "
                                          "Wirtschaftlichkeit. Die Zahlen stammen aus dem echten Rechenkern mit "
                                          "festen Musterannahmen."))},
                this);
        }
        case 3: {
            auto* cards = new QWidget;
            auto* row = new QHBoxLayout(cards);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(storageCard(QStringLiteral("Mit Speicher"), result));
            row->addWidget(storageCard(QStringLiteral("Ohne Speicher"), (*results)[1]));
            return buildSectionCard(QStringLiteral("Mit und ohne Speicher vergleichen"),
                                    {cards, paragraph(QStringLiteral("Gesprächsleitfaden: Mehr Eigenverbrauch bedeutet "
                                                                     "nicht automatisch die beste Wirtschaftlichkeit."))},
                                    this);
        }
        default: {
            // Caption and enabled flag are taken from the state when the card is built, so the
            // button shows a running export after the next rebuild, not by itself.
            sample_ = new QPushButton(appIcon(AppIcon::SectionReport),
                                      s.exporting() ? QStringLiteral("Musterbericht wird erstellt …")
                                                    : QStringLiteral("Musterbericht speichern"));
            sample_->setEnabled(!s.exporting());
            connect(sample_, &QPushButton::clicked, this, [this] { exportSamplePlanPdf(); });
            return buildSectionCard(
                QStringLiteral("Einen Musterbericht zeigen"),
                {paragraph(QStringLiteral("Der Bericht enthält Dachbelegung, monatlichen Ertrag, Wirtschaftlichkeit "
                                          "und Szenarien. Der Vorführbericht bleibt unveränderbar als Musterplanung "
                                          "gekennzeichnet.")),
                 sample_},
                this);
        }
    }
}

// Creates the sample report and offers it for saving. It returns without a message while no
// results exist or an export is already running, so two exports cannot overlap.
void PresentationModeScreen::exportSamplePlanPdf() {
    if (!state_->results() || state_->exporting()) return;
    // The report may arrive after the screen was closed. The callbacks hold this guarded pointer
    // instead of this, and give up quietly once it is null.
    const QPointer<PresentationModeScreen> self(this);
    // The one way out of an export: it shows the error, if there is one, and then releases the
    // exporting flag. A path that skipped it would leave the export locked.
    auto finish = [self](std::exception_ptr error) {
        if (!self) return;
        if (error) showErrorSnackBar(self, error);
        self->state_->setExporting(false);
    };
    state_->setExporting(true);
    try {
        const Json& result = (*state_->results())[0];
        ReportContextOptions options;
        // Marks the report as a demonstration. The installer is taken from the example's own
        // project, not from a company profile of the user.
        options.demonstration = true;
        options.installer = jsonAt(jsonAt(result, "project"), "installer");
        auto [regular, bold] = loadReportFontFiles();
        ReportContext context = initReportContext(result, std::move(regular), std::move(bold), options);
        requestCustomerReportPdf(
            state_->dispatcher(), std::move(context),
            [self, finish](std::string bytes) {
                if (!self) return;
                try {
                    saveBytesWithDialog(self, QString::fromUtf8(kSampleReportFileName), bytes,
                                        QStringLiteral("application/pdf"));
                } catch (...) {
                    // The save runs in a callback, outside the try block around the request, so
                    // its exceptions have to be caught here to reach finish().
                    return finish(std::current_exception());
                }
                finish(nullptr);
            },
            finish);
    } catch (...) {
        // Catches what fails before the request is under way, such as loading the fonts or
        // building the context. The flag was set before the try block, so it has to be released
        // here too.
        finish(std::current_exception());
    }
}

}  // namespace vantero
