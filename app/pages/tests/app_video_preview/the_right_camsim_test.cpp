// The device-list side of the live page against camsim with the real sessions and the
// real settings provider: a selection overtaken while its camera still connects sends
// that camera no parameter or status request, and the optical zoom buttons send their
// start and, half a second later on the clock, their stop.
#include <QTest>

#include "connect_fixture.h"
#include "live_camsim_entries.h"
#include "core/fake_clock.h"
#include "core/scoped_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::the_right_camsim_test {
namespace {

using namespace std::chrono_literals;
using device::CameraConnectState;

// Connects a listed device's own session (camsim answers after its connect delay).
class SessionDeviceProvider final : public model::testing::ModelListDeviceProvider {
 public:
  QCoro::Task<model::DeviceConnectState> connectDevice(model::ModelPtr model, bool) override {
    auto info = std::dynamic_pointer_cast<model::DeviceInfo>(model->data);
    if (!info) co_return model::DeviceConnectState::disconnect;
    auto session = info->device();
    auto connecting = session->connect(true, false);
    const auto state = co_await std::move(connecting);
    co_return state == CameraConnectState::connected ? model::DeviceConnectState::connected
                                                     : model::DeviceConnectState::disconnect;
  }
};

class TheRightCamsimTest : public device::connect_test::ConnectFixture {
 protected:
  static void SetUpTestSuite() {
    startCamsim(nlohmann::json::parse(R"({"devices": [
      {"id": "LRSA01", "password": "pw", "connect_delay_ms": 1500},
      {"id": "LRSB01", "password": "pw"},
      {"id": "LRSZ01", "password": "pw"}]})"));
  }
  static void TearDownTestSuite() { stopCamsim(); }

  void SetUp() override {
    ConnectFixture::SetUp();
    device::ClientIdentitySettings::current().initStrings["LRSA"] = camsim_->initString();
    device::ClientIdentitySettings::current().initStrings["LRSB"] = camsim_->initString();
    device::ClientIdentitySettings::current().initStrings["LRSZ"] = camsim_->initString();
    savedLookup_ = model::DeviceInfo::wakeUpLookup();
    model::DeviceInfo::wakeUpLookup() = nullptr;
    live_camsim::devices().setEntryFactory(model::makeDeviceInfo);
    settingsBox_ = core::KvStore::open(dir_.filePath("RUVAppSettings.sqlite").toStdString());
    locator_->put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
    LivePageServices services;
    services.settingsBox = settingsBox_.get();
    controller_ = std::make_unique<AppVideoPreviewLogic>(services);
    // After the controller: its set-up loads no list in this world.
    locator_->put<model::IDeviceProvider>(provider_);
  }
  void TearDown() override {
    controller_.reset();
    for (const auto& model : provider_->models) {
      if (auto info = std::dynamic_pointer_cast<model::DeviceInfo>(model->data)) sessions_.push_back(info->device());
    }
    live_camsim::clearList();
    ConnectFixture::TearDown();
    model::DeviceInfo::wakeUpLookup() = savedLookup_;
  }

  // A listed camera and its desktop entry; its session is not connected yet.
  std::shared_ptr<model::DeviceDesktop> listed(const std::string& id) {
    auto info = live_camsim::listEntry(id);
    EXPECT_TRUE(info) << id;
    if (!info) return nullptr;
    auto model = std::make_shared<model::DeviceModel>(id, info);
    provider_->models.push_back(model);
    return std::make_shared<model::DeviceDesktop>(model);
  }

  size_t countWith(const std::string& device, const std::string& part) {
    return commandsWith(device, part).size();
  }

  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<SessionDeviceProvider> provider_ = std::make_shared<SessionDeviceProvider>();
  std::unique_ptr<core::KvStore> settingsBox_;
  std::unique_ptr<AppVideoPreviewLogic> controller_;
  model::DeviceInfo::WakeUpLookup savedLookup_;
};

TEST_F(TheRightCamsimTest, ASelectionOvertakenWhileConnectingSendsItsCameraNoRequest) {
  auto a = listed("LRSA01");
  auto b = listed("LRSB01");
  ASSERT_TRUE(a && b);
  a->ownDevice().CurZoomMultiple.set(6);
  b->ownDevice().CurZoomMultiple.set(2);
  auto& logic = *controller_;
  auto first = logic.right().onDeviceSelected(a, 0, false, std::nullopt);
  QTest::qWait(100);
  auto second = logic.right().onDeviceSelected(b, 1, false, std::nullopt);
  ASSERT_TRUE(await(std::move(second)));
  ASSERT_TRUE(await(std::move(first)));  // A connected meanwhile and stopped there
  QTest::qWait(300);

  EXPECT_EQ(logic.state().deviceModel.value(), b);
  EXPECT_EQ(logic.state().guangxueSliderValue.value(), 2.0);
  EXPECT_EQ(logic.state().realNVRCamera.value(), -1);
  EXPECT_FALSE(logic.state().isNVR.value());
  EXPECT_GE(countWith("LRSB01", "get_camera_params.cgi"), 1u);
  EXPECT_GE(countWith("LRSB01", "get_status.cgi"), 1u);
  EXPECT_EQ(countWith("LRSA01", "get_camera_params.cgi"), 0u);
  EXPECT_EQ(countWith("LRSA01", "get_status.cgi"), 0u);
}

TEST_F(TheRightCamsimTest, TwoZoomInClicksSendTwoStartsAndAStopHalfASecondAfterEach) {
  auto z = listed("LRSZ01");
  ASSERT_TRUE(z);
  auto info = std::dynamic_pointer_cast<model::DeviceInfo>(z->ownDevice().data);
  ASSERT_EQ(connect(*info->device()), CameraConnectState::connected);
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  auto& logic = *controller_;
  const double slider = logic.state().guangxueSliderValue.value();
  const std::string start = "decoder_control.cgi?command=17&speed=255&";

  logic.right().guangXueMutiZoom(1, z);
  clock.advance(200ms);
  logic.right().guangXueMutiZoom(1, z);
  EXPECT_EQ(logic.state().guangxueSliderValue.value(), slider + 2.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return countWith("LRSZ01", start) == 2; }, 5000)) << countWith("LRSZ01", start);
  QTest::qWait(200);
  EXPECT_EQ(countWith("LRSZ01", "command=15&"), 0u);
  clock.advance(300ms);  // 0.5 s after the first click
  ASSERT_TRUE(QTest::qWaitFor([&] { return countWith("LRSZ01", "command=15&") == 1; }, 5000));
  clock.advance(200ms);  // 0.5 s after the second
  ASSERT_TRUE(QTest::qWaitFor([&] { return countWith("LRSZ01", "command=15&") == 2; }, 5000));
  // The status reads bring the new zoom state back (the command layer may answer a
  // read from a reply it just had).
  const size_t statusBefore = countWith("LRSZ01", "get_status.cgi");
  clock.advance(1s);
  EXPECT_TRUE(QTest::qWaitFor([&] { return countWith("LRSZ01", "get_status.cgi") > statusBefore; }, 5000))
      << statusBefore;
  EXPECT_EQ(countWith("LRSZ01", start), 2u);
}

}  // namespace
}  // namespace pages::the_right_camsim_test
