/*
 * Checks the group and name of a project variant by comparing the sentence that
 * validateVariantInfo fails with, or an empty string for valid input.
 */
#include <string>

#include <gtest/gtest.h>

#include "document/variant_info.hpp"
#include "support/catalog_samples.hpp"

namespace vantero {
namespace {

using samples::sentenceOf;

TEST(VariantInfo, Rules) {
    // 120 characters pass and 121 fail. A group that is a number gets another sentence than a
    // missing one, and text made of blanks counts as empty.
    const struct {
        Json variant;
        const char* sentence;
    } cases[] = {
        {{{"groupId", "g-1"}, {"name", "Variante Süd"}}, ""},
        {{{"groupId", "g-1"}, {"name", std::string(120, 'n')}}, ""},
        {{{"groupId", "g-1"}, {"name", std::string(121, 'n')}},
         "Variantenname: Text mit höchstens 120 Zeichen erforderlich."},
        {{{"groupId", 7}, {"name", "A"}}, "Variantengruppe: Text erforderlich."},
        {{{"name", "A"}}, "Variantengruppe: Text mit höchstens 120 Zeichen erforderlich."},
        {{{"groupId", "   "}, {"name", "A"}}, "Variantenname und Gruppe erforderlich."},
        {{{"groupId", "g"}, {"name", ""}}, "Variantenname und Gruppe erforderlich."},
        {Json::array(), "Variantenangaben ungültig."},
        {Json(), "Variantenangaben ungültig."},
    };
    for (const auto& c : cases) {
        // The variant is written out as JSON on failure, since the rows have no names.
        EXPECT_EQ(sentenceOf([&] { validateVariantInfo(c.variant); }), c.sentence) << writeJson(c.variant);
    }
}

}  // namespace
}  // namespace vantero
