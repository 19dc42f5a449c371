/*
 * Gives three update functions bodies that consist only of VANTERO_PENDING with the function's own
 * name, ignoring any arguments.
 */
#include "document/pending.hpp"
#include "workspace/program_update.hpp"

namespace vantero {

Json verifyProgramUpdateProof(const std::string&, bool) { VANTERO_PENDING("verifyProgramUpdateProof"); }
void verifyProgramPackage(const Json&, const std::filesystem::path&) { VANTERO_PENDING("verifyProgramPackage"); }
Json checkOnlineForUpdate() { VANTERO_PENDING("checkOnlineForUpdate"); }

}  // namespace vantero
