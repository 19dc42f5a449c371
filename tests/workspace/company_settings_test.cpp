// Storing the edited company profile: the setting reportInstaller, the
// controller's profile, the open project's installer and new documents.
#include <gtest/gtest.h>

#include "support/format_failure.hpp"
#include "workspace/company_profile.hpp"
#include "workspace/company_settings.hpp"
#include "workspace/workspace_fixture.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// Each "ä" takes two bytes in UTF-8 but one UTF-16 unit, so these texts show which of the two a
// length limit counts.
std::string umlauts(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "ä";
    return text;
}

class CompanySettings : public test::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        start();
        // Added after start(), so notifications from starting up are not counted. The listener
        // belongs to this controller; one started later in a test does not raise the counter.
        controller->addListener([this] { ++notifications; });
    }
    int notifications = 0;
};

TEST_F(CompanySettings, AStoredProfileIsTheSettingTheTopOfEveryNewDocumentAndSurvivesARestart) {
    // The spaces around the name show whether the stored profile is the normalised one or the raw
    // input.
    const Json edited = {{"name", "  Solar Nord GmbH "}, {"contact", "Eva Berg"}, {"phone", "040 123"},
                         {"email", "info@solar-nord.de"}, {"web", "solar-nord.de"}, {"street", "Hafenweg 2"},
                         {"city", "20457 Hamburg"}, {"logo", ""}};
    const std::int64_t edits = controller->editRevision();
    const Json stored = storeCompanyProfile(*controller, edited);

    EXPECT_EQ(stored["name"], Json("Solar Nord GmbH"));
    // The setting, the controller and the return value must all hold the same normalised profile.
    EXPECT_EQ(setting("reportInstaller"), writeJson(stored));
    EXPECT_EQ(controller->currentCompanyProfile(), stored);
    EXPECT_EQ(notifications, 1);
    // The open project takes it with its next change, not behind the user's back.
    EXPECT_EQ(controller->editRevision(), edits);
    EXPECT_EQ(controller->project()["installer"]["name"], Json(kDefaultCompanyName));
    editCustomer("Familie Sonne");
    EXPECT_EQ(controller->project()["installer"], stored);
    // New documents follow at once, without waiting for a change to the open project.
    EXPECT_EQ(controller->documents().createProjectDocument()["installer"], stored);

    // The edit has to be written before the controller goes, since the second start reads the
    // project back from the store.
    passAutosaveDelay();
    waitForSave();
    controller.reset();
    start();
    EXPECT_EQ(controller->currentCompanyProfile(), stored);
    EXPECT_EQ(controller->project()["installer"], stored);
}

TEST_F(CompanySettings, ARefusedProfileWritesNothingAndKeepsTheProfileInUse) {
    const Json before = controller->currentCompanyProfile();
    // Lengths of 301 lie one above the limit of 300. The field labels in the messages show that
    // the refusal names the right entry.
    const struct Case {
        const char* name;
        Json profile;
        const char* sentence;
    } cases[] = {
        {"blank name", {{"name", "   "}}, "Firmenname fehlt."},
        {"street too long", {{"name", "Betrieb"}, {"street", std::string(301, 's')}},
         "Straße und Hausnummer: Text mit höchstens 300 Zeichen erforderlich."},
        {"city too long", {{"name", "Betrieb"}, {"city", umlauts(301)}},
         "PLZ und Ort: Text mit höchstens 300 Zeichen erforderlich."},
        {"bitmap logo", {{"name", "Betrieb"}, {"logo", "data:image/bmp;base64,Qk0="}}, "Nur eingebettete Bilder erlaubt."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sentenceOf([&] { storeCompanyProfile(*controller, c.profile); }), c.sentence) << c.name;
        // The setting has not been written in this test, so it must still be absent and not merely
        // unchanged.
        EXPECT_EQ(setting("reportInstaller"), std::nullopt) << c.name;
        EXPECT_EQ(controller->currentCompanyProfile(), before) << c.name;
    }
    // The counter only ever goes up, so one check after the loop covers all cases.
    EXPECT_EQ(notifications, 0);
}

TEST(CompanyProfileFieldErrors, EachEntryGetsTheValidatorsOwnSentence) {
    // Three entries are wrong and contact is fine. Fields left out, such as phone, give no error,
    // and the errors come in the order name, web, logo. The logo has a line break between the
    // comma and the data.
    const Json profile = {{"name", ""}, {"contact", "ok"}, {"web", std::string(301, 'w')},
                          {"logo", "data:image/png;base64,\nAAAA"}};
    const auto errors = companyProfileFieldErrors(profile);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], std::make_pair(std::string("name"), std::string("Firmenname fehlt.")));
    EXPECT_EQ(errors[1], std::make_pair(std::string("web"),
                                        std::string("Website: Text mit höchstens 300 Zeichen erforderlich.")));
    EXPECT_EQ(errors[2], std::make_pair(std::string("logo"), std::string("Nur eingebettete Bilder erlaubt.")));

    // The limit counts UTF-16 code units: 300 "ä" are 600 bytes and pass.
    EXPECT_TRUE(companyProfileFieldErrors({{"name", "Betrieb"}, {"web", std::string(300, 'w')}, {"city", umlauts(300)}})
                    .empty());
    // A value that is not an object still gives an error instead of an empty list, which would
    // read as valid.
    EXPECT_EQ(companyProfileFieldErrors(Json::array()).front().second, "Firmenprofil fehlt.");
}

}  // namespace
}  // namespace vantero
