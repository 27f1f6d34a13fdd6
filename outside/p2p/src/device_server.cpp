#include "p2p/device_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <list>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unordered_map>

#include "handshake.h"
#include "net_address.h"
#include "session.h"

namespace p2p {

using namespace detail;

DeviceSession::DeviceSession(std::string deviceId, std::shared_ptr<Session> session, int connectMode, int p2pType)
    : deviceId_(std::move(deviceId)), session_(std::move(session)), connectMode_(connectMode), p2pType_(p2pType) {}
DeviceSession::~DeviceSession() = default;
uint64_t DeviceSession::id() const { return session_->id(); }
int DeviceSession::read(int channel, void* buf, int* size, int timeoutMs) {
  return session_->read(channel, buf, size, timeoutMs);
}
int DeviceSession::write(int channel, const void* data, int size) { return session_->write(channel, data, size); }
int DeviceSession::checkBuffer(int channel, uint32_t* writeQueued, uint32_t* readAvailable) const {
  return session_->checkBuffer(channel, writeQueued, readAvailable);
}
void DeviceSession::close() { session_->close(); }
void DeviceSession::setReceiveHandler(int channel, std::function<void()> onReceive) {
  session_->setReceiveHandler(channel, std::move(onReceive));
}
void DeviceSession::setEndHandler(std::function<void()> onEnd) { session_->setEndHandler(std::move(onEnd)); }
bool DeviceSession::isOpen() const { return session_->isOpen(); }
void DeviceSession::hold(bool held) { session_->hold(held); }

namespace {

constexpr auto kHandshakeTime = std::chrono::seconds(5);
constexpr auto kPendingLife = std::chrono::seconds(5);
// How often a request held by a stall looks whether the stall ended.
constexpr int kStallPollMs = 50;

struct PendingSession {
  std::string deviceId;
  int connectMode = 0;
  int p2pType = 0;
  std::array<Fd, P2P_CHANNEL_COUNT> sockets;
  int joined = 1;
  Clock::time_point created = Clock::now();
};

struct Worker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

struct DeviceServer::Impl {
  NetAddress address;
  Fd listener;
  EventFd stopEvent;
  AcceptHandler onAccept;
  RequestObserver onRequest;  // under mutex
  std::thread acceptThread;
  std::list<Worker> workers;  // only the accept thread and stop() touch it
  bool stopped = false;

  mutable std::mutex mutex;
  std::map<std::string, DeviceEntry> devices;
  // Link faults (setLinkStalled, dropLink).
  bool serviceStalled = false;
  std::set<std::string> stalledDevices;
  struct Down {
    Clock::time_point until;
    int64_t since = 0;  // Unix seconds of the drop
  };
  std::map<std::string, Down> downDevices;
  std::unordered_map<uint64_t, PendingSession> pending;
  std::vector<std::shared_ptr<DeviceSession>> sessions;
  std::mt19937_64 tokens{std::random_device{}()};

  void acceptLoop();
  void reapWorkers(bool all);
  void handshake(Fd socket);
  void answerQuery(int fd, const Hello& hello);
  void answerOpen(Fd socket, const Hello& hello);
  void answerJoin(Fd socket, const Hello& hello);
  int sessionVerdictLocked(const std::string& deviceId) const;
  void pruneLocked();
  bool stalledLocked(const std::string& deviceId) const {
    return serviceStalled || stalledDevices.count(deviceId) != 0;
  }
  const Down* downLocked(const std::string& deviceId) const {
    const auto it = downDevices.find(deviceId);
    return it != downDevices.end() && Clock::now() < it->second.until ? &it->second : nullptr;
  }
  // Waits while a stall holds the request (a query waits for the service's stall only);
  // false when the client gave up meanwhile or the server stops.
  bool waitWhileStalled(int fd, const Hello& hello);
};

void DeviceServer::Impl::pruneLocked() {
  std::erase_if(sessions, [](const auto& s) { return !s->isOpen(); });
  const auto now = Clock::now();
  std::erase_if(pending, [now](const auto& item) { return now - item.second.created > kPendingLife; });
}

int DeviceServer::Impl::sessionVerdictLocked(const std::string& deviceId) const {
  if (!isValidDeviceId(deviceId)) return P2P_ERR_INVALID_ID;
  const auto it = devices.find(deviceId);
  if (it == devices.end()) return P2P_ERR_UNKNOWN_ID;
  const DeviceEntry& entry = it->second;
  if (downLocked(deviceId)) return P2P_ERR_DEVICE_OFFLINE;
  if (entry.refuse) return P2P_ERR_REFUSED;
  if (entry.wakeState != P2P_WAKE_ONLINE) return P2P_ERR_DEVICE_OFFLINE;
  int used = 0;
  for (const auto& s : sessions) used += s->deviceId() == deviceId && s->isOpen();
  for (const auto& [token, p] : pending) used += p.deviceId == deviceId;
  if (used >= entry.maxSessions) return P2P_ERR_MAX_SESSION;
  return P2P_OK;
}

void DeviceServer::Impl::answerQuery(int fd, const Hello& hello) {
  Answer answer;
  {
    std::lock_guard lock(mutex);
    const auto it = devices.find(hello.deviceId);
    if (!isValidDeviceId(hello.deviceId)) answer.status = P2P_ERR_INVALID_ID;
    else if (it == devices.end()) answer.status = P2P_ERR_UNKNOWN_ID;
    else {
      answer.wakeState = it->second.wakeState;
      answer.lastContact = it->second.lastContact;
      if (answer.lastContact == 0 && answer.wakeState == P2P_WAKE_ONLINE) answer.lastContact = std::time(nullptr);
      if (const Down* down = downLocked(hello.deviceId)) {
        answer.wakeState = P2P_WAKE_OFFLINE;
        answer.lastContact = down->since;
      }
    }
  }
  sendAnswer(fd, answer, Clock::now() + kHandshakeTime, stopEvent.get());
}

void DeviceServer::Impl::answerOpen(Fd socket, const Hello& hello) {
  int delayMs = 0;
  {
    std::lock_guard lock(mutex);
    const auto it = devices.find(hello.deviceId);
    if (it != devices.end()) delayMs = it->second.connectDelayMs;
  }
  if (delayMs > 0 && waitReady(stopEvent.get(), POLLIN, deadlineAfter(delayMs), -1) != P2P_ERR_TIMEOUT) return;

  Answer answer;
  const int fd = socket.get();
  {
    std::lock_guard lock(mutex);
    pruneLocked();
    answer.status = hello.channel == 0 ? sessionVerdictLocked(hello.deviceId) : P2P_ERR_PROTOCOL;
    if (answer.status == P2P_OK) {
      do answer.token = tokens();
      while (answer.token == 0 || pending.count(answer.token));
      PendingSession session;
      session.deviceId = hello.deviceId;
      session.connectMode = hello.connectMode;
      session.p2pType = hello.p2pType;
      session.sockets[0] = std::move(socket);
      pending.emplace(answer.token, std::move(session));
    }
  }
  RequestObserver observer;
  {
    std::lock_guard lock(mutex);
    observer = onRequest;
  }
  if (observer) observer(hello.deviceId, hello.connectMode, hello.p2pType, answer.status);
  if (sendAnswer(fd, answer, Clock::now() + kHandshakeTime, stopEvent.get()) != P2P_OK && answer.status == P2P_OK) {
    std::lock_guard lock(mutex);
    pending.erase(answer.token);
  }
}

void DeviceServer::Impl::answerJoin(Fd socket, const Hello& hello) {
  const int channel = hello.channel;
  Answer answer;
  Fd answerSocket;  // a duplicate: the stored socket may belong to a session any moment
  std::shared_ptr<Session> session;
  std::shared_ptr<DeviceSession> opened;
  {
    std::lock_guard lock(mutex);
    const auto it = pending.find(hello.token);
    const bool fits = it != pending.end() && it->second.deviceId == hello.deviceId && channel > 0 &&
                      channel < P2P_CHANNEL_COUNT && !it->second.sockets[channel].valid();
    answer.status = fits ? P2P_OK : P2P_ERR_PROTOCOL;
    if (!fits) {
      answerSocket = std::move(socket);
    } else if (++it->second.joined < P2P_CHANNEL_COUNT) {
      answerSocket.reset(::dup(socket.get()));
      it->second.sockets[channel] = std::move(socket);
    } else {
      // The last channel: the session is registered and handed over before the client
      // can learn it is open, and the answer goes out as the channel's first bytes.
      it->second.sockets[channel] = std::move(socket);
      session = Session::create(std::move(it->second.sockets), Session::Side::device);
      const auto bytes = encodeAnswer(answer);
      session->write(channel, bytes.data(), static_cast<int>(bytes.size()));
      opened = std::make_shared<DeviceSession>(it->second.deviceId, session, it->second.connectMode,
                                               it->second.p2pType);
      if (stalledLocked(opened->deviceId())) opened->hold(true);  // stalled while it joined
      pending.erase(it);
      sessions.push_back(opened);
    }
  }
  if (opened) {
    if (onAccept) onAccept(opened);
    session->startIo();
    return;
  }
  if (answerSocket.valid()) sendAnswer(answerSocket.get(), answer, Clock::now() + kHandshakeTime, stopEvent.get());
}

bool DeviceServer::Impl::waitWhileStalled(int fd, const Hello& hello) {
  for (;;) {
    {
      std::lock_guard lock(mutex);
      const bool held = hello.kind == HelloKind::Query ? serviceStalled : stalledLocked(hello.deviceId);
      if (!held) return true;
    }
    pollfd fds[2] = {{fd, POLLRDHUP, 0}, {stopEvent.get(), POLLIN, 0}};
    if (::poll(fds, 2, kStallPollMs) > 0 && (fds[0].revents != 0 || fds[1].revents != 0)) return false;
  }
}

void DeviceServer::Impl::handshake(Fd socket) {
  Hello hello;
  if (receiveHello(socket.get(), &hello, Clock::now() + kHandshakeTime, stopEvent.get()) != P2P_OK) return;
  if (!waitWhileStalled(socket.get(), hello)) return;
  switch (hello.kind) {
    case HelloKind::Query: answerQuery(socket.get(), hello); break;
    case HelloKind::Open: answerOpen(std::move(socket), hello); break;
    case HelloKind::Join: answerJoin(std::move(socket), hello); break;
  }
}

void DeviceServer::Impl::reapWorkers(bool all) {
  for (auto it = workers.begin(); it != workers.end();) {
    if (all || it->done->load()) {
      it->thread.join();
      it = workers.erase(it);
    } else {
      ++it;
    }
  }
}

void DeviceServer::Impl::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listener.get(), POLLIN, 0}, {stopEvent.get(), POLLIN, 0}};
    const int n = ::poll(fds, 2, 500);
    if (fds[1].revents & POLLIN) break;
    reapWorkers(false);
    {
      std::lock_guard lock(mutex);
      pruneLocked();
    }
    if (n <= 0 || !(fds[0].revents & POLLIN)) continue;
    Fd socket(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.valid()) continue;
    const int one = 1;
    ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // commands are small
    reapWorkers(false);
    if (workers.size() >= kMaxPendingHandshakes) continue;  // refused: the socket closes here
    Worker worker;
    worker.thread = std::thread([this, done = worker.done, s = std::make_shared<Fd>(std::move(socket))]() mutable {
      handshake(std::move(*s));
      done->store(true);
    });
    workers.push_back(std::move(worker));
  }
}

DeviceServer::DeviceServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DeviceServer::~DeviceServer() { stop(); }

std::unique_ptr<DeviceServer> DeviceServer::start(std::string_view listenAddress, AcceptHandler onAccept,
                                                  std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return std::unique_ptr<DeviceServer>();
  };
  auto address = parseInitString(listenAddress, true);
  if (!address) return fail("listen address is not host:port with a numeric IPv4 host");
  auto impl = std::make_unique<Impl>();
  impl->onAccept = std::move(onAccept);
  impl->listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!impl->listener.valid() || !impl->stopEvent.valid()) return fail("cannot make a socket");
  const int one = 1;
  ::setsockopt(impl->listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(address->port);
  ::inet_pton(AF_INET, address->host.c_str(), &addr.sin_addr);
  if (::bind(impl->listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    return fail("cannot bind " + std::string(listenAddress));
  if (::listen(impl->listener.get(), 128) != 0) return fail("cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(impl->listener.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  impl->address = {address->host, ntohs(addr.sin_port)};
  Impl* raw = impl.get();
  impl->acceptThread = std::thread([raw] { raw->acceptLoop(); });
  return std::unique_ptr<DeviceServer>(new DeviceServer(std::move(impl)));
}

uint16_t DeviceServer::port() const { return impl_->address.port; }
const std::string& DeviceServer::host() const { return impl_->address.host; }
std::string DeviceServer::initString() const { return host() + ":" + std::to_string(port()); }

void DeviceServer::setDevice(const std::string& deviceId, const DeviceEntry& entry) {
  std::lock_guard lock(impl_->mutex);
  impl_->devices[deviceId] = entry;
}

bool DeviceServer::setWakeState(const std::string& deviceId, int wakeState) {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->devices.find(deviceId);
  if (it == impl_->devices.end()) return false;
  it->second.wakeState = wakeState;
  return true;
}

void DeviceServer::removeDevice(const std::string& deviceId) {
  std::lock_guard lock(impl_->mutex);
  impl_->devices.erase(deviceId);
}

std::vector<std::shared_ptr<DeviceSession>> DeviceServer::sessions(const std::string& deviceId) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::shared_ptr<DeviceSession>> out;
  for (const auto& s : impl_->sessions)
    if (s->isOpen() && (deviceId.empty() || s->deviceId() == deviceId)) out.push_back(s);
  return out;
}

void DeviceServer::closeSessions(const std::string& deviceId) {
  for (const auto& s : sessions(deviceId)) s->close();
}

bool DeviceServer::setLinkStalled(const std::string& deviceId, bool stalled) {
  std::vector<std::pair<std::shared_ptr<DeviceSession>, bool>> open;
  {
    std::lock_guard lock(impl_->mutex);
    if (!deviceId.empty() && !impl_->devices.count(deviceId)) return false;
    if (deviceId.empty()) impl_->serviceStalled = stalled;
    else if (stalled) impl_->stalledDevices.insert(deviceId);
    else impl_->stalledDevices.erase(deviceId);
    for (const auto& s : impl_->sessions)
      if (s->isOpen() && (deviceId.empty() || s->deviceId() == deviceId))
        open.emplace_back(s, impl_->stalledLocked(s->deviceId()));
  }
  for (const auto& [session, held] : open) session->hold(held);
  return true;
}

bool DeviceServer::dropLink(const std::string& deviceId, std::chrono::milliseconds duration) {
  {
    std::lock_guard lock(impl_->mutex);
    if (!deviceId.empty() && !impl_->devices.count(deviceId)) return false;
    const Impl::Down down{Clock::now() + duration, static_cast<int64_t>(std::time(nullptr))};
    for (const auto& [id, entry] : impl_->devices)
      if (deviceId.empty() || id == deviceId) impl_->downDevices[id] = down;
  }
  closeSessions(deviceId);
  return true;
}

void DeviceServer::setRequestObserver(RequestObserver observer) {
  std::lock_guard lock(impl_->mutex);
  impl_->onRequest = std::move(observer);
}

void DeviceServer::stop() {
  if (impl_->stopped) return;
  impl_->stopped = true;
  impl_->stopEvent.signal();
  if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
  impl_->reapWorkers(true);
  std::vector<std::shared_ptr<DeviceSession>> open;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->pending.clear();
    open.swap(impl_->sessions);
  }
  for (const auto& s : open) s->close();
  impl_->listener.reset();
}

}  // namespace p2p
