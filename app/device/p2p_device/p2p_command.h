// Layer 2 of a session: the command transport. It writes command texts through the
// P2P plugin binding, addresses them to an NVR channel when asked, and hands each
// reply to the first pending wait whose filter accepts it (a 0x6002 reply to every
// accepting wait), or else to the standing handler of its reply id.
//
// The usual request is writeCgiAndWait: its wait is registered before the text is
// written, so a reply processed before the write's answer still finds it; a refused
// write withdraws the wait. The waits' time-outs share one timer of the session,
// armed for the earliest of them (a reply leaves it running; when it fires it ends
// the waits that are due and is armed for the next). UI thread only.
#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/app_p2p_api/app_p2p_api.h"
#include "device/camera_device/device_layer.h"
#include "device/command_result.h"
#include "device/p2p_device/command_condition.h"

namespace device {

using StandingHandler = std::function<void(int cmd, const CommandResult& result)>;

inline constexpr int kParamsReplyId = 0x6002;
inline constexpr std::chrono::seconds kDefaultWriteTimeout{5};  // the plugin's sending time-out
inline constexpr std::chrono::seconds kDefaultReplyWait{5};

struct WriteOptions {
  bool needLogin = true;
  std::chrono::seconds timeout = kDefaultWriteTimeout;  // the plugin's sending time-out
  bool priority = false;                                // the wait goes before all older ones
};

class P2PCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "P2PCommand";
  explicit P2PCommand(CameraDevice& session);
  // Completes every pending wait unsuccessfully.
  ~P2PCommand() override;
  // The session ends and its reply listener is gone: the pending waits end unsuccessfully
  // (a wait's coroutine may hold the session, which then never went).
  QCoro::Task<void> tearDown() override;

  // True when the text was handed to the P2P plugin (after one retry). A text that
  // ends in "#" and a channel number, or a device whose current NVR channel is set,
  // is sent in the NVR channel envelope. `needLogin` has no effect at this level.
  QCoro::Task<bool> writeCgi(std::string text, bool needLogin = true,
                             std::chrono::seconds timeout = kDefaultWriteTimeout);
  // A JSON command to the NVR itself.
  QCoro::Task<bool> writeCgiNVR(std::string json, std::chrono::seconds timeout = kDefaultWriteTimeout);

  // Completes with the first reply the filter accepts, or unsuccessfully after
  // `wait` (counted on core::Clock). Never fails.
  QCoro::Task<CommandResult> waitCommandResult(ReplyFilter filter, std::chrono::seconds wait, bool priority = false);

  // Registers the wait, then runs `send`; when it answers false the wait is withdrawn
  // and the result is unsuccessful. The wait's time runs from the moment it is sent; the
  // result comes once the send has answered (a channel call answers by its deadline).
  QCoro::Task<CommandResult> sendAndWait(std::function<QCoro::Task<bool>()> send, ReplyFilter filter,
                                         std::chrono::seconds wait, bool priority = false);
  // sendAndWait with the session's write gate (CameraDevice::writeCgi).
  QCoro::Task<CommandResult> writeCgiAndWait(std::string text, ReplyFilter filter,
                                             std::chrono::seconds wait = kDefaultReplyWait, WriteOptions options = {});

  // One standing handler per reply id; it sees only replies no wait accepted.
  void addCallback(int cmd, StandingHandler handler);
  void removeCallback(int cmd);

  // (Un)registers this session's reply handler for its client handle.
  QCoro::Task<void> setCommandListener();
  QCoro::Task<void> removeCommandListener();

  // The command listener: one reply of the device.
  void _onCommandListener(int cmd, const std::vector<uint8_t>& data);

  // A new session opened: what was asked on an earlier one is never answered on it, and
  // a reply of the new one (its login's first) must not answer an old wait. Completes
  // every pending wait unsuccessfully, on a later turn.
  void endPendingWaits();

  size_t pendingWaits() const { return _commandFilters.size(); }
  // Pending waits whose time runs (a send's wait starts counting at the send's answer).
  size_t timedWaits() const;

 private:
  using ConditionPtr = std::shared_ptr<CommandCondition>;

  ConditionPtr registerWait(ReplyFilter filter, bool priority);
  // Sets the wait's deadline; the session timer is armed for it when it is the earliest.
  void armTimer(const ConditionPtr& condition, std::chrono::seconds wait);
  void startDeadlineTimer(std::chrono::milliseconds at, std::chrono::milliseconds now);
  // The session timer fired: ends the waits that are due, arms it for the next.
  void onDeadline();
  void withdraw(const ConditionPtr& condition);
  static QCoro::Task<CommandResult> awaitCondition(ConditionPtr condition);
  // Writes the text through the bridge; a refused write is tried once more.
  QCoro::Task<bool> writeWithRetry(std::optional<ClientHandle> handle, const std::string& text, bool nvr,
                                   std::chrono::seconds timeout);

  std::list<ConditionPtr> _commandFilters;
  std::map<int, StandingHandler> _callbackMaps;
  core::TimerHandle deadlineTimer_;
  std::chrono::milliseconds deadlineTimerAt_{0};  // monotonic time it fires at, while active
};

}  // namespace device
