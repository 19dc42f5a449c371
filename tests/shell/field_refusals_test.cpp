// A refusal at a definition field names the field by its label and goes
// as soon as the text being typed would be taken.
#include "forms_fixture.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"

namespace vantero::test {
namespace {

class FieldRefusalsTest : public FormsFixture {
protected:
    GermanNumberField* number(ProjectInputForm& form, const std::string& path) {
        DefinitionField* field = form.field(path);
        EXPECT_NE(field, nullptr) << path;
        return field ? field->numberField() : nullptr;
    }
};

TEST_F(FieldRefusalsTest, ATextTooLongNamesTheFieldsLabel) {
    ProjectInputForm page(*host, true, [] {});
    GermanNumberField* title = number(page, "meta.title");
    ASSERT_NE(title, nullptr);
    const Json before = value("meta.title");
    pasteText(title->lineEdit(), QString(501, QLatin1Char('x')));
    EXPECT_EQ(title->shownError().toStdString(), "Projekttitel: Text mit höchstens 500 Zeichen erforderlich.");
    EXPECT_EQ(value("meta.title"), before);
    EXPECT_EQ(title->text().size(), 501);
    // One character less is taken, and the refusal goes.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(title->lineEdit(), &backspace);
    EXPECT_EQ(value("meta.title"), Json(std::string(500, 'x')));
    EXPECT_TRUE(title->shownError().isEmpty());
}

TEST_F(FieldRefusalsTest, ARefusalGoesWhileTheMendedNumberIsTyped) {
    ProjectInputForm form(*host, false, [] {});
    GermanNumberField* tilt = number(form, "system.surfaces.0.tilt");
    ASSERT_NE(tilt, nullptr);
    const Json before = value("system.surfaces.0.tilt");
    const std::string refusal = "Dachneigung: gültige Zahl von 0 bis 90 erforderlich.";
    pasteText(tilt->lineEdit(), "95");
    ASSERT_EQ(tilt->shownError().toStdString(), refusal);

    struct Step {
        const char* typed;  // the whole text after the key
        bool refused;
    };
    clearText(tilt->lineEdit());
    for (const Step& s : {Step{"3", false}, Step{"30", false}, Step{"300", true}, Step{"3000", true}}) {
        typeText(tilt->lineEdit(), QString::fromUtf8(s.typed).right(1));
        ASSERT_EQ(tilt->text().toStdString(), s.typed);
        EXPECT_EQ(tilt->shownError().toStdString(), s.refused ? refusal : "") << s.typed;
        // Nothing is stored before the edit ends.
        EXPECT_EQ(value("system.surfaces.0.tilt"), before) << s.typed;
    }
    // A text that is no number shows its own hint over the refusal.
    typeText(tilt->lineEdit(), "x");
    EXPECT_EQ(tilt->shownError(), QStringLiteral("Zahl eingeben, z. B. 1234,56 oder 1.234,56"));
    retype(tilt->lineEdit(), "30");
    EXPECT_TRUE(jsonEquals(value("system.surfaces.0.tilt"), Json(30.0)));
    EXPECT_TRUE(tilt->shownError().isEmpty());
    // Typing back the stored value mends a refusal too.
    pasteText(tilt->lineEdit(), "95");
    clearText(tilt->lineEdit());
    typeText(tilt->lineEdit(), "30");
    EXPECT_TRUE(tilt->shownError().isEmpty());
    pressReturn(tilt->lineEdit());
    EXPECT_TRUE(tilt->shownError().isEmpty());
    EXPECT_TRUE(jsonEquals(value("system.surfaces.0.tilt"), Json(30.0)));
}

TEST_F(FieldRefusalsTest, TheCommissioningFieldTakesAMonthAndRefusesADay) {
    ProjectInputForm form(*host, false, [] {});
    GermanNumberField* month = number(form, "system.commissioningDate");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->labelText(), QStringLiteral("Inbetriebnahme (MM.JJJJ)"));

    pasteText(month->lineEdit(), QStringLiteral("März 2027"));
    EXPECT_EQ(value("system.commissioningDate"), Json("2027-03-01"));
    EXPECT_EQ(value("system.commissioningYear"), Json(2027));
    EXPECT_TRUE(month->shownError().isEmpty());

    // A whole date is refused with the form the field takes; the month stays stored.
    pasteText(month->lineEdit(), QStringLiteral("15.05.2027"));
    EXPECT_EQ(month->shownError().toStdString(), "Inbetriebnahme: Monat als JJJJ-MM oder MM.JJJJ eintragen.");
    EXPECT_EQ(value("system.commissioningDate"), Json("2027-03-01"));
    pasteText(month->lineEdit(), QStringLiteral("05.2027"));
    EXPECT_EQ(value("system.commissioningDate"), Json("2027-05-01"));
    EXPECT_TRUE(month->shownError().isEmpty());
}

}  // namespace
}  // namespace vantero::test
