// The main window's side of the render pipe: the server named by the app
// ("preview.renderpipe." and its process id), its greeting to every consumer,
// and the consumers' texts: a "ready" for a scene texture of 2027 or more that a
// scene renderer draws makes the session a consumer of that renderer, in the
// shared form or with pixel frames as the text says. What it reports goes to the
// app logic through the text callable (the picture channel's events).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ipc/ipc_server.h"

namespace ipc {

using PipeTextCallback = std::function<void(const std::string& text)>;

// The scene renderers as the producer reaches them.
class PipeConsumerDirectory {
 public:
  virtual ~PipeConsumerDirectory() = default;
  // False when no renderer is registered under the texture id, or it takes no more
  // consumers.
  [[nodiscard]] virtual bool AddPipeConsumer(int64_t texture_id, std::shared_ptr<IpcSession> session,
                                             bool shared) = 0;
  // The session leaves every renderer.
  virtual void RemovePipeSession(uint64_t session_id) = 0;
};

class RenderPipeProducer {
 public:
  // Scene textures below this id are no scene renderer's.
  static constexpr int64_t kFirstSceneTextureId = 2027;

  explicit RenderPipeProducer(PipeConsumerDirectory& renderers) : renderers_(renderers) {}
  ~RenderPipeProducer();
  RenderPipeProducer(const RenderPipeProducer&) = delete;
  RenderPipeProducer& operator=(const RenderPipeProducer&) = delete;

  // Stops a server made before, then serves `pipe_name`; reports "服务启动成功" or
  // "服务启动失败" (and {"error":"创建pip服务失败"} when the name gives no server). A name
  // ending in a number first clears the stale sockets of its stem (RemoveStaleSockets).
  [[nodiscard]] bool CreateIpcServer(const std::string& pipe_name, PipeTextCallback on_text);
  std::string pipeName() const;

 private:
  void Report(const std::string& text) const;
  void OnSession(const std::shared_ptr<IpcSession>& session);
  void OnText(const std::shared_ptr<IpcSession>& session, const SessionInfo& info, const Packet& packet);
  void OnClosed(const SessionInfo& info, int32_t error);

  PipeConsumerDirectory& renderers_;
  mutable std::mutex mutex_;  // the name and the text callable (handlers run on other threads)
  std::string pipeName_;
  PipeTextCallback onPipeMessage_;
  std::unique_ptr<IpcServer> server_;  // UI thread only
};

}  // namespace ipc
