// Every date field of the program over a started workspace, with one table
// of typed dates: a German and an ISO date are stored in the document's
// form and shown the German way, an impossible or unreadable date is
// refused at the field with its sentence and stores nothing, and an
// emptied field stores the empty text.
#include <QLineEdit>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "catalog/ui/product_datasheet_editor.hpp"
#include "electrician_plan/ui/cabinet_assessment_editor.hpp"
#include "forms_fixture.hpp"
#include "parks/ground_park.hpp"
#include "parks/ui/ground_park_editor.hpp"
#include "parks/ui/ground_site_evidence_section.hpp"
#include "planner/ui/building_check_panel.hpp"
#include "planner/ui/terrain_model_dialog.hpp"
#include "shell/form_fields.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"
#include "support/catalog_samples.hpp"

namespace vantero::test {
namespace {

// A date field on its screen, and where the screen stores its value.
struct OpenField {
    // Owns the widget that field points into; some stored callbacks hold a raw pointer to it as
    // well, so both are usable only while this is held.
    std::shared_ptr<QWidget> screen;
    GermanNumberField* field = nullptr;
    // Reads the value anew on each call and returns it by value, so an earlier result can be
    // compared with a later one.
    std::function<Json()> stored;
};

// Compares the whole label, so the caller passes the format suffix too, as in "Quellenstand
// (TT.MM.JJJJ)". The first match wins; without one the result is null, which the test reports
// before it goes on to the next input.
GermanNumberField* fieldLabelled(QWidget& screen, const QString& label) {
    for (GermanNumberField* field : screen.findChildren<GermanNumberField*>()) {
        if (field->labelText() == label) return field;
    }
    return nullptr;
}

class DateFieldsTest : public FormsFixture {
protected:
    // The datasheet editor edits this member through the reference its callback returns. It
    // belongs to the fixture and not to the editor, so a second editor finds the date the first
    // one stored.
    Json datasheet = samples::inverterArticle()["electrical"];

    struct Screen {
        const char* name;      // the field's label without its form
        DateKind kind;
        bool reopens;          // the value outlives the screen (not a dialog's working copy)
        std::function<OpenField(DateFieldsTest&)> open;
    };

    // The list is static and outlives a single fixture, so its open functions capture nothing and
    // get the fixture as a parameter. Only the stored callbacks they return refer to it.
    static const std::vector<Screen>& screens() {
        static const std::vector<Screen> list = {
            {"Berichtsdatum", DateKind::Day, true,
             [](DateFieldsTest& t) {
                 auto form = std::make_shared<ProjectInputForm>(*t.host, true, [] {});
                 return OpenField{form, form->field("meta.date")->numberField(), [&t] { return t.value("meta.date"); }};
             }},
            {"Inbetriebnahme", DateKind::Month, true,
             [](DateFieldsTest& t) {
                 auto form = std::make_shared<ProjectInputForm>(*t.host, false, [] {});
                 return OpenField{form, form->field("system.commissioningDate")->numberField(),
                                  [&t] { return t.value("system.commissioningDate"); }};
             }},
            {"Quellenstand", DateKind::Day, true,
             [](DateFieldsTest& t) {
                 auto panel = std::make_shared<BuildingCheckPanel>(*t.controller);
                 return OpenField{panel, fieldLabelled(*panel, QStringLiteral("Quellenstand (TT.MM.JJJJ)")),
                                  [&t] { return t.value("browserWorkflow.sourceDate"); }};
             }},
            {"Geprüft am", DateKind::Day, true,
             [](DateFieldsTest& t) {
                 auto editor = std::make_shared<ProductDatasheetEditor>([&t]() -> Json& { return t.datasheet; });
                 return OpenField{editor, fieldLabelled(*editor, QStringLiteral("Geprüft am (TT.MM.JJJJ)")),
                                  [&t] { return jsonAt(t.datasheet, "checkedAt"); }};
             }},
            {"Prüfdatum", DateKind::Day, true,
             [](DateFieldsTest& t) {
                 auto editor = std::make_shared<CabinetAssessmentEditor>(*t.host);
                 return OpenField{editor, editor->textField("date"),
                                  [&t] { return t.value("electricalDesign.cabinetAssessment.date"); }};
             }},
            {"Stand der Flächendaten", DateKind::Day, true,
             [](DateFieldsTest& t) {
                 // Set before the section is built over the host. Nothing in the test's loop sets
                 // the type back, so the rows after this one also run on a ground project.
                 t.controller->setProjectField("system.installationType", "ground");
                 auto section = std::make_shared<GroundSiteEvidenceSection>(*t.host);
                 return OpenField{section, section->field("sourceDate"),
                                  [&t] { return t.value("groundSite.sourceDate"); }};
             }},
            {"Stand der Höhendaten", DateKind::Day, false,
             [](DateFieldsTest& t) {
                 auto dialog = std::make_shared<TerrainModelDialog>(jsonAt(t.controller->project(), "planner"));
                 TerrainModelDialog* d = dialog.get();
                 // The dialog's state is read, not the project: the date typed here is looked up
                 // in the dialog's own base record.
                 return OpenField{dialog, d->field(TerrainModelDialog::kSourceDate),
                                  [d] { return jsonAt(d->dialogState().baseRecord, "sourceDate"); }};
             }},
            {"Stand des Profils", DateKind::Day, false,
             [](DateFieldsTest& t) {
                 t.controller->setProjectField("system.installationType", "ground");
                 Json park = defaultGroundPark();
                 park["enabled"] = true;
                 t.controller->setProjectField("groundPark", park);
                 // Built only after both writes above, so that the editor starts from the enabled
                 // park and from the revision that belongs to it.
                 auto editor = std::make_shared<GroundParkEditor>(t.controller->project(), t.controller->editRevision());
                 GroundParkEditor* e = editor.get();
                 QComboBox* kind = e->choice("Vertragsmodell:kind");
                 // QComboBox sends activated only for a user's choice, not when code sets the
                 // index, so the signal is emitted by hand to make the editor react as to a click.
                 if (kind) emit kind->activated(kind->findText("Stundenprofil · Direktvermarktung"));
                 return OpenField{editor, e->field("Stand des Profils:sourceDate"),
                                  [e] { return jsonAt(jsonAt(e->formState().park(), "market"), "sourceDate"); }};
             }},
        };
        return list;
    }
};

// Runs 8 screens against 8 inputs, 64 pairs, on one fixture. Stored values carry over from pair to
// pair, which is why each pair first types a known date.
TEST_F(DateFieldsTest, EveryDateFieldReadsGermanAndIsoDatesAndRefusesAnImpossibleOne) {
    struct Input {
        const char* name;
        const char* typed;
        bool taken;
        const char* dayStored;    // what a day field stores
        const char* monthStored;  // what the month field stores
        const char* shownAfter;   // what a fresh screen shows, day / month
        const char* monthShownAfter;
    };
    // A null stored value means that this kind of field refuses the text; an empty string means
    // that it is taken and stored as empty. A month is stored as its first day: "03.2027" gives
    // "2027-03-01". A row with a stored value needs its shown value for the same kind too, since
    // that pointer is compared as text.
    const Input inputs[] = {
        {"German", "12.12.2026", true, "2026-12-12", nullptr, "12.12.2026", nullptr},
        {"ISO", "2026-12-13", true, "2026-12-13", nullptr, "13.12.2026", nullptr},
        {"German month", "03.2027", true, nullptr, "2027-03-01", nullptr, "03.2027"},
        {"ISO month", "2027-04", true, nullptr, "2027-04-01", nullptr, "04.2027"},
        {"impossible", "31.02.2027", false, nullptr, nullptr, nullptr, nullptr},
        {"impossible month", "13.2027", false, nullptr, nullptr, nullptr, nullptr},
        {"unreadable", "12.12.26", false, nullptr, nullptr, nullptr, nullptr},
        {"empty", "", true, "", "", "", ""},
    };
    for (const Screen& s : screens()) {
        for (const Input& in : inputs) {
            const bool forMonth = s.kind == DateKind::Month;
            // "12.12.2026" has a day value but no month value: "Berichtsdatum" must store
            // "2026-12-12", while "Inbetriebnahme" must refuse the same text.
            const char* stored = forMonth ? in.monthStored : in.dayStored;
            // A month typed into a day field (and a day into the month field) is refused.
            const bool taken = in.taken && (stored != nullptr);
            // The checks below run for every pair from the same lines; the trace tells which
            // screen and input failed.
            SCOPED_TRACE(std::string(s.name) + " · " + in.name);
            OpenField open = s.open(*this);
            EXPECT_NE(open.field, nullptr);
            // Skips only this pair; an ASSERT would leave the test and with it the remaining
            // screens.
            if (open.field == nullptr) continue;
            EXPECT_EQ(open.field->labelText().toStdString(), dateFieldLabel(s.name, s.kind));
            // A date stored before: what a refused text must leave.
            retype(open.field->lineEdit(), forMonth ? QStringLiteral("01.2026") : QStringLiteral("05.01.2026"));
            const Json before = open.stored();
            EXPECT_EQ(before, Json(forMonth ? "2026-01-01" : "2026-01-05"));
            // Without the known date in place, the checks below could not tell a refused text from
            // a field that never stores.
            if (before != Json(forMonth ? "2026-01-01" : "2026-01-05")) continue;
            // Starts without an error, so one shown later comes from the text under test.
            EXPECT_TRUE(open.field->shownError().isEmpty());

            retype(open.field->lineEdit(), QString::fromUtf8(in.typed));
            if (taken) {
                EXPECT_TRUE(open.field->shownError().isEmpty()) << open.field->shownError().toStdString();
                EXPECT_EQ(open.stored(), Json(stored));
                EXPECT_EQ(open.field->text().toStdString(), in.typed) << "the typed text stays";
            } else {
                // The expected sentence comes from the program's own reader, called with the
                // field's kind. The general sentence on the form of a date stands in when the
                // reader gives no refusal of its own. So this checks that the field shows the
                // sentence behind its name, not how it is worded.
                const DateEntry entry = readDateEntry(in.typed, s.kind);
                const std::string sentence =
                    std::string(s.name) + ": " +
                    (entry.refusal.empty() ? dateEntryFormSentence(s.kind) : entry.refusal);
                EXPECT_EQ(open.field->shownError().toStdString(), sentence);
                EXPECT_EQ(open.stored(), before) << "nothing is stored";
                EXPECT_EQ(open.field->text().toStdString(), in.typed) << "the refused text stays to be mended";
            }
            // The field just typed into keeps its text, so only a newly built screen shows how the
            // stored date is formatted: "2026-12-13" typed comes back as "13.12.2026". The two
            // editors that work on their own copy are left out, as a new one would start from the
            // project again.
            if (taken && s.reopens) {
                const char* shown = forMonth ? in.monthShownAfter : in.shownAfter;
                OpenField again = s.open(*this);
                EXPECT_EQ(again.field->text().toStdString(), shown) << "the stored date, the German way";
            }
        }
    }
}

}  // namespace
}  // namespace vantero::test
