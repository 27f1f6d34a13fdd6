#include "device/app_p2p_api/app_p2p_api.h"

#include <QCoroTask>
#include <algorithm>
#include <chrono>

#include "engine/event_stream.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"
#include "platform/channel_call.h"
#include "platform/platform_messenger.h"

namespace device {
namespace {

using engine::EncodableList;
using engine::EncodableValue;

// Method names as pointers, argument lists as named locals: g++ 12 mishandles array
// temporaries (string literals, initializer lists) inside a co_await expression.
constexpr const char* kClientCreate = "client_create";
constexpr const char* kClientConnect = "client_connect";
constexpr const char* kClientLogin = "client_login";
constexpr const char* kClientWriteCigNvr = "client_write_cig_nvr";
constexpr const char* kClientWriteCig = "client_write_cig";
constexpr const char* kClientDevInfo = "client_dev_info";
constexpr const char* kClientSetvuid = "client_setvuid";
constexpr const char* kClientChangeId = "client_change_id";
constexpr const char* kClientConnectBreak = "client_connect_break";
constexpr const char* kClientDisconnect = "client_disconnect";
constexpr const char* kClientDestroy = "client_destroy";

bool isHandle(std::optional<ClientHandle> handle) { return handle && *handle != 0; }

std::string handleText(std::optional<ClientHandle> handle) { return handle ? std::to_string(*handle) : "none"; }

// A write may take the plugin its own sending time-out; its answer is due this much later.
constexpr std::chrono::seconds kWriteAnswerMargin{5};

QCoro::Task<platform::ChannelReply> call(engine::BinaryMessenger* messenger, std::string method, EncodableList arguments,
                               std::chrono::milliseconds deadline = platform::kChannelDeadline) {
  return platform::invokeChannel(messenger, kP2PChannel, std::move(method),
                                 std::make_unique<EncodableValue>(std::move(arguments)), deadline);
}

std::chrono::milliseconds writeDeadline(int timeoutSeconds) {
  return std::chrono::seconds(std::max(timeoutSeconds, 0)) + kWriteAnswerMargin;
}

template <typename T>
core::Result<T> channelFailure(const platform::ChannelReply& reply) {
  return core::Result<T>::failure(reply.code, reply.message);
}

template <typename T>
core::Result<T> typeFailure(const std::string& method, const char* expected) {
  return core::Result<T>::failure("type_error", "\"" + method + "\" did not answer " + expected);
}

std::optional<int64_t> integerOf(const EncodableValue& value) {
  if (value.Is<int32_t>() || value.Is<int64_t>()) return value.LongValue();
  return std::nullopt;
}

core::Result<bool> boolAnswer(const platform::ChannelReply& reply, const std::string& method) {
  if (!reply.ok()) return channelFailure<bool>(reply);
  if (const bool* answer = reply.value.GetIf<bool>()) return core::Result<bool>::success(*answer);
  return typeFailure<bool>(method, "a boolean");
}

core::Result<std::optional<bool>> optionalBoolAnswer(const platform::ChannelReply& reply, const std::string& method) {
  using R = core::Result<std::optional<bool>>;
  if (!reply.ok()) return channelFailure<std::optional<bool>>(reply);
  if (reply.value.IsNull()) return R::success(std::nullopt);
  if (const bool* answer = reply.value.GetIf<bool>()) return R::success(*answer);
  return typeFailure<std::optional<bool>>(method, "a boolean");
}

}  // namespace

namespace {

struct Installed {
  std::unique_ptr<AppP2PApi> api;
  unsigned generation = 0;
};

Installed& installed() {
  static Installed state;
  return state;
}

}  // namespace

AppP2PApi& AppP2PApi::getInstance() {
  Installed& state = installed();
  if (!state.api || state.generation != platform::platformMessengerGeneration()) {
    state.api.reset();
    state.generation = platform::platformMessengerGeneration();
    state.api = std::make_unique<AppP2PApi>(platform::platformMessenger());
  }
  return *state.api;
}

void AppP2PApi::dropInstance() { installed().api.reset(); }

AppP2PApi::AppP2PApi(engine::BinaryMessenger* messenger) : messenger_(messenger) {
  if (!messenger_) return;
  _connectStream = std::make_unique<engine::EventStream>(messenger_, kP2PConnectChannel);
  _commandStream = std::make_unique<engine::EventStream>(messenger_, kP2PCommandChannel);
  _connectStream->Listen(EncodableValue("connect"), [this](const EncodableValue& event) { onConnectEvent(event); });
  _commandStream->Listen(EncodableValue("command"), [this](const EncodableValue& event) { onCommandEvent(event); });
}

AppP2PApi::~AppP2PApi() = default;

QCoro::Task<core::Result<std::optional<ClientHandle>>> AppP2PApi::clientCreate(std::string did,
                                                                          std::optional<std::string> did2) {
  using R = core::Result<std::optional<ClientHandle>>;
  EncodableList arguments{EncodableValue(did), did2 ? EncodableValue(*did2) : EncodableValue()};
  const platform::ChannelReply reply = co_await call(messenger_, kClientCreate, std::move(arguments));
  if (!reply.ok()) co_return channelFailure<std::optional<ClientHandle>>(reply);
  std::optional<ClientHandle> handle;
  if (!reply.value.IsNull()) {
    handle = integerOf(reply.value);
    if (!handle) co_return typeFailure<std::optional<ClientHandle>>("client_create", "a handle");
  }
  KQLog::file("client_create did:" + did + " clientPtr:" + handleText(handle), kP2pLogTag);
  co_return R::success(handle);
}

QCoro::Task<core::Result<ClientConnectState>> AppP2PApi::clientConnect(std::optional<ClientHandle> handle,
                                                                   std::string serviceParam, int connectType,
                                                                   int p2pType) {
  using R = core::Result<ClientConnectState>;
  if (!isHandle(handle)) co_return R::success(ClientConnectState::CONNECT_STATUS_INVALID_CLIENT);
  EncodableList arguments{EncodableValue(*handle), EncodableValue(true), EncodableValue(std::move(serviceParam)),
                          EncodableValue(int32_t{connectType}), EncodableValue(int32_t{p2pType})};
  const platform::ChannelReply reply = co_await call(messenger_, kClientConnect, std::move(arguments));
  if (!reply.ok()) co_return channelFailure<ClientConnectState>(reply);
  const auto index = integerOf(reply.value);
  if (!index || *index < 0 || *index >= kClientConnectStateCount) {
    co_return typeFailure<ClientConnectState>("client_connect", "a connect state");
  }
  KQLog::file("client_connect clientPtr:" + handleText(handle) + " connectType:" + std::to_string(connectType) +
                  " p2pType:" + std::to_string(p2pType) + " state:" + std::to_string(*index),
              kP2pLogTag);
  co_return R::success(static_cast<ClientConnectState>(*index));
}

QCoro::Task<core::Result<std::optional<int64_t>>> AppP2PApi::clientCheckTimeout(std::optional<ClientHandle> handle,
                                                                           std::string serviceParam, int mode) {
  using R = core::Result<std::optional<int64_t>>;
  if (!isHandle(handle)) co_return R::success(std::nullopt);
  EncodableList arguments{EncodableValue(*handle), EncodableValue(true), EncodableValue(std::move(serviceParam)),
                          EncodableValue(int32_t{kCheckTimeoutConnectType}), EncodableValue(int32_t{mode})};
  const platform::ChannelReply reply = co_await call(messenger_, kClientConnect, std::move(arguments));
  if (!reply.ok()) co_return channelFailure<std::optional<int64_t>>(reply);
  if (reply.value.IsNull()) co_return R::success(int64_t{-1});
  const auto value = integerOf(reply.value);
  if (!value) co_return typeFailure<std::optional<int64_t>>("client_connect", "an integer");
  co_return R::success(*value);
}

QCoro::Task<core::Result<bool>> AppP2PApi::clientLogin(std::optional<ClientHandle> handle, std::string user,
                                                   std::string password) {
  if (!isHandle(handle) || user.empty() || password.empty()) {
    KQLog::file("client_login refused clientPtr:" + handleText(handle) + " user:" + user, kP2pLogTag);
    co_return core::Result<bool>::success(false);
  }
  EncodableList arguments{EncodableValue(*handle), EncodableValue(user), EncodableValue(std::move(password))};
  const platform::ChannelReply reply = co_await call(messenger_, kClientLogin, std::move(arguments));
  auto answer = boolAnswer(reply, "client_login");
  KQLog::file("client_login clientPtr:" + handleText(handle) + " user:" + user +
                  " result:" + (answer.ok() ? (*answer.value ? "true" : "false") : answer.errorCode),
              kP2pLogTag);
  co_return answer;
}

QCoro::Task<core::Result<bool>> AppP2PApi::clientWriteCgi(std::optional<ClientHandle> handle, std::string text,
                                                      int timeoutSeconds) {
  if (!isHandle(handle) || text.empty()) co_return core::Result<bool>::success(false);
  EncodableList arguments{EncodableValue(*handle), EncodableValue(std::move(text)),
                          EncodableValue(int32_t{timeoutSeconds})};
  co_return boolAnswer(co_await call(messenger_, kClientWriteCig, std::move(arguments), writeDeadline(timeoutSeconds)),
                       kClientWriteCig);
}

QCoro::Task<core::Result<bool>> AppP2PApi::clientWriteCgiNVR(std::optional<ClientHandle> handle, std::string json,
                                                         int timeoutSeconds) {
  if (!isHandle(handle) || json.empty()) co_return core::Result<bool>::success(false);
  EncodableList arguments{EncodableValue(*handle), EncodableValue(std::move(json)),
                          EncodableValue(int32_t{timeoutSeconds})};
  co_return boolAnswer(
      co_await call(messenger_, kClientWriteCigNvr, std::move(arguments), writeDeadline(timeoutSeconds)),
      kClientWriteCigNvr);
}

QCoro::Task<core::Result<ClientWakeupState>> AppP2PApi::clientGetDevInfo(std::optional<ClientHandle> handle,
                                                                     std::string did, std::string serviceParam) {
  using R = core::Result<ClientWakeupState>;
  if (!isHandle(handle)) co_return R::success(ClientWakeupState::WAKEUP_STATUS_NONE);
  EncodableList arguments{EncodableValue(*handle), EncodableValue(std::move(did)),
                          EncodableValue(std::move(serviceParam))};
  const platform::ChannelReply reply = co_await call(messenger_, kClientDevInfo, std::move(arguments));
  if (!reply.ok()) co_return channelFailure<ClientWakeupState>(reply);
  if (reply.value.IsNull()) co_return R::success(ClientWakeupState::WAKEUP_STATUS_NONE);
  const auto index = integerOf(reply.value);
  if (!index || *index < 0 || *index >= kClientWakeupStateCount) {
    co_return typeFailure<ClientWakeupState>("client_dev_info", "a wake state");
  }
  co_return R::success(static_cast<ClientWakeupState>(*index));
}

QCoro::Task<core::Result<std::optional<bool>>> AppP2PApi::clientSetVuid(std::optional<ClientHandle> handle,
                                                                    std::string vuid) {
  if (!isHandle(handle)) co_return core::Result<std::optional<bool>>::success(false);
  const std::string logged = "client_setvuid clientPtr:" + handleText(handle) + " vuid:" + vuid;
  EncodableList arguments{EncodableValue(*handle), EncodableValue(std::move(vuid))};
  auto answer = optionalBoolAnswer(co_await call(messenger_, kClientSetvuid, std::move(arguments)), kClientSetvuid);
  KQLog::file(logged + " ok:" + (answer.ok() ? "1" : "0"), kP2pLogTag);
  co_return answer;
}

QCoro::Task<core::Result<std::optional<bool>>> AppP2PApi::clientChangeId(std::optional<ClientHandle> handle,
                                                                     std::string did) {
  if (!isHandle(handle)) co_return core::Result<std::optional<bool>>::success(false);
  const std::string logged = "client_change_id clientPtr:" + handleText(handle) + " did:" + did;
  EncodableList arguments{EncodableValue(*handle), EncodableValue(std::move(did))};
  auto answer =
      optionalBoolAnswer(co_await call(messenger_, kClientChangeId, std::move(arguments)), kClientChangeId);
  KQLog::file(logged + " ok:" + (answer.ok() ? "1" : "0"), kP2pLogTag);
  co_return answer;
}

QCoro::Task<core::Result<>> AppP2PApi::clientConnectBreak(std::optional<ClientHandle> handle) {
  if (!isHandle(handle)) co_return core::Result<>::success();
  KQLog::file("client_connect_break clientPtr:" + handleText(handle), kP2pLogTag);
  EncodableList arguments{EncodableValue(*handle)};  // named: no array temporary inside co_await
  const platform::ChannelReply reply = co_await call(messenger_, kClientConnectBreak, std::move(arguments));
  if (!reply.ok()) co_return channelFailure<std::monostate>(reply);
  co_return core::Result<>::success();
}

QCoro::Task<bool> AppP2PApi::clientDisconnect(std::optional<ClientHandle> handle) {
  if (!isHandle(handle)) co_return false;
  EncodableList arguments{EncodableValue(*handle)};  // named: no array temporary inside co_await
  const platform::ChannelReply reply = co_await call(messenger_, kClientDisconnect, std::move(arguments));
  const auto answer = boolAnswer(reply, "client_disconnect");
  const bool started = answer.ok() && *answer.value;
  KQLog::file("client_disconnect clientPtr:" + handleText(handle) + " result:" + (started ? "true" : "false"),
              kP2pLogTag);
  co_return started;
}

QCoro::Task<core::Result<>> AppP2PApi::clientDestroy(std::optional<ClientHandle> handle) {
  if (!isHandle(handle)) co_return core::Result<>::success();
  removeConnectListener(handle);
  removeCommandListener(handle);
  KQLog::file("client_destroy clientPtr:" + handleText(handle), kP2pLogTag);
  EncodableList arguments{EncodableValue(*handle)};  // named: no array temporary inside co_await
  const platform::ChannelReply reply = co_await call(messenger_, kClientDestroy, std::move(arguments));
  if (!reply.ok()) co_return channelFailure<std::monostate>(reply);
  co_return core::Result<>::success();
}

void AppP2PApi::setConnectListener(std::optional<ClientHandle> handle, ConnectListener listener) {
  if (isHandle(handle)) _connectListeners[*handle] = std::move(listener);
}

void AppP2PApi::removeConnectListener(std::optional<ClientHandle> handle) {
  if (handle) _connectListeners.erase(*handle);
}

void AppP2PApi::setCommandListener(std::optional<ClientHandle> handle, CommandListener listener) {
  if (isHandle(handle)) _commandListeners[*handle] = std::move(listener);
}

void AppP2PApi::removeCommandListener(std::optional<ClientHandle> handle) {
  if (!handle) return;
  _commandListeners.erase(*handle);
  fragments_.forget(*handle);
}

void AppP2PApi::onConnectEvent(const EncodableValue& event) {
  const auto* list = event.GetIf<EncodableList>();
  if (!list || list->size() < 2) return;
  const auto handle = integerOf((*list)[0]);
  const auto index = integerOf((*list)[1]);
  if (!handle || !index || *index < 0 || *index >= kClientConnectStateCount) {
    KQLog::file("connect event dropped: " + engine::ToDebugString(event), kP2pLogTag);
    return;
  }
  const auto it = _connectListeners.find(*handle);
  if (it == _connectListeners.end()) return;
  const ConnectListener listener = it->second;  // the listener may replace itself
  listener(static_cast<ClientConnectState>(*index));
}

void AppP2PApi::onCommandEvent(const EncodableValue& event) {
  const auto* list = event.GetIf<EncodableList>();
  if (!list || list->size() < 3) {
    KQLog::file("command event dropped: not [handle, cmd, bytes]", kP2pLogTag);
    return;
  }
  const std::optional<int64_t> handle = integerOf((*list)[0]);
  const std::optional<int64_t> cmd = integerOf((*list)[1]);
  const auto* data = (*list)[2].GetIf<std::vector<uint8_t>>();
  if (!handle.has_value() || !cmd.has_value() || !data || *cmd < INT32_MIN || *cmd > INT32_MAX) {
    KQLog::file("command event dropped: not [handle, cmd, bytes]", kP2pLogTag);
    return;
  }
  if (*cmd != FragmentAssembler::kFragmentReplyId) {
    addDataToListener(*data, static_cast<int>(*cmd), *handle);
    return;
  }
  auto outcome = fragments_.add(*handle, *data);
  switch (outcome.status) {
    case FragmentAssembler::Status::Complete:
      // Handed on as the command it answers, which is what the waiting request filters on.
      if (auto answer = FragmentAssembler::answerOf(std::move(outcome.reply))) {
        addDataToListener(std::move(answer->body), answer->replyId, *handle);
      } else {
        KQLog::file("warning clientPtr:" + std::to_string(*handle) + " fragmented reply without a command id dropped",
                    kP2pLogTag);
      }
      break;
    case FragmentAssembler::Status::Broken:
      KQLog::file("warning clientPtr:" + std::to_string(*handle) + " broken fragment sequence dropped", kP2pLogTag);
      break;
    case FragmentAssembler::Status::Pending:
    case FragmentAssembler::Status::Ignored:
      break;
  }
}

void AppP2PApi::addDataToListener(std::vector<uint8_t> data, int cmd, ClientHandle handle) {
  const auto it = _commandListeners.find(handle);
  if (it == _commandListeners.end()) {
    KQLog::file("warning clientPtr:" + std::to_string(handle) + " cmd:" + std::to_string(cmd) + " lost", kP2pLogTag);
    return;
  }
  const CommandListener listener = it->second;
  listener(cmd, data);
}

}  // namespace device
