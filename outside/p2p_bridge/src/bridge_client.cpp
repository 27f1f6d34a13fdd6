#include "bridge_client.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "connect_states.h"
#include "p2p/command_wire.h"

namespace p2p_bridge {
namespace {

constexpr uint32_t kStatusReplyId = 0x6001;
constexpr uint32_t kTransReplyId = 0x60D1;

// A descriptor handed to the UI thread: closed unless taken.
struct OwnedFd {
  int fd = -1;
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
  int take() { return std::exchange(fd, -1); }
};

// A watch that ended inside its own handler: dropped by a later task of the same turn.
struct EndedWatch {
  OwnedFd fd;
  std::unique_ptr<engine::ReadableWatch> watch;  // goes before its descriptor closes
};

}  // namespace

BridgeClient::BridgeClient(p2p_handle handle, std::string did, std::optional<std::string> did2,
                           std::shared_ptr<EventHub> hub, BridgeSettings settings, engine::UiThread* uiThread)
    : handle_(handle),
      hub_(std::move(hub)),
      settings_(std::move(settings)),
      did_(std::move(did)),
      did2_(std::move(did2)),
      uiThread_(uiThread) {
  constexpr unsigned kCommandChannel = 1u << P2P_CHANNEL_COMMAND;
  const p2p_session_callbacks callbacks =
      uiThread_ ? p2p_session_callbacks{0, nullptr, &BridgeClient::onEnd, this, kCommandChannel}
                : p2p_session_callbacks{kCommandChannel, &BridgeClient::onReceive, &BridgeClient::onEnd, this, 0};
  p2p_client_set_session_callbacks(handle_, &callbacks);
}

BridgeClient::~BridgeClient() { destroy(); }

void BridgeClient::setVuid(std::string vuid) {
  std::lock_guard lock(idMutex_);
  vuid_ = std::move(vuid);
}

bool BridgeClient::changeId(const std::string& did) {
  std::lock_guard lock(idMutex_);
  if (p2p_client_set_device_id(handle_, did.c_str()) != P2P_OK) return false;
  did_ = did;
  return true;
}

const char* BridgeClient::initFor(const std::string& serviceParam) const {
  if (!serviceParam.empty()) return serviceParam.c_str();
  return settings_.initString.empty() ? nullptr : settings_.initString.c_str();
}

int32_t BridgeClient::connect(const std::string& serviceParam, int connectType, int p2pType) {
  if (destroyed_) return kInvalidClient;
  const uint64_t session = ++sessionNumber_;
  {
    std::lock_guard lock(stateMutex_);
    open_ = false;  // the session a new connect replaces ends without an event
  }
  p2p_client_disconnect(handle_);  // returns once that session's callbacks are over
  {
    std::lock_guard lock(readMutex_);
    commands_ = p2p::wire::CommandReader();
  }
  {
    std::lock_guard lock(stateMutex_);
    endedBeforeOnline_ = false;
  }
  {
    std::lock_guard lock(idMutex_);
    const std::string& id = (p2pType == 1 && did2_ && !did2_->empty()) ? *did2_ : did_;
    p2p_client_set_device_id(handle_, id.c_str());
  }
  p2p_client_set_connect_options(handle_, connectType, p2pType);
  const int result = p2p_client_connect(handle_, initFor(serviceParam), settings_.connectTimeoutMs());
  if (result != P2P_OK) return connectStateFor(result);
  if (uiThread_) watchCommands(session);
  std::lock_guard lock(stateMutex_);  // the end's event cannot come before the online one
  if (destroyed_) return kInvalidClient;
  hub_->sendConnect(handle_, kOnline);
  if (endedBeforeOnline_) hub_->sendConnect(handle_, kDisconnect);
  else open_ = true;
  return kOnline;
}

std::optional<int64_t> BridgeClient::lastContact(const std::string& serviceParam, int mode) {
  std::string id;
  {
    std::lock_guard lock(idMutex_);
    id = did_;
  }
  p2p_device_info info{};
  if (p2p_query_device(id.c_str(), initFor(serviceParam), settings_.queryTimeoutMs(), &info) != P2P_OK) {
    return std::nullopt;
  }
  if (mode == 1) return info.last_contact;
  return std::max<int64_t>(0, static_cast<int64_t>(std::time(nullptr)) - info.last_contact);
}

std::optional<int32_t> BridgeClient::wakeState(const std::string& did, const std::string& serviceParam) {
  p2p_device_info info{};
  if (p2p_query_device(did.c_str(), initFor(serviceParam), settings_.queryTimeoutMs(), &info) != P2P_OK) {
    return std::nullopt;
  }
  return info.wake_state;
}

bool BridgeClient::write(uint32_t kind, const std::string& payload) {
  if (!open_) return false;
  const std::string message = p2p::wire::encodeCommand(kind, payload);
  return p2p_client_write(handle_, P2P_CHANNEL_COMMAND, message.data(), static_cast<int>(message.size())) ==
         static_cast<int>(message.size());
}

void BridgeClient::login(const std::string& user, const std::string& password,
                         std::unique_ptr<engine::MethodResult> result) {
  if (!open_) {
    result->Success(engine::EncodableValue(false));
    return;
  }
  std::unique_ptr<engine::MethodResult> earlier;
  uint64_t login = 0;
  {
    std::lock_guard lock(loginMutex_);
    earlier = std::move(pendingLogin_);
    pendingLogin_ = std::move(result);
    login = ++loginNumber_;
  }
  if (earlier) earlier->Success(engine::EncodableValue(false));
  // The expiry fails this login only, and does not cancel its own timer (a later
  // cancel waits for it instead).
  const uint64_t ticket = loginExpiry_.start(std::chrono::milliseconds(settings_.loginTimeoutMs()), [this, login] {
    if (auto expired = takeLogin(login)) expired->Success(engine::EncodableValue(false));
  });
  {
    std::lock_guard lock(loginMutex_);
    if (loginNumber_ == login) loginExpiryTicket_ = ticket;
  }
  if (!write(p2p::wire::kRequestLogin, p2p::wire::encodeLogin(user, password))) failLogin();
}

std::unique_ptr<engine::MethodResult> BridgeClient::takeLogin(std::optional<uint64_t> login) {
  std::lock_guard lock(loginMutex_);
  if (login && *login != loginNumber_) return nullptr;
  return std::move(pendingLogin_);
}

std::unique_ptr<engine::MethodResult> BridgeClient::answerLogin() {
  std::unique_ptr<engine::MethodResult> pending;
  uint64_t ticket = 0;
  {
    std::lock_guard lock(loginMutex_);
    pending = std::move(pendingLogin_);
    ticket = loginExpiryTicket_;
  }
  // Outside the lock (a running expiry takes it too), and only the timer of this
  // login, not of one started since.
  if (pending && ticket != 0) loginExpiry_.cancel(ticket);
  return pending;
}

void BridgeClient::failLogin() {
  if (auto pending = answerLogin()) pending->Success(engine::EncodableValue(false));
}

void BridgeClient::connectBreak() { p2p_client_connect_break(handle_); }

bool BridgeClient::disconnect() {
  const int result = p2p_client_disconnect(handle_);
  return result == P2P_OK || result == P2P_ERR_NOT_CONNECTED;
}

void BridgeClient::destroy() {
  if (destroyed_.exchange(true)) return;
  p2p_client_destroy(handle_);  // returns once the session's callbacks are over
  stopWatch();
  failLogin();
  loginExpiry_.cancel();
}

void BridgeClient::watchCommands(uint64_t session) {
  auto fd = std::make_shared<OwnedFd>();
  if (p2p_client_channel_fd(handle_, P2P_CHANNEL_COMMAND, &fd->fd) != P2P_OK) return;
  uiThread_->Post([weak = weak_from_this(), session, fd] {
    const auto self = weak.lock();
    if (!self || self->destroyed_ || self->sessionNumber_ != session) return;  // a later connect has its own
    self->startWatch(fd->take(), session);
  });
}

void BridgeClient::startWatch(int fd, uint64_t session) {
  stopWatch();
  watchFd_ = fd;
  watchSession_ = session;
  watch_ = uiThread_->WatchReadable(watchFd_, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->onCommandsReadable();
  });
  // Bytes that came before the watch began are read at its first turn (it is level-triggered).
}

void BridgeClient::onCommandsReadable() {
  // The socket of a session that ended stays readable: stop watching it (its end read
  // what was left), or the watch would fire for ever.
  inWatchHandler_ = true;
  if (watchSession_ != sessionNumber_ || !readCommands()) stopWatch();
  inWatchHandler_ = false;
}

void BridgeClient::stopWatch() {
  if (!watch_ && watchFd_ < 0) return;
  auto ended = std::make_shared<EndedWatch>();
  ended->fd.fd = std::exchange(watchFd_, -1);
  ended->watch = std::move(watch_);
  if (inWatchHandler_) uiThread_->Post([ended] {});  // not inside its own handler
}

void BridgeClient::onReceive(void* self, int /*channel*/) { (void)static_cast<BridgeClient*>(self)->readCommands(); }

void BridgeClient::onEnd(void* self) { static_cast<BridgeClient*>(self)->endSession(); }

bool BridgeClient::readCommands() {
  bool open = false;
  bool broken = false;
  {
    std::lock_guard lock(readMutex_);
    open = readCommandsLocked();
    broken = commands_.failed();
  }
  // Outside the lock: the disconnect waits for the session's end, which reads too.
  if (broken) p2p_client_disconnect(handle_);  // the stream cannot be resynchronised
  return open && !broken;
}

bool BridgeClient::readCommandsLocked() {
  // Everything that arrived, cut into whole messages, each handed on at once.
  if (commands_.failed()) return false;
  int result = P2P_OK;
  while (result == P2P_OK) {
    int size = kReadChunk;
    result = p2p_client_read(handle_, P2P_CHANNEL_COMMAND, readBuffer_.data(), &size, 0);
    if (size > 0) commands_.feed(readBuffer_.data(), static_cast<size_t>(size));
  }
  while (auto message = commands_.next()) deliver(message->id, std::move(message->payload));
  return result == P2P_ERR_TIMEOUT;  // all taken; otherwise the session is gone
}

void BridgeClient::endSession() {
  if (uiThread_) {
    // What came before the end goes out before its events (the UI thread may not have
    // had its turn for it).
    std::lock_guard lock(readMutex_);
    (void)readCommandsLocked();  // the session is gone either way
  }
  failLogin();
  std::lock_guard lock(stateMutex_);
  if (!open_) {
    endedBeforeOnline_ = true;
    return;
  }
  open_ = false;
  if (!destroyed_) hub_->sendConnect(handle_, kDisconnect);
}

void BridgeClient::deliver(uint32_t id, std::string payload) {
  // The login answer goes out before the reply's event, from this thread.
  if (destroyed_) return;
  if (id == kStatusReplyId || id == kTransReplyId) {
    if (auto login = answerLogin()) login->Success(engine::EncodableValue(true));
  }
  hub_->sendCommand(handle_, static_cast<int32_t>(id), std::vector<uint8_t>(payload.begin(), payload.end()));
}

}  // namespace p2p_bridge
