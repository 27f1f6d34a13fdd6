#include "bridge_client.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "connect_states.h"
#include "p2p/command_wire.h"

namespace p2p_bridge {
namespace {

constexpr uint32_t kStatusReplyId = 0x6001;
constexpr uint32_t kTransReplyId = 0x60D1;

}  // namespace

BridgeClient::BridgeClient(p2p_handle handle, std::string did, std::optional<std::string> did2,
                           std::shared_ptr<EventHub> hub, BridgeSettings settings)
    : handle_(handle), hub_(std::move(hub)), settings_(std::move(settings)), did_(std::move(did)), did2_(std::move(did2)) {
  const p2p_session_callbacks callbacks{1u << P2P_CHANNEL_COMMAND, &BridgeClient::onReceive, &BridgeClient::onEnd,
                                        this};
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
  {
    std::lock_guard lock(stateMutex_);
    open_ = false;  // the session a new connect replaces ends without an event
  }
  p2p_client_disconnect(handle_);  // returns once that session's callbacks are over
  commands_ = p2p::wire::CommandReader();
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
  const int result = p2p_client_connect(handle_, initFor(serviceParam), settings_.connectTimeoutMs);
  if (result != P2P_OK) return connectStateFor(result);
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
  if (p2p_query_device(id.c_str(), initFor(serviceParam), settings_.queryTimeoutMs, &info) != P2P_OK) {
    return std::nullopt;
  }
  if (mode == 1) return info.last_contact;
  return std::max<int64_t>(0, static_cast<int64_t>(std::time(nullptr)) - info.last_contact);
}

std::optional<int32_t> BridgeClient::wakeState(const std::string& did, const std::string& serviceParam) {
  p2p_device_info info{};
  if (p2p_query_device(did.c_str(), initFor(serviceParam), settings_.queryTimeoutMs, &info) != P2P_OK) {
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
  const uint64_t ticket = loginExpiry_.start(std::chrono::milliseconds(settings_.loginTimeoutMs), [this, login] {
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
  failLogin();
  loginExpiry_.cancel();
}

void BridgeClient::onReceive(void* self, int /*channel*/) { static_cast<BridgeClient*>(self)->readCommands(); }

void BridgeClient::onEnd(void* self) { static_cast<BridgeClient*>(self)->endSession(); }

void BridgeClient::readCommands() {
  // Everything that arrived, cut into whole messages, each handed on at once.
  for (;;) {
    int size = kReadChunk;
    const int result = p2p_client_read(handle_, P2P_CHANNEL_COMMAND, readBuffer_.data(), &size, 0);
    if (size > 0) commands_.feed(readBuffer_.data(), static_cast<size_t>(size));
    if (result != P2P_OK) break;  // all taken (a time-out with what there was) or the session is gone
  }
  while (auto message = commands_.next()) deliver(message->id, std::move(message->payload));
  if (commands_.failed()) p2p_client_disconnect(handle_);  // the stream cannot be resynchronised
}

void BridgeClient::endSession() {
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
