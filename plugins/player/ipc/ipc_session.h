// The connection of either side of the render pipe: it reads packets as their bytes
// arrive (each no longer than its kind may be on this side, packet_reader.h) and hands
// them to the packet handler (fragments reassembled first), its transmit operations
// write packets under a write lock that keeps one packet's bytes together, and its state
// is Connected until it is closed or a read fails. A client's session reads on a thread
// of its own; the server's sessions are read by the server's one thread (`Pump`).
// Handler slots may be replaced while the receive thread runs: the thread calls a
// copy taken under the info lock, and it drops them all once it ends (a handler
// that holds its session then no longer keeps it alive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "ipc/ipc_packet.h"

namespace ipc {

class IpcSession {
 public:
  using PacketHandler = std::function<void(const SessionInfo&, Packet&)>;
  using ClosedHandler = std::function<void(const SessionInfo&, int32_t error)>;
  using StateHandler = std::function<void(int32_t state, int32_t error)>;

  virtual ~IpcSession() = default;
  // A copy taken under the info lock.
  virtual SessionInfo info() const = 0;
  // Keeps a tightly packed copy of a width × height picture of 4-byte pixels whose
  // rows lie `stride` bytes apart (null pixels: only the size). A picture a reader
  // still holds (SessionInfo::frame) is never written over: a new one is made.
  virtual void set_frame(uint32_t width, uint32_t height, const uint8_t* pixels, size_t stride) = 0;
  // False when the session is closed, the packet is refused, or the socket could not
  // take it in time (then nothing was sent: counted in droppedPackets).
  [[nodiscard]] virtual bool transmit_packet(const Packet& packet) = 0;
  // A binary message (type Bytes) of the parts joined, in fragments above 1 MiB;
  // refused above 16 MiB. The first fragment is held back like a packet the socket
  // cannot take; once it went, the message is finished or the session closed.
  [[nodiscard]] virtual bool transmit_bytes(std::span<const std::span<const uint8_t>> parts, uint64_t session_id) = 0;
  [[nodiscard]] bool transmit_bytes(std::span<const uint8_t> bytes, uint64_t session_id) {
    return transmit_bytes(std::span<const std::span<const uint8_t>>(&bytes, 1), session_id);
  }
  virtual void close() = 0;
  // Closes the session and ends its receive thread: joined, unless called from it
  // (the thread then finishes by itself). No handler of the session runs afterwards.
  virtual void stop_recv() = 0;
  virtual void set_packet_handler(PacketHandler handler) = 0;
  virtual void set_closed_handler(ClosedHandler handler) = 0;
  virtual int32_t state() const = 0;
  virtual void set_state_handler(StateHandler handler) = 0;
  // Packets not sent because the socket could not take them in time.
  virtual uint64_t droppedPackets() const = 0;
};

namespace unix_domain {

// A session over a connected Unix stream socket (the Linux form of the named-pipe
// session). Either its receive thread starts with start_recv, or the thread of its
// server reads it with Pump and ends it with Finish.
class UnixSession final : public IpcSession {
 public:
  enum class Side { server, client };
  UnixSession(UniqueFd socket, uint64_t session_id, Side side);
  ~UnixSession() override;
  UnixSession(const UnixSession&) = delete;
  UnixSession& operator=(const UnixSession&) = delete;

  // Starts the receive thread (once). Not for a session its server reads.
  void start_recv();
  // The session is read by its server's thread from now on: stop_recv then ends it
  // there, after a Pump in progress on another thread.
  void serve_from_shared_thread();
  void stop_recv() override;

  // For the server's thread: the socket to wait on (-1 once closed), a read of what it
  // holds (false once the session is over, *error the read's code), and the end (the
  // closed handler runs, once, and every handler slot is emptied).
  int socket_for_polling() const;
  [[nodiscard]] bool Pump(int32_t* error);
  void Finish(int32_t error);
  // Whether any packet came since the session began.
  bool heard() const;

  SessionInfo info() const override;
  void set_frame(uint32_t width, uint32_t height, const uint8_t* pixels, size_t stride) override;
  bool transmit_packet(const Packet& packet) override;
  using IpcSession::transmit_bytes;
  bool transmit_bytes(std::span<const std::span<const uint8_t>> parts, uint64_t session_id) override;
  void close() override;
  void set_packet_handler(PacketHandler handler) override;
  void set_closed_handler(ClosedHandler handler) override;
  int32_t state() const override;
  void set_state_handler(StateHandler handler) override;
  uint64_t droppedPackets() const override;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
  std::mutex threadMutex_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace unix_domain
}  // namespace ipc
