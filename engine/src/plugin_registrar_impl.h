// The registrar a plugin gets from the engine: one per plugin name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/plugin_registrar.h"

namespace engine::detail {

// Hands a plugin the engine's services as borrowed pointers, so whatever they point to must
// outlive the registrar. Only the name and the keep callback are held by value.
class PluginRegistrarImpl : public PluginRegistrar {
 public:
  using KeepPlugin = std::function<void(std::unique_ptr<Plugin>)>;
  PluginRegistrarImpl(std::string name, BinaryMessenger* messenger, TextureRegistrar* textures, UiThread* ui_thread,
                      const std::optional<ViewInfo>* view, KeepPlugin keep)
      : name_(std::move(name)),
        messenger_(messenger),
        textures_(textures),
        ui_thread_(ui_thread),
        view_(view),
        keep_(std::move(keep)) {}

  const std::string& name() const override { return name_; }
  BinaryMessenger* messenger() override { return messenger_; }
  TextureRegistrar* texture_registrar() override { return textures_; }
  UiThread* ui_thread() override { return ui_thread_; }
  // Looks into the engine's optional at each call, so a view set after construction is seen; null
  // while there is none. The pointer leads into that optional and is good only while it holds a
  // value.
  const ViewInfo* view() const override { return view_->has_value() ? &**view_ : nullptr; }
  // Ownership goes on to the keep callback, not to this object; a null plugin is ignored.
  void AddPlugin(std::unique_ptr<Plugin> plugin) override {
    if (plugin) keep_(std::move(plugin));
  }

 private:
  std::string name_;
  BinaryMessenger* messenger_;
  TextureRegistrar* textures_;
  UiThread* ui_thread_;
  const std::optional<ViewInfo>* view_;  // the engine's, shared by every registrar
  KeepPlugin keep_;
};

}  // namespace engine::detail
