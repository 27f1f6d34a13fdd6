// Registers the native plugins with the engine in their fixed order.
#pragma once

#include <span>

#include "engine/plugin_registrar.h"

namespace engine {
class Engine;
}

namespace runner {

using PluginEntry = void (*)(EnginePluginRegistrarRef registrar);

struct PluginRow {
  const char* registrar_name;
  // Null for facilities that Qt serves directly to the app logic, and for plugins
  // not built yet.
  PluginEntry entry;
};

std::span<const PluginRow> PluginTable();

// Calls each row's entry with the engine's registrar for its name, in table order.
// Returns the number of plugins registered.
int RegisterPlugins(engine::Engine* engine);

}  // namespace runner
