// The file panel's batch export against a plain remux, in one run: five recordings of a
// camsim camera's card (one minute each) are cached through the panel, then exported
// as one batch through the panel's logic, the shared batch helper and the player into
// a new folder; the baseline is `ffmpeg -c copy` of the same five recordings (the MP4
// files of that export) into another folder, one process per file, as a user would
// run it. Each side is timed three times, best kept; the ratio panel / ffmpeg is
// printed last (the goal is within 2x). Runs in a network namespace of its own
// (`unshare -n` with loopback up), under QT_QPA_PLATFORM=offscreen.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "device_list_sim_world.h"
#include "player_file_panel_adapter.h"
#include "scene/video_layout_manager.h"
#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

namespace {

constexpr const char* kCamera = "BENCHCAM1";
constexpr const char* kDay = "20261217";
constexpr int kFiles = 5;
constexpr int kFramesPerFile = 900;  // a minute at 15 frames a second
constexpr int kRuns = 3;
constexpr int kWaitMs = 120000;

nlohmann::json fixture() {
  nlohmann::json files = nlohmann::json::array();
  for (int i = 0; i < kFiles; ++i) {
    const std::string start = "2026121710" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "00";
    files.push_back({{"start", start}, {"type", 0}, {"frames", kFramesPerFile}, {"gop", 15}, {"duration_s", 60}});
  }
  return {{"devices", {{{"id", kCamera}, {"password", "pw"}, {"card", {{"files", files}}}}}}};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class FilePanelExportBench : public widgets::testing::DeviceListSimWorld {
 protected:
  static void SetUpTestSuite() { startCamsim(fixture()); }
  void SetUp() override {
    setUpWorld({"BENC"});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(out_.isValid());
    player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "4242"}});
    cacheRoot_ =
        QDir(QString::fromStdString(player::VideoLayoutManager::GetInstance()->userDir())).filePath("RecordPlayVideos");
    ASSERT_TRUE(QDir(cacheRoot_).removeRecursively());
  }
  void TearDown() override {
    logic_.reset();
    adapter_.reset();
    DeviceListSimWorld::TearDown();
  }

  bool idle() const { return !adapter_->caching.value() && !adapter_->exporting.value(); }
  void checkAll() {
    std::set<std::string> keys;
    for (const auto& file : *adapter_->recordings.find(kCamera)) keys.insert(logic_->fileKey(*device_, file));
    adapter_->checked.set(keys);
  }

  QTemporaryDir out_;
  QString cacheRoot_;
  std::shared_ptr<model::DeviceModel> device_;
  widgets::ReplayTimelineFilePanelViewState viewState_;
  std::shared_ptr<file_panel_test::PlayerFilePanelAdapter> adapter_;
  std::unique_ptr<widgets::ReplayTimelineFilePanelLogic> logic_;
};

TEST_F(FilePanelExportBench, BatchExportAgainstFfmpegCopy) {
  auto info = listed(kCamera, "pw", "IPC");
  ASSERT_TRUE(info && info->device());
  ASSERT_EQ(await(info->device()->connect(true, false)).value_or(device::CameraConnectState::none),
            device::CameraConnectState::connected);
  device_ = std::make_shared<model::DeviceModel>(kCamera, info);
  adapter_ = std::make_shared<file_panel_test::PlayerFilePanelAdapter>(info->device(), kDay, cacheRoot_.toStdString());
  logic_ = std::make_unique<widgets::ReplayTimelineFilePanelLogic>(viewState_, adapter_,
                                                                   std::vector<widgets::FilePanelDevice>{device_});
  ASSERT_TRUE(await(adapter_->loadDeviceRecordings(device_)));
  ASSERT_EQ(adapter_->recordings.find(kCamera)->size(), static_cast<size_t>(kFiles));

  checkAll();
  ASSERT_TRUE(await(logic_->startBatchCache(device_, *adapter_->recordings.find(kCamera)), std::chrono::seconds(120)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, kWaitMs));
  ASSERT_EQ(adapter_->toasts.back(), QStringLiteral("缓存完成 5/5"));

  double panel = 1e9;
  QString exported;
  for (int run = 0; run < kRuns; ++run) {
    exported = QDir(out_.path()).filePath(QStringLiteral("panel-%1").arg(run));
    adapter_->directoryAnswer = exported.toStdString();
    checkAll();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(await(logic_->startBatchExport(device_, *adapter_->recordings.find(kCamera)), std::chrono::seconds(120)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, kWaitMs));
    panel = std::min(panel, secondsSince(start));
    ASSERT_EQ(adapter_->toasts.back(), QStringLiteral("导出完成 5/5"));
  }
  const QStringList mp4s = QDir(exported).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(mp4s.size(), kFiles);
  qint64 bytes = 0;
  for (const QString& name : mp4s) bytes += QFileInfo(QDir(exported).filePath(name)).size();

  double ffmpeg = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    const QString folder = QDir(out_.path()).filePath(QStringLiteral("ffmpeg-%1").arg(run));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto start = std::chrono::steady_clock::now();
    for (const QString& name : mp4s) {
      QProcess process;
      process.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                               QDir(exported).filePath(name), "-c", "copy", QDir(folder).filePath(name)});
      ASSERT_TRUE(process.waitForFinished(60000));
      ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    ffmpeg = std::min(ffmpeg, secondsSince(start));
  }

  std::printf("files: %d recordings of %d frames, %lld bytes of MP4\n", kFiles, kFramesPerFile,
              static_cast<long long>(bytes));
  std::printf("panel batch export (cache to MP4, best of %d): %.3f s\n", kRuns, panel);
  std::printf("ffmpeg -c copy of the same files (best of %d): %.3f s\n", kRuns, ffmpeg);
  std::printf("ratio panel/ffmpeg: %.2f (goal <= 2)\n", panel / ffmpeg);
}

}  // namespace
