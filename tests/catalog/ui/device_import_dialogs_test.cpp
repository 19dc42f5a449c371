// "PAN / OND importieren" through the catalog screen with a scripted file
// and the source dialog, and the SAPM profile dialog.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "catalog/catalog_reload.hpp"
#include "catalog/pan_ond_import.hpp"
#include "catalog/sapm_profile_text.hpp"
#include "catalog/ui/product_catalog_screen.hpp"
#include "catalog/ui/product_datasheet_editor.hpp"
#include "catalog/ui/product_editor_dialog.hpp"
#include "catalog/ui/sapm_profile_dialog.hpp"
#include "catalog/ui/sapm_profile_import_dialog.hpp"
#include "shell/controller_model.hpp"
#include "shell/field_list.hpp"
#include "shell/form_cards.hpp"
#include "shell/scripted_file_dialogs.hpp"
#include "support/device_file_samples.hpp"
#include "workspace/files.hpp"
#include "workspace/workspace_controller.hpp"
#include "workspace/workspace_fixture.hpp"

#include "catalog_ui_application.hpp"
#include "editor_test_steps.hpp"

namespace vantero {
namespace {

using test::snackText;
using test::typeInto;

// Handling an event can post further ones, hence three rounds. Objects given to deleteLater() need
// the DeferredDelete pass of their own, because no event loop is running here that would delete
// them.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Runs the catalog screen on a started workspace with scripted file dialogs. After SetUp the
// controller belongs to the model, so tests reach it through c() and not through the base
// fixture's member.
class DeviceImport : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        // The application has to exist before the workspace and its widgets are made.
        test::ensureCatalogUiApplication();
        WorkspaceFixture::SetUp();
        start();
        model = std::make_unique<ControllerModel>(std::move(controller));
        setFileDialogs(&files);
        screen = std::make_unique<ProductCatalogScreen>(*model, [](int) {});
        screen->resize(1280, 900);
        screen->show();
        settle();
    }
    void TearDown() override {
        setFileDialogs(nullptr);
        // The screen holds a reference to the model, so it goes first. A save still running is
        // then waited for, and the model with its controller goes last.
        screen.reset();
        // The model is missing when SetUp stopped early; c() would then dereference null.
        if (model && c().saveRunning()) {
            EXPECT_TRUE(dispatcher->runUntil([&] { return !c().saveRunning(); }));
        }
        model.reset();
    }
    WorkspaceController& c() { return *model->workspaceController(); }
    // The result points into the controller's catalog, so it is good only until that catalog is
    // replaced. It is null when no product has the id.
    const Json* stored(const Json& id) {
        for (const Json& product : c().catalog()["products"]) {
            if (product["id"] == id) return &product;
        }
        return nullptr;
    }
    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<ProductCatalogScreen> screen;
    test::ScriptedFileDialogs files;
};

TEST_F(DeviceImport, PanFileOpensInTheEditorAndIsRecognisedAgain) {
    const std::string text = samples::renderDeviceFile(samples::panModuleLines());
    const auto file = dir.path() / "SW-400.PAN";
    test::writeBytes(file.string(), text);
    files.answer = QString::fromStdString(file.string());

    std::vector<std::string> seen;
    std::string sourceRefusal;
    // The import opens two dialogs one after the other through the same runner; the type tells
    // them apart, and "seen" records their order.
    screen->setDialogRunner([&](QDialog& d) {
        if (auto* fields = dynamic_cast<FieldsDialog*>(&d)) {
            seen.push_back(fields->windowTitle().toStdString());
            // The first click is made with an empty source and must leave the dialog open, so that
            // the same dialog can be filled in and accepted below.
            fields->acceptButton()->click();  // empty entry
            auto* input = fields->fieldList()->findChild<GermanNumberField*>();
            // Said at the one field it is about.
            sourceRefusal = input->shownError().toStdString();
            EXPECT_TRUE(fields->errorBox()->isHidden());
            typeInto(input, "Sonnwerk, SW-400.PAN, Stand 2026-02");
            fields->acceptButton()->click();
            return fields->result() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        auto& editor = dynamic_cast<ProductEditorDialog&>(d);
        seen.push_back(editor.windowTitle().toStdString());
        EXPECT_NE(editor.importHint(), nullptr);
        // The device file brings no price, so the article arrives as pending until 135 is typed
        // in.
        EXPECT_TRUE(editor.working()["pricePending"] == Json(true));
        EXPECT_EQ(editor.datasheetEditor()->valueField("block", "voc")->text(), "49,5");
        typeInto(editor.field("price"), "135");
        // The runner never executes the dialog, so saving is called directly, and the result it
        // sets is what the screen receives.
        editor.trySave();
        return editor.result();
    });
    screen->toolButton("PAN / OND importieren")->click();
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"Gerätequelle dokumentieren", "Produkt prüfen und bearbeiten"}));
    EXPECT_EQ(sourceRefusal, "Quelle angeben.");
    // The id comes from the file's content: "device:" and the first 24 hex digits of the SHA-256
    // of its text. The same text gives the same id whatever the file is called.
    const Json id = "device:" + sha256Hex(text).substr(0, 24);
    const Json* article = stored(id);
    ASSERT_NE(article, nullptr);
    EXPECT_EQ((*article)["price"], 135.0);
    // The text is kept whole in the article, not merely the values read from it.
    EXPECT_EQ((*article)["manufacturerSpec"]["deviceImport"]["originalText"], text);

    // Emptied so that the second import is seen alone. It asks for the source again but ends with
    // a notice before the editor opens.
    seen.clear();
    screen->toolButton("PAN / OND importieren")->click();
    settle();
    EXPECT_EQ(seen, std::vector<std::string>{"Gerätequelle dokumentieren"});
    EXPECT_EQ(snackText(screen.get()), kDeviceFileImportedBefore);
}

TEST_F(DeviceImport, BrokenFileEndsWithItsSentence) {
    const auto file = dir.path() / "kaputt.OND";
    // The second line is indented by a tab, which the text format refuses.
    test::writeBytes(file.string(), "PVObject_=pvGInverter\n\tVersion=7\n");
    files.answer = QString::fromStdString(file.string());
    screen->setDialogRunner([&](QDialog& d) {
        // The source is asked for before the refusal is shown. If the editor opened instead, the
        // cast to a reference would throw.
        auto& fields = dynamic_cast<FieldsDialog&>(d);
        typeInto(fields.fieldList()->findChild<GermanNumberField*>(), "Test");
        fields.acceptButton()->click();
        return fields.result() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    screen->toolButton("PAN / OND importieren")->click();
    settle();
    EXPECT_EQ(snackText(screen.get()), "Unbekannte Einrückung im PAN-/OND-Textformat.");
}

// The profile dialog needs no workspace, just the application, a folder and the scripted file
// dialogs.
class SapmDialog : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureCatalogUiApplication();
        setFileDialogs(&files);
    }
    void TearDown() override { setFileDialogs(nullptr); }
    test::ScriptedFileDialogs files;
    test::TempDir dir;
};

TEST_F(SapmDialog, TemplateThenErrorKeepsTheText) {
    SapmProfileImportDialog dialog;
    // The error label can report isVisible() only while its dialog is shown.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Belegtes Modulprofil importieren");
    EXPECT_TRUE(dialog.textField()->toPlainText().isEmpty());
    dialog.templateButton()->click();
    const QString shown = dialog.textField()->toPlainText();
    EXPECT_EQ(shown.toStdString(), writeJsonIndented(emptySapmProfileTemplate()));
    // The untouched template is refused because module name and source are still empty. The
    // refusal keeps dialog and text, and loading the template again clears the message.
    dialog.acceptButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.errorLabel()->isVisible());
    EXPECT_EQ(dialog.errorLabel()->text(), "Modulbezeichnung und Parameterquelle des SAPM-Profils fehlen.");
    EXPECT_EQ(dialog.textField()->toPlainText(), shown);
    dialog.templateButton()->click();
    EXPECT_FALSE(dialog.errorLabel()->isVisible());
}

TEST_F(SapmDialog, TooLargeFileKeepsThePreviousText) {
    const auto file = dir.path() / "gross.json";
    // 50,001 blanks are over the limit. The size is what is refused, before the content could
    // matter, and the text typed earlier survives.
    test::writeBytes(file.string(), std::string(50001, ' '));
    files.answer = QString::fromStdString(file.string());
    SapmProfileImportDialog dialog;
    dialog.show();
    dialog.textField()->setPlainText("{\"mein\": 1}");
    dialog.openFileButton()->click();
    EXPECT_EQ(dialog.errorLabel()->text(), "Datei ist zu groß.");
    EXPECT_EQ(dialog.textField()->toPlainText(), "{\"mein\": 1}");
}

TEST_F(SapmDialog, ProgramDialogAnswersWithTheCheckedProfile) {
    Json profile = parseJson(R"({"kind": "vantero.sapm-profile", "version": 1, "module": "SW-400 M",
      "source": "Prüfbericht PB-17", "referencePowerW": 400,
      "range": {"irradianceMin": 100, "irradianceMax": 1100, "temperatureMin": -10, "temperatureMax": 75},
      "coefficients": {"C0": 1.0, "C1": 0.0, "C2": -0.5, "C3": -20.0, "Aimp": -0.0004, "Bvmpo": -0.15,
        "Mbvmp": 0.0, "N": 1.1, "Cells_in_Series": 72, "Vmpo": 41.2}})");
    const auto file = dir.path() / "profil.json";
    // Written with indentation, while the answer is compared as Json, so layout plays no part.
    test::writeBytes(file.string(), writeJsonIndented(profile));
    files.answer = QString::fromStdString(file.string());

    QWidget parent;
    parent.show();
    int answers = 0;
    std::optional<Json> answered;
    // open() returns at once and answers later through the callback. The count shows that nothing
    // is answered before the user accepts, and that the answer then comes exactly once.
    sapmProfileDialog().open(&parent, [&](std::optional<Json> p) {
        ++answers;
        answered = std::move(p);
    });
    EXPECT_EQ(answers, 0);
    // The dialog is found as a child of the parent passed to open().
    auto* dialog = parent.findChild<SapmProfileImportDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->openFileButton()->click();
    dialog->acceptButton()->click();
    // Lets posted events and deferred deletions run before the answers are counted, so that a late
    // second answer would show up.
    settle();
    EXPECT_EQ(answers, 1);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, profile);
}

}  // namespace
}  // namespace vantero
