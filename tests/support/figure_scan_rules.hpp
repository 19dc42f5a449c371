#pragma once
// The ways a figure or a line a person reads is unfinished, shared by the
// scans of the documents and of the screens: each rule finds the offending
// parts of one line. A new check is one more row of kRules.
#include <cctype>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "result_fixtures.hpp"

namespace vantero::figure_scan {

using Finder = std::vector<std::string> (*)(const std::string& line);

struct Rule {
    const char* name;  // a test name: letters and digits only
    const char* says;  // what a hit is, for the failure message
    Finder find;       // the offending parts of one line
};

inline std::vector<std::string> matchesOf(const std::string& line, const std::regex& pattern, int group = 0) {
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[group].str());
    return out;
}

// Units a figure stands before, longest first so "kWh" is not read as "kW".
inline const char* const kUnits =
    "kWh/kWp|kWh|MWh|kWp|Wp|kW|MW|kVA|MVA|kvar|Mvar|kV|V|kA|mA|A|mm²|m²|mm|cm|km|m|mΩ|Ω|%|€|ct/kWh|ct|°C|°|"
    "pu|Hz|h|Jahre|t|kg|W/m²|W";

// "43.00 kW", "0.01 Ω", "1000.0 kVA": a point that is no German thousands
// grouping ("1.000 kWh", "12.345,6 €").
inline std::vector<std::string> decimalPointsBeforeUnit(const std::string& line) {
    static const std::regex figure(std::string("(?:^|[^0-9A-Za-z.,])([0-9][0-9.,]*[0-9]|[0-9]) ?(?:") + kUnits +
                                   ")(?![A-Za-z0-9])");
    static const std::regex grouping("[1-9][0-9]{0,2}(\\.[0-9]{3})+(,[0-9]+)?");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), figure); it != std::sregex_iterator(); ++it) {
        const std::string number = (*it)[1].str();
        if (number.find('.') != std::string::npos && !std::regex_match(number, grouping)) out.push_back(it->str());
    }
    return out;
}

// "0.00e+0 kWh", "1e-07".
inline std::vector<std::string> exponents(const std::string& line) {
    static const std::regex pattern("(?:^|[^0-9A-Za-z])[0-9]+(?:[.,][0-9]+)?[eE][+-]?[0-9]+(?![0-9A-Za-z])");
    return matchesOf(line, pattern);
}

// "0,2629355966406255": five or more decimals, coordinates ("51,12345° N",
// "Breite 51,123456", "WGS84 51,123456 / 7,123456") aside.
inline std::vector<std::string> longDecimals(const std::string& line) {
    static const std::regex pattern("([0-9]+[.,][0-9]{5,})(?![0-9])");
    static const std::regex coordinateBefore(
        "(Breite|Länge|Koordinate|lat|lon|Lat|Lon|GPS)[^0-9]{0,12}$|WGS84[^A-Za-z]{0,20}$");
    static const std::regex coordinateAfter("^ ?(?:°)? ?[NOSWE](?![A-Za-z])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), pattern); it != std::sregex_iterator(); ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        const std::string before = line.substr(at >= 24 ? at - 24 : 0, at >= 24 ? 24 : at);
        const std::string after = line.substr(at + static_cast<std::size_t>(it->length()));
        if (std::regex_search(before, coordinateBefore) || std::regex_search(after, coordinateAfter)) continue;
        out.push_back(it->str());
    }
    return out;
}

// "4.0 ×", "2,0 Stück", "48,00 Module": a count written as a real; "5.000
// Module" is grouped.
inline std::vector<std::string> realCounts(const std::string& line) {
    static const std::regex pattern(
        "(?:^|[^0-9.,])[0-9]+(?:,0+|\\.0{1,2}|\\.0{4,}) ?(?:×|x(?![A-Za-z])|Stück|Stk|Module|Strings|Wechselrichter|"
        "Einheiten|Positionen|Tische|Intervalle|Stationen|Gruppen|Teilnehmer)(?![A-Za-z])");
    return matchesOf(line, pattern);
}

// "-10°", "Δ -0,040 m", "(-2.032,4 kWh)": the hyphen of a machine file
// before a figure where a person reads the minus sign "−". A hyphen inside a
// word or a number ("2027-017", "SUN2000-10", "E-3") is none.
inline std::vector<std::string> hyphenMinusFigures(const std::string& line) {
    static const std::regex pattern("(?:^|[ (/=:;\\[])(-[0-9][0-9.,]*)");
    return matchesOf(line, pattern, 1);
}

// "EPS-Anschluss", "ohne EPS": the English abbreviation where the backup
// texts say "Ersatzstrom". Designations of the drawings ("F-EPS", "UV-EPS",
// "Q-EPS") name a device and stay; "EPSG:3857" is a reference system.
inline std::vector<std::string> backupAbbreviations(const std::string& line) {
    static const std::regex pattern("(?:^|[^A-Za-z0-9-])EPS(?![A-Za-z0-9])");
    return matchesOf(line, pattern);
}

// "2026-12-19", "2026-12-19T12:55:42.860Z": a date or time for machines.
// Addresses and file names ("…/2026-10-17/…", "bericht-2026-12-19.pdf") aside.
inline std::vector<std::string> machineDateTimes(const std::string& line) {
    static const std::regex pattern(
        "(?:^|[^0-9A-Za-z/_.-])([12][0-9]{3}-[01][0-9]-[0-3][0-9](?:[T ][0-2][0-9]:[0-5][0-9](?::[0-5][0-9](?:\\.[0-9]+)?)?"
        "(?:Z|[+-][0-2][0-9]:?[0-5][0-9])?)?)(?![0-9A-Za-z/_.-])");
    return matchesOf(line, pattern, 1);
}

// "Mein Solarbetrieb ·", "· 32839 Steinheim", "Netzsystem:", "TAB / Stand: ·":
// a separator or label with nothing on one side of it.
inline std::vector<std::string> danglingSeparators(const std::string& line) {
    // A colon ends a label of up to three words; a longer line ending in one
    // leads in to what follows ("Quellen, geprüft am 01.10.2026 (anklickbar):").
    static const std::regex pattern(
        "^\\s*(?:·|—)(?:\\s.*|$)|.*\\s(?:·|—)\\s*$|^\\s*(?:\\S+\\s+){0,2}\\S+:\\s*$|.*:\\s+·.*|.*·\\s+·.*");
    // Running text wrapped after a separator ends a line of 80 and more characters.
    static const std::regex wrapped(".{80,}\\s(?:·|—)\\s*");
    std::vector<std::string> out;
    if (std::regex_match(line, pattern) && !std::regex_match(line, wrapped)) out.push_back(line);
    return out;
}

// Keys and ids of the stored document where a name belongs: "ac3 · cu",
// the typed arrow "->" where the sign "→" belongs ("Erzeugung -> H1"),
// "B-NA1.trip -> Q-INT1.trip · trip", "measurement", "Bereich: media",
// "elektro · Zähler", "grid bezeichnet".
inline std::vector<std::string> rawKeys(const std::string& line) {
    static const std::regex pattern(
        "->|(?:^|[^A-Za-z0-9])(?:ac1|ac3|dc) · (?:cu|al)(?![A-Za-z])|[A-Z][-A-Z0-9]*\\.(?:trip|measure|control|aux|in|out)"
        "(?![A-Za-z])|(?:^|[^A-Za-z])(?:measurement|trip|control|aux)(?:$|[^A-Za-z])|Bereich: "
        "(?:objekt|roof|elektro|speicher|media|closing)(?![A-Za-z])|^(?:objekt|roof|elektro|speicher|media|closing) ·|"
        "(?:^|[^A-Za-z])(?:grid|feedIn|selfUse) bezeichnet");
    return matchesOf(line, pattern);
}

// A word shaped like a document key: camelCase ("annualKwh") or snake_case
// ("feed_in").
inline bool isKeyShaped(const std::string& word) {
    if (word.empty() || !std::islower(static_cast<unsigned char>(word[0]))) return false;
    for (char c : word) {
        if (c == '_' || std::isupper(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

inline void collectKeyShapedKeys(const Json& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (isKeyShaped(key)) keys.insert(key);
            collectKeyShapedKeys(child, keys);
        }
    } else if (value.is_array()) {
        for (const Json& child : value) collectKeyShapedKeys(child, keys);
    }
}

// The camelCase and snake_case keys of the project documents the scans read
// (the projects of the result fixtures).
inline const std::set<std::string>& documentKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> out;
        for (const char* name : {"rooftop", "ground-park-market", "ggv", "balcony"})
            collectKeyShapedKeys(testing_support::loadResultFixture(name)["project"], out);
        return out;
    }();
    return keys;
}

// "consumption.annualKwh", "Auswahl manualTariffEnabled ungültig.": a key of
// the document where its label belongs.
inline std::vector<std::string> documentKeyWords(const std::string& line) {
    static const std::regex word("[A-Za-z_][A-Za-z0-9_]*");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it) {
        const std::string w = it->str();
        if (isKeyShaped(w) && documentKeys().count(w) != 0) out.push_back(w);
    }
    return out;
}

// "BDEW-Lastprofile über demandlib": a software library, which no customer
// reads for; the licence page of the program names them.
inline std::vector<std::string> libraryNames(const std::string& line) {
    static const std::regex pattern(
        "(?:^|[^A-Za-z0-9])(demandlib|pvlib|windpowerlib|feedinlib|oemof|pandas|numpy|scipy|nlohmann|libcurl|"
        "librsvg|cairo|pango|harfbuzz|fontconfig|sqlite|SQLite|libsodium|Qt ?6|GoogleTest)(?![A-Za-z0-9])");
    return matchesOf(line, pattern, 1);
}

// "Intervalle: 35040", "Summe 12345 kWh": a figure of four or more digits
// without its "." grouping. Years ("2027", "EEG 2023"), postcodes before
// their place ("32839 Steinheim"), norms ("VDE-AR-N 4100 und 4105", "DIN EN
// 62446"), type designations ("KS 1000"),
// numbers inside names, ids and addresses ("2027-017", "SUN2000", "P-4711",
// "…/2026/…") and decimals after the comma are none.
inline std::vector<std::string> ungroupedFigures(const std::string& line) {
    static const std::regex figure("(?:^|[^0-9A-Za-z.,/_#§+-])([0-9]{4,})(?![0-9A-Za-z_/-]|[.,][0-9])");
    static const std::regex year("(?:19|20)[0-9]{2}");
    // A place of one to three words that ends the line or its part.
    static const std::regex placeAfter("^ [A-ZÄÖÜ][^ ·,;:]*(?: (?:am|an|der|im|in|ob|bei|vor|[A-ZÄÖÜ(][^ ·,;:]*)){0,3} ?(?:$|[·,;/])");
    static const std::regex normBefore(
        "(?:VDE|DIN|EN|IEC|ISO|AR-N|TAR|TR|Nr\\.|Nummer|Artikel|Art\\.|PLZ)[ :]*(?:[0-9]+ (?:und|bis|/|,) ?)?$");
    // A type designation: "KS 1000", "ACB 1000 A".
    static const std::regex typeBefore("(?:^|[ (])[A-Z]{2,}[0-9]* $");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), figure); it != std::sregex_iterator(); ++it) {
        const std::string digits = (*it)[1].str();
        const auto at = static_cast<std::size_t>(it->position(1));
        const std::string before = line.substr(at >= 16 ? at - 16 : 0, at >= 16 ? 16 : at);
        const std::string after = line.substr(at + digits.size());
        if (std::regex_match(digits, year)) continue;
        if (digits.size() == 5 && std::regex_search(after, placeAfter)) continue;
        if (std::regex_search(before, normBefore) || std::regex_search(before, typeBefore)) continue;
        out.push_back(digits);
    }
    return out;
}

inline const Rule kRules[] = {
    {"DecimalPointBeforeUnit", "Dezimalpunkt vor einer Einheit", decimalPointsBeforeUnit},
    {"Exponent", "Exponentschreibweise", exponents},
    {"FiveOrMoreDecimals", "fünf oder mehr Dezimalen", longDecimals},
    {"CountAsReal", "Anzahl als Kommazahl", realCounts},
    {"MachineDateTime", "Datum oder Zeit in Maschinenform", machineDateTimes},
    {"DanglingSeparator", "Trennzeichen oder Bezeichnung ohne Inhalt", danglingSeparators},
    {"RawKey", "interner Schlüssel statt Bezeichnung", rawKeys},
    {"DocumentKey", "Schlüssel des Projektdokuments statt Bezeichnung", documentKeyWords},
    {"HyphenMinusBeforeFigure", "Bindestrich statt Minuszeichen vor einer Zahl", hyphenMinusFigures},
    {"BackupAbbreviation", "EPS statt Ersatzstrom", backupAbbreviations},
};

// The rules of document text only: a screen lists the program's libraries
// on its licence page, and its number fields are scanned on their own.
inline const Rule kDocumentRules[] = {
    {"LibraryName", "Name einer Softwarebibliothek", libraryNames},
    {"UngroupedFigure", "vierstellige Zahl ohne Tausenderpunkt", ungroupedFigures},
};

// gtest names the rule instead of dumping its bytes.
inline void PrintTo(const Rule& rule, std::ostream* out) { *out << rule.name; }

}  // namespace vantero::figure_scan
