/*
 * Connects the app's method and event channels to the player services and carries native events
 * back to the app. A method call goes straight to DispatchMethod; the callables made here copy
 * their arguments, post a task to the main thread and send through the sinks. What a task needs is
 * captured through shared pointers, because it may run after the plugin is gone. WebRTC events
 * that find no bound sink wait in a bounded queue, which is drained when the app listens. The
 * publisher map and factory flag are guarded by publisherMutex_; the sinks and the queue have no
 * lock and rely on being used from one thread.
 */
#include "plugin/desk_player_plugin.h"

#include <algorithm>

#include "basedeps/main_thread_runner.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "plugin/method_dispatcher.h"
#include "plugin/player_log.h"

namespace player {

namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

std::mutex g_viewportMutex;
// Weak, so this global does not keep a compositor alive after its owners let go. Each new plugin
// overwrites it, with an empty pointer if its services have no compositor.
std::weak_ptr<Compositor> g_viewportCompositor;

// Builds the map sent to the app. sessionId and type are present in every event, while the other
// keys appear only when there is something to say, so a receiver must cope with missing keys. An
// event with just sdp filled in gives three keys: sessionId, type and sdp.
EncodableValue WebRtcEventValue(const PageShareNativeWebRtcEvent& e) {
  EncodableMap map{{EncodableValue("sessionId"), EncodableValue(e.sessionId)},
                   {EncodableValue("type"), EncodableValue(e.type)}};
  if (!e.sdp.empty()) map[EncodableValue("sdp")] = EncodableValue(e.sdp);
  if (!e.candidate.empty()) {
    // sdpMid and sdpMLineIndex have no test of their own: they travel with a candidate even when
    // empty or 0, and are left out without one.
    map[EncodableValue("candidate")] = EncodableValue(e.candidate);
    map[EncodableValue("sdpMid")] = EncodableValue(e.sdpMid);
    map[EncodableValue("sdpMLineIndex")] = EncodableValue(e.sdpMLineIndex);
  }
  if (!e.state.empty()) map[EncodableValue("state")] = EncodableValue(e.state);
  if (!e.error.empty()) map[EncodableValue("error")] = EncodableValue(e.error);
  return EncodableValue(std::move(map));
}

}  // namespace

std::shared_ptr<Compositor> ViewportCompositor() {
  std::lock_guard<std::mutex> lock(g_viewportMutex);
  // Yields null once the last owner is gone; otherwise the result keeps the compositor alive for
  // as long as the caller holds it.
  return g_viewportCompositor.lock();
}

void DeskPlayerPlugin::RegisterWithRegistrar(engine::PluginRegistrar* registrar, PlayerServices services) {
  engine::MethodChannel channel(registrar->messenger(), "app_player_desktop");
  auto plugin = std::make_unique<DeskPlayerPlugin>(registrar, std::move(services));
  // Taken before the move into the registrar below; moving the unique_ptr does not move the
  // object, so the address stays good. The handlers do not own the plugin and depend on the
  // registrar keeping it.
  DeskPlayerPlugin* self = plugin.get();
  channel.SetMethodCallHandler([self](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    self->HandleMethodCall(call, std::move(result));
  });
  for (const EventChannelEntry& entry : kEventChannels) {
    engine::EventChannel events(registrar->messenger(), std::string(entry.channel));
    events.SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
        [self](const EncodableValue* argument, std::unique_ptr<engine::EventSink> sink) {
          self->OnListen(argument, std::move(sink));
          // No error is reported even when the argument named no slot and the sink was discarded.
          return std::unique_ptr<engine::StreamHandlerError>();
        },
        [self](const EncodableValue* argument) {
          self->OnCancel(argument);
          return std::unique_ptr<engine::StreamHandlerError>();
        }));
  }
  registrar->AddPlugin(std::move(plugin));
}

// A null registrar is accepted and leaves the texture registrar null.
DeskPlayerPlugin::DeskPlayerPlugin(engine::PluginRegistrar* registrar, PlayerServices services)
    : services_(std::move(services)),
      devices_(services_.makeDevicePlayer),
      sinks_(std::make_shared<EventSinks>()),
      pluginAlive_(std::make_shared<std::atomic<bool>>(true)),
      textureRegistrar_(registrar != nullptr ? registrar->texture_registrar() : nullptr) {
  {
    std::lock_guard<std::mutex> lock(g_viewportMutex);
    g_viewportCompositor = services_.compositor;
  }
  // No graphics adapter is shared with the UI here: scenes reach it as pixel buffers.
  PLAYER_LOG(warn, "[LiveSceneD3D11][Adapter] failed to resolve Fluxor graphics adapter, main scene will use PixelBuffer");
}

// The alive flag falls before anything else, so posted tasks that check it return without touching
// the plugin. The factory, the captures and the texture registrar go next, then the remaining
// sinks, and the device players last.
DeskPlayerPlugin::~DeskPlayerPlugin() {
  *pluginAlive_ = false;
  StopPageSharePublisher("");
  bool had_factory = false;
  {
    std::lock_guard<std::mutex> lock(publisherMutex_);
    // The flag is read and cleared under the lock, but Release is called outside it, so the mutex
    // is not held during a call into the service. Release is skipped if EnsureWebRtcFactory never
    // succeeded.
    had_factory = webRtcFactory_;
    webRtcFactory_ = false;
  }
  if (had_factory && services_.pageShare) services_.pageShare->Release();
  if (services_.compositor) {
    services_.compositor->StopAllPageShareCaptures();
  }
  sinks_->Drop(SinkSlot::kPageShareVideo);
  sinks_->Drop(SinkSlot::kPageShareWebRtc);
  if (services_.compositor) {
    services_.compositor->SetShuttingDown();
    // The engine's texture registrar goes with the engine, while the scenes and the
    // device threads live for the process.
    services_.compositor->ReleaseTextureRegistrar();
  }
  pendingWebRtcEvents_.clear();
  // Sinks point at the engine's messenger, which goes after the plugins: none may
  // be used once the plugin is gone.
  sinks_->DropAll();
  devices_.Clear();
}

void DeskPlayerPlugin::HandleMethodCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  // The unique result becomes a shared ReplyPtr, so a handler can copy it into a callback that
  // answers later.
  DispatchMethod(*this, call.method_name(), *call.arguments(), ReplyPtr(std::move(result)));
}

void DeskPlayerPlugin::OnListen(const EncodableValue* argument, std::unique_ptr<engine::EventSink> sink) {
  const std::optional<SinkSlot> slot = sinks_->Listen(argument, std::move(sink));
  // Must follow Listen, since the queue is drained only while the slot is bound. The other slots
  // have no backlog: what is sent to them before they are bound is lost.
  if (slot == SinkSlot::kPageShareWebRtc) FlushPendingWebRtcEvents();
}

void DeskPlayerPlugin::OnCancel(const EncodableValue* argument) { sinks_->Cancel(argument); }

void DeskPlayerPlugin::SetModeFrameHookAll(int32_t mode, bool enabled) {
  // Reaches only the players that exist now; one created later does not get the setting from here.
  devices_.ForEach([&](DevicePlayer& device) { device.SetModeFrameHook(mode, enabled); });
}

// The common callable behind live, record and cloud events. It answers 0 as soon as the task is
// posted, so 0 does not tell whether a sink received the event. The app gets a list in fixed
// order: handle, event, a, b, c, d.
LiveEventCallback DeskPlayerPlugin::SixItemEvents(int64_t handle, SinkSlot slot, bool only_while_alive) {
  return [sinks = sinks_, alive = pluginAlive_, handle, slot, only_while_alive](
             const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d) -> int32_t {
    PostToMainThread([sinks, alive, handle, slot, only_while_alive, event, a, b, c, d] {
      if (only_while_alive && !*alive) return;
      sinks->Send(slot, EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(event), EncodableValue(a),
                                                     EncodableValue(b), EncodableValue(c), EncodableValue(d)}));
    });
    return 0;
  };
}

// Passes false, so the alive flag does not stop live events; after teardown they reach an empty
// slot and Send drops them.
LiveEventCallback DeskPlayerPlugin::LiveEvents(int64_t handle) { return SixItemEvents(handle, SinkSlot::kLive, false); }

LiveEventCallback DeskPlayerPlugin::RecordEvents(int64_t handle) {
  return SixItemEvents(handle, SinkSlot::kRecord, true);
}

LiveEventCallback DeskPlayerPlugin::CloudEvents(int64_t handle) { return SixItemEvents(handle, SinkSlot::kCloud, true); }

// Shares the live sink but sends three items where live events send six, so the receiver cannot
// count on one list length.
MicrophoneEventCallback DeskPlayerPlugin::MicrophoneEvents(int64_t handle) {
  return [sinks = sinks_, handle](const std::string& event, int64_t value) {
    PostToMainThread([sinks, handle, event, value] {
      sinks->Send(SinkSlot::kLive,
                  EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(event), EncodableValue(value)}));
    });
  };
}

CacheEventCallback DeskPlayerPlugin::CacheEvents(int64_t handle, bool cloud_scope) {
  return [sinks = sinks_, alive = pluginAlive_, handle, cloud_scope](const std::string& event, const std::string& text,
                                                                     int32_t progress, int32_t param) {
    PostToMainThread([sinks, alive, handle, cloud_scope, event, text, progress, param] {
      if (!*alive) return;
      // The slot is picked when the task runs, not when the callable is made. A cloud-scope event
      // goes to the cloud sink if one is bound by then and otherwise to the record sink; without
      // cloud scope it goes to the record sink.
      const SinkSlot slot = cloud_scope && sinks->Bound(SinkSlot::kCloud) ? SinkSlot::kCloud : SinkSlot::kRecord;
      sinks->Send(slot, EncodableValue(EncodableList{EncodableValue(handle), EncodableValue(event),
                                                     EncodableValue(text), EncodableValue(progress),
                                                     EncodableValue(param)}));
    });
  };
}

PictureTextCallback DeskPlayerPlugin::PictureTexts() {
  return [sinks = sinks_](const std::string& text) {
    PostToMainThread([sinks, text] { sinks->Send(SinkSlot::kPip, EncodableValue(text)); });
  };
}

PageSharePacketCallback DeskPlayerPlugin::PageSharePackets() {
  return [sinks = sinks_, alive = pluginAlive_](const std::string& session_id, std::vector<uint8_t> data,
                                                int64_t timestamp_us, bool key_frame, int32_t width, int32_t height) {
    // Holding the packet through a shared pointer means that copying the task does not copy the
    // bytes. The task moves them out of the vector into the map, so it can deliver the packet only
    // once.
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(data));
    PostToMainThread([sinks, alive, session_id, bytes, timestamp_us, key_frame, width, height] {
      if (!*alive) return;
      sinks->Send(SinkSlot::kPageShareVideo,
                  EncodableValue(EncodableMap{{EncodableValue("sessionId"), EncodableValue(session_id)},
                                              {EncodableValue("data"), EncodableValue(std::move(*bytes))},
                                              {EncodableValue("timestampUs"), EncodableValue(timestamp_us)},
                                              {EncodableValue("keyFrame"), EncodableValue(key_frame)},
                                              {EncodableValue("width"), EncodableValue(width)},
                                              {EncodableValue("height"), EncodableValue(height)}}));
    });
  };
}

PageShareEventCallback DeskPlayerPlugin::PageShareEvents() {
  // Captures the plugin itself, because an undelivered event goes into its queue. The flag is
  // captured apart from it and read first, as self may be gone when the task runs. Check and call
  // are two steps, so the plugin must be destroyed on the thread that runs these tasks.
  return [self = this, alive = pluginAlive_](const PageShareNativeWebRtcEvent& event) {
    PostToMainThread([self, alive, event] {
      if (*alive) self->EmitPageShareWebRtcEvent(event);
    });
  };
}

void DeskPlayerPlugin::EmitPageShareWebRtcEvent(const PageShareNativeWebRtcEvent& event) {
  if (!*pluginAlive_) return;
  // Send answers false only for an empty slot, and the event is then queued. With 128 already
  // waiting, the oldest is dropped first, so the 129th pushes out the 1st and the queue stays at
  // 128.
  if (sinks_->Send(SinkSlot::kPageShareWebRtc, WebRtcEventValue(event))) return;
  if (pendingWebRtcEvents_.size() >= kMaxPendingWebRtcEvents) pendingWebRtcEvents_.pop_front();
  pendingWebRtcEvents_.push_back(event);
}

void DeskPlayerPlugin::FlushPendingWebRtcEvents() {
  // The slot is tested again in each round, so if it is dropped during a send the remaining events
  // stay queued. Each event leaves the queue before it is sent, so a nested flush cannot send it
  // twice.
  while (sinks_->Bound(SinkSlot::kPageShareWebRtc) && !pendingWebRtcEvents_.empty()) {
    const PageShareNativeWebRtcEvent event = std::move(pendingWebRtcEvents_.front());
    pendingWebRtcEvents_.pop_front();
    sinks_->Send(SinkSlot::kPageShareWebRtc, WebRtcEventValue(event));
  }
}

// Starts the factory once and remembers it. The lock is held through EnsureStarted so that two
// callers cannot both start it, which means EnsureStarted must not come back into a method that
// takes publisherMutex_. A failure leaves the flag false, and the next call tries again.
bool DeskPlayerPlugin::EnsureWebRtcFactory() {
  std::lock_guard<std::mutex> lock(publisherMutex_);
  if (webRtcFactory_) return true;
  if (!services_.pageShare || !services_.pageShare->EnsureStarted()) return false;
  webRtcFactory_ = true;
  return true;
}

std::shared_ptr<PageSharePublisher> DeskPlayerPlugin::FindPublisher(const std::string& session_id) const {
  std::lock_guard<std::mutex> lock(publisherMutex_);
  const auto it = publishers_.find(session_id);
  // The caller gets its own shared pointer, so the publisher outlives its removal from the map
  // while in use.
  return it != publishers_.end() ? it->second : nullptr;
}

void DeskPlayerPlugin::StorePublisher(const std::string& session_id, std::shared_ptr<PageSharePublisher> publisher) {
  std::lock_guard<std::mutex> lock(publisherMutex_);
  // Replaces an entry with the same id without calling Stop on it; to have the old publisher
  // stopped, call StopPageSharePublisher first.
  publishers_[session_id] = std::move(publisher);
}

// Moves the matching publishers out of the map under the lock and stops them after it is released,
// so a slow Stop does not block other users of the map. An empty id takes them all. With sessions
// a and b stored, id a stops one, an empty id stops both, and id c returns false and changes
// nothing.
bool DeskPlayerPlugin::StopPageSharePublisher(const std::string& session_id) {
  std::vector<std::shared_ptr<PageSharePublisher>> taken;
  {
    std::lock_guard<std::mutex> lock(publisherMutex_);
    if (session_id.empty()) {
      for (auto& entry : publishers_) taken.push_back(std::move(entry.second));
      publishers_.clear();
    } else {
      const auto it = publishers_.find(session_id);
      if (it == publishers_.end()) return false;
      taken.push_back(std::move(it->second));
      publishers_.erase(it);
    }
  }
  // Only an empty id on an empty map gets here with nothing taken; the queued events are then left
  // as they are.
  if (taken.empty()) return false;
  if (session_id.empty()) {
    pendingWebRtcEvents_.clear();
  } else {
    // Drops what the stopped session still had queued, so a sink bound later does not receive
    // events of a session that has ended.
    std::erase_if(pendingWebRtcEvents_,
                  [&](const PageShareNativeWebRtcEvent& e) { return e.sessionId == session_id; });
  }
  for (const auto& publisher : taken) publisher->Stop();
  return !taken.empty();
}

}  // namespace player
