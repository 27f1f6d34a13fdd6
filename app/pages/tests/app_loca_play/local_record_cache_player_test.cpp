// The device-recording tab's cache and export through the controller's own ports, with
// the real player under the test display and camsim: a card file exported whole
// (streamid=4) into an ASCII and a non-ASCII folder and read back with ffprobe, the
// timeline span's fast-play list and its 30-frame rule, a timeline exported through it, an NVR channel's download in
// slot 3, and a sleeping battery camera: the keep-awake question, its wake-up through
// cloudsim's wake-up servers, and the refusal and the time-out.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

#include "cloudsim_fixture.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/card_command.h"
#include "device/device_cgi_manager.h"
#include "device/wakeup/device_wakeup_server.h"
#include "ffmpeg_tool.h"
#include "local_real_player_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_cache_values.h"
#include "pages/app_loca_play/local_record_cache.h"
#include "player_binding/app_player_desktop.h"

namespace pages::local_play {
namespace cache_player {
namespace {

constexpr const char* kCamera = "LCCAM1";
constexpr const char* kNvr = "LCNVR1";
// Sleeping battery cameras: the first linked to its cloudsim wake-up node, the second
// with no link, so no wake-up reaches it.
constexpr const char* kBattery = "LCBAT1";
constexpr const char* kUnreachable = "LCBAT2";
constexpr const char* kWakeAccessKey = "AKwake0123456789";
constexpr const char* kWakeSigningKey = "SKwake0123456789";
constexpr const char* kDay = "20261217";
constexpr int kWaitMs = 30000;
constexpr int kCardFrames = 45;

nlohmann::json cardFile(const char* start, int type, int frames) {
  return {{"start", start}, {"type", type}, {"frames", frames}, {"gop", 15}, {"sound", true}};
}

nlohmann::json fixture(int wakeNode) {
  const nlohmann::json batteryCard = {{"files", {cardFile("20261217100000", 0, kCardFrames)}}};
  return {{"devices",
           {{{"id", kCamera},
             {"password", "pw"},
             {"card",
              {{"files",
                {cardFile("20261217100000", 0, kCardFrames), cardFile("20261217101000", 1, 60),
                 cardFile("20261217102000", 14, 60)}}}}},
            {{"id", kNvr},
             {"kind", "nvr"},
             {"password", "pw"},
             {"channels",
              {{{"card", {{"files", {cardFile("20261217100000", 0, 90)}}}}},
               {{"card", {{"files", {cardFile("20261217100000", 0, 90)}}}}}}}},
            {{"id", kBattery},
             {"kind", "battery"},
             {"password", "pw"},
             {"wake_state", "sleep"},
             {"wake_delay_ms", 100},
             {"wake_node", "127.0.0.1:" + std::to_string(wakeNode)},
             {"card", batteryCard}},
            {{"id", kUnreachable}, {"kind", "battery"}, {"password", "pw"}, {"wake_state", "sleep"}, {"card", batteryCard}}}}};
}

nlohmann::json cloudFixture() {
  auto fixture = testsupport::CloudsimFixture::defaultFixture();
  fixture["wakeup"] = {{"accessKey", kWakeAccessKey},
                       {"signingKey", kWakeSigningKey},
                       {"nodes", {{"wifi", 1}, {"mobile", 1}}},
                       {"devices",
                        {{{"did", kBattery}, {"server", "wifi"}, {"node", 0}, {"status", "sleep"}},
                         {{"did", kUnreachable}, {"server", "wifi"}, {"node", 0}, {"status", "sleep"}}}}};
  return fixture;
}

// What the device list's connect does for a camera: its own session connects (a
// sleeping camera is woken through the wake-up servers and connects once it reports
// itself online), waiting until it is up or `stop` is set.
QCoro::Task<void> connectThroughSession(std::shared_ptr<device::CameraDevice> session, std::shared_ptr<bool> stop,
                                        std::shared_ptr<bool> done) {
  using namespace std::chrono_literals;
  if (session) {
    auto connecting = session->connect(true, false);
    (void)co_await std::move(connecting);
  }
  while (!*stop && !(session && session->connectState() == device::CameraConnectState::connected))
    co_await core::sleepFor(100ms);
  *done = true;
}

class LocalRecordCachePlayerTest : public testing::LocalRealPlayerWorld {
 protected:
  static void SetUpTestSuite() {
    cloudsim_ = new testsupport::CloudsimFixture({cloudFixture(), {"127.0.0.1"}});
    ASSERT_TRUE(cloudsim_->started()) << cloudsim_->error();
    startCamsim(fixture(cloudsim_->wakeupPorts()["wifi"]["nodes"][0].get<int>()));
  }
  static void TearDownTestSuite() {
    stopCamsim();
    delete cloudsim_;
    cloudsim_ = nullptr;
  }

  void SetUp() override {
    if (!startRealPlayer({"LCCA", "LCNV", "LCBA"})) {
      if (!HasFailure()) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
      FAIL() << "the real player did not start";
    }
    camera_ = connectedCamera(kCamera);
    ASSERT_TRUE(camera_);
    sync_->activePlayMode.set(widgets::DesktopPlayMode::recordPlayMode);
    sync_->playerInit = true;
    controller_ = std::make_unique<AppLocalPlayLogic>(&player_binding::AppPlayerDesktop::instance());
    ASSERT_TRUE(await(controller_->initePlayer()));
    ASSERT_TRUE(controller_->subscribed());

    device::RecordFileQuery query;
    query.cache = false;
    query.dateName = kDay;
    auto* card = camera_->data->device()->layer<device::CardCommand>();
    ASSERT_TRUE(card);
    const auto files = await(card->getRecordFile(query));
    ASSERT_TRUE(files && files->size() == 3u);
    int second = 36000;
    AppLocalPlayState::RecordFiles recordings;
    for (const auto& file : *files) {
      recordings.push_back(std::make_shared<model::RecordFileModel>(
          file.record_name, 0, QDateTime(QDate(2026, 12, 17), QTime(0, 0)).addSecs(second), file.record_size,
          nlohmann::json()));
      second += 600;
    }
    state().recordings.put(kCamera, recordings);
  }
  void TearDown() override {
    if (!*connectorDone_) {
      *connectorStop_ = true;
      (void)QTest::qWaitFor(
          [&] {
            if (clock_) clock_->advance(std::chrono::milliseconds(100));
            return *connectorDone_;
          },
          kWaitMs);
    }
    if (controller_) controller_->onClose();
    controller_.reset();
    tearDownWorld();
    scopedClock_.reset();
    clock_.reset();
  }

  AppLocalPlayState& state() { return controller_->state(); }
  std::shared_ptr<model::RecordFileModel> recording(size_t index) { return state().recordings.find(kCamera)->at(index); }
  // The main device's status text in the file panel once it is no longer busy.
  std::optional<QString> settledStatus(const std::string& mainId) {
    auto& panel = controller_->panelControlState();
    const bool settled = QTest::qWaitFor(
        [&] {
          const bool* busy = panel.operationBusyByMainId.find(mainId);
          return busy && !*busy && !controller_->cache().isDeviceCacheTaskRunning(mainId, mainId);
        },
        kWaitMs);
    if (!settled) return std::nullopt;
    const QString* text = panel.operationMessagesByMainId.find(mainId);
    return text ? std::optional<QString>(*text) : std::nullopt;
  }

  // A sleeping battery camera in the device list, with its day's file; connects go
  // through its own session.
  std::shared_ptr<model::DeviceModel> sleepingCamera(const char* id) {
    const nlohmann::json ports = cloudsim_->wakeupPorts();
    device::WakeupSettings wake;
    wake.defaultMasterHost = "127.0.0.1";
    wake.wifiPort = ports["wifi"]["master"].get<int>();
    wake.mobilePort = ports["mobile"]["master"].get<int>();
    wake.accessKey = kWakeAccessKey;
    wake.signingKey = kWakeSigningKey;
    device::DeviceWakeUpServer::setSettings(wake);
    device::DeviceWakeUpServer::reloadAagin();
    auto info = listed(id, "pw", "IPC");
    if (!info || !info->device()) return nullptr;
    auto battery = std::make_shared<model::DeviceModel>(id, info);
    battery->onLineStatus.set(model::DeviceOnLineState::sleep);
    battery->isSupportLowPower.set(true);
    provider_->connector = [stop = connectorStop_, done = connectorDone_](std::shared_ptr<model::DeviceModel> model) {
      *done = false;
      return connectThroughSession(model && model->data ? model->data->device() : nullptr, stop, done);
    };
    logic_->state().devices.assign({camera_, battery});
    logic_->state().desktopDevices.assign(
        {logic_->state().desktopDevices.value().front(), std::make_shared<model::DeviceDesktop>(battery)});
    const QDateTime start(QDate(2026, 12, 17), QTime(10, 0, 0));
    state().recordings.put(id, {std::make_shared<model::RecordFileModel>(batteryFile(), 0, start, 4096, nlohmann::json())});
    return battery;
  }
  static std::string batteryFile() { return "20261217100000_100.mp4"; }
  // The battery file's cache started without waiting (its question has to be answered);
  // the answer lands in the result, which outlives a case that ends early.
  std::shared_ptr<std::optional<bool>> launchCache(std::shared_ptr<model::DeviceModel> device) {
    auto result = std::make_shared<std::optional<bool>>();
    core::launch(
        [](LocalRecordCache* cache, std::shared_ptr<model::DeviceModel> target, std::string name,
           std::shared_ptr<std::optional<bool>> into) -> QCoro::Task<void> {
          *into = co_await cache->cacheRecordSourceM(target, name);
        }(&controller_->cache(), std::move(device), batteryFile(), result),
        "test cache");
    return result;
  }

  // Answers the keep-awake question over the window with its button ("alertAction1"
  // 继续, "alertAction0" 取消); false when no question came.
  bool answerKeepAwake(const char* button) {
    QAbstractButton* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
          found = host_.findChild<QAbstractButton*>(button);
          return found && found->isVisible();
        },
        kWaitMs);
    if (!shown) return false;
    found->click();
    return true;
  }
  void showHost() {
    host_.resize(800, 600);
    host_.show();
    host_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  }
  std::optional<QString> statusOf(const std::string& mainId) {
    const QString* text = controller_->panelControlState().operationMessagesByMainId.find(mainId);
    return text ? std::optional<QString>(*text) : std::nullopt;
  }

  static testsupport::CloudsimFixture* cloudsim_;
  std::shared_ptr<model::DeviceModel> camera_;
  std::unique_ptr<AppLocalPlayLogic> controller_;
  std::shared_ptr<bool> connectorStop_ = std::make_shared<bool>(false);
  std::shared_ptr<bool> connectorDone_ = std::make_shared<bool>(true);
  QWidget host_;
  // Made by a test that needs it; goes after the controller and the connects.
  core::FakeClock& useFakeClock() {
    clock_.emplace();
    scopedClock_.emplace(*clock_);
    return *clock_;
  }
  std::optional<core::FakeClock> clock_;
  std::optional<core::ScopedClock> scopedClock_;
};

testsupport::CloudsimFixture* LocalRecordCachePlayerTest::cloudsim_ = nullptr;

// A whole card file, exported: the camera's file download, then an MP4 whose H.264
// pictures are the file's video records and whose sound is AAC, decoded without a
// complaint; another into a folder of Chinese characters (through the ASCII bridge).
TEST_F(LocalRecordCachePlayerTest, AnExportedCardFileIsAPlayableMp4) {
  struct Row {
    QString folderName;
    size_t file;
    int pictures;
  };
  for (const Row& row : {Row{QStringLiteral("exports"), 0, kCardFrames}, Row{QStringLiteral("导出的录像"), 1, 60}}) {
    const QString& folderName = row.folderName;
    SCOPED_TRACE(folderName.toStdString());
    const std::string name = recording(row.file)->recordName;
    std::string base = name;
    if (base.ends_with(".kq")) base.resize(base.size() - 3);
    const QString folder = cache_.filePath(folderName);
    ASSERT_TRUE(QDir().mkpath(folder));
    const size_t downloadsBefore =
        commandsWith(kCamera, "livestream.cgi?streamid=4&filename=" + name + "&offset=0&download=1&").size();
    ASSERT_TRUE(await(controller_->cache().exportRecordSourceM(camera_, name, folder.toStdString()))
                    .value_or(false));
    EXPECT_EQ(settledStatus(kCamera), local_cache::singleDoneText(true));
    EXPECT_GT(commandsWith(kCamera, "livestream.cgi?streamid=4&filename=" + name + "&offset=0&download=1&").size(),
              downloadsBefore);

    const QString out = QDir(folder).filePath(QString::fromStdString(base));
    ASSERT_TRUE(QFile::exists(out)) << out.toStdString();
    const nlohmann::json probe = playertest::ProbeStreams(out.toStdString());
    ASSERT_TRUE(probe.is_object() && probe.contains("streams")) << probe.dump();
    ASSERT_EQ(playertest::CountStreams(probe, "video"), 1) << probe.dump();
    ASSERT_EQ(playertest::CountStreams(probe, "audio"), 1) << probe.dump();
    for (const auto& stream : probe["streams"]) {
      if (stream.value("codec_type", "") == "video") {
        EXPECT_EQ(stream.value("codec_name", ""), "h264");
        EXPECT_EQ(stream.value("nb_read_frames", ""), std::to_string(row.pictures));
      } else {
        EXPECT_EQ(stream.value("codec_name", ""), "aac");
      }
    }
    std::string complaints;
    EXPECT_TRUE(playertest::RunFfmpeg({"-i", out, "-f", "null", "-"}, &complaints));
    EXPECT_EQ(complaints, "");
  }
}

// A card timeline's cache asks for the fast-play list from the frame at its start to its
// last frame; a span under 30 frames goes only for AOV and time-lapse recordings.
TEST_F(LocalRecordCachePlayerTest, ATimelineSpanGoesAsTheFastPlayListUnlessTooShort) {
  struct Row {
    const char* what;
    size_t file;
    int64_t type;
    int64_t frames;
    bool goes;
  };
  const Row rows[] = {
      {"29 frames of a motion recording", 1, 1, 29, false},
      {"30 frames of a motion recording", 1, 1, 30, true},
      {"29 frames of a time-lapse recording", 2, 14, 29, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto record = recording(row.file);
    const QDateTime start = record->recordTime;
    auto line = std::make_shared<model::RecordTimeLineModel>(record->recordName, start.toSecsSinceEpoch(), row.type,
                                                             start, start.addSecs(4), 4, row.frames, 1);
    line->frames.emplace_back(start, 0, 15);
    record->timeLine = line;
    const std::string playlist =
        R"(record_fastplay.cgi?ctrl=1&playlist={"download":[{"f":")" + record->recordName + R"(","s":0,"e":)" +
        std::to_string(row.frames) + "}]}&";
    const size_t before = commandsWith(kCamera, "record_fastplay.cgi").size();
    const bool started = await(controller_->cache().cacheRecordSourceM(camera_, record->recordName))
                             .value_or(false);
    EXPECT_EQ(started, row.goes);
    if (row.goes) {
      EXPECT_EQ(commandsWith(kCamera, playlist, kWaitMs).size(), 1u);
      EXPECT_EQ(state().recordType[kCamera], LocalRecordSource::cardTimeline);
      ASSERT_TRUE(await(controller_->cache().cancelDeviceCacheDownloadTaskM(camera_)));
      ASSERT_TRUE(settledStatus(kCamera).has_value());
    } else {
      QTest::qWait(200);
      EXPECT_EQ(commandsWith(kCamera, "record_fastplay.cgi").size(), before) << "nothing asked";
    }
  }
}

// A card timeline, exported: the fast-play list, the frames the camera streams for it on
// the record channel up to its end marker, and an MP4 of all the recording's pictures
// that decodes without a complaint.
TEST_F(LocalRecordCachePlayerTest, AnExportedTimelineIsAPlayableMp4) {
  const auto record = recording(1);
  const QDateTime start = record->recordTime;
  constexpr int kFrames = 60;
  auto line = std::make_shared<model::RecordTimeLineModel>(record->recordName, start.toSecsSinceEpoch(), 1, start,
                                                           start.addSecs(4), 4, kFrames, 1);
  line->frames.emplace_back(start, 0, 15);
  record->timeLine = line;
  const QString folder = cache_.filePath(QStringLiteral("timeline exports"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(await(controller_->cache().exportRecordSourceM(camera_, record->recordName, folder.toStdString()))
                  .value_or(false));
  EXPECT_EQ(settledStatus(kCamera), local_cache::singleDoneText(true));
  EXPECT_EQ(commandsWith(kCamera, "record_fastplay.cgi?ctrl=1&").size(), 1u);

  std::string base = record->recordName;
  if (base.ends_with(".kq")) base.resize(base.size() - 3);
  const QString out = QDir(folder).filePath(QString::fromStdString(base));
  ASSERT_TRUE(QFile::exists(out)) << out.toStdString();
  const nlohmann::json probe = playertest::ProbeStreams(out.toStdString());
  ASSERT_TRUE(probe.is_object() && probe.contains("streams")) << probe.dump();
  ASSERT_EQ(playertest::CountStreams(probe, "video"), 1) << probe.dump();
  for (const auto& stream : probe["streams"])
    if (stream.value("codec_type", "") == "video") {
      EXPECT_EQ(stream.value("codec_name", ""), "h264");
      EXPECT_EQ(stream.value("nb_read_frames", ""), std::to_string(kFrames));
    }
  std::string complaints;
  EXPECT_TRUE(playertest::RunFfmpeg({"-i", out, "-f", "null", "-"}, &complaints));
  EXPECT_EQ(complaints, "");
}

// An NVR channel's cache replays its span in the NVR's download slot: "pdown" 1 in slot
// 3, and the span arrives as a cached copy.
TEST_F(LocalRecordCachePlayerTest, AnNvrChannelCachesThroughTheDownloadSlot) {
  auto info = listed(kNvr, "pw", "NVR");
  ASSERT_TRUE(info && info->device());
  auto& counts = device::DeviceCgiManager::getInstance();
  ASSERT_TRUE(counts.setNvrChns(kNvr, 2) && counts.setNvrMaxDev(kNvr, 16));
  ASSERT_EQ(await(info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  auto nvr = std::make_shared<model::DeviceModel>(kNvr, info);
  nvr->onLineStatus.set(model::DeviceOnLineState::online);
  nvr->connectState.set(model::DeviceConnectState::connected);
  auto entry = std::make_shared<model::DeviceDesktop>(nvr);
  entry->isNvr = true;
  auto channel = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_1", nullptr);
  channel->nvrId = channel->id;
  channel->connectState.set(model::DeviceConnectState::connected);
  entry->nvrList[1] = channel;
  logic_->state().devices.assign({camera_, nvr});
  logic_->state().desktopDevices.assign({logic_->state().desktopDevices.value().front(), entry});
  const QDateTime begin(QDate(2026, 12, 17), QTime(10, 0, 0));
  const std::string name = "20261217100000.mp4";
  auto line = std::make_shared<model::RecordTimeLineModel>(name, begin.toSecsSinceEpoch(), 0, begin, begin.addSecs(6),
                                                           6, 90, 1);
  state().recordings.put(channel->id,
                         {std::make_shared<model::RecordFileModel>(name, 0, begin, 4096, nlohmann::json(), -1, line)});

  ASSERT_TRUE(await(controller_->cache().cacheRecordSourceM(channel, name))
                  .value_or(false));
  const auto starts = commandsWith(kNvr, R"({"pb_start":)", kWaitMs);
  ASSERT_EQ(starts.size(), 1u);
  const std::string sent = starts[0].value("command", "");
  EXPECT_NE(sent.find(R"("pdown":1)"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"("pindex":3)"), std::string::npos) << sent;
  EXPECT_EQ(settledStatus(kNvr), local_cache::singleDoneText(false));
}

// A sleeping battery camera: the keep-awake question first; "取消" ends with "操作已取消"
// and wakes nothing; "继续" wakes the camera through cloudsim's wake-up server, says
// "设备已连接，正在继续缓存" once it is connected, and the file download goes.
TEST_F(LocalRecordCachePlayerTest, ASleepingBatteryCameraIsAskedThenWokenThroughTheWakeUpServer) {
  ASSERT_NO_FATAL_FAILURE(showHost());
  const auto battery = sleepingCamera(kBattery);
  ASSERT_TRUE(battery);

  const auto refused = launchCache(battery);
  ASSERT_TRUE(answerKeepAwake("alertAction0"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return refused->has_value(); }, kWaitMs));
  EXPECT_FALSE(**refused);
  EXPECT_EQ(statusOf(kBattery), QStringLiteral("操作已取消"));
  EXPECT_TRUE(events(kBattery, "wake_request").empty()) << "nothing woken";

  std::vector<QString> statuses;
  QObject watch;
  controller_->panelControlState().operationMessagesByMainId.listen(&watch, [&](const auto&) {
    if (const auto text = statusOf(kBattery); text && (statuses.empty() || statuses.back() != *text))
      statuses.push_back(*text);
  });
  const auto started = launchCache(battery);
  ASSERT_TRUE(answerKeepAwake("alertAction1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return started->has_value(); }, kWaitMs));
  EXPECT_TRUE(**started);
  EXPECT_FALSE(events(kBattery, "wake_request", kWaitMs).empty()) << "woken through its wake-up node";
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("设备休眠，正在唤醒设备...")), statuses.end());
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("设备已连接，正在继续缓存")), statuses.end());
  EXPECT_FALSE(
      commandsWith(kBattery, "livestream.cgi?streamid=4&filename=" + batteryFile() + "&offset=0&download=1&", kWaitMs)
          .empty());
  EXPECT_EQ(settledStatus(kBattery), local_cache::singleDoneText(false));
}

// A camera no wake-up reaches: after 35 s on the clock the wait ends with
// "设备唤醒超时，请确认后续操作" and nothing is downloaded.
TEST_F(LocalRecordCachePlayerTest, ACameraThatDoesNotWakeTimesOut) {
  ASSERT_NO_FATAL_FAILURE(showHost());
  core::FakeClock& clock = useFakeClock();
  const auto battery = sleepingCamera(kUnreachable);
  ASSERT_TRUE(battery);
  const auto started = launchCache(battery);
  ASSERT_TRUE(answerKeepAwake("alertAction1"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        clock.advance(std::chrono::milliseconds(250));
        return started->has_value();
      },
      kWaitMs));
  EXPECT_FALSE(**started);
  EXPECT_EQ(statusOf(kUnreachable), QStringLiteral("设备唤醒超时，请确认后续操作"));
  EXPECT_TRUE(commandsWith(kUnreachable, "livestream.cgi").empty());
}

}  // namespace
}  // namespace cache_player
}  // namespace pages::local_play
