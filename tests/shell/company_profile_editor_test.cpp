// "Firmeneinstellungen" on a started workspace, offscreen: the three ways
// in, what a valid profile changes at once, what a refused one does not,
// the logo file and input that is never dropped silently.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "fake_workspace.hpp"
#include "support/format_failure.hpp"
#include "shell/app_root.hpp"
#include "shell/company_profile_editor.hpp"
#include "shell/controller_model.hpp"
#include "shell/feedback.hpp"
#include "shell/file_dialogs.hpp"
#include "shell/project_menu.hpp"
#include "shell/workspace_page_frame.hpp"
#include "shell/workspace_screen.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/workspace_fixture.hpp"

using namespace vantero;

namespace {

// Each character as its own key press, as a user types.
void typeKeys(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    for (const QChar c : text) {
        // The key code is 0 because a line edit inserts the text of the event. sendEvent delivers
        // at once, so the field has handled each character before the next one is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

void clearKeys(QLineEdit* edit) {
    edit->setFocus();
    // With everything selected, one Backspace empties the field through the same path as a user's
    // key. In a field that is already empty it changes nothing.
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

// Runs work on the editor once it is the open modal dialog.
void onEditor(std::function<void(CompanyProfileEditor&)> work, int attempts = 200) {
    // Has to be called before the dialog is opened, since a modal dialog holds its caller until it
    // closes and only timers still run. The check repeats every 10 ms; with 200 attempts it gives
    // up after about two seconds.
    QTimer::singleShot(10, [work = std::move(work), attempts]() mutable {
        auto* editor = qobject_cast<CompanyProfileEditor*>(QApplication::activeModalWidget());
        if (editor) return work(*editor);
        ASSERT_GT(attempts, 0) << "the company editor did not open";
        // The work is handed on and not copied, which is why the lambda is mutable. Only one timer
        // at a time holds it.
        onEditor(std::move(work), attempts - 1);
    });
}

// Answers the next confirmation by its button and records its question.
void answerConfirmation(const QString& button, QString* question, int attempts = 200) {
    // Captures by value, but question is a pointer: the caller's string must live until the
    // confirmation has been answered.
    QTimer::singleShot(10, [=]() {
        QWidget* modal = QApplication::activeModalWidget();
        // The editor itself may be the active modal window while the question is not open yet, so
        // the name of the dialog decides, not just that there is one.
        if (!modal || modal->objectName() != QLatin1String("confirmDialog")) {
            ASSERT_GT(attempts, 0) << "no confirmation was asked";
            return answerConfirmation(button, question, attempts - 1);
        }
        // The question is recognised as the label that wraps its lines. It is copied before the
        // click, which closes the dialog.
        for (QLabel* l : modal->findChildren<QLabel*>())
            if (l->wordWrap()) *question = l->text();
        // The caption must match exactly, and the search stops at the first match, as the click
        // may end the dialog whose buttons are being walked.
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == button) return b->click();
    });
}

// Takes the place of the file dialogs and answers at once, so no window opens in the test. Opening
// a file returns the prepared answer; saving and picking a folder act as if cancelled.
class ScriptedDialogs final : public FileDialogs {
public:
    // Empty means that the user cancelled.
    std::optional<QString> answer;
    // The endings that the caller last offered for opening, kept so that a test can check them.
    QStringList extensions;
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(QWidget*, const QString&, const QStringList& e) override {
        extensions = e;
        return answer;
    }
    std::optional<QString> pickFolder(QWidget*, const QString&) override { return std::nullopt; }
};

// Runs the whole window on a started workspace. The root is built on the model and the model owns
// the controller, so they are set up in that order and taken down in reverse.
class CompanyEditor : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        vantero::testing::ensureTestApplication();
        WorkspaceFixture::SetUp();
        start();
        controller->saveProjectNow();
        model = std::make_unique<ControllerModel>(std::move(controller));
        root = std::make_unique<AppRoot>(*model);
        root->screen()->resize(1440, 900);
        root->show();
    }
    void TearDown() override {
        // The scripted dialogs are a local of the test body and already destroyed at this point,
        // so the pointer to them must not stay registered.
        setFileDialogs(nullptr);
        // The window goes before the model that it was built on.
        root.reset();
        // A save may still be running from the test's last change. It is waited for while the
        // dispatcher, which belongs to the base fixture, still exists. The model is null if SetUp
        // stopped early.
        if (model && model->controller().saveRunning()) {
            dispatcher->runUntil([this] { return !model->controller().saveRunning(); });
        }
        model.reset();
        WorkspaceFixture::TearDown();
    }
    WorkspaceScreen& screen() { return *root->screen(); }
    WorkspaceController& c() { return model->controller(); }

    // Opens the editor by the action, types the new name key by key and saves.
    void renameThrough(const std::function<void()>& open, const QString& name) {
        bool opened = false;
        // Scheduled before open() is called, because that call returns only when the editor has
        // closed.
        onEditor([&](CompanyProfileEditor& editor) {
            opened = true;
            clearKeys(editor.field("name"));
            typeKeys(editor.field("name"), name);
            editor.saveButton()->click();
        });
        open();
        // Stays false if the action opened no editor, or if it returned without waiting for it.
        EXPECT_TRUE(opened);
    }

    std::unique_ptr<ControllerModel> model;
    std::unique_ptr<AppRoot> root;
};

TEST_F(CompanyEditor, TheMenuEntryStoresTheProfileAndTheTopBarShowsTheNameAtOnce) {
    EXPECT_EQ(screen().companyLabel()->text(), QString::fromUtf8(kDefaultCompanyName));
    QMenu* menu = screen().findChild<QToolButton*>(QStringLiteral("projectMenuButton"))->menu();
    QAction* entry = nullptr;
    // The entry is found by its data and not by its caption, so the caption can be checked on its
    // own below.
    for (QAction* action : menu->actions())
        if (action->data().toString() == QLatin1String("settings")) entry = action;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Firmeneinstellungen"));

    const std::int64_t edits = c().editRevision();
    // The blank at the end is on purpose: the stored name is expected without it.
    renameThrough([&] { entry->trigger(); }, QStringLiteral("Solar Nord GmbH "));

    const auto stored = setting("reportInstaller");
    ASSERT_TRUE(stored.has_value());
    const Json profile = parseJson(*stored);
    EXPECT_EQ(profile["name"], Json("Solar Nord GmbH"));
    // Validating the stored profile again changes nothing, so what was written is already in its
    // checked form.
    EXPECT_EQ(profile, validateCompanyProfile(profile));
    EXPECT_EQ(screen().companyLabel()->text(), QStringLiteral("Solar Nord GmbH"));
    ASSERT_NE(currentSnackBar(&screen()), nullptr);

    // The project carries the profile from its next change on.
    EXPECT_EQ(c().editRevision(), edits);
    EXPECT_EQ(c().project()["installer"]["name"], Json(kDefaultCompanyName));
    // Any edit will do. This one does not touch the installer, yet the project takes over the
    // whole new profile with it.
    c().setProjectField("meta.customerName", Json("Familie Sonne"));
    EXPECT_EQ(c().project()["installer"], profile);
    c().saveProjectNow();
    EXPECT_EQ((*storedProject(c().projectId()))["installer"]["name"], Json("Solar Nord GmbH"));
}

TEST_F(CompanyEditor, TheTopBarButtonAndTheFormButtonOpenTheSameEditor) {
    auto* settings = screen().findChild<QToolButton*>(QStringLiteral("settingsButton"));
    ASSERT_NE(settings, nullptr);
    renameThrough([&] { settings->click(); }, QStringLiteral("Dach & Sonne KG"));
    EXPECT_EQ(screen().companyLabel()->text(), QStringLiteral("Dach & Sonne KG"));

    screen().selectWorkspaceSection(0);
    QPushButton* edit = nullptr;
    // Qt writes an ampersand in a button's caption as "&&", since a single one marks a shortcut.
    // Both spellings are accepted, so the test does not depend on which of them the form uses.
    for (QPushButton* b : screen().pageFrame()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Firmendaten && Logo bearbeiten") ||
            b->text() == QStringLiteral("Firmendaten & Logo bearbeiten"))
            edit = b;
    ASSERT_NE(edit, nullptr);
    renameThrough([&] { edit->click(); }, QStringLiteral("Dach & Sonne GmbH"));
    EXPECT_EQ(parseJson(*setting("reportInstaller"))["name"], Json("Dach & Sonne GmbH"));
    EXPECT_EQ(screen().companyLabel()->text(), QStringLiteral("Dach & Sonne GmbH"));
    // The card "Berichtsersteller" reads the new profile too.
    bool shown = false;
    // Compared by its beginning, since the label may go on with further details of the company
    // after the name.
    for (QLabel* l : screen().pageFrame()->findChildren<QLabel*>())
        if (l->text().startsWith(QStringLiteral("Dach & Sonne GmbH"))) shown = true;
    EXPECT_TRUE(shown);
}

// The field names itself by its label, not by the profile's key.
TEST_F(CompanyEditor, EachRefusedFieldShowsItsSentenceAtTheFieldAndNothingIsWritten) {
    // The texts are 301 characters long, one more than allowed, except for the name, which fails
    // by holding only blanks. The street uses "ß", which takes two bytes in UTF-8: its 300
    // characters are 600 bytes and still pass, so the limit counts characters.
    const struct Case {
        const char* name;
        const char* key;
        QString text;
        const char* sentence;
    } cases[] = {
        {"blank name", "name", QStringLiteral("   "), "Firmenname fehlt."},
        {"contact", "contact", QString(301, QLatin1Char('c')), "Ansprechpartner: Text mit höchstens 300 Zeichen erforderlich."},
        {"phone", "phone", QString(301, QLatin1Char('1')), "Telefon: Text mit höchstens 300 Zeichen erforderlich."},
        {"email", "email", QString(301, QLatin1Char('e')), "E-Mail: Text mit höchstens 300 Zeichen erforderlich."},
        {"web", "web", QString(301, QLatin1Char('w')), "Website: Text mit höchstens 300 Zeichen erforderlich."},
        {"street", "street", QString(301, QChar(0x00DF)), "Straße und Hausnummer: Text mit höchstens 300 Zeichen erforderlich."},
        {"city", "city", QString(301, QLatin1Char('o')), "PLZ und Ort: Text mit höchstens 300 Zeichen erforderlich."},
    };
    for (const Case& c : cases) {
        // Built directly and shown without blocking, so the test can work on it step by step.
        // Saving goes through the model, and a profile let through by mistake would be found in
        // the settings below.
        CompanyProfileEditor editor(model->currentCompanyProfile(),
                                    [this](const Json& p) { model->saveCompanyProfile(p); }, &screen());
        editor.show();
        clearKeys(editor.field(c.key));
        typeKeys(editor.field(c.key), c.text);
        EXPECT_EQ(editor.fieldError(c.key).toStdString(), c.sentence) << c.name;  // while typing
        editor.saveButton()->click();
        EXPECT_TRUE(editor.isVisible()) << c.name;
        EXPECT_EQ(editor.fieldError(c.key).toStdString(), c.sentence) << c.name;
        EXPECT_TRUE(editor.fieldErrorLabel(c.key)->isVisible()) << c.name;
        // The message belongs to the one refused field. The others hold valid values and must stay
        // without one.
        for (const std::string& other : companyProfileKeys()) {
            if (other != c.key) {
                EXPECT_TRUE(editor.fieldError(other).isEmpty()) << c.name << " " << other;
            }
        }
        // Each round starts from an empty setting because none of the rounds before it stored
        // anything.
        EXPECT_EQ(setting("reportInstaller"), std::nullopt) << c.name;
        EXPECT_EQ(screen().companyLabel()->text(), QString::fromUtf8(kDefaultCompanyName)) << c.name;

        // One character less passes; the message goes with it.
        if (c.text.size() == 301) {
            // Takes the text from 301 to 300 characters, the longest that is accepted. The blank
            // name is left out, as a blank less does not make it valid.
            QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(editor.field(c.key), &back);
            EXPECT_TRUE(editor.fieldError(c.key).isEmpty()) << c.name;
        }
        // Code that closes the editor is not asked.
        editor.reject();
    }
}

TEST_F(CompanyEditor, ChangedInputIsDroppedOnlyAfterAskingAndAnUnchangedEditorClosesQuietly) {
    {
        CompanyProfileEditor editor(model->currentCompanyProfile(),
                                    [this](const Json& p) { model->saveCompanyProfile(p); }, &screen());
        editor.show();
        editor.cancelButton()->click();  // nothing changed: no question
        EXPECT_FALSE(editor.isVisible());
    }
    CompanyProfileEditor editor(model->currentCompanyProfile(),
                                [this](const Json& p) { model->saveCompanyProfile(p); }, &screen());
    editor.show();
    typeKeys(editor.field("phone"), QStringLiteral("040 555"));
    QString question;
    // The answer is scheduled before the click, which does not return until the question has been
    // answered.
    answerConfirmation(QStringLiteral("Abbrechen"), &question);
    editor.cancelButton()->click();
    EXPECT_EQ(question.toStdString(), kDiscardCompanyChanges);
    // "Abbrechen" answers the question, not the editor: it stays open and keeps what was typed.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.field("phone")->text(), QStringLiteral("040 555"));

    // Escape and the window's close button ask the same.
    question.clear();
    answerConfirmation(QStringLiteral("Abbrechen"), &question);
    editor.close();
    EXPECT_EQ(question.toStdString(), kDiscardCompanyChanges);
    EXPECT_TRUE(editor.isVisible());

    // Only this answer closes the editor, and the phone number typed above never reaches the
    // settings.
    answerConfirmation(QStringLiteral("Verwerfen"), &question);
    editor.cancelButton()->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(setting("reportInstaller"), std::nullopt);
}

TEST_F(CompanyEditor, ALogoFileBecomesAnEmbeddedImageAndABrokenFileKeepsTheLogo) {
    ScriptedDialogs dialogs;
    setFileDialogs(&dialogs);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor("#1f6feb"));
    const QString png = QString::fromStdString((dir.path() / "logo.png").string());
    ASSERT_TRUE(image.save(png, "PNG"));
    const QString broken = QString::fromStdString((dir.path() / "kaputt.png").string());
    // The name ends in .png but the content is plain text, so only reading the bytes can tell that
    // it is no image.
    test::writeBytes(broken.toStdString(), "kein Bild");

    CompanyProfileEditor editor(model->currentCompanyProfile(),
                                [this](const Json& p) { model->saveCompanyProfile(p); }, &screen());
    editor.show();
    // Without a logo of its own the profile shows the built-in sun, and there is nothing to
    // remove.
    EXPECT_EQ(editor.logoPreview()->property("logoState").toString(), QStringLiteral("sun"));
    EXPECT_FALSE(editor.removeLogoButton()->isEnabled());

    dialogs.answer = png;
    editor.chooseLogoButton()->click();
    EXPECT_EQ(dialogs.extensions, (QStringList{"png", "jpg", "jpeg", "gif", "webp", "svg"}));
    EXPECT_EQ(editor.logoPreview()->property("logoState").toString(), QStringLiteral("image"));
    EXPECT_TRUE(editor.removeLogoButton()->isEnabled());

    dialogs.answer = broken;
    editor.chooseLogoButton()->click();
    EXPECT_EQ(editor.fieldError("logo").toStdString(), kLogoUnreadable);
    // The refused file leaves the image chosen before it in place, so a wrong pick costs the user
    // nothing.
    EXPECT_EQ(editor.logoPreview()->property("logoState").toString(), QStringLiteral("image"));

    dialogs.answer = std::nullopt;  // cancelled: nothing changes
    editor.chooseLogoButton()->click();
    EXPECT_EQ(editor.logoPreview()->property("logoState").toString(), QStringLiteral("image"));

    editor.saveButton()->click();
    EXPECT_FALSE(editor.isVisible());
    const std::string logo = parseJson(*setting("reportInstaller"))["logo"].get<std::string>();
    // The expected text is made from the file on disk. The logo therefore has to hold exactly
    // these bytes, not an image that was decoded and written anew.
    const QByteArray expected = [&] {
        QFile file(png);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toBase64();
    }();
    EXPECT_EQ(logo, "data:image/png;base64," + expected.toStdString());

    // "Logo entfernen" stores the empty logo again.
    CompanyProfileEditor again(model->currentCompanyProfile(),
                               [this](const Json& p) { model->saveCompanyProfile(p); }, &screen());
    again.show();
    EXPECT_EQ(again.logoPreview()->property("logoState").toString(), QStringLiteral("image"));
    again.removeLogoButton()->click();
    EXPECT_EQ(again.logoPreview()->property("logoState").toString(), QStringLiteral("sun"));
    again.saveButton()->click();
    EXPECT_EQ(parseJson(*setting("reportInstaller"))["logo"], Json(""));
}

TEST(CompanyLogoFile, OnlyImagesThatFitTheLogoLimit) {
    vantero::testing::ensureTestApplication();
    test::TempDir dir;
    // Writes the bytes under the given name and returns the path, so each case below chooses
    // ending and content independently.
    const auto file = [&](const char* name, const std::string& bytes) {
        const std::string path = (dir.path() / name).string();
        test::writeBytes(path, bytes);
        return QString::fromStdString(path);
    };
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)";
    EXPECT_EQ(logoDataUrlFromFile(file("logo.svg", svg)),
              "data:image/svg+xml;base64," + QByteArray::fromStdString(svg).toBase64().toStdString());
    // A WebP header is taken by its bytes (this Qt has no WebP reader).
    const std::string webp = std::string("RIFF\x1a\0\0\0WEBPVP8L", 16) + std::string(14, '\0');
    // rfind from position 0 finds the text only at the very start. The literal above is given its
    // length of 16 because it contains zero bytes, which would otherwise end it after five.
    EXPECT_EQ(logoDataUrlFromFile(file("logo.webp", webp)).rfind("data:image/webp;base64,", 0), 0u);

    using testing_support::sentenceOf;
    EXPECT_EQ(sentenceOf([&] { logoDataUrlFromFile(file("logo.bmp", "BM\x36\0\0\0")); }), kLogoUnreadable);
    // The same bytes were accepted above as logo.svg, so here it is the last ending, .txt, that
    // decides.
    EXPECT_EQ(sentenceOf([&] { logoDataUrlFromFile(file("logo.svg.txt", svg)); }), kLogoUnreadable);
    // The logo limit is 3,145,728 characters; "data:image/png;base64," takes
    // 22, leaving 786,426 groups of four Base64 characters = 2,359,278 bytes
    // (worked by hand). The bytes at the limit get as far as decoding.
    std::string big = "\x89PNG\r\n\x1a\n";
    // The eight bytes of the PNG signature stay in front and the rest is filled with "x". The file
    // passes the size check and then fails as an image, which is why the unreadable message is
    // expected.
    big.resize(2359278, 'x');
    EXPECT_EQ(sentenceOf([&] { logoDataUrlFromFile(file("limit.png", big)); }), kLogoUnreadable);
    // One byte more begins another Base64 group: 786,427 × 4 + 22 = 3,145,730 characters, two
    // above the limit. The message now names the size.
    big.push_back('x');
    EXPECT_EQ(sentenceOf([&] { logoDataUrlFromFile(file("big.png", big)); }), "Datei ist zu groß.");
}

}  // namespace
