/*
 * Runs the server end of the pipe: it greets each session, reads the texts that come back and
 * turns a valid "ready" into a consumer entry in the renderer directory. CreateIpcServer installs
 * the handlers, OnSession ties a packet handler to each new session, OnText does the registering
 * and OnClosed undoes it. Every step is also reported to the app's text callable. That callable
 * and the pipe name are shared between threads and guarded by the mutex; the server pointer is
 * not.
 */
#include "ipc/render_pipe_producer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ipc/ipc_log.h"
#include "ipc/render_pipe_messages.h"

namespace ipc {

RenderPipeProducer::~RenderPipeProducer() {
  // The server's handlers capture this, so it is stopped while the members they use still exist.
  if (server_) server_->stop();
}

std::string RenderPipeProducer::pipeName() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return pipeName_;
}

void RenderPipeProducer::Report(const std::string& text) const {
  // The callable is copied under the lock and run after it is released. Run under the lock, a
  // callable that asks for pipeName() would deadlock, as the mutex is not recursive.
  PipeTextCallback callback;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    callback = onPipeMessage_;
  }
  if (callback) callback(text);
}

bool RenderPipeProducer::CreateIpcServer(const std::string& pipe_name, PipeTextCallback on_text) {
  // The old server goes before the name and callable change, so the two servers never run side by
  // side.
  if (server_) {
    server_->stop();
    server_.reset();
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pipeName_ = pipe_name;
    onPipeMessage_ = std::move(on_text);
  }
  // The pipes of processes killed without their stop ("<stem>.<pid>") go first.
  const size_t dot = pipe_name.find_last_of('.');
  // Only a name whose part after the last dot is all digits qualifies: "preview.renderpipe.4321"
  // clears by the stem "preview.renderpipe.", dot included, while a name ending in a dot clears
  // nothing.
  if (dot != std::string::npos && dot + 1 < pipe_name.size() &&
      std::all_of(pipe_name.begin() + static_cast<long>(dot) + 1, pipe_name.end(), ::isdigit)) {
    (void)unix_domain::RemoveStaleSockets(pipe_name.substr(0, dot + 1));
  }
  server_ = unix_domain::MakeServer(pipe_name);
  if (!server_) {
    Report(ErrorText("创建pip服务失败"));
    return false;
  }
  // Both handlers are set before start(), so the first session already finds them.
  server_->set_session_handler([this](std::shared_ptr<IpcSession> session) { OnSession(session); });
  server_->set_session_closed_handler([this](const SessionInfo& info, int32_t error) { OnClosed(info, error); });
  const bool started = server_->start();
  Report(started ? "服务启动成功" : "服务启动失败");
  return started;
}

void RenderPipeProducer::OnSession(const std::shared_ptr<IpcSession>& session) {
  const uint64_t id = session->info().sessionId;
  std::printf("[Server] client id=%llu\n", static_cast<unsigned long long>(id));
  std::fflush(stdout);
  Report(MessageText("已连接Client " + std::to_string(id)));
  // The handler holds its session; the transport lets go of it when the session ends.
  session->set_packet_handler([this, session](const SessionInfo& info, Packet& packet) {
    OnText(session, info, packet);
  });
  Packet greeting;
  greeting.type = TextUtf8;
  greeting.sessionId = id;
  const std::string text = GreetingText();
  greeting.payload.assign(text.begin(), text.end());
  (void)session->transmit_packet(greeting);
}

void RenderPipeProducer::OnText(const std::shared_ptr<IpcSession>& session, const SessionInfo& info,
                                const Packet& packet) {
  const auto id = static_cast<unsigned long long>(info.sessionId);
  if (packet.type != ClientText) {
    std::printf("[Server] recv from %llu type=%u len=%zu\n", id, static_cast<unsigned>(packet.type),
                packet.payload.size());
    std::fflush(stdout);
    return;
  }
  const std::string text(packet.payload.begin(), packet.payload.end());
  std::printf("[Server] recv from %llu: %s\n", id, text.c_str());
  std::fflush(stdout);
  const ConsumerText read = ReadConsumerText(text);
  if (!read.consumerStage.empty()) {
    IPC_LOG(info,
            "[LiveExtensionD3D11][Producer] consumer stage=%s sid=%lld sceneTextureId=%lld frame=%llu "
            "fluxorTextureId=%lld",
            read.consumerStage.c_str(), static_cast<long long>(info.sessionId),
            static_cast<long long>(read.fromSceneTextureId), static_cast<unsigned long long>(read.frameId),
            static_cast<long long>(read.fluxorTextureId));
  }
  Report(MessageText("收到Client " + std::to_string(id) + " 消息: " + text));
  // Plain stage reports end here, as they carry no "ready". A missing scene id reads as -1 and
  // fails the lower limit too.
  if (!read.ready || read.fromSceneTextureId < kFirstSceneTextureId) return;
  // A refusal is not answered or reported; only the success is logged.
  if (renderers_.AddPipeConsumer(read.fromSceneTextureId, session, read.supportsSharedFrames)) {
    IPC_LOG(info, "[LiveExtensionD3D11][Producer] client ready, sid=%lld sceneTextureId=%lld shared=%s",
            static_cast<long long>(info.sessionId), static_cast<long long>(read.fromSceneTextureId),
            read.supportsSharedFrames ? "true" : "false");
  }
}

void RenderPipeProducer::OnClosed(const SessionInfo& info, int32_t error) {
  // Called for every closed session, also one that never sent "ready". The renderers drop the
  // session before the app logic hears of the closing.
  renderers_.RemovePipeSession(info.sessionId);
  Report(MessageText("[Server] 已断开连接 si=" + std::to_string(info.sessionId) + " err=" + std::to_string(error)));
}

}  // namespace ipc
