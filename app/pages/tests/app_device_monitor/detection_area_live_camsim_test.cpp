// The detection-area dialog's live picture with the real player library (its compositor
// under the test display) and a camsim camera the live page plays: turning it on asks
// the player for a scene of that live texture and the grid shows the moving picture;
// every scene texture the dialog got is gone again from the engine's registry after
// closing, after a switch-off while the scene was being made, and after the camera
// went off line (camsim closed its sessions and cloudsim's wake-up server reported it
// offline, both reaching the model through the device provider's listeners); with the
// camera not playing and no live page controller, the confirmation makes the controller
// and starts the camera's live play; for an NVR channel it restarts the NVR's stream
// with the channel added, and puts the NVR's masks back when that restart fails. The V2 area editor shows the
// same picture behind its polygon and gives its scene back on closing.
#include <QApplication>
#include <QPushButton>

#include "core/coro.h"
#include "device/commands/wakeup_command.h"
#include "engine/texture_registrar.h"
#include "engine/texture_view.h"
#include "live_camsim_suite.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_canvas.h"
#include "pages/app_device_ai_detection/area_editor/v2_area_editor_dialog.h"
#include "pages/app_device_monitor/detection_area/detection_area_dialog.h"
#include "pages/app_device_monitor/detection_area/detection_area_state.h"
#include "pages/app_device_monitor/detection_area/detection_grid_editor.h"
#include "pages/live_background/binding_scene_player.h"
#include "pages/live_background/live_picture_background.h"
#include "drop_selection_world.h"
#include "widgets/device_list/app_device_logic.h"
#include "sim_world_settings.h"

namespace pages::live_logic_test {
namespace {

constexpr const char* kWakeAccessKey = "AKwake0123456789";
constexpr const char* kWakeSigningKey = "SKwake0123456789";

class DetectionAreaLiveTest : public LiveCamsimSuite {
 protected:
  // camsim's two cameras, and cloudsim's wake-up servers, which know AREA1 awake.
  static void SetUpTestSuite() {
    startWorld({"AREA1", "AREA2", {{"id", "NVRA"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 2}}});
    if (engine_ == nullptr) return;
    auto fixture = testsupport::CloudsimFixture::defaultFixture();
    fixture["wakeup"] = {{"accessKey", kWakeAccessKey},
                         {"signingKey", kWakeSigningKey},
                         {"nodes", {{"wifi", 1}, {"mobile", 1}}},
                         {"devices", {{{"did", "AREA1"}, {"server", "wifi"}, {"node", 0}, {"status", "activation"}}}}};
    cloudsim_ = std::make_unique<testsupport::CloudsimFixture>(testsupport::CloudsimFixture::Options{fixture, {"127.0.0.1"}});
  }
  static void TearDownTestSuite() {
    cloudsim_.reset();
    LiveCamsimSuite::TearDownTestSuite();
  }
  void SetUp() override {
    LiveCamsimSuite::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(cloudsim_ && cloudsim_->started()) << (cloudsim_ ? cloudsim_->error() : std::string());
    // The provider's connect: camsim's init string for the group, cloudsim's wake-up
    // servers.
    savedIdentity_ = model::testing::pointSessionsAtSims(*cloudsim_, *camsim_, "AREA", kWakeAccessKey, kWakeSigningKey);
  }
  void TearDown() override {
    if (session_) session_->cleanListener();
    session_.reset();
    model::DeviceProvider::resetSharedState();
    device::DeviceWakeUpServer::dropInstance();
    if (savedIdentity_) device::ClientIdentitySettings::current() = *savedIdentity_;
  }

  // The live page playing AREA1, and the camera's model as the device provider lists it,
  // connected by the provider: it follows the session's connect state and the wake-up
  // server's reports.
  void playCamera() {
    world.listCamera("AREA1");
    auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("AREA1");
    ASSERT_TRUE(entry);
    session_ = entry->device();
    device_ = devices_.getOrCreateModel(entry);
    device_->name.set("AREA1");
    const auto connected = testsupport::awaitTask(devices_.connectDevice(device_, false));
    ASSERT_EQ(connected, model::DeviceConnectState::connected);
    session_->wakeup().requestWakeupStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device_->onLineStatus.value() == model::DeviceOnLineState::online; }, 10000))
        << "the wake-up server's report did not reach the model";
    ASSERT_NO_FATAL_FAILURE(startLivePage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.controller->state().currentSynthesizedTextureId.value() > 0; }, 5000));
    ASSERT_TRUE(startLive("AREA1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
    core::Locator::global().put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
  }
  std::unique_ptr<DetectionAreaDialog> openDialog() {
    auto dialog = std::make_unique<DetectionAreaDialog>(device_, CustomAreaType::MoveDetect, &BindingScenePlayer::instance(),
                                                        engine_->texture_source());
    dialog->resize(1100, 720);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->state().loading(); }, 20000));
    EXPECT_FALSE(dialog->state().errorText()) << dialog->state().errorText().value_or(QString()).toStdString();
    return dialog;
  }
  size_t textures() const { return engine_->texture_source()->RegisteredTextureCount(); }
  bool texturesBackTo(size_t count) const { return QTest::qWaitFor([&] { return textures() == count; }, 5000); }
  static void turn(DetectionAreaDialog& dialog, bool on) {
    core::launch(dialog.background()._setPreviewBackgroundEnabled(on), "test switch");
  }

  static inline std::unique_ptr<testsupport::CloudsimFixture> cloudsim_;
  model::DeviceProvider devices_;
  std::shared_ptr<device::CameraDevice> session_;
  std::optional<device::ClientIdentitySettings> savedIdentity_;
  std::shared_ptr<model::DeviceModel> device_;
};

TEST_F(DetectionAreaLiveTest, TheSceneShowsTheMovingPictureAndEveryTextureGoesAgain) {
  ASSERT_NO_FATAL_FAILURE(playCamera());
  const int64_t live = cell(0);
  const size_t before = textures();

  // On: a scene of the playing cell; the grid's picture moves.
  auto dialog = openDialog();
  turn(*dialog, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->background().sceneTextureId().value_or(0) > 0; }, 10000));
  EXPECT_EQ(dialog->background().sourceTextureId(), live);
  EXPECT_EQ(textures(), before + 1);
  auto* view = dialog->editor().textureView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->textureId(), *dialog->background().sceneTextureId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->framesShown() > 0; }, 10000)) << "no frame behind the grid";
  testsupport::grabWidgetPng(dialog.get(), QStringLiteral("detection_area_live_1"));
  const QImage first = dialog->editor().grab().toImage();
  QTest::qWait(1000);
  const QImage second = dialog->editor().grab().toImage();
  testsupport::grabWidgetPng(dialog.get(), QStringLiteral("detection_area_live_2"));
  EXPECT_NE(first, second) << "the picture behind the grid moves";

  // Closing releases the scene.
  dialog.reset();
  EXPECT_TRUE(texturesBackTo(before)) << textures() << " textures, " << before << " before the dialog";

  // Off while the scene is being made: the late texture goes at once.
  dialog = openDialog();
  turn(*dialog, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->background().sceneCreating(); }, 5000));
  turn(*dialog, false);
  QTest::qWait(500);
  EXPECT_FALSE(dialog->background().sceneTextureId());
  EXPECT_TRUE(texturesBackTo(before)) << textures() << " textures, " << before << " before";

  // Off line: camsim closes the camera's sessions (the wake-up server still reports it
  // awake, so the picture may stay), then the wake-up server reports it offline: the
  // switch goes off and the scene is released.
  turn(*dialog, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->background().sceneTextureId().value_or(0) > 0; }, 10000));
  EXPECT_EQ(textures(), before + 1);
  ASSERT_TRUE(camsim_->control({{"cmd", "close_sessions"}, {"device", "AREA1"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return device_->connectState.value() != model::DeviceConnectState::connected; }, 10000))
      << "the closed session did not reach the model";
  QTest::qWait(200);
  EXPECT_TRUE(dialog->background().enabled()) << "still reported awake";
  ASSERT_TRUE(cloudsim_->control({{"cmd", "wake_state"}, {"server", "wifi"}, {"device", "AREA1"}, {"status", "offline"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return device_->onLineStatus.value() != model::DeviceOnLineState::online; }, 10000))
      << "the wake-up server's offline report did not reach the model";
  EXPECT_FALSE(dialog->background().enabled());
  EXPECT_TRUE(texturesBackTo(before)) << textures() << " textures, " << before << " before";
  dialog.reset();
  EXPECT_TRUE(texturesBackTo(before));
}

TEST_F(DetectionAreaLiveTest, TheV2AreaEditorShowsTheLivePictureBehindThePolygon) {
  ASSERT_NO_FATAL_FAILURE(playCamera());
  const int64_t live = cell(0);
  const size_t before = textures();
  core::Rx<bool> saving{false};
  auto editor = std::make_unique<V2AreaEditorDialog>(device_, v2_area::Rule::area, saving,
                                                     &BindingScenePlayer::instance(), engine_->texture_source());
  editor->show();
  editor->findChild<QAbstractButton*>("v2AreaBackgroundSwitch")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->background().sceneTextureId().value_or(0) > 0; }, 10000));
  EXPECT_EQ(editor->background().sourceTextureId(), live) << "the picture the live page plays";
  EXPECT_EQ(textures(), before + 1);
  auto* view = editor->canvas().textureView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->textureId(), *editor->background().sceneTextureId());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->framesShown() > 0; }, 10000)) << "no frame behind the polygon";
  editor->findChild<QPushButton*>("v2AreaAdd")->click();
  QTest::qWait(300);
  testsupport::grabWidgetPng(editor.get(), QStringLiteral("v2_area_editor_live"));
  editor->reject();
  editor.reset();
  EXPECT_TRUE(texturesBackTo(before)) << textures() << " textures, " << before << " before the editor";
}

// No live page controller and the camera not playing: "确定" on the question creates and
// registers the controller, camsim is asked for the stream, and the picture comes
// within the waits.
TEST_F(DetectionAreaLiveTest, NotPlayingTheConfirmationStartsTheLivePageAndItsPicture) {
  ASSERT_TRUE(listAndConnect("AREA2"));
  auto sync = std::make_shared<DeviceVideoSyncService>();
  sync->appdir = QCoreApplication::applicationDirPath();
  core::Locator::global().put<DeviceVideoSyncService>(sync, {}, true);
  core::Locator::global().put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
  auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("AREA2");
  ASSERT_TRUE(entry);
  device_ = std::make_shared<model::DeviceModel>("AREA2", entry);
  device_->connectState.set(model::DeviceConnectState::connected);
  ASSERT_EQ(core::tryFind<AppVideoPreviewLogic>(), nullptr);
  auto dialog = openDialog();
  turn(*dialog, true);
  QPushButton* confirm = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (confirm = dialog->findChild<QPushButton*>("confirm")) != nullptr; }, 5000));
  confirm->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->background().starting(); }, 2000));
  EXPECT_NE(core::tryFind<AppVideoPreviewLogic>(), nullptr) << "the live page controller is made";
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const auto texts = cgiOf("AREA2");
    return std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("livestream.cgi?streamid=10", 0) == 0; });
  }, 8000)) << "camsim got no stream start";
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->background().sceneTextureId().value_or(0) > 0; }, 10000))
      << "starting " << dialog->background().starting() << " enabled " << dialog->background().enabled();
  EXPECT_FALSE(dialog->background().starting());
  dialog.reset();
}

// An NVR channel the live page does not play: "确定" restarts its NVR's stream with the
// channel's bit added and the background shows that channel's picture. For an NVR whose
// restart fails (no session), both of its masks are put back and the switch stays off.
TEST_F(DetectionAreaLiveTest, AnNvrChannelIsStartedOnItsNvrAndAFailedStartPutsTheMasksBack) {
  listNvrWithChannels("NVRA", 0, 2);
  ASSERT_TRUE(connectListed("NVRA"));
  listNvrWithChannels("NVRB", 0, 2);  // never connected
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  ASSERT_TRUE(QTest::qWaitFor([&] { return world.controller->state().currentSynthesizedTextureId.value() > 0; }, 5000));
  core::Locator::global().putRef<AppVideoPreviewLogic>(*world.controller);
  auto nvrA = world.controller->services().devices->getDModelById("NVRA");
  auto nvrB = world.controller->services().devices->getDModelById("NVRB");
  ASSERT_TRUE(nvrA && nvrB);
  for (const auto& nvr : {nvrA, nvrB}) {
    nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
    nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  }
  auto& devices = core::Locator::global().put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  devices.state().refreshNvrDevices.set(false);
  devices.state().desktopDevices.assign({nvrA, nvrB});

  // The background of channel 1 of `nvr`, switched on and the question confirmed.
  QWidget host;
  host.resize(400, 300);
  host.show();
  const auto switchOn = [&](const std::string& nvr) {
    auto channel = std::make_shared<model::DeviceModel>(nvr + "_1", nullptr);
    channel->nvrId = nvr + "_1";
    channel->connectState.set(model::DeviceConnectState::connected);
    auto background =
        std::make_unique<LivePictureBackground>(channel, [] { return 0; }, &host, &BindingScenePlayer::instance());
    auto* raw = background.get();
    QObject::connect(raw, &LivePictureBackground::changed, [raw] { raw->afterRedraw(); });
    core::launch(raw->_setPreviewBackgroundEnabled(true), "test switch");
    QPushButton* confirm = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
          if (auto* button = top->findChild<QPushButton*>("confirm")) confirm = button;
      return confirm != nullptr;
    }, 5000));
    if (confirm) confirm->click();
    return background;
  };

  const size_t before = textures();
  auto started = switchOn("NVRA");
  ASSERT_TRUE(QTest::qWaitFor([&] { return started->sceneTextureId().value_or(0) > 0; }, 15000))
      << "starting " << started->starting() << " enabled " << started->enabled();
  EXPECT_EQ(nvrA->deviceLiveSelectedNvrChannel.value(), 1);
  EXPECT_TRUE(nvrA->livePlayMaskNvr.value() & 0b10) << nvrA->livePlayMaskNvr.value();
  const std::vector<int64_t>* playing = livePageSync->deviceIdToVideoMapLivePlay.find("NVRA");
  ASSERT_TRUE(playing && playing->size() > 1);
  EXPECT_EQ(started->sourceTextureId(), (*playing)[1]) << "the channel's own picture";
  started.reset();
  EXPECT_TRUE(texturesBackTo(before));

  nvrB->livePlayMaskNvr.setValue(0b1);
  nvrB->livePlayResolutionMaskNvr.setValue(0b1);
  auto refused = switchOn("NVRB");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !refused->starting(); }, 15000));
  EXPECT_FALSE(refused->enabled());
  EXPECT_FALSE(refused->sceneTextureId());
  EXPECT_EQ(nvrB->deviceLiveSelectedNvrChannel.value(), 1) << "the restart was tried";
  EXPECT_EQ(nvrB->livePlayMaskNvr.value(), 0b1);
  EXPECT_EQ(nvrB->livePlayResolutionMaskNvr.value(), 0b1);
  refused.reset();
  EXPECT_TRUE(texturesBackTo(before));
}

}  // namespace
}  // namespace pages::live_logic_test
