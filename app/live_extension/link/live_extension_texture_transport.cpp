/*
 * Maps between the player's words, the enum and its printed name through one table that both
 * functions scan. For example, "memfd-shared" parses to memfdShared, which prints as
 * "LiveExtensionTextureTransport.memfdShared".
 */
#include "live_extension/link/live_extension_texture_transport.h"

#include <array>
#include <utility>

namespace live_extension {
namespace {

struct TransportRow {
  LiveExtensionTextureTransport transport;
  std::string_view reported;  // what the player says; empty: never reported
  std::string_view name;
};

// A new enum member needs a row here; without one it is not recognised when reported and prints as
// detecting.
constexpr std::array kTransports{
    TransportRow{LiveExtensionTextureTransport::detecting, "", "detecting"},
    TransportRow{LiveExtensionTextureTransport::d3d11Shared, "d3d11-shared", "d3d11Shared"},
    TransportRow{LiveExtensionTextureTransport::iosurfaceShared, "iosurface-shared", "iosurfaceShared"},
    TransportRow{LiveExtensionTextureTransport::memfdShared, "memfd-shared", "memfdShared"},
    TransportRow{LiveExtensionTextureTransport::pixelCopy, "pixel-copy", "pixelCopy"},
};

}  // namespace

// Matches the whole text exactly, including case. The row with the empty word is passed over and
// serves only for printing.
LiveExtensionTextureTransport parseLiveExtensionTextureTransport(std::string_view text) {
  for (const auto& row : kTransports)
    if (!row.reported.empty() && row.reported == text) return row.transport;
  return LiveExtensionTextureTransport::detecting;
}

std::string toText(LiveExtensionTextureTransport transport) {
  for (const auto& row : kTransports)
    if (row.transport == transport) return "LiveExtensionTextureTransport." + std::string(row.name);
  return "LiveExtensionTextureTransport.detecting";
}

}  // namespace live_extension
