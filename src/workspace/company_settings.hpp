#pragma once
// Storing the company profile the installer edited: the setting
// reportInstaller of the open store, then the controller's profile, which
// the next change writes into the open project and every new document
// carries.
#include "document/json.hpp"

namespace vantero {

class WorkspaceController;

inline constexpr const char* kReportInstallerSetting = "reportInstaller";

// Validates the profile (validateCompanyProfile); a refused profile throws
// its sentence and writes nothing. Otherwise stores the normalised profile
// as JSON text in reportInstaller, makes it the controller's profile and
// notifies listeners. The open project is not marked changed here.
// Returns the stored profile.
Json storeCompanyProfile(WorkspaceController& controller, const Json& profile);

}  // namespace vantero
