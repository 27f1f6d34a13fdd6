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
    : _handle(handle), _hub(std::move(hub)), _settings(std::move(settings)), _did(std::move(did)), _did2(std::move(did2)) {
  const p2p_session_callbacks callbacks{1u << P2P_CHANNEL_COMMAND, &BridgeClient::onReceive, &BridgeClient::onEnd,
                                        this};
  p2p_client_set_session_callbacks(_handle, &callbacks);
}

BridgeClient::~BridgeClient() { destroy(); }

void BridgeClient::setVuid(std::string vuid) {
  std::lock_guard lock(_idMutex);
  _vuid = std::move(vuid);
}

bool BridgeClient::changeId(const std::string& did) {
  std::lock_guard lock(_idMutex);
  if (p2p_client_set_device_id(_handle, did.c_str()) != P2P_OK) return false;
  _did = did;
  return true;
}

const char* BridgeClient::initFor(const std::string& serviceParam) const {
  if (!serviceParam.empty()) return serviceParam.c_str();
  return _settings.initString.empty() ? nullptr : _settings.initString.c_str();
}

int32_t BridgeClient::connect(const std::string& serviceParam, int connectType, int p2pType) {
  if (_destroyed) return kInvalidClient;
  {
    std::lock_guard lock(_stateMutex);
    _open = false;  // the session a new connect replaces ends without an event
  }
  p2p_client_disconnect(_handle);  // returns once that session's callbacks are over
  _commands = p2p::wire::CommandReader();
  {
    std::lock_guard lock(_stateMutex);
    _endedBeforeOnline = false;
  }
  {
    std::lock_guard lock(_idMutex);
    const std::string& id = (p2pType == 1 && _did2 && !_did2->empty()) ? *_did2 : _did;
    p2p_client_set_device_id(_handle, id.c_str());
  }
  p2p_client_set_connect_options(_handle, connectType, p2pType);
  const int result = p2p_client_connect(_handle, initFor(serviceParam), _settings.connectTimeoutMs);
  if (result != P2P_OK) return connectStateFor(result);
  std::lock_guard lock(_stateMutex);  // the end's event cannot come before the online one
  if (_destroyed) return kInvalidClient;
  _hub->sendConnect(_handle, kOnline);
  if (_endedBeforeOnline) _hub->sendConnect(_handle, kDisconnect);
  else _open = true;
  return kOnline;
}

std::optional<int64_t> BridgeClient::lastContact(const std::string& serviceParam, int mode) {
  std::string id;
  {
    std::lock_guard lock(_idMutex);
    id = _did;
  }
  p2p_device_info info{};
  if (p2p_query_device(id.c_str(), initFor(serviceParam), _settings.queryTimeoutMs, &info) != P2P_OK) {
    return std::nullopt;
  }
  if (mode == 1) return info.last_contact;
  return std::max<int64_t>(0, static_cast<int64_t>(std::time(nullptr)) - info.last_contact);
}

std::optional<int32_t> BridgeClient::wakeState(const std::string& did, const std::string& serviceParam) {
  p2p_device_info info{};
  if (p2p_query_device(did.c_str(), initFor(serviceParam), _settings.queryTimeoutMs, &info) != P2P_OK) {
    return std::nullopt;
  }
  return info.wake_state;
}

bool BridgeClient::write(uint32_t kind, const std::string& payload) {
  if (!_open) return false;
  const std::string message = p2p::wire::encodeCommand(kind, payload);
  return p2p_client_write(_handle, P2P_CHANNEL_COMMAND, message.data(), static_cast<int>(message.size())) ==
         static_cast<int>(message.size());
}

void BridgeClient::login(const std::string& user, const std::string& password,
                         std::unique_ptr<engine::MethodResult> result) {
  if (!_open) {
    result->Success(engine::EncodableValue(false));
    return;
  }
  std::unique_ptr<engine::MethodResult> earlier;
  uint64_t login = 0;
  {
    std::lock_guard lock(_loginMutex);
    earlier = std::move(_pendingLogin);
    _pendingLogin = std::move(result);
    login = ++_loginNumber;
  }
  if (earlier) earlier->Success(engine::EncodableValue(false));
  // The expiry fails this login only, and does not cancel its own timer (a later
  // cancel waits for it instead).
  const uint64_t ticket = _loginExpiry.start(std::chrono::milliseconds(_settings.loginTimeoutMs), [this, login] {
    if (auto expired = takeLogin(login)) expired->Success(engine::EncodableValue(false));
  });
  {
    std::lock_guard lock(_loginMutex);
    if (_loginNumber == login) _loginExpiryTicket = ticket;
  }
  if (!write(p2p::wire::kRequestLogin, p2p::wire::encodeLogin(user, password))) failLogin();
}

std::unique_ptr<engine::MethodResult> BridgeClient::takeLogin(std::optional<uint64_t> login) {
  std::lock_guard lock(_loginMutex);
  if (login && *login != _loginNumber) return nullptr;
  return std::move(_pendingLogin);
}

std::unique_ptr<engine::MethodResult> BridgeClient::answerLogin() {
  std::unique_ptr<engine::MethodResult> pending;
  uint64_t ticket = 0;
  {
    std::lock_guard lock(_loginMutex);
    pending = std::move(_pendingLogin);
    ticket = _loginExpiryTicket;
  }
  // Outside the lock (a running expiry takes it too), and only the timer of this
  // login, not of one started since.
  if (pending && ticket != 0) _loginExpiry.cancel(ticket);
  return pending;
}

void BridgeClient::failLogin() {
  if (auto pending = answerLogin()) pending->Success(engine::EncodableValue(false));
}

void BridgeClient::connectBreak() { p2p_client_connect_break(_handle); }

bool BridgeClient::disconnect() {
  const int result = p2p_client_disconnect(_handle);
  return result == P2P_OK || result == P2P_ERR_NOT_CONNECTED;
}

void BridgeClient::destroy() {
  if (_destroyed.exchange(true)) return;
  p2p_client_destroy(_handle);  // returns once the session's callbacks are over
  failLogin();
  _loginExpiry.cancel();
}

void BridgeClient::onReceive(void* self, int /*channel*/) { static_cast<BridgeClient*>(self)->readCommands(); }

void BridgeClient::onEnd(void* self) { static_cast<BridgeClient*>(self)->endSession(); }

void BridgeClient::readCommands() {
  // Everything that arrived, cut into whole messages, each handed on at once.
  for (;;) {
    int size = kReadChunk;
    const int result = p2p_client_read(_handle, P2P_CHANNEL_COMMAND, _readBuffer.data(), &size, 0);
    if (size > 0) _commands.feed(_readBuffer.data(), static_cast<size_t>(size));
    if (result != P2P_OK) break;  // all taken (a time-out with what there was) or the session is gone
  }
  while (auto message = _commands.next()) deliver(message->id, std::move(message->payload));
  if (_commands.failed()) p2p_client_disconnect(_handle);  // the stream cannot be resynchronised
}

void BridgeClient::endSession() {
  failLogin();
  std::lock_guard lock(_stateMutex);
  if (!_open) {
    _endedBeforeOnline = true;
    return;
  }
  _open = false;
  if (!_destroyed) _hub->sendConnect(_handle, kDisconnect);
}

void BridgeClient::deliver(uint32_t id, std::string payload) {
  // The login answer goes out before the reply's event, from this thread.
  if (_destroyed) return;
  if (id == kStatusReplyId || id == kTransReplyId) {
    if (auto login = answerLogin()) login->Success(engine::EncodableValue(true));
  }
  _hub->sendCommand(_handle, static_cast<int32_t>(id), std::vector<uint8_t>(payload.begin(), payload.end()));
}

}  // namespace p2p_bridge
