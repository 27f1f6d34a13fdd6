#include "runner_channels.h"

#include <memory>

#include "desktop_binary_messenger.h"
#include "desktop_shortcut.h"
#include "engine/engine.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "event_sink_holder.h"
#include "platform_shims.h"
#include "store/store_services.h"
#include "store/store_update_channel.h"

namespace runner {
namespace {

struct RunnerChannelState {
  std::unique_ptr<DesktopBinaryMessenger> messenger;
  std::vector<std::unique_ptr<engine::MethodChannel>> method_channels;
  std::vector<std::unique_ptr<engine::EventChannel>> event_channels;
  EventSinkHolder file_opener_sink;
  uint64_t owner_window = 0;
  // No package identity on this system: every Store answer is "not packaged".
  store::NoPackageStoreServices store_services;
  std::unique_ptr<store::StoreUpdateChannel> store_update;
};

// Lives until the process ends: channels may be used by anything up to exit.
RunnerChannelState& State() {
  static auto* state = new RunnerChannelState;
  return *state;
}

std::unique_ptr<engine::EventChannel> MakeSinkChannel(engine::BinaryMessenger* messenger, const char* name,
                                                      EventSinkHolder& holder) {
  auto channel = std::make_unique<engine::EventChannel>(messenger, name);
  channel->SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
      [&holder](const engine::EncodableValue*, std::unique_ptr<engine::EventSink> sink)
          -> std::unique_ptr<engine::StreamHandlerError> {
        holder.Replace(std::move(sink));
        return nullptr;
      },
      [&holder](const engine::EncodableValue*) -> std::unique_ptr<engine::StreamHandlerError> {
        holder.Clear();
        return nullptr;
      }));
  return channel;
}

}  // namespace

void RegisterRunnerChannels(engine::Engine* engine) {
  auto& state = State();
  engine::PluginRegistrar* registrar = engine->GetRegistrarForPlugin(kRunnerRegistrarName);
  if (const engine::ViewInfo* view = registrar->view()) state.owner_window = view->native_window;

  state.messenger = std::make_unique<DesktopBinaryMessenger>(registrar->messenger());
  engine::BinaryMessenger* messenger = state.messenger.get();

  state.method_channels.push_back(RegisterDeviceInfoChannel(messenger));
  state.method_channels.push_back(RegisterNativeTimezoneChannel(messenger));
  state.method_channels.push_back(RegisterMsaSdkChannel(messenger));
  state.method_channels.push_back(RegisterDesktopShortcutChannel(messenger));

  state.event_channels.push_back(MakeSinkChannel(messenger, kFileOpenerEventChannel, state.file_opener_sink));
  // "app_store_update" and "app_store_update_events".
  state.store_update = std::make_unique<store::StoreUpdateChannel>(messenger, state.store_services);
}

EventSinkHolder& FileOpenerEventSink() { return State().file_opener_sink; }

uint64_t StoreOwnerWindow() { return State().owner_window; }

void NotifyFilesDropped(const std::vector<std::string>& paths) {
  engine::EncodableList list;
  for (const auto& path : paths) {
    if (!path.empty()) list.emplace_back(path);
  }
  if (list.empty()) return;
  FileOpenerEventSink().SendSuccess(engine::EncodableValue(std::move(list)));
}

}  // namespace runner
