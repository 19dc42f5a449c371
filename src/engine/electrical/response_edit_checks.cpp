#include "engine/electrical/response_edit_checks.hpp"

#include <exception>

#include "document/error_sentence.hpp"
#include "document/planner_validation.hpp"
#include "document/schema_version.hpp"
#include "engine/electrical/pv_response_settings.hpp"

namespace vantero {

namespace {

template <typename Check>
std::string refusalOf(Check&& check) {
    try {
        check();
        return {};
    } catch (const std::exception& error) {
        return errorSentence(error);
    }
}

}  // namespace

std::string pvResponseEditRefusal(const Json& block) {
    // The block alone decides; markProjectChanged raises the format version
    // that a version 2 block or an own surface block needs.
    static const Json newestFormat = Json{{"schemaVersion", kLatestSchemaVersion}};
    return refusalOf([&] { validatePvResponseBlock(newestFormat, block, false); });
}

std::string bifacialEditRefusal(const Json& bifacial) {
    return refusalOf([&] { validateBifacialSettings(bifacial, false); });
}

}  // namespace vantero
