#pragma once
// The "Projektkennung" QR code of the technical documents: it names the
// planning state a printed page was made from (project, variant and the
// material list's fingerprint), so a scan finds the matching data again.
#include <string>
#include <vector>

#include "document/json.hpp"
#include "reports/page_model.hpp"

namespace vantero {

inline constexpr double kProjectQrSizePt = 58;

// Canonical JSON of {fingerprint, projectId, variantId} of the material
// list; validates the list first and throws its message.
std::string projectIdentityPayload(const Json& materialList);

// The module matrix of a QR code of the text at error correction level L:
// width × width entries, true for a dark module; no quiet zone.
struct QrModules {
    int width = 0;
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * width + x)]; }
};
QrModules encodeQrModules(const std::string& text);

// The dark modules as one SVG path of squares, one unit per module, so the
// code is drawn as vectors and keeps sharp edges at any zoom.
std::string qrModulesSvg(const QrModules& modules);

// The QR code of the payload, 58 × 58 pt, over the caption "Projektkennung".
BlockPtr buildProjectIdentityQr(const Json& materialList);

}  // namespace vantero
