#pragma once
#include <string_view>

#include "document/json.hpp"

namespace vantero {

// True when text is a Base64 data URL of a PNG, JPEG, GIF, WebP or SVG image:
// "data:image/<type>;base64," then one or more Base64 characters and at most
// two "=". One linear pass, safe for megabytes of input.
bool isEmbeddedImageDataUrl(std::string_view text);

// The company logo: empty, or an embedded image data URL of at most
// 3145728 characters. The image itself is not decoded.
void validateLogoDataUrl(const Json& logo);

}  // namespace vantero
