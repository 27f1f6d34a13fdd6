// The engine: one per process. It joins the native side (runner, plugins) and the
// app logic through a pair of messengers, keeps the plugin registrars by name and
// the texture registry. Needs a Qt application object on the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/texture_registrar.h"

namespace engine {

class Engine {
 public:
  Engine();
  ~Engine();  // destroys plugins (in reverse order of registration), then channels
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Messages sent here are handled by the app logic's handlers, and the other way round.
  BinaryMessenger* native_messenger();
  BinaryMessenger* app_messenger();

  TextureRegistrar* texture_registrar();
  TextureSource* texture_source();

  // One registrar per name, created on first request and kept until shutdown.
  PluginRegistrar* GetRegistrarForPlugin(const std::string& name);

  void SetView(const ViewInfo& view);

  // Frame notifications: `callback` runs once, at the next NotifyFrameDrawn().
  void SetNextFrameCallback(std::function<void()> callback);
  void NotifyFrameDrawn();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
