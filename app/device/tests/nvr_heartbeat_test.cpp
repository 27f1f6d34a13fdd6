// The NVR heartbeat against a scripted P2P plugin on a fake clock: its period, the
// write time-out and wait of floor(time / 2) seconds, and heart replies that come
// with no heartbeat waiting.
#include <QCoroTask>
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/device_event_bus.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_connect.h"
#include "device/scoped_device_state.h"
#include "fake_p2p_plugin.h"

namespace device {
namespace nvr_heartbeat_test {

using namespace std::chrono_literals;
using engine::EncodableList;

constexpr int64_t kHandle = 7;
constexpr const char* kNvrWrite = "client_write_cig_nvr";

// The text and the time-out (seconds) of a recorded NVR write.
std::pair<std::string, int64_t> written(const testing::RecordedCall& call) {
  const auto& arguments = std::get<EncodableList>(call.arguments);
  const auto& timeout = arguments[2];
  const int64_t seconds = std::holds_alternative<int32_t>(timeout) ? std::get<int32_t>(timeout)
                                                                    : std::get<int64_t>(timeout);
  return {std::get<std::string>(arguments[1]), seconds};
}

class NvrHeartbeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::spinUntil([&] { return plugin_.listening(); }));
    device_ = CameraDevice::create("NVRU1", "NVR", "pw", "NVR", "1.0");
    device_->setClientPtr(kHandle);
    device_->p2pConnect().setP2PConnectState(ClientConnectState::CONNECT_STATUS_ONLINE);
    device_->setConnectState(CameraConnectState::connected);
    QCoro::waitFor(device_->p2pCommand().setCommandListener());
  }

  WakeupCommandnvr& nvr() { return *device_->layer<WakeupCommandnvr>(); }
  size_t pending() { return device_->p2pCommand().pendingWaits(); }
  // Runs the event loop until the NVR writes were answered.
  void settle(size_t writes) {
    ASSERT_TRUE(testing::spinUntil([&] { return plugin_.callsOf(kNvrWrite).size() == writes; }));
    testing::spin();
  }

  core::FakeClock clock_{QDateTime::currentDateTimeUtc()};
  core::ScopedClock installed_{clock_};
  engine::Engine engine_;
  testing::FakeP2PPlugin plugin_{engine_};
  testsupport::ScopedP2PWorld p2p_{engine_};
  std::shared_ptr<CameraDevice> device_;
};

TEST_F(NvrHeartbeatTest, EveryFiveSecondsEachWrittenAndAwaitedHalfItsTime) {
  for (const auto& [time, seconds] : {std::pair{60, 30}, std::pair{9, 4}}) {
    plugin_.clearCalls();
    nvr().keepAliveBynvr(time);
    settle(1);
    const auto [text, timeout] = written(plugin_.callsOf(kNvrWrite)[0]);
    EXPECT_TRUE(text.starts_with(R"({"heart":{"timezone":)")) << text;
    EXPECT_EQ(timeout, seconds) << time;
    nvr().cancelKeepAliveBynvr();
    const size_t waiting = pending();
    clock_.advance(std::chrono::seconds(seconds) - 1ms);
    EXPECT_EQ(pending(), waiting) << time;
    clock_.advance(1ms);
    EXPECT_EQ(pending(), waiting - 1) << time;
    clock_.advance(60s);  // nothing else goes out once cancelled
    testing::spin();
    EXPECT_EQ(plugin_.callsOf(kNvrWrite).size(), 1u);
  }
  plugin_.clearCalls();
  nvr().keepAliveBynvr();  // the default time 10: 5 s waits, a tick every 5 s
  settle(1);
  EXPECT_EQ(written(plugin_.callsOf(kNvrWrite)[0]).second, 5);
  clock_.advance(5000ms);
  settle(2);
  clock_.advance(5000ms);
  settle(3);
}

TEST_F(NvrHeartbeatTest, AHeartWithNoHeartbeatWaitingStillFiresTheEvent) {
  std::vector<EventRefreshNvr> seen;
  core::Subscription subscription =
      uiEventBus().subscribe<EventRefreshNvr>([&](const EventRefreshNvr& event) { seen.push_back(event); });
  nvr().keepAliveBynvr(60);  // installs the heart handler
  settle(1);
  plugin_.sendCommandText(kHandle, 0, R"({"heart":{"timezone":-28800}})");  // taken by the heartbeat
  plugin_.sendCommandText(kHandle, 0, R"({"heart":{"timezone":"-19800","nettype":2}})");  // unsolicited
  plugin_.sendCommandText(kHandle, 0, R"({"heart":"x"})");                                  // not an object
  plugin_.sendCommandText(kHandle, 0, "not json");
  ASSERT_TRUE(testing::spinUntil([&] { return seen.size() == 2; }));
  testing::spin();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].heartbeat, R"({"timezone":1200})");
  EXPECT_EQ(seen[1].heartbeat, R"({"timezone":1050,"nettype":2})");
  EXPECT_EQ(nvr().nvrTz, 1050);
  EXPECT_EQ(seen[1].deviceId, "NVRU1");
}

TEST_F(NvrHeartbeatTest, TimeSetNeedsSupportAndTakesTheTextZero) {
  EXPECT_FALSE(QCoro::waitFor(nvr().timeSetBynvr(1200)));
  EXPECT_TRUE(plugin_.callsOf(kNvrWrite).empty());
  nvr().isNvrSupportTimeSet = true;
  auto setting = nvr().timeSetBynvr(1200, 1700000000);
  settle(1);
  EXPECT_EQ(written(plugin_.callsOf(kNvrWrite)[0]),
            std::make_pair(std::string(R"({"time_set":{"time_zone":1200,"sys_time":1700000000}})"), int64_t{10}));
  plugin_.sendCommandText(kHandle, 0, R"({"time_set":{"res":"0"}})");
  EXPECT_TRUE(QCoro::waitFor(std::move(setting)));
  EXPECT_EQ(nvr().nvrTz, 1200);
}

}  // namespace nvr_heartbeat_test
}  // namespace device
