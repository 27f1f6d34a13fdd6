/*
 * Sends the window's commands over the bridge and feeds the replies back through the callbacks in
 * `needs_`. Status polls and actions wait a limited time and apply the snapshot a reply carries;
 * layout and page changes share one handler that also follows the scene. Viewport commands pass
 * through a single slot with a delay, so only the newest is sent. Since the object may be
 * destroyed during a wait, each coroutine that uses it afterwards first checks a shared flag.
 */
#include "live_extension/page/extension_window_commands.h"

#include <utility>

#include "core/coro.h"
#include "core/timed_wait.h"
#include "live_extension/page/extension_json_fields.h"
#include "logging/kq_log.h"
#include "translations/tr.h"

namespace live_extension {

ExtensionWindowCommands::ExtensionWindowCommands(WindowCommandNeeds needs) : needs_(std::move(needs)) {}

// Waiting coroutines hold their own share of the flag, so they can still read it after this object
// is gone and leave without touching a member.
ExtensionWindowCommands::~ExtensionWindowCommands() {
  *alive_ = false;
  statusTimer_.cancel();
  viewportCommandTimer_.cancel();
}

// Ends the poll and drops the queued viewport command. A request already sent is not withdrawn:
// the flag stays true, so its reply is still handled.
void ExtensionWindowCommands::stop() {
  statusTimer_.cancel();
  viewportCommandTimer_.cancel();
  pendingViewportAction_.reset();
  pendingViewportData_ = Json();
}

void ExtensionWindowCommands::startStatusPoll() {
  // Starting again replaces the running poll instead of adding a second one.
  statusTimer_.cancel();
  statusTimer_ = core::Clock::instance().repeating(kStatusInterval, this, [this] {
    core::launch(refreshStatus(), "live extension status");
  });
}

QCoro::Task<void> ExtensionWindowCommands::refreshStatus() {
  // A tick that finds the previous request still waiting is skipped, so slow replies do not pile
  // up requests.
  if (!needs_.bridgeReady() || needs_.closing() || statusRequestInFlight_) co_return;
  statusRequestInFlight_ = true;
  const auto alive = alive_;
  // The time limit also guarantees that the in-flight mark is cleared; with a reply that never
  // came, each later tick would be skipped.
  auto waiting = core::awaitAtMost(needs_.bridge->sendChildCommand("status"), kStatusWait, "live extension status");
  const std::optional<core::Result<Json>> reply = co_await waiting;
  if (!*alive) co_return;
  statusRequestInFlight_ = false;
  // A failed or late poll changes nothing and is not reported; the next tick asks again.
  if (!reply || !reply->ok()) co_return;
  if (const Json* snapshot = core::json::member(*reply->value, "snapshot"); snapshot && snapshot->is_object())
    needs_.applySnapshot(*snapshot);
}

QCoro::Task<Json> ExtensionWindowCommands::sendAction(std::string action, Json data) {
  // Refused before anything is sent: this answer has no "error" field, whereas a timeout answers
  // with "timed out" in it.
  if (!needs_.bridgeReady() || needs_.closing()) co_return Json{{"success", false}};
  const auto alive = alive_;
  // Data that is not an object, such as a null Json, is sent as an empty object.
  Json arguments{{"action", action}, {"data", data.is_object() ? data : Json::object()}};
  auto waiting = core::awaitAtMost(needs_.bridge->sendChildCommand("action", std::move(arguments)), kActionWait,
                                   "live extension action");
  const std::optional<core::Result<Json>> reply = co_await waiting;
  if (!*alive) co_return Json{{"success", false}};
  const std::string error = !reply ? std::string("timed out") : reply->ok() ? std::string() : reply->errorMessage;
  if (!error.empty()) {
    KQLog::error("直播扩展窗口操作失败: " + action + ", " + error);
    co_return Json{{"success", false}, {"error", error}};
  }
  // The snapshot is applied before the reply is handed back, whatever its "success" says, so the
  // caller continues with the updated state.
  if (const Json* snapshot = core::json::member(*reply->value, "snapshot"); snapshot && snapshot->is_object())
    needs_.applySnapshot(*snapshot);
  co_return *reply->value;
}

QCoro::Task<bool> ExtensionWindowCommands::sendBooleanAction(std::string action, Json data) {
  auto sending = sendAction(std::move(action), std::move(data));
  const Json reply = co_await sending;
  co_return isTrue(reply, "success");
}

void ExtensionWindowCommands::sendWithoutWaiting(std::string action, Json data,
                                                 std::function<void(const Json&)> onReply) {
  // The lambda captures nothing and gets all it needs as parameters: these are copied into the
  // coroutine's frame, while captures would die with the temporary lambda at the end of this
  // statement, before the reply arrives.
  core::launch(
      [](ExtensionWindowCommands* self, std::shared_ptr<bool> alive, std::string name, Json arguments,
         std::function<void(const Json&)> then) -> QCoro::Task<void> {
        auto sending = self->sendAction(std::move(name), std::move(arguments));
        const Json reply = co_await sending;
        // Runs for failures too, with "success" false in the reply; only the destruction of this
        // object suppresses it.
        if (*alive && then) then(reply);
      }(this, alive_, std::move(action), std::move(data), std::move(onReply)),
      "live extension action");
}

QCoro::Task<core::Result<Json>> ExtensionWindowCommands::requestLayout(Json arguments) {
  auto sending = needs_.bridge->sendChildCommand("layout", std::move(arguments));
  co_return co_await std::move(sending);
}

// The common end of a layout and a page change, so a failed page change shows the same text as a
// failed layout change.
void ExtensionWindowCommands::applySceneResponse(const core::Result<Json>& reply) {
  const bool success = reply.ok() && isTrue(*reply.value, "success");
  if (!success) {
    if (needs_.snack) needs_.snack(shell::trKey("画面布局切换失败"));
    return;
  }
  const Json& message = *reply.value;
  if (const Json* snapshot = core::json::member(message, "snapshot"); snapshot && snapshot->is_object())
    needs_.applySnapshot(*snapshot);
  // Comes after the snapshot, so the scene is followed on top of the state the reply brought.
  needs_.followScene(message);
}

QCoro::Task<void> ExtensionWindowCommands::changeLayout(int layout) {
  if (needs_.closing()) co_return;
  const auto alive = alive_;
  auto sending = requestLayout(Json{{"layoutType", layout}});
  const core::Result<Json> reply = co_await sending;
  // The flag is tested before the call because `applySceneResponse` uses members at once.
  if (*alive) applySceneResponse(reply);
}

QCoro::Task<void> ExtensionWindowCommands::changePage(int page) {
  if (needs_.closing()) co_return;
  const auto alive = alive_;
  auto sending = needs_.bridge->sendChildCommand("page", Json{{"page", page}});
  const core::Result<Json> reply = co_await sending;
  if (*alive) applySceneResponse(reply);
}

QCoro::Task<void> ExtensionWindowCommands::openSubWindow() {
  if (needs_.closing()) co_return;
  const auto alive = alive_;
  auto sending = needs_.bridge->sendChildCommand("openSubWindow");
  const core::Result<Json> reply = co_await sending;
  if (!*alive) co_return;
  if (!reply.ok() || !isTrue(*reply.value, "success"))
    if (needs_.snack) needs_.snack(shell::trKey("子渲染窗口开启失败"));
}

// The slot holds one command, and a new one replaces it even if the action differs: A, B and C
// queued within one delay send only C. A running timer is not restarted, so a steady stream still
// sends at intervals instead of being put off until it stops.
void ExtensionWindowCommands::queueViewportCommand(std::string action, Json data) {
  if (needs_.closing()) return;
  pendingViewportAction_ = std::move(action);
  pendingViewportData_ = std::move(data);
  if (!viewportCommandInFlight_ && !viewportCommandTimer_.isActive()) startViewportTimer();
}

void ExtensionWindowCommands::startViewportTimer() {
  viewportCommandTimer_ = core::Clock::instance().singleShot(kViewportDelay, this, [this] {
    core::launch(flushViewportCommand(), "live extension viewport");
  });
}

QCoro::Task<void> ExtensionWindowCommands::flushViewportCommand() {
  if (viewportCommandInFlight_ || !pendingViewportAction_ || needs_.closing()) co_return;
  // The slot is emptied before the wait, so a command queued meanwhile is kept for the next round
  // and not mistaken for the one being sent.
  std::string action = *std::exchange(pendingViewportAction_, std::nullopt);
  Json data = std::exchange(pendingViewportData_, Json());
  viewportCommandInFlight_ = true;
  const auto alive = alive_;
  auto sending = sendAction(std::move(action), std::move(data));
  // The reply itself is not used; `sendAction` has already applied its snapshot and logged an
  // error.
  co_await sending;
  if (!*alive) co_return;
  viewportCommandInFlight_ = false;
  // While a command was in flight, queueing only filled the slot and started no timer, so a
  // command left there is scheduled here; without this it would wait for the next one to be
  // queued.
  if (pendingViewportAction_ && !needs_.closing() && !viewportCommandTimer_.isActive()) startViewportTimer();
}

}  // namespace live_extension
