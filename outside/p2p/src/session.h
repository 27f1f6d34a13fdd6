// One open session: eight channel sockets driven by one I/O thread. Shared by the
// client and the device side.
#pragma once

#include <array>
#include <functional>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "byte_queue.h"
#include "p2p/p2p_types.h"
#include "socket_io.h"

namespace p2p::detail {

class Session {
 public:
  static constexpr std::size_t kReceiveLimit = 4u * 1024u * 1024u;

  // Takes the connected sockets of channels 0..7 and starts the I/O thread.
  static std::shared_ptr<Session> start(std::array<Fd, P2P_CHANNEL_COUNT> sockets);
  // Same without starting the I/O thread: writes are queued until startIo(), so bytes
  // queued first (a handshake answer) go out first.
  static std::shared_ptr<Session> create(std::array<Fd, P2P_CHANNEL_COUNT> sockets);
  void startIo();
  // Called on the I/O thread after new bytes of the channel arrived, and once when the
  // session ended. Set before startIo.
  void setReceiveHandler(int channel, std::function<void()> handler);
  void setEndHandler(std::function<void()> handler);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  uint64_t id() const { return _id; }

  int read(int channel, void* buf, int* size, int timeoutMs);
  int write(int channel, const void* data, int size);
  int checkBuffer(int channel, uint32_t* writeQueued, uint32_t* readAvailable) const;

  // Closes from this side; readers then get P2P_ERR_SESSION_CLOSED_CALLED.
  void close();
  bool isOpen() const;
  // P2P_OK while open, else the error readers get once their buffer is empty.
  int closeReason() const;

 private:
  explicit Session(std::array<Fd, P2P_CHANNEL_COUNT> sockets);
  void run();
  void endLocked(int reason);
  [[nodiscard]] bool pumpIn(int channel);   // false when the socket ended
  [[nodiscard]] bool pumpOut(int channel);  // false when the socket failed

  struct Channel {
    Fd socket;
    ByteQueue received;
    ByteQueue toSend;
    std::condition_variable readable;
    std::mutex readerMutex;  // one exact-size read at a time
  };

  const uint64_t _id;
  mutable std::mutex _mutex;
  std::array<Channel, P2P_CHANNEL_COUNT> _channels;
  int _closeReason = P2P_OK;
  EventFd _wake;
  std::thread _thread;
  std::array<std::function<void()>, P2P_CHANNEL_COUNT> _receiveHandlers;
  std::function<void()> _endHandler;
};

}  // namespace p2p::detail
