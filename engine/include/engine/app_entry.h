// The contract between the engine host and the app library (data/libapp.so).
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace engine {

class BinaryMessenger;
class TextureSource;

struct AppContext {
  // The runner's argument list, without the program path, unchanged.
  std::vector<std::string> arguments;
  // The app logic's side of the channels.
  BinaryMessenger* messenger = nullptr;
  TextureSource* textures = nullptr;
  // The container the app logic puts its widgets into; it fills the engine view.
  QWidget* view = nullptr;
};

}  // namespace engine

// Exported by the app library. Called once on the UI thread after the plugins and
// the runner's channels are registered; returns 0 to go on, non-zero to fail start.
// The app logic keeps running on the event loop after it returns.
#define ENGINE_APP_ENTRY_SYMBOL "engine_app_main"
extern "C" typedef int (*EngineAppMainFn)(engine::AppContext* context);
// Optional export, called before the engine shuts down.
#define ENGINE_APP_SHUTDOWN_SYMBOL "engine_app_shutdown"
extern "C" typedef void (*EngineAppShutdownFn)();
