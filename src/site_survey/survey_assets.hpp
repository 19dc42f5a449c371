#pragma once
// The survey module's installed files (<assets>/site_survey/...), read once
// and then kept, as the toolkit's asset bundle does.
#include <string>
#include <string_view>

namespace vantero {

// The bytes of <assets>/site_survey/<name>. A missing or unreadable file
// throws a FormatError naming it; a failed read is not kept.
const std::string& surveyAssetBytes(std::string_view name);

}  // namespace vantero
