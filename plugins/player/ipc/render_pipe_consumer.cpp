/*
 * Receives a renderer's frames over one pipe connection and shows them through a registered
 * texture. CreateIpcClient drops the previous connection, connects and installs handlers; OnPacket
 * then passes descriptors to OnDescriptor and pixel rows to OnPixels, which register, replace or
 * refresh the texture. The texture objects are pulled separately and read what the handlers left
 * in the connection's state or session. Stage messages go back to the sender and steer which form
 * it uses. Handlers carry the generation of their CreateIpcClient call, and work of an older
 * generation is dropped. Where both locks are held, receivedTextureMutex_ is taken before the
 * state's lock.
 */
#include "ipc/render_pipe_consumer.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "ipc/ipc_log.h"
#include "ipc/pipe_clock.h"
#include "ipc/render_pipe_messages.h"
#include "ipc/shared_frames.h"
#include "scene/texture_part.h"

namespace ipc {

namespace {

// True for frame 1 and then for 200, 400, 600 and so on.
bool EveryFrameLogged(uint64_t frame_id) { return frame_id == 1 || frame_id % 200 == 0; }

}  // namespace

// One connection's shared-form state: kept alive by the connection's callbacks and
// by the texture that reads its buffers.
struct PipeConnectionState {
  // Guards all fields below. It is released before a packet is sent, so a slow transmit does not
  // hold up a texture pull.
  std::mutex lock;
  // The newest valid descriptor.
  uint32_t handle = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bufferIndex = 0;
  uint64_t frameId = 0;
  // The buffer set the descriptors name, as mapped from the descriptor received.
  std::shared_ptr<SharedFrameView> view;
  // The handle `view` came with. Descriptors naming another handle must not be read through this
  // view.
  uint32_t viewHandle = 0;
  // Weak because the session's packet handler holds this state: a strong pointer would close a
  // cycle and keep both alive.
  std::weak_ptr<IpcSession> session;
  int64_t fromSceneTextureId = -1;
  uint64_t sessionId = 0;
  // Steady clock, 0 until the first descriptor; the wait for the view's first pull is measured
  // from here.
  int64_t firstSharedFrameAt = 0;
  bool frameReceivedSent = false;
  bool textureRegisteredSent = false;
  // Set by the first pull that had a picture to give; from then on the timeout in OnDescriptor
  // cannot fire.
  bool descriptorRequested = false;
  // Shared by the three causes of a fallback (unusable buffers, silence, failed registration) and
  // not cleared, so one connection asks at most once.
  bool cpuFallbackRequested = false;
  // The fallback was the view's silence (not unusable buffers): once the view pulls the
  // pixel texture, the shared form is asked for again, once.
  bool fallbackForSilence = false;
  bool sharedAskedAgain = false;
  bool cpuFrameReceivedSent = false;
  // 0 means no descriptor yet, so the first handle does not count as a change: handles 5, 5, 6
  // make one change.
  uint32_t lastHandle = 0;
  uint64_t handleChanges = 0;
  bool stabilityReported = false;
  // The picture the texture shows: a pinned buffer, held until the next pull.
  std::shared_ptr<const uint8_t> given;
  // The size of `given`, kept apart from width and height: those may already belong to a newer
  // descriptor whose buffer was not pinned.
  uint32_t givenWidth = 0;
  uint32_t givenHeight = 0;
};

namespace {

// Sends one stage report to the renderer's side. It does nothing once the session is gone, and a
// failed transmit is ignored, so a caller that marks a stage as sent does not repeat it.
void SendConsumerStage(const std::weak_ptr<IpcSession>& connection, uint64_t session_id, int64_t scene_texture_id,
                       const std::string& stage, uint64_t frame_id, int64_t texture_id, bool fallback) {
  const std::shared_ptr<IpcSession> session = connection.lock();
  if (!session || stage.empty()) return;
  Packet packet;
  packet.type = ClientText;
  packet.sessionId = session_id;
  const std::string text = StageText(StageReport{scene_texture_id, stage, frame_id, texture_id, fallback});
  packet.payload.assign(text.begin(), text.end());
  (void)session->transmit_packet(packet);
}

// The shared form's texture: the newest buffer read in place, held from the pull
// until the next one (the pull copies nothing).
class SharedFrameTexture {
 public:
  explicit SharedFrameTexture(std::shared_ptr<PipeConnectionState> state) : state_(std::move(state)) {}

  // Pins the newest buffer if it can, else gives the picture of the last pull again, so a failed
  // pin does not blank the texture. Null is returned only while no pin has succeeded yet; width
  // and height are then left untouched.
  void* Provide(int32_t* width, int32_t* height) {
    bool first = false;
    std::weak_ptr<IpcSession> session;
    uint64_t frame_id = 0;
    uint64_t session_id = 0;
    int64_t scene = -1;
    void* pixels = nullptr;
    {
      PipeConnectionState& s = *state_;
      std::lock_guard<std::mutex> guard(s.lock);
      // OnDescriptor stores the view and the descriptor's fields in two separate locked steps. A
      // pull between them may find a new view beside the old handle or size; this check then keeps
      // the earlier picture instead of reading the wrong buffer.
      if (s.view && s.viewHandle == s.handle && s.view->width() == s.width && s.view->height() == s.height) {
        if (std::shared_ptr<const uint8_t> pin = s.view->Pin(s.bufferIndex, s.frameId)) {
          // Replacing `given` lets go of the previous pin, unless a Retain() result still shares
          // it.
          s.given = std::move(pin);
          s.givenWidth = s.width;
          s.givenHeight = s.height;
        }
      }
      if (s.given) {
        pixels = const_cast<uint8_t*>(s.given.get());
        *width = static_cast<int32_t>(s.givenWidth);
        *height = static_cast<int32_t>(s.givenHeight);
        // The flag is read and set under one lock, so concurrent pulls send the stage below once.
        first = !s.descriptorRequested;
        s.descriptorRequested = true;
        session = s.session;
        frame_id = s.frameId;
        session_id = s.sessionId;
        scene = s.fromSceneTextureId;
      }
    }
    if (first) SendConsumerStage(session, session_id, scene, "descriptorRequested", frame_id, -1, false);
    return pixels;
  }

  // Shares ownership of the picture last given, so its buffer stays pinned while the caller keeps
  // the result, even after a later pull has moved on. Null before the first picture.
  std::shared_ptr<void> Retain() {
    std::lock_guard<std::mutex> guard(state_->lock);
    return std::const_pointer_cast<uint8_t>(state_->given);
  }

 private:
  std::shared_ptr<PipeConnectionState> state_;
};

// The pixel form's texture: the session's newest picture, held until the next pull. A
// consumer that fell back because its view had not pulled yet asks for the shared form
// again at the first pull: pixel frames cost a copy on both sides for every frame.
class PixelFrameTexture {
 public:
  PixelFrameTexture(std::weak_ptr<IpcSession> session, std::shared_ptr<PipeConnectionState> state)
      : session_(std::move(session)), state_(std::move(state)) {}

  // Gives null when the connection has gone or no picture has arrived. The pull copies no rows: it
  // hands out the session's own packed picture.
  void* Provide(int32_t* width, int32_t* height) {
    const std::shared_ptr<IpcSession> session = session_.lock();
    if (!session) return nullptr;
    const SessionInfo info = session->info();
    if (!info.frame || info.frameWidth == 0 || info.frameHeight == 0) return nullptr;
    void* pixels = nullptr;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      // Shared ownership keeps the returned pointer valid after the session moves on to a newer
      // picture.
      offered_ = info.frame;
      *width = static_cast<int32_t>(info.frameWidth);
      *height = static_cast<int32_t>(info.frameHeight);
      pixels = const_cast<uint8_t*>(offered_->data());
    }
    // Called with mutex_ released, so this lock and the state's lock are never nested.
    AskForTheSharedFormAgain(*session);
    return pixels;
  }

  std::shared_ptr<void> Retain() {
    std::lock_guard<std::mutex> guard(mutex_);
    return std::const_pointer_cast<std::vector<uint8_t>>(offered_);
  }

 private:
  // Repeats the ready message that OnPacket sends in answer to a text. It does so only after a
  // fallback for silence: after unusable buffers, asking again would not make them readable.
  void AskForTheSharedFormAgain(IpcSession& session) {
    uint64_t session_id = 0;
    int64_t scene = -1;
    {
      std::lock_guard<std::mutex> guard(state_->lock);
      // Tested and set under one lock, so two pulls at the same time send one message.
      if (!state_->fallbackForSilence || state_->sharedAskedAgain) return;
      state_->sharedAskedAgain = true;
      session_id = state_->sessionId;
      scene = state_->fromSceneTextureId;
    }
    Packet ready;
    ready.type = ClientText;
    ready.sessionId = session_id;
    const std::string text = ReadyText(scene);
    ready.payload.assign(text.begin(), text.end());
    (void)session.transmit_packet(ready);
  }

  std::weak_ptr<IpcSession> session_;
  std::shared_ptr<PipeConnectionState> state_;
  std::mutex mutex_;
  std::shared_ptr<const std::vector<uint8_t>> offered_;
};

// The callbacks hold the texture by shared_ptr, so it lives as long as the registry keeps them.
// The raw pointer passed along is ignored by the lambdas, and the empty one has nothing to free.
template <typename Texture>
int64_t RegisterTexture(player::TexturePart& textures, std::shared_ptr<Texture> texture) {
  return textures.RegisterRetainedTexture(
      [texture](void*, int32_t* width, int32_t* height) { return texture->Provide(width, height); }, texture.get(),
      [](void*) {}, [texture](void*) { return texture->Retain(); });
}

}  // namespace

RenderPipeConsumer::~RenderPipeConsumer() {
  // Raised before receiving stops, so that a handler still under way gives up at its next
  // generation check.
  clientGeneration_.fetch_add(1);
  // No handler of the connection runs once this consumer is gone.
  if (session_) session_->stop_recv();
}

// Returns -1 when no texture is registered. The mutex is not recursive, so this must not be called
// with receivedTextureMutex_ held; OnDescriptor therefore reads it before taking the lock.
int64_t RenderPipeConsumer::receivedTextureId() const {
  std::lock_guard<std::mutex> guard(receivedTextureMutex_);
  return receivedTextureId_;
}

// messageMutex_ covers only the copy of the callback, so a callback that leads to another Report,
// or to a new callback being set, does not block on it.
void RenderPipeConsumer::Report(const std::string& text) const {
  PipeTextCallback callback;
  {
    std::lock_guard<std::mutex> guard(messageMutex_);
    callback = onPipeMessage_;
  }
  if (callback) callback(text);
}

// Replaces the connection. The old texture, session and client are torn down before the arguments
// are read, so a call that fails leaves no connection behind, not the former one.
bool RenderPipeConsumer::CreateIpcClient(const std::string& arguments, PipeTextCallback on_text) {
  // With the counter at 3, this call and its handlers get 4, and handlers made under 3 are stale
  // from here on, before any of their objects are torn down.
  const uint64_t generation = clientGeneration_.fetch_add(1) + 1;
  auto state = std::make_shared<PipeConnectionState>();
  int64_t taken = -1;
  {
    std::lock_guard<std::mutex> guard(receivedTextureMutex_);
    // Whoever swaps the id out under the lock is the one to unregister it; a handler running
    // beside this sees -1 and cannot do it twice.
    taken = std::exchange(receivedTextureId_, -1);
    receivedTextureIsShared_ = false;
  }
  if (taken >= 0) {
    // The listener hears of the withdrawal before the texture goes. The captured session lives
    // until the unregister callback is destroyed, although session_ is reset just below.
    Report(TextureChangedText(taken));
    (void)textures_.UnregisterTexture(taken, [keep = session_](bool) {});
  }
  if (session_) {
    session_->close();
    session_.reset();
    std::this_thread::sleep_for(kReplacePause);
  }
  client_.reset();

  std::string pipe_name;
  int64_t scene_texture_id = -1;
  try {
    // Malformed text does not throw here: it gives a discarded value, which is not an object, and
    // ends at the check for an empty name. A field of the wrong type does throw, in get, and ends
    // in the catch.
    const nlohmann::json args = nlohmann::json::parse(arguments, nullptr, false);
    if (args.is_object()) {
      if (const auto it = args.find("pipName"); it != args.end()) pipe_name = it->get<std::string>();
      if (const auto it = args.find("fromSceneTextureId"); it != args.end()) scene_texture_id = it->get<int64_t>();
    }
  } catch (const nlohmann::json::exception& error) {
    std::fprintf(stderr, "json exception: %s\n", error.what());
    return false;
  }
  // -1 stands for a missing id, so an explicit -1 is refused as well.
  if (pipe_name.empty() || scene_texture_id == -1) {
    Report(ErrorText("创建pip客户端失败,参数解析错误"));
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(messageMutex_);
    pipeName_ = pipe_name;
    onPipeMessage_ = std::move(on_text);
  }
  client_ = unix_domain::MakeClient(pipe_name);
  if (!client_) {
    Report(ErrorText("创建pip客户端失败"));
    return false;
  }
  std::shared_ptr<IpcSession> session = client_->connect(kConnectTimeout);
  if (!session) {
    std::printf("[Client] connect failed\n");
    std::fflush(stdout);
    Report(ErrorText("连接pip服务失败"));
    return false;
  }
  session_ = session;
  {
    // Filled in before the packet handler is set, so that the first packet already finds its
    // session and scene id.
    std::lock_guard<std::mutex> guard(state->lock);
    state->session = session;
    state->fromSceneTextureId = scene_texture_id;
    state->sessionId = session->info().sessionId;
  }
  // Each connection's handler captures a state of its own, so a late packet of an old connection
  // cannot write into the new one's. `this` is captured raw, which is why the destructor stops
  // receiving.
  session->set_packet_handler([this, generation, state](const SessionInfo& info, Packet& packet) {
    OnPacket(generation, state, info, packet);
  });
  session->set_closed_handler([this, generation](const SessionInfo&, int32_t error) { OnClosed(generation, error); });
  return true;
}

// Sorts packets: a text is reported and answered with the ready message, bytes go by their first
// four characters to the descriptor or the pixel path, and others are dropped without a word.
void RenderPipeConsumer::OnPacket(uint64_t generation, const std::shared_ptr<PipeConnectionState>& state,
                                  const SessionInfo& info, Packet& packet) {
  if (!Current(generation)) return;
  std::weak_ptr<IpcSession> connection;
  int64_t scene = -1;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    connection = state->session;
    scene = state->fromSceneTextureId;
    // The id may still have been 0 when the connection was made; the first packet then supplies it
    // for the stage reports.
    if (state->sessionId == 0) state->sessionId = info.sessionId;
  }
  if (packet.type == TextUtf8) {
    const std::string text(packet.payload.begin(), packet.payload.end());
    std::printf("[Client] recv(type=TextUtf8, sid=%llu): %s\n", static_cast<unsigned long long>(packet.sessionId),
                text.c_str());
    std::fflush(stdout);
    Report(text);
    if (const std::shared_ptr<IpcSession> session = connection.lock()) {
      Packet ready;
      ready.type = ClientText;
      ready.sessionId = packet.sessionId;
      const std::string answer = ReadyText(scene);
      ready.payload.assign(answer.begin(), answer.end());
      (void)session->transmit_packet(ready);
    }
    return;
  }
  if (packet.type != Bytes || packet.payload.size() < 4) return;
  // Checked again because the connection may have been replaced since the first check.
  if (connection.expired() || !Current(generation)) return;
  if (HasMagic(packet.payload, kSharedMagic)) {
    if (packet.payload.size() == kPictureHeadBytes) OnDescriptor(generation, state, info, packet);
  } else if (HasMagic(packet.payload, kPixelMagic)) {
    OnPixels(generation, state, packet);
  }
}

// Works in two steps. Under the state's lock it takes in new buffers and decides which stages to
// report, sending them after the unlock. Under receivedTextureMutex_ it then publishes the
// descriptor and makes sure a shared texture is registered. Unusable buffers end it between the
// two, so the texture keeps what it had.
void RenderPipeConsumer::OnDescriptor(uint64_t generation, const std::shared_ptr<PipeConnectionState>& state,
                                      const SessionInfo& info, Packet& packet) {
  const std::optional<SharedFrameDescriptor> read = DecodeDescriptor(packet.payload);
  if (!read) return;
  const SharedFrameDescriptor& d = *read;
  if (!IsValidDescriptor(d) || d.bufferIndex >= kSharedFrameBuffers) {
    IPC_LOG(warn, "[LiveExtensionD3D11][Consumer] invalid shared frame, sid=%lld handle=0x%08x size=%ux%u body=%zu",
            static_cast<long long>(info.sessionId), d.handle, d.width, d.height, kPictureHeadBytes);
    return;
  }
  // The set's memory comes with the first descriptor that names it.
  std::shared_ptr<SharedFrameView> view;
  bool unusable = false;
  if (!packet.fds.empty()) {
    std::string why;
    // The descriptor's ownership moves into Open, and mapping is done before the lock so that
    // pulls do not wait for it.
    view = SharedFrameView::Open(std::move(packet.fds.front()), d.width, d.height, &why);
    if (!view) {
      IPC_LOG(warn, "[LiveExtensionD3D11][Consumer] shared frames unusable, sid=%lld handle=0x%08x: %s",
              static_cast<long long>(info.sessionId), d.handle, why.c_str());
      unusable = true;
    }
  }
  const int64_t now = SteadyNs();
  bool report_received = false;
  bool report_timeout = false;
  bool report_unusable = false;
  const char* stability = nullptr;
  std::weak_ptr<IpcSession> connection;
  uint64_t session_id = 0;
  int64_t scene = -1;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    PipeConnectionState& s = *state;
    if (view) {
      s.view = view;
      s.viewHandle = d.handle;
    }
    // A descriptor without memory relies on the view already held. If handle 7 came with memory, a
    // later 7 without it is usable, but an 8 without it is not.
    unusable = unusable || !s.view || s.viewHandle != d.handle;
    if (s.firstSharedFrameAt == 0) s.firstSharedFrameAt = now;
    // The chained assignment sets the lasting flag and this call's own report together, here and
    // below.
    if (!s.frameReceivedSent) report_received = s.frameReceivedSent = true;
    if (unusable) {
      // Buffers that cannot be read: pixel frames instead, asked for once.
      if (!s.cpuFallbackRequested) report_unusable = s.cpuFallbackRequested = true;
    } else if (!s.descriptorRequested && !s.cpuFallbackRequested &&
               now - s.firstSharedFrameAt >=
                   std::chrono::duration_cast<std::chrono::nanoseconds>(kDescriptorTimeout).count()) {
      report_timeout = s.cpuFallbackRequested = s.fallbackForSilence = true;
    }
    if (s.lastHandle != 0 && s.lastHandle != d.handle) ++s.handleChanges;
    s.lastHandle = d.handle;
    // Judged once, at the first descriptor numbered 30 or more: if 28 is followed by 31, that is
    // 31. Later handle changes are counted but not reported.
    if (!s.stabilityReported && d.frameId > 29) {
      s.stabilityReported = true;
      stability = s.handleChanges != 0 ? "handleChurnDetected" : "stableHandleConfirmed";
    }
    connection = s.session;
    session_id = s.sessionId;
    scene = s.fromSceneTextureId;
  }
  const int64_t current = receivedTextureId();
  if (report_received) SendConsumerStage(connection, session_id, scene, "frameReceived", d.frameId, -1, false);
  // A timeout only asks for pixel frames. This descriptor is still published below, so the shared
  // texture goes on until pixel frames arrive.
  if (report_timeout) {
    IPC_LOG(warn, "[LiveExtensionD3D11][Consumer] Fluxor descriptor timeout, CPU fallback requested, sid=%lld",
            static_cast<long long>(info.sessionId));
    SendConsumerStage(connection, session_id, scene, "descriptorTimeoutCpuFallback", d.frameId, current, true);
  }
  if (stability != nullptr) SendConsumerStage(connection, session_id, scene, stability, d.frameId, current, false);
  if (unusable) {
    if (report_unusable) {
      SendConsumerStage(connection, session_id, scene, "registrationFailedCpuFallback", d.frameId, -1, true);
    }
    return;
  }

  // Held to the end, so that checking, registering and storing the id are one step for
  // CreateIpcClient and OnPixels.
  std::lock_guard<std::mutex> guard(receivedTextureMutex_);
  // CreateIpcClient raises the generation before it takes this lock. So either this check refuses
  // the frame, or that call finds the id stored here and unregisters it.
  if (!Current(generation)) return;
  // The shared form has come back after pixel frames, so the pixel texture makes way for a shared
  // one under a new id.
  if (receivedTextureId_ >= 0 && !receivedTextureIsShared_) {
    Report(TextureChangedText(receivedTextureId_));
    (void)textures_.UnregisterTexture(receivedTextureId_, nullptr);
    receivedTextureId_ = -1;
  }
  {
    // Published before the texture is registered, so that its very first pull already finds a
    // descriptor.
    std::lock_guard<std::mutex> state_guard(state->lock);
    state->handle = d.handle;
    state->width = d.width;
    state->height = d.height;
    state->bufferIndex = d.bufferIndex;
    state->frameId = d.frameId;
  }
  // One shared texture serves the connection's later descriptors, also when the size changes,
  // because each pull returns its own size.
  if (receivedTextureId_ < 0) {
    const int64_t id = RegisterTexture(textures_, std::make_shared<SharedFrameTexture>(state));
    if (id < 0) {
      IPC_LOG(warn, "[LiveExtensionD3D11][Consumer] GPU texture registration failed, downgrade requested, sid=%lld",
              static_cast<long long>(info.sessionId));
      bool first = false;
      {
        std::lock_guard<std::mutex> state_guard(state->lock);
        first = !state->cpuFallbackRequested;
        state->cpuFallbackRequested = true;
      }
      if (first) SendConsumerStage(connection, session_id, scene, "registrationFailedCpuFallback", d.frameId, -1, true);
      receivedTextureIsShared_ = false;
      return;
    }
    receivedTextureId_ = id;
    receivedTextureIsShared_ = true;
    Report(TextureOkText(id, kTransportShared));
    bool first = false;
    {
      std::lock_guard<std::mutex> state_guard(state->lock);
      // Told once per connection, even if the texture is registered again after a spell of pixel
      // frames.
      first = !state->textureRegisteredSent;
      state->textureRegisteredSent = true;
    }
    if (first) SendConsumerStage(connection, session_id, scene, "textureRegistered", d.frameId, id, false);
  }
  (void)textures_.MarkTextureFrameAvailable(receivedTextureId_);
  if (EveryFrameLogged(d.frameId)) {
    IPC_LOG(info, "[LiveExtensionD3D11][Consumer] frame=%llu handle=0x%08x buffer=%u size=%ux%u textureId=%lld",
            static_cast<unsigned long long>(d.frameId), d.handle, d.bufferIndex, d.width, d.height,
            static_cast<long long>(receivedTextureId_));
  }
}

// Stores the rows in the session, then refreshes the texture, or replaces it when the size or the
// form changed. Unlike OnDescriptor it reports and registers without receivedTextureMutex_, so it
// must check again before it stores a new id.
void RenderPipeConsumer::OnPixels(uint64_t generation, const std::shared_ptr<PipeConnectionState>& state,
                                  const Packet& packet) {
  const std::optional<PixelFrameHead> read = DecodePixelHead(packet.payload);
  // The head is checked against the payload's real size before set_frame reads rows from it.
  if (!read || !IsValidPixelFrame(*read, packet.payload.size())) return;
  const PixelFrameHead& head = *read;
  std::weak_ptr<IpcSession> connection;
  uint64_t session_id = 0;
  int64_t scene = -1;
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    first = !state->cpuFrameReceivedSent;
    state->cpuFrameReceivedSent = true;
    connection = state->session;
    session_id = state->sessionId;
    scene = state->fromSceneTextureId;
  }
  if (first) SendConsumerStage(connection, session_id, scene, "cpuFrameReceived", head.frameId, receivedTextureId(), false);
  const std::shared_ptr<IpcSession> session = connection.lock();
  if (!session) return;
  // Taken before set_frame, which would otherwise make the sizes below equal: 640x360 followed by
  // 1280x720 counts as resized.
  const SessionInfo before = session->info();
  // Rows `stride` apart, copied row by row into one packed picture.
  session->set_frame(head.width, head.height, packet.payload.data() + kPictureHeadBytes, head.stride);
  const bool resized = before.frameWidth != head.width || before.frameHeight != head.height;

  int64_t withdrawn = -1;
  int64_t current = -1;
  bool needed = false;
  {
    std::lock_guard<std::mutex> guard(receivedTextureMutex_);
    if (!Current(generation)) return;
    if (receivedTextureId_ >= 0 && (receivedTextureIsShared_ || resized)) {
      // Taking the id out under the lock makes this call the only one to unregister it.
      withdrawn = std::exchange(receivedTextureId_, -1);
    }
    receivedTextureIsShared_ = false;
    current = receivedTextureId_;
    needed = receivedTextureId_ < 0;
  }
  if (withdrawn >= 0) {
    Report(TextureChangedText(withdrawn));
    (void)textures_.UnregisterTexture(withdrawn, nullptr);
  }
  if (!needed) {
    (void)textures_.MarkTextureFrameAvailable(current);
  } else {
    const int64_t id = RegisterTexture(textures_, std::make_shared<PixelFrameTexture>(connection, state));
    // The id stays -1, so the next pixel frame tries to register again.
    if (id < 0) return;
    bool kept = false;
    {
      std::lock_guard<std::mutex> guard(receivedTextureMutex_);
      // While the lock was free, the connection may have been replaced or another texture stored.
      // The new texture then belongs to nobody and is unregistered below, unannounced.
      if (Current(generation) && receivedTextureId_ < 0) {
        receivedTextureId_ = id;
        kept = true;
      }
    }
    if (!kept) {
      (void)textures_.UnregisterTexture(id, nullptr);
      return;
    }
    current = id;
    Report(TextureOkText(id, kTransportPixelCopy));
    (void)textures_.MarkTextureFrameAvailable(id);
  }
  if (EveryFrameLogged(head.frameId)) {
    IPC_LOG(info, "[LiveExtensionD3D11][Consumer] CPU fallback frame=%llu payload=%u size=%ux%u textureId=%lld",
            static_cast<unsigned long long>(head.frameId), head.byteCount, head.width, head.height,
            static_cast<long long>(current));
  }
}

// Only reports the closing; the texture stays registered until CreateIpcClient runs again. A
// connection closed by CreateIpcClient itself is already of an older generation, so it is not
// reported as lost.
void RenderPipeConsumer::OnClosed(uint64_t generation, int32_t error) {
  if (!Current(generation)) return;
  std::printf("[Client] closed err=%d\n", error);
  std::fflush(stdout);
  Report(ErrorText("client:pip服务连接已关闭"));
}

}  // namespace ipc
