// The producer's end of the render pipe: a listening Unix socket (the Linux form
// of the named-pipe server) whose one thread takes the clients of this user, gives
// each a session with the next id (from 1, never reused while the server lives),
// greets it with the hello packet and hands it to the new-session handler, and then
// reads every session as its bytes come (no thread per client).
//
// Any process of this user can connect, so the sessions are bounded (ServerLimits): a number
// at once and of one process (more are closed as they come, and logged), and a client
// that sends nothing soon after its hello is closed.
//
// The socket file is made with mode 0600 in the user's runtime folder; a file left
// at the path by an ended server is removed first, but only when it is this user's
// socket and nobody listens on it. A client of another user is closed before its
// hello, and logged. The file goes at stop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "ipc/ipc_session.h"

namespace ipc {

class IpcServer {
 public:
  using SessionHandler = std::function<void(std::shared_ptr<IpcSession>)>;
  using SessionClosedHandler = std::function<void(const SessionInfo&, int32_t error)>;

  virtual ~IpcServer() = default;
  // False when already running, or when the socket cannot be made at its path.
  [[nodiscard]] virtual bool start() = 0;
  // Ends every session (each one's closed handler has run when it returns) and the
  // accept thread. Not from a handler of this server.
  virtual void stop() = 0;
  virtual void set_session_handler(SessionHandler handler) = 0;
  virtual void set_session_closed_handler(SessionClosedHandler handler) = 0;
  virtual void transmit_packet_to_all(const Packet& packet) = 0;
  // Session id 0: each session its own.
  virtual void transmit_bytes_to_all(std::span<const uint8_t> bytes, uint64_t session_id) = 0;
};

namespace unix_domain {

// How many sessions a server keeps, and how long a silent one.
struct ServerLimits {
  size_t sessions = 32;
  size_t sessionsPerProcess = 4;  // a window process has one
  std::chrono::milliseconds firstPacket{10000};  // a consumer answers the greeting at once
};

class UnixServer final : public IpcServer {
 public:
  explicit UnixServer(std::string path, ServerLimits limits = {});
  ~UnixServer() override;
  UnixServer(const UnixServer&) = delete;
  UnixServer& operator=(const UnixServer&) = delete;

  bool start() override;
  void stop() override;
  void set_session_handler(SessionHandler handler) override;
  void set_session_closed_handler(SessionClosedHandler handler) override;
  void transmit_packet_to_all(const Packet& packet) override;
  void transmit_bytes_to_all(std::span<const uint8_t> bytes, uint64_t session_id) override;

  const std::string& path() const { return path_; }
  size_t sessionCount() const;

  struct State;

 private:
  std::string path_;
  std::shared_ptr<State> state_;
};

// A server for a pipe name (MakePipePath); null when the name gives no path.
std::unique_ptr<IpcServer> MakeServer(const std::string& pipe_name);

// Removes the socket files in the runtime folder whose names are `stem` followed by
// digits (the pipes of ended processes, "preview.renderpipe.<pid>") when they are this
// user's sockets and nobody listens on them: a server killed without its stop leaves
// its file. The number removed.
int RemoveStaleSockets(const std::string& stem);

}  // namespace unix_domain
}  // namespace ipc
