/*
 * Checks how a catalogue article becomes the small module record the planner works with, and which
 * articles are refused. The refusals are compared by sentence: two are fixed here, the others must
 * be the very sentence validateCatalogArticle gives for the same article.
 */
#include "planner/module_spec.hpp"

#include <gtest/gtest.h>

#include "catalog/catalog_article.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

// Comparing the written text also catches an extra key or a changed number format.
TEST(ModuleSpec, TakesWidthHeightAndPowerAsStored) {
    EXPECT_EQ(writeJson(moduleSpecFromProduct(samples::moduleArticle())), R"({"w":1.134,"h":1.762,"wp":400})");
}

TEST(ModuleSpec, RefusesWhatIsNoUsableModule) {
    struct Case {
        const char* name;
        void (*change)(Json&);
        std::string sentence;  // empty: the article check's own sentence
    } cases[] = {
        {"an inverter", [](Json& a) { a = samples::inverterArticle(); }, "Moduldaten fehlen."},
        {"no electrical record", [](Json& a) { a.erase("electrical"); }, "Moduldaten fehlen."},
        {"too narrow", [](Json& a) { a["electrical"]["width"] = 0.05; }, ""},
        {"no power", [](Json& a) { a["electrical"].erase("wp"); }, ""},
        {"unknown category", [](Json& a) { a["category"] = "möbel"; }, ""},
    };
    for (const Case& c : cases) {
        Json article = samples::moduleArticle();
        c.change(article);
        const std::string expected = c.sentence.empty() ? sentenceOf([&] { validateCatalogArticle(article); }) : c.sentence;
        // Without this, an article that both checks accept would compare two empty sentences and
        // pass.
        ASSERT_NE(expected, "") << c.name;
        EXPECT_EQ(sentenceOf([&] { moduleSpecFromProduct(article); }), expected) << c.name;
    }
}

}  // namespace
}  // namespace vantero
