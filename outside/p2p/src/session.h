// One open session: eight channel sockets driven by one I/O thread. Shared by the
// client and the device side. A reader of a channel without a receive handler takes
// its bytes from the channel's socket itself and waits there, so a reply reaches it
// without a turn of the I/O thread; the I/O thread takes them while no reader waits.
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
  // Talk (client to device on P2P_CHANNEL_TALK) is a paced trickle of sound, 16 kB a
  // second at most. The client's send buffer and the device's receive buffers for it are
  // small, so that a device that stops reading shows at the client within seconds (its
  // queue stops draining) instead of after megabytes. The channel's other direction, a
  // record stream, keeps the usual sizes.
  static constexpr std::size_t kTalkBufferBytes = 16u * 1024u;
  enum class Side { client, device };

  // Takes the connected sockets of channels 0..7 and starts the I/O thread.
  static std::shared_ptr<Session> start(std::array<Fd, P2P_CHANNEL_COUNT> sockets, Side side);
  // Same without starting the I/O thread: writes are queued until startIo(), so bytes
  // queued first (a handshake answer) go out first.
  static std::shared_ptr<Session> create(std::array<Fd, P2P_CHANNEL_COUNT> sockets, Side side);
  void startIo();
  // Called on the I/O thread after new bytes of the channel arrived, and once when the
  // session ended. Set before startIo.
  void setReceiveHandler(int channel, std::function<void()> handler);
  void setEndHandler(std::function<void()> handler);
  // The channel's bytes stay in its socket for readers (one that polls a duplicate of
  // it, or waits in read). Set before startIo.
  void setPolledByCaller(int channel);
  // A new descriptor of the channel's socket (close-on-exec), for the caller's poll.
  int duplicateSocket(int channel, int* fd) const;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  uint64_t id() const { return id_; }

  int read(int channel, void* buf, int* size, int timeoutMs);
  int write(int channel, const void* data, int size);
  int checkBuffer(int channel, uint32_t* writeQueued, uint32_t* readAvailable) const;

  // Closes from this side; readers then get P2P_ERR_SESSION_CLOSED_CALLED.
  void close();
  // close(), then waits until the I/O thread ended (its end handler has returned).
  // On the I/O thread itself (from a handler) it only closes.
  void closeAndWait();
  bool isOpen() const;
  // P2P_OK while open, else the error readers get once their buffer is empty.
  int closeReason() const;
  // A held session moves no bytes either way, its sockets left open, as a peer that
  // stopped does: the I/O thread leaves the sockets alone, writes are only queued and
  // readers wait. Releasing it lets the bytes flow again. A peer that closes its end
  // still ends the session.
  void hold(bool held);

 private:
  Session(std::array<Fd, P2P_CHANNEL_COUNT> sockets, Side side);
  // The owners' deleter: see session.cpp.
  static void release(Session* session);
  void run();
  void joinIo();
  void endLocked(int reason);
  [[nodiscard]] bool pumpIn(int channel);   // false when the socket ended
  [[nodiscard]] bool pumpOut(int channel);  // false when the socket failed

  struct Channel {
    Fd socket;                // closed with the session object; shut down when the session ends
    ByteQueue received;       // taken from the socket by the I/O thread, not read yet
    ByteQueue toSend;
    std::condition_variable readable;  // readers of a channel with a receive handler wait here
    std::mutex readerMutex;   // one exact-size read at a time
    mutable std::mutex socketMutex;  // taking bytes from the socket and queueing them is one step
    EventFd readerWake;       // wakes a reader waiting on the socket
    bool readerOnSocket = false;  // mutex_: a reader waits on the socket itself
    bool ioPollsIn = false;       // mutex_: the I/O thread's current poll watches the socket's input
    bool polledByCaller = false;  // set before the I/O thread starts: it never takes the input
    std::size_t receiveLimit = kReceiveLimit;  // the I/O thread takes no more while this many wait
  };

  // Copies queued bytes into out up to want; wakes the I/O thread when that made room.
  void takeQueuedLocked(Channel& channel, char* out, std::size_t want, std::size_t* got);
  // Copies the channel's queued bytes, then what its socket holds, into out up to
  // want; false when the socket ended or failed. Called with socketMutex held.
  [[nodiscard]] bool takeBytes(Channel& channel, char* out, std::size_t want, std::size_t* got);
  // Waits on the channel's socket until bytes came, the session ended or the deadline.
  void waitOnSocket(Channel& channel, Deadline deadline);
  // Waits while the session is held; false when the deadline came first (or at once
  // with `noWait`).
  bool waitWhileHeld(Deadline deadline, bool noWait);

  const uint64_t id_;
  mutable std::mutex mutex_;
  std::array<Channel, P2P_CHANNEL_COUNT> channels_;
  int closeReason_ = P2P_OK;
  bool held_ = false;
  bool releasedSinceTurn_ = false;  // the hold ended: the I/O thread hands on what it took meanwhile
  std::condition_variable released_;  // readers of a held session wait here
  EventFd wake_;
  std::thread thread_;
  std::mutex joinMutex_;  // one joiner at a time
  std::array<std::function<void()>, P2P_CHANNEL_COUNT> receiveHandlers_;
  std::function<void()> endHandler_;
  bool orphaned_ = false;  // I/O thread only: the last owner let go on it, the thread deletes
};

}  // namespace p2p::detail
