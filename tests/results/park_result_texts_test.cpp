#include <gtest/gtest.h>

#include <string>

#include "results/park_result_texts.hpp"

namespace vantero {
namespace {

TEST(ParkResultTexts, LossModelFollowsTheElectricalModelSwitch) {
    const std::string cell = describeParkLossModel(parseJson(R"({"system":{"electricalYield":{"enabled":true}}})"));
    EXPECT_EQ(cell.rfind("Elektrisches Modul-/Zellmodell mit tatsächlicher String- und MPPT-Zuordnung", 0), 0u);
    EXPECT_NE(cell.find("Die PV-Rechnung verwendet Stundenwetter, auch bei einer Viertelstunden-Energiebilanz."),
              std::string::npos);
    for (const char* project : {R"({"system":{"electricalYield":{"enabled":"true"}}})", R"({"system":{}})", "{}"}) {
        const std::string radial = describeParkLossModel(parseJson(project));
        EXPECT_EQ(radial.rfind("Radiales Stundenmodell: gleichmäßige Verteilung der zugeordneten Strings", 0), 0u)
            << project;
        EXPECT_NE(radial.find("Keine Lastfluss-, Blindleistungsregelungs-, Schutz- oder Herstellerfreigabe."),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace vantero
