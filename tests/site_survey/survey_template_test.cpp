/*
 * Checks how a questionnaire template turns into a list of form fields, first with small templates
 * built by hand and at the end with the installed one. A template holds sections, a section holds
 * blocks, and the fields of a section get ids that start with its position in the template. Field
 * options are looked up by these finished ids. The last test ties the names that the program
 * relies on to the installed questionnaire, so renaming one of them there fails here.
 */
#include <set>

#include <gtest/gtest.h>

#include "site_survey/survey_fields.hpp"
#include "site_survey/survey_template.hpp"
#include "support/format_failure.hpp"
#include "site_survey/survey_fixtures.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;

// A template whose sections are the given ones, numbered from 1.
SurveyTemplate templateWith(Json sections, Json fieldOptions = Json::object()) {
    // Only these three entries are filled in. A function that reads another one, such as the photo
    // motifs, would fail on a template made here.
    return SurveyTemplate{Json::object({{"version", "t"}, {"sections", std::move(sections)},
                                        {"fieldOptions", std::move(fieldOptions)}})};
}

// The id doubles as the title and has no influence on field ids. Those follow from where the
// section stands in the array.
Json section(const std::string& id, Json blocks) {
    return Json::object({{"id", id}, {"title", id}, {"intro", ""}, {"blocks", std::move(blocks)}});
}

// The arguments are positional and their layout depends on the kind: a box takes id and label, a
// choice adds its options, and a grid takes id, column headings and rows.
Json block(const std::string& kind, Json args) { return Json::object({{"kind", kind}, {"args", std::move(args)}}); }

// Reducing fields to pairs lets one comparison cover their number, order, ids and labels.
std::vector<std::pair<std::string, std::string>> idsAndLabels(const std::vector<SurveyFieldSpec>& fields) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : fields) out.emplace_back(f.id, f.label);
    return out;
}

TEST(SurveyFields, GridOfTheFifthSection) {
    Json sections = Json::array();
    // Four empty sections push the grid to position five, which gives the prefix p05_. Sections
    // without any field count too.
    for (int k = 1; k <= 4; ++k) sections.push_back(section("s" + std::to_string(k), Json::array()));
    // A null cell is one to be filled in, a text cell is fixed. Row 1 has the text X, so only
    // column 2 becomes a field, p05_g_1_2 with the label "X · H2". Row 2 has no text at all and is
    // called "Zeile 2".
    sections.push_back(section("s5", Json::array({block(
        "grid", Json::array({"g", Json::array({"H1", "H2"}),
                             Json::array({Json::array({"X", nullptr}), Json::array({nullptr, nullptr})})}))})));
    const SurveyTemplate t = templateWith(sections);
    const auto fields = surveySectionFields(t, templateSections(t)[4]);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(idsAndLabels(fields), (std::vector<P>{{"p05_g_1_2", "X · H2"},
                                                    {"p05_g_2_1", "Zeile 2 · H1"},
                                                    {"p05_g_2_2", "Zeile 2 · H2"}}));
    for (const auto& f : fields) EXPECT_EQ(f.kind, "text");
}

TEST(SurveyFields, GridRowsLongerShorterAndOpenInTheMiddle) {
    // Three headings make the grid three columns wide. In row 1 the fourth and fifth cells lie
    // beyond that and are dropped; row 2 stops after its first cell, and the two missing ones
    // count as open.
    const Json grid = block("grid", Json::array({"t", Json::array({"A", "B", "C"}),
                                                 Json::array({Json::array({"R1", nullptr, "fest", nullptr, "zu viel"}),
                                                              Json::array({"R2"}),
                                                              Json::array({nullptr, "mitte", nullptr})})}));
    const SurveyTemplate t = templateWith(Json::array({section("a", Json::array({grid}))}));
    using P = std::pair<std::string, std::string>;
    // The row part of a label comes from text to the left of the cell. In row 3 the first cell has
    // none and falls back to "Zeile 3", while the third cell takes "mitte" from the column before
    // it.
    EXPECT_EQ(idsAndLabels(surveySectionFields(t, templateSections(t)[0])),
              (std::vector<P>{{"p01_t_1_2", "R1 · B"},
                              {"p01_t_2_2", "R2 · B"},
                              {"p01_t_2_3", "R2 · C"},
                              {"p01_t_3_1", "Zeile 3 · A"},
                              {"p01_t_3_3", "mitte · C"}}));
}

TEST(SurveyFields, BlockKindsInOrderWithTheirOptions) {
    const Json blocks = Json::array({
        block("fields_row", Json::array({Json::array({Json::array({"a", "A"}), Json::array({"b", "B"})})})),
        block("callout", Json::array({"Hinweis", "Text"})),
        block("box", Json::array({"c", "C"})),
        block("choice", Json::array({"d", "D", Json::array({"eins", "zwei"})})),
        block("choice", Json::array({"e", "E", Json::array()})),
        block("checks", Json::array({Json::array({Json::array({"f", "F"})})})),
        block("unbekannt", Json::array({"g", "G"})),
    });
    // Options are keyed by the full field id including the section number. The entry for p01_d
    // matches no field here, so its wrong type does no harm.
    const Json options = Json::object({{"p02_d", Json::object({{"required", true}})}, {"p01_d", "falsch"}});
    const SurveyTemplate t =
        templateWith(Json::array({section("leer", Json::array({block("callout", Json::array({"x", "y"}))})),
                                  section("b", blocks)}),
                     options);
    EXPECT_TRUE(surveySectionFields(t, templateSections(t)[0]).empty());
    const auto fields = surveySectionFields(t, templateSections(t)[1]);
    // Two fields come from the row and one each from the box, the two choices and the checks. The
    // callout and the unknown kind add nothing and cause no error.
    ASSERT_EQ(fields.size(), 6u);
    const std::vector<std::string> kinds{"text", "text", "multiline", "choice", "choice", "check"};
    for (std::size_t k = 0; k < fields.size(); ++k) EXPECT_EQ(fields[k].kind, kinds[k]) << fields[k].id;
    EXPECT_EQ(fields[0].id, "p02_a");
    EXPECT_EQ(fields[3].options, (std::vector<std::string>{"eins", "zwei"}));
    // A choice with an empty list stays a choice. Likewise, a field without an entry in the field
    // options gets an empty object, so callers can look up keys without a null check.
    EXPECT_TRUE(fields[4].options.empty());
    EXPECT_EQ(fields[3].fieldOptions, Json::object({{"required", true}}));
    EXPECT_EQ(fields[0].fieldOptions, Json::object());
}

TEST(SurveyFields, NumbersFollowTemplatePositionsUsageIncluded) {
    const SurveyTemplate t = survey_test::smallTemplate();
    const Json& sections = templateSections(t);
    EXPECT_EQ(surveySectionFields(t, sections[2])[0].id, "p03_flaeche");
    EXPECT_EQ(surveySectionFields(t, sections[1])[0].id, "p02_ignoriert");
    // The number is padded to two digits but not cut: 3 gives p03_ and 100 gives p100_.
    EXPECT_EQ(surveyFieldPrefix(3), "p03_");
    EXPECT_EQ(surveyFieldPrefix(100), "p100_");
    // The copy has the same content but is not an element of the template's own array. The
    // position is found by identity, so callers must pass a reference obtained from the sections
    // of the same template.
    const Json copy = sections[2];
    EXPECT_THROW(surveySectionFields(t, copy), std::invalid_argument);
}

TEST(SurveyTemplate, LoadedTwiceGivesTwoEqualObjects) {
    SurveyTemplate first = loadSurveyTemplate();
    const SurveyTemplate second = loadSurveyTemplate();
    EXPECT_EQ(first.data, second.data);
    // Changing the first object must leave the second alone, so loading may not hand out one
    // shared instance.
    first.data["version"] = "geändert";
    EXPECT_NE(templateVersion(first), templateVersion(second));
}

TEST(SurveyTemplate, MissingEntriesFailWhereRead) {
    // A template with missing entries can be constructed. The error appears when the entry is
    // read, and its sentence names that entry.
    const SurveyTemplate t{Json::object({{"sections", Json::array()}})};
    EXPECT_EQ(sentenceOf([&] { templateVersion(t); }), "Fragenkatalog ohne gültigen Eintrag \"version\".");
    EXPECT_EQ(sentenceOf([&] { templatePhotoMotifs(t); }), "Fragenkatalog ohne gültigen Eintrag \"photoMotifs\".");
    // Valid JSON is not enough when loading from text: the outermost value must be an object.
    EXPECT_EQ(sentenceOf([] { surveyTemplateFromText("[1]"); }), "Fragenkatalog ist kein JSON-Objekt.");
}

// The installed questionnaire meets what the program reads by name.
TEST(SurveyTemplate, InstalledQuestionnaireMeetsTheProgramsRequirements) {
    const SurveyTemplate t = loadSurveyTemplate();
    EXPECT_FALSE(templateVersion(t).empty());
    EXPECT_LE(templateVersion(t).size(), 40u);  // stored as catalogVersion
    const Json& sections = templateSections(t);
    std::set<std::string> sectionIds;
    std::set<std::string> fieldIds;
    int repeatable = 0;
    for (const Json& s : sections) {
        const std::string id = s["id"].get<std::string>();
        sectionIds.insert(id);
        EXPECT_TRUE(s["title"].is_string() && !s["title"].get<std::string>().empty()) << id;
        EXPECT_TRUE(s["intro"].is_string() && !s["intro"].get<std::string>().empty()) << id;
        // A section without this flag counts as not repeatable. Together with the count after the
        // loop, this demands exactly one repeatable section, and it must be the roof.
        if (s.value("repeatable", false)) {
            ++repeatable;
            EXPECT_EQ(id, "roof");
        }
        for (const SurveyFieldSpec& f : surveySectionFields(t, s)) {
            // Inserting fails for an id that is already there. The set spans all sections, so an
            // id must be unique in the whole questionnaire and not only within its section.
            EXPECT_TRUE(fieldIds.insert(f.id).second) << f.id;
            EXPECT_LE(f.id.size(), 100u);
            // A field for numbers must state both limits; one alone is not enough.
            if (textIs(jsonAt(f.fieldOptions, "input"), "number")) {
                EXPECT_TRUE(jsonAt(f.fieldOptions, "min").is_number() && jsonAt(f.fieldOptions, "max").is_number())
                    << f.id;
            }
        }
    }
    EXPECT_EQ(repeatable, 1);
    for (const char* id : {"usage", "roof", "media", "closing"}) EXPECT_EQ(sectionIds.count(id), 1u) << id;
    // The roof must stay at index 2 because its position gives its fields the prefix p03_, which
    // the id p03_flaeche below relies on.
    EXPECT_EQ(sections[2]["id"], "roof");
    for (const char* id : {"p01_projekt", "p01_adresse", "p01_kunde", "p03_flaeche"}) {
        EXPECT_EQ(fieldIds.count(id), 1u) << id;
    }
    // Options under an id that no field has are ignored when fields are built, so a misspelt key
    // would go unnoticed without this check.
    for (const auto& [id, options] : t.data["fieldOptions"].items()) EXPECT_EQ(fieldIds.count(id), 1u) << id;
    const std::set<std::string> statuses{"recorded", "open", "inaccessible", "notApplicable"};
    const std::set<std::string> sources{"measured", "document", "image", "customer", "observed", "unknown"};
    // Each key must be a known one, and the sizes compared below must be equal. Together this
    // proves that the keys match the two sets exactly, with none missing and none extra.
    for (const auto& [key, label] : t.data["statuses"].items()) EXPECT_EQ(statuses.count(key), 1u) << key;
    for (const auto& [key, label] : t.data["evidence"].items()) EXPECT_EQ(sources.count(key), 1u) << key;
    EXPECT_EQ(t.data["statuses"].size(), statuses.size());
    EXPECT_EQ(t.data["evidence"].size(), sources.size());
    std::set<std::string> motifIds;
    // A motif must belong to an existing section other than usage. Its id has to be unique among
    // the motifs only, as it is kept in a set apart from the field ids.
    for (const Json& m : templatePhotoMotifs(t)) {
        EXPECT_TRUE(motifIds.insert(m["id"].get<std::string>()).second);
        EXPECT_EQ(sectionIds.count(m["section"].get<std::string>()), 1u) << m["id"];
        EXPECT_NE(m["section"], "usage");
        EXPECT_TRUE(m["required"].is_boolean());
        EXPECT_FALSE(m["label"].get<std::string>().empty());
    }
    // Without this check an empty list would pass, because the loop below would have nothing to
    // look at.
    ASSERT_FALSE(t.data["references"].empty());
    for (const Json& r : t.data["references"]) {
        ASSERT_EQ(r.size(), 4u);
        for (const Json& text : r) EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty());
    }
}

}  // namespace
}  // namespace vantero
