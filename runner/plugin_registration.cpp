#include "plugin_registration.h"

#include <array>

#include "appinfo_bridge/appinfo_bridge_plugin_c_api.h"
#include "cloudfile_bridge/cloudfile_bridge_plugin_c_api.h"
#include "desk_player/desk_player_plugin_c_api.h"
#include "device_key/device_key_plugin_c_api.h"
#include "engine/engine.h"
#include "kq_log/kq_log_plugin_c_api.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "tdes_cipher/tdes_cipher_plugin_c_api.h"

namespace runner {
namespace {

// The order is fixed: the player plugin fifth, the log plugin seventeenth.
// Rows without entry are either served by Qt inside the app logic (network state,
// file dialogs, time zone, notifications, screen geometry, tray, URLs, window
// management) or join as their plugins are built.
constexpr std::array<PluginRow, 19> kPluginTable{{
    {"CloudfileBridgePluginCApi", &CloudfileBridgePluginCApiRegisterWithRegistrar},
    {"DeviceKeyPluginCApi", &DeviceKeyPluginCApiRegisterWithRegistrar},
    {"AppinfoBridgePluginCApi", &AppinfoBridgePluginCApiRegisterWithRegistrar},
    {"P2pBridgePluginCApi", &P2pBridgePluginCApiRegisterWithRegistrar},
    {"DeskPlayerPluginCApi", &DeskPlayerPluginCApiRegisterWithRegistrar},
    {"NetworkStatePlugin", nullptr},
    {"TdesCipherPluginCApi", &TdesCipherPluginCApiRegisterWithRegistrar},
    {"FileSelectorPlugin", nullptr},
    {"LocalTimezonePlugin", nullptr},
    {"WebRtcClientPlugin", nullptr},
    {"DesktopNotificationsPlugin", nullptr},
    {"MdnsPlugin", nullptr},
    {"PermissionPlugin", nullptr},
    {"ScreenGeometryPlugin", nullptr},
    {"TrayPlugin", nullptr},
    {"UrlLauncherPlugin", nullptr},
    {"KqLogPluginCApi", &KqLogPluginCApiRegisterWithRegistrar},
    {"WebViewPlugin", nullptr},
    {"WindowManagerPlugin", nullptr},
}};

}  // namespace

std::span<const PluginRow> PluginTable() { return kPluginTable; }

int RegisterPlugins(engine::Engine* engine) {
  int registered = 0;
  for (const PluginRow& row : kPluginTable) {
    if (!row.entry) continue;
    row.entry(engine->GetRegistrarForPlugin(row.registrar_name)->ref());
    ++registered;
  }
  return registered;
}

}  // namespace runner
