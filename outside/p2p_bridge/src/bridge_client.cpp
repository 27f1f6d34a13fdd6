#include "bridge_client.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "connect_states.h"
#include "p2p/command_wire.h"

namespace p2p_bridge {
namespace {

constexpr int kReadPollMs = 200;
constexpr int kReadChunk = 64 * 1024;
constexpr uint32_t kStatusReplyId = 0x6001;
constexpr uint32_t kTransReplyId = 0x60D1;

}  // namespace

BridgeClient::BridgeClient(p2p_handle handle, std::string did, std::optional<std::string> did2,
                           std::shared_ptr<EventHub> hub, BridgeSettings settings)
    : _handle(handle), _hub(std::move(hub)), _settings(std::move(settings)), _did(std::move(did)), _did2(std::move(did2)) {}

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
  stopReader();
  p2p_client_disconnect(_handle);  // a new connect replaces an open session
  {
    std::lock_guard lock(_idMutex);
    const std::string& id = (p2pType == 1 && _did2 && !_did2->empty()) ? *_did2 : _did;
    p2p_client_set_device_id(_handle, id.c_str());
  }
  p2p_client_set_connect_options(_handle, connectType, p2pType);
  const int result = p2p_client_connect(_handle, initFor(serviceParam), _settings.connectTimeoutMs);
  if (result != P2P_OK) return connectStateFor(result);
  if (!startReader()) return kInvalidClient;
  _hub->sendConnect(_handle, kOnline);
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
  if (!_readerActive) return false;
  const std::string message = p2p::wire::encodeCommand(kind, payload);
  return p2p_client_write(_handle, P2P_CHANNEL_COMMAND, message.data(), static_cast<int>(message.size())) ==
         static_cast<int>(message.size());
}

void BridgeClient::login(const std::string& user, const std::string& password,
                         std::unique_ptr<engine::MethodResult> result) {
  if (!_readerActive) {
    result->Success(engine::EncodableValue(false));
    return;
  }
  std::unique_ptr<engine::MethodResult> earlier;
  {
    std::lock_guard lock(_loginMutex);
    earlier = std::move(_pendingLogin);
    _pendingLogin = std::move(result);
    _loginDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(_settings.loginTimeoutMs);
  }
  if (earlier) earlier->Success(engine::EncodableValue(false));
  if (!write(p2p::wire::kRequestLogin, p2p::wire::encodeLogin(user, password))) {
    if (auto pending = takeLogin()) pending->Success(engine::EncodableValue(false));
  }
}

std::unique_ptr<engine::MethodResult> BridgeClient::takeLogin() {
  std::lock_guard lock(_loginMutex);
  return std::move(_pendingLogin);
}

void BridgeClient::expireLogin() {
  std::unique_ptr<engine::MethodResult> expired;
  {
    std::lock_guard lock(_loginMutex);
    if (_pendingLogin && std::chrono::steady_clock::now() >= _loginDeadline) expired = std::move(_pendingLogin);
  }
  if (expired) expired->Success(engine::EncodableValue(false));
}

void BridgeClient::connectBreak() { p2p_client_connect_break(_handle); }

bool BridgeClient::disconnect() {
  const int result = p2p_client_disconnect(_handle);
  return result == P2P_OK || result == P2P_ERR_NOT_CONNECTED;
}

void BridgeClient::destroy() {
  if (_destroyed.exchange(true)) return;
  _stopReading = true;
  p2p_client_destroy(_handle);
  stopReader();
  if (auto pending = takeLogin()) pending->Success(engine::EncodableValue(false));
}

bool BridgeClient::startReader() {
  std::lock_guard lock(_readerMutex);
  if (_destroyed) return false;
  _stopReading = false;
  _readerActive = true;
  _reader = std::thread([this] { readLoop(); });
  return true;
}

void BridgeClient::stopReader() {
  std::lock_guard lock(_readerMutex);
  _stopReading = true;
  if (_reader.joinable()) _reader.join();
  _readerActive = false;
}

void BridgeClient::deliver(uint32_t id, std::string payload) {
  // The login answer goes out before the reply's event, from this thread.
  if (_destroyed) return;
  if (id == kStatusReplyId || id == kTransReplyId) {
    if (auto login = takeLogin()) login->Success(engine::EncodableValue(true));
  }
  _hub->sendCommand(_handle, static_cast<int32_t>(id), std::vector<uint8_t>(payload.begin(), payload.end()));
}

void BridgeClient::readLoop() {
  p2p::wire::CommandReader reader;
  std::vector<char> buffer(kReadChunk);
  while (!_stopReading) {
    int size = 1;
    const int result = p2p_client_read(_handle, P2P_CHANNEL_COMMAND, buffer.data(), &size, kReadPollMs);
    if (result != P2P_OK && result != P2P_ERR_TIMEOUT) break;  // the session is gone
    if (size > 0) {
      reader.feed(buffer.data(), static_cast<size_t>(size));
      uint32_t available = 0;
      while (p2p_client_check_buffer(_handle, P2P_CHANNEL_COMMAND, nullptr, &available) == P2P_OK && available > 0) {
        int chunk = static_cast<int>(std::min<uint32_t>(available, kReadChunk));
        if (p2p_client_read(_handle, P2P_CHANNEL_COMMAND, buffer.data(), &chunk, 0) != P2P_OK && chunk == 0) break;
        reader.feed(buffer.data(), static_cast<size_t>(chunk));
      }
      while (auto message = reader.next()) deliver(message->id, std::move(message->payload));
      if (reader.failed()) {
        p2p_client_disconnect(_handle);  // the stream cannot be resynchronised
        break;
      }
    }
    expireLogin();
  }
  _readerActive = false;
  if (auto pending = takeLogin()) pending->Success(engine::EncodableValue(false));
  if (!_stopReading && !_destroyed) _hub->sendConnect(_handle, kDisconnect);
}

}  // namespace p2p_bridge
