/*
 * Shows how a ground park is wired and lets the user start the assignment of its strings.
 * refresh() reads the project, writes the texts and runs the trial assignment when needed;
 * lastCheck_ keeps the outcome. The assign button reads that outcome: after a refused trial it
 * repeats the reason, otherwise it calls the action supplied by the owner. Navigation and the real
 * assignment lie in those actions, and the card itself does not change the project.
 */
#include "design/ui/park_design_card.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/energy/ground_park.hpp"
#include "parks/ground_park.hpp"
#include "shell/feedback.hpp"
#include "shell/flow_layout.hpp"
#include "shell/icons.hpp"
#include "shell/keyed_rows.hpp"
#include "shell/outcome_view.hpp"

namespace vantero {

namespace {

constexpr const char* kParkIntro =
    "Ein Freiflächenpark wird in seinen Wechselrichtergruppen verschaltet: Unter „Elektrische Infrastruktur & "
    "Vermarktung“ erhält jede Gruppe ihre Teilflächen mit Stringanzahl und Modulen je String („Teilfläche "
    "zuordnen“). Die genauen Geräte und die Zuordnung der Strings zu ihren MPP-Trackern folgen unter „Parkgeräte "
    "und tatsächliche Strings zuordnen“. Ersatzstrom-, Hybrid- und Geräteanzahl-Vorgaben einer Dachanlage gelten "
    "im Parkmodell nicht.";
constexpr const char* kNoParkIntro =
    "Für einen Freiflächenpark unter „Elektrische Infrastruktur & Vermarktung“ Wechselrichtergruppen mit ihren "
    "Teilflächen erfassen und „Parkmodell verwenden“ einschalten; die Strings werden dann dort zugeordnet. Ohne "
    "Parkmodell sucht die Verschaltung unten bis zu vier gleiche Wechselrichter mit zusammen höchstens 1.000 kW AC; "
    "das Parkmodell hebt diese Grenze nicht auf.";

// The park's limits, said where its inverters are chosen.
QString parkIntroText(bool park) {
    // The structure limits follow either introduction, so they can be read before a park model is
    // switched on.
    return QString::fromUtf8(park ? kParkIntro : kNoParkIntro) + QLatin1Char(' ') +
           QString::fromStdString(parkStructureLimitText());
}

// An empty text hides the hint. The text is set only when it differs, which spares a new layout on
// refreshes that change nothing.
void showCardHint(HintBox* hint, const QString& text) {
    hint->setVisible(!text.isEmpty());
    if (hint->text() != text) hint->setText(text);
}

}  // namespace

ParkDesignCard::ParkDesignCard(Actions actions, QWidget* parent)
    : FormCard(QStringLiteral("Parkverschaltung · Wechselrichtergruppen und Strings"), parent),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("parkDesignCard"));
    intro_ = makeWrappedText(QString(), this);
    body()->addWidget(intro_);
    auto* groups = new QWidget(this);
    groups_ = new QVBoxLayout(groups);
    groups_->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(groups);
    assignment_ = makeWrappedText(QString(), this);
    assignment_->setObjectName(QStringLiteral("parkAssignmentLine"));
    body()->addWidget(assignment_);
    check_ = new HintBox(QString(), this);
    check_->setObjectName(QStringLiteral("parkStringCheck"));
    body()->addWidget(check_);
    refusal_ = new HintBox(QString(), this);
    refusal_->setObjectName(QStringLiteral("parkAssignRefusal"));
    // Hidden until an assignment is refused; refresh() hides it again once the refusal no longer
    // fits the project.
    refusal_->setVisible(false);
    body()->addWidget(refusal_);

    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 12);
    structure_ = new QPushButton(buttonText(QStringLiteral("Zur Parkstruktur")), buttons);
    structure_->setObjectName(QStringLiteral("openParkStructure"));
    structure_->setIcon(appIcon(AppIcon::SectionElectrical));
    devices_ = new QPushButton(buttonText(QStringLiteral("Zu den Parkgeräten")), buttons);
    devices_->setObjectName(QStringLiteral("openParkDevices"));
    assign_ = new QPushButton(QStringLiteral("Parkstrings vollständig zuordnen"), buttons);
    assign_->setObjectName(QStringLiteral("assignParkStrings"));
    assign_->setProperty("primary", true);
    for (QPushButton* button : {structure_, devices_, assign_}) flow->addWidget(button);
    body()->addWidget(buttons);
    // Each action is optional: a button whose action was not supplied does nothing when clicked.
    connect(structure_, &QPushButton::clicked, this, [this] {
        if (actions_.openParkStructure) actions_.openParkStructure();
    });
    connect(devices_, &QPushButton::clicked, this, [this] {
        if (actions_.openParkDevices) actions_.openParkDevices();
    });
    connect(assign_, &QPushButton::clicked, this, [this] {
        // A trial that refused says why again, where the click was made:
        // its hint comes into view and the snack bar repeats it.
        if (!lastCheck_.fits) {
            showInView(check_);
            // refresh() puts the limit on a second line of the hint; the snack bar gets the same
            // text on one line.
            showSnackBar(this, QString(check_->text()).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return;
        }
        if (!actions_.assign) return;
        // This can refuse although the trial fitted. Without a refusal the empty text removes one
        // left from an earlier click. The handler does not refresh the card, so the new assignment
        // shows at the owner's next refresh().
        const std::optional<std::string> refusal = actions_.assign();
        showCardHint(refusal_, refusal ? QString::fromStdString(*refusal) : QString());
        if (refusal) {
            showInView(refusal_);
            showSnackBar(this, QString::fromStdString(*refusal));
        }
    });
}

// Can be called often: texts and group rows are replaced only when they differ, and the trial
// depends on its own key.
void ParkDesignCard::refresh(const Json& project) {
    const bool park = isGroundParkProject(project);
    const QString intro = parkIntroText(park);
    if (intro_->text() != intro) intro_->setText(intro);

    QStringList groups;
    if (park) {
        for (const std::string& line : parkGroupLines(project)) groups << QStringLiteral("• ") + QString::fromStdString(line);
        if (groups.isEmpty()) groups << QStringLiteral("Noch keine Wechselrichtergruppe erfasst.");
    }
    // The lines are compared as a whole, and one changed line rebuilds them all. shownGroups_ has
    // to be updated with the widgets, because groupLines() reports it as what is on screen.
    if (groups != shownGroups_) {
        clearLayoutNow(groups_);
        for (const QString& line : groups) groups_->addWidget(makeWrappedText(line, groups_->parentWidget()));
        shownGroups_ = groups;
    }

    const bool current = park && isParkAssignmentCurrent(project);
    const QString line = park ? QString::fromStdString(parkAssignmentLine(project)) : QString();
    assignment_->setVisible(park);
    if (assignment_->text() != line) assignment_->setText(line);

    // The trial runs the whole search: only when what it reads changed.
    if (park && !current) {
        // The key stands for the inputs of the trial. While it stays equal, lastCheck_ is used
        // again; when it changes, an earlier refusal goes too, since it was about the old inputs.
        const std::string key = parkStringCheckKey(project);
        if (key != checkKey_) {
            checkKey_ = key;
            lastCheck_ = checkParkStrings(project);
            ++checkRuns_;
            refusal_->setVisible(false);
        }
        // Composed on every pass and not only after a new trial, because the other branch may have
        // emptied the hint. If an assignment is undone and the inputs are as before, the stored
        // outcome appears again without a search.
        QString text = lastCheck_.fits ? QString::fromStdString(lastCheck_.sentence)
                                       : QStringLiteral("Parkstrings lassen sich so nicht zuordnen: ") +
                                             QString::fromStdString(lastCheck_.sentence);
        if (lastCheck_.limit) text += QStringLiteral("\n") + QString::fromStdString(*lastCheck_.limit);
        showCardHint(check_, text);
    } else {
        // Without a park or with a current assignment there is nothing to try. checkKey_ and
        // lastCheck_ are kept for a later return.
        showCardHint(check_, QString());
        refusal_->setVisible(false);
    }
    devices_->setVisible(park);
    // Enabled also when the trial refused: a click then says why.
    assign_->setVisible(park && !current);
}

}  // namespace vantero
