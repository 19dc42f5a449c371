#pragma once
// PAN and OND files in PVsyst's text form, built line by line so a test can
// change one field, the indentation or the line ends.
#include <string>
#include <vector>

namespace vantero::samples {

struct DeviceLine {
    int level;
    std::string text;
};
using DeviceLines = std::vector<DeviceLine>;

inline std::string renderDeviceFile(const DeviceLines& lines, const std::string& indent = "  ",
                                    const std::string& lineEnd = "\r\n") {
    std::string text;
    for (const DeviceLine& line : lines) {
        for (int k = 0; k < line.level; ++k) text += indent;
        text += line.text;
        text += lineEnd;
    }
    return text;
}

// Sets the value of the first field named key (the whole line when value
// holds no "=" sign and key names a line).
inline DeviceLines withField(DeviceLines lines, const std::string& key, const std::string& value) {
    for (DeviceLine& line : lines) {
        if (line.text.rfind(key + "=", 0) == 0) {
            line.text = key + "=" + value;
            return lines;
        }
    }
    return lines;
}

inline DeviceLines withoutField(DeviceLines lines, const std::string& key) {
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->text.rfind(key + "=", 0) == 0) {
            lines.erase(it);
            break;
        }
    }
    return lines;
}

// A 400 Wp mono module with a complete one-diode parameter set.
inline DeviceLines panModuleLines() {
    return {
        {0, "PVObject_=pvModule"},
        {1, "Version=7.2"},
        {1, "Flags=$00900243"},
        {1, "PVObject_Commercial=pvCommercial"},
        {2, "Comment=www.sonnwerk.example"},
        {2, "Manufacturer=Sonnwerk"},
        {2, "Model=SW-400 M"},
        {2, "DataSource=Datenblatt 2026"},
        {2, "Width=1.038"},
        {2, "Height=1.754"},
        {1, "End of PVObject pvCommercial"},
        {1, "Technol=mtSiMono"},
        {1, "NCelS=72"},
        {1, "NCelP=1"},
        {1, "NDiode=3"},
        {1, "GRef=1000"},
        {1, "TRef=25.0"},
        {1, "PNom=400.0"},
        {1, "Isc=10.300"},
        {1, "Voc=49.50"},
        {1, "Imp=9.710"},
        {1, "Vmp=41.20"},
        {1, "muISC=5.15"},
        {1, "muVocSpec=-290.0"},
        {1, "RShunt=450"},
        {1, "Rp_0=2000"},
        {1, "Rp_Exp=5.50"},
        {1, "RSerie=0.250"},
        {1, "Gamma=0.980"},
        {1, "muGamma=-0.0004"},
        {1, "VMaxIEC=1500"},
        {1, "FuseMax=20"},
        {1, "VRevDiode=-0.70"},
        {0, "End of PVObject pvModule"},
    };
}

// A 10 kW three-phase inverter with two MPP trackers and two efficiency
// curves listed out of voltage order.
inline DeviceLines ondInverterLines() {
    return {
        {0, "PVObject_=pvGInverter"},
        {1, "Version=7.2"},
        {1, "PVObject_Commercial=pvCommercial"},
        {2, "Manufacturer=Wechselwerk"},
        {2, "Model=WW 10K"},
        {1, "End of PVObject pvCommercial"},
        {1, "Converter=TConverter"},
        {2, "PNomConv=10.000"},
        {2, "PMaxDC=15.000"},
        {2, "VAbsMax=1000"},
        {2, "VMppMin=200"},
        {2, "VMPPMax=800"},
        {2, "PSeuil=40.0"},
        {2, "MonoTri=Tri"},
        {2, "VNomEff=600.0,350.0,"},
        {2, "ProfilPIOV1=TCubicProfile"},
        {3, "NPtsEff=3"},
        {3, "Point_1=100.0,90.0"},
        {3, "Point_2=5000.0,4850.0"},
        {3, "Point_3=10200.0,9900.0"},
        {2, "End of TCubicProfile"},
        {2, "ProfilPIOV2=TCubicProfile"},
        {3, "NPtsEff=2"},
        {3, "Point_1=100.0,88.0"},
        {3, "Point_2=10200.0,9850.0"},
        {2, "End of TCubicProfile"},
        {1, "End of TConverter"},
        {1, "NbMPPT=2"},
        {1, "Night_Loss=1.5"},
        {0, "End of PVObject pvGInverter"},
    };
}

}  // namespace vantero::samples
