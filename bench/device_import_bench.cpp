// Reading PVsyst device files at their limits: a PAN module file of 256 KiB
// in 5,000 lines (the module block padded with a long remarks block), and an
// OND inverter file with 12 efficiency curves of 200 points each.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "catalog/device_file.hpp"
#include "catalog/pan_ond_import.hpp"

namespace {

// Indents by two spaces per level and ends with CR LF, so a line takes 2 × level + 2 bytes on top
// of its text. The size calculation in largePanFile relies on this.
std::string line(int level, const std::string& text) { return std::string(static_cast<std::size_t>(level) * 2, ' ') + text + "\r\n"; }

// Builds head and tail first, then fills the space between them with remark lines so that line
// count and byte count both reach their targets.
std::string largePanFile() {
    std::string head = line(0, "PVObject_=pvModule") + line(1, "Version=7.2") +
                       line(1, "PVObject_Commercial=pvCommercial") + line(2, "Manufacturer=Sonnwerk") +
                       line(2, "Model=SW-400 M") + line(2, "Width=1.038") + line(2, "Height=1.754") +
                       line(1, "End of PVObject pvCommercial");
    const char* values[] = {"Technol=mtSiMono", "NCelS=72",     "NCelP=1",        "NDiode=3",      "GRef=1000",
                            "TRef=25.0",        "PNom=400.0",   "Isc=10.300",     "Voc=49.50",     "Imp=9.710",
                            "Vmp=41.20",        "muISC=5.15",   "muVocSpec=-290", "RShunt=450",    "Rp_0=2000",
                            "Rp_Exp=5.50",      "RSerie=0.250", "Gamma=0.980",    "muGamma=-0.0004",
                            "VMaxIEC=1500",     "FuseMax=20",   "VRevDiode=-0.70"};
    for (const char* value : values) head += line(1, value);
    head += line(1, "Remarks, Cmt=");
    const std::string tail = line(0, "End of PVObject pvModule");
    // 5,000 lines with the empty one after the last line end.
    const int fillerLines = 4999 - 32;
    // The 32 lines outside the filler are 8 up to the end of the commercial block, 22 values, the
    // remarks opener and the closing line. That leaves 4,967 filler lines; a line added to the
    // head must also be added to the 32.
    const std::size_t room = vantero::kDeviceFileMaxBytes - head.size() - tail.size();
    const std::size_t perLine = room / fillerLines;
    // With a limit of 262,144 bytes, head and tail take 549 and leave 261,595. That is 52 bytes
    // per line with 3,311 left over, so 3,311 lines get 53 bytes and 1,656 get 52.
    const std::size_t longer = room % fillerLines;  // lines one byte longer, to fill 256 KiB exactly
    std::string text = head;
    for (int k = 0; k < fillerLines; ++k) {
        std::string key = "Str_" + std::to_string(k + 1) + "=";
        const std::size_t fixed = 4 + key.size() + 2;  // indentation, key, line end
        const std::size_t size = perLine + (static_cast<std::size_t>(k) < longer ? 1 : 0);
        // The first filler line has 53 bytes, 12 of them fixed, and so gets 41 letters. The
        // fallback of one letter avoids an unsigned underflow if the lines became too short, but
        // the file would then exceed the target size.
        text += line(2, key + std::string(size > fixed ? size - fixed : 1, 'x'));
    }
    return text + tail;
}

std::string largeOndFile() {
    std::string text = line(0, "PVObject_=pvGInverter") + line(1, "Version=7.2") +
                       line(1, "PVObject_Commercial=pvCommercial") + line(2, "Manufacturer=Wechselwerk") +
                       line(2, "Model=WW 100K") + line(1, "End of PVObject pvCommercial") +
                       line(1, "Converter=TConverter") + line(2, "PNomConv=100.0") + line(2, "PMaxDC=150.0") +
                       line(2, "VAbsMax=1100") + line(2, "VMppMin=200") + line(2, "VMPPMax=1000") +
                       line(2, "PSeuil=80.0") + line(2, "MonoTri=Tri");
    std::string voltages;
    // Gives 300.0 to 850.0 in steps of 50, one voltage for each of the 12 curves below and within
    // the 200 to 1000 MPP range above.
    for (int i = 0; i < 12; ++i) voltages += std::to_string(300 + 50 * i) + ".0,";
    text += line(2, "VNomEff=" + voltages);
    char point[96];
    for (int i = 1; i <= 12; ++i) {
        text += line(2, "ProfilPIOV" + std::to_string(i) + "=TCubicProfile") + line(3, "NPtsEff=200");
        for (int j = 1; j <= 200; ++j) {
            const double dc = 500.0 * j;
            // Efficiency rises with the load and drops by 0.001 per curve, so no two curves are
            // equal. Point 200 of curve 1 has 0.969 and reads 100000.0,96900.000.
            const double efficiency = 0.9 + 0.07 * j / 200.0 - 0.001 * i;
            std::snprintf(point, sizeof point, "Point_%d=%.1f,%.3f", j, dc, dc * efficiency);
            text += line(3, point);
        }
        text += line(2, "End of TCubicProfile");
    }
    return text + line(1, "End of TConverter") + line(1, "NbMPPT=6") + line(1, "Night_Loss=3.0") +
           line(0, "End of PVObject pvGInverter");
}

void run(benchmark::State& state, const std::string& text) {
    // Starts at one to count the empty line after the last line end: 4,999 line ends make 5,000
    // lines.
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["lines"] = static_cast<double>(lines);
    try {
        // One parse ahead of the timing turns a rejected file into a reported error with its
        // message, instead of an exception that leaves the timed loop.
        vantero::parsePanOndDeviceFile(text, "Benchmark");
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(vantero::parsePanOndDeviceFile(text, "Benchmark"));
}

void BM_PanFile256KiB(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static text is built just once.
    static const std::string text = largePanFile();
    run(state, text);
}
BENCHMARK(BM_PanFile256KiB)->Unit(benchmark::kMillisecond);

void BM_OndFile12Curves(benchmark::State& state) {
    static const std::string text = largeOndFile();
    run(state, text);
}
BENCHMARK(BM_OndFile12Curves)->Unit(benchmark::kMillisecond);

}  // namespace
