// The preset tab end to end: a camsim camera playing through the real player under the
// test display, cloudsim as the cloud, and the real motor, device and settings
// providers. A tap on an empty tile stores the preset on the camera, takes a picture at
// half the frame's size and uploads it; the watch position is picked through the tab;
// the camera's own preset cruise is followed by the status poll on a fake clock until
// camsim reports it ended.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "await_task.h"
#include "cloud_environments.h"
#include "cloudfile_bridge/cloudfile_bridge_plugin_c_api.h"
#include "cloudsim_fixture.h"
#include "core/fake_clock.h"
#include "live_camsim_suite.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/motor_provider.h"
#include "model/view_model/device_model.h"
#include "core/navigator.h"
#include "model/records/plan_model.h"
#include "pages/app_video_preview/views/app_video_preview_page.h"
#include "pages/app_video_preview/views/ptz/preset_sheet.h"
#include "pages/app_video_preview/views/ptz/preset_sheet_tile.h"
#include "stores/device_manager.h"
#include "stores/preferences.h"
#include "widget_grab.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/message_dialog/message_dialog.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kStore0 = "decoder_control.cgi?command=30&onestep=0&";
constexpr const char* kWatch1 = "set_sensor_preset.cgi?sensorid=255&presetid=1&";
constexpr const char* kStatus = "get_status.cgi?";
constexpr const char* kDelete0 = "decoder_control.cgi?command=62&onestep=0&";

// "<width>x<height>" of a picture file as ImageMagick's identify reads it.
std::string identifiedSize(const QString& path) {
  QProcess identify;
  identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), path});
  if (!identify.waitForFinished(10000) || identify.exitCode() != 0) return "identify failed";
  return identify.readAllStandardOutput().trimmed().toStdString();
}

class PresetCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    nlohmann::json ptz = camera("PRE1");  // 640 x 360
    ptz["families"] = {{"decoder_control.cgi", {{"preset_cruise_visit_ms", 1500}}}};
    startWorld({ptz});
    if (engine_ == nullptr) return;
    uploads_ = new QTemporaryDir;
    auto fixture = testsupport::CloudsimFixture::defaultFixture();
    fixture["uploadFolder"] = uploads_->path().toStdString();
    fixture["devices"].push_back({{"did", "PRE1"},
                                  {"owner", kOwner},
                                  {"record", {{"name", "Gate"}, {"type", "IPC"}, {"model", "QRT3"}, {"mode", "18"}}}});
    cloud_ = new testsupport::CloudsimFixture(testsupport::CloudsimFixture::Options{.fixture = fixture});
    CloudfileBridgePluginCApiRegisterWithRegistrar(engine_->GetRegistrarForPlugin("CloudfileBridgePluginCApi")->ref());
    ::setenv("CORVANE_CLOUDFILE_UPLOAD_URL",
             ("http://127.0.0.1:" + std::to_string(cloud_->httpPort()) + "/objects/upload").c_str(), 1);
  }
  static void TearDownTestSuite() {
    ::unsetenv("CORVANE_CLOUDFILE_UPLOAD_URL");
    delete cloud_;
    cloud_ = nullptr;
    delete uploads_;
    uploads_ = nullptr;
    LiveCamsimSuite::TearDownTestSuite();
  }

  void SetUp() override {
    LiveCamsimSuite::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(cloud_->started()) << cloud_->error();
    model::testing::useCloudsim(*cloud_, (world.dir.path() + "/cache").toStdString(), world.preferences.get(),
                                model::testing::testAppInfo());
    ASSERT_TRUE(world.user->login(kOwner, "owner@example.com", kOwnerKey));
    stores::Preferences::instance().attach(world.preferences.get(), world.protector);
  }
  // What the case put in the locator goes with it, and the cloud clients' environments,
  // which read this case's store, are the process's own again: a later case's page
  // would otherwise find this case's providers, and a later client a store that is gone.
  void TearDown() override {
    auto& locator = core::Locator::global();
    (void)locator.deleteInstance<AppVideoPreviewLogic>();
    (void)locator.deleteInstance<model::IDeviceSettingProvider>();
    (void)locator.deleteInstance<model::IDeviceProvider>();
    (void)locator.deleteInstance<model::IMotorProvider>();
    (void)locator.deleteInstance<widgets::AppDeviceLogic>();
    model::DeviceProvider::resetSharedState();
    stores::Preferences::instance().attach(nullptr, nullptr);
    model::testing::leaveCloudsim();
    device::ClientIdentitySettings::current() = identityBefore_;
  }

  // The camera playing in the page's first cell, selected, with the tab over it.
  void startPresetTab() {
    ASSERT_TRUE(listAndConnect("PRE1"));
    ASSERT_NO_FATAL_FAILURE(startLivePage());
    auto& controller = *world.controller;
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() > 0; }, 5000));
    entry = controller.services().devices->getDModelById("PRE1");
    ASSERT_TRUE(entry);
    ASSERT_TRUE(startLive("PRE1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(0) > 1; }, 10000));
    // The providers come after the page's start, which would load the account's list.
    auto& locator = core::Locator::global();
    locator.put<model::IMotorProvider>(std::make_shared<model::MotorProvider>());
    // The provider's list holds the page's model, and its status listener fills it from
    // every status reply, as in the app.
    auto devices = std::make_shared<model::DeviceProvider>();
    locator.put<model::IDeviceProvider>(devices);
    model::DeviceProvider::deviceList().push_back(entry->ownDeviceModel());
    devices->registerConnectListeners(*entry->ownDevice().data->device());
    auto& settings = locator.put<model::IDeviceSettingProvider>(std::make_shared<model::DeviceSettingProvider>());
    // The first status read gives the session its command families.
    ASSERT_TRUE(testsupport::awaitTask(settings.getStatus(entry->ownDeviceModel(), true)).value_or(false));
    auto& own = entry->ownDevice();
    own.connectState.set(model::DeviceConnectState::connected);
    own.haveMotor.set(true);
    own.haveMotorValue.set("1");
    own.support_ptz_guard.set(1);
    own.isSupportPresetAuto.set(true);
    controller.state().deviceModel.set(entry);
    controller.presetSheet().presetQuestion = [this](QString title, QString, QString) -> QCoro::Task<std::optional<bool>> {
      questions.push_back(title);
      co_return true;
    };
    sheet = new PresetSheet(controller.presetSheet(), controller.state(), &host);
    sheet->setGeometry(0, 0, 380, 460);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  static size_t countOf(const std::string& device, const std::string& text) {
    const auto texts = cgiOf(device);
    return size_t(std::count(texts.begin(), texts.end(), text));
  }
  QString picture(int slot) const {
    return QDir(documents.path()).filePath(QStringLiteral("PRE1/preset/%1.jpg").arg(slot));
  }

  static inline testsupport::CloudsimFixture* cloud_ = nullptr;
  static inline QTemporaryDir* uploads_ = nullptr;
  const device::ClientIdentitySettings identityBefore_ = device::ClientIdentitySettings::current();
  QTemporaryDir documents;
  testsupport::ScopedDocumentsRoot root{documents.path().toStdString()};
  std::shared_ptr<model::DeviceDesktop> entry;
  std::vector<QString> questions;
  // The app window the tab sits in; declared last, so the tab goes before the controller.
  struct Host : QWidget {
    Host() { resize(1280, 760); }
  } host;
  PresetSheet* sheet = nullptr;
};

TEST_F(PresetCamsimTest, StoringAPresetTakesItsPictureAndThePickedWatchPositionIsKept) {
  ASSERT_NO_FATAL_FAILURE(startPresetTab());
  auto& state = world.controller->state();

  // A tap on the empty first tile stores the preset, then pictures and uploads it.
  QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
  ASSERT_TRUE(logged("PRE1", kStore0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isUploadingPreset.value(); }, 20000));
  EXPECT_EQ(entry->ownDevice().presetValue.value(), 32768);
  ASSERT_TRUE(QFileInfo::exists(picture(0)));
  EXPECT_EQ(identifiedSize(picture(0)), "320x180") << "half the 640 x 360 frame";
  ASSERT_TRUE(cloud_->waitForRequests("/D001/token", 1));
  EXPECT_EQ(cloud_->requestsTo("/D001/token").back()["body"]["index"], "1");
  ASSERT_TRUE(cloud_->waitForRequests("/objects/upload", 1));
  const QString uploaded = QDir(uploads_->path()).filePath(QStringLiteral("Preset_PRE1_1.jpg"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(uploaded).size() > 0; }, 5000));
  EXPECT_EQ(QImageReader(uploaded).format(), "jpeg");
  ASSERT_EQ(state.presetData.size(), 1u);
  QCoreApplication::processEvents();
  ASSERT_TRUE(sheet->tile(0));
  EXPECT_EQ(sheet->tile(0)->look().content, PresetTileContent::picture);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !state.isLoadingPreset.value(); }, 5000)) << "the cloud's list was read";
  EXPECT_FALSE(testsupport::grabWidgetPng(sheet, "preset_sheet_camsim_stored").isEmpty());

  // The cloud keeps the picture: with the local file gone, the device's preset sync
  // lists it and downloads it again.
  ASSERT_TRUE(QFile::remove(picture(0)));
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.controller->presetSheet()._dealWithPresetWatchPosition(), 20s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(picture(0)); }, 5000));
  EXPECT_EQ(identifiedSize(picture(0)), "320x180");
  EXPECT_FALSE(state.isLoadingPreset.value());

  // The watch position: the pick button, then the stored tile, confirmed.
  state.isSupportKanshou.set(true);
  QCoreApplication::processEvents();
  auto* pick = sheet->findChild<QToolButton*>(QStringLiteral("presetPickButton"));
  ASSERT_TRUE(pick);
  pick->click();
  ASSERT_TRUE(state.isKanshouEdit.value());
  QCoreApplication::processEvents();
  QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
  ASSERT_TRUE(logged("PRE1", kWatch1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isKanshouEdit.value(); }, 5000));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(state.kanshouIndex.value(), 1);
  EXPECT_EQ(stores::DeviceManager::getInstance().getDeviceKanShou("PRE1"), 1) << "stored as PRE1_kanshou";
}

TEST_F(PresetCamsimTest, TheStatusPollFollowsTheCamerasPresetCruiseUntilItEnds) {
  ASSERT_NO_FATAL_FAILURE(startPresetTab());
  auto& state = world.controller->state();
  QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isUploadingPreset.value(); }, 20000));
  ASSERT_EQ(state.presetData.size(), 1u);

  // The poll runs on a fake clock from here on.
  core::FakeClock clock;
  clock.setNow(QDateTime::currentDateTime());  // the status read's age counts on it
  core::ScopedClock scoped(clock);
  auto* cruise = sheet->findChild<QWidget*>(QStringLiteral("presetCruise"));
  ASSERT_TRUE(cruise);
  cruise->findChild<QToolButton*>()->click();
  ASSERT_TRUE(logged("PRE1", "decoder_control.cgi?command=22&onestep=0&"));
  EXPECT_TRUE(state.isCruising.value());
  EXPECT_FALSE(world.controller->presetSheet().queryStatusTimerActive());
  clock.advance(5s);
  ASSERT_TRUE(world.controller->presetSheet().queryStatusTimerActive()) << "the poll starts 5 s after the cruise";

  // While camsim tours its one preset (1.5 s) every tick reads "1".
  const size_t before = countOf("PRE1", kStatus);
  clock.advance(1s);
  ASSERT_TRUE(logged("PRE1", kStatus, before + 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return entry->ownDevice().presetCruiseStatus.value() == "1"; }, 5000));
  EXPECT_TRUE(state.isCruising.value());
  EXPECT_TRUE(world.controller->presetSheet().queryStatusTimerActive());

  // The tour ends: a read reports "0" into the device's fields (through the reply's
  // listener), and the tick that finds it there ends the cruise and the poll.
  QTest::qWait(1700);
  clock.advance(1s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return entry->ownDevice().presetCruiseStatus.value() == "0"; }, 5000));
  clock.advance(1s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isCruising.value(); }, 5000));
  EXPECT_FALSE(world.controller->presetSheet().queryStatusTimerActive());
  const size_t polled = countOf("PRE1", kStatus);
  clock.advance(3s);
  QTest::qWait(300);
  EXPECT_EQ(countOf("PRE1", kStatus), polled) << "no tick after the end";
}

// Deleting a preset that the camera's cruise line visits asks first, with the shared
// notice card over the live page: "取消" keeps the preset, "确定" deletes it.
TEST_F(PresetCamsimTest, DeletingAPresetOnTheCruiseLineAsksOverTheLivePageFirst) {
  ASSERT_NO_FATAL_FAILURE(startPresetTab());
  auto& controller = *world.controller;
  auto& state = controller.state();
  QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !state.isUploadingPreset.value(); }, 20000));
  ASSERT_EQ(state.presetData.size(), 1u);
  auto& own = entry->ownDevice();
  own.isSupportPresetCruise.set(true);
  own.actionPresetCruiseLine.assign({std::make_shared<model::PresetCruiseLineModel>(1)});

  // The live page in the main window's navigator, where the question goes.
  core::Locator::global().putRef<AppVideoPreviewLogic>(controller);
  QWidget window;
  window.resize(1460, 820);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* navigator = new core::Navigator(core::RouteTable{{"/live", [this] {
                                                            auto* page = new AppVideoPreviewPage(engine_->texture_source());
                                                            page->build();
                                                            return page;
                                                          }}},
                                        &window);
  layout->addWidget(navigator);
  core::Navigator::setRoot(navigator);
  navigator->pushNamed("/live");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  controller.presetSheet().presetQuestion = nullptr;  // the real question from here on
  const auto question = [&]() -> widgets::MessageDialog* {
    for (auto* dialog : window.findChildren<widgets::MessageDialog*>())
      if (dialog->isVisible()) return dialog;
    return nullptr;
  };

  state.isPresetEdit.set(true);
  QCoreApplication::processEvents();
  for (const char* answer : {"cancel", "confirm"}) {
    SCOPED_TRACE(answer);
    QTest::mouseClick(sheet->tile(0), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() != nullptr; }, 5000));
    auto* second = question()->findChild<QLabel*>(QStringLiteral("dialogSecondMessage"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), QStringLiteral("该常看位已被巡航线引用，删除常看位时会同时删除对应的巡航点，确定删除吗？"));
    EXPECT_FALSE(question()->findChild<QLabel*>(QStringLiteral("dialogMessage"))->isVisible()) << "no first text";
    if (std::string(answer) == "cancel") {
      QTest::qWait(1000);  // the cells show the camera's picture
      EXPECT_FALSE(testsupport::grabWidgetPng(&window, "live_page_preset_question").isEmpty());
    }
    question()->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return question() == nullptr; }, 5000));
    if (std::string(answer) == "cancel") {
      QTest::qWait(300);
      EXPECT_EQ(countOf("PRE1", kDelete0), 0u) << "kept";
      EXPECT_EQ(state.presetData.size(), 1u);
    }
  }
  ASSERT_TRUE(logged("PRE1", kDelete0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return state.presetData.empty(); }, 5000));
  core::Navigator::setRoot(nullptr);
}

}  // namespace
}  // namespace pages::live_logic_test
