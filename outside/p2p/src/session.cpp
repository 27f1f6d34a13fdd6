#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace p2p::detail {
namespace {

std::atomic<uint64_t> nextSessionId{1};
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kSendChunk = 256 * 1024;

bool validChannel(int channel) { return channel >= 0 && channel < P2P_CHANNEL_COUNT; }

// Milliseconds for poll until the deadline, rounded up (-1: none).
int pollTimeout(Deadline deadline) {
  if (deadline == Deadline::max()) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
}

}  // namespace

std::shared_ptr<Session> Session::start(std::array<Fd, P2P_CHANNEL_COUNT> sockets, Side side) {
  auto session = create(std::move(sockets), side);
  session->startIo();
  return session;
}

std::shared_ptr<Session> Session::create(std::array<Fd, P2P_CHANNEL_COUNT> sockets, Side side) {
  return std::shared_ptr<Session>(new Session(std::move(sockets), side), &Session::release);
}

// The last owner may let go on the session's own I/O thread, from inside a receive or end
// handler. Deleting there would free the object under the loop still running in it, so
// the session is only closed, and the thread deletes it once its loop has ended.
void Session::release(Session* session) {
  if (session->thread_.joinable() && session->thread_.get_id() == std::this_thread::get_id()) {
    session->close();
    session->orphaned_ = true;
    return;
  }
  delete session;
}

void Session::setReceiveHandler(int channel, std::function<void()> handler) {
  if (validChannel(channel)) receiveHandlers_[channel] = std::move(handler);
}

void Session::setEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }

void Session::setPolledByCaller(int channel) {
  if (validChannel(channel)) channels_[channel].polledByCaller = true;
}

int Session::duplicateSocket(int channel, int* fd) const {
  if (!validChannel(channel) || fd == nullptr) return P2P_ERR_INVALID_PARAMETER;
  *fd = ::fcntl(channels_[channel].socket.get(), F_DUPFD_CLOEXEC, 0);
  return *fd < 0 ? P2P_ERR_SOCKET : P2P_OK;
}

void Session::startIo() {
  if (thread_.joinable()) return;
  thread_ = std::thread([this] {
    run();
    if (!orphaned_) return;
    thread_.detach();  // nobody else holds the session: nobody joins this thread
    delete this;
  });
}

Session::Session(std::array<Fd, P2P_CHANNEL_COUNT> sockets, Side side) : id_(nextSessionId.fetch_add(1)) {
  for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
    (void)setNonBlocking(sockets[ch].get());  // cannot fail on a socket we hold open
    channels_[ch].socket = std::move(sockets[ch]);
  }
  // A size set by hand also stops the kernel from growing that buffer.
  const int talkBytes = static_cast<int>(kTalkBufferBytes);
  auto& talk = channels_[P2P_CHANNEL_TALK];
  if (side == Side::client) {
    (void)::setsockopt(talk.socket.get(), SOL_SOCKET, SO_SNDBUF, &talkBytes, sizeof talkBytes);
  } else {
    (void)::setsockopt(talk.socket.get(), SOL_SOCKET, SO_RCVBUF, &talkBytes, sizeof talkBytes);
    talk.receiveLimit = kTalkBufferBytes;
  }
}

Session::~Session() {
  close();
  std::lock_guard lock(joinMutex_);
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
  else thread_.join();
}

void Session::joinIo() {
  std::lock_guard lock(joinMutex_);
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Session::endLocked(int reason) {
  if (closeReason_ != P2P_OK) return;
  closeReason_ = reason;
  for (auto& channel : channels_) {
    channel.readable.notify_all();
    channel.readerWake.signal();
  }
  released_.notify_all();
  wake_.signal();
}

void Session::hold(bool held) {
  std::lock_guard lock(mutex_);
  if (held_ == held) return;
  held_ = held;
  wake_.signal();  // the I/O thread takes the new interest at once
  if (held) {
    for (auto& channel : channels_) channel.readerWake.signal();  // a reader on its socket leaves it
    return;
  }
  releasedSinceTurn_ = true;
  released_.notify_all();
}

void Session::close() {
  std::lock_guard lock(mutex_);
  endLocked(P2P_ERR_SESSION_CLOSED_CALLED);
}

void Session::closeAndWait() {
  close();
  joinIo();
}

bool Session::isOpen() const {
  std::lock_guard lock(mutex_);
  return closeReason_ == P2P_OK;
}

int Session::closeReason() const {
  std::lock_guard lock(mutex_);
  return closeReason_;
}

bool Session::pumpIn(int channel) {
  auto& ch = channels_[channel];
  char buffer[kChunk];
  ssize_t n = 0;
  int error = 0;
  {
    std::lock_guard socketLock(ch.socketMutex);
    n = ::recv(ch.socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    error = errno;
    if (n > 0) {
      std::lock_guard lock(mutex_);
      ch.received.append(buffer, static_cast<std::size_t>(n));
      ch.readable.notify_all();
      if (ch.readerOnSocket) ch.readerWake.signal();  // it came here instead of to the waiting reader
    }
  }
  if (n > 0) {
    if (receiveHandlers_[channel]) receiveHandlers_[channel]();
    return true;
  }
  if (n == 0) return false;
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

bool Session::pumpOut(int channel) {
  std::lock_guard lock(mutex_);
  auto& queue = channels_[channel].toSend;
  if (queue.empty()) return true;
  const ssize_t n = ::send(channels_[channel].socket.get(), queue.front(), std::min(queue.size(), kSendChunk),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n > 0) {
    queue.consume(static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

namespace {

// poll-style event bits from epoll's (the same meaning).
short pollEvents(uint32_t events) {
  short out = 0;
  if (events & EPOLLIN) out |= POLLIN;
  if (events & EPOLLOUT) out |= POLLOUT;
  if (events & EPOLLHUP) out |= POLLHUP;
  if (events & EPOLLERR) out |= POLLERR;
  return out;
}

}  // namespace

void Session::run() {
  // One epoll set for the channels and the wake descriptor: a wake-up costs the same
  // whatever the number of channels, and the interest of a channel is only changed
  // when it changes (a channel without interest still reports a hang-up or error).
  constexpr int kWakeSlot = P2P_CHANNEL_COUNT;
  const Fd epoll(::epoll_create1(EPOLL_CLOEXEC));
  std::array<uint32_t, P2P_CHANNEL_COUNT> registered{};
  bool setUp = epoll.valid();
  for (int ch = 0; ch < P2P_CHANNEL_COUNT && setUp; ++ch) {
    epoll_event event{0, {}};
    event.data.u32 = static_cast<uint32_t>(ch);
    setUp = ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, channels_[ch].socket.get(), &event) == 0;
  }
  epoll_event wakeEvent{EPOLLIN, {}};
  wakeEvent.data.u32 = kWakeSlot;
  if (setUp) setUp = ::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, wake_.get(), &wakeEvent) == 0;
  if (!setUp) {
    std::lock_guard lock(mutex_);
    endLocked(P2P_ERR_SOCKET);
  }
  while (setUp) {
    std::array<short, P2P_CHANNEL_COUNT> wanted{};
    std::array<bool, P2P_CHANNEL_COUNT> heldBytes{};  // taken in while held: handed on now
    {
      std::lock_guard lock(mutex_);
      if (closeReason_ != P2P_OK) break;
      if (std::exchange(releasedSinceTurn_, false)) {
        for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch)
          heldBytes[ch] = receiveHandlers_[ch] && !channels_[ch].received.empty();
      }
      for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch) {
        auto& channel = channels_[ch];
        const bool readerWaits = (channel.readerOnSocket || channel.polledByCaller) && !receiveHandlers_[ch];
        if (channel.received.size() < channel.receiveLimit && !readerWaits && !held_) wanted[ch] |= POLLIN;
        if (!channel.toSend.empty() && !held_) wanted[ch] |= POLLOUT;
        channel.ioPollsIn = (wanted[ch] & POLLIN) != 0;
      }
    }
    for (int ch = 0; ch < P2P_CHANNEL_COUNT; ++ch)
      if (heldBytes[ch]) receiveHandlers_[ch]();
    bool failed = false;
    for (int ch = 0; ch < P2P_CHANNEL_COUNT && !failed; ++ch) {
      const uint32_t events = ((wanted[ch] & POLLIN) ? EPOLLIN : 0u) | ((wanted[ch] & POLLOUT) ? EPOLLOUT : 0u);
      if (events == registered[ch]) continue;
      epoll_event event{events, {}};
      event.data.u32 = static_cast<uint32_t>(ch);
      failed = ::epoll_ctl(epoll.get(), EPOLL_CTL_MOD, channels_[ch].socket.get(), &event) != 0;
      registered[ch] = events;
    }
    epoll_event ready[P2P_CHANNEL_COUNT + 1];
    const int count = failed ? -1 : ::epoll_wait(epoll.get(), ready, P2P_CHANNEL_COUNT + 1, -1);
    if (count < 0) {
      if (!failed && errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      endLocked(P2P_ERR_SOCKET);
      break;
    }
    std::array<short, P2P_CHANNEL_COUNT> revents{};
    for (int i = 0; i < count; ++i) {
      if (ready[i].data.u32 == kWakeSlot) wake_.drain();
      else revents[ready[i].data.u32] = pollEvents(ready[i].events);
    }
    bool ended = false;
    for (int ch = 0; ch < P2P_CHANNEL_COUNT && !ended; ++ch) {
      if (revents[ch] == 0) continue;
      const bool wantIn = wanted[ch] & POLLIN;
      if (wantIn && (revents[ch] & (POLLIN | POLLHUP | POLLERR))) ended = !pumpIn(ch);
      else if (revents[ch] & (POLLHUP | POLLERR)) ended = true;  // peer gone while this buffer is full
      if (!ended && (revents[ch] & POLLOUT)) ended = !pumpOut(ch);
    }
    if (ended) {
      std::lock_guard lock(mutex_);
      endLocked(P2P_ERR_SESSION_CLOSED_REMOTE);
      break;
    }
  }
  // Shut down, not closed: readers may still be taking the last bytes from a socket
  // (shutting down keeps them); the descriptors close with the session object.
  for (auto& channel : channels_) ::shutdown(channel.socket.get(), SHUT_RDWR);
  if (endHandler_) endHandler_();
}

void Session::takeQueuedLocked(Channel& channel, char* out, std::size_t want, std::size_t* got) {
  const bool wasFull = channel.received.size() >= channel.receiveLimit;
  *got += channel.received.take(out + *got, want - *got);
  if (wasFull && channel.received.size() < channel.receiveLimit) wake_.signal();  // the I/O thread may take more
}

bool Session::takeBytes(Channel& channel, char* out, std::size_t want, std::size_t* got) {
  {
    std::lock_guard lock(mutex_);
    takeQueuedLocked(channel, out, want, got);
  }
  while (*got < want) {
    const std::size_t asked = want - *got;
    const ssize_t n = ::recv(channel.socket.get(), out + *got, asked, MSG_DONTWAIT);
    if (n > 0) {
      *got += static_cast<std::size_t>(n);
      if (static_cast<std::size_t>(n) < asked) return true;  // all there was: no second call to learn it
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
  return true;
}

void Session::waitOnSocket(Channel& channel, Deadline deadline) {
  {
    std::lock_guard lock(mutex_);
    // Bytes the I/O thread took meanwhile, or the end, need no wait.
    if (closeReason_ != P2P_OK || !channel.received.empty()) return;
    channel.readerOnSocket = true;
    if (channel.ioPollsIn) wake_.signal();  // the I/O thread leaves the socket's input to this reader
  }
  pollfd fds[2] = {{channel.socket.get(), POLLIN, 0}, {channel.readerWake.get(), POLLIN, 0}};
  if (::poll(fds, 2, pollTimeout(deadline)) > 0 && (fds[1].revents & POLLIN)) channel.readerWake.drain();
  std::lock_guard lock(mutex_);
  channel.readerOnSocket = false;
}

int Session::read(int channel, void* buf, int* size, int timeoutMs) {
  if (!validChannel(channel) || size == nullptr || *size < 0 || (buf == nullptr && *size > 0))
    return P2P_ERR_INVALID_PARAMETER;
  auto& ch = channels_[channel];
  std::lock_guard readerLock(ch.readerMutex);
  // A channel with a receive handler is read by the I/O thread; its readers wait for
  // the queue. Readers of other channels take the socket's bytes themselves.
  const bool handled = static_cast<bool>(receiveHandlers_[channel]);
  const std::size_t want = static_cast<std::size_t>(*size);
  std::size_t got = 0;
  const Deadline deadline = deadlineAfter(timeoutMs);
  auto* out = static_cast<char*>(buf);
  for (;;) {
    if (!waitWhileHeld(deadline, timeoutMs == 0)) {
      *size = static_cast<int>(got);
      return P2P_ERR_TIMEOUT;
    }
    bool socketEnded = false;
    if (handled) {
      std::lock_guard lock(mutex_);
      takeQueuedLocked(ch, out, want, &got);
    } else {
      std::lock_guard socketLock(ch.socketMutex);
      socketEnded = !takeBytes(ch, out, want, &got);
    }
    std::unique_lock lock(mutex_);
    if (socketEnded) endLocked(P2P_ERR_SESSION_CLOSED_REMOTE);  // no-op when it ended already
    if (got == want && (want > 0 || closeReason_ == P2P_OK)) {
      *size = static_cast<int>(got);
      return P2P_OK;
    }
    if (closeReason_ != P2P_OK) {
      *size = static_cast<int>(got);
      return closeReason_;
    }
    if (timeoutMs == 0 || Clock::now() >= deadline) {
      *size = static_cast<int>(got);
      return P2P_ERR_TIMEOUT;
    }
    if (!handled) {
      lock.unlock();
      waitOnSocket(ch, deadline);
    } else if (ch.received.empty()) {
      if (deadline == Deadline::max()) ch.readable.wait(lock);
      else ch.readable.wait_until(lock, deadline);
    }
  }
}

bool Session::waitWhileHeld(Deadline deadline, bool noWait) {
  std::unique_lock lock(mutex_);
  while (held_ && closeReason_ == P2P_OK) {
    if (noWait || Clock::now() >= deadline) return false;
    if (deadline == Deadline::max()) released_.wait(lock);
    else released_.wait_until(lock, deadline);
  }
  return true;
}

int Session::write(int channel, const void* data, int size) {
  if (!validChannel(channel) || size < 0 || (data == nullptr && size > 0)) return P2P_ERR_INVALID_PARAMETER;
  std::lock_guard lock(mutex_);
  if (closeReason_ != P2P_OK) return closeReason_;
  auto& queue = channels_[channel].toSend;
  if (queue.size() + static_cast<std::size_t>(size) > P2P_SEND_QUEUE_LIMIT) return P2P_ERR_BUFFER_FULL;
  if (size == 0) return 0;
  const auto* bytes = static_cast<const char*>(data);
  std::size_t sent = 0;
  if (queue.empty() && !held_) {
    // Nothing waits before these bytes: they go to the socket at once, without a turn of
    // the I/O thread; what the socket does not take is queued for it.
    const ssize_t n = ::send(channels_[channel].socket.get(), bytes, static_cast<std::size_t>(size),
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) sent = static_cast<std::size_t>(n);
  }
  if (sent < static_cast<std::size_t>(size)) {
    queue.append(bytes + sent, static_cast<std::size_t>(size) - sent);
    wake_.signal();
  }
  return size;
}

int Session::checkBuffer(int channel, uint32_t* writeQueued, uint32_t* readAvailable) const {
  if (!validChannel(channel)) return P2P_ERR_INVALID_PARAMETER;
  // Bytes still in the socket count as received: a reader takes them from there. They
  // move from the socket to the queue under the socket lock (the I/O thread's pumpIn, a
  // reader's takeBytes), so both are counted under it: a byte counted in the socket and
  // then again in the queue would be a promise of bytes that never come.
  std::unique_lock<std::mutex> socketLock;
  if (readAvailable) socketLock = std::unique_lock(channels_[channel].socketMutex);
  int inSocket = 0;
  if (readAvailable && ::ioctl(channels_[channel].socket.get(), FIONREAD, &inSocket) != 0) inSocket = 0;
  std::lock_guard lock(mutex_);
  if (writeQueued) *writeQueued = static_cast<uint32_t>(channels_[channel].toSend.size());
  if (readAvailable) {
    *readAvailable = static_cast<uint32_t>(channels_[channel].received.size() + static_cast<std::size_t>(inSocket));
  }
  return closeReason_;
}

}  // namespace p2p::detail
