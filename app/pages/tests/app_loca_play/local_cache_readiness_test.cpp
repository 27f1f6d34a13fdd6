/*
 * Runs LocalCacheReadiness against a fake clock, with lambdas in place of its ports, and checks
 * when its task ends and with which answer. ReadinessWorld holds the camera, the answers the ports
 * give and the counters of their calls. A test sets the camera's state first, calls start(), then
 * moves the clock on while the task polls, and reads the outcome, the status text, the busy flag
 * and the snacks.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_cache_readiness.h"
#include "translations/tr.h"

namespace pages {
namespace local_cache_readiness_test {

using namespace std::chrono_literals;
using model::DeviceConnectState;
using model::DeviceOnLineState;

// A QCoro task starts at once and runs to its first real wait, so this one is already finished
// when a port returns it, and a test can look at the counters straight after start().
QCoro::Task<bool> answer(bool value) { co_return value; }

// The device, its keep-awake answer and what a connect does.
struct ReadinessWorld {
  // The clock and its scope stand before readiness, so on destruction the poll's owner goes first,
  // while the fake clock is still in place.
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  widgets::ReplayTimelineFilePanelControlState control;
  core::Rx<bool> batchCancelRequested{false};
  std::shared_ptr<model::DeviceModel> camera = deviceOf("cam");
  bool keepAwake = true;
  int asked = 0;
  int connects = 0;
  // Left empty, a connect changes nothing, and the poll can end just by timeout, cancel or stop.
  std::optional<std::chrono::milliseconds> readyAfter;  // from the connect
  std::vector<QString> snacks;
  std::unique_ptr<LocalCacheReadiness> readiness;
  // Empty while the task still runs. EXPECT_FALSE(outcome) therefore means no answer yet, while
  // comparing with false means it ended without a ready device.
  std::optional<bool> outcome;

  static std::shared_ptr<model::DeviceModel> deviceOf(const std::string& id) {
    auto info = std::make_shared<model::DeviceInfo>(id, "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id, false, "c");
    return std::make_shared<model::DeviceModel>(id, info);
  }

  ReadinessWorld() {
    LocalCacheReadinessPorts ports;
    ports.isReady = [](const model::DeviceModel& device) {
      return device.connectState.value() == DeviceConnectState::connected;
    };
    ports.confirmKeepAwake = [this](CacheDevice, bool) {
      ++asked;
      return answer(keepAwake);
    };
    ports.connect = [this](CacheDevice device) {
      ++connects;
      if (readyAfter)
        clock.singleShot(*readyAfter, nullptr, [device] {
          device->onLineStatus.set(DeviceOnLineState::online);
          device->connectState.set(DeviceConnectState::connected);
        });
      // The answer is false even when the camera does come up, so the waking test shows that the
      // polled state decides and not this value.
      return answer(false);
    };
    ports.snack = [this](const QString& text) { snacks.push_back(text); };
    readiness = std::make_unique<LocalCacheReadiness>(std::move(ports), control, batchCancelRequested);
  }

  void sleepingBatteryCamera() {
    camera->onLineStatus.set(DeviceOnLineState::deepSleep);
    camera->connectState.set(DeviceConnectState::disconnect);
    camera->isSupportLowPower.set(true);
  }
  void start(bool isExport = false) {
    readiness->ensureDeviceReadyForCache(camera, camera, widgets::nvrCompatibleInfoOf(*camera), isExport)
        .then([this](bool ready) { outcome = ready; });
  }
  QString status() { return *control.operationMessagesByMainId.find("cam"); }
};

TEST(LocalCacheReadiness, SleepingBatteryCameraIsWokenAfterTheQuestion) {
  ReadinessWorld w;
  w.sleepingBatteryCamera();
  // The camera comes up between the two clock steps: not yet at 1000 ms, already connected at 1500
  // ms.
  w.readyAfter = 1200ms;
  w.start();
  EXPECT_EQ(w.asked, 1);
  EXPECT_EQ(w.connects, 1);
  EXPECT_EQ(w.status(), shell::trKey("设备休眠，正在唤醒设备..."));
  ASSERT_EQ(w.snacks.size(), 1u);
  EXPECT_TRUE(*w.control.operationBusyByMainId.find("cam"));
  w.clock.advance(1000ms);
  EXPECT_FALSE(w.outcome) << "still polling";
  w.clock.advance(500ms);
  ASSERT_EQ(w.outcome, true);
  EXPECT_EQ(w.status(), shell::trKey("设备已连接，正在继续缓存"));
}

TEST(LocalCacheReadiness, RefusedQuestionCancels) {
  ReadinessWorld w;
  w.sleepingBatteryCamera();
  w.keepAwake = false;
  w.start();
  ASSERT_EQ(w.outcome, false);
  EXPECT_EQ(w.connects, 0);
  EXPECT_EQ(w.status(), shell::trKey("操作已取消"));
  EXPECT_TRUE(w.control.deviceBatchCancelFlags["cam"]);
  EXPECT_TRUE(w.batchCancelRequested.value());
}

TEST(LocalCacheReadiness, TimesOutAfterThirtyFiveSeconds) {
  struct Row {
    DeviceOnLineState online;
    const char* timedOut;
  };
  for (const Row& row : {Row{DeviceOnLineState::deepSleep, "设备唤醒超时，请确认后续操作"},
                         Row{DeviceOnLineState::offline, "设备重连超时，请确认后续操作"}}) {
    ReadinessWorld w;
    w.camera->onLineStatus.set(row.online);
    w.start(true);
    EXPECT_EQ(w.asked, 0) << "no low-power support: no question";
    // 34500 + 500 gives exactly the 35000 ms limit; readyAfter is unset, so no state change ends
    // the wait earlier.
    w.clock.advance(34500ms);
    EXPECT_FALSE(w.outcome) << row.timedOut;
    w.clock.advance(500ms);
    ASSERT_EQ(w.outcome, false) << row.timedOut;
    EXPECT_EQ(w.status(), shell::trKey(row.timedOut));
    EXPECT_FALSE(*w.control.operationBusyByMainId.find("cam"));
    ASSERT_EQ(w.snacks.size(), 2u);
    EXPECT_EQ(w.snacks.back(), shell::trKey(row.timedOut));
  }
}

TEST(LocalCacheReadiness, ReadyAtOnceOrStoppedByCancelOrClose) {
  {
    ReadinessWorld ready;
    ready.camera->connectState.set(DeviceConnectState::connected);
    ready.start();
    EXPECT_EQ(ready.outcome, true);
    EXPECT_EQ(ready.connects, 0);
    EXPECT_FALSE(ready.control.operationMessagesByMainId.contains("cam")) << "no status at all";
  }
  {
    ReadinessWorld cancel;
    cancel.start();
    cancel.clock.advance(2s);
    cancel.control.deviceBatchCancelFlags["cam"] = true;
    cancel.clock.advance(500ms);
    ASSERT_EQ(cancel.outcome, false);
    EXPECT_EQ(cancel.status(), shell::trKey("操作已取消"));
  }
  {
    ReadinessWorld closed;
    // Counted before start(), so the comparison at the end sees just the timers that the poll
    // would leave behind.
    const size_t modelTimers = closed.clock.pendingTimers();  // the device model's own
    closed.start();
    closed.clock.advance(2s);
    closed.readiness.reset();
    closed.clock.advance(40s);
    EXPECT_EQ(closed.outcome, false) << "the poll ends with its owner";
    EXPECT_EQ(closed.clock.pendingTimers(), modelTimers);
  }
  {
    ReadinessWorld stopped;
    stopped.start();
    stopped.clock.advance(2s);
    stopped.readiness->stopAll();
    // Connected now, the camera would satisfy isReady at the next poll; the false answer shows
    // that the stop came first.
    stopped.camera->connectState.set(DeviceConnectState::connected);
    stopped.clock.advance(500ms);
    EXPECT_EQ(stopped.outcome, false) << "the tab's close ends the poll though its owner lives";
  }
}

}  // namespace local_cache_readiness_test
}  // namespace pages
