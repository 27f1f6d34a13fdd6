// The native player plugin: the method channel "app_player_desktop", the six
// event channels, the device players, and the page-share publishers.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/method_call.h"
#include "engine/method_result.h"
#include "engine/plugin_registrar.h"
#include "plugin/device_table.h"
#include "plugin/event_sinks.h"
#include "plugin/player_services.h"

namespace player {

using ReplyPtr = std::shared_ptr<engine::MethodResult>;
using AliveFlag = std::shared_ptr<std::atomic<bool>>;

// Counts the events of all sessions together, so a busy session can push out those of another.
inline constexpr size_t kMaxPendingWebRtcEvents = 128;

// Copying is deleted because the channel handlers and the page-share callables hold this object's
// address. The callables it hands out may outlive it, which is why the sinks and the alive flag
// are shared rather than plain members.
class DeskPlayerPlugin : public engine::Plugin {
 public:
  static void RegisterWithRegistrar(engine::PluginRegistrar* registrar,
                                    PlayerServices services = DefaultPlayerServices());

  DeskPlayerPlugin(engine::PluginRegistrar* registrar, PlayerServices services);
  ~DeskPlayerPlugin() override;
  DeskPlayerPlugin(const DeskPlayerPlugin&) = delete;
  DeskPlayerPlugin& operator=(const DeskPlayerPlugin&) = delete;

  void HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  void OnListen(const engine::EncodableValue* argument, std::unique_ptr<engine::EventSink> sink);
  void OnCancel(const engine::EncodableValue* argument);

  // Device players.
  std::shared_ptr<DevicePlayer> FindDevice(int64_t client_handle) const { return devices_.Find(client_handle); }
  // Can return null, when the table has no factory or the factory makes no player, so callers must
  // check.
  std::shared_ptr<DevicePlayer> FindOrCreateDevice(int64_t client_handle) {
    return devices_.FindOrCreate(client_handle);
  }
  void SetModeFrameHookAll(int32_t mode, bool enabled);

  // Event callables for one client handle: they copy and post to the UI thread.
  LiveEventCallback LiveEvents(int64_t client_handle);
  MicrophoneEventCallback MicrophoneEvents(int64_t client_handle);
  LiveEventCallback RecordEvents(int64_t client_handle);
  LiveEventCallback CloudEvents(int64_t client_handle);
  CacheEventCallback CacheEvents(int64_t client_handle, bool cloud_scope);
  PictureTextCallback PictureTexts();
  PageSharePacketCallback PageSharePackets();
  PageShareEventCallback PageShareEvents();

  // Page share.
  [[nodiscard]] bool EnsureWebRtcFactory();
  bool StopPageSharePublisher(const std::string& session_id);
  std::shared_ptr<PageSharePublisher> FindPublisher(const std::string& session_id) const;
  void StorePublisher(const std::string& session_id, std::shared_ptr<PageSharePublisher> publisher);
  // Main thread only, as it uses the sinks and the pending queue without a lock.
  void EmitPageShareWebRtcEvent(const PageShareNativeWebRtcEvent& event);

  // Not owning, and null when the services carry no compositor. Work that may outlast the plugin
  // should hold sharedCompositor() instead.
  Compositor* compositor() const { return services_.compositor.get(); }
  const std::shared_ptr<Compositor>& sharedCompositor() const { return services_.compositor; }
  PageShareFactory* pageShare() const { return services_.pageShare.get(); }
  const std::function<int32_t(const std::string&)>& probe() const { return services_.probeVideoStreamCount; }
  engine::TextureRegistrar* textureRegistrar() const { return textureRegistrar_; }
  const AliveFlag& alive() const { return pluginAlive_; }
  void SetAppPath(std::string path) { appPath_ = std::move(path); }
  const std::string& appPath() const { return appPath_; }

 private:
  void FlushPendingWebRtcEvents();
  LiveEventCallback SixItemEvents(int64_t client_handle, SinkSlot slot, bool only_while_alive);

  PlayerServices services_;
  // Must stay declared after services_, whose device factory it is built from.
  DeviceTable devices_;
  // Shared with posted tasks, which may still run once the plugin is destroyed.
  std::shared_ptr<EventSinks> sinks_;
  // True from construction, set false once in the destructor and not raised again; each callable
  // sees the change through its copy of the pointer.
  AliveFlag pluginAlive_;
  // Guards webRtcFactory_ and publishers_, but not the pending events. Mutable so that the const
  // FindPublisher can lock it.
  mutable std::mutex publisherMutex_;
  // True while this plugin has started the factory and still owes it a Release.
  bool webRtcFactory_ = false;
  std::unordered_map<std::string, std::shared_ptr<PageSharePublisher>> publishers_;
  // Oldest first, and filled only while no page-share WebRTC sink is bound.
  std::deque<PageShareNativeWebRtcEvent> pendingWebRtcEvents_;
  std::string appPath_;
  // Not owned: it belongs to the engine and is null if the plugin was built without a registrar.
  engine::TextureRegistrar* textureRegistrar_;
};

// The compositor of the plugin that registered last, for the two viewport
// exports; null while none is there.
std::shared_ptr<Compositor> ViewportCompositor();

}  // namespace player
