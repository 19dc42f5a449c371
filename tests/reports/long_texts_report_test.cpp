// Every report kind built from a project whose free texts all sit at their
// validator's limit: in words, as one word and as short lines. No text a
// project may hold stops a report, and none of it is lost on the pages.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>

#include "consumption/ggv_section.hpp"
#include "document/project_document.hpp"
#include "report_pages_fixture.hpp"
#include "reports/customer_report.hpp"
#include "workspace/reference_data.hpp"

namespace vantero {
namespace {

using namespace testing_support;

const ProjectDocumentService& service() {
    static const ProjectDocumentService s(loadReferenceData(assetsDirectory()), Json::object());
    return s;
}

// The sentence of the validation, empty when the project passes.
std::string refusal(const Json& project) {
    try {
        service().validateProjectDocument(project);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

enum class Shape { Words, OneWord, Lines };

std::string shaped(Shape shape, std::size_t length) {
    const std::string unit = shape == Shape::Words ? "Zeile Text " : shape == Shape::OneWord ? "W" : "Z\n";
    std::string out;
    while (out.size() < length) out += unit;
    out.resize(length);
    return out;
}

// Walks the project's texts: a text the validator limits (its sentence
// names the limit) is set to the shape at that limit when the validator
// takes it; every other text stays as it was.
std::size_t fillTexts(Json& project, Json& node, Shape shape) {
    static const std::regex limitSentence("Text mit höchstens ([0-9]+) Zeichen erforderlich\\.$");
    std::size_t filled = 0;
    if (node.is_object() || node.is_array()) {
        for (auto& child : node) filled += fillTexts(project, child, shape);
        return filled;
    }
    if (!node.is_string()) return 0;
    const Json before = node;
    node = std::string(200001, 'x');
    std::smatch match;
    const std::string sentence = refusal(project);
    node = before;
    if (!std::regex_search(sentence, match, limitSentence)) return 0;
    node = shaped(shape, std::stoul(match[1].str()));
    if (!refusal(project).empty()) {
        node = before;
        return 0;
    }
    return 1;
}

std::string lettersOf(const std::string& text) {
    std::string out;
    for (char ch : text)
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

struct Kind {
    const char* name;
    const char* fixture;
    bool compact;
    bool sample;
};

struct LongTextCase {
    Kind kind;
    Shape shape;
};

class LongTextReport : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(LongTextReport, BuildsWithEveryTextAtItsLimit) {
    const LongTextCase c = GetParam();
    Json result = loadResultFixture(c.kind.fixture);
    Json& project = result["project"];
    // The stored result keeps only the switch of its project's section.
    if (isPresent(project, "ggv")) project["ggv"] = defaultGgvSection(project);
    ASSERT_EQ(refusal(project), "");
    const std::size_t filled = fillTexts(project, project, c.shape);
    ASSERT_GT(filled, 5u);
    const std::string customer = project["meta"]["customerName"].get<std::string>();
    ASSERT_EQ(customer.size(), 500u);

    ReportContextOptions options;
    options.compact = c.kind.compact;
    options.demonstration = c.kind.sample;
    options.installer = project["installer"];
    ReportContext context = initReportContext(result, regularFontBytes(), boldFontBytes(), options);
    ReportBuild build(context, customerReportInfo(context));
    ASSERT_NO_THROW(addCustomerReportPages(build)) << c.kind.name;
    ASSERT_NO_THROW(savePdfDocument(build.document())) << c.kind.name;
    // The whole name reaches the pages, however many it takes: its lines
    // follow each other from page to page (compared by letters alone).
    std::string lines;
    for (const Page& page : build.document().pages())
        for (const PageItem& item : page.items)
            for (const std::string& line : item.lines) lines += line;
    EXPECT_TRUE(contains(lettersOf(lines), lettersOf(customer))) << c.kind.name;
}

std::vector<LongTextCase> longTextCases() {
    const Kind kinds[] = {{"Kurzbericht", "rooftop", true, false},
                          {"Ausfuehrlich", "rooftop", false, false},
                          {"Musterplanung", "rooftop", false, true},
                          {"Gebaeudeversorgung", "ggv", false, false}};
    std::vector<LongTextCase> out;
    for (const Kind& kind : kinds)
        for (Shape shape : {Shape::Words, Shape::OneWord, Shape::Lines}) out.push_back({kind, shape});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<LongTextCase>& info) {
    const char* shapes[] = {"Words", "OneWord", "Lines"};
    return std::string(info.param.kind.name) + "_" + shapes[static_cast<int>(info.param.shape)];
}

INSTANTIATE_TEST_SUITE_P(KindsAndShapes, LongTextReport, ::testing::ValuesIn(longTextCases()), caseName);

}  // namespace
}  // namespace vantero
