// The live page against camsim's link faults with the real device provider, sessions
// and player: a Wi-Fi camera whose whole link stalls, a camera and a battery camera that
// drop off the link as a reboot does, an NVR whose link stalls and the whole simulator
// dropped at once. Each broken cell shows that it reconnects (with its retry) and its
// row still says it is watched; once the device is back the picture returns in the
// same cell without a click. The seconds from the device's return to the picture and
// the longest attempt are recorded as the test's properties. The recovery times are
// scaled down (the client's durations); the player's ten seconds without a picture keep
// their real length.
#include <QCoreApplication>
#include <chrono>
#include <iostream>

#include "live_camsim_suite.h"
#include "live_link_fault_links.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"
#include "pages/app_video_preview/views/right/the_right_context.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

nlohmann::json battery(const std::string& id) {
  nlohmann::json device = camera(id);
  device["kind"] = "battery";
  // As a battery camera answers its status: without it the first status reply, which
  // may come after the case set the account's value, reads it as a mains camera.
  device["status"]["support_low_power"] = "1";
  return device;
}

class LiveLinkFaultCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    nlohmann::json nvr = {{"id", "LNKN1"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 2}};
    startWorld({camera("LNKW1"), camera("LNKW2"), battery("LNKB1"), nvr});
  }

  void SetUp() override {
    LiveCamsimSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    links_.prepare(*camsim_, world, {"LNKW", "LNKB", "LNKN"});
    startLivePage();
    core::Locator::global().putRef<AppVideoPreviewLogic>(*world.controller);
    links_.startProvider();
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.controller->state().currentSynthesizedTextureId.value() > 0; }, 5000));
  }

  void TearDown() override {
    if (!IsSkipped()) {
      links_.resumeAll({"LNKW1", "LNKW2", "LNKB1", "LNKN1"});
      for (const auto& listed : stores::DeviceManager::getInstance().getDeviceList()) {
        const auto entry = world.controller->services().devices->getDModelById(listed->id());
        if (entry && entry->isNvr)
          (void)testsupport::awaitTask(world.controller->nvrPlay().stopNvrLiveStream(listed->id()));
        else
          (void)testsupport::awaitTaskVoid(world.controller->stopLivePlay(listed->id()));
      }
      page_.reset();
      world.controller.reset();
      links_.finish();
    }
    LiveCamsimSuite::TearDown();
  }

  std::shared_ptr<model::DeviceDesktop> listAndConnectReal(const std::string& id, bool nvr = false) {
    return links_.listAndConnect(id, nvr ? 2 : 0);
  }
  int playIn(const std::string& id, int position) {
    const bool started = testsupport::awaitTask(world.controller->startLivePlay(
                                                    id, LiveStartOptions{.fixedChannelPositions = std::vector<int>{position}}))
                             .value_or(false);
    if (!started || !QTest::qWaitFor([&] { return cell(position) > 1; }, 15000)) return -1;
    return cell(position);
  }
  bool reconnecting(int position) const {
    return world.controller->state().liveReconnectingSlots.value().contains(position);
  }
  bool watched(const std::string& id) const {
    TheRightContext list;
    list.state = &world.controller->state();
    list.cells = livePageSync.get();
    return list.isPlaying(id);
  }
  // The page as a user sees it (video panel and device list).
  void shootPage(const QString& name) {
    if (!page_) {
      page_ = std::make_unique<AppVideoPreviewPage>(engine_->texture_source());
      page_->build();
      page_->resize(1600, 820);
      page_->show();
    }
    QTest::qWait(1500);
    testsupport::grabWidgetPng(page_.get(), name);
  }
  bool fault(const nlohmann::json& command) { return links_.fault(command); }
  bool waitBack(const std::string& device) { return links_.waitBack(device); }
  // Waits for a new picture in each cell; records the seconds from `back` to the last
  // of them and the longest attempt of each device.
  void expectBack(const std::string& figure, SteadyClock::time_point back, const std::map<int, int>& oldTextures,
                  const std::vector<std::string>& devices) {
    for (const auto& [position, old] : oldTextures)
      ASSERT_TRUE(QTest::qWaitFor([&] { return cell(position) > 1 && cell(position) != old; }, 20000))
          << "cell " << position << " plays again without a click";
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - back).count();
    RecordProperty(figure + "_seconds_to_picture", std::to_string(seconds));
    std::cout << figure << ": pictures " << seconds << " s after the device's return\n";
    EXPECT_LT(seconds, 20.0);
    for (const std::string& id : devices) {
      const auto recovery = world.controller->reconnect().lastRecovery(id);
      ASSERT_TRUE(recovery) << id << " came back through its reconnect";
      RecordProperty(figure + "_" + id + "_attempts", std::to_string(recovery->made));
      RecordProperty(figure + "_" + id + "_longest_attempt_ms", std::to_string(recovery->longest.count()));
      std::cout << figure << ": " << id << " " << recovery->made << " attempts, the longest "
                << recovery->longest.count() << " ms\n";
      EXPECT_LT(recovery->longest, 30s) << "no attempt waits for the device";
      EXPECT_TRUE(watched(id));
    }
    EXPECT_TRUE(world.controller->state().liveReconnectingSlots.value().empty());
  }

  LiveLinkFaultLinks links_;
  std::unique_ptr<AppVideoPreviewPage> page_;
};

TEST_F(LiveLinkFaultCamsimTest, AStalledCameraShowsItReconnectsKeepsItsRowAndPlaysAgainOnceItsLinkGoesOn) {
  ASSERT_TRUE(listAndConnectReal("LNKW1"));
  ASSERT_TRUE(listAndConnectReal("LNKW2"));
  const int stalled = playIn("LNKW1", 0);
  const int moving = playIn("LNKW2", 1);
  ASSERT_GT(stalled, 1);
  ASSERT_GT(moving, 1);

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LNKW1"}, {"state", "stall"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) == -stalled; }, 16000)) << "the broken cell keeps its place";
  ASSERT_TRUE(QTest::qWaitFor([&] { return reconnecting(0); }, 5000)) << "it shows that it reconnects";
  EXPECT_TRUE(watched("LNKW1")) << "its row still says it is watched";
  EXPECT_EQ(cell(1), moving) << "the other camera plays on";
  // The session found connected no longer answered: it was taken down and is connected
  // again, round after round, each giving up after its time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return world.controller->reconnect().reconnectBackOff().attempts("LNKW1") >= 2; },
                              20000));
  shootPage("live_reconnecting_camera");

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LNKW1"}, {"state", "resume"}}));
  const auto back = SteadyClock::now();
  ASSERT_NO_FATAL_FAILURE(expectBack("wifi_camera_stall", back, {{0, stalled}}, {"LNKW1"}));
  EXPECT_EQ(cell(1), moving);
  shootPage("live_reconnected_camera");
}

TEST_F(LiveLinkFaultCamsimTest, ACameraAndABatteryCameraThatRebootComeBackInTheirCells) {
  ASSERT_TRUE(listAndConnectReal("LNKW2"));
  auto batteryEntry = listAndConnectReal("LNKB1");
  ASSERT_TRUE(batteryEntry);
  batteryEntry->ownDevice().isSupportLowPower.set(true);  // as the account's list says of it
  const int camera = playIn("LNKW2", 0);
  const int batteryCamera = playIn("LNKB1", 1);
  ASSERT_GT(camera, 1);
  ASSERT_GT(batteryCamera, 1);

  for (const char* id : {"LNKW2", "LNKB1"}) ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", id}, {"ms", 6000}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) == -camera && cell(1) == -batteryCamera; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return reconnecting(0) && reconnecting(1); }, 5000));
  EXPECT_EQ(world.controller->state().liveReconnectingSlots.value().at(1).reason, LivePreviewWaitingReason::waking)
      << "a battery camera is woken";
  EXPECT_TRUE(watched("LNKW2") && watched("LNKB1"));

  ASSERT_TRUE(waitBack("LNKB1"));
  const auto back = SteadyClock::now();
  ASSERT_NO_FATAL_FAILURE(expectBack("camera_reboot", back, {{0, camera}, {1, batteryCamera}}, {"LNKW2", "LNKB1"}));
}

TEST_F(LiveLinkFaultCamsimTest, AStalledNvrBringsItsChannelsBackInTheirCells) {
  auto nvr = listAndConnectReal("LNKN1", true);
  ASSERT_TRUE(nvr);
  auto& controller = *world.controller;
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("LNKN1", 0b11, 0)).value_or(false));
  const int cell0 = controller.state().previewPos.at("LNKN1").at(0);
  const int cell1 = controller.state().previewPos.at("LNKN1").at(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell0) > 1 && cell(cell1) > 1; }, 15000));
  const std::map<int, int> before{{cell0, cell(cell0)}, {cell1, cell(cell1)}};

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LNKN1"}, {"state", "stall"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cell0) < 0 && cell(cell1) < 0; }, 16000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return reconnecting(cell0) && reconnecting(cell1); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.reconnect().reconnectBackOff().attempts("LNKN1") >= 2; }, 20000));
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0b11) << "the channels stay in the live mask";

  ASSERT_TRUE(fault({{"cmd", "stall_link"}, {"device", "LNKN1"}, {"state", "resume"}}));
  ASSERT_NO_FATAL_FAILURE(expectBack("nvr_stall", SteadyClock::now(), before, {"LNKN1"}));
}

TEST_F(LiveLinkFaultCamsimTest, TheWholeSimulatorDroppedBringsEveryCellBack) {
  auto nvr = listAndConnectReal("LNKN1", true);
  ASSERT_TRUE(nvr);
  ASSERT_TRUE(listAndConnectReal("LNKW1"));
  auto& controller = *world.controller;
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("LNKN1", 0b1, 0)).value_or(false));
  const int channelCell = controller.state().previewPos.at("LNKN1").at(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(channelCell) > 1; }, 15000));
  const int cameraCell = channelCell == 5 ? 6 : 5;
  const int camera = playIn("LNKW1", cameraCell);
  ASSERT_GT(camera, 1);
  const std::map<int, int> before{{cameraCell, camera}, {channelCell, cell(channelCell)}};

  ASSERT_TRUE(fault({{"cmd", "drop_link"}, {"device", "*"}, {"ms", 5000}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cell(cameraCell) < 0 && cell(channelCell) < 0; }, 10000));
  ASSERT_TRUE(waitBack("*"));
  ASSERT_NO_FATAL_FAILURE(expectBack("whole_simulator_drop", SteadyClock::now(), before, {"LNKW1", "LNKN1"}));
}

}  // namespace
}  // namespace pages::live_logic_test
