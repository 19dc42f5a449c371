/*
 * Builds the modal help window from a fixed list of guide steps, one collapsible tile each, plus a
 * tile telling where the data is kept. Clicks do not act on the workspace while the window is
 * open: they record the wish in a local variable of showHelpDialog() and close the window. Only
 * when exec() has returned is the chosen section selected or the licence page shown. The guide
 * list and the two text functions need no window and can be called alone.
 */
#include "shell/help_dialog.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/dialog_keys.hpp"
#include "shell/feedback.hpp"
#include "shell/licence_registry.hpp"
#include "shell/workspace_model.hpp"
#include "shell/workspace_screen.hpp"

namespace vantero {
namespace {

constexpr const char* kProductName = "Vantero";
constexpr const char* kGenerationLabel = "2";

// A collapsed tile: a title that opens its content.
QWidget* expandableTile(const QString& title, QWidget* content, QWidget* parent) {
    // The tile takes over content, which may come in without a parent: setParent() below makes the
    // tile its owner. Tiles know nothing of one another, so several can be open at once.
    auto* tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("helpTile"));
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QToolButton(tile);
    header->setObjectName(QStringLiteral("helpTileHeader"));
    header->setText(buttonText(title));
    // Checkable, so the header itself holds the open state; its toggled signal shows or hides the
    // content.
    header->setCheckable(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::RightArrow);
    header->setAutoRaise(true);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(header);
    content->setParent(tile);
    // Hidden explicitly, because a child that was never told to hide is shown along with its
    // parent; the tile would then start open while its arrow points right.
    content->setVisible(false);
    layout->addWidget(content);
    // content is the context object, so the connection ends with it.
    QObject::connect(header, &QToolButton::toggled, content, [header, content](bool open) {
        header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        content->setVisible(open);
    });
    return tile;
}

}  // namespace

const std::vector<GuideStep>& helpGuideSteps() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The middle value is the number handed to selectWorkspaceSection(), not the step's
    // place in the list: the fifth step opens section 11, and 3 and 10 each occur twice. If
    // sections are renumbered, these values have to follow.
    static const std::vector<GuideStep> steps = {
        {QStringLiteral("Kundenplanung beginnen"), 0,
         QStringLiteral("Planungszweck wählen, Adresse zuordnen und das tatsächliche Gebäude prüfen. Sensitivitäten "
                        "sind ausdrücklich hypothetisch.")},
        {QStringLiteral("Dach erfassen und prüfen"), 1,
         QStringLiteral("Dachseiten, nutzbare Gaubendächer und Hindernisse am Originalbild erfassen. Neigung und "
                        "Ausrichtung mit Quelle prüfen, Module platzieren und die aktuelle Belegung übernehmen. "
                        "Anschließend Gebäudeprüfung bestätigen.")},
        {QStringLiteral("Geräte und Ersatzstrom wählen"), 2,
         QStringLiteral("Modul und Wechselrichter auswählen, Herstellergrenzen und Stringvorschläge prüfen. Eine "
                        "notwendige Lastbegrenzung bewusst übernehmen; das Ersatzstromkonzept unter Elektrische "
                        "Planung ergänzen.")},
        {QStringLiteral("Verbrauch und Wirtschaftlichkeit"), 3,
         QStringLiteral("Verbrauchsprofil oder Viertelstunden-CSV wählen. Optionale Verbraucher und Speicher "
                        "einschalten, Kosten prüfen und bestätigen. Varianten mit derselben Datenbasis vergleichen.")},
        {QStringLiteral("Elektrischer Ertrag, Optimierer und Unsicherheit"), 11,
         QStringLiteral("Unter Analyse die elektrische Jahresrechnung öffnen: dokumentiertes Zellnetz, tatsächliche "
                        "Strings, Leitungswiderstände und Wechselrichterkennlinien prüfen. Optimierer nur mit "
                        "belegten Herstellerregeln zuordnen. P50/P90 benötigt eine begründete Langzeitbasis und ein "
                        "eigenes Unsicherheitsbudget.")},
        {QStringLiteral("Fahrzeuge, Wärme und GGV"), 3,
         QStringLiteral("Unter Anlage & Verbrauch die Viertelstundenplanung aktivieren. Anwesenheit, Abfahrtsziel und "
                        "Ladeleistung erfassen; Wärmebedarf, Kennfeld und Puffer ergänzen. Messungen und "
                        "Fahrzeugmodelle bei GGV dem jeweiligen Teilnehmerzähler zuordnen.")},
        {QStringLiteral("Geräte- und Montageimport"), 8,
         QStringLiteral("PAN-/OND-Geräte im Katalog als Entwurf prüfen und ergänzen. Unter Montageunterlagen steht "
                        "der neutrale Montageaustausch mit Belegung, Stückliste und Dokumentnachweisen.")},
        {QStringLiteral("Ergebnis und nächste Schritte"), 5,
         QStringLiteral("Neu berechnen. Die Empfehlungen zeigen den konkreten Befund und führen zum passenden "
                        "Arbeitsbereich. Varianten erlauben den Vergleich von Speicher, Wechselrichter und Belegung.")},
        {QStringLiteral("Prüfung und Übergabe"), 7,
         QStringLiteral("Fehler beheben, offene Hinweise prüfen und den Übergabestand bestätigen. Änderungen machen "
                        "die Bestätigung ungültig. Bericht und Originaldatenblätter können gemeinsam als Paket "
                        "gespeichert werden.")},
        {QStringLiteral("Einpoligen Schaltplan erstellen"), 10,
         QStringLiteral("Optionalen Elektrikerplan aktivieren, Anschluss und Messkonzept festlegen. Offene Punkte "
                        "stehen vor der Vorschau. Betriebsmittel anklicken, um ihre Angaben zu bearbeiten. "
                        "Übersicht, Plansatz oder vollständige Nachweise als PDF wählen.")},
        {QStringLiteral("Schaltplan in Leitplan verfeinern"), 10,
         QStringLiteral("Unter Elektrische Planung „Für Leitplan exportieren“ wählen. In Leitplan über Datei → "
                        "Vantero importieren… öffnen. Geräte und Verbindungen im neuen CAD-Projekt bearbeiten und "
                        "speichern. Spätere Änderungen werden nicht automatisch zurückübertragen.")},
    };
    return steps;
}

QString helpDialogTitle() {
    // The three-argument arg() fills the places in one pass, so a percent sign in a value is not
    // taken for another place. With version 1.0 the title reads "Vantero 2 · 1.0".
    return QStringLiteral("%1 %2 · %3")
        .arg(QLatin1String(kProductName), QLatin1String(kGenerationLabel), QStringLiteral(VANTERO_APP_VERSION));
}

QString helpDataText(const QString& companyId, const QString& supportFolder) {
    // The company id appears twice: by itself and as the folder below supportFolder. For id "k7"
    // and folder "/data" the database line reads "/data/k7/vantero.sqlite". The path is put
    // together as text only; whether the file exists is not looked up.
    return QStringLiteral("Kundenkennung: ") + companyId + QStringLiteral("\nDatenbank: ") + supportFolder +
           QLatin1Char('/') + companyId +
           QStringLiteral("/vantero.sqlite\n\nKarten, Adresssuche, Wetterabruf und das erstmalige Laden von "
                          "Datenblättern benötigen Internet. Berechnung, gespeicherte Daten und PDF-Berichte "
                          "funktionieren offline. Die Anleitung ANALYSE-UND-BERECHNUNG.md liegt neben dem Programm.");
}

void showHelpDialog(WorkspaceScreen& screen) {
    // Tells after exec() whether the screen still exists; the plain reference could not.
    QPointer<WorkspaceScreen> guard(&screen);
    QDialog dialog(&screen);
    dialog.setObjectName(QStringLiteral("helpDialog"));
    dialog.setWindowTitle(helpDialogTitle());
    dialog.resize(640, 620);
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(helpDialogTitle(), &dialog);
    heading->setObjectName(QStringLiteral("sectionCardTitle"));
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setMaximumWidth(620);
    auto* column = new QVBoxLayout(content);
    // -1 means that no section was chosen; 0 is a real section, the one of the first step, so the
    // test at the end is >= 0.
    int chosen = -1;
    for (const GuideStep& step : helpGuideSteps()) {
        // Made without a parent; expandableTile() gives it one at the end of this pass.
        auto* body = new QWidget();
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(24, 0, 8, 8);
        auto* text = new QLabel(step.text, body);
        text->setWordWrap(true);
        bodyLayout->addWidget(text);
        auto* open = new QPushButton(QStringLiteral("Arbeitsbereich öffnen"), body);
        open->setObjectName(QStringLiteral("openGuideSection"));
        bodyLayout->addWidget(open, 0, Qt::AlignLeft);
        const int section = step.section;
        // section is copied, as the local ends with this pass of the loop; dialog and chosen are
        // taken by reference, as both live until exec() has returned and clicks arrive only before
        // that.
        QObject::connect(open, &QPushButton::clicked, &dialog, [&dialog, &chosen, section]() {
            chosen = section;
            dialog.accept();
        });
        column->addWidget(expandableTile(step.title, body, content));
    }
    const WorkspaceModel& model = screen.model();
    auto* dataText = new QLabel(helpDataText(QString::fromStdString(model.companyId()),
                                             QString::fromStdString(model.supportFolder().string())));
    dataText->setObjectName(QStringLiteral("helpDataText"));
    dataText->setWordWrap(true);
    // Lets the user mark and copy the company id and the path.
    dataText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* dataBody = new QWidget();
    auto* dataLayout = new QVBoxLayout(dataBody);
    dataLayout->setContentsMargins(24, 0, 8, 8);
    dataLayout->addWidget(dataText);
    column->addWidget(expandableTile(QStringLiteral("Daten und Offline-Nutzung"), dataBody, content));
    // Takes up the spare height, so that collapsed tiles stay together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    auto* licences = new QPushButton(QStringLiteral("Softwarelizenzen"), &dialog);
    licences->setObjectName(QStringLiteral("showLicences"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), &dialog);
    setWithoutAcceptingButton(dialog);
    close->setObjectName(QStringLiteral("closeHelp"));
    buttons->addStretch(1);
    buttons->addWidget(licences);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    bool showLicences = false;
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Ends in reject() just like the close button; the flag alone tells the two apart, as the
    // result of exec() is not read.
    QObject::connect(licences, &QPushButton::clicked, &dialog, [&dialog, &showLicences]() {
        showLicences = true;
        dialog.reject();
    });
    dialog.exec();
    if (!guard) return;
    // At most one wish is set, since either click closes the window. After the close button chosen
    // is still -1 and showLicences false, so nothing follows.
    if (chosen >= 0) guard->selectWorkspaceSection(chosen);
    else if (showLicences) showLicencePage(guard.data());
}

}  // namespace vantero
