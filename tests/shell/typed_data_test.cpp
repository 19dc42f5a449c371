// What the user typed or picked is stored as meant, or not at all: the
// mouse wheel over an unfocused control, a number typed key by key, a
// German date. The real form over a started workspace; the stored project
// is read back from the store.
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "document/figure_text.hpp"
#include "document/german_number.hpp"
#include "forms_fixture.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"
#include "workspace/stored_projects.hpp"

namespace vantero::test {
namespace {

// The field names both readings of the text typed here.
constexpr const char* kAmbiguous =
    "Mehrdeutiger Punkt: Tausender mit Leerzeichen (9 000), Dezimalstellen mit Komma (9,000). "
    "Bitte 4800 oder 4,8 eingeben.";

class TypedDataTest : public FormsFixture {
protected:
    // The value at path in the project as the store holds it, after the
    // autosave has run.
    Json storedValue(const std::string& path) {
        save();
        const std::optional<Json> stored = loadStoredProject(controller->store(), controller->projectId());
        EXPECT_TRUE(stored.has_value());
        return stored ? readValueAtPath(*stored, path) : Json();
    }

    // The form inside a page that scrolls, as the workspace shows it.
    struct Page {
        std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
        ProjectInputForm* form = nullptr;
    };
    Page page(bool projectPage) {
        Page p;
        p.form = new ProjectInputForm(*host, projectPage, [] {});
        p.area->setWidgetResizable(true);
        p.area->setWidget(p.form);
        p.area->resize(1100, 400);
        p.area->show();
        QApplication::processEvents();
        return p;
    }

    static void wheelDown(QWidget* target) {
        const QPoint at = target->rect().center();
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    static QString annualSummary(QWidget& form) {
        for (QLabel* label : form.findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Erfasster Jahresverbrauch: "))) return label->text();
        }
        return {};
    }
    // What the summary shows for the stored value, as the form words it.
    QString summaryOfStored() {
        return QStringLiteral("Erfasster Jahresverbrauch: ") +
               QString::fromStdString(figureText(value("consumption.annualKwh"), Figure::EnergyKwh)) +
               QStringLiteral(" kWh.");
    }
};

TEST_F(TypedDataTest, WheelOverAnUnfocusedDropDownOrNumberFieldScrollsThePageAndChangesNothing) {
    controller->saveProjectNow();
    Page p = page(false);
    QComboBox* profile = p.form->field("consumption.profile")->comboBox();
    QLineEdit* annual = p.form->field("consumption.annualKwh")->numberField()->lineEdit();
    ASSERT_EQ(profile->currentText(), QStringLiteral("Haushalt (H0)"));
    // The wheel never gives these controls the keyboard focus.
    EXPECT_EQ(profile->focusPolicy(), Qt::StrongFocus);
    const Json annualBefore = value("consumption.annualKwh");

    struct Case {
        const char* name;
        QWidget* target;
    };
    for (const Case& c : {Case{"drop-down", profile}, Case{"number field", annual}}) {
        QScrollBar* bar = p.area->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(0);
        wheelDown(c.target);
        EXPECT_GT(bar->value(), 0) << c.name << ": the page scrolls";
    }
    EXPECT_EQ(profile->currentText(), QStringLiteral("Haushalt (H0)"));
    EXPECT_EQ(storedValue("consumption.profile"), Json("h0"));
    EXPECT_TRUE(jsonEquals(storedValue("consumption.annualKwh"), annualBefore));
}

// "Jahresverbrauch" typed, Tab onto "Lastprofil", then the wheel over the
// drop-down: the page scrolls and the profile stays.
TEST_F(TypedDataTest, WheelOverTheDropDownTabReachedScrollsThePageAndLeavesTheProfile) {
    controller->saveProjectNow();
    Page p = page(false);
    p.area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.area.get()));
    QComboBox* profile = p.form->field("consumption.profile")->comboBox();
    QLineEdit* annual = p.form->field("consumption.annualKwh")->numberField()->lineEdit();
    p.area->ensureWidgetVisible(annual);
    annual->setFocus(Qt::TabFocusReason);
    annual->selectAll();
    for (const char c : std::string("4500")) QTest::keyClick(annual, c);
    QTest::keyClick(annual, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), profile);
    EXPECT_TRUE(jsonEquals(value("consumption.annualKwh"), Json(4500)));
    QScrollBar* bar = p.area->verticalScrollBar();
    for (int turn = 0; turn < 3; ++turn) {
        const int scrolled = bar->value();
        wheelDown(profile);
        EXPECT_TRUE(bar->value() > scrolled || scrolled == bar->maximum()) << "turn " << turn;
    }
    EXPECT_EQ(profile->currentText(), QStringLiteral("Haushalt (H0)"));
    EXPECT_EQ(storedValue("consumption.profile"), Json("h0"));
}

TEST_F(TypedDataTest, WheelOverAnUnfocusedSpinBoxInADialogLeavesItsValue) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* area = new QScrollArea(&dialog);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* spin = new QSpinBox;
    spin->setValue(7);
    column->addWidget(spin);
    column->addSpacing(2000);
    area->setWidget(content);
    layout->addWidget(area);
    dialog.resize(300, 300);
    dialog.show();
    QApplication::processEvents();
    wheelDown(spin);
    EXPECT_EQ(spin->value(), 7);
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

TEST_F(TypedDataTest, TypingAThousandsPointKeyByKeyKeepsTheValueFromBeforeTheEdit) {
    controller->setProjectField("consumption.annualKwh", 4500);
    save();
    Page p = page(false);
    GermanNumberField* field = p.form->field("consumption.annualKwh")->numberField();
    QLineEdit* edit = field->lineEdit();
    // Not in edit, the field shows its figure grouped as the texts do.
    ASSERT_EQ(edit->text(), QStringLiteral("4.500"));
    EXPECT_EQ(field->text(), QStringLiteral("4500"));
    EXPECT_EQ(annualSummary(*p.form).left(37), QStringLiteral("Erfasster Jahresverbrauch: 4.500 kWh."));

    edit->setFocus();
    edit->selectAll();
    for (const char c : std::string("4.800")) {
        QTest::keyClick(edit, c);
        EXPECT_TRUE(jsonEquals(value("consumption.annualKwh"), Json(4500))) << "after " << edit->text().toStdString();
        EXPECT_EQ(annualSummary(*p.form).left(summaryOfStored().size()), summaryOfStored());
    }
    EXPECT_EQ(edit->text(), QStringLiteral("4.800"));
    EXPECT_EQ(field->shownError().toStdString(), kAmbiguous);
    // Ending the edit does not store the refused text either.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(field->shownError().toStdString(), kAmbiguous);
    EXPECT_TRUE(jsonEquals(storedValue("consumption.annualKwh"), Json(4500)));
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");

    // Mended to the blank form, the number is stored when the edit ends.
    edit->selectAll();
    for (const char c : std::string("4 800")) QTest::keyClick(edit, c);
    EXPECT_TRUE(jsonEquals(value("consumption.annualKwh"), Json(4500)));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(field->shownError().isEmpty());
    EXPECT_EQ(edit->text(), QStringLiteral("4 800"));
    EXPECT_TRUE(jsonEquals(storedValue("consumption.annualKwh"), Json(4800)));
    EXPECT_EQ(annualSummary(*p.form).left(summaryOfStored().size()), summaryOfStored());
}

TEST_F(TypedDataTest, TheTypedNumberIsStoredBeforeTheWindowCloses) {
    Page p = page(false);
    QLineEdit* edit = p.form->field("consumption.annualKwh")->numberField()->lineEdit();
    p.area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.area.get()));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    for (const char c : std::string("5200")) QTest::keyClick(edit, c);
    EXPECT_FALSE(jsonEquals(value("consumption.annualKwh"), Json(5200)));
    QCloseEvent close;
    QApplication::sendEvent(p.area.get(), &close);
    EXPECT_TRUE(jsonEquals(storedValue("consumption.annualKwh"), Json(5200)));
}

TEST_F(TypedDataTest, AGermanDateIsStoredInIsoFormAndAnyOtherTextIsRefusedAtTheField) {
    Page p = page(true);
    GermanNumberField* field = p.form->field("meta.date")->numberField();
    ASSERT_NE(field, nullptr);
    QLineEdit* edit = field->lineEdit();
    const Json before = value("meta.date");

    edit->setFocus();
    edit->selectAll();
    for (const char c : std::string("17.12.2026")) {
        QTest::keyClick(edit, c);
        EXPECT_EQ(value("meta.date"), before) << "after " << edit->text().toStdString();
    }
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(field->shownError().isEmpty());
    EXPECT_EQ(storedValue("meta.date"), Json("2026-12-17"));

    struct Case {
        const char* text;
        const char* refusal;
    };
    const char* form = "Berichtsdatum: Datum als TT.MM.JJJJ oder JJJJ-MM-TT eintragen.";
    for (const Case& c : {Case{"32.12.2026", "Berichtsdatum: Den 32.12.2026 gibt es nicht."}, Case{"17.12.26", form},
                          Case{"morgen", form}, Case{"2026-13-01", "Berichtsdatum: Den 01.13.2026 gibt es nicht."}}) {
        edit->selectAll();
        for (const char k : std::string(c.text)) QTest::keyClick(edit, k);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(field->shownError().toStdString(), c.refusal) << c.text;
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(value("meta.date"), Json("2026-12-17")) << c.text;
    }
    EXPECT_EQ(storedValue("meta.date"), Json("2026-12-17"));
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");

    // The document's own form and the emptied field (today's date) are taken.
    retype(edit, "2026-12-18");
    EXPECT_TRUE(field->shownError().isEmpty());
    EXPECT_EQ(value("meta.date"), Json("2026-12-18"));
    clearText(edit);
    pressReturn(edit);
    EXPECT_EQ(storedValue("meta.date"), Json(""));
}

}  // namespace
}  // namespace vantero::test

namespace vantero::test {
namespace {

// A field entered by a click has its shown value selected, so typing
// replaces the "0" instead of giving "05200"; a second click places the
// caret. Left, it shows its figure grouped ("18.900", money "15.093,60"),
// entered again the ungrouped text, and entering and leaving changes not a
// byte of the document.
TEST_F(TypedDataTest, ANumberFieldEnteredByClickReplacesItsValueAndShowsItGroupedWhenLeft) {
    controller->setProjectField("consumption.annualKwh", 0);
    controller->setProjectField("economics.invest", 15093.6);
    save();
    Page p = page(false);
    p.area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.area.get()));
    QLineEdit* annual = p.form->field("consumption.annualKwh")->numberField()->lineEdit();
    QLineEdit* invest = p.form->field("economics.invest")->numberField()->lineEdit();
    p.area->ensureWidgetVisible(invest);
    EXPECT_EQ(invest->text(), QStringLiteral("15.093,60"));

    const auto document = [&] {
        save();
        const std::optional<Json> stored = loadStoredProject(controller->store(), controller->projectId());
        return canonicalJson(controller->project()) + "\n" + (stored ? canonicalJson(*stored) : std::string());
    };
    const std::string before = document();
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(invest, Qt::LeftButton);
        EXPECT_EQ(invest->text(), QStringLiteral("15093,6"));
        EXPECT_EQ(invest->selectedText(), invest->text());
        annual->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(invest->text(), QStringLiteral("15.093,60"));
    }
    EXPECT_EQ(document(), before);

    p.area->ensureWidgetVisible(annual);
    invest->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(annual, Qt::LeftButton);
    EXPECT_EQ(annual->selectedText(), QStringLiteral("0"));
    QTest::keyClicks(annual, QStringLiteral("18900"));
    EXPECT_EQ(annual->text(), QStringLiteral("18900"));
    // The second click places the caret for an edit inside the figure.
    QTest::mouseClick(annual, Qt::LeftButton, {}, QPoint(4, annual->height() / 2));
    EXPECT_FALSE(annual->hasSelectedText());
    QTest::keyClick(annual, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(jsonEquals(storedValue("consumption.annualKwh"), Json(18900)));
    EXPECT_EQ(annual->text(), QStringLiteral("18.900"));
}

}  // namespace
}  // namespace vantero::test
