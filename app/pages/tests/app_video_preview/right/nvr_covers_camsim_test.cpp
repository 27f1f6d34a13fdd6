// The live page's device list with an NVR unfolded against camsim: a heartbeat makes
// the device-list controller fetch every on-line channel's cover through the NVR's
// real session, and the channel rows show those pictures (screenshot
// "live_right_nvr_camsim_covers").
#include <QCoreApplication>
#include <QTest>
#include <QVBoxLayout>

#include "connect_fixture.h"
#include "core/scoped_locator.h"
#include "device_key/device_key_plugin_c_api.h"
#include "device_list_world.h"
#include "pages/app_video_preview/views/right/device_row.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/nvr_channel_row.h"
#include "right_panel_world.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::right_test {
namespace nvr_covers_camsim {

constexpr const char* kNvr = "NVRC01";
constexpr int kWaitMs = 20000;

class NvrCoversCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    startCamsim(nlohmann::json::parse(R"({"devices": [{"id": "NVRC01", "kind": "nvr", "password": "npw", "channels": [
      {"chn": 0, "status": {"alias": "Gate"}}, {"chn": 1, "status": {"alias": "Yard"}},
      {"chn": 2, "status": {"alias": "Drive"}}, {"chn": 3, "status": {"alias": "Porch"}, "heart": {"addstate": 2}}]}]})"));
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    device::ClientIdentitySettings::current().initStrings["NVRC"] = camsim_->initString();
    DeviceKeyPluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("DeviceKeyPluginCApi")->ref());
    stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
    auto& theme = locator_->put<shell::AppThemeController>(std::make_shared<shell::AppThemeController>(nullptr));
    (void)theme.setThemeMode(shell::AppThemeMode::light);
  }
  void TearDown() override {
    locator_->reset();
    auto& manager = stores::DeviceManager::getInstance();
    if (auto entry = manager.removeDevice(kNvr)) entry->destroySession();
    manager.clearModelMap();
    manager.setEntryFactory(nullptr);
    ConnectFixture::TearDown();
  }

  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<widgets::testing::ScriptedDeviceProvider> provider_ =
      std::make_shared<widgets::testing::ScriptedDeviceProvider>();
  NoSources sources_;
  AppVideoPreviewState state_{sources_, nullptr};
  FakeRightLogic logic_;
  widgets::VideoCellMaps cells_;
};

TEST_F(NvrCoversCamsimTest, AHeartbeatBringsTheChannelCoversIntoTheUnfoldedList) {
  stores::NewDeviceEntry listed;
  listed.id = listed.did = kNvr;
  listed.password = "npw";
  listed.name = "Recorder";
  listed.type = "NVR";
  listed.model = "NVR";
  listed.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
  auto info = std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().addDevice(listed));
  ASSERT_TRUE(info && info->device());
  ASSERT_EQ(await(info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  QTest::qWait(100);  // the login's channel-count event passes before the controller listens

  auto nvr = std::make_shared<model::DeviceModel>(kNvr, info);
  nvr->name.set("Recorder");
  nvr->connectState.set(model::DeviceConnectState::connected);
  nvr->onLineStatus.set(model::DeviceOnLineState::online);
  auto entry = std::make_shared<model::DeviceDesktop>(nvr);
  entry->isNvr = true;
  stores::DeviceList::ChannelModels held;
  std::vector<std::shared_ptr<model::DeviceModel>> channels;
  for (const char* name : {"Gate", "Yard", "Drive", "Porch"}) {
    const std::string id = std::string(kNvr) + "_" + std::to_string(channels.size());
    auto channel = std::make_shared<model::DeviceModel>(id, nullptr);
    channel->nvrId = id;
    channel->name.set(name);
    entry->nvrList[channels.size()] = channel;
    channels.push_back(channel);
    held.push_back(channel);
  }
  stores::DeviceManager::getInstance().addDeviceModelMap(kNvr, held);
  provider_->models = {nvr};
  locator_->put<model::IDeviceProvider>(provider_);
  auto& devices = locator_->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  devices.state().refreshNvrDevices.set(false);
  devices.state().devices.assign({nvr});
  devices.state().desktopDevices.assign({entry});
  devices.state().filteredDevices.assign({entry});

  ASSERT_TRUE(camsim_->control({{"cmd", "push"},
                                {"device", kNvr},
                                {"json", {{"heart", {{"chninfo", {{"0", {{"addstate", 1}}},
                                                                  {"1", {{"addstate", 1}}},
                                                                  {"2", {{"addstate", 1}}},
                                                                  {"3", {{"addstate", 2}}}}}}}}}}));
  for (int n = 0; n < 3; ++n)
    ASSERT_TRUE(QTest::qWaitFor([&] { return channels[n]->backgroundImage.value().has_value(); }, kWaitMs)) << n;
  EXPECT_FALSE(channels[3]->backgroundImage.value()) << "an off-line channel asks for no cover";

  TheRightContext context;
  context.logic = &logic_;
  context.state = &state_;
  context.devices = &devices;
  context.cells = &cells_;
  context.hasExtensionWindows = [] { return false; };
  QWidget panel;
  auto* column = new QVBoxLayout(&panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* row = new LiveDeviceRow(context, entry, true, 0);
  column->addWidget(row);
  column->addStretch(1);
  panel.resize(380, 420);
  panel.show();
  QTest::qWait(1500);  // the list unfolds and the pictures load
  ASSERT_TRUE(row->channelList());
  const auto rows = row->channelList()->rows();
  ASSERT_EQ(rows.size(), 4u);
  for (int n = 0; n < 3; ++n) {
    auto* cover = rows[static_cast<size_t>(n)]->findChild<LiveCoverPicture*>();
    ASSERT_TRUE(cover) << n;
    EXPECT_FALSE(cover->picture().isNull()) << "channel " << n << " shows camsim's snapshot";
  }
  EXPECT_FALSE(testsupport::grabWidgetPng(&panel, QStringLiteral("live_right_nvr_camsim_covers")).isEmpty());
}

}  // namespace nvr_covers_camsim
}  // namespace pages::right_test
