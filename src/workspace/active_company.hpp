#pragma once
// The installation's support folder and its active company. The company is
// kept in <support>/company.json, written with a default on first start;
// its id names the company data folder.
#include <filesystem>
#include <string>

#include "document/json.hpp"

namespace vantero {

inline constexpr const char* kCompanyFileName = "company.json";
inline constexpr const char* kDefaultCompanyId = "betrieb";
inline constexpr const char* kDefaultCompanyName = "Mein Solarbetrieb";

struct ActiveCompany {
    std::string id;
    std::string name;
    // Used while the setting reportInstaller is unset.
    Json defaultProfile;
};

// $VANTERO_DATA_DIR when set, else $XDG_DATA_HOME/Vantero, else
// ~/.local/share/Vantero. Nothing is created here.
std::filesystem::path defaultSupportFolder();

// The company profile of a company that has entered nothing yet.
Json defaultCompanyProfile(const std::string& companyName);

// Reads <support>/company.json ({id, name, optional profile}); writes the
// default company there when the file is missing. A damaged file or an
// unsafe id is refused with a German sentence and left as it is.
ActiveCompany loadActiveCompany(const std::filesystem::path& supportFolder);

}  // namespace vantero
