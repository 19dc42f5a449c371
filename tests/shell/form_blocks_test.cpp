/*
 * Drives the form widgets as a user would, by pasting, clicking, resizing and moving the focus,
 * and checks the JSON they hand out, the sentences they show and where things stand on the page.
 * Field descriptions and a JSON object make a FieldList, which reports a whole new object after an
 * accepted edit; FieldsDialog puts a check in front of its result and shows the refusal. Several
 * tests share the columns of meterColumns, but each builds its own widgets. Qt lays out through
 * posted events, so the geometry tests run the event loop, often several times, before they
 * measure.
 */
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "consumption/ui/load_profile_import_dialog.hpp"
#include "document/format_error.hpp"
#include "document/trim_text.hpp"
#include "forms_fixture.hpp"
#include "shell/cost_sections.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/field_message.hpp"
#include "shell/german_number_field.hpp"
#include "shell/text_limit.hpp"

namespace vantero::test {
namespace {

// Google Test runs SetUp before each test body, so the application exists before the first widget
// is built.
class FormBlocksTest : public ::testing::Test {
protected:
    void SetUp() override { formsApplication(); }
};

// One field of each sort the tests need: text, number, hour and choice. The first flag makes "kwh"
// a number field, the last makes "from" an hour list, and the options make "kind" a choice.
std::vector<FieldSpec> meterColumns() {
    return {{"name", "Zähler", false, std::nullopt, false},
            {"kwh", "Jahresmenge", true, std::nullopt, false},
            {"from", "Ab", false, std::nullopt, true},
            {"kind", "Art", false, FieldOptions{{"pv", "PV"}, {"grid", "Netz"}}, false}};
}

TEST_F(FormBlocksTest, FieldListWidthsAndChanges) {
    // The border between one column and two. At 599 a field takes the whole width; at 600 two
    // fields of 294 stand side by side, 588 in all, with 12 left over.
    EXPECT_EQ(FieldList::fieldWidth(599), 599);
    EXPECT_EQ(FieldList::fieldWidth(600), 294);
    std::vector<Json> reported;
    const Json values = {{"name", "A"}, {"kwh", 12.5}, {"from", 7}};
    // The callback gets the whole object and not just the edited key, which is why both "from" and
    // "kwh" can be read from the last report.
    FieldList list(values, meterColumns(), [&](const Json& v) { reported.push_back(v); });
    auto* kwh = qobject_cast<GermanNumberField*>(list.control("kwh"));
    ASSERT_NE(kwh, nullptr);
    EXPECT_EQ(kwh->text(), "12,5");
    auto* hour = list.control("from")->findChild<QComboBox*>();
    EXPECT_EQ(hour->currentText(), "07:00");
    // The list index is the hour itself, so the 25 entries run from 0 to 24 and the last is the
    // end of the day.
    EXPECT_EQ(hour->itemText(24), "24:00 · Tagesende");
    // A user's choice sends activated, whereas setting the index in code does not, so the signal
    // is sent by hand.
    emit hour->activated(9);
    ASSERT_EQ(reported.size(), 1u);
    // The hour must stay a whole number in the JSON and not turn into 9.0.
    EXPECT_TRUE(reported.back()["from"].is_number_integer());
    EXPECT_EQ(reported.back()["from"], Json(9));
    // A text that is no number is refused at the field; nothing is reported,
    // so the owner keeps the value from before the edit.
    pasteText(kwh->lineEdit(), "abc");
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(kwh->text(), "abc");
    EXPECT_EQ(kwh->shownError(), QStringLiteral("Zahl eingeben, z. B. 1234,56 oder 1.234,56"));
    pasteText(kwh->lineEdit(), "13");
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_TRUE(jsonEquals(reported.back()["kwh"], Json(13)));
    EXPECT_EQ(values["kwh"], Json(12.5));  // the given object stays
    // The same border as above, now through a real resize: one pixel more and the fields share the
    // row.
    list.resize(599, 400);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.control("kwh")->width(), 599);
    list.resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(list.control("kwh")->width(), 294);
}

TEST_F(FormBlocksTest, FieldsDialogChecksAndNeverChangesItsInput) {
    const Json initial = {{"name", "A"}, {"kwh", 1}};
    // The check refuses by throwing; the dialog turns that into a text in its box and stays
    // without a result. Here 5 is refused and 50 passes.
    FieldsDialog dialog(meterColumns(), initial, QStringLiteral("Zähler"), [](const Json& v) {
        requireCondition(readNumber(jsonAt(v, "kwh")) > 10, "Jahresmenge über 10 kWh eingeben.");
    });
    auto* kwh = qobject_cast<GermanNumberField*>(dialog.fieldList()->control("kwh"));
    pasteText(kwh->lineEdit(), "5");
    dialog.acceptButton()->click();
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_EQ(dialog.errorBox()->text(), QStringLiteral("Jahresmenge über 10 kWh eingeben."));
    EXPECT_FALSE(dialog.errorBox()->isHidden());
    pasteText(kwh->lineEdit(), "50");
    dialog.acceptButton()->click();
    // ASSERT, as the next line reads the optional, which must not be empty.
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_TRUE(jsonEquals((*dialog.result())["kwh"], Json(50)));
    EXPECT_EQ(initial["kwh"], Json(1));
}

// A refusal about one field stands as a line at that field, and Enter in
// another field takes the user there; the dialog and its buttons keep their
// place. Only a sentence that names no field of several stays in the box.
TEST_F(FormBlocksTest, AFieldsDialogRefusalStandsAtItsFieldAndGoesOnceTheValuesPass) {
    const std::vector<FieldSpec> meter = {{"source", "Zähler, Datenquelle und Lastabgrenzung", false, std::nullopt, false}};
    // One refusal, from the typed value to the mended one. Null pointers leave a step out or
    // choose a default, as noted at the fields.
    struct Case {
        const char* name;
        std::vector<FieldSpec> fields;
        Json initial;
        FieldsCheck check;
        const char* typedIn;  // the field Enter is pressed in
        const char* refused;  // the field that shows it, or none: the box
        // Pasted into the typedIn field before the click; null leaves that field as it is.
        const char* typed;
        const char* sentence;
        // A value that the check still refuses with the same sentence. Null stands for "500",
        // above the limit of 100 in the kwh case.
        const char* stillRefused;
        // A value that passes. Null stands for "20", which lies within 10 to 100.
        const char* mended;
        const char* kwh;  // typed into "Jahresmenge" first, or nothing
    };
    const Case cases[] = {
        {"the only field, a sentence without its name", meter, Json{{"source", ""}},
         [](const Json& v) {
             // A text of blanks counts as missing, so "   " is refused just like the empty text it
             // replaces.
             const Json& source = jsonAt(v, "source");
             if (!source.is_string() || isBlankText(source.get<std::string>())) throw FormatError("Quelle angeben.");
         },
         "source", "source", "   ", "Quelle angeben.", " ", "Zaehler WE1 MSB", nullptr},
        {"a sentence that names its field by key", meterColumns(), Json{{"name", "A"}, {"kwh", 50}},
         [](const Json& v) { requireNumberInRange(jsonAt(v, "kwh"), "kwh", Json(10.0), Json(100.0)); }, "name", "kwh",
         nullptr, "Jahresmenge: gültige Zahl von 10 bis 100 erforderlich.", nullptr, nullptr, "5"},
        {"a sentence that names none of several fields", meterColumns(), Json{{"name", "A"}, {"kwh", 5}},
         [](const Json& v) {
             // A label's word inside the sentence does not take it to the field: this one goes to
             // the box. The case before hands the key "kwh" to requireNumberInRange, and its
             // sentence lands at the field.
             requireCondition(readNumber(jsonAt(v, "kwh")) > 10, "Jahresmenge über 10 kWh eingeben.");
         },
         "name", nullptr, nullptr, "Jahresmenge über 10 kWh eingeben.", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FieldsDialog dialog(c.fields, c.initial, QStringLiteral("Messlastgang"), c.check);
        dialog.show();
        QApplication::processEvents();
        QApplication::processEvents();
        // Text fields such as "name" are GermanNumberField controls too, so one cast serves all
        // the keys used here.
        const auto lineOf = [&](const char* key) {
            return qobject_cast<GermanNumberField*>(dialog.fieldList()->control(key))->lineEdit();
        };
        // Not done in the first case, whose only field is "source" and which has no "kwh" control
        // to paste into.
        if (c.kwh) pasteText(lineOf("kwh"), QString::fromUtf8(c.kwh));
        if (c.typed) pasteText(lineOf(c.typedIn), QString::fromUtf8(c.typed));
        QApplication::processEvents();
        // Measured after the typing and before the click, so that a later difference can come from
        // the refusal alone.
        const QSize size = dialog.size();
        const QPoint accept = dialog.acceptButton()->mapTo(&dialog, QPoint());
        const QPoint cancel = dialog.cancelButton()->mapTo(&dialog, QPoint());
        // In the kwh case the focus starts in "name". click() does not move it, so finding it in
        // "kwh" afterwards shows that the dialog moved it.
        lineOf(c.typedIn)->setFocus(Qt::TabFocusReason);
        dialog.acceptButton()->click();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(dialog.result().has_value()) << c.name;
        if (c.refused) {
            auto* field = qobject_cast<GermanNumberField*>(dialog.fieldList()->control(c.refused));
            EXPECT_EQ(field->shownError().toStdString(), c.sentence) << c.name;
            EXPECT_TRUE(dialog.errorBox()->isHidden()) << c.name;
            EXPECT_EQ(QApplication::focusWidget(), field->lineEdit()) << c.name;
            // The dialog keeps its size and its buttons their place.
            EXPECT_EQ(dialog.size(), size) << c.name;
            EXPECT_EQ(dialog.acceptButton()->mapTo(&dialog, QPoint()), accept) << c.name;
            EXPECT_EQ(dialog.cancelButton()->mapTo(&dialog, QPoint()), cancel) << c.name;
        } else {
            EXPECT_EQ(dialog.errorBox()->text().toStdString(), c.sentence) << c.name;
            EXPECT_FALSE(dialog.errorBox()->isHidden()) << c.name;
            // The steps below need a field that shows the refusal; the box case has none.
            continue;
        }
        // In the kwh case 5 was refused. 500 is out of range as well and the sentence, which names
        // the range and not the value, stays; 20 clears it; 7 is wrong again but shows nothing
        // until the next click.
        auto* field = qobject_cast<GermanNumberField*>(dialog.fieldList()->control(c.refused));
        // Still refused, the sentence stays; mended, it goes before the next click.
        pasteText(field->lineEdit(), c.stillRefused ? QString::fromUtf8(c.stillRefused) : QStringLiteral("500"));
        EXPECT_EQ(field->shownError().toStdString(), c.sentence) << c.name;
        pasteText(field->lineEdit(), c.mended ? QString::fromUtf8(c.mended) : QStringLiteral("20"));
        EXPECT_TRUE(field->shownError().isEmpty()) << c.name;
        EXPECT_TRUE(dialog.errorBox()->isHidden()) << c.name;
        // A new refusal waits for the click.
        pasteText(field->lineEdit(), c.mended ? QStringLiteral("  ") : QStringLiteral("7"));
        EXPECT_TRUE(field->shownError().isEmpty()) << c.name;
    }
}

TEST_F(FormBlocksTest, AFieldsDialogOpensShowingAllItsFields) {
    // An empty check will do, as this dialog is opened and measured but never accepted.
    FieldsDialog dialog(meterColumns(), Json{{"name", "A"}, {"kwh", 50}}, QStringLiteral("Zähler"), {});
    dialog.show();
    // The fields flow once they have their width; the window follows.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    auto* scroll = dialog.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QWidget* content = scroll->widget();
    // The whole content is in view: no scrolling, nothing cut. The held
    // page shows its vertical bar always, with nothing to scroll.
    EXPECT_GE(scroll->viewport()->width(), content->width());
    EXPECT_GE(scroll->viewport()->height(), content->height());
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
}

// A style rule that selects by object name stops matching once the name is changed from outside,
// so the card is drawn both with the name it was built with and with a new one.
TEST_F(FormBlocksTest, ACardThatNamesItselfKeepsItsFrameAndBackground) {
    for (const char* name : {"", "ggv-project-1"}) {
        FormCard card(QStringLiteral("Mehrfamilienhaus & GGV"));
        // The empty entry leaves the card's name as its constructor set it.
        if (*name != 0) card.setObjectName(QString::fromLatin1(name));
        card.resize(300, 120);
        // grab draws the widget without showing it. The image is in device pixels, so the points
        // below are taken from its own size and not from 300 × 120.
        const QImage image = card.grab().toImage();
        // The middle of the top row is the frame, well away from the corners. Eight pixels above
        // the bottom lies the card's background.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 0), QColor(0xdd, 0xe3, 0xea)) << name;
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 8), QColor(Qt::white)) << name;
    }
}

TEST_F(FormBlocksTest, AWrappedFieldErrorIsShownWholeInRoomOfItsOwnBelowTheField) {
    QScrollArea scroll;
    // The page takes the viewport's width, which makes the long sentence wrap.
    scroll.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* card = new FormCard(QStringLiteral("Netzanschluss"), page);
    column->addWidget(card);
    // The stretch takes up the spare height; without it the layout would share that out among the
    // widgets and positions would mean little.
    column->addStretch();
    GermanNumberField::Config config;
    config.label = QStringLiteral("Vereinbarte Bezugsleistung (kW, 0 = offen)");
    config.numberMode = true;
    config.value = Json(0);
    auto* first = new GermanNumberField(config, card);
    config.label = QStringLiteral("Vereinbarte Einspeiseleistung (kW, 0 = offen)");
    auto* second = new GermanNumberField(config, card);
    card->body()->addWidget(first);
    card->body()->addWidget(second);
    scroll.setWidget(page);
    scroll.resize(700, 600);
    scroll.show();
    QApplication::processEvents();
    // Positions are taken relative to the page, so scrolling would not change them. These three,
    // measured without an error, are what the later checks compare with.
    const QPoint firstAt = first->mapTo(page, QPoint());
    const QPoint inputAt = first->lineEdit()->mapTo(page, QPoint());
    const QPoint secondAt = second->mapTo(page, QPoint());
    first->lineEdit()->setFocus();
    // The refusal arrives once the page is laid out, as after a typed value.
    const QString sentence =
        QStringLiteral("Vereinbarte Bezugsleistung (kW, 0 = offen): gültige Zahl von 0 bis 1.000.000 erforderlich.");
    // config last held the second field's label; without this line the refusal would rename the
    // first field as well.
    config.label = QStringLiteral("Vereinbarte Bezugsleistung (kW, 0 = offen)");
    config.errorText = sentence;
    first->configure(config);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    FieldMessageLine* error = nullptr;
    // The page can hold more than one message line, so the right one is found by its sentence.
    for (FieldMessageLine* line : page->findChildren<FieldMessageLine*>()) {
        if (line->message() == sentence) error = line;
    }
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->isVisible());
    // Run twice: with the focus in the refused field and with it in the next one.
    const auto coversNothing = [&] {
        // Whole, right under the input, and clear of the next field.
        EXPECT_EQ(error->text(), sentence);
        EXPECT_GE(error->height(), error->heightForWidth(error->width()));
        // Taller than one line of text, so the sentence really wrapped; a short one would pass the
        // other checks without showing anything.
        EXPECT_GT(error->height(), error->fontMetrics().lineSpacing());
        EXPECT_GE(error->y(), inputAt.y() + first->lineEdit()->height());
        EXPECT_LE(error->y() + error->height(), second->mapTo(page, QPoint()).y());
        // Nothing above or at the field moved.
        EXPECT_EQ(first->mapTo(page, QPoint()), firstAt);
        EXPECT_EQ(first->lineEdit()->mapTo(page, QPoint()), inputAt);
    };
    coversNothing();
    // With the focus elsewhere the sentence stays whole where it is.
    second->lineEdit()->setFocus();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_TRUE(error->isVisible());
    coversNothing();
    // Gone, its room stays empty while the page is shown, so the next field
    // stays where it was seen; shown anew, the page has nothing left behind.
    const QPoint secondWith = second->mapTo(page, QPoint());
    config.errorText.clear();
    // The cleared error hides the line, but the second field must not jump up while the user looks
    // at the page, so it is expected where the error had pushed it.
    first->configure(config);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(second->mapTo(page, QPoint()), secondWith);
    // Stands for the page being shown anew: the kept room goes and the second field is back at its
    // place from before the error.
    letKeptMessageRoomGo(page);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(second->mapTo(page, QPoint()), secondAt);
}

// A bare input in a column (as the new-project wizard builds its fields)
// gets room of its own below it for its refusal: the line covers nothing
// that follows and nothing above moves. Cleared, its room stays until the
// page is shown anew; with its input hidden or removed no room is left.
TEST_F(FormBlocksTest, ARefusalUnderABareInputInAColumnTakesRoomAndGivesItBack) {
    // One case for each way a refusal can leave the page: its text is cleared, its input is hidden
    // or its input is deleted.
    struct Case {
        const char* name;
        // Takes the input pointer by reference, so the case that deletes the input can also clear
        // the test's own pointer.
        std::function<void(FieldMessageLine&, QLineEdit*&)> away;
        // The input no longer takes its place: the note moves up to it.
        bool inputGone;
    } cases[] = {
        {"cleared", [](FieldMessageLine& line, QLineEdit*&) { line.setMessage(QString()); }, false},
        {"its input hidden", [](FieldMessageLine&, QLineEdit*& input) { input->hide(); }, true},
        {"its input removed",
         [](FieldMessageLine&, QLineEdit*& input) {
             delete input;
             input = nullptr;
         },
         true},
    };
    for (const Case& c : cases) {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* label = new QLabel(QStringLiteral("Geplante Inbetriebnahme (MM.JJJJ)"), page);
        auto* input = new QLineEdit(page);
        auto* note = new QLabel(QStringLiteral("Strompreis ohne Grundgebühr."), page);
        column->addWidget(label);
        column->addWidget(input);
        column->addWidget(note);
        column->addStretch();
        // The line belongs to an input that one case deletes. QPointer turns null if the line goes
        // with it, so the check for visibility below can ask without touching a dead object.
        QPointer<FieldMessageLine> line = new FieldMessageLine(input);
        scroll.setWidget(page);
        scroll.resize(500, 400);
        scroll.show();
        QApplication::processEvents();
        const QPoint inputAt = input->mapTo(page, QPoint());
        // The note's place without a refusal, where it must be again once the room has gone. If
        // the input has gone too, the note moves further up, to inputAt.
        const QPoint noteAt = note->mapTo(page, QPoint());
        line->setMessage(QStringLiteral("Inbetriebnahmemonat: Monat als JJJJ-MM oder MM.JJJJ eintragen."));
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        ASSERT_TRUE(line->isVisible()) << c.name;
        EXPECT_EQ(input->mapTo(page, QPoint()), inputAt) << c.name;
        EXPECT_GE(line->y(), inputAt.y() + input->height()) << c.name;
        EXPECT_LE(line->y() + line->height(), note->mapTo(page, QPoint()).y()) << c.name;
        const QPoint noteWith = note->mapTo(page, QPoint());
        // After the removing case input is null, so nothing below may use it.
        c.away(*line, input);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        // Gone and hidden are equally good here: what counts is that no line is seen any more.
        EXPECT_TRUE(!line || !line->isVisible()) << c.name;
        // Room is kept for a cleared message only as long as its input stands there; in the other
        // two cases it must go by itself, without the call below.
        if (!c.inputGone) {
            EXPECT_EQ(note->mapTo(page, QPoint()), noteWith) << c.name << ": kept while the page is shown";
            letKeptMessageRoomGo(page);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
        }
        // No room is left behind.
        EXPECT_EQ(note->mapTo(page, QPoint()), c.inputGone ? inputAt : noteAt) << c.name;
    }
}

// Counts the layout runs the event loop has been asked for.
class LayoutRequestCount final : public QObject {
public:
    // Installed on the application object, the filter sees the events for its widgets before they
    // do. Returning false passes each one on, so counting does not change the layout.
    bool eventFilter(QObject*, QEvent* event) override {
        // Qt posts this event when a widget's size hint has changed and its layout must run again.
        if (event->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
    int count = 0;
};

TEST_F(FormBlocksTest, AFieldConfiguredAsItIsShownAsksForNoLayoutOfThePage) {
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* card = new FormCard(QStringLiteral("Netzanschluss"), page);
    column->addWidget(card);
    column->addStretch();
    GermanNumberField::Config config;
    config.label = QStringLiteral("TAB / Anschlussvereinbarung · Quelle oder Dokumentreferenz des zuständigen "
                                  "Netzbetreibers mit Ausgabe und Stand");
    config.helpText = QStringLiteral("Die projektspezifischen TAB kommen vom zuständigen Netzbetreiber; ohne sie "
                                     "bleibt der Anschluss ein offener Punkt der Planung.");
    config.errorText = QStringLiteral("Vereinbarte Bezugsleistung (kW, 0 = offen): gültige Zahl von 0 bis "
                                      "1.000.000 erforderlich.");
    config.value = Json("Westnetz");
    auto* field = new GermanNumberField(config, card);
    field->fillColumnWidth();
    card->body()->addWidget(field);
    scroll.setWidget(page);
    scroll.resize(700, 600);
    scroll.show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    LayoutRequestCount requests;
    // Installed after the page has settled, as showing it sends layout requests of its own.
    QApplication::instance()->installEventFilter(&requests);
    // Every keystroke's refresh configures every field of the page again.
    for (int i = 0; i < 5; ++i) field->configure(config);
    // Layout requests are posted and not sent at once, so they would be counted here and not
    // during the configure calls.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    // A new sentence still gets the lines it needs.
    config.errorText += QStringLiteral(" Bitte den Wert aus der Anschlusszusage übernehmen und erneut prüfen.");
    field->configure(config);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QApplication::instance()->removeEventFilter(&requests);
    // Also proves that the counter works: with a deaf filter the zero above would have passed as
    // well.
    EXPECT_GT(requests.count, 0);
    for (QLabel* label : field->findChildren<QLabel*>()) {
        // Label, help and error text may all wrap; each label that does must be as tall as its
        // text needs at its present width.
        if (label->wordWrap() && !label->text().isEmpty()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}

TEST_F(FormBlocksTest, ATextCutToItsLimitSaysSo) {
    QWidget box;
    auto* edit = new QLineEdit(&box);
    auto* note = new QLabel(&box);
    limitLineEdit(edit, 5, note);
    EXPECT_TRUE(note->isHidden());
    pasteText(edit, "Südseite");
    // The limit counts characters: "Südse" is five, with the umlaut as one.
    EXPECT_EQ(edit->text(), QStringLiteral("Südse"));
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), QStringLiteral("Auf 5 Zeichen gekürzt."));
    // Ending the edit leaves the note; the text below the limit takes it away.
    pressReturn(edit);
    EXPECT_FALSE(note->isHidden());
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("Süds"));
    EXPECT_TRUE(note->isHidden());
    // A key typed at the limit is the same cut.
    typeText(edit, QStringLiteral("ee"));
    EXPECT_EQ(edit->text(), QStringLiteral("Südse"));
    EXPECT_FALSE(note->isHidden());
    // A text set by the program is held to the limit as well.
    QLineEdit preset(QStringLiteral("Nordseite"));
    QLabel presetNote;
    // The text was there before the limit, so it is cut the moment the limit is set and the note
    // shows without an edit.
    limitLineEdit(&preset, 4, &presetNote);
    EXPECT_EQ(preset.text(), QStringLiteral("Nord"));
    EXPECT_FALSE(presetNote.isHidden());
}

TEST_F(FormBlocksTest, RepeatableEntryListRowsAddAndRemove) {
    std::vector<Json> reported;
    RepeatableEntryList::Config config;
    config.title = QStringLiteral("Messstelle");
    // The first entry has a null name and hour 24, the second has a null amount and lacks "from"
    // and "kind" altogether. The subtitles below show null and missing alike as "offen".
    config.entries = Json::array({Json{{"name", nullptr}, {"kwh", 1.5}, {"from", 24}, {"kind", "pv"}},
                                  Json{{"name", "Haus"}, {"kwh", nullptr}}});
    config.columns = meterColumns();
    config.newEntry = [] { return Json{{"name", "Neu"}}; };
    config.onChanged = [&](const Json& list) { reported.push_back(list); };
    // As many as there are entries, so the add button starts disabled and deleting one row enables
    // it.
    config.maxEntries = 2;
    RepeatableEntryList list(config);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.rowTitle(0), QStringLiteral("1. Messstelle"));
    // The subtitle joins label and value of the columns after the name, each written as its field
    // would show it: 1.5 as "1,5", 24 as "24:00", "pv" as its label "PV".
    EXPECT_EQ(list.rowSubtitle(0), QStringLiteral("Jahresmenge: 1,5 · Ab: 24:00 · Art: PV"));
    EXPECT_EQ(list.rowSubtitle(1), QStringLiteral("Jahresmenge: offen · Ab: offen · Art: offen"));
    EXPECT_FALSE(list.addButton()->isEnabled());
    list.deleteButton(0)->click();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back().size(), 1u);
    EXPECT_TRUE(list.addButton()->isEnabled());
    // Replaces the modal dialog, which would wait for a user. Returning the initial values is the
    // same as accepting at once, so the object from newEntry is added unchanged.
    list.setDialogRunner([](auto&, const Json& initial, auto&, auto&) { return std::optional<Json>(initial); });
    list.addButton()->click();
    ASSERT_EQ(reported.size(), 2u);
    // The new entry goes to the end: "Haus" has moved up to index 0 after the deletion.
    EXPECT_EQ(reported.back()[1]["name"], Json("Neu"));
    // An empty optional stands for a cancelled dialog.
    list.setDialogRunner([](auto&, const Json&, auto&, auto&) { return std::optional<Json>(); });
    list.rowButton(0)->click();
    EXPECT_EQ(reported.size(), 2u);  // cancelled: nothing reported
}

TEST_F(FormBlocksTest, NumberFieldKeepsUserWritingAndTakesOutsideChanges) {
    GermanNumberField::Config config;
    config.label = QStringLiteral("Wert");
    config.value = 3;
    config.identity = QStringLiteral("p:x");
    GermanNumberField field(config);
    Json last;
    // Acts like a real owner: it stores the reported value and configures the field again from
    // inside the callback, while the user is still typing.
    field.onChanged = [&](const Json& v) {
        last = v;
        config.value = v;
        field.configure(config);
    };
    pasteText(field.lineEdit(), "12,50");
    EXPECT_TRUE(jsonEquals(last, Json(12.5)));
    // 12.5 would be written "12,5". The configured value equals what the typed text means, so the
    // user's own "12,50" stays.
    EXPECT_EQ(field.text(), "12,50");
    // A 4 does not match the typed text, so this change comes from outside and replaces it.
    config.value = 4;
    field.configure(config);
    EXPECT_EQ(field.text(), "4");
    // Another identity and another value, as when the same widget goes on to serve a different
    // field.
    config.identity = QStringLiteral("q:x");
    config.value = 0.8;
    field.configure(config);
    EXPECT_EQ(field.text(), "0,8");
}

TEST_F(FormBlocksTest, IntegratedStorageDialogRefusesOutOfRangeAndAccepts) {
    Json project = Json{{"battery", {{"enabled", false}, {"coupling", "ac"}}}};
    const Json item = {{"id", "aio-1"},
                       {"name", "Kompakt 10"},
                       {"manufacturerSpec",
                        {{"integratedBattery", {{"nominalKwh", 9.6}, {"usableKwh", nullptr}, {"maxChargeKw", 5.0},
                                                {"maxDischargeKw", 5.0}}}}}};
    IntegratedStorageDialog dialog(project, item);
    // Charge and discharge power are both 5.0 and fill the field in. The usable capacity is null
    // and the field stays empty; the nominal 9.6 is not offered in its place.
    EXPECT_EQ(dialog.powerField()->text(), "5");
    EXPECT_EQ(dialog.capacityField()->text(), "");
    // The upper limit is the item's nominal 9.6 kWh, so 12 is refused and 9.2 passes.
    pasteText(dialog.capacityField()->lineEdit(), "12");
    dialog.acceptButton()->click();
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Nutzkapazität: gültige Zahl von 0,1 bis 9,6 erforderlich."));
    pasteText(dialog.capacityField()->lineEdit(), "9,2");
    dialog.acceptButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    // A reference into the dialog's result, valid as long as the dialog lives.
    const Json& result = *dialog.result();
    EXPECT_EQ(result["battery"]["coupling"], Json("dc"));
    EXPECT_EQ(result["battery"]["enabled"], Json(true));
    EXPECT_EQ(result["integratedStorage"]["productId"], Json("aio-1"));
    EXPECT_TRUE(jsonEquals(result["integratedStorage"]["confirmedUsableKwh"], Json(9.2)));
    // The result is a changed copy: the coupling went from "ac" to "dc" there, while the project
    // handed in keeps "ac".
    EXPECT_EQ(project["battery"]["coupling"], Json("ac"));
}

TEST_F(FormBlocksTest, DraftCostDialogWithAnUnsummableDraft) {
    // The draft's items are a text where a list belongs, so there is no sum to take over: applying
    // is disabled, while keeping the old figures still works.
    const Json project = {{"economics", {{"invest", 10000}, {"investBattery", 500.5}, {"investOther", 0},
                                         {"priceBasis", "net"}}},
                          {"catalogDraft", {{"priceBasis", "gross"}, {"items", "kaputt"}}}};
    CatalogDraftCostDialog dialog(project);
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    // 10000 + 500.5 + 0 gives 10.500,50 €. The word "netto" follows the price basis of the
    // project's economics and not the "gross" of the draft.
    bool found = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        found = found || label->text() == QStringLiteral("Bisherige Investition: 10.500,50 € netto");
    }
    EXPECT_TRUE(found);
    dialog.keepButton()->click();
    EXPECT_EQ(dialog.choice(), DraftCostChoice::Keep);
}

TEST_F(FormBlocksTest, LoadProfileDialogSummary) {
    Json record = {{"source", "CSV-Import"}, {"year", 2025}, {"intervalMinutes", 15}, {"originalKwh", 4512.34},
                   {"hourlyKwh", Json::array()}};
    // 365 × 24 = 8760 hours of 0.5 kWh make the 4.380 kWh of the summary. The measured 4512.34 is
    // a separate figure from originalKwh, shown in whole kWh.
    for (int h = 0; h < 8760; ++h) record["hourlyKwh"].push_back(0.5);
    LoadProfileImportDialog dialog(record, "Gemessener Jahreslastgang 2025");
    EXPECT_EQ(dialog.summary()->text(),
              QStringLiteral("Messjahr 2025 · 15-Minuten-Werte · 4.512 kWh gemessen. Für das 365-Tage-Modell: "
                             "4.380 kWh."));
    EXPECT_EQ(dialog.sourceText(), QStringLiteral("Gemessener Jahreslastgang 2025"));
    // The source holds 300 characters and says when a paste was cut.
    auto* cut = dialog.findChild<QLabel*>(QStringLiteral("sourceCut"));
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->isHidden());
    // One character more than the limit, the smallest paste that must be cut and noted.
    pasteText(dialog.sourceField(), QString(301, QLatin1Char('x')));
    EXPECT_EQ(dialog.sourceText().size(), 300);
    EXPECT_FALSE(cut->isHidden());
    EXPECT_EQ(cut->text(), QStringLiteral("Auf 300 Zeichen gekürzt."));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Gemessenen Gesamtverbrauch übernehmen"));
}

}  // namespace
}  // namespace vantero::test
