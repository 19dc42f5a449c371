// The walkthrough driven through its own widgets against a real store
// thread: typing, "Weiter"/"Zurück", roof sheets, photos through scripted
// file dialogs, the menu after a failed save, the closing page and the
// close refusal; what the store holds is read back each time.
#include "walkthrough_fixture.hpp"
#include "shell/field_message.hpp"

namespace vantero {
namespace {

// The pages are start, roof, media and closing. The counter, the selector and the two buttons must
// agree on the position, and the buttons are disabled at the ends.
TEST_F(Walkthrough, PagesCounterAndButtons) {
    open();
    EXPECT_EQ(screen->pages().size(), 4u);  // "usage" is no page
    EXPECT_EQ(screen->pageCounter()->text(), "1 / 4");
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_EQ(screen->pageSelector()->itemText(0), "1 / 4 · Objekt");
    EXPECT_EQ(screen->titleLine()->text(), "Neue Besichtigung");
    EXPECT_EQ(screen->statusLine()->text(), "Lokal gespeichert · noch nicht ans Büro übertragen");
    // Three steps lead from page 1 to page 4. Turning a page takes effect at once, so nothing has
    // to settle in between.
    for (int k = 0; k < 3; ++k) QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    EXPECT_EQ(screen->pageCounter()->text(), "4 / 4");
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    EXPECT_EQ(screen->currentWalkthroughSection()["id"], "closing");
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    EXPECT_EQ(screen->currentWalkthroughSection()["id"], "media");
    // The index counts pages, so media is 2 even though the template also has the section "usage".
    EXPECT_EQ(screen->pageSelector()->currentIndex(), 2);
}

// Goes through the kinds of question (text, check, choice) and looks at the stored record after
// each input, including the status and source that come along without being entered.
TEST_F(Walkthrough, TypingRecordsValueStatusAndSource) {
    open();
    SurveyQuestionField* projekt = screen->field("p01_projekt");
    ASSERT_NE(projekt, nullptr);
    EXPECT_EQ(projekt->labelLine()->text(), "Projekt *");
    EXPECT_EQ(screen->field("p01_zaehler")->labelLine()->text(), "Zählerstand");
    EXPECT_FALSE(projekt->noteShown());  // no record yet
    // A lone blank is stored as typed but does not count as an answer: the status becomes open and
    // the source stays unknown.
    type(projekt->valueInput(), " ");
    // Read before settle(), while the save is still under way; afterwards the line would have
    // changed again.
    EXPECT_EQ(screen->statusLine()->text(), "Wird lokal gespeichert …");
    settle();
    EXPECT_EQ(stored()["answers"]["p01_projekt"],
              Json::object({{"value", " "}, {"status", "open"}, {"source", "unknown"}, {"note", ""}}));
    EXPECT_TRUE(projekt->noteShown());  // "open" asks for a reason
    // Emptied first, since type() adds to what is there and the blank would otherwise stay in
    // front of the name.
    projekt->valueInput()->clear();
    type(projekt->valueInput(), "Haus 12");
    settle();
    EXPECT_EQ(stored()["answers"]["p01_projekt"]["value"], "Haus 12");
    EXPECT_EQ(stored()["answers"]["p01_projekt"]["status"], "recorded");
    EXPECT_EQ(screen->titleLine()->text(), "Haus 12");
    EXPECT_EQ(screen->pageBuilds(), 1);  // refreshed in place, never rebuilt

    // A check field: "recorded" brings the source "observed", "open" keeps it.
    SurveyQuestionField* zugang = screen->field("p01_zugang");
    // A check has no text input; its answer is the status alone, so valueInput() is null and
    // callers must allow for that.
    EXPECT_EQ(zugang->valueInput(), nullptr);
    zugang->statusChip("recorded")->click();
    settle();
    EXPECT_EQ(stored()["answers"]["p01_zugang"]["source"], "observed");
    zugang->statusChip("open")->click();
    settle();
    EXPECT_EQ(stored()["answers"]["p01_zugang"]["status"], "open");
    EXPECT_EQ(stored()["answers"]["p01_zugang"]["source"], "observed");

    // Choice chips record the option text; the tile shows status · source.
    SurveyQuestionField* art = screen->field("p01_art");
    // Choosing a chip sets the value and the status but no source, hence "Erfasst · Unbekannt" on
    // the tile.
    art->optionChip("MFH")->click();
    settle();
    EXPECT_EQ(stored()["answers"]["p01_art"]["value"], "MFH");
    EXPECT_EQ(art->statusTile()->text(), "Erfasst · Unbekannt");
    // A second click on the selected chip takes the choice back. The record stays, with an empty
    // value.
    art->optionChip("MFH")->click();  // deselected
    settle();
    EXPECT_EQ(stored()["answers"]["p01_art"]["value"], "");
    // A note with text stays visible after the status returns to recorded.
    SurveyQuestionField* zaehler = screen->field("p01_zaehler");
    // For a text question the status chips sit behind the tile, so it is clicked before a chip is
    // used.
    zaehler->statusTile()->click();
    zaehler->statusChip("inaccessible")->click();
    settle();
    // An assertion, because the following lines type into the note, which has to be on show for
    // that.
    ASSERT_TRUE(zaehler->noteShown());
    type(zaehler->noteInput(), "Keller zu");
    zaehler->statusChip("recorded")->click();
    settle();
    EXPECT_TRUE(zaehler->noteShown());
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["note"], "Keller zu");
    // Calling the signal stands for the user picking entry 0 without opening the list; the page
    // has to take the index from the signal. Entry 0 is "measured".
    zaehler->sourceBox()->activated(0);
    settle();
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["source"], "measured");
}

// Each save refreshes the page. If that put the text back into the focused editor, the caret would
// jump and the next key would land in the wrong place.
TEST_F(Walkthrough, FocusedEditorKeepsTextAndCaretAndTheScrollStays) {
    open();
    QPlainTextEdit* notiz = screen->field("p01_notiz")->valueInput();
    type(notiz, "abc");
    QTextCursor cursor = notiz->textCursor();
    // The caret goes between "a" and "b", so typing "X" must give "aXbc" with the caret at 2. An
    // appended or reset caret would show as "abcX" or "Xabc".
    cursor.setPosition(1);
    notiz->setTextCursor(cursor);
    settle();
    // Mid-way, so a shorter page could not clamp it.
    ASSERT_GT(screen->pageBody()->verticalScrollBar()->maximum(), 20);
    screen->pageBody()->verticalScrollBar()->setValue(screen->pageBody()->verticalScrollBar()->maximum() / 2);
    const int scrolled = screen->pageBody()->verticalScrollBar()->value();
    type(notiz, "X");
    settle();
    EXPECT_EQ(notiz->toPlainText(), "aXbc");
    EXPECT_EQ(notiz->textCursor().position(), 2);
    EXPECT_EQ(screen->pageBody()->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(stored()["answers"]["p01_notiz"]["value"], "aXbc");
}

// Importing a photo adds a card and runs as an action, with the busy state coming and going. The
// page must stand where it stood afterwards.
TEST_F(Walkthrough, AnActionKeepsThePagesScrollPosition) {
    open();
    // A low window, so that the page is taller than its visible part and can be scrolled at all.
    screen->resize(1440, 560);
    settle();
    QScrollBar* bar = screen->pageBody()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2);
    // The photo buttons in view, the page scrolled part of the way.
    QPushButton* pick = sectionButton("pickPhoto");
    ASSERT_NE(pick, nullptr);
    const int top = pick->mapTo(screen->pageBody()->widget(), QPoint(0, 0)).y();
    // Aims 200 pixels above the button but stays off both ends: a top of 150 gives -50 and is
    // raised to 1. At 0 or at the maximum, a page thrown to that end would look unmoved.
    bar->setValue(std::clamp(top - 200, 1, bar->maximum() - 1));
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    // The file and the motif choice are laid out before the click, because the scripted dialogs
    // are answered while the action runs.
    files.open = writeFile("Haus.jpg", testing::makeJpeg(40, 30));
    dialogs.choices = {0};
    QTest::mouseClick(pick, Qt::LeftButton);
    settle();
    ASSERT_EQ(stored()["media"].size(), 1u);
    EXPECT_EQ(bar->value(), scrolled);
}

// "Gemessen" chosen with the mouse leaves the focus in the drop-down; the
// page scrolled on past it keeps the answer, and the page selector keeps
// the page.
TEST_F(Walkthrough, WheelOverTheDropDownsScrollsAndKeepsTheStoredAnswer) {
    installInputGuard();
    open();
    screen->resize(1440, 560);
    screen->activateWindow();
    // Focus works only in an active window, and the checks below depend on which widget has it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    SurveyQuestionField* zaehler = screen->field("p01_zaehler");
    zaehler->statusTile()->click();
    settle();
    QComboBox* source = zaehler->sourceBox();
    // Takes the user's way through the open list: Up until the first row, then Return. From row 2
    // that is two key presses; already at row 0 it is none.
    QTest::mouseClick(source, Qt::LeftButton);
    ASSERT_TRUE(source->view()->isVisible());
    while (source->view()->currentIndex().row() > 0) QTest::keyClick(source->view(), Qt::Key_Up);
    QTest::keyClick(source->view(), Qt::Key_Return);
    settle();
    ASSERT_EQ(stored()["answers"]["p01_zaehler"]["source"], "measured");
    // The offscreen platform leaves the activation with the closed list; on
    // a desktop the drop-down keeps the focus of the click.
    QApplication::setActiveWindow(screen.get());
    test::giveFocus(source, test::FocusBefore::Click);
    ASSERT_TRUE(source->hasFocus());
    // The whole document as one string, so a change to another answer would be noticed as well as
    // one to this source.
    const std::string before = canonicalJson(stored());

    QScrollBar* bar = screen->pageBody()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The drop-down has to be in view to be under the wheel, and there must be room left below, or
    // the bar could not move and the test would prove nothing.
    screen->pageBody()->ensureWidgetVisible(source);
    const int scrolled = bar->value();
    ASSERT_LT(scrolled, bar->maximum());
    test::wheelDownOver(source);
    settle();
    EXPECT_GT(bar->value(), scrolled);
    EXPECT_EQ(source->currentText().toStdString(), "Gemessen");
    EXPECT_EQ(canonicalJson(stored()), before);

    // A drop-down may treat the wheel differently with and without focus, so the selector is tried
    // in three states. It stands on its first entry, from which a wheel step down would turn to
    // the next page.
    for (test::FocusBefore focus : {test::FocusBefore::None, test::FocusBefore::Click, test::FocusBefore::Tab}) {
        test::giveFocus(screen->pageSelector(), focus);
        test::wheelDownOver(screen->pageSelector());
        settle();
        EXPECT_EQ(screen->currentWalkthroughSection()["id"], "start") << test::focusName(focus);
        EXPECT_EQ(screen->pageSelector()->currentIndex(), 0) << test::focusName(focus);
    }
    EXPECT_EQ(canonicalJson(stored()), before);
}

// 6001 characters are one more than allowed. They arrive in a single change, so there is no
// shorter accepted text before them and the store keeps no answer at all.
TEST_F(Walkthrough, OverlongValueStaysInTheInputUnstored) {
    open();
    SurveyQuestionField* notiz = screen->field("p01_notiz");
    notiz->valueInput()->setPlainText(QString(6001, QLatin1Char('x')));
    settle();
    EXPECT_EQ(notiz->valueError()->text(), "Höchstens 6.000 Zeichen.");
    EXPECT_FALSE(stored()["answers"].contains("p01_notiz"));
    // The refusal belongs to the field. It must not appear as a failed save, which would block
    // closing and exporting.
    EXPECT_TRUE(session->saveError().empty());
    EXPECT_EQ(notiz->valueInput()->toPlainText().size(), 6001);
}

// A number is stored in one form, with a decimal comma and no thousands separator, while the input
// keeps what was typed. Text that can be read two ways is refused, not guessed.
TEST_F(Walkthrough, NumberFieldsReadGermanNumbers) {
    open();
    SurveyQuestionField* zaehler = screen->field("p01_zaehler");
    QPlainTextEdit* input = zaehler->valueInput();
    const QString ambiguous = QStringLiteral(
        "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000). "
        "Bitte 4500 oder 4,5 eingeben.");

    // Key by key: "4.50" on the way reads 4,5, yet the refused "4.500"
    // leaves no answer behind.
    type(input, "4.500");
    settle();
    EXPECT_EQ(zaehler->valueError()->text(), ambiguous);
    EXPECT_FALSE(zaehler->valueError()->isHidden());
    EXPECT_FALSE(stored()["answers"].contains("p01_zaehler"));
    // The session is checked besides the store: the value read on the way at "4.50" must be
    // withdrawn in memory too, or a later save would write it.
    EXPECT_FALSE(session->document()["answers"].contains("p01_zaehler"));

    // One input as it stands when typing pauses, with the stored value and the message it must
    // lead to.
    struct Case {
        const char* typed;
        const char* value;  // stored; nullptr: refused, the earlier answer stays
        const char* error;
    };
    // Held for the table: a pointer into a temporary would dangle.
    const std::string ambiguousText = ambiguous.toStdString();
    // A dot before a comma separates thousands, so "4.500,5" becomes 4500,5. A dot with one digit
    // after it is a decimal, so "1.5" becomes 1,5. A dot with three digits could be either and is
    // refused. The typographic minus is stored as a plain hyphen.
    const Case cases[] = {
        {"4500", "4500", ""},
        {"4,5", "4,5", ""},
        {"4.500,5", "4500,5", ""},
        {"1 234,5", "1234,5", ""},
        {"−2,5", "-2,5", ""},
        {"4.500", nullptr, ambiguousText.c_str()},
        {"zwölf", nullptr, "Zahl eingeben, z. B. 1234,56 oder 1.234,56"},
        {"1.5", "1,5", ""},
    };
    // Carries the last accepted value from row to row: the refused "4.500" and "zwölf" both expect
    // "-2,5", left by the row before them. Changing the order of the rows changes these
    // expectations.
    std::string before;
    for (const Case& c : cases) {
        // A new edit: the answer from before it is what a refusal keeps.
        screen->nextButton()->setFocus();
        input->setFocus();
        QCoreApplication::processEvents();
        // Set in one go, unlike the typing above, so no half-typed number is read on the way.
        input->setPlainText(QString::fromUtf8(c.typed));
        settle();
        EXPECT_EQ(zaehler->valueError()->text().toStdString(), c.error) << c.typed;
        const std::string expected = c.value ? c.value : before;
        EXPECT_EQ(surveyAnswerText(stored(), "p01_zaehler", ""), expected) << c.typed;
        // Holds for the refused rows too, because they leave the earlier, recorded answer as it
        // was.
        EXPECT_EQ(stored()["answers"]["p01_zaehler"]["status"], "recorded") << c.typed;
        EXPECT_EQ(input->toPlainText().toStdString(), c.typed);  // the input keeps what was typed
        before = expected;
    }
    // A status chosen during the edit is no text on the way: it stays.
    input->setFocus();
    QCoreApplication::processEvents();
    zaehler->statusTile()->click();
    zaehler->statusChip("inaccessible")->click();
    // The text is refused again, so the value stays at "1,5" from the last row, while the status
    // chosen just before is kept.
    input->setPlainText(QStringLiteral("4.500"));
    settle();
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["status"], "inaccessible");
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["value"], before);
    // A blank stays as typed, open.
    input->setPlainText(QStringLiteral(" "));
    settle();
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["value"], " ");
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["status"], "open");
    EXPECT_TRUE(zaehler->valueError()->isHidden());
}

// The dictated text comes from a scripted dialog. The field takes it both by direct call and by
// its button, and a cancelled dictation leaves the answer alone.
TEST_F(Walkthrough, DictationAppendsOnANewLine) {
    open();
    SurveyQuestionField* notiz = screen->field("p01_notiz");
    dialogs.dictated = "R";
    // The field is empty, so "R" is stored without a line break before it; with "T" already there,
    // the second dictation gives "T\nR".
    notiz->dictateIntoField();
    settle();
    EXPECT_EQ(stored()["answers"]["p01_notiz"]["value"], "R");
    notiz->valueInput()->setPlainText("T");
    notiz->dictateButton()->click();
    settle();
    EXPECT_EQ(stored()["answers"]["p01_notiz"]["value"], "T\nR");
    EXPECT_EQ(stored()["answers"]["p01_notiz"]["status"], "recorded");
    dialogs.dictated.reset();  // "Abbrechen"
    notiz->dictateIntoField();
    settle();
    EXPECT_EQ(stored()["answers"]["p01_notiz"]["value"], "T\nR");
}

// One set of question fields serves whichever sheet is selected, so the danger is an answer
// landing on the wrong sheet. Two sheets with different tilts are filled in and read back
// separately.
TEST_F(Walkthrough, RoofPageSheetsAndTheirSeparateAnswers) {
    open();
    goTo("roof");
    // Without sheets: the chip, the hint and the assignment card only.
    EXPECT_TRUE(screen->roofChips().empty());
    EXPECT_TRUE(screen->addRoofChip()->isVisible());
    EXPECT_TRUE(screen->noSheetHint()->isVisible());
    EXPECT_TRUE(screen->fields().empty());
    EXPECT_EQ(screen->photosSection(), nullptr);
    EXPECT_TRUE(screen->assignmentCard()->isVisible());

    // addSheet() returns the new sheet's id, and the new sheet becomes the selected one, so the
    // fields below belong to it.
    const std::string first = addSheet();
    EXPECT_EQ(screen->state()->selectedRoofId, first);
    EXPECT_FALSE(screen->noSheetHint()->isVisible());
    type(screen->field("p03_neigung")->valueInput(), "30");
    const std::string second = addSheet();
    ASSERT_EQ(screen->roofChips().size(), 2u);
    // Without a name of its own, a sheet is called by its position; the answer p03_flaeche
    // replaces that on the chip further down.
    EXPECT_EQ(screen->roofChips()[1]->text(), "Dachblatt 2");
    EXPECT_TRUE(screen->roofChips()[1]->isChecked());
    EXPECT_EQ(screen->field("p03_neigung")->valueInput()->toPlainText(), "");  // a fresh field
    type(screen->field("p03_neigung")->valueInput(), "45");
    type(screen->field("p03_flaeche")->valueInput(), "Gaube Süd");
    settle();
    EXPECT_EQ(screen->roofChips()[1]->text(), "Gaube Süd");
    EXPECT_EQ(surveyAnswerText(stored(), "p03_neigung", first), "30");
    EXPECT_EQ(surveyAnswerText(stored(), "p03_neigung", second), "45");
    // Going back to the first sheet must bring its 30 from the record, not the 45 that was last in
    // the same question.
    screen->roofChips()[0]->click();
    settle();
    EXPECT_EQ(screen->field("p03_neigung")->valueInput()->toPlainText(), "30");
    EXPECT_TRUE(stored()["answers"].empty());  // roof answers live on the sheets
    // A picture for looking at; its result is not checked and no assertion depends on it.
    screen->grab().save("/tmp/survey_walkthrough_roof.png");
}

// The document starts with the full 30 sheets, r0 to r29, so a single click reaches the limit.
TEST_F(Walkthrough, ThirtyFirstSheetIsRefused) {
    Json document = newSurveyDocument("test-w");
    for (int k = 0; k < 30; ++k) {
        document["roofs"].push_back(Json::object({{"id", "r" + std::to_string(k)}, {"answers", Json::object()}}));
    }
    open(document);
    goTo("roof");
    // An opened document with sheets has its first one selected without a click.
    EXPECT_EQ(screen->state()->selectedRoofId, "r0");
    screen->addRoofChip()->click();
    settle();
    EXPECT_EQ(walkthroughSnack(screen.get()), "Höchstens 30 Dachblätter.");
    // The refusal comes before the document is touched, so there is neither a 31st sheet in memory
    // nor a save to wait for.
    EXPECT_EQ(session->document()["roofs"].size(), 30u);
    EXPECT_EQ(session->pendingSaves(), 0);
}

// Photos appear in three ways: by section on the start page, by selected sheet on the roof page,
// and together on the media page. The titles, subtitles and thumbnails of the cards are checked
// along the way.
TEST_F(Walkthrough, PhotosOfThePageThroughTheScriptedPicker) {
    open();
    const std::string jpeg = testing::makeJpeg(400, 300);
    files.open = writeFile("Haus.jpg", jpeg);
    dialogs.choices = {0};  // motif "Ansicht"
    sectionButton("pickPhoto")->click();
    settle();
    ASSERT_EQ(stored()["media"].size(), 1u);
    EXPECT_EQ(stored()["media"][0]["motif"], "ansicht");
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(cards()[0]->findChild<QLabel*>("mediaTitle")->text(), "Ansicht");
    EXPECT_EQ(cards()[0]->findChild<QLabel*>("mediaSubtitle")->text(), "Haus.jpg\nObjekt");
    // sectionButton() gives null for a button the page does not have; adding documents is offered
    // on the media page, as checked below.
    EXPECT_EQ(sectionButton("addDocument"), nullptr);
    EXPECT_EQ(cards()[0]->findChild<QLabel*>("mediaThumbnail")->property("thumbnail").toString().toStdString(), "photo");
    // No card squeezed below what it needs.
    for (SurveyQuestionField* f : screen->fields()) EXPECT_GE(f->height(), f->minimumSizeHint().height());
    screen->grab().save("/tmp/survey_walkthrough_start.png");

    // Roof page: only the selected sheet's photos.
    goTo("roof");
    const std::string roofA = addSheet();
    dialogs.choices = {0};
    files.open = writeFile("Dach.jpg", testing::makeJpeg(30, 20));
    sectionButton("pickPhoto")->click();
    settle();
    EXPECT_EQ(cards().size(), 1u);
    // The new sheet is selected at once and has no photos, so the card of the first sheet must go
    // although its record still exists.
    addSheet();
    EXPECT_TRUE(cards().empty());

    // Media page: every record and "Unterlage"; a marked photo says so.
    Json& media = session->document()["media"];
    media[1]["annotations"] = Json::array({Json::object({{"tool", "line"}, {"points", Json::array({Json::array({0, 0}), Json::array({1, 1})})}})});
    // No motif has this id, so the card's title falls back to the file name.
    media[1]["motif"] = "gone";
    queueSurveySave(*session);
    goTo("media");
    ASSERT_EQ(cards().size(), 2u);
    EXPECT_NE(sectionButton("addDocument"), nullptr);
    EXPECT_EQ(cards()[1]->findChild<QLabel*>("mediaTitle")->text(), "Dach.jpg");
    // For a photo of the roof section the second line names the sheet; this one has no name and is
    // the first, hence "Dachblatt 1".
    EXPECT_EQ(cards()[1]->findChild<QLabel*>("mediaSubtitle")->text(), "Dach.jpg\nDachblatt 1 · mit Markierung");
    // Each original was read and decoded once, however often the page was built.
    EXPECT_EQ(screen->thumbnails().reads(), 2);
    screen->grab().save("/tmp/survey_walkthrough_media.png");
    (void)roofA;
}

// Covers a PDF opened from its card and exported again, then a voice note shown in a dialog made
// by hand, and last the wording of file sizes.
TEST_F(Walkthrough, PreviewOfDocumentsAndVoiceNotes) {
    open();
    goTo("media");
    // These 13 characters are the whole original, which is the size the preview has to state and
    // the content the exported copy has to match.
    files.open = writeFile("Plan.pdf", "%PDF-1.4 plan");
    sectionButton("addDocument")->click();
    settle();
    ASSERT_EQ(cards().size(), 1u);
    EXPECT_EQ(cards()[0]->findChild<QLabel*>("mediaThumbnail")->property("thumbnail").toString().toStdString(), "document");
    bool seen = false;
    whenWalkthroughModal<MediaPreviewDialog>([&](MediaPreviewDialog* dialog) {
        EXPECT_EQ(dialog->annotateButton(), nullptr);  // a PDF has no "Markieren"
        EXPECT_EQ(dialog->findChild<QLabel*>("previewSize")->text(), "Original · 13 Byte");
        seen = true;
        dialog->exportButton()->click();
    });
    // Set after the script is armed but before the click: the script's export button needs this
    // path as soon as the dialog opens.
    files.save = QString::fromStdString((dir.path() / "Plan-Kopie.pdf").string());
    QTest::mouseClick(cards()[0], Qt::LeftButton);
    settle();
    EXPECT_TRUE(seen);
    EXPECT_EQ(files.suggested, "Plan.pdf");
    QFile copy(*files.save);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll().toStdString(), "%PDF-1.4 plan");

    // The size is 1.5 × 1024 × 1024. The dialog gets just the four bytes "RIFF", so a text of 1,5
    // MB shows that the size is read from the record and not from the content.
    Json voice = Json::object({{"name", "Sprachnotiz.wav"}, {"mime", "audio/wav"}, {"size", 1572864},
                               {"caption", "Zählerschrank"}});
    MediaPreviewDialog dialog(voice, "RIFF");
    EXPECT_EQ(dialog.findChild<QLabel*>("previewSize")->text(), "Original · 1,5 MB");
    EXPECT_EQ(dialog.findChild<QLabel*>("previewAudioHint")->text(),
              "Die Sprachnotiz lässt sich über „Original speichern“ im Audioplayer öffnen.");
    EXPECT_EQ(dialog.findChild<QLabel*>("previewCaption")->text(), "Zählerschrank");
    EXPECT_EQ(surveyOriginalSizeText(1572864), "Original · 1,5 MB");
    // The limit between 1,0 and 1,1 lies at 1.05 × 1,048,576 = 1,101,004.8 bytes, so these two
    // neighbours have to round in different directions.
    EXPECT_EQ(surveyOriginalSizeText(1101004), "Original · 1,0 MB");  // 1.0499997 MB
    EXPECT_EQ(surveyOriginalSizeText(1101005), "Original · 1,1 MB");  // 1.0500002 MB
    EXPECT_EQ(surveyOriginalSizeText(11264), "Original · 11 KB");     // a small photo
}

// Moves a document onto a roof sheet and back to another section. In between, the dialog must not
// be accepted while the sheet is undecided.
TEST_F(Walkthrough, AssignmentDialogChoosingTheRoof) {
    open();
    goTo("roof");
    const std::string roof = addSheet();
    goTo("media");
    files.open = writeFile("Plan.pdf", "%PDF-1.4 plan");
    sectionButton("addDocument")->click();
    settle();
    whenWalkthroughModal<MediaAssignmentDialog>([&](MediaAssignmentDialog* dialog) {
        dialog->sectionBox()->activated(1);  // "Dach"
        // working() is the dialog's own draft; it follows the choice immediately, while the stored
        // record waits for the accept button.
        EXPECT_EQ(dialog->working().section, "roof");
        EXPECT_EQ(dialog->motifBox()->currentText(), "Sonstige Aufnahme");
        EXPECT_EQ(dialog->roofBox()->currentText(), "Bitte zuordnen");
        // A section with sheets needs one to be chosen, and "Bitte zuordnen" is not a choice.
        EXPECT_FALSE(dialog->acceptButton()->isEnabled());
        // Entry 0 is the request to choose, so entry 1 is the first sheet. In the motif list entry
        // 0 is "Sonstige Aufnahme" and entry 1 the motif "dach".
        dialog->roofBox()->activated(1);
        dialog->motifBox()->activated(1);
        EXPECT_TRUE(dialog->acceptButton()->isEnabled());
        dialog->captionInput()->setPlainText("Grundriss");
        dialog->acceptButton()->click();
    });
    cards()[0]->findChild<QPushButton*>("mediaAssign")->click();
    settle();
    // A copy, so it still describes the first assignment when the second one has been stored.
    Json record = stored()["media"][0];
    EXPECT_EQ(record["section"], "roof");
    EXPECT_EQ(record["roofId"], roof);
    EXPECT_EQ(record["motif"], "dach");
    EXPECT_EQ(record["caption"], "Grundriss");
    // Another section afterwards stores no sheet.
    whenWalkthroughModal<MediaAssignmentDialog>([&](MediaAssignmentDialog* dialog) {
        dialog->sectionBox()->activated(0);
        dialog->acceptButton()->click();
    });
    cards()[0]->findChild<QPushButton*>("mediaAssign")->click();
    settle();
    EXPECT_EQ(stored()["media"][0]["section"], "start");
    EXPECT_EQ(stored()["media"][0]["roofId"], "");
    // The motif belonged to the roof section, so it is cleared along with the sheet.
    EXPECT_EQ(stored()["media"][0]["motif"], "");
}

// Nothing settles between typing and closing, so the save is certain to be pending. close()
// returns false when the page declines, and the same call succeeds once the save is through.
TEST_F(Walkthrough, CloseIsRefusedWhileASaveIsPending) {
    open();
    type(screen->field("p01_projekt")->valueInput(), "A");
    ASSERT_GT(session->pendingSaves(), 0);
    EXPECT_FALSE(screen->close());
    settle();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->close());
}

// After a failed save the session holds data that the store lacks. Transfer and PDF are refused
// until that is resolved; saving the draft and storing a copy remain possible, and the copy puts
// the session back in order.
TEST_F(Walkthrough, FailedSaveMenuTransferRecoverAndCopy) {
    open();
    EXPECT_FALSE(screen->menuLabels().contains("Als neue Aufnahme speichern"));
    // Changes the stored survey behind this session's back, so the next save meets a newer state
    // and fails.
    conflictFromAnotherWindow();
    // The document's save fails; its bytes wait in the session.
    goTo("media");
    files.open = writeFile("Plan.pdf", "%PDF-1.4 plan");
    sectionButton("addDocument")->click();
    settle();
    ASSERT_FALSE(session->saveError().empty());
    const std::string conflict = "Nicht gespeichert: Die Aufnahme wurde in einem anderen Fenster geändert. Lokalen "
                                 "Entwurf sichern und die Aufnahme neu öffnen.";
    EXPECT_EQ(screen->statusLine()->text().toStdString(), conflict);
    EXPECT_TRUE(screen->statusLine()->property("failed").toBool());
    EXPECT_TRUE(screen->menuLabels().contains("Als neue Aufnahme speichern"));
    // The page refuses to close while the last save failed.
    EXPECT_FALSE(screen->close());
    settle();
    EXPECT_EQ(walkthroughSnack(screen.get()), conflict);

    // A target is provided on purpose: the file's absence below then shows that the action
    // stopped, not that the dialog was cancelled.
    files.save = QString::fromStdString((dir.path() / "Aufnahme.vtsite").string());
    screen->runMenuAction("transfer");
    settle();
    EXPECT_EQ(walkthroughSnack(screen.get()), conflict);
    EXPECT_FALSE(QFile::exists(*files.save));
    screen->runMenuAction("pdf");
    settle();
    // Counts calls of the PDF builder, so the refusal is shown to come before the building and not
    // merely before the writing.
    EXPECT_EQ(pdfBuilds, 0);

    files.save = QString::fromStdString((dir.path() / "Entwurf.vtsite").string());
    screen->runMenuAction("recover");
    settle();
    EXPECT_EQ(files.suggested, "Vantero-Entwurf.vtsite");
    QFile draft(*files.save);
    ASSERT_TRUE(draft.open(QIODevice::ReadOnly));
    // Read back with the regular reader, which proves that the draft is a usable transfer file and
    // carries the waiting bytes.
    const SurveyTransferContent content = readSurveyTransfer(draft.readAll().toStdString());
    ASSERT_EQ(content.survey["media"].size(), 1u);  // the photo no save stored
    EXPECT_EQ(content.files.size(), 1u);

    // Stores the session as a new survey, which cannot conflict with the changed one. The error
    // goes, and with it the menu entry.
    screen->runMenuAction("copy");
    settle();
    EXPECT_TRUE(session->saveError().empty());
    EXPECT_FALSE(screen->menuLabels().contains("Als neue Aufnahme speichern"));
    EXPECT_EQ(stored()["media"].size(), 1u);
    files.save = QString::fromStdString((dir.path() / "Neu.pdf").string());
    screen->runMenuAction("pdf");
    settle();
    EXPECT_EQ(pdfBuilds, 1);
    EXPECT_EQ(files.suggested, "Vantero-Besichtigung.pdf");
    EXPECT_EQ(files.mimeType, "application/pdf");
    screen->runMenuAction("adopt");
    settle();
    // After the copy, the session and the store speak of the same new id, and that is the one
    // handed to the project.
    EXPECT_EQ(adopted["id"], stored()["id"]);
    EXPECT_EQ(adoptedFiles.size(), 1u);
    // A cancelled save dialog says nothing.
    files.save.reset();
    // The bar itself is compared, not its text, so repeating the same message in a new bar would
    // also be caught.
    QFrame* before = currentSnackBar(screen.get());
    screen->runMenuAction("transfer");
    settle();
    EXPECT_EQ(currentSnackBar(screen.get()), before);
}

// A survey can be finished once its points are either answered or left open with a reason. This
// test shows the refusal, leaves one point open and uses another to jump to its page.
TEST_F(Walkthrough, ClosingPageLeaveOpenAndFinish) {
    open();
    goTo("closing");
    ASSERT_NE(screen->completionCard(), nullptr);
    // The four points are the two answers and two exceptions that FinishingTheSurveyIsConfirmed
    // fills in beforehand.
    EXPECT_EQ(screen->completionCard()->findChild<QLabel*>("completionCounts")->text(),
              "4 offene Hinweise · 0 bewusst offengelassen");
    screen->completionCard()->findChild<QPushButton*>("markSurveyReady")->click();
    settle();
    EXPECT_EQ(walkthroughSnack(screen.get()), "Fehlende Angaben aufnehmen oder mit Grund und Zuständigkeit offenlassen.");
    EXPECT_EQ(stored()["status"], "draft");
    // Leave the roof point open.
    QFrame* roofs = nullptr;
    // The points share one object name, so the wanted one is told apart by its issueId property.
    for (QFrame* issue : screen->completionCard()->findChildren<QFrame*>("completionIssue")) {
        if (issue->property("issueId").toString() == QStringLiteral("roofs")) roofs = issue;
    }
    ASSERT_NE(roofs, nullptr);
    whenWalkthroughModal<SurveyFieldsDialog>([](SurveyFieldsDialog* dialog) {
        // The blanks around the reason must be gone in the stored record.
        dialog->field("reason")->setPlainText(" Kein Zugang ");
        dialog->field("owner")->setPlainText("Büro");
        dialog->findChild<QPushButton*>("accept")->click();
    });
    roofs->findChild<QPushButton*>("issueLeaveOpen")->click();
    settle();
    // The due date was left empty: it is stored as "" and adds nothing to the line "Kein Zugang ·
    // Büro".
    EXPECT_EQ(stored()["exceptions"]["roofs"],
              Json::object({{"reason", "Kein Zugang"}, {"owner", "Büro"}, {"due", ""}}));
    EXPECT_EQ(screen->completionCard()->findChild<QLabel*>("completionCounts")->text(),
              "3 offene Hinweise · 1 bewusst offengelassen");
    EXPECT_EQ(screen->completionCard()->findChild<QLabel*>("issueReason")->text(), "Kein Zugang · Büro");
    screen->grab().save("/tmp/survey_walkthrough_closing.png");
    // A tap on a point opens its page.
    for (QFrame* issue : screen->completionCard()->findChildren<QFrame*>("completionIssue")) {
        if (issue->property("issueId").toString() == QStringLiteral("/p01_projekt")) {
            QTest::mouseClick(issue, Qt::LeftButton);
            // Stops here because the click leaves the closing page, to which the other frames in
            // this list belong.
            break;
        }
    }
    settle();
    EXPECT_EQ(screen->currentWalkthroughSection()["id"], "start");
}

// Leaving a point open changes the completion card while the user is looking at it. The scroll
// position has to survive that.
TEST_F(Walkthrough, LeavingAPointOpenKeepsThePagesPlace) {
    open();
    goTo("closing");
    screen->resize(1440, 420);
    settle();
    QScrollBar* bar = screen->pageBody()->verticalScrollBar();
    QFrame* roofs = nullptr;
    for (QFrame* issue : screen->completionCard()->findChildren<QFrame*>("completionIssue")) {
        if (issue->property("issueId").toString() == QStringLiteral("roofs")) roofs = issue;
    }
    ASSERT_NE(roofs, nullptr);
    ASSERT_GT(bar->maximum(), 2);
    const int top = roofs->mapTo(screen->pageBody()->widget(), QPoint(0, 0)).y();
    // Clamped to stay off both ends, so a jump to the top or the bottom cannot pass for an unmoved
    // page.
    bar->setValue(std::clamp(top - 100, 1, bar->maximum() - 1));
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    whenWalkthroughModal<SurveyFieldsDialog>([](SurveyFieldsDialog* dialog) {
        dialog->field("reason")->setPlainText("Kein Zugang");
        dialog->field("owner")->setPlainText("Büro");
        dialog->findChild<QPushButton*>("accept")->click();
    });
    QPushButton* leave = roofs->findChild<QPushButton*>("issueLeaveOpen");
    // click() does not move the focus as a mouse click would, so the button is given it first; the
    // page must hold still even when the focused button is affected by the change.
    leave->setFocus();
    leave->click();
    settle();
    ASSERT_TRUE(stored()["exceptions"]["roofs"].is_object());
    EXPECT_EQ(bar->value(), scrolled);
}

// Opens a document whose four points are already settled, two by answers and two by exceptions, so
// that the button's success is tested alone.
TEST_F(Walkthrough, FinishingTheSurveyIsConfirmed) {
    Json document = newSurveyDocument("test-w");
    // p01_zugang is a check: its recorded status is the answer, and the empty value does not make
    // it open.
    for (const auto& [id, value] : {std::pair{"p01_projekt", "Haus 12"}, std::pair{"p01_zugang", ""}}) {
        document["answers"][id] =
            Json::object({{"value", value}, {"status", "recorded"}, {"source", "observed"}, {"note", ""}});
    }
    // The keys are issue ids. There is no roof sheet and no photo, so both points exist and need
    // their exception.
    for (const char* id : {"roofs", "photo//ansicht"}) {
        document["exceptions"][id] = Json::object({{"reason", "Kein Zugang"}, {"owner", "Büro"}, {"due", ""}});
    }
    open(document);
    goTo("closing");
    // No message yet, so the one checked at the end must come from finishing.
    EXPECT_EQ(walkthroughSnack(screen.get()), "");
    screen->completionCard()->findChild<QPushButton*>("markSurveyReady")->click();
    settle();
    EXPECT_EQ(stored()["status"], "ready");
    EXPECT_EQ(walkthroughSnack(screen.get()), kSurveyMarkedReady);
}

// A refusal of the assignment card floats under its input: the inputs and
// buttons after it stay where they were seen while it comes and goes.
TEST_F(Walkthrough, AssignmentRefusalsMoveNothingBelowThem) {
    struct Case {
        const char* name;
        // A pointer to the accessor, so the input is fetched from the screen that is open when the
        // case runs.
        QLineEdit* (SurveyWalkthroughScreen::*input)() const;
        int limit;
    } cases[] = {
        {"Zuständige Person", &SurveyWalkthroughScreen::assigneeInput, 200},
        {"Termin / Zeitfenster", &SurveyWalkthroughScreen::appointmentInput, 100},
    };
    open();
    // The card's inputs are behind this toggle; their positions mean something once it is open.
    screen->assignmentToggle()->click();
    settle();
    QWidget* window = screen->window();
    // Measured against the window, so a scrolled page would show as well as a shifted layout.
    const auto seen = [&] {
        return std::vector<QPoint>{screen->assigneeInput()->mapTo(window, QPoint()),
                                   screen->appointmentInput()->mapTo(window, QPoint()),
                                   screen->areaQueryButton()->mapTo(window, QPoint())};
    };
    const std::vector<QPoint> before = seen();
    for (const Case& c : cases) {
        QLineEdit* input = (screen.get()->*c.input)();
        input->clear();
        // One character over the limit, 201 or 101, typed key by key: the last one brings the
        // refusal.
        type(input, QString(c.limit + 1, QLatin1Char('x')));
        settle();
        bool refused = false;
        // Several fields have such a line under the same name, so the test asks whether one of
        // them is visible with a text.
        for (FieldMessageLine* line : screen->findChildren<FieldMessageLine*>("fieldError"))
            refused = refused || (line->isVisible() && !line->message().isEmpty());
        EXPECT_TRUE(refused) << c.name;
        EXPECT_EQ(seen(), before) << c.name << " with the refusal";
        // Taking away the one extra character brings the text back to the limit, and the message
        // has to go by itself.
        QTest::keyClick(input, Qt::Key_Backspace);
        settle();
        for (FieldMessageLine* line : screen->findChildren<FieldMessageLine*>("fieldError"))
            EXPECT_FALSE(line->isVisible()) << c.name;
        EXPECT_EQ(seen(), before) << c.name << " after the refusal";
    }
}

// Covers the assignment card: the person and the appointment, then a question to the office, which
// is asked at a question field, listed on the card and ticked off there.
TEST_F(Walkthrough, AssignmentCardTeamAndOfficeQueries) {
    open();
    screen->assignmentToggle()->click();
    type(screen->assigneeInput(), "K. Meier");
    settle();
    EXPECT_EQ(stored()["team"]["assignee"], "K. Meier");
    type(screen->appointmentInput(), QString(101, QLatin1Char('x')));
    settle();
    // The 101st character is refused at the field; the 100 before are stored.
    EXPECT_EQ(stored()["team"]["appointment"], std::string(100, 'x'));
    // The refusal line floats over the card, just under the appointment input.
    QLineEdit* appointment = screen->appointmentInput();
    FieldMessageLine* appointmentError = nullptr;
    // The lines share a name, so the right one is found by place: its parent contains the input
    // and its top is one pixel below it. An input at y 40 with height 30 has its line at y 71.
    for (FieldMessageLine* line : screen->findChildren<FieldMessageLine*>("fieldError")) {
        if (line->isVisible() && line->parentWidget()->isAncestorOf(appointment) &&
            line->y() == appointment->mapTo(line->parentWidget(), QPoint(0, appointment->height() + 1)).y())
            appointmentError = line;
    }
    ASSERT_NE(appointmentError, nullptr);
    EXPECT_EQ(appointmentError->message(), "Höchstens 100 Zeichen.");
    // As with an overlong answer, the refusal stays at the field and does not count as a failed
    // save.
    EXPECT_TRUE(session->saveError().empty());

    whenWalkthroughModal<SurveyFieldsDialog>([](SurveyFieldsDialog* dialog) {
        dialog->field("text")->setPlainText("Zählerschrank wo?");
        dialog->findChild<QPushButton*>("accept")->click();
    });
    screen->field("p01_zaehler")->officeQueryButton()->click();
    settle();
    ASSERT_EQ(screen->officeNoteBoxes().size(), 1u);
    const QLabel* target = screen->assignmentCard()->findChild<QLabel*>("officeNoteTarget");
    // The record holds the id p01_zaehler, but the card shows the question's label.
    EXPECT_EQ(target->text(), "Zählerstand");
    screen->officeNoteBoxes()[0]->click();
    settle();
    EXPECT_EQ(stored()["team"]["officeNotes"][0]["resolved"], true);
    EXPECT_EQ(stored()["team"]["officeNotes"][0]["field"], "p01_zaehler");
}

// The action is kept running by holding on to its finish callback, which leaves time to look at
// the busy screen and to try a second action.
TEST_F(Walkthrough, BusyScreenOffersNoSecondAction) {
    open();
    goTo("roof");
    addSheet();
    SurveyDone held;
    screen->runAction([&](SurveyDone finish) { held = finish; });
    QCoreApplication::processEvents();  // the busy bar shows
    ASSERT_TRUE(screen->state()->busy());
    EXPECT_TRUE(screen->progressBar()->isVisible());
    EXPECT_FALSE(screen->menuButton()->isEnabled());
    EXPECT_FALSE(screen->addRoofChip()->isEnabled());
    EXPECT_TRUE(screen->field("p03_neigung")->officeQueryButton()->isHidden());
    bool ran = false;
    // Would finish at once if it were started, so ran shows reliably whether it was.
    screen->runAction([&](SurveyDone finish) {
        ran = true;
        finish(nullptr);
    });
    EXPECT_FALSE(ran);  // dropped, not queued
    // Ends the held action without an error. The check of ran after it makes sure the second
    // action was not merely put off.
    held(nullptr);
    settle();
    EXPECT_FALSE(screen->field("p03_neigung")->officeQueryButton()->isHidden());
    EXPECT_TRUE(screen->addRoofChip()->isEnabled());
    EXPECT_FALSE(ran);
}

// Accepts empty sketches, which is enough to see under which key they are stored, then opens the
// help. The script takes a plain QDialog, so the window title is what identifies the right one.
TEST_F(Walkthrough, SketchesPerRoofSheetAndHelp) {
    open();
    goTo("roof");
    const std::string first = addSheet();
    whenWalkthroughModal<QDialog>([](QDialog* editor) {
        EXPECT_EQ(editor->windowTitle(), "Skizze · Dach");
        editor->findChild<QPushButton*>("accept")->click();
    });
    sectionButton("sketch")->click();
    settle();
    // Accepting without drawing stores an empty list, under the section and the selected sheet's
    // id.
    EXPECT_EQ(stored()["sketches"], Json::object({{"roof/" + first, Json::array()}}));
    goTo("start");
    whenWalkthroughModal<QDialog>([](QDialog* editor) { editor->findChild<QPushButton*>("accept")->click(); });
    sectionButton("sketch")->click();
    settle();
    // A section without sheets leaves the part after the slash empty.
    EXPECT_TRUE(stored()["sketches"].contains("start/"));

    bool helped = false;
    whenWalkthroughModal<QDialog>([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Vor-Ort-Aufnahme");
        EXPECT_TRUE(dialog->findChild<QLabel*>("surveyHelpText")->text().startsWith("Alle Eingaben"));
        helped = true;
        dialog->findChild<QPushButton*>("closeHelp")->click();
    });
    screen->runMenuAction("help");
    settle();
    EXPECT_TRUE(helped);
}

// Follows the PDF from the menu to the file and checks the signature at its start. The answer is
// typed right before, so the action begins while its save is still pending.
TEST_F(Walkthrough, MenuWritesTheSurveyPdf) {
    open(newSurveyDocument("test-w"), true);
    type(screen->field("p01_projekt")->valueInput(), "Haus 12");
    files.save = QString::fromStdString((dir.path() / "Besichtigung.pdf").string());
    screen->runMenuAction("pdf");
    EXPECT_TRUE(dispatcher->runUntil([&] { return !screen->state()->busy(); }));
    settle();
    EXPECT_EQ(files.suggested, "Vantero-Besichtigung.pdf");
    // The message names the file without its folder.
    EXPECT_EQ(walkthroughSnack(screen.get()), "Gespeichert: Besichtigung.pdf");
    QFile pdf(*files.save);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

// Plain functions on a document and a template, without screen or store. Sheet "a" has no name and
// "b" is called "Nord", so both ways of naming are covered.
TEST(WalkthroughNames, RoofSheetNamesAndTargets) {
    const SurveyTemplate t = walkthroughTemplate();
    Json document = newSurveyDocument("test-w");
    document["roofs"] = Json::array({Json::object({{"id", "a"}, {"answers", Json::object()}}),
                                     Json::object({{"id", "b"}, {"answers", Json::object({{"p03_flaeche",
                                         Json::object({{"value", "Nord"}})}})}})});
    EXPECT_EQ(roofSheetName(document, "a"), "Dachblatt 1");
    EXPECT_EQ(roofSheetName(document, "b"), "Nord");
    EXPECT_EQ(officeQueryTargetLabel(t, "roof"), "Dach");
    EXPECT_EQ(officeQueryTargetLabel(t, "p03_neigung"), "Neigung");
    // An id the template does not know is returned as it is, so an old query still shows
    // something.
    EXPECT_EQ(officeQueryTargetLabel(t, "p99_x"), "p99_x");
    EXPECT_EQ(surveySectionTitle(t, "usage"), "Nutzung");
    EXPECT_EQ(surveySectionTitle(t, "gone"), "gone");
    EXPECT_EQ(surveySketchKey("roof", "b"), "roof/b");
    // The sheet id is dropped because the start section has no sheets; a selected sheet must not
    // split its sketches.
    EXPECT_EQ(surveySketchKey("start", "b"), "start/");
    // An unknown sheet is an error and not an empty set of answers, so nothing can be written to a
    // sheet that does not exist.
    EXPECT_THROW(surveyAnswers(document, "zzz"), std::invalid_argument);
    // Blank text turns even "notApplicable" into open. The parts the record lacked are filled in,
    // and the key "extra", which is no regular part of an answer, survives the change.
    const Json kept = changedSurveyAnswer(Json::object({{"extra", 1}, {"status", "notApplicable"}}),
                                          SurveyAnswerChange{std::string("  "), {}, {}, {}});
    EXPECT_EQ(kept, Json::object({{"value", "  "}, {"status", "open"}, {"source", "unknown"}, {"note", ""},
                                  {"extra", 1}}));
}

}  // namespace
}  // namespace vantero
