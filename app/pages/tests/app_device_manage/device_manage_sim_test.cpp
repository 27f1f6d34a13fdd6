// The device-management page against camsim and cloudsim with the real device list,
// device provider and settings provider: what a selection sends each kind of device
// (a camera, asleep battery cameras, an NVR channel), the channel wake-ups on the clock,
// and an owned camera's deletion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <stdlib.h>

#include "clock_following_wait.h"
#include "core/overlay_messages.h"
#include "device/global_data.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "net/cloud_fleet_world.h"
#include "pages/app_device_manage/app_device_manage_config.h"
#include "pages/app_device_manage/app_device_manage_logic.h"
#include "pages/app_device_manage/device_delete_dialog.h"
#include "recording_providers.h"
#include "widgets/device_list/app_device_logic.h"
#include "shortened_durations.h"

namespace pages::device_manage_sim_test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using widgets::testing::CloudFleetTest;
constexpr const char* kCamera = "DMSC01";      // 12-hour capable
constexpr const char* kDeleted = "DMSD01";     // owned, deleted by one test
constexpr const char* kBattery = "DMSB01";
constexpr const char* kSlow[] = {"DMSS01", "DMSS02"};  // slow to connect, not connected by the list
constexpr const char* kNvr = "DMSN01";
constexpr int kBatteryChannel = 1;

Json cloudDevice(const std::string& did, const std::string& type, const std::string& password, bool autoWakeup) {
  return Json{{"did", did},
              {"owner", CloudFleetTest::kOwner},
              {"record",
               {{"type", type},
                {"time", "2024-03-01 10:00:00"},
                {"info", {{"nickname", did}, {"autoWakeup", autoWakeup}}}}},
              {"passwords", {{"securityPwd", {{"plain", password}, {"key", std::to_string(CloudFleetTest::kOwner)}}}}}};
}

Json cloudFixture() {
  auto data = testsupport::CloudsimFixture::defaultFixture();
  data["devices"] = Json::array({cloudDevice(kCamera, "IPC", "pw-c1", true), cloudDevice(kDeleted, "IPC", "pw-d1", true),
                                 cloudDevice(kNvr, "NVR", "pw-n1", true)});
  data["devices"].push_back(cloudDevice(kBattery, "IPC", "pw-b", false));
  for (const char* id : kSlow) data["devices"].push_back(cloudDevice(id, "IPC", "pw-s", false));
  const Json asleep = Json::array({{{"did", kBattery}, {"server", "wifi"}, {"node", 0}, {"status", "sleep"}}});
  data["wakeup"] = CloudFleetTest::wakeupOf(asleep);
  return data;
}

nlohmann::json camsimFixture(int wakeNode) {
  nlohmann::json devices = {
      {{"id", kCamera}, {"password", "pw-c1"}, {"params", {{"12h_mode_support", 1}}},
       {"status", {{"12h_mode_support", "1"}, {"support_led_hidden_mode", "1"}, {"sys_ver", "48.12.3.7"}}}},
      {{"id", kDeleted}, {"password", "pw-d1"}},
      {{"id", kNvr},
       {"kind", "nvr"},
       {"password", "pw-n1"},
       {"channels", {{{"chn", 0}}, {{"chn", kBatteryChannel}, {"wake_state", "sleep"}, {"status", {{"support_low_power", "1"}}}}, {{"chn", 2}}}}}};
  for (const char* id : kSlow) devices.push_back({{"id", id}, {"password", "pw-s"}, {"connect_delay_ms", 300}});
  devices.push_back({{"id", kBattery},
                     {"kind", "battery"},
                     {"password", "pw-b"},
                     {"wake_state", "sleep"},
                     {"wake_delay_ms", 100},
                     {"wake_node", "127.0.0.1:" + std::to_string(wakeNode)}});
  return {{"devices", devices}};
}

// The fleet's world with the page's providers: the real device and settings providers,
// the device-list controller loaded from cloudsim, and the management page.
class DeviceManageSimTest : public CloudFleetTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});  // until stopFleet
    startFleet(cloudFixture(), [](const nlohmann::json& wakeupPorts) {
      return camsimFixture(wakeupPorts["wifi"]["nodes"][0].get<int>());
    });
  }
  static void TearDownTestSuite() { stopFleet(); }

  void SetUp() override {
    setUpFleet({"DMSC", "DMSB", "DMSD", "DMSN", "DMSS"}, QDateTime::currentDateTime());
    documents_.emplace(path("documents"));
    locator_->put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
    locator_->put<model::IUserProvider>(std::make_shared<model::testing::RecordingUserProvider>(kOwner));
    list_ = &locator_->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    ASSERT_TRUE(runVoid(list_->loadDevices(true)));
    view_ = AppDeviceManageConfig::getWidget();
    page_ = locator_->tryFind<AppDeviceManageLogic>();
    ASSERT_TRUE(page_);
    view_->resize(1200, 700);
    view_->show();
  }

  void TearDown() override {
    AppDeviceManageConfig::dispose();
    core::LoadingIndicator::dismiss();
    device::GlobalData::instance().nvrCurrentData.erase(kNvr);
    stores::DeviceManager::getInstance().deleteModelMap(kNvr);
    documents_.reset();
    CloudFleetTest::TearDown();
  }

  // Runs the event loop, the fake clock keeping pace with the real one, until `done` holds.
  bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
    return testsupport::waitFollowingRealTime(clock_, done, timeoutMs);
  }
  bool runVoid(QCoro::Task<void>&& task, int timeoutMs = 30000) {
    return testsupport::runFollowingRealTime(clock_, std::move(task), timeoutMs);
  }

  std::shared_ptr<model::DeviceDesktop> entryOf(const std::string& id) const {
    for (const auto& entry : list_->state().filteredDevices.value())
      if (entry->ownDevice().id == id) return entry;
    return nullptr;
  }
  int indexOf(const std::string& id) const {
    const auto& list = list_->state().filteredDevices.value();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->ownDevice().id == id) return static_cast<int>(i);
    return -1;
  }
  QCoro::Task<void> selecting(const std::string& id, std::optional<int> channel = std::nullopt,
                              model::ModelPtr sub = nullptr) {
    return page_->right().onDeviceSelected(entryOf(id), indexOf(id), channel, std::move(sub));
  }

  // The NVR's channel models once it is connected, kept by the store as the list's
  // unfolding does; gives the battery channel's.
  model::ModelPtr batteryChannel() {
    const auto nvr = entryOf(kNvr);
    if (!nvr) return nullptr;
    EXPECT_TRUE(waitFor([&] { return nvr->ownDevice().connectState.value() == model::DeviceConnectState::connected; }));
    std::vector<std::shared_ptr<stores::ChannelModel>> channels;
    for (int i = 0; i < 3; ++i) {
      auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(i), nvr->ownDevice().data);
      channel->nvrId = channel->id;
      channel->connectState.set(model::DeviceConnectState::connected);
      channel->onLineStatus.set(model::DeviceOnLineState::online);
      channels.push_back(channel);
    }
    // The low-power flag comes from the channel's status, which an asleep camera does not answer.
    std::dynamic_pointer_cast<model::DeviceModel>(channels[kBatteryChannel])->isSupportLowPower.set(true);
    stores::DeviceManager::getInstance().addDeviceModelMap(kNvr, channels);
    return std::dynamic_pointer_cast<model::DeviceModel>(channels[kBatteryChannel]);
  }
  static long countOf(const std::string& device, const std::string& part) {
    long count = 0;
    for (const auto& text : commands(device)) count += text.find(part) != std::string::npos;
    return count;
  }

  // camsim's command texts of a device, in order.
  static std::vector<std::string> commands(const std::string& device) {
    std::vector<std::string> texts;
    for (const auto& entry : cam_->commands(device)) texts.push_back(entry.value("command", ""));
    return texts;
  }
  // The place of the first text at or after `from` holding `part`, or -1.
  static long firstWith(const std::vector<std::string>& texts, const std::string& part, long from = 0) {
    for (long i = std::max(from, 0L); i < long(texts.size()); ++i)
      if (texts[size_t(i)].find(part) != std::string::npos) return i;
    return -1;
  }
  static std::vector<std::string> eventsOf(const std::string& device) {
    std::vector<std::string> events;
    for (const auto& entry : cam_->readLog())
      if (entry.value("device", "") == device && entry.contains("event")) events.push_back(entry.value("event", ""));
    return events;
  }
  static std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts) all += "\n  " + text;
    return all;
  }

  std::optional<testsupport::ScopedDocumentsRoot> documents_;
  widgets::AppDeviceLogic* list_ = nullptr;
  AppDeviceManageLogic* page_ = nullptr;
  QWidget* view_ = nullptr;
};

// The list's own connect logs the camera in; the selection then reads the parameters,
// the LED switch (2125) and the 12-hour clock (4109) and asks the cloud's legacy host
// for the firmware of the version the camera reported.
TEST_F(DeviceManageSimTest, SelectingACameraReadsWhatItsTabsNeedAndAsksForItsFirmware) {
  ASSERT_TRUE(entryOf(kCamera));
  const auto model = entryOf(kCamera)->device();
  ASSERT_TRUE(waitFor([&] { return model->connectState.value() == model::DeviceConnectState::connected; }));
  const size_t before = commands(kCamera).size();
  ASSERT_TRUE(runVoid(selecting(kCamera)));
  ASSERT_TRUE(waitFor([&] {
    const auto texts = commands(kCamera);
    const long led = firstWith(texts, "cmd=2125", long(before));
    return led >= 0 && firstWith(texts, "cmd=4109", led) >= 0;
  }))
      << joined(commands(kCamera));
  const auto texts = commands(kCamera);
  EXPECT_GE(firstWith(texts, "login user=admin"), 0);
  // The connect's own reads (a 4109 among them) may still be arriving when the selection
  // starts, so each read of the selection is looked for after the one before it.
  const long params = firstWith(texts, "get_camera_params.cgi", long(before));
  const long led = firstWith(texts, "cmd=2125", std::max(params, 0L));
  const long hours = firstWith(texts, "cmd=4109", std::max(led, 0L));
  EXPECT_GE(params, 0) << joined(texts);
  EXPECT_GT(led, params) << joined(texts);
  EXPECT_GT(hours, led) << joined(texts);
  EXPECT_FALSE(cloud_->requestsTo("/firmware/48.12.3.7/cn").empty());
  EXPECT_EQ(page_->state().selectedDeviceRevision.value(), 1);
  EXPECT_TRUE(page_->right().fetchSelected(indexOf(kCamera)));
}

// An asleep battery camera, which the list leaves asleep: the selection wakes it through
// the wake-up server before its session opens.
TEST_F(DeviceManageSimTest, SelectingAnAsleepBatteryCameraWakesItBeforeItsSessionOpens) {
  ASSERT_TRUE(entryOf(kBattery));
  EXPECT_NE(entryOf(kBattery)->device()->connectState.value(), model::DeviceConnectState::connected);
  EXPECT_TRUE(commands(kBattery).empty());
  ASSERT_TRUE(runVoid(selecting(kBattery)));
  ASSERT_TRUE(waitFor([&] {
    const auto events = eventsOf(kBattery);
    return std::find(events.begin(), events.end(), "session_open") != events.end();
  })) << joined(eventsOf(kBattery));
  const auto events = eventsOf(kBattery);
  const auto woken = std::find(events.begin(), events.end(), "wake_request");
  EXPECT_LT(woken, std::find(events.begin(), events.end(), "session_open")) << joined(events);
  EXPECT_TRUE(waitFor([&] { return firstWith(commands(kBattery), "login user=admin") >= 0; }));
}

// Two cameras the list leaves unconnected (auto wake-up off), selected 50 ms apart,
// each connect taking 300 ms: both log in, but only the later selection raises the
// revision and loads.
TEST_F(DeviceManageSimTest, OfTwoQuickSelectionsOfUnconnectedCamerasOnlyTheLaterLoads) {
  for (const char* id : kSlow) {
    ASSERT_TRUE(entryOf(id)) << id;
    EXPECT_NE(entryOf(id)->device()->connectState.value(), model::DeviceConnectState::connected) << id;
  }
  auto first = selecting(kSlow[0]);
  QTest::qWait(50);
  auto second = selecting(kSlow[1]);
  ASSERT_TRUE(runVoid(std::move(first)));
  ASSERT_TRUE(runVoid(std::move(second)));
  EXPECT_TRUE(waitFor([&] { return firstWith(commands(kSlow[1]), "get_camera_params.cgi") >= 0; }))
      << joined(commands(kSlow[1]));
  QTest::qWait(300);
  for (const char* id : kSlow) EXPECT_GE(firstWith(commands(id), "login user=admin"), 0) << id;
  EXPECT_LT(firstWith(commands(kSlow[0]), "get_camera_params.cgi"), 0) << joined(commands(kSlow[0]));
  EXPECT_EQ(page_->state().selectedDeviceRevision.value(), 1);
  // The list may rebuild its entries while the sessions open (a connect refreshes it), so
  // the selection is told by the device it stands for, not by the entry object.
  const auto selected = page_->state().deviceModel.value();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->ownDevice().id, kSlow[1]);
}

// A channel is woken through its NVR and its camera commands travel inside the NVR's
// envelope; the NVR itself selected after it is no channel selection.
TEST_F(DeviceManageSimTest, AChannelIsWokenThroughItsNvrThenAddressedInsideItsEnvelope) {
  const auto sub = batteryChannel();
  ASSERT_TRUE(sub);
  const size_t before = commands(kNvr).size();
  ASSERT_TRUE(runVoid(selecting(kNvr, kBatteryChannel, sub)));
  const std::string wake = R"("wakeup":{"chn":)" + std::to_string(kBatteryChannel) + "}";
  const std::string routed = R"("ipc_trans":{"chn":)" + std::to_string(kBatteryChannel);
  ASSERT_TRUE(waitFor([&] { return firstWith(commands(kNvr), routed, long(before)) >= 0; })) << joined(commands(kNvr));
  auto texts = commands(kNvr);
  const long woken = firstWith(texts, wake, long(before));
  ASSERT_GE(woken, 0) << joined(texts);
  EXPECT_LT(woken, firstWith(texts, routed, long(before)));
  EXPECT_GE(firstWith(texts, "get_camera_params.cgi", woken), 0) << joined(texts);
  EXPECT_EQ(device::GlobalData::instance().nvrCurrentData[kNvr], kBatteryChannel);
  EXPECT_TRUE(page_->state().isNvrChild);

  // The NVR itself: channel -1, no longer a channel selection.
  ASSERT_TRUE(runVoid(selecting(kNvr)));
  EXPECT_EQ(entryOf(kNvr)->deviceManageSelectedNvrChannel.value(), -1);
  EXPECT_FALSE(page_->state().isNvrChild);
}

// With the battery channel selected the NVR wakes it every 10 s on the clock, from the
// end of the tabs' first reads, until a camera is selected and loaded.
TEST_F(DeviceManageSimTest, ABatteryChannelIsWokenEveryTenSecondsUntilACameraLoads) {
  const auto sub = batteryChannel();
  ASSERT_TRUE(sub);
  const std::string wake = R"("wakeup":{"chn":)" + std::to_string(kBatteryChannel) + "}";
  ASSERT_TRUE(runVoid(selecting(kNvr, kBatteryChannel, sub)));
  // A status reply of the woken channel clears the flag (its entry is the NVR's, and a
  // model of an NVR entry is never low power); a wake-state report marks it again, which
  // the test stands in for once the reads are answered.
  waitFor([] { return false; }, 1500);
  sub->isSupportLowPower.set(true);
  // The first repeat: the timer starts once the tabs' reads through the NVR are done.
  const long selected = countOf(kNvr, wake);
  for (int i = 0; i < 60 && countOf(kNvr, wake) == selected; ++i) {
    clock_.advance(1s);
    QTest::qWait(100);
  }
  ASSERT_GT(countOf(kNvr, wake), selected) << "low power " << sub->isSupportLowPower.value().value_or(false);
  // camsim's log can trail the wakes sent on a loaded machine: count once the clock has
  // stood still and the count stayed the same for 300 ms.
  const auto settledCount = [&] {
    long seen = countOf(kNvr, wake);
    for (int quiet = 0, i = 0; quiet < 3 && i < 30; ++i) {
      QTest::qWait(100);
      const long now = countOf(kNvr, wake);
      quiet = now == seen ? quiet + 1 : 0;
      seen = now;
    }
    return seen;
  };
  // From there, 30 s on the clock in 1 s steps give three more.
  const long settled = settledCount();
  for (int i = 0; i < 30; ++i) {
    clock_.advance(1s);
    QTest::qWait(60);
  }
  EXPECT_EQ(settledCount() - settled, 3);

  const auto camera = entryOf(kCamera)->device();
  ASSERT_TRUE(waitFor([&] { return camera->connectState.value() == model::DeviceConnectState::connected; }));
  ASSERT_TRUE(runVoid(selecting(kCamera)));
  QTest::qWait(300);
  const long stopped = countOf(kNvr, wake);
  for (int i = 0; i < 3; ++i) {
    clock_.advance(10s);
    QTest::qWait(100);
  }
  EXPECT_EQ(countOf(kNvr, wake), stopped);
}

// An owned camera deleted from its menu: the dialog's confirmation resets and reboots
// the camera and the cloud deletes its record; the row goes and nothing stays selected.
TEST_F(DeviceManageSimTest, DeletingAnOwnedCameraResetsAndRebootsItAndTheCloudForgetsIt) {
  const auto model = entryOf(kDeleted)->device();
  ASSERT_TRUE(waitFor([&] { return model->connectState.value() == model::DeviceConnectState::connected; }));
  ASSERT_TRUE(runVoid(selecting(kDeleted)));
  const size_t deletes = cloud_->requestsTo("/device/v3/delete").size();
  auto deleting = page_->right().deleteClick();
  DeviceDeleteDialogPage* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* found : top->findChildren<DeviceDeleteDialogPage*>())
        if (found->isVisible()) dialog = found;
    return dialog != nullptr;
  }));
  dialog->findChild<QPushButton*>("confirm")->click();
  ASSERT_TRUE(runVoid(std::move(deleting)));
  const auto texts = commands(kDeleted);
  const long reset = firstWith(texts, "restore_factory");
  EXPECT_GE(reset, 0) << joined(texts);
  EXPECT_GT(firstWith(texts, "reboot", reset), reset) << joined(texts);
  EXPECT_EQ(cloud_->requestsTo("/device/v3/delete").size(), deletes + 1);
  EXPECT_EQ(page_->state().deviceModel.value(), nullptr);
  // The list loads again without the camera.
  EXPECT_TRUE(waitFor([&] { return !entryOf(kDeleted) && !list_->state().isLoading.value(); }));
}

}  // namespace
}  // namespace pages::device_manage_sim_test
