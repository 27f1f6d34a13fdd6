// The preset tab on an NVR channel against camsim's NVR through a real session: a tap
// on an empty tile stores the preset through the NVR's "ipc_ptz", the set slot shows
// the placeholder picture (no local picture), and in edit mode a tap deletes it.
#include <QTest>
#include <QToolButton>
#include <memory>

#include "await_task.h"
#include "connect_fixture.h"
#include "live_camsim_entries.h"
#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/motor_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/ptz/preset_sheet.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_tile.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class PresetNvrCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    startCamsim(json::parse(R"({"devices": [{"id": "PRSN01", "kind": "nvr", "password": "npw", "channel_count": 3}]})"));
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    device::ClientIdentitySettings::current().initStrings["PRSN"] = camsim_->initString();
    controller_ = live_camsim::makeController();
  }

  void TearDown() override {
    host_.reset();
    controller_.reset();
    live_camsim::clearList();
    ConnectFixture::TearDown();
  }


  // The connected NVR selected with its channel 2 (the channel's model in the entry).
  std::shared_ptr<model::DeviceModel> selectChannel() {
    auto info = live_camsim::listEntry("PRSN01", "NVR", "Yard");
    EXPECT_TRUE(info);
    if (!info) return nullptr;
    auto session = info->device();
    sessions_.push_back(session);
    EXPECT_EQ(await(session->connectNVRDevice()).value_or(device::CameraConnectState::none),
              device::CameraConnectState::connected);
    auto desktop = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("PRSN01", info));
    desktop->isNvr = true;
    auto channel = std::make_shared<model::DeviceModel>("PRSN01_2", nullptr);
    channel->nvrId = "PRSN01_2";
    desktop->nvrList[2] = channel;
    auto& state = controller_->state();
    state.isNVR.set(true);
    state.realNVRCamera.set(2);
    state.deviceModel.set(desktop);
    return channel;
  }

  // The "ipc_ptz" objects camsim's NVR received.
  std::vector<json> ptzCommands(size_t atLeast) {
    std::vector<json> found;
    (void)QTest::qWaitFor([&] {
      found.clear();
      for (const auto& entry : camsim_->commands("PRSN01")) {
        const std::string text = entry.value("command", "");
        if (text.find("ipc_ptz") != std::string::npos) found.push_back(json::parse(text));
      }
      return found.size() >= atLeast;
    }, 5000);
    return found;
  }

  testsupport::ScopedGlobalLocator locator_;
  std::unique_ptr<AppVideoPreviewLogic> controller_;
  std::unique_ptr<QWidget> host_ = std::make_unique<QWidget>();
};

TEST_F(PresetNvrCamsimTest, AChannelPresetIsStoredThroughTheNvrAndShowsThePlaceholder) {
  auto channel = selectChannel();
  ASSERT_TRUE(channel);
  auto& state = controller_->state();
  host_->resize(1280, 760);
  auto* sheet = new PresetSheet(controller_->presetSheet(), state, host_.get());
  sheet->setGeometry(0, 0, 380, 460);
  host_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));

  // Any picture check runs once a second on the fake clock; no live picture is taken.
  core::FakeClock clock;
  clock.setNow(QDateTime::currentDateTime());
  core::ScopedClock scoped(clock);
  QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
  auto sent = ptzCommands(1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], json::parse(R"({"ipc_ptz":{"chn":2,"command":9,"param":1}})"));
  for (int second = 0; second < 6 && state.isUploadingPreset.value(); ++second) {
    clock.advance(1s);
    QTest::qWait(50);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isUploadingPreset.value(); }, 5000));
  EXPECT_EQ(channel->presetValue.value(), 32768);
  // The device list rebuilds the NVR's entry when its channels are reported, which
  // this world leaves unlisted (the picture step then ends early); the list is rebuilt
  // as selecting the channel again does.
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller_->presetSheet()._refreshPresetDataProtrait()));
  QCoreApplication::processEvents();
  ASSERT_TRUE(sheet->tile(0));
  EXPECT_EQ(sheet->tile(0)->look().content, PresetTileContent::placeholder);
  EXPECT_TRUE(sheet->tile(0)->look().numberBadge);

  // Edit mode: a tap deletes it through the NVR; the last preset gone ends edit mode.
  sheet->findChild<QToolButton*>(QStringLiteral("presetEditButton"))->click();
  QCoreApplication::processEvents();
  QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
  sent = ptzCommands(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], json::parse(R"({"ipc_ptz":{"chn":2,"command":11,"param":1}})"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.presetData.empty(); }, 5000));
  EXPECT_EQ(channel->presetValue.value(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isPresetEdit.value(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet->tile(0)->look().content, PresetTileContent::plus);
}

}  // namespace
}  // namespace pages
