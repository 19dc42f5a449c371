#include "results/park_result_texts.hpp"

#include "design/electrical_selection.hpp"

namespace vantero {

std::string describeParkLossModel(const Json& project) {
    if (isElectricalYieldEnabled(project)) {
        return "Elektrisches Modul-/Zellmodell mit tatsächlicher String- und MPPT-Zuordnung, "
               "DC-Leitungswiderständen, Gerätekennlinien und separaten Wechselrichtergrenzen. Nachgelagertes "
               "radiales Parkmodell: AC-Leitungen mit 3·I²·R, Trafo mit konstantem Leerlaufverlust und "
               "quadratischem Lastverlust. Trafostationen bleiben ganzjährig eingeschaltet. Verlustschätzung vor "
               "Abregelung konservativ; keine Lastfluss-, Blindleistungsregelungs-, Schutz- oder "
               "Herstellerfreigabe. Die PV-Rechnung verwendet Stundenwetter, auch bei einer "
               "Viertelstunden-Energiebilanz.";
    }
    return "Radiales Stundenmodell: gleichmäßige Verteilung der zugeordneten Strings auf baugleiche Wechselrichter "
           "einer Gruppe; separate AC-Grenze je Gruppe. DC-Verlust als Eingabe, AC-Leitungen mit 3·I²·R, Trafo mit "
           "konstantem Leerlaufverlust und quadratischem Lastverlust. Trafostationen bleiben ganzjährig "
           "eingeschaltet. Begrenzungen erfolgen nachgelagert; die Verlustschätzung vor Abregelung ist konservativ. "
           "Keine Lastfluss-, Blindleistungsregelungs-, Schutz- oder Herstellerfreigabe.";
}

}  // namespace vantero
