// A window's side of the render pipe (the sub render window, the live extension
// windows): connects to the main window's pipe for one scene texture, answers the
// producer's greeting with "ready" for the shared form, and shows what arrives as a
// texture of its own: the shared form's buffers read in place ("memfd-shared"), or
// after a fallback the pixel frames it keeps ("pixel-copy"). It falls back when its
// view has not asked for the picture 2 s after the first descriptor, or when the
// buffers cannot be used; after the first, it asks for the shared form again (once)
// as soon as its view pulls the pixel texture. Each texture it registers or withdraws is told to the
// app logic ("VideoTextureOK", "VideoTextureChanged").
//
// Every CreateIpcClient starts a generation: the previous texture is withdrawn
// first, the previous connection closed, and every late callback of an older
// generation changes nothing. The handlers run on the connection's receive thread,
// the texture's provider on the UI thread. Lock order: the received-texture lock
// before a connection state's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/ipc_client.h"
#include "ipc/render_pipe_producer.h"

namespace player {
class TexturePart;
}

namespace ipc {

struct PipeConnectionState;

class RenderPipeConsumer {
 public:
  static constexpr std::chrono::milliseconds kConnectTimeout{10000};
  static constexpr std::chrono::milliseconds kReplacePause{200};
  static constexpr std::chrono::seconds kDescriptorTimeout{2};

  explicit RenderPipeConsumer(player::TexturePart& textures) : textures_(textures) {}
  ~RenderPipeConsumer();
  RenderPipeConsumer(const RenderPipeConsumer&) = delete;
  RenderPipeConsumer& operator=(const RenderPipeConsumer&) = delete;

  // `arguments`: JSON with "pipName" and "fromSceneTextureId". UI thread; blocks for
  // the pause after closing a connection and for the connect.
  [[nodiscard]] bool CreateIpcClient(const std::string& arguments, PipeTextCallback on_text);
  int64_t receivedTextureId() const;

 private:
  void Report(const std::string& text) const;
  void OnPacket(uint64_t generation, const std::shared_ptr<PipeConnectionState>& state, const SessionInfo& info,
                Packet& packet);
  void OnDescriptor(uint64_t generation, const std::shared_ptr<PipeConnectionState>& state, const SessionInfo& info,
                    Packet& packet);
  void OnPixels(uint64_t generation, const std::shared_ptr<PipeConnectionState>& state, const Packet& packet);
  void OnClosed(uint64_t generation, int32_t error);
  bool Current(uint64_t generation) const { return clientGeneration_.load() == generation; }

  player::TexturePart& textures_;
  std::atomic<uint64_t> clientGeneration_{0};

  mutable std::mutex messageMutex_;  // the text callable and the pipe's name
  PipeTextCallback onPipeMessage_;
  std::string pipeName_;

  // UI thread only.
  std::unique_ptr<IpcClient> client_;
  std::shared_ptr<IpcSession> session_;

  mutable std::mutex receivedTextureMutex_;
  int64_t receivedTextureId_ = -1;
  bool receivedTextureIsShared_ = false;
};

}  // namespace ipc
