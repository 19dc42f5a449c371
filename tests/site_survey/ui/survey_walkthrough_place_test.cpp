// Where the walkthrough puts the page and the keyboard: Tab from answer to
// answer (the status controls after the page's answers), a sheet's name
// typed without the page shifting, a new page at its top and a missing
// point opened at its answer.
#include <set>

#include "walkthrough_fixture.hpp"

namespace vantero {
namespace {

class WalkthroughPlace : public Walkthrough {
protected:
    void activate() {
        QApplication::setActiveWindow(screen.get());
        screen->activateWindow();
        settle();
    }
    static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // Where w stands in the visible part of the page.
    QPoint shown(QWidget* w) const { return w->mapTo(screen->pageBody()->viewport(), QPoint()); }
    // The controls that hold an answer: the texts, the choices and a
    // check's statuses.
    std::set<QWidget*> answerControls() const {
        std::set<QWidget*> out;
        for (SurveyQuestionField* f : screen->fields()) {
            out.insert(f->valueInput());
            out.insert(f->noteInput());
            for (const std::string& option : f->spec().options) out.insert(f->optionChip(option));
            if (f->spec().kind == "check")
                for (const char* key : {"recorded", "open", "inaccessible", "notApplicable"}) out.insert(f->statusChip(key));
        }
        out.erase(nullptr);
        return out;
    }
};

TEST_F(WalkthroughPlace, TabGoesFromAnswerToAnswerAndTheStatusComesAfter) {
    open();
    activate();
    SurveyQuestionField* projekt = screen->field("p01_projekt");
    type(projekt->valueInput(), "Familie Schulz");
    const std::set<QWidget*> answers = answerControls();
    QStringList visited;
    // From the first answer to the last one of the page.
    for (int k = 0; k < 20 && QApplication::focusWidget() != screen->field("p01_notiz")->valueInput(); ++k) {
        press(Qt::Key_Tab);
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        visited << focus->objectName();
        EXPECT_TRUE(answers.count(focus)) << focus->objectName().toStdString();
        if (focus == screen->field("p01_zaehler")->valueInput()) type(focus, "4500");
    }
    ASSERT_EQ(QApplication::focusWidget(), screen->field("p01_notiz")->valueInput()) << visited.join(",").toStdString();
    type(QApplication::focusWidget(), "Hof ");
    settle();
    EXPECT_EQ(stored()["answers"]["p01_projekt"]["value"], "Familie Schulz");
    EXPECT_EQ(stored()["answers"]["p01_projekt"]["status"], "recorded");
    EXPECT_EQ(stored()["answers"]["p01_zaehler"]["value"], "4500");
    EXPECT_EQ(stored()["answers"]["p01_notiz"]["value"], "Hof ");
    EXPECT_FALSE(projekt->statusTile()->isChecked());
    // The status stays reachable by keyboard, after the answers.
    QToolButton* tile = nullptr;
    for (int k = 0; k < 40 && !tile; ++k) {
        press(Qt::Key_Tab);
        tile = qobject_cast<QToolButton*>(QApplication::focusWidget());
        if (tile && tile->objectName() != QStringLiteral("answerStatusTile")) tile = nullptr;
    }
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile, projekt->statusTile());
    press(Qt::Key_Space);
    EXPECT_TRUE(tile->isChecked());
}

TEST_F(WalkthroughPlace, TypingASheetsNameKeepsItsChipAndTheFieldsAfterIt) {
    open();
    activate();
    goTo("roof");
    addSheet();
    addSheet();
    ASSERT_EQ(screen->roofChips().size(), 2u);
    const std::vector<QPushButton*> chips = screen->roofChips();
    QPlainTextEdit* name = screen->field("p03_flaeche")->valueInput();
    QPlainTextEdit* tilt = screen->field("p03_neigung")->valueInput();
    name->setFocus();
    settle();
    const QPoint tiltAt = shown(tilt);
    const QPoint nameAt = shown(name);
    QString typed;
    for (const QChar c : QStringLiteral("Gaube Süd")) {
        type(name, QString(c));
        typed += c;
        settle();
        ASSERT_EQ(screen->roofChips(), chips) << typed.toStdString();
        EXPECT_EQ(chips[1]->text(), typed) << typed.toStdString();
        EXPECT_EQ(shown(name), nameAt) << typed.toStdString();
        EXPECT_EQ(shown(tilt), tiltAt) << typed.toStdString();
    }
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tilt);
    EXPECT_EQ(surveyAnswerText(stored(), "p03_flaeche", screen->state()->selectedRoofId), "Gaube Süd");
}

TEST_F(WalkthroughPlace, ANewPageOpensAtItsTopAndAMissingPointAtItsAnswer) {
    open();
    screen->resize(1440, 420);
    activate();
    QScrollBar* bar = screen->pageBody()->verticalScrollBar();
    // A sheet, so that the roof page is taller than the window too.
    goTo("roof");
    addSheet();
    goTo("start");
    ASSERT_GT(bar->maximum(), 100);
    // "Weiter" at the foot of the first page.
    bar->setValue(bar->maximum());
    QTest::mouseClick(screen->nextButton(), Qt::LeftButton);
    settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->currentWalkthroughSection()["id"], "roof");
    ASSERT_GT(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);

    struct Case {
        const char* name;
        const char* issueId;
        const char* field;
    } cases[] = {
        {"a text answer", "/p01_projekt", "p01_projekt"},
        {"a check far down the page", "/p01_zugang", "p01_zugang"},
    };
    for (const Case& c : cases) {
        goTo("closing");
        bar->setValue(bar->maximum());
        QFrame* point = nullptr;
        for (QFrame* issue : screen->completionCard()->findChildren<QFrame*>("completionIssue"))
            if (issue->property("issueId").toString() == QString::fromLatin1(c.issueId)) point = issue;
        ASSERT_NE(point, nullptr) << c.name;
        bar->setValue(std::min(bar->maximum(), point->mapTo(screen->pageBody()->widget(), QPoint()).y()));
        settle();
        QTest::mouseClick(point, Qt::LeftButton, {}, QPoint(4, 4));
        settle();
        QCoreApplication::processEvents();
        ASSERT_EQ(screen->currentWalkthroughSection()["id"], "start") << c.name;
        SurveyQuestionField* item = screen->field(c.field);
        const int top = shown(item).y();
        EXPECT_GE(top, 0) << c.name;
        EXPECT_LT(top, 60) << c.name;
        if (item->statusTile()) {
            EXPECT_TRUE(item->sourceBox()->isVisible()) << c.name;
        }
        if (item->valueInput()) {
            EXPECT_EQ(QApplication::focusWidget(), item->valueInput()) << c.name;
        }
    }
}

// While an action runs, the screen offers no second one (the office query
// buttons hide, the busy bar shows); nothing on the page moves for that.
TEST_F(WalkthroughPlace, AnActionStartingAndEndingMovesNothingOnThePage) {
    open();
    activate();
    auto places = [this] {
        std::vector<QPoint> out;
        for (SurveyQuestionField* f : screen->fields()) out.push_back(shown(f->labelLine()));
        return out;
    };
    const std::vector<QPoint> before = places();
    ASSERT_FALSE(before.empty());
    SurveyDone held;
    screen->runAction([&](SurveyDone finish) { held = finish; });
    QCoreApplication::processEvents();
    ASSERT_TRUE(screen->state()->busy());
    ASSERT_TRUE(screen->fields().front()->officeQueryButton()->isHidden());
    EXPECT_EQ(places(), before) << "busy";
    held(nullptr);
    settle();
    EXPECT_EQ(places(), before) << "done";
}

}  // namespace
}  // namespace vantero
