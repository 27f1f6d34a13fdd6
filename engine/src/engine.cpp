#include "engine/engine.h"

#include <map>
#include <optional>
#include <vector>

#include "messenger_pair.h"
#include "plugin_registrar_impl.h"
#include "texture_registry.h"
#include "ui_dispatcher.h"
#include "ui_thread_impl.h"

namespace engine {

struct Engine::Impl {
  std::shared_ptr<detail::UiDispatcher> dispatcher = std::make_shared<detail::UiDispatcher>();
  detail::MessengerPair messengers{dispatcher};
  detail::TextureRegistry textures{dispatcher};
  detail::UiThreadImpl ui_thread{dispatcher};
  std::optional<ViewInfo> view;
  std::map<std::string, std::unique_ptr<detail::PluginRegistrarImpl>> registrars;
  std::vector<std::unique_ptr<Plugin>> plugins;  // in order of registration
  std::vector<std::function<void()>> next_frame_callbacks;
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {}

Engine::~Engine() {
  // Unregistrations already made still complete while their plugins live.
  impl_->textures.RunPendingUnregisterCallbacks();
  while (!impl_->plugins.empty()) {
    auto plugin = std::move(impl_->plugins.back());
    impl_->plugins.pop_back();
    plugin.reset();
  }
  impl_->registrars.clear();
  // Pending messages and replies are dropped from here on.
  impl_->dispatcher->Shutdown();
  impl_->messengers.ClearHandlers();
}

BinaryMessenger* Engine::native_messenger() { return impl_->messengers.native(); }

BinaryMessenger* Engine::app_messenger() { return impl_->messengers.app(); }

TextureRegistrar* Engine::texture_registrar() { return &impl_->textures; }

TextureSource* Engine::texture_source() { return &impl_->textures; }

PluginRegistrar* Engine::GetRegistrarForPlugin(const std::string& name) {
  auto& registrar = impl_->registrars[name];
  if (!registrar) {
    registrar = std::make_unique<detail::PluginRegistrarImpl>(
        name, impl_->messengers.native(), &impl_->textures, &impl_->ui_thread, &impl_->view,
        [impl = impl_.get()](std::unique_ptr<Plugin> plugin) { impl->plugins.push_back(std::move(plugin)); });
  }
  return registrar.get();
}

void Engine::SetView(const ViewInfo& view) { impl_->view = view; }

void Engine::SetNextFrameCallback(std::function<void()> callback) {
  if (callback) impl_->next_frame_callbacks.push_back(std::move(callback));
}

void Engine::NotifyFrameDrawn() {
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(impl_->next_frame_callbacks);
  for (auto& callback : callbacks) callback();
}

}  // namespace engine
