// Every refusal of the document rules names its field by the German label:
// each fixture project is broken one value at a time (a wrong kind, a
// value far out of range, a text far too long), and no sentence the
// validation gives may hold a key of the document as a word.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "consumption/operating_rules.hpp"
#include "design/electrician_plan_defaults.hpp"
#include "document/project_document.hpp"
#include "exports/handoff_section.hpp"
#include "results/analysis_workspace.hpp"
#include "support/calculated_park.hpp"
#include "support/fixture_directory.hpp"
#include "support/park_fixtures.hpp"
#include "support/rooftop_sheet_projects.hpp"
#include "workspace/reference_data.hpp"

using namespace vantero;

namespace {

const ProjectDocumentService& labelService() {
    static const ProjectDocumentService s(
        loadReferenceData(assetsDirectory()),
        parseJson(R"({"name":"Solar Nord GmbH","contact":"","phone":"","email":"","web":"","street":"",
                      "city":"","logo":""})"));
    return s;
}

Json readFixtureFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return parseJson(text.str());
}

// part laid over base: objects entry by entry, anything else replaced.
void overlay(Json& base, const Json& part) {
    if (!base.is_object() || !part.is_object()) {
        base = part;
        return;
    }
    for (const auto& [key, value] : part.items()) overlay(base[key], value);
}

struct FixtureProject {
    std::string name;
    Json project;
};

std::vector<FixtureProject> fixtureProjects() {
    const Json& reference = labelService().referenceData();
    std::vector<FixtureProject> out;
    out.push_back({"example", labelService().openProjectDocument(reference["exampleProject"])});
    const Json field = park_fixtures::adoptedGroundField(reference["exampleProject"]);
    out.push_back(
        {"reviewed park", park_fixtures::reviewedGroundPark(park_fixtures::calculableGroundPark(field), field)});
    out.push_back({"calculated park", park_fixtures::calculatedFullFeedInPark(reference)["project"]});
    Json shared = reference["exampleProject"];
    shared["ggv"] = rooftop_sheet_projects::ggvSection(4);
    out.push_back({"shared supply", shared});
    // The example with the optional sections a planning gathers, each as a
    // new project starts it.
    Json sections = reference["exampleProject"];
    sections["schemaVersion"] = 29;
    sections["handoff"] = defaultHandoffSection();
    sections["electricalDesign"] = defaultElectricalDesign();
    sections["electricalDesign"]["enabled"] = true;
    sections["analysisWorkspace"] = defaultAnalysisWorkspace();
    sections["planningWorkflow"] = defaultPlanningWorkflow();
    sections["variant"] = Json{{"id", "v1"}, {"groupId", "g1"}, {"name", "Variante A"}};
    sections["consumption"]["operatingRules"] = defaultOperatingRules();
    out.push_back({"sections", sections});
    // Result fixtures whose project stands on its own.
    for (const char* file : {"rooftop.json", "balcony.json"}) {
        const Json fixture = readFixtureFile(testing_support::fixtureDirectory("results") / file);
        Json project = reference["exampleProject"];
        overlay(project, fixture["project"]);
        out.push_back({file, project});
    }
    return out;
}

void collectKeys(const Json& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            keys.insert(key);
            collectKeys(item, keys);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) collectKeys(item, keys);
    }
}

// The document keys standing as whole words in sentence.
std::vector<std::string> keysIn(const std::string& sentence, const std::set<std::string>& keys) {
    std::vector<std::string> found;
    std::size_t i = 0;
    const auto wordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    };
    while (i < sentence.size()) {
        if (!wordChar(sentence[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < sentence.size() && wordChar(sentence[end])) ++end;
        const std::string word = sentence.substr(i, end - i);
        if (keys.count(word)) found.push_back(word);
        i = end;
    }
    return found;
}

// The broken forms of one value: another kind, and a value out of every
// range its rule may have.
std::vector<std::pair<const char*, Json>> brokenForms(const Json& value) {
    std::vector<std::pair<const char*, Json>> forms;
    if (value.is_number()) {
        forms.push_back({"text for a number", Json("x")});
        forms.push_back({"far above", Json(1e15)});
        forms.push_back({"far below", Json(-1e15)});
        forms.push_back({"a fraction", Json(0.5)});
    } else if (value.is_string()) {
        forms.push_back({"number for a text", Json(42)});
        forms.push_back({"overlong text", Json(std::string(100001, 'x'))});
        forms.push_back({"empty text", Json("")});
    } else if (value.is_boolean()) {
        forms.push_back({"text for a switch", Json("x")});
    } else if (value.is_null()) {
        forms.push_back({"number for nothing", Json(-7)});
        forms.push_back({"text for nothing", Json("x")});
    } else {
        forms.push_back({"number for a section", Json(3)});
    }
    return forms;
}

struct Refusal {
    std::string path;
    std::string form;
    std::string sentence;
};

std::string sentenceOfValidation(const Json& project) {
    try {
        labelService().validateProjectDocument(project, false);
    } catch (const FormatError& e) {
        return e.what();
    } catch (const DocumentShapeError& e) {
        return e.what();
    } catch (const std::exception&) {
        return "";
    }
    return "";
}

// Walks every value of root (the first few items of a long list), breaks
// it in place in each of its broken forms and keeps what the validation says.
void breakEachValue(Json& root, Json& value, const std::string& path, std::vector<Refusal>& out) {
    const Json kept = value;
    if (!path.empty()) {
        for (auto& [form, broken] : brokenForms(kept)) {
            value = broken;
            const std::string sentence = sentenceOfValidation(root);
            if (!sentence.empty()) out.push_back({path, form, sentence});
            value = kept;
        }
    }
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            breakEachValue(root, item, path.empty() ? key : path + "." + key, out);
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size() && i < 2; ++i) {
            breakEachValue(root, value[i], path + "." + std::to_string(i), out);
        }
    }
}

}  // namespace

TEST(RefusalLabels, NoRefusalOfABrokenValueNamesADocumentKey) {
    std::vector<FixtureProject> fixtures = fixtureProjects();
    for (FixtureProject& fixture : fixtures) {
        // Fixtures built for the engines may stand on an older format
        // number or leave out what opening a file fills in.
        if (!sentenceOfValidation(fixture.project).empty()) {
            fixture.project["schemaVersion"] = 29;
            fixture.project = labelService().openProjectDocument(fixture.project);
        }
        ASSERT_EQ(sentenceOfValidation(fixture.project), "") << fixture.name;
    }
    // The keys of every fixture: a sentence of one project must not name a
    // key that only another one holds.
    std::set<std::string> all;
    for (const FixtureProject& fixture : fixtures) collectKeys(fixture.project, all);
    std::set<std::string> keys;
    // Keys that are German words as well ("in", the rated current of a
    // cable) stand in sentences as words.
    for (const std::string& key : all) {
        if (key.size() >= 2 && key != "in") keys.insert(key);
    }
    for (FixtureProject& fixture : fixtures) {
        std::vector<Refusal> refusals;
        Json project = fixture.project;
        breakEachValue(project, project, "", refusals);
        EXPECT_FALSE(refusals.empty()) << fixture.name;
        for (const Refusal& r : refusals) {
            const auto found = keysIn(r.sentence, keys);
            EXPECT_TRUE(found.empty()) << fixture.name << " · " << r.path << " (" << r.form << "): " << r.sentence;
        }
    }
}
