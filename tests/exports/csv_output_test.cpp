// The material list and cable list CSV files: framing, quoting, the
// formula guard, profiles and unit names, and the cable rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/electrician_plan_defaults.hpp"
#include "export_fixtures.hpp"
#include "exports/csv_output.hpp"
#include "exports/csv_profile.hpp"
#include "support/format_failure.hpp"

namespace vantero {
namespace {

using testing_support::sentenceOf;
using Rows = std::vector<std::string>;

// The UTF-8 mark is three bytes long, which is why linesOf compares the first three bytes and
// starts splitting at offset 3.
const std::string kBom = "\xEF\xBB\xBF";

// The lines of a CSV text after its byte order mark; fails unless the text
// has the mark and ends every line with CR LF.
Rows linesOf(const std::string& csv) {
    EXPECT_EQ(csv.substr(0, 3), kBom);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    Rows rows;
    // Splits at each CR LF, also at one inside a quoted cell. The final CR LF leaves start exactly
    // at csv.size(), so the loop ends there and adds no empty row after the last line.
    std::size_t start = 3;
    while (start < csv.size()) {
        const std::size_t end = csv.find("\r\n", start);
        rows.push_back(csv.substr(start, end - start));
        start = end + 2;
    }
    return rows;
}

// The cells of one line, quotes kept.
Rows cellsOf(const std::string& line) {
    Rows cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        // A doubled quote flips the flag twice and so leaves it as it was: in "Kabel 4"" lang" the
        // cell is still open after the two quotes, and a semicolon behind them would count as
        // text.
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    // The last cell has no semicolon behind it, so it is added here. A line with 20 separators
    // gives 21 cells, and an empty line gives one empty cell.
    cells.push_back(cell);
    return cells;
}

// Starts from the default profile so that whatever the arguments leave out stays valid. A null
// units value keeps the default unit map, while an empty object would replace it with an empty
// one.
Json profileWith(const Json& columns, const Json& headers = Json::object(), const Json& units = Json()) {
    Json profile = defaultCsvProfile();
    profile["preset"] = "custom";
    profile["columns"] = columns;
    profile["headers"] = headers;
    if (!units.is_null()) profile["unitMap"] = units;
    return profile;
}

// Exports one column at a time, so that rows[1] is nothing but the cell under test for the first
// item. The list is built anew for each case, so no value carries over to the next.
TEST(MaterialListCsv, CellsByCase) {
    struct Case {
        const char* name;
        const char* column;
        Json value;  // set at the first item's column key (null leaves it)
        const char* cell;
    };
    // Expected cells include their quotes. Text that starts with a formula sign gets an apostrophe
    // inside the quotes, even when blanks come first; numbers are written with a comma and without
    // a needless fraction, so 12.0 becomes 12 and 12.5 becomes 12,5. The last three cases set no
    // value and read what the fixture already holds.
    const Case cases[] = {
        {"whole real quantity as a whole number", "quantity", 12.0, R"("12")"},
        {"fractional quantity with a comma", "quantity", 12.5, R"("12,5")"},
        {"decimal comma", "quantity", 1.25, R"("1,25")"},
        {"integer quantity", "quantity", 3, R"("3")"},
        {"equals sign", "manufacturer", "=X", R"("'=X")"},
        {"blanks and a minus sign", "manufacturer", "  -1", R"("'  -1")"},
        {"plus and at sign", "name", "+A", R"("'+A")"},
        {"at sign", "name", "@A", R"("'@A")"},
        {"sign inside stays", "name", "A=B", R"("A=B")"},
        {"quote doubled", "notes", "Kabel 4\" lang", R"("Kabel 4"" lang")"},
        {"category label, not the code", "category", nullptr, R"("PV-Module")"},
        {"planning source", "source", nullptr, R"("Planung")"},
        {"defined quantity", "quantityOpen", nullptr, R"("nein")"},
    };
    for (const Case& c : cases) {
        Json list = export_fixtures::materialList();
        if (!c.value.is_null()) list["items"][0][c.column] = c.value;
        // The fingerprint has to follow the edited item, because it is computed from the list and
        // would otherwise belong to the old content.
        export_fixtures::reseal(list);
        const Json profile = profileWith(Json::array({c.column}));
        const Rows rows = linesOf(writeMaterialListCsv(list, &profile));
        // One header line and two items make three rows. ASSERT stops the test here, before
        // rows[1] is read from a list that may be too short.
        ASSERT_EQ(rows.size(), 3u) << c.name;
        EXPECT_EQ(rows[1], c.cell) << c.name;
    }
}

TEST(MaterialListCsv, CompleteProfileAndOpenQuantity) {
    // Called without a profile, the writer uses the complete one with its 21 columns.
    const Rows rows = linesOf(writeMaterialListCsv(export_fixtures::materialList()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              R"("Formatversion";"Datenfingerabdruck";"Exportiert am";"Projekt-ID";"Projektnummer";"Kunde";"Straße";)"
              R"("Ort";"Variante-ID";"Variantengruppe";"Variante";"Positions-ID";"Herkunft";"Kategorie";"Hersteller";)"
              R"("Artikel";"Artikelnummer";"Menge";"Einheit";"Menge offen";"Hinweis")");
    // rows[2] is the manual item with the open quantity. The indices below follow the header order
    // checked above, so moving a column means changing them too.
    const Rows open = cellsOf(rows[2]);
    ASSERT_EQ(open.size(), 21u);
    EXPECT_EQ(open[0], R"("1")");
    EXPECT_EQ(open[2], R"("2025-03-02T08:30:00.123Z")");
    EXPECT_EQ(open[5], R"("Familie Berg")");
    EXPECT_EQ(open[12], R"("Manuell")");
    // A null quantity becomes an empty quoted cell, not a zero; the cell two places on says "ja"
    // to mark it as open.
    EXPECT_EQ(open[17], R"("")");
    EXPECT_EQ(open[18], R"("m")");
    EXPECT_EQ(open[19], R"("ja")");
    EXPECT_EQ(open[20], R"("Länge vor Ort messen")");
}

TEST(MaterialListCsv, PresetHeadersAndUnits) {
    Json compact = defaultCsvProfile();
    compact["preset"] = "compact";
    compact["columns"] = csvPresetColumns("compact");
    // This replaces the whole default map. The lookup respects case: "Stück" becomes "ST" for the
    // first item, while the "stück" set on the second one below is written unchanged.
    compact["unitMap"] = Json::object({{"Stück", "ST"}});
    Json list = export_fixtures::materialList();
    list["items"][1]["unit"] = "stück";
    export_fixtures::reseal(list);
    const Rows rows = linesOf(writeMaterialListCsv(list, &compact));
    EXPECT_EQ(rows, (Rows{R"("Artikelnummer";"Artikel";"Menge";"Einheit")", R"("SW-430";"SW 430 Glas-Glas";"20";"ST")",
                          R"("";"Kabelkanal";"";"stück")"}));

    // An own header replaces the default and takes the guard too; headers
    // of unselected columns stay without effect.
    const Json named =
        profileWith(Json::array({"name", "unit"}), Json::object({{"name", "@Artikel"}, {"notes", "Bemerkung"}}));
    EXPECT_EQ(linesOf(writeMaterialListCsv(list, &named))[0], R"("'@Artikel";"Einheit")");
}

TEST(MaterialListCsv, SinglePositionIsFramedAndTheProfileIsNotChanged) {
    Json list = export_fixtures::materialList();
    list["items"].erase(1);
    // The erased item was the manual one with the open quantity, so the summary drops from 2/1/1/1
    // to 1/1/0/0 to agree with the items that are left.
    list["summary"] = Json::object({{"positions", 1}, {"automaticPositions", 1}, {"manualPositions", 0},
                                    {"openQuantities", 0}});
    export_fixtures::reseal(list);
    const Json profile = profileWith(Json::array({"positionId"}));
    const Json before = profile;
    const std::string csv = writeMaterialListCsv(list, &profile);
    // Compares the whole text rather than split lines, which pins the mark, the header and the
    // line ends of a one-column file byte by byte.
    EXPECT_EQ(csv, kBom + "\"Positions-ID\"\r\n\"module\"\r\n");
    EXPECT_EQ(profile, before);
}

TEST(MaterialListCsv, RefusesBrokenListsAndProfiles) {
    Json list = export_fixtures::materialList();
    list["format"] = "other";
    // The list is not resealed here: the sentence about the format is expected although the
    // fingerprint dates from before the change.
    EXPECT_EQ(sentenceOf([&] { writeMaterialListCsv(list); }), "Stücklistenformat wird nicht unterstützt.");
    const Json doubled = profileWith(Json::array({"name", "name"}));
    EXPECT_EQ(sentenceOf([&] { writeMaterialListCsv(export_fixtures::materialList(), &doubled); }),
              "CSV-Spalte unbekannt oder doppelt.");
}

// A DC cable of 100 m at 10 Ω/km and 20 °C carrying 2.5 A at 400 V:
// R = 1 Ω, ΔU = 2 × 2.5 A × 1 Ω = 5 V = 1.25 %, P = 2 × 2.5² × 1 = 12.5 W.
Json measuredCable() {
    // Fields not set here keep the values of a new record, which is where the expected "cu" and
    // "6,0" come from. The circuit has to be set, since a new record is "ac3" and the factor 2 in
    // the sums above belongs to DC.
    Json cable = newCableRecord("k1");
    cable["name"] = "Zuleitung UV";
    cable["from"] = "HAK";
    cable["to"] = "UV1";
    cable["circuit"] = "dc";
    cable["length"] = 100.0;
    cable["r20OhmKm"] = 10.0;
    cable["temperature"] = 20.0;
    cable["current"] = 2.5;
    cable["voltage"] = 400.0;
    return cable;
}

// Switches the plan on, because the writer refuses a plan whose enabled flag is false.
Json planWithCables(const Json& cables) {
    Json design = defaultElectricalDesign();
    design["enabled"] = true;
    design["cables"] = cables;
    return Json::object({{"electricalDesign", design}});
}

TEST(CableListCsv, RowsByCase) {
    Json unevaluated = newCableRecord("k2");
    unevaluated["name"] = "-Reserve";
    // Gets a laying segment but neither current nor voltage, so the evaluation of its segments
    // cannot finish.
    Json segmented = newCableRecord("k3");
    segmented["segments"] = Json::array({Json{{"length", 30.0}, {"section", 10.0}, {"temperature", 20.0},
                                              {"r20OhmKm", 1.0}, {"reactance", 0.1}, {"izBase", 100.0},
                                              {"temperatureFactor", 1.0}, {"groupFactor", 0.5},
                                              {"installationFactor", 1.0}, {"parallel", 1},
                                              {"source", "Datenblatt"}, {"installation", "Erde"}}});
    Json negative = newCableRecord("k4");
    negative["section"] = -6.0;
    // The rows follow the order of the cables, so rows[1] to rows[4] are k1 to k4 and rows[0] is
    // the header.
    const Rows rows = linesOf(writeCableListCsv(planWithCables(Json::array({measuredCable(), unevaluated, segmented, negative}))));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], R"("Kennung";"Leitung";"Von";"Nach";"Stromkreis";"Material";"Querschnitt mm²";)"
                       R"("Einfache Länge m";"Spannungsänderung %";"Verlust W";"Offene Punkte")");
    const Rows measured = cellsOf(rows[1]);
    EXPECT_EQ(Rows(measured.begin(), measured.begin() + 10),
              (Rows{R"("k1")", R"("Zuleitung UV")", R"("HAK")", R"("UV1")", R"("dc")", R"("cu")", R"("6,0")",
                    R"("100,0")", R"("1,25")", R"("12,5")"}));
    // Several open points share the last cell, joined by " | ". The test asks for the separator
    // alone, so it needs at least two points but does not depend on their wording.
    EXPECT_NE(measured[10].find(" | "), std::string::npos);

    // No current: no drop and no loss, the incomplete run is the open point;
    // the name's minus sign is guarded.
    EXPECT_EQ(cellsOf(rows[2]), (Rows{R"("k2")", R"("'-Reserve")", R"("")", R"("")", R"("ac3")", R"("cu")",
                                      R"("6,0")", R"("0,0")", R"("")", R"("")",
                                      R"("Länge, Betriebsstrom und Betriebsspannung ergänzen.")"}));
    // Laying segments without current: the row stays, its computed cells
    // empty and the reason as open point, instead of failing the list.
    const Rows segment = cellsOf(rows[3]);
    // Cells 7 to 10 are length, voltage change, loss and open points. The length is empty here
    // too, unlike the "0,0" of the cable without segments.
    EXPECT_EQ(Rows(segment.begin() + 7, segment.end()),
              (Rows{R"("")", R"("")", R"("")", R"("Verlegeabschnitt: Betriebsstrom und Spannung ergänzen.")"}));
    // A number keeps its minus sign.
    EXPECT_EQ(cellsOf(rows[4])[6], R"("-6,0")");
}

TEST(CableListCsv, ScopeAndEmptyPlans) {
    // The plan holds a cable that could be listed, so the refusal comes from the enabled flag. A
    // project without any electrical design is refused with the same sentence.
    Json outside = planWithCables(Json::array({measuredCable()}));
    outside["electricalDesign"]["enabled"] = false;
    EXPECT_EQ(sentenceOf([&] { writeCableListCsv(outside); }),
              "Elektrikerplan zuerst als optionalen Planungsposten auswählen.");
    EXPECT_EQ(sentenceOf([&] { writeCableListCsv(Json::object()); }),
              "Elektrikerplan zuerst als optionalen Planungsposten auswählen.");
    // A version-1 plan (from before the plan became optional) is in scope.
    Json legacy = Json::object({{"electricalDesign", Json::object({{"version", 1}})}});
    // One line means the header alone: having no cables is no failure, whether the cables key is
    // missing, as here, or holds an empty array, as below.
    EXPECT_EQ(linesOf(writeCableListCsv(legacy)).size(), 1u);
    EXPECT_EQ(linesOf(writeCableListCsv(planWithCables(Json::array()))).size(), 1u);
}

}  // namespace
}  // namespace vantero
