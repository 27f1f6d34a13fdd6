// The consumer's end of the render pipe: connects to the producer's socket (the
// Linux form of the named-pipe client) and gives the connection's session, whose
// id arrives with the producer's hello. A server of another user is refused.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "ipc/ipc_session.h"

namespace ipc {

class IpcClient {
 public:
  virtual ~IpcClient() = default;
  // The session, receiving; empty when nobody serves the pipe or it cannot be
  // reached within `timeout`.
  virtual std::shared_ptr<IpcSession> connect(std::chrono::milliseconds timeout) = 0;
};

namespace unix_domain {

class UnixClient final : public IpcClient {
 public:
  explicit UnixClient(std::string path) : path_(std::move(path)) {}
  std::shared_ptr<IpcSession> connect(std::chrono::milliseconds timeout) override;

 private:
  std::string path_;
};

// A client of a pipe name (MakePipePath); null when the name gives no path.
std::unique_ptr<IpcClient> MakeClient(const std::string& pipe_name);

}  // namespace unix_domain
}  // namespace ipc
