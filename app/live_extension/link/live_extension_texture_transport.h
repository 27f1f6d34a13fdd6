// How the composed picture reaches a live extension window, as the player reports it
// in "VideoTextureOK" ("transport"). On Linux the shared form is a sealed memfd.
#pragma once

#include <string>
#include <string_view>

namespace live_extension {

enum class LiveExtensionTextureTransport { detecting, d3d11Shared, iosurfaceShared, memfdShared, pixelCopy };

// "d3d11-shared", "iosurface-shared", "memfd-shared", "pixel-copy"; anything else is
// still detecting.
LiveExtensionTextureTransport parseLiveExtensionTextureTransport(std::string_view text);
// "LiveExtensionTextureTransport." and the member's name.
std::string toText(LiveExtensionTextureTransport transport);

}  // namespace live_extension
