// The replay file panel against camsim and the real player: a camera's card day listed
// through the record provider, quick caching and re-caching into the cache folder,
// batches that skip cached files, a cancel in the middle, a download the camera cuts
// half-way (the failed-file question, then the next file), batch exports checked with
// ffprobe, an export the player cannot start, a file named "..", and two channels of
// one NVR sharing one batch.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/coro.h"
#include "device/device_cgi_manager.h"
#include "device_list_sim_world.h"
#include "ffmpeg_tool.h"
#include "player_file_panel_adapter.h"
#include "scene/video_layout_manager.h"
#include "views_test_support.h"
#include "widgets/file_panel/file_panel_row_widget.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"
#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

namespace file_panel_test {
namespace camsim_panel {

constexpr int kWaitMs = 20000;
constexpr const char* kDay = "20261217";
constexpr const char* kCamera = "FPCAM1";
constexpr const char* kCutCamera = "FPCAM2";
constexpr const char* kOddCamera = "FPCAM3";
constexpr const char* kNvr = "FPCAN1";

nlohmann::json cardFile(const char* start, int frames, bool cut = false) {
  nlohmann::json file = {{"start", start}, {"type", 0}, {"frames", frames}, {"gop", 15}};
  if (cut) file["cut"] = true;
  return file;
}

nlohmann::json fixture() {
  return {{"devices",
           {{{"id", kCamera},
             {"password", "pw"},
             {"card",
              {{"files",
                {cardFile("20261217095000", 3000), cardFile("20261217100000", 45), cardFile("20261217101000", 45),
                 cardFile("20261217102000", 45)}},
               {"download_kib_per_s", 512}}}},
            {{"id", kCutCamera},
             {"password", "pw"},
             {"card", {{"files", {cardFile("20261217100000", 300, true), cardFile("20261217101000", 45)}}}}},
            {{"id", kOddCamera},
             {"password", "pw"},
             {"card", {{"files", {cardFile("20261217100000", 45)}}}}},
            {{"id", kNvr},
             {"kind", "nvr"},
             {"password", "pw"},
             {"channels",
              {{{"card", {{"files", {cardFile("20261217100000", 3000)}}}}},
               {{"card", {{"files", {cardFile("20261217101000", 45)}}}}}}}}}}};
}

class FilePanelCamsimTest : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }

  void SetUp() override {
    setUpWorld({"FPCA"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(home_.isValid() && out_.isValid());
    setenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit().constData(), 1);
    player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "4242"}});
    cacheRoot_ = QDir(QString::fromStdString(player::VideoLayoutManager::GetInstance()->userDir()))
                     .filePath("RecordPlayVideos")
                     .toStdString();
    // The player's user folder belongs to the process: each test starts without a cache.
    ASSERT_TRUE(QDir(QString::fromStdString(cacheRoot_)).removeRecursively());
  }
  void TearDown() override {
    logic_.reset();
    adapter_.reset();
    DeviceListSimWorld::TearDown();
  }

  // The camera connected, its day listed, and the panel's logic over it.
  void open(const char* id) {
    auto info = listed(id, "pw", "IPC");
    ASSERT_TRUE(info && info->device());
    const auto state = await(info->device()->connect(true, false));
    ASSERT_EQ(state.value_or(device::CameraConnectState::none), device::CameraConnectState::connected);
    device_ = std::make_shared<model::DeviceModel>(id, info);
    adapter_ = std::make_shared<PlayerFilePanelAdapter>(info->device(), kDay, cacheRoot_);
    logic_ = std::make_unique<widgets::ReplayTimelineFilePanelLogic>(viewState_, adapter_,
                                                                     std::vector<widgets::FilePanelDevice>{device_});
    ASSERT_TRUE(await(adapter_->loadDeviceRecordings(device_)));
    ASSERT_FALSE(files().empty());
  }

  RecordFileList files() {
    const RecordFileList* listed = adapter_->recordings.find(device_->id);
    return listed ? *listed : RecordFileList{};
  }
  RecordFileTimeline file(size_t i) { return files().at(i); }
  bool cachedOnDisk(const std::string& name) {
    return QFileInfo(QString::fromStdString(adapter_->cachePath(device_->id, name))).isFile();
  }
  bool rowCached(const std::string& name) {
    for (const auto& f : files())
      if (f.fileName == name) return f.isDownload;
    return false;
  }
  bool hasEvent(const std::string& prefix) const {
    return std::any_of(adapter_->events.begin(), adapter_->events.end(),
                       [&](const std::string& event) { return event.starts_with(prefix); });
  }
  // camsim's download requests (streamid=4) of a file.
  int downloadsOf(const std::string& name) {
    int count = 0;
    for (const auto& entry : camsim_->commands(device_->id)) {
      const std::string command = entry.value("command", "");
      if (command.find("streamid=4&") != std::string::npos && command.find("filename=" + name + "&") != std::string::npos)
        ++count;
    }
    return count;
  }
  int stopsSent() {
    int count = 0;
    for (const auto& entry : camsim_->commands(device_->id))
      count += entry.value("command", "").find("streamid=17&") != std::string::npos ? 1 : 0;
    return count;
  }
  void check(std::initializer_list<size_t> indexes) {
    std::set<std::string> keys;
    for (size_t i : indexes) keys.insert(logic_->fileKey(*device_, file(i)));
    adapter_->checked.set(keys);
  }
  // The batch ran to its end and the panel is free again.
  void waitBatchEnd() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !adapter_->caching.value() && !adapter_->exporting.value() && !adapter_->page.isCacheTaskBusy(*device_); },
        kWaitMs));
  }
  static QStringList filesUnder(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(root).relativeFilePath(it.next());
    found.sort();
    return found;
  }

  QTemporaryDir home_;
  QTemporaryDir out_;
  std::string cacheRoot_;
  std::shared_ptr<model::DeviceModel> device_;
  widgets::ReplayTimelineFilePanelViewState viewState_;
  std::shared_ptr<PlayerFilePanelAdapter> adapter_;
  std::unique_ptr<widgets::ReplayTimelineFilePanelLogic> logic_;
};

// A quick cache ends with the file in the cache folder and its row cached; a re-cache
// deletes it and the camera sends it again.
TEST_F(FilePanelCamsimTest, AQuickCacheFillsTheCacheFolderAndARecacheDownloadsAgain) {
  ASSERT_NO_FATAL_FAILURE(open(kCamera));
  const std::string name = file(1).fileName;
  EXPECT_FALSE(rowCached(name));
  ASSERT_TRUE(await(logic_->quickCacheFile(device_, file(1), false)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowCached(name); }, kWaitMs)) << ::testing::PrintToString(adapter_->events);
  EXPECT_TRUE(cachedOnDisk(name));
  EXPECT_EQ(downloadsOf(name), 1);

  ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter_->page.isCacheTaskBusy(*device_); }, kWaitMs));
  const qint64 size = QFileInfo(QString::fromStdString(adapter_->cachePath(device_->id, name))).size();
  ASSERT_TRUE(await(logic_->quickCacheFile(device_, file(1), true)));
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("已开始重新缓存")}));
  EXPECT_EQ(adapter_->calls, (std::vector<std::string>{"load", "cache " + name, "delete " + name, "cache " + name}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowCached(name) && downloadsOf(name) == 2; }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter_->page.isCacheTaskBusy(*device_); }, kWaitMs));
  EXPECT_EQ(QFileInfo(QString::fromStdString(adapter_->cachePath(device_->id, name))).size(), size);
}

// Three checked files, one cached: two downloads, the skip and the completion toasts.
// Then all three exported into a folder that does not exist yet: the question, and
// three MP4 files that ffprobe reads as H.264.
TEST_F(FilePanelCamsimTest, ABatchSkipsTheCachedFileAndABatchExportWritesFilesFfprobeReads) {
  ASSERT_NO_FATAL_FAILURE(open(kCamera));
  ASSERT_TRUE(await(logic_->quickCacheFile(device_, file(2), false)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowCached(file(2).fileName); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter_->page.isCacheTaskBusy(*device_); }, kWaitMs));

  check({1, 2, 3});
  ASSERT_TRUE(await(logic_->startBatchCache(device_, files())));
  ASSERT_NO_FATAL_FAILURE(waitBatchEnd());
  EXPECT_EQ(adapter_->toasts,
            (std::vector<QString>{QStringLiteral("已跳过本地已缓存文件: 1"), QStringLiteral("缓存完成 2/2")}));
  EXPECT_EQ(downloadsOf(file(1).fileName), 1);
  EXPECT_EQ(downloadsOf(file(2).fileName), 1) << "the quick cache's only";
  EXPECT_EQ(downloadsOf(file(3).fileName), 1);
  EXPECT_EQ(downloadsOf(file(0).fileName), 0) << "not checked";
  for (size_t i : {1u, 2u, 3u}) EXPECT_TRUE(rowCached(file(i).fileName) && cachedOnDisk(file(i).fileName)) << i;

  adapter_->toasts.clear();
  const QString folder = QDir(out_.path()).filePath("exports/new day");
  adapter_->directoryAnswer = folder.toStdString();
  ASSERT_TRUE(await(logic_->startBatchExport(device_, files())));
  ASSERT_NO_FATAL_FAILURE(waitBatchEnd());
  EXPECT_EQ(std::count(adapter_->calls.begin(), adapter_->calls.end(), "confirmCreate " + folder.toStdString()), 1);
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("导出完成 3/3")}));
  EXPECT_EQ(adapter_->lastExportDir(), folder.toStdString());
  for (size_t i : {1u, 2u, 3u}) {
    const std::filesystem::path target = (folder + "/" + QString::fromStdString(file(i).fileName)).toStdString();
    const auto probe = playertest::ProbeStreams(target);
    ASSERT_EQ(playertest::CountStreams(probe, "video"), 1) << target << probe.dump();
    EXPECT_EQ(probe["streams"][0].value("codec_name", ""), "h264");
    EXPECT_EQ(probe["streams"][0].value("nb_read_frames", ""), "45");
  }
  EXPECT_EQ(downloadsOf(file(1).fileName), 1) << "exports read the cache";
}

// Stop pressed while the first file downloads: the player's task ends, camsim is told
// to stop, nothing else is asked, and only the cancel is toasted.
TEST_F(FilePanelCamsimTest, CancellingInTheMiddleStopsTheDownloadWithoutACompletionToast) {
  ASSERT_NO_FATAL_FAILURE(open(kCamera));
  check({0, 1});
  auto batch = logic_->startBatchCache(device_, files());
  ASSERT_TRUE(QTest::qWaitFor([&] { return hasEvent("CacheRecordSourceStart"); }, kWaitMs));
  core::launch(logic_->cancelBatchCache(device_), "cancel");
  ASSERT_TRUE(await(std::move(batch)));
  ASSERT_NO_FATAL_FAILURE(waitBatchEnd());
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("已取消缓存")}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return stopsSent() == 1; }, kWaitMs));
  EXPECT_EQ(downloadsOf(file(0).fileName), 1);
  EXPECT_EQ(downloadsOf(file(1).fileName), 0) << "the batch ended with its first file";
  EXPECT_FALSE(cachedOnDisk(file(0).fileName));
  EXPECT_TRUE(hasEvent("CacheRecordSourceCanceled")) << ::testing::PrintToString(adapter_->events);
  EXPECT_TRUE(adapter_->cancelRequested.value()) << "the closing step keeps the cancel for the panel";
}

// camsim cuts the first file's download half-way: the page reconnects and retries
// once, then the question; "继续下一个" goes on with the next file.
TEST_F(FilePanelCamsimTest, ADownloadCutHalfWayAsksTheQuestionAndNextGoesOn) {
  ASSERT_NO_FATAL_FAILURE(open(kCutCamera));
  const std::string cut = file(0).fileName;
  const std::string next = file(1).fileName;
  adapter_->page.failedAnswers = {ReplayBatchFileFailureAction::continueNext};
  check({0, 1});
  ASSERT_TRUE(await(logic_->startBatchCache(device_, files())));
  ASSERT_NO_FATAL_FAILURE(waitBatchEnd());
  EXPECT_EQ(adapter_->page.failedAsked, std::vector<std::string>{cut});
  EXPECT_EQ(downloadsOf(cut), 2) << "the first try and the retry after the reconnect";
  EXPECT_GE(downloadsOf(next), 1);
  EXPECT_FALSE(cachedOnDisk(cut));
  EXPECT_TRUE(cachedOnDisk(next));
  EXPECT_TRUE(rowCached(next));
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("缓存完成 1/2")}));
  EXPECT_TRUE(hasEvent("CacheRecordSourceFailedDownload")) << ::testing::PrintToString(adapter_->events);
}

// The player cannot make the camera's cache folder (a file stands in its place): the
// export does not start, says so, and leaves no file in the cache or export folder.
TEST_F(FilePanelCamsimTest, AnExportThePlayerCannotStartLeavesNoFile) {
  ASSERT_NO_FATAL_FAILURE(open(kCamera));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cacheRoot_)));
  QFile blocker(QDir(QString::fromStdString(cacheRoot_)).filePath(kCamera));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString folder = QDir(out_.path()).filePath("single");
  ASSERT_TRUE(QDir().mkpath(folder));
  adapter_->directoryAnswer = folder.toStdString();
  ASSERT_TRUE(await(logic_->quickExportFile(device_, file(0))));
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("导出失败")}));
  QTest::qWait(300);
  EXPECT_EQ(filesUnder(QString::fromStdString(cacheRoot_)), QStringList{kCamera});
  EXPECT_EQ(filesUnder(folder), QStringList{});
}

// Two channels of one NVR, each listed through the NVR's day query, one after the
// other. While channel 0's batch runs (a long file the player is caching from the
// NVR's stream), channel 1's batch does not start: one batch per NVR. The cancel
// ends it and tells the NVR to stop.
TEST_F(FilePanelCamsimTest, TwoChannelsOfOneNvrShareOneBatch) {
  auto info = listed(kNvr, "pw", "NVR");
  ASSERT_TRUE(info && info->device());
  // A known NVR: its channel counts are stored from an earlier sign-in, so its login
  // does not reload the device list (which this world's device provider does not serve).
  auto& counts = device::DeviceCgiManager::getInstance();
  ASSERT_TRUE(counts.setNvrChns(kNvr, 2) && counts.setNvrMaxDev(kNvr, 16));
  ASSERT_EQ(await(info->device()->connectNVRDevice()).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  std::vector<FilePanelDevice> channels;
  for (int channel : {0, 1}) {
    auto model = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(channel), nullptr);
    model->nvrId = kNvr;
    channels.push_back(model);
  }
  adapter_ = std::make_shared<PlayerFilePanelAdapter>(info->device(), kDay, cacheRoot_);
  logic_ = std::make_unique<widgets::ReplayTimelineFilePanelLogic>(viewState_, adapter_, channels);
  std::vector<RecordFileList> days;
  for (const auto& channel : channels) {
    ASSERT_TRUE(await(adapter_->loadDeviceRecordings(channel)));
    const RecordFileList* listed = adapter_->recordings.find(channel->id);
    ASSERT_TRUE(listed && listed->size() == 1u) << channel->id;
    days.push_back(*listed);
  }
  EXPECT_EQ(days[0][0].fileName, "20261217100000.mp4");
  EXPECT_EQ(days[1][0].fileName, "20261217101000.mp4");
  const auto pbDays = [&] {
    int count = 0;
    for (const auto& entry : camsim_->commands(kNvr)) count += entry.value("command", "").starts_with(R"({"pb_day")");
    return count;
  };
  EXPECT_EQ(pbDays(), 2);
  const auto playsOf = [&](int mask) {
    int count = 0;
    const std::string text = R"({"pb_ctrl":{"chns":)" + std::to_string(mask) + ",";
    for (const auto& entry : camsim_->commands(kNvr)) count += entry.value("command", "").starts_with(text);
    return count;
  };

  adapter_->checked.set({logic_->fileKey(*channels[0], days[0][0]), logic_->fileKey(*channels[1], days[1][0])});
  auto batch = logic_->startBatchCache(channels[0], days[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hasEvent("CacheRecordSourceStart"); }, kWaitMs))
      << ::testing::PrintToString(adapter_->events);
  EXPECT_TRUE(adapter_->caching.value());
  const bool* busy = adapter_->state.operationBusyByMainId.find(kNvr);
  EXPECT_TRUE(busy && *busy);
  (void)await(logic_->startBatchCache(channels[1], days[1]));
  EXPECT_EQ(adapter_->total.value(), 1);
  EXPECT_EQ(playsOf(1), 1);
  EXPECT_EQ(playsOf(2), 0) << "channel 1 was never asked";
  EXPECT_TRUE(adapter_->page.isCacheTaskBusy(*channels[0])) << "channel 0's file still caches";

  core::launch(logic_->cancelBatchCache(channels[0]), "cancel");
  ASSERT_TRUE(await(std::move(batch)));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !adapter_->caching.value() && !adapter_->page.isCacheTaskBusy(*channels[0]); }, kWaitMs));
  EXPECT_FALSE(*adapter_->state.operationBusyByMainId.find(kNvr));
  EXPECT_TRUE(hasEvent("CacheRecordSourceCanceled")) << ::testing::PrintToString(adapter_->events);
  EXPECT_FALSE(commandsWith(kNvr, R"({"pb_stop":{"pindex":0}})", kWaitMs).empty());
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("已取消缓存")}));
}

// A file named "..": caching, re-caching, export and the long press
// refuse it with their toasts; camsim is asked nothing and no folder changes.
TEST_F(FilePanelCamsimTest, AFileNamedDotDotIsRefusedWithNothingTouched) {
  ASSERT_NO_FATAL_FAILURE(open(kOddCamera));
  // The record provider keeps only names that are dates; a cloud listing or another
  // page may still hand the panel such a name.
  RecordFileTimeline odd = file(0);
  odd.fileName = "..";
  RecordFileList listed = files();
  listed.push_back(odd);
  adapter_->recordings.put(device_->id, listed);
  const QString folder = QDir(out_.path()).filePath("chosen/inner");
  ASSERT_TRUE(QDir().mkpath(folder));
  adapter_->directoryAnswer = folder.toStdString();
  const QStringList before = filesUnder(out_.path());
  const QString userDir = QFileInfo(QString::fromStdString(cacheRoot_)).path();
  const QStringList userFiles = filesUnder(userDir);

  ASSERT_TRUE(await(logic_->quickCacheFile(device_, odd, false)));
  ASSERT_TRUE(await(logic_->quickExportFile(device_, odd)));
  RecordFileTimeline cachedOdd = odd;
  cachedOdd.isDownload = true;
  ASSERT_TRUE(await(logic_->quickCacheFile(device_, cachedOdd, true)));
  ASSERT_TRUE(await(logic_->handleCachedFileLongPress(device_, cachedOdd)));
  EXPECT_EQ(adapter_->toasts, (std::vector<QString>{QStringLiteral("缓存失败"), QStringLiteral("导出失败"),
                                                     QStringLiteral("删除本地缓存文件失败"),
                                                     QStringLiteral("未找到本地缓存文件")}));
  EXPECT_EQ(adapter_->calls, std::vector<std::string>{"load"});
  EXPECT_EQ(downloadsOf(".."), 0);
  EXPECT_EQ(filesUnder(out_.path()), before);
  EXPECT_EQ(filesUnder(userDir), userFiles);
}

// The screen over the camera's day in both themes: a selected row, a cached row with
// its cloud mark, and the large file caching with its download line.
TEST_F(FilePanelCamsimTest, TheScreenShowsTheCamerasDayWhileAFileCaches) {
  ASSERT_NO_FATAL_FAILURE(open(kCamera));
  ASSERT_TRUE(await(logic_->quickCacheFile(device_, file(2), false)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowCached(file(2).fileName); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !adapter_->page.isCacheTaskBusy(*device_); }, kWaitMs));
  ASSERT_TRUE(await(logic_->quickCacheFile(device_, file(0), false)));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto it = adapter_->downloadProgress.find(device_->id);
        return it != adapter_->downloadProgress.end() && it->second->value() >= 0.1;
      },
      kWaitMs));
  const QSize size{460, 420};
  for (auto mode : {shell::AppThemeMode::light, shell::AppThemeMode::dark}) {
    widgets::views_test::useTheme(mode);
    auto panel = std::make_unique<widgets::ReplayTimelineFileListPanel>(std::vector<widgets::FilePanelDevice>{device_},
                                                                        size.height(), adapter_);
    panel->resize(size);
    panel->show();
    QTest::qWait(100);
    panel->viewState().selectedFileKey.set(panel->logic().fileKey(*device_, file(1)));
    QTest::qWait(100);
    const auto found = panel->findChildren<widgets::FilePanelRowWidget*>();
    const std::vector<widgets::FilePanelRowWidget*> rows(found.begin(), found.end());
    ASSERT_EQ(rows.size(), files().size());
    EXPECT_TRUE(rows[0]->findChild<QWidget*>("downloadLine")) << "the large file is caching";
    EXPECT_EQ(rows[1]->look().kind, widgets::FilePanelRowLookKind::activeOrSelected);
    EXPECT_EQ(rows[2]->look().kind, widgets::FilePanelRowLookKind::cached);
    EXPECT_EQ(rows[2]->toolTip(), "长按查看所在目录");
    widgets::views_test::shoot(*panel, size,
                               mode == shell::AppThemeMode::dark ? "file_panel_camsim_day_dark" : "file_panel_camsim_day_light");
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowCached(file(0).fileName); }, kWaitMs)) << "the cache goes on to its end";
}

}  // namespace camsim_panel
}  // namespace file_panel_test
