/*
 * Draws the identity of a planning state as a QR code for printed documents. The data runs through
 * a chain: the material list gives a short JSON text, the text a module matrix, the matrix an SVG
 * path, and buildProjectIdentityQr places that as a captioned block. A failure in validation or
 * encoding leaves the chain as an exception.
 */
#include "exports/project_identity_qr.hpp"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

#include "exports/material_list.hpp"
#include "reports/pdf_images.hpp"
#include "reports/report_theme.hpp"

namespace vantero {

std::string projectIdentityPayload(const Json& materialList) {
    validateMaterialList(materialList);
    const Json& project = jsonAt(materialList, "project");
    Json identity = Json::object();
    identity["projectId"] = jsonAt(project, "id");
    identity["variantId"] = jsonAt(jsonAt(project, "variant"), "id");
    identity["fingerprint"] = jsonAt(materialList, "fingerprint");
    // The canonical form makes the text independent of the order of the assignments above, so the
    // same state gives the same code.
    return canonicalJson(identity);
}

QrModules encodeQrModules(const std::string& text) {
    // Version 0 lets the library pick the smallest version that holds the text.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_L),
                                                    QRcode_free);
    // The library returns null when the text does not fit; at level L the largest version holds
    // 2953 bytes.
    if (!code) throw std::runtime_error("QR code could not be encoded (" + std::to_string(text.size()) + " bytes)");
    QrModules modules;
    modules.width = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width);
    modules.dark.resize(count);
    // libqrencode keeps the colour in the lowest bit and uses the others for marks of its own,
    // hence the mask. The modules lie row by row: at width 21 there are 441, and x 2, y 1 is index
    // 23.
    for (std::size_t i = 0; i < count; ++i) modules.dark[i] = (code->data[i] & 1) != 0;
    return modules;
}

std::string qrModulesSvg(const QrModules& modules) {
    const std::string side = std::to_string(modules.width);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + side + "\" height=\"" + side +
                      "\" viewBox=\"0 0 " + side + " " + side + "\" shape-rendering=\"crispEdges\"><path fill=\"#000000\" d=\"";
    for (int y = 0; y < modules.width; ++y) {
        for (int x = 0; x < modules.width; ++x) {
            // Light modules are left out and show the page behind. A dark one at x 3, y 0 adds "M3
            // 0h1v1h-1z", a closed unit square.
            if (!modules.at(x, y)) continue;
            // Appended piece by piece: g++ 12 warns falsely on "M" + to_string(x).
            svg += 'M';
            svg += std::to_string(x);
            svg += ' ';
            svg += std::to_string(y);
            svg += "h1v1h-1z";
        }
    }
    return svg + "\"/></svg>";
}

BlockPtr buildProjectIdentityQr(const Json& materialList) {
    const QrModules modules = encodeQrModules(projectIdentityPayload(materialList));
    BlockPtr code = imageBlock(ownSvgImage(qrModulesSvg(modules), kProjectQrSizePt, kProjectQrSizePt),
                               kProjectQrSizePt, kProjectQrSizePt);
    return columnBlock({code, spacerBlock(3), textBlock("Projektkennung", 6.5, false, kDarkBlueGrey)}, HAlign::Center);
}

}  // namespace vantero
