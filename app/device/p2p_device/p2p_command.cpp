#include "device/p2p_device/p2p_command.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <algorithm>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/global_data.h"
#include "device/p2p_device/command_text.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"

namespace device {
namespace {

CommandResult replyResult(const ChannelReply& reply) { return CommandResult{true, reply.cmd, reply.data, reply.channel}; }

}  // namespace

P2PCommand::P2PCommand(CameraDevice& session) : DeviceLayer(session) {}

P2PCommand::~P2PCommand() { endPendingWaits(); }

QCoro::Task<void> P2PCommand::tearDown() {
  endPendingWaits();
  co_return;
}

void P2PCommand::endPendingWaits() {
  // Waiters resume on a later turn, when their guards tell whether the session is gone.
  deadlineTimer_.cancel();
  auto pending = std::move(_commandFilters);
  _commandFilters.clear();
  auto* app = QCoreApplication::instance();
  if (pending.empty() || !app) return;
  QTimer::singleShot(0, app, [pending = std::move(pending)] {
    for (const auto& condition : pending) condition->completer->set(CommandResult::unsuccessful());
  });
}

QCoro::Task<bool> P2PCommand::writeWithRetry(std::optional<ClientHandle> handle, const std::string& text, bool nvr,
                                             std::chrono::seconds timeout) {
  // One co_await per statement: g++ 12 miscompiles co_await inside "?:".
  auto& api = AppP2PApi::getInstance();
  const int timeoutSeconds = static_cast<int>(timeout.count());  // the channel carries whole seconds
  for (int attempt = 0; attempt < 2; ++attempt) {  // a refused write is tried once more
    core::Result<bool> answer = core::Result<bool>::success(false);
    if (nvr) {
      answer = co_await api.clientWriteCgiNVR(handle, text, timeoutSeconds);
    } else {
      answer = co_await api.clientWriteCgi(handle, text, timeoutSeconds);
    }
    if (answer.ok() && *answer.value) co_return true;
  }
  co_return false;
}

QCoro::Task<bool> P2PCommand::writeCgi(std::string text, bool /*needLogin*/, std::chrono::seconds timeout) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  if (device.p2pConnect().p2pConnectState() != ClientConnectState::CONNECT_STATUS_ONLINE) co_return false;
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self, false);
  if (!handle) co_return false;

  const auto marker = splitChannelMarker(text);
  if (!marker) {
    KQLog::file("writeCgi " + device.id + " bad channel in " + redactForLog(text), kP2pLogTag);
    co_return false;
  }
  int channel = marker->channel.value_or(-1);
  if (channel == -1) channel = GlobalData::instance().currentChannel(device.id);
  const bool enveloped = channel != -1;
  const std::string written = enveloped ? wrapForChannel(marker->command, channel) : text;
  if (enveloped) KQLog::file(device.id + " " + redactForLog(written), "writeCgiNVR");

  const bool ok = co_await writeWithRetry(handle, written, enveloped, timeout);
  CORE_GUARD_OR_RETURN(self, false);
  if (!ok) KQLog::file("writeCgi failed " + device.id + " " + redactForLog(text), kP2pLogTag);
  co_return ok;
}

QCoro::Task<bool> P2PCommand::writeCgiNVR(std::string json, std::chrono::seconds timeout) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  if (device.p2pConnect().p2pConnectState() != ClientConnectState::CONNECT_STATUS_ONLINE) co_return false;
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self, false);
  if (!handle) co_return false;
  const bool ok = co_await writeWithRetry(handle, json, true, timeout);
  CORE_GUARD_OR_RETURN(self, false);
  if (!ok) KQLog::file("writeCgiNVR failed " + device.id + " " + redactForLog(json), kP2pLogTag);
  co_return ok;
}

P2PCommand::ConditionPtr P2PCommand::registerWait(ReplyFilter filter, bool priority) {
  auto condition = std::make_shared<CommandCondition>();
  condition->filter = std::move(filter);
  if (priority) {
    _commandFilters.push_front(condition);
  } else {
    _commandFilters.push_back(condition);
  }
  return condition;
}

void P2PCommand::armTimer(const ConditionPtr& condition, std::chrono::seconds wait) {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  condition->deadline = now + wait;
  if (deadlineTimer_.isActive() && deadlineTimerAt_ <= *condition->deadline) return;  // it fires in time
  startDeadlineTimer(*condition->deadline, now);
}

void P2PCommand::startDeadlineTimer(std::chrono::milliseconds at, std::chrono::milliseconds now) {
  deadlineTimer_.cancel();
  deadlineTimerAt_ = at;
  deadlineTimer_ = core::Clock::instance().singleShot(at - now, &session(), [this] { onDeadline(); });
}

void P2PCommand::onDeadline() {
  const std::chrono::milliseconds now = core::Clock::instance().monotonic();
  std::vector<ConditionPtr> due;
  std::optional<std::chrono::milliseconds> next;
  for (const ConditionPtr& condition : _commandFilters) {
    if (!condition->deadline) continue;
    if (*condition->deadline <= now) due.push_back(condition);
    else if (!next || *condition->deadline < *next) next = condition->deadline;
  }
  // Taken out and the timer armed for the rest first: a resumed waiter may add waits.
  for (const ConditionPtr& condition : due) _commandFilters.remove(condition);
  if (next) startDeadlineTimer(*next, now);
  std::stable_sort(due.begin(), due.end(), [](const ConditionPtr& a, const ConditionPtr& b) {
    return *a->deadline < *b->deadline;
  });
  for (const ConditionPtr& condition : due) condition->completer->set(CommandResult::unsuccessful());
}

size_t P2PCommand::timedWaits() const {
  return static_cast<size_t>(std::count_if(_commandFilters.begin(), _commandFilters.end(),
                                           [](const ConditionPtr& condition) { return condition->deadline.has_value(); }));
}

void P2PCommand::withdraw(const ConditionPtr& condition) { _commandFilters.remove(condition); }

QCoro::Task<CommandResult> P2PCommand::awaitCondition(ConditionPtr condition) {
  auto awaiter = platform::SharedReply<CommandResult>::wait(condition->completer);
  co_return co_await awaiter;
}

QCoro::Task<CommandResult> P2PCommand::waitCommandResult(ReplyFilter filter, std::chrono::seconds wait, bool priority) {
  ConditionPtr condition = registerWait(std::move(filter), priority);
  armTimer(condition, wait);
  return awaitCondition(std::move(condition));
}

QCoro::Task<CommandResult> P2PCommand::sendAndWait(std::function<QCoro::Task<bool>()> send, ReplyFilter filter,
                                                   std::chrono::seconds wait, bool priority) {
  auto self = core::guard(&session());
  ConditionPtr condition = registerWait(std::move(filter), priority);
  // The wait runs from the moment the command is sent, not from the write's answer; a
  // write the plugin never answers fails at the channel call's own deadline.
  armTimer(condition, wait);
  bool sent = false;
  try {
    sent = co_await send();
  } catch (...) {
    if (self) withdraw(condition);
    throw;
  }
  CORE_GUARD_OR_RETURN(self, CommandResult::unsuccessful());
  if (!sent) {
    withdraw(condition);
    co_return CommandResult::unsuccessful();
  }
  auto awaiter = platform::SharedReply<CommandResult>::wait(condition->completer);  // no extra coroutine frame
  co_return co_await awaiter;
}

QCoro::Task<CommandResult> P2PCommand::writeCgiAndWait(std::string text, ReplyFilter filter, std::chrono::seconds wait,
                                                       WriteOptions options) {
  CameraDevice* device = &session();
  return sendAndWait(
      [device, text = std::move(text), options] { return device->writeCgi(text, options.needLogin, options.timeout); },
      std::move(filter), wait, options.priority);
}

void P2PCommand::addCallback(int cmd, StandingHandler handler) { _callbackMaps[cmd] = std::move(handler); }

void P2PCommand::removeCallback(int cmd) { _callbackMaps.erase(cmd); }

QCoro::Task<void> P2PCommand::setCommandListener() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self);
  AppP2PApi::getInstance().setCommandListener(handle, [self](int cmd, const std::vector<uint8_t>& data) {
    if (self) self->p2pCommand()._onCommandListener(cmd, data);
  });
}

QCoro::Task<void> P2PCommand::removeCommandListener() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  const std::optional<ClientHandle> handle = co_await device.getClientPtr();
  CORE_GUARD_OR_RETURN(self);
  AppP2PApi::getInstance().removeCommandListener(handle);
}

void P2PCommand::_onCommandListener(int cmd, const std::vector<uint8_t>& data) {
  const ChannelReply reply = unwrapChannelReply(cmd, data);
  std::vector<ConditionPtr> accepted;
  for (const ConditionPtr& condition : _commandFilters) {
    bool accepts = false;
    try {
      accepts = condition->filter && condition->filter(reply.cmd, reply.data);
    } catch (...) {
      accepts = false;  // a filter that cannot read the reply refuses it
    }
    if (!accepts) continue;
    accepted.push_back(condition);
    if (reply.cmd != kParamsReplyId) break;
  }

  if (accepted.empty()) {
    const auto handler = _callbackMaps.find(reply.cmd);
    if (handler == _callbackMaps.end()) return;
    const StandingHandler call = handler->second;  // it may replace itself
    call(reply.cmd, replyResult(reply));
    return;
  }
  // Take the waits out first: a resumed waiter may register new ones, or end the session.
  for (const ConditionPtr& condition : accepted) _commandFilters.remove(condition);
  const CommandResult result = replyResult(reply);
  for (const ConditionPtr& condition : accepted) condition->completer->set(result);
}

}  // namespace device
