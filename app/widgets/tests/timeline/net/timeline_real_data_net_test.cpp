// The day timelines fed from the real providers: two cameras on camsim whose card files
// of today come through the record provider, and two cloud devices on cloudsim whose
// recordings of today come through the controller's dealGetCloudVideoOneDay. The rows
// show what the providers listed, hover and clicks reach those files, and the views are
// grabbed at zoom 1 and 10 and as the file panel's vertical strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "await_task.h"
#include "camsim_fixture.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/p2p_device/client_identity_settings.h"
#include "device/wakeup/device_wakeup_server.h"
#include "engine/engine.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/record_file_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/record_file_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "p2p_bridge/p2p_bridge_plugin_c_api.h"
#include "provider_cloud_test.h"
#include "recording_providers.h"
#include "scoped_device_state.h"
#include "widget_grab.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"
#include "widgets/timeline/device_timeline.h"
#include "widgets/timeline/device_timeline_header.h"
#include "widgets/timeline/device_timeline_row.h"
#include "widgets/timeline/device_vertical_timeline.h"
#include "shortened_durations.h"

namespace widgets {
namespace timeline_real_data {

using Json = nlohmann::ordered_json;

// The cloud fixture's owner field, the signed-in world and the added device entries share this one
// id, so it has to stay the same in all of them.
constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
// Both card ids begin with "TLRC", the key under which SetUp stores camsim's init string; a card
// id with another prefix would need an entry of its own.
constexpr const char* kCardA = "TLRC1";
constexpr const char* kCardB = "TLRC2";
constexpr const char* kCloudA = "TLR-CLD-03";
constexpr const char* kCloudB = "TLR-CLD-04";

// The clock is read on each call, so fixtures and later comparisons with the current date rely on
// the run staying within one calendar day.
std::string today(const char* format) { return QDate::currentDate().toString(format).toStdString(); }

// A card file of today at hh:mm:ss.
nlohmann::json cardFile(const char* at, int type, int seconds) {
  // The date and `at` join into one 14-digit stamp: on 5 March 2024, "013000" gives
  // "20240305013000".
  return {{"start", today("yyyyMMdd") + at}, {"type", type}, {"duration_s", seconds}};
}

// Start and length here fix the spans the test expects: 013000 for 900 s becomes 5400 to 6300, and
// 060000 for 14400 s becomes 21600 to 36000. Changing a file means changing those numbers too.
nlohmann::json camsimFixture() {
  return {{"devices",
           {{{"id", kCardA},
             {"password", std::string("pw-") + kCardA},
             {"status", {{"support_time_line", 1}}},
             {"card",
              {{"files",
                {cardFile("013000", 1, 900), cardFile("060000", 13, 14400), cardFile("121500", 1, 1000),
                 cardFile("163000", 2, 600), cardFile("201000", 1, 900)}}}}},
            {{"id", kCardB},
             {"password", std::string("pw-") + kCardB},
             {"status", {{"support_time_line", 1}}},
             {"card", {{"files", {cardFile("030000", 1, 1000), cardFile("094500", 2, 900), cardFile("150000", 13, 10800)}}}}}}}};
}

// A cloud recording group from second `start` to `end` of today.
Json group(int start, int end) {
  // The group holds a single segment that covers it whole, with a key made from its start:
  // group(7200, 9000) lasts 1800 s and carries "seg-7200". Starts must differ for the keys to
  // differ.
  return {{"start", start},
          {"end", end},
          {"duration", end - start},
          {"original", Json::array({{{"eventMark", "other"}, {"key", "seg-" + std::to_string(start)},
                                     {"start_index", start}, {"end_index", end}}})}};
}

// The groups sit under the current date as the key of `days`, and the licence key is derived from
// the id, so each device gets its own.
Json cloudDevice(const char* id, Json groups) {
  return {{"did", id},
          {"owner", kOwner},
          {"record", {{"name", id}, {"type", "IPC"}}},
          {"cloud", {{"licenseKey", std::string("lk-") + id}, {"days", {{today("yyyy-MM-dd"), std::move(groups)}}}}}};
}

// The two simulators live for the whole suite, while the world, providers and sessions are made
// anew for each test. cardDay and cloudDay register a device, load its files and append its model
// to devices_, so the order of those calls becomes the order of the timeline's rows.
class TimelineRealDataNet : public model::testing::ProviderCloudTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::suiteDurations().emplace(nlohmann::json{{"p2pLoginTimeoutMs", 400}});
    ::setenv("CORVANE_DEVICE_KEY_SECRET", "corvane-test-device-key-secret", 1);
    std::string error;
    camsim_ = testsupport::CamsimFixture::start(camsimFixture(), &error);
    // A fatal assertion leaves this function at once, so cloudsim is not started when camsim could
    // not be.
    ASSERT_TRUE(camsim_) << error;
    testsupport::CloudsimFixture::Options options;
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    // The devices are appended to the default fixture, whose own entries stay in place.
    options.fixture["devices"].push_back(
        cloudDevice(kCloudA, Json::array({group(7200, 9000), group(28800, 34200), group(45000, 46800),
                                          group(64800, 72000)})));
    options.fixture["devices"].push_back(
        cloudDevice(kCloudB, Json::array({group(0, 3600), group(39600, 43200), group(79200, 86399)})));
    startSim(options);
  }
  // camsim_ is static, so without this reset the simulator would live on until the process ends.
  static void TearDownTestSuite() {
    testsupport::suiteDurations().reset();
    stopSim();
    camsim_.reset();
  }

  void SetUp() override {
    StoreTest::SetUp();
    // The world is given the real current time because the fixtures are dated today.
    setUpWorld(kOwner, kOwnerKey, QDateTime::currentDateTime());
    // A fatal failure inside setUpWorld returns from that call alone; this check keeps the rest of
    // the setup from running on a half-built world.
    if (HasFatalFailure()) return;
    model::clearVideoIndexCaches();
    auto& identity = device::ClientIdentitySettings::current();
    // `identity` refers to the process-wide settings, so the copy must be taken before the edits
    // below; TearDown writes it back for the tests that follow.
    savedIdentity_ = identity;
    // Loopback port 1 keeps these lookups on this machine, so the test does not depend on an
    // outside service.
    identity.clientIdGlobalUrl = "http://127.0.0.1:1/vuid/";
    identity.clientIdRegionalUrl = "http://127.0.0.1:1/vuid/";
    identity.deviceAuthServiceUrl = "http://127.0.0.1:1/devauth";
    identity.probeServers.clear();
    identity.initStrings["TLRC"] = camsim_->initString();
    device::WakeupSettings wake;
    wake.defaultMasterHost = "127.0.0.1";
    wake.wifiPort = 1;
    wake.mobilePort = 1;
    device::DeviceWakeUpServer::setSettings(wake);
    P2pBridgePluginCApiRegisterWithRegistrar(engine_.GetRegistrarForPlugin("P2pBridgePluginCApi")->ref());
    // The world is optional so that it can be built here, after the plugin is registered with the
    // same engine, and ended in TearDown before the settings are restored.
    p2p_.emplace(engine_);

    auto& locator = core::Locator::global();
    // The locator shares this very object with the fixture, so models that cloudDay later pushes
    // into provider_ are seen by whoever looks the provider up.
    locator.put<model::IDeviceProvider>(provider_);
    locator.put<model::IDeviceSettingProvider>(settings_);
    locator.put<model::ICloudVideoProvider>(std::make_shared<model::CloudVideoProvider>());
    locator.put<model::IAovVideoProvider>(std::make_shared<model::AovVideoProvider>());
    locator.put<model::IMessageVideoProvider>(std::make_shared<model::MessageVideoProvider>());
    locator.put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>());
    // logic_ does not own the controller; the shared pointer handed to the locator keeps it alive.
    logic_ = &locator.put<AppDeviceLogic>(std::make_shared<AppDeviceLogic>());
    // The event loop runs for 20 ms so that work queued during setup can be delivered before the
    // test body starts.
    QTest::qWait(20);
  }
  void TearDown() override {
    // Sessions are destroyed, each one awaited, while the P2P world still exists; p2p_ is reset
    // only after the last reference held here is dropped.
    for (const auto& session : sessions_) (void)testsupport::awaitTaskVoid(session->deviceDestroy());
    sessions_.clear();
    devices_.clear();
    p2p_.reset();
    device::DeviceWakeUpServer::dropInstance();
    device::ClientIdentitySettings::current() = savedIdentity_;
    model::clearVideoIndexCaches();
    tearDownWorld();
  }

  // A camera listed, its session connected to camsim, and its card files of today as
  // the record provider lists them.
  TimelineFileList cardDay(const char* id, const std::string& name) {
    const QDateTime added(QDate::currentDate().addDays(-30), QTime(9, 0));
    auto info = addEntry(id, name, "IPC", added, kOwner);
    // A function that returns a value cannot use ASSERT, hence the check followed by a plain
    // guard. The null return happens before devices_ grows, so the test's check for four devices
    // stops it before the null list is dereferenced.
    EXPECT_TRUE(info && info->device());
    if (!info || !info->device()) return nullptr;
    auto session = info->device();
    session->userid = 7;
    // The session is remembered before connecting, so TearDown destroys it even when the
    // connection fails.
    sessions_.push_back(session);
    const auto state = testsupport::awaitTask(session->connect(true, false), std::chrono::seconds(30));
    // A wait that yields no value counts as `none`, so a timeout fails here in the same way as a
    // refused connection.
    EXPECT_EQ(state.value_or(device::CameraConnectState::none), device::CameraConnectState::connected) << id;
    devices_.push_back(modelOf(id, name, info));
    const auto records = testsupport::awaitTask(model::RecordFileProvider().getRecordFile(id, false, "", false),
                                                std::chrono::seconds(30));
    auto files = std::make_shared<TimelineFiles>();
    // Both the wait and its result may be empty. An empty list, not null, goes back, so the test's
    // check for emptiness can name the device.
    if (!records || !*records) return files;
    for (const auto& record : **records) {
      // Records without a timeLine are skipped because the duration below is read from it.
      if (record->recordTime.date() != QDate::currentDate() || !record->timeLine) continue;
      auto file = std::make_shared<RecordFileTimeline>();
      file->startTime = static_cast<int>(QTime(0, 0).secsTo(record->recordTime.time()));
      file->duration = static_cast<int>(record->timeLine->recordDuration);
      // The bar ends at midnight at the latest: a file from 23:50:00 (85800) lasting 900 s would
      // end at 86700 and is cut to 86400, while its duration stays 900.
      file->endTime = std::min<int>(file->startTime + file->duration, kSecondsPerDay);
      file->fileType = static_cast<int>(record->recordAlarm);
      file->fileName = record->recordName;
      file->usrData = record;
      files->push_back(file);
    }
    return files;
  }

  // A cloud device and its recordings of today as the controller loads them.
  TimelineFileList cloudDay(const char* id, const std::string& name, int category) {
    const QDateTime added(QDate::currentDate().addDays(-10), QTime(9, 0));
    auto info = addEntry(id, name, "IPC", added, kOwner);
    auto device = modelOf(id, name, info);
    // The provider lists the device before the controller is asked to update its date source,
    // which in turn comes before the day's recordings are requested.
    provider_->models.push_back(device);
    devices_.push_back(device);
    EXPECT_TRUE(runVoid(logic_->updateCloudDateSource(device)));
    // Noon just names the day, well away from either midnight; recordings from second 0 on are
    // still expected back.
    const QDateTime noon(QDate::currentDate(), QTime(12, 0));
    const auto groups = run(logic_->dealGetCloudVideoOneDay(device, noon, true, true));
    auto files = std::make_shared<TimelineFiles>();
    if (!groups) return files;
    for (const auto& made : *groups) {
      auto file = std::make_shared<RecordFileTimeline>();
      file->startTime = static_cast<int>(made->startTime.value());
      file->endTime = static_cast<int>(made->endTime.value());
      file->duration = static_cast<int>(made->duration.value());
      file->recordCategory = category;
      file->fileName = id + std::string("-") + std::to_string(file->startTime);
      file->usrData = made;
      files->push_back(file);
    }
    return files;
  }

  // The connected state is set on the model by hand, since the cloud devices have no session here
  // that could report it.
  std::shared_ptr<model::DeviceModel> modelOf(const char* id, const std::string& name,
                                              const std::shared_ptr<model::DeviceInfo>& info) {
    auto device = std::make_shared<model::DeviceModel>(id, info);
    device->name.set(name);
    device->connectState.set(model::DeviceConnectState::connected);
    return device;
  }

  // List order is kept, so comparing spans checks the order of the files as well as their times. A
  // null list gives no spans.
  static std::vector<std::pair<int, int>> spans(const TimelineFileList& files) {
    std::vector<std::pair<int, int>> made;
    if (files)
      for (const auto& file : *files) made.emplace_back(file->startTime, file->endTime);
    return made;
  }

  // The events go straight to the row without moving the real cursor. sendEvent delivers before it
  // returns, so events on the stack are fine.
  static void pointAt(QWidget* row, QPointF at) {
    QEnterEvent in(at, row->mapTo(row->window(), at), row->mapToGlobal(at));
    QApplication::sendEvent(row, &in);
    QMouseEvent move(QEvent::MouseMove, at, row->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
  }
  static void clickAt(QWidget* row, QPointF at) {
    pointAt(row, at);
    QMouseEvent down(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(row, &down);
    // On release the left button is the one that changed, but none remains held, hence NoButton as
    // the second value.
    QMouseEvent up(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(row, &up);
  }

  static inline std::unique_ptr<testsupport::CamsimFixture> camsim_;
  device::ClientIdentitySettings savedIdentity_;
  engine::Engine engine_;
  std::optional<testsupport::ScopedP2PWorld> p2p_;
  std::shared_ptr<model::testing::ModelListDeviceProvider> provider_ =
      std::make_shared<model::testing::ModelListDeviceProvider>();
  std::shared_ptr<model::testing::RecordingSettingProvider> settings_ =
      std::make_shared<model::testing::RecordingSettingProvider>();
  AppDeviceLogic* logic_ = nullptr;
  std::vector<std::shared_ptr<model::DeviceModel>> devices_;
  std::vector<std::shared_ptr<device::CameraDevice>> sessions_;
};

// Four devices of today's real data: the rows hold what the providers listed, the
// pointer over a card file and a click on a cloud recording reach those files, and the
// views are grabbed at zoom 1 and 10 and as the vertical strip.
TEST_F(TimelineRealDataNet, FourDevicesOfTodayFromCamsimAndCloudsim) {
  DeviceTimelineParams params;
  params.deviceRecordFiles[kCardA] = cardDay(kCardA, "Garage");
  params.deviceRecordFiles[kCardB] = cardDay(kCardB, "Back yard");
  params.deviceRecordFiles[kCloudA] = cloudDay(kCloudA, "Front door", 1);
  params.deviceRecordFiles[kCloudB] = cloudDay(kCloudB, "Hallway", 2);
  ASSERT_EQ(devices_.size(), 4u);
  for (const char* id : {kCardA, kCardB, kCloudA, kCloudB}) ASSERT_FALSE(params.deviceRecordFiles[id]->empty()) << id;
  // camsim's plausible card files (at most 1000 s, AOV up to 6 h) and cloudsim's groups.
  EXPECT_EQ(spans(params.deviceRecordFiles[kCardA]),
            (std::vector<std::pair<int, int>>{{5400, 6300}, {21600, 36000}, {44100, 45100}, {59400, 60000},
                                              {72600, 73500}}));
  EXPECT_EQ(spans(params.deviceRecordFiles[kCardB]),
            (std::vector<std::pair<int, int>>{{10800, 11800}, {35100, 36000}, {54000, 64800}}));
  EXPECT_EQ(spans(params.deviceRecordFiles[kCloudA]),
            (std::vector<std::pair<int, int>>{{7200, 9000}, {28800, 34200}, {45000, 46800}, {64800, 72000}}));
  EXPECT_EQ(spans(params.deviceRecordFiles[kCloudB]),
            (std::vector<std::pair<int, int>>{{0, 3600}, {39600, 43200}, {79200, 86399}}));

  // The page's cache states: the AOV recording of the second camera half cached, the
  // last cloud recording of the first cloud device failed.
  (*params.deviceRecordFiles[kCardB])[2]->downloadProgress = 0.5;
  // The lists are shared pointers, so these states show in the timeline, and the second camera's
  // also in the vertical strip below.
  params.deviceRecordFiles[kCloudA]->back()->downloadProgress = -1;
  params.selectedDevices = devices_;
  params.devicePlayProgress[kCardA] = 25000;
  // Four rows give hues 0, 80, 160 and 240; a sixth row would reach 400, past the 359 that fromHsv
  // accepts.
  params.getDeviceColor = [](const std::string&, int row) { return QColor::fromHsv(row * 80, 160, 230); };
  params.getFileTypeColor = [](int type) -> QRgb { return type == 13 ? 0xFF42A5F5 : type == 2 ? 0xFFFF7043 : 0xFF4CAF50; };
  std::vector<std::pair<TimelineFile, int>> clicks;
  params.onFileClick = [&clicks](const TimelineDevice&, const TimelineFile& file, int second) -> QCoro::Task<void> {
    clicks.emplace_back(file, second);
    co_return;
  };

  DeviceTimeline timeline(params);
  timeline.resize(720 + DeviceTimeline::kNameColumnWidth + 16, timeline.height());
  timeline.show();
  QApplication::processEvents();
  ASSERT_EQ(timeline.rows().size(), 4u);
  EXPECT_EQ(timeline.header()->countText()->text(), QString("已选择 4 台设备"));
  DeviceTimelineRow* card = timeline.rows()[0];
  const double width = card->width();
  // This holds at zoom 1 without scrolling: in a row 720 px wide, second 30000 lies at x 250.
  auto xOf = [&](int second) { return second * width / kSecondsPerDay; };

  // The pointer on the card's AOV recording hits that file.
  for (DeviceTimelineRow* row : timeline.rows()) row->repaint();
  pointAt(card, QPointF(xOf(30000), 12));
  ASSERT_TRUE(timeline.state()._timelinePainters.contains(kCardA));
  const auto hovered = timeline.state()._timelinePainters[kCardA]->hitTestFile(QPointF(xOf(30000), 12));
  ASSERT_TRUE(hovered);
  EXPECT_EQ(hovered->startTime, 21600);
  for (DeviceTimelineRow* row : timeline.rows()) row->repaint();
  EXPECT_FALSE(testsupport::grabWidgetPng(&timeline, "device_timeline_real_zoom1").isEmpty());

  // A click on the first cloud device's second recording plays it from that second.
  clickAt(timeline.rows()[2], QPointF(xOf(30600), 12));
  // The click callback may arrive through the event loop, so the test waits up to two seconds for
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clicks.empty(); }, 2000));
  EXPECT_EQ(clicks[0].first->startTime, 28800);
  // The tolerance is two pixels' worth of time, 240 s in a row 720 px wide.
  EXPECT_NEAR(clicks[0].second, 30600, 2 * kSecondsPerDay / width);

  // Zoom 10, midday in view, the pointer on the camera's 12:15 file.
  for (int i = 0; i < 95; ++i) timeline.header()->zoomIn()->click();
  timeline.state().viewport.dragStart(0);
  // At zoom 10 the day is ten widths long and 12:20 lies 5.14 widths in, so a scroll offset of 4.9
  // widths leaves it about a quarter of the way across.
  timeline.state().viewport.dragUpdate(-width * 4.9);
  timeline.state().viewport.dragEnd();
  QApplication::processEvents();
  for (DeviceTimelineRow* row : timeline.rows()) row->repaint();
  // The axis is asked for the position because xOf ignores zoom and scroll. Second 44400 is 12:20,
  // inside the file that runs from 44100 to 45100.
  const double x1215 = timeline.state().viewport.axis().position(44400);
  ASSERT_GT(x1215, 0);
  ASSERT_LT(x1215, width);
  pointAt(card, QPointF(x1215, 12));
  const auto zoomed = timeline.state()._timelinePainters[kCardA]->hitTestFile(QPointF(x1215, 12));
  ASSERT_TRUE(zoomed);
  EXPECT_EQ(zoomed->startTime, 44100);
  for (DeviceTimelineRow* row : timeline.rows()) row->repaint();
  EXPECT_FALSE(testsupport::grabWidgetPng(&timeline, "device_timeline_real_zoom10").isEmpty());

  // The file panel's strip of the second camera, focus and panel hover set.
  DeviceVerticalTimelineParams strip;
  strip.selectedDevices = {devices_[1]};
  strip.deviceRecordFiles[kCardB] = params.deviceRecordFiles[kCardB];
  // The focus falls in the recording from 35100 to 36000, and the panel hover, 16:00, in the
  // half-cached one from 54000 to 64800.
  strip.deviceFocusProgress[kCardB] = 35500;
  strip.deviceHoverProgress[kCardB] = 57600;
  strip.getDeviceColor = params.getDeviceColor;
  strip.getFileTypeColor = params.getFileTypeColor;
  strip.height = 480;
  DeviceVerticalTimeline vertical(strip);
  vertical.resize(100, 480);
  vertical.show();
  QApplication::processEvents();
  ASSERT_EQ(vertical.columns().size(), 1u);
  QWidget* column = vertical.columns()[0];
  // Time runs down the column: second 11000 is inside the file from 10800 to 11800, about 61 px
  // down if the column is 480 px high.
  pointAt(column, QPointF(5, column->height() * 11000.0 / kSecondsPerDay));
  column->repaint();
  vertical.repaint();
  EXPECT_FALSE(testsupport::grabWidgetPng(&vertical, "device_vertical_timeline_real").isEmpty());
}

}  // namespace timeline_real_data
}  // namespace widgets
