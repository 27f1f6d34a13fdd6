// What a plugin receives at registration: the native-side messenger, the texture
// registrar, the view it belongs to, the UI thread, and a place to keep itself alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/texture_registrar.h"
#include "engine/ui_thread.h"

extern "C" {
// Handle passed to the plugins' C registration entries
// (e.g. KqLogPluginCApiRegisterWithRegistrar).
typedef struct EnginePluginRegistrar* EnginePluginRegistrarRef;
}

namespace engine {

class Plugin {
 public:
  virtual ~Plugin() = default;
};

// The engine view as plugins see it (no widget types here).
struct ViewInfo {
  uint64_t native_window = 0;  // X11 window id of the view, 0 when not created yet
  int width = 0;
  int height = 0;
};

class PluginRegistrar {
 public:
  virtual ~PluginRegistrar() = default;
  virtual const std::string& name() const = 0;
  virtual BinaryMessenger* messenger() = 0;
  virtual TextureRegistrar* texture_registrar() = 0;
  // Null when the engine runs without a view.
  virtual const ViewInfo* view() const = 0;
  // The UI thread for tasks and watched descriptors; null when the engine offers none.
  virtual UiThread* ui_thread() { return nullptr; }
  // The registrar keeps the plugin until the engine shuts down.
  virtual void AddPlugin(std::unique_ptr<Plugin> plugin) = 0;

  EnginePluginRegistrarRef ref() { return reinterpret_cast<EnginePluginRegistrarRef>(this); }
  static PluginRegistrar* FromRef(EnginePluginRegistrarRef ref) { return reinterpret_cast<PluginRegistrar*>(ref); }
};

}  // namespace engine
