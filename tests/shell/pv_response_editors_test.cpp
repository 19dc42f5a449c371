// The module response and bifacial editors offscreen over a started
// workspace: the module temperature tile of the plant form, the own
// parameters per surface, the SAPM import through a scripted dialog and
// the bifacial settings of a roof.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <functional>

#include "catalog/ui/sapm_profile_dialog.hpp"
#include "catalog/ui/sapm_profile_import_dialog.hpp"
#include "document/error_sentence.hpp"
#include "engine/electrical/pv_response_settings.hpp"
#include "engine/electrical/ui/bifacial_settings_editor.hpp"
#include "engine/electrical/ui/pv_response_editor.hpp"
#include "design/ui/device_profiles_editor.hpp"
#include "engine/electrical/ui/pv_response_section.hpp"
#include "engine/electrical/ui/surface_pv_response_editor.hpp"
#include "forms_fixture.hpp"
#include "shell/wrapping_check_box.hpp"
#include "shell/form_cards.hpp"
#include "shell/german_number_field.hpp"
#include "shell/project_input_form.hpp"

namespace vantero::test {
namespace {

// Keeps the answer of the one open dialog until the test gives it.
class ScriptedSapmDialog final : public SapmProfileDialog {
public:
    // Set by open() and emptied by answer(). Opening again before an answer replaces the callback
    // held so far, so a test answers each opening before it asks for the next.
    Answer open_;
    // Counts the calls of open(), so that a test can tell that one click led to exactly one
    // dialog.
    int opened = 0;
    // Returns without calling back, so the editor goes on with its dialog still open. That gap is
    // where a test changes the block or destroys the form before it answers.
    void open(QWidget*, Answer answer) override {
        ++opened;
        open_ = std::move(answer);
    }
    // std::nullopt plays the cancelled dialog, a Json value the chosen profile. The assertion is
    // fatal only for this helper: when nothing was opened it records the failure and returns, and
    // the calling test runs on.
    void answer(std::optional<Json> profile) {
        ASSERT_TRUE(open_);
        // The callback leaves the member before it runs. A callback that opened the dialog again
        // would store its new answer in open_, and clearing the member after the call would throw
        // that one away.
        Answer answer = std::move(open_);
        open_ = nullptr;
        answer(std::move(profile));
    }
};

Json sapmProfile() {
    return parseJson(R"({"kind": "vantero.sapm-profile", "version": 1, "module": "Referenzmodul RM-220",
        "source": "Sandia-Moduldatenbank 2023", "referencePowerW": 220.25,
        "range": {"irradianceMin": 100, "irradianceMax": 1200.0, "temperatureMin": -10.4, "temperatureMax": 85},
        "coefficients": {"C0": 1.01, "C1": -0.01, "C2": -0.5, "C3": -10.0, "Aimp": -0.0005, "Bvmpo": -0.2,
                         "Mbvmp": 0.0, "N": 1.3, "Cells_in_Series": 60, "Vmpo": 30.0}})");
}

// The sentence expected for an empty field as well as for a number outside 5 to 100. The shared
// editor and a surface's own editor are both held to it.
constexpr const char* kU0Range = "Wärmeverlustfaktor U0: gültige Zahl von 5 bis 100 erforderlich.";

class PvResponseEditorsTest : public FormsFixture {
protected:
    ScriptedSapmDialog dialog;

    void SetUp() override {
        FormsFixture::SetUp();
        // What is registered is a plain pointer to a member of this fixture. It has to be taken
        // back in TearDown, before the fixture and its dialog are destroyed, or the next import
        // would call a dead object.
        setSapmProfileDialog(&dialog);
    }
    void TearDown() override {
        setSapmProfileDialog(nullptr);
        FormsFixture::TearDown();
    }

    // The caller owns the form, and a test that resets the pointer closes every editor in it. The
    // form works on the fixture's host, so what it stores can be read through value() and
    // controller.
    std::unique_ptr<ProjectInputForm> plant() {
        auto form = std::make_unique<ProjectInputForm>(*host, false, [] {});
        form->resize(1100, 800);
        return form;
    }
    // Asks the section anew on each call, so comparing the result with an earlier pointer shows
    // whether a refresh kept the editor. The result is null when there is no section or the
    // section shows the electrical tile in place of the editor.
    static PvResponseEditor* systemEditor(ProjectInputForm& form) {
        auto* section = form.findChild<PvResponseSection*>();
        return section ? section->editor() : nullptr;
    }
    // Leaves out editors that were hidden explicitly. isHidden() looks at the widget's own flag,
    // so this works although the form itself is never shown. The tests use the position in the
    // result as the surface's index.
    static std::vector<SurfacePvResponseEditor*> surfaceEditors(ProjectInputForm& form) {
        std::vector<SurfacePvResponseEditor*> editors;
        for (auto* editor : form.findChildren<SurfacePvResponseEditor*>()) {
            if (!editor->isHidden()) editors.push_back(editor);
        }
        return editors;
    }
    // Writes past the editor, as a change from elsewhere in the program would, so the open form
    // has to follow it.
    void storeBlock(const Json& block) { controller->setProjectField("system.pvResponse", block); }
    // Replaces the whole list by a copy with one more entry. The project of the fixture starts
    // with one surface, so the first one added here has index 1 and is found under
    // system.surfaces.1.
    void addSurface(const std::string& name) {
        Json surfaces = value("system.surfaces");
        surfaces.push_back(Json{{"name", name}, {"kwp", 3.0}, {"tilt", 20}, {"azimuth", 45}});
        controller->setProjectField("system.surfaces", surfaces);
    }
};

// With no stored block the editor has to show the flat approach and write nothing by itself; the
// first click on the switch creates the block. Only "enabled" may then differ from the default.
TEST_F(PvResponseEditorsTest, SwitchingTheModelOnStartsFromTheDefaultBlock) {
    ASSERT_TRUE(value("system.pvResponse").is_null());
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->tile()->isOpen());
    EXPECT_EQ(editor->tile()->header()->text(), "Berechnungsgrundlagen · Modultemperatur");
    EXPECT_EQ(editor->tile()->subtitle(), "Bisheriger pauschaler Leistungsansatz");
    EXPECT_TRUE(form->card(QStringLiteral("Modulmodell")) == nullptr);

    editor->enabledSwitch()->click();
    Json expected = defaultPvResponse();
    expected["enabled"] = true;
    EXPECT_EQ(canonicalJson(value("system.pvResponse")), canonicalJson(expected));
    // A lower bound and not an exact version, so a later schema does not break the test. The
    // bounds rise with what is stored: 18 for the shared block, 19 with a profile, 20 with a
    // surface's own set.
    EXPECT_GE(readNumber(value("schemaVersion")), 18.0);
    // Storing refreshes the form, and the same pointer afterwards shows that the editor was
    // updated in place. A rebuilt one would lose focus and half-typed text.
    EXPECT_EQ(systemEditor(*form), editor);
    EXPECT_EQ(editor->tile()->subtitle(), "Temperaturabhängiges Modell");
    EXPECT_TRUE(editor->hint()->text().startsWith("Gamma aus dem Moduldatenblatt und U0/U1 passend"));
    EXPECT_TRUE(editor->modelButton()->isHidden());
    EXPECT_EQ(editor->field("gammaP")->text(), "-0,004");
    EXPECT_EQ(editor->field("u1")->text(), "6,84");
    EXPECT_EQ(editor->field("cellDeltaT")->text(), "0");
    EXPECT_EQ(editor->field("source")->labelText(), "Modul, Montage, Quelle und Stand");
}

TEST_F(PvResponseEditorsTest, TypingU0AndConfirmingStoresThroughTheWorkspace) {
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->tile()->setOpen(true);
    editor->enabledSwitch()->click();
    retype(editor->field("u0")->lineEdit(), "29,5");
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u0"), Json(29.5)));
    // Free text is in the project right after typing, with no Return in between.
    typeText(editor->field("source")->lineEdit(), "Datenblatt X");
    EXPECT_EQ(value("system.pvResponse.source"), Json("Datenblatt X"));
    // The confirmation comes last on purpose: an edit of the number or the source after it would
    // clear it again.
    editor->confirmedBox()->click();
    EXPECT_EQ(value("system.pvResponse.confirmed"), Json(true));
    EXPECT_TRUE(editor->confirmedBox()->isChecked());
    EXPECT_TRUE(editor->tile()->isOpen());
    save();
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");
}

// A refused number leaves three things alone: the stored value stays at the default 25, the field
// keeps what was typed, even if that is nothing, and saving still succeeds. The sentence goes only
// when a valid number such as 30 is entered.
TEST_F(PvResponseEditorsTest, EmptiedU0IsRefusedAtTheFieldAndTheSaveGoesOn) {
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->enabledSwitch()->click();
    GermanNumberField* u0 = editor->field("u0");
    clearText(u0->lineEdit());
    pressReturn(u0->lineEdit());
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u0"), Json(25.0)));
    EXPECT_EQ(u0->shownError().toStdString(), kU0Range);
    EXPECT_EQ(u0->text(), "");
    // Out of range is refused the same way; the field keeps the text.
    retype(u0->lineEdit(), "150");
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u0"), Json(25.0)));
    EXPECT_EQ(u0->shownError().toStdString(), kU0Range);
    EXPECT_EQ(u0->text(), "150");
    save();
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");
    retype(u0->lineEdit(), "30");
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u0"), Json(30.0)));
    EXPECT_TRUE(u0->shownError().isEmpty());
}

// The confirmation vouches for the values as they stood when the box was ticked, so a change of
// one of them has to withdraw it in the block and in the box alike.
TEST_F(PvResponseEditorsTest, EveryEditButTheConfirmationClearsIt) {
    struct Case {
        const char* name;
        std::function<void(PvResponseEditor&)> edit;
    };
    const std::vector<Case> cases = {
        {"switch", [](PvResponseEditor& e) { e.enabledSwitch()->click(); }},
        {"gammaP", [](PvResponseEditor& e) { retype(e.field("gammaP")->lineEdit(), "-0,0035"); }},
        {"u0", [](PvResponseEditor& e) { retype(e.field("u0")->lineEdit(), "26"); }},
        {"u1", [](PvResponseEditor& e) { retype(e.field("u1")->lineEdit(), "5"); }},
        {"cellDeltaT", [](PvResponseEditor& e) { retype(e.field("cellDeltaT")->lineEdit(), "3"); }},
        {"source", [](PvResponseEditor& e) { typeText(e.field("source")->lineEdit(), "!"); }},
        {"model", [](PvResponseEditor& e) { e.modelButton()->click(); }},
    };
    // One form serves all cases. Each pass stores a fresh confirmed block, and the check of the
    // box before the edit proves that the editor took it over from the case before.
    auto form = plant();
    for (const Case& c : cases) {
        Json block = defaultPvResponse();
        // The model starts switched on, so the "switch" case tests turning it off.
        block["enabled"] = true;
        block["version"] = 2;
        block["model"] = "linear";
        // The "model" case needs a stored profile: without one the button that changes between the
        // models is hidden. The linear model is chosen so that gammaP is on show for its own case.
        block["profile"] = sapmProfile();
        block["source"] = "Datenblatt";
        block["confirmed"] = true;
        storeBlock(block);
        PvResponseEditor* editor = systemEditor(*form);
        ASSERT_TRUE(editor->confirmedBox()->isChecked()) << c.name;
        const std::string before = canonicalJson(value("system.pvResponse"));
        c.edit(*editor);
        EXPECT_NE(canonicalJson(value("system.pvResponse")), before) << c.name;
        EXPECT_EQ(value("system.pvResponse.confirmed"), Json(false)) << c.name;
        EXPECT_FALSE(editor->confirmedBox()->isChecked()) << c.name;
    }
}

TEST_F(PvResponseEditorsTest, TheSameValueAgainKeepsTheConfirmation) {
    struct Case {
        const char* name;
        const char* key;
        const char* typed;
    };
    // The block holds u0 25.0 and gammaP -0.004.
    const Case cases[] = {
        {"u0 as a whole number", "u0", "25"},
        {"gammaP", "gammaP", "-0,004"},
    };
    auto form = plant();
    for (const Case& c : cases) {
        Json block = defaultPvResponse();
        block["enabled"] = true;
        block["source"] = "Datenblatt";
        block["confirmed"] = true;
        storeBlock(block);
        PvResponseEditor* editor = systemEditor(*form);
        ASSERT_TRUE(editor->confirmedBox()->isChecked()) << c.name;
        // The typed text is compared as a number: "25" reads as 25, which equals the stored 25.0,
        // so nothing counts as changed although the spelling differs. A comparison of texts would
        // clear the confirmation here.
        retype(editor->field(c.key)->lineEdit(), c.typed);
        EXPECT_EQ(value("system.pvResponse.confirmed"), Json(true)) << c.name;
        EXPECT_TRUE(editor->confirmedBox()->isChecked()) << c.name;
    }
}

// Follows a profile from the import into the block and then through both models. The profile stays
// stored while the linear model is in use, so the way back needs no second import.
TEST_F(PvResponseEditorsTest, ImportedProfileShowsItsLinesAndTheModelButtonToggles) {
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->enabledSwitch()->click();
    EXPECT_TRUE(editor->modelButton()->isHidden());
    editor->importButton()->click();
    ASSERT_EQ(dialog.opened, 1);
    dialog.answer(sapmProfile());

    EXPECT_EQ(value("system.pvResponse.version"), Json(2));
    EXPECT_EQ(value("system.pvResponse.model"), Json("sapm"));
    EXPECT_EQ(value("system.pvResponse.confirmed"), Json(false));
    EXPECT_EQ(canonicalJson(value("system.pvResponse.profile")), canonicalJson(sapmProfile()));
    EXPECT_GE(readNumber(value("schemaVersion")), 19.0);
    const QStringList lines = editor->profileLines();
    ASSERT_EQ(lines.size(), 3);
    // The lines are rounded for reading while the block keeps the exact numbers: 220.25 becomes
    // 220,3, 1200.0 becomes 1.200 and -10.4 becomes −10 with a true minus sign.
    EXPECT_EQ(lines[0], "Modulprofil: Referenzmodul RM-220 · Referenz 220,3 W");
    EXPECT_EQ(lines[1], "Profilquelle: Sandia-Moduldatenbank 2023");
    EXPECT_EQ(lines[2], "Angegebener Bereich: 100–1.200 W/m²; −10–85 °C");
    EXPECT_EQ(editor->tile()->subtitle(), "Sandia-Kennlinie und Modultemperatur");
    // gammaP belongs to the linear model, so the field is hidden while the Sandia profile is in
    // use and comes back with the linear one. U0 and U1 count in both, which the hint says.
    EXPECT_TRUE(editor->field("gammaP")->isHidden());
    EXPECT_EQ(editor->field("source")->labelText(), "Montageparameter, Quelle und Stand");
    EXPECT_TRUE(editor->hint()->text().startsWith("SAPM-Profil und U0/U1"));

    ASSERT_FALSE(editor->modelButton()->isHidden());
    EXPECT_EQ(editor->modelButton()->text(), "Lineares Temperaturmodell verwenden");
    editor->modelButton()->click();
    EXPECT_EQ(value("system.pvResponse.model"), Json("linear"));
    // The button changes only the choice of model. The profile object must survive, though its
    // lines are no longer shown.
    EXPECT_TRUE(value("system.pvResponse.profile").is_object());
    EXPECT_FALSE(editor->field("gammaP")->isHidden());
    EXPECT_TRUE(editor->profileLines().isEmpty());
    EXPECT_EQ(editor->modelButton()->text(), "Gespeichertes SAPM-Profil verwenden");
    editor->modelButton()->click();
    EXPECT_EQ(value("system.pvResponse.model"), Json("sapm"));
    EXPECT_EQ(canonicalJson(value("system.pvResponse.profile")), canonicalJson(sapmProfile()));
    save();
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");
    EXPECT_TRUE(errors.empty());
}

// An answer may arrive long after the click. It may be stored only if the editor still exists and
// its block has not been touched since the dialog opened; otherwise the profile would land on
// values the user did not have in view.
TEST_F(PvResponseEditorsTest, AnswerForAChangedBlockOrAClosedEditorStoresNothing) {
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->enabledSwitch()->click();

    // Cancelled: nothing.
    editor->importButton()->click();
    dialog.answer(std::nullopt);
    EXPECT_FALSE(isPresent(value("system.pvResponse"), "profile"));
    EXPECT_TRUE(errors.empty());

    // The block changed while the dialog was open.
    editor->importButton()->click();
    Json changed = value("system.pvResponse");
    changed["u1"] = 5.5;
    storeBlock(changed);
    dialog.answer(sapmProfile());
    EXPECT_FALSE(isPresent(value("system.pvResponse"), "profile"));
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u1"), Json(5.5)));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toStdString(), kSapmAnswerStale);

    // Changed and changed back is still another block than the one shown.
    editor->importButton()->click();
    // Read while the dialog is open, to be put back after the change to 6.0. The contents then
    // equal those at the opening, so comparing contents would let the answer through; the editor
    // has to notice the change itself.
    const Json shown = value("system.pvResponse");
    changed["u1"] = 6.0;
    storeBlock(changed);
    storeBlock(shown);
    dialog.answer(sapmProfile());
    EXPECT_FALSE(isPresent(value("system.pvResponse"), "profile"));
    EXPECT_EQ(errors.size(), 2u);

    // The editor went away: no change, no message.
    editor->importButton()->click();
    const std::string before = canonicalJson(controller->project());
    // Destroys the editor while the dialog still holds its callback. The callback has to find out
    // that its editor is gone before it touches it, and it stays silent because nobody is left to
    // read a message.
    form.reset();
    dialog.answer(sapmProfile());
    EXPECT_EQ(canonicalJson(controller->project()), before);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(PvResponseEditorsTest, ImportOpensTheProgramDialogAndCancelChangesNothing) {
    // Without the scripted dialog the import falls back to the program's own one. It is found as a
    // child of the editor, and click() has already returned by then, so it does not block.
    setSapmProfileDialog(nullptr);
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->enabledSwitch()->click();
    editor->importButton()->click();
    EXPECT_TRUE(errors.empty());
    auto* dialog = editor->findChild<SapmProfileImportDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Belegtes Modulprofil importieren");
    dialog->reject();
    // Lets events posted by the rejection run, so a late answer or message would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(isPresent(value("system.pvResponse"), "profile"));
}

// "7," is an unfinished number. A change of an unrelated field refreshes the form in the middle of
// typing, and the text, the line edit and the open tile must all survive it, so that "5" and
// Return complete the entry to 7.5.
TEST_F(PvResponseEditorsTest, RefreshKeepsTheTypedTextAndTheOpenTile) {
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->enabledSwitch()->click();
    editor->tile()->setOpen(true);
    QLineEdit* u1 = editor->field("u1")->lineEdit();
    clearText(u1);
    typeText(u1, "7,");
    controller->setProjectField("consumption.annualKwh", 5200);
    EXPECT_EQ(systemEditor(*form), editor);
    EXPECT_EQ(editor->field("u1")->lineEdit(), u1);
    EXPECT_EQ(u1->text(), "7,");
    EXPECT_TRUE(editor->tile()->isOpen());
    typeText(u1, "5");
    pressReturn(u1);
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u1"), Json(7.5)));
}

TEST_F(PvResponseEditorsTest, ElectricalYieldShowsTheDeviceProfilesTileInstead) {
    auto form = plant();
    auto* section = form->findChild<PvResponseSection*>();
    ASSERT_NE(section->editor(), nullptr);
    // Written straight into the project, past setProjectField, so nothing follows until
    // markProjectChanged() announces it.
    controller->project()["system"]["electricalYield"] = Json{{"enabled", true}};
    controller->markProjectChanged();
    // The section shows one of the two at a time: the editor is gone while the electrical tile
    // stands and returns when the tile goes.
    EXPECT_EQ(section->editor(), nullptr);
    ASSERT_NE(section->electricalTile(), nullptr);
    EXPECT_EQ(section->electricalTile()->header()->text(), "Elektrische Jahresrechnung aktiv");
    EXPECT_EQ(section->electricalTile()->subtitle(), "Zellnetz, tatsächliche Strings und Wechselrichterkennlinien");
    EXPECT_FALSE(section->electricalTile()->isOpen());
    // The tile holds the device profiles editor with its switch on.
    auto* profiles = section->electricalTile()->content()->findChild<DeviceProfilesEditor*>();
    ASSERT_NE(profiles, nullptr);
    EXPECT_TRUE(profiles->enabledSwitch()->isChecked());
    // The block stays in the project with "enabled" false, so the section has to go by the flag
    // and not by the presence of the block.
    controller->project()["system"]["electricalYield"]["enabled"] = false;
    controller->markProjectChanged();
    EXPECT_NE(section->editor(), nullptr);
    EXPECT_EQ(section->electricalTile(), nullptr);
}

TEST_F(PvResponseEditorsTest, AnUnnamedSurfaceSwitchEndsInNoSeparator) {
    addSurface("");
    auto form = plant();
    auto editors = surfaceEditors(*form);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(qobject_cast<WrappingCheckBox*>(editors[1]->ownSwitch())->fullText(), "Eigene Modulparameter");
}

// Walks a surface through three states: sharing the common set, an own set started from the
// default, and an own set copied from the shared block at the moment of the click.
TEST_F(PvResponseEditorsTest, OwnSurfaceParametersStartFromAFreshSharedCopy) {
    addSurface("Garage");
    auto form = plant();
    FormCard* card = form->card(QStringLiteral("Modulparameter je Fläche"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isHidden());
    auto editors = surfaceEditors(*form);
    ASSERT_EQ(editors.size(), 2u);
    SurfacePvResponseEditor* garage = editors[1];
    EXPECT_EQ(qobject_cast<WrappingCheckBox*>(garage->ownSwitch())->fullText(), "Eigene Modulparameter · Garage");
    EXPECT_EQ(garage->subtitle(), "Verwendet die gemeinsamen Modul- und Montageparameter.");
    EXPECT_EQ(garage->editor(), nullptr);

    // Without a shared block the own set starts from the default.
    garage->ownSwitch()->click();
    EXPECT_EQ(canonicalJson(value("system.surfaces.1.pvResponse")), canonicalJson(defaultPvResponse()));
    EXPECT_GE(readNumber(value("schemaVersion")), 20.0);
    ASSERT_NE(garage->editor(), nullptr);
    EXPECT_EQ(garage->editor()->tile()->header()->text(), "Modul und Montage · Garage");
    EXPECT_EQ(garage->subtitle(), "Eigener Parametersatz bleibt mit dieser Fläche verbunden.");
    garage->ownSwitch()->click();
    // Switching the own set off removes the key. A missing block is what means "uses the shared
    // parameters", so a disabled block left behind would not do.
    EXPECT_FALSE(isPresent(value("system.surfaces.1"), "pvResponse"));
    EXPECT_EQ(garage->editor(), nullptr);

    Json shared = defaultPvResponse();
    shared["enabled"] = true;
    shared["u0"] = 30.0;
    shared["source"] = "Gemeinsam";
    shared["confirmed"] = true;
    storeBlock(shared);
    garage->ownSwitch()->click();
    PvResponseEditor* own = garage->editor();
    ASSERT_NE(own, nullptr);
    // The copy took over "enabled" from the shared block, so this click switches the own model
    // off. The number typed next is stored all the same, and only in the surface's block: 40
    // there, 30 still in the shared one.
    own->enabledSwitch()->click();
    retype(own->field("u0")->lineEdit(), "40");
    EXPECT_TRUE(jsonEquals(value("system.surfaces.1.pvResponse.u0"), Json(40.0)));
    EXPECT_TRUE(jsonEquals(value("system.pvResponse.u0"), Json(30.0)));
    // A refused own value stays at the own field.
    clearText(own->field("u0")->lineEdit());
    pressReturn(own->field("u0")->lineEdit());
    EXPECT_EQ(own->field("u0")->shownError().toStdString(), kU0Range);
    EXPECT_TRUE(jsonEquals(value("system.surfaces.1.pvResponse.u0"), Json(40.0)));

    // Off and on again drops the own 40 and copies the shared block afresh, so u0 is back at 30.
    // Only the confirmation is not copied: it was given for the shared set and has to be given
    // again for this surface.
    garage->ownSwitch()->click();
    garage->ownSwitch()->click();
    Json expected = shared;
    expected["confirmed"] = false;
    EXPECT_EQ(canonicalJson(value("system.surfaces.1.pvResponse")), canonicalJson(expected));
    EXPECT_FALSE(isPresent(value("system.surfaces.0"), "pvResponse"));
    save();
    EXPECT_EQ(controller->status(), "Projekt lokal gespeichert.");
}

TEST_F(PvResponseEditorsTest, SurfaceListFollowsTheSurfaces) {
    auto form = plant();
    ASSERT_EQ(surfaceEditors(*form).size(), 1u);
    SurfacePvResponseEditor* first = surfaceEditors(*form)[0];
    addSurface("Carport");
    addSurface("Gaube");
    auto editors = surfaceEditors(*form);
    ASSERT_EQ(editors.size(), 3u);
    // The editor of the surface that was there before stays the same object when others are added
    // behind it.
    EXPECT_EQ(editors[0], first);
    EXPECT_EQ(qobject_cast<WrappingCheckBox*>(editors[2]->ownSwitch())->fullText(), "Eigene Modulparameter · Gaube");
    Json surfaces = value("system.surfaces");
    // Removes "Carport" from the middle, so "Gaube" moves from index 2 to 1. The second editor has
    // to carry its name now, or edits would go to the wrong surface.
    surfaces.erase(surfaces.begin() + 1);
    controller->setProjectField("system.surfaces", surfaces);
    editors = surfaceEditors(*form);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(qobject_cast<WrappingCheckBox*>(editors[1]->ownSwitch())->fullText(), "Eigene Modulparameter · Gaube");
    // With a planner the surfaces come from the layout and the card goes.
    controller->project()["planner"] = Json::object();
    controller->markProjectChanged();
    // The card is still found, only hidden, so the form keeps it for a project without a planner.
    EXPECT_TRUE(form->card(QStringLiteral("Modulparameter je Fläche"))->isHidden());
}

class BifacialEditorTest : public ::testing::Test {
protected:
    void SetUp() override { formsApplication(); }
    // Has to be declared before the editor. Members are built in this order and destroyed in
    // reverse, and the editor writes into this object for as long as it lives.
    Json roof = Json{{"name", "Flachdach"}, {"mounting", "flat"}};
    int changes = 0;
    std::unique_ptr<BifacialSettingsEditor> editor = std::make_unique<BifacialSettingsEditor>(
        roof, [this] { ++changes; editor->rebind(roof, QStringLiteral("p:planner.roofs.0")); },
        QStringLiteral("p:planner.roofs.0"));
};

TEST_F(BifacialEditorTest, ReEnablingKeepsTheValuesAndClearsTheConfirmation) {
    // isVisibleTo() tells whether the field would show if the editor did, which works without
    // opening a window.
    EXPECT_FALSE(editor->field("factor")->isVisibleTo(editor.get()));
    editor->enabledSwitch()->click();
    EXPECT_EQ(canonicalJson(roof["bifacial"]),
              canonicalJson(Json{{"enabled", true}, {"factor", 0.7}, {"albedo", 0.2}, {"rearLoss", 0.1},
                                 {"source", ""}, {"confirmed", false}}));
    EXPECT_EQ(editor->field("factor")->text(), "0,7");
    retype(editor->field("factor")->lineEdit(), "0,85");
    typeText(editor->field("source")->lineEdit(), "DB");
    editor->confirmedBox()->click();
    EXPECT_EQ(roof["bifacial"]["confirmed"], Json(true));
    retype(editor->field("rearLoss")->lineEdit(), "0,05");
    EXPECT_EQ(roof["bifacial"]["confirmed"], Json(false));
    // Confirmed once more, so that switching off has a confirmation to clear. Switching on again
    // then brings back 0.85 and 0.05 but not the tick.
    editor->confirmedBox()->click();

    editor->enabledSwitch()->click();
    EXPECT_EQ(roof["bifacial"]["enabled"], Json(false));
    EXPECT_EQ(roof["bifacial"]["confirmed"], Json(false));
    editor->enabledSwitch()->click();
    EXPECT_EQ(canonicalJson(roof["bifacial"]),
              canonicalJson(Json{{"enabled", true}, {"factor", 0.85}, {"albedo", 0.2}, {"rearLoss", 0.05},
                                 {"source", "DB"}, {"confirmed", false}}));
    // One call per stored change: switch, factor, two letters of the source, confirmation, rear
    // loss, confirmation, switch off, switch on, which makes 1+1+2+1+1+1+1+1 = 9. A rebind that
    // reported itself as a change would raise the count.
    EXPECT_EQ(changes, 9);
}

TEST_F(BifacialEditorTest, TheSameValueAgainKeepsTheConfirmation) {
    editor->enabledSwitch()->click();
    typeText(editor->field("source")->lineEdit(), "DB");
    editor->confirmedBox()->click();
    ASSERT_EQ(roof["bifacial"]["confirmed"], Json(true));
    // 0,7 is the factor the switch filled in, so typing it again is no change. The 0,75 further
    // down is the counter-check that a real change still clears the tick.
    retype(editor->field("factor")->lineEdit(), "0,7");
    EXPECT_EQ(roof["bifacial"]["confirmed"], Json(true));
    EXPECT_TRUE(editor->confirmedBox()->isChecked());
    retype(editor->field("factor")->lineEdit(), "0,75");
    EXPECT_EQ(roof["bifacial"]["confirmed"], Json(false));
}

TEST_F(BifacialEditorTest, RefusedNumbersStayAtTheFieldAndStoreNothing) {
    editor->enabledSwitch()->click();
    const std::string before = canonicalJson(roof);
    GermanNumberField* albedo = editor->field("albedo");
    clearText(albedo->lineEdit());
    pressReturn(albedo->lineEdit());
    EXPECT_EQ(albedo->shownError().toStdString(), "Bodenreflexion: gültige Zahl von 0 bis 1 erforderlich.");
    retype(editor->field("factor")->lineEdit(), "1,2");
    EXPECT_EQ(editor->field("factor")->shownError().toStdString(),
              "Bifazialitätsfaktor: gültige Zahl von 0 bis 1 erforderlich.");
    EXPECT_EQ(canonicalJson(roof), before);
    // The one change is the switch; neither refused entry may reach the callback. Storing the
    // valid albedo then rebinds the editor, which must not wipe the refused "1,2" in the other
    // field.
    EXPECT_EQ(changes, 1);
    retype(albedo->lineEdit(), "0,3");
    EXPECT_TRUE(jsonEquals(roof["bifacial"]["albedo"], Json(0.3)));
    EXPECT_TRUE(albedo->shownError().isEmpty());
    // The other refused field keeps its text and its sentence.
    EXPECT_EQ(editor->field("factor")->text(), "1,2");
    EXPECT_FALSE(editor->field("factor")->shownError().isEmpty());
}

TEST_F(PvResponseEditorsTest, ScreenshotsOfTheTileAndTheBifacialEditor) {
    auto form = plant();
    PvResponseEditor* editor = systemEditor(*form);
    editor->enabledSwitch()->click();
    editor->importButton()->click();
    dialog.answer(sapmProfile());
    // The stored block in an editor of its own window.
    PvResponseEditor shown(value("system.pvResponse"), [](const Json&) {},
                           QStringLiteral("Berechnungsgrundlagen · Modultemperatur"), QStringLiteral("shot"));
    shown.tile()->setOpen(true);
    shown.resize(1000, 900);
    shown.show();
    // Layout and painting run from the event loop, so it has to turn once before the picture is
    // taken, and again after the block was exchanged.
    QApplication::processEvents();
    const QPixmap tile = shown.grab();
    EXPECT_GT(tile.height(), 300);
    Json linear = value("system.pvResponse");
    linear["model"] = "linear";
    shown.setBlock(linear, QStringLiteral("Berechnungsgrundlagen · Modultemperatur"), QStringLiteral("shot"));
    QApplication::processEvents();
    const QPixmap linearTile = shown.grab();

    Json roof = Json{{"name", "Freifläche"}, {"mounting", "ground"}};
    BifacialSettingsEditor bifacial(roof, [] {}, QStringLiteral("p:planner.roofs.0"));
    bifacial.enabledSwitch()->click();
    // The callback of this editor does nothing, so the rebind that normally follows a change is
    // done by hand; it lets the editor show the values the click put into the roof.
    bifacial.rebind(roof, QStringLiteral("p:planner.roofs.0"));
    bifacial.resize(1000, 400);
    bifacial.show();
    QApplication::processEvents();
    const QPixmap rear = bifacial.grab();
    EXPECT_GT(rear.height(), 150);
    // Without the variable the test still draws the editors and checks two heights but writes no
    // files. The directory has to exist already, since saving a pixmap does not create it.
    const QString dir = qEnvironmentVariable("VANTERO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        tile.save(QDir(dir).filePath(QStringLiteral("module-temperature-tile.png")));
        rear.save(QDir(dir).filePath(QStringLiteral("bifacial-editor.png")));
        linearTile.save(QDir(dir).filePath(QStringLiteral("module-temperature-linear.png")));
    }
}

}  // namespace
}  // namespace vantero::test
