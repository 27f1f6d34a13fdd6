// The replay file panel's logic on a scripted page: names, formatters, selection and
// scrolling, single and batch actions with their toasts, and the shared batch run on
// the fake clock (one batch per main id, the 360 s limit, the failed-file question,
// the cellular question, the closing step).
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/coro.h"
#include "core/fake_clock.h"
#include "file_panel_scripted_adapter.h"
#include "widgets/file_panel/file_panel_names.h"
#include "widgets/file_panel/file_panel_texts.h"
#include "widgets/file_panel/replay_timeline_file_panel_logic.h"
#include "widgets/file_panel/replay_timeline_load_policy.h"

namespace file_panel_test {
namespace {

using namespace std::chrono_literals;
namespace texts = widgets::file_panel_texts;

class FilePanelLogicTest : public ::testing::Test {
 protected:
  // Runs the task to its end, moving the fake clock a frame at a time.
  template <typename T>
  void drive(QCoro::Task<T> task) {
    bool finished = false;
    auto ended = [](QCoro::Task<T> t, bool& flag) -> QCoro::Task<void> {
      co_await std::move(t);
      flag = true;
    }(std::move(task), finished);
    for (int i = 0; i < 2000 && !finished; ++i) clock.advance(16ms);
    ASSERT_TRUE(finished);
    clock.advance(16ms);  // the scrolls scheduled for the frame's end
  }

  void list(const RecordFileList& files) { adapter->recordings.put(device->id, files); }
  void checkAll(const RecordFileList& files) {
    std::set<std::string> keys;
    for (const auto& file : files) keys.insert(logic.fileKey(*device, file));
    adapter->checked.set(keys);
  }

  core::FakeClock clock;
  core::ScopedClock installed{clock};
  std::shared_ptr<ScriptedAdapter> adapter = std::make_shared<ScriptedAdapter>();
  FilePanelDevice device = deviceNamed("CAM1");
  ReplayTimelineFilePanelViewState viewState;
  ReplayTimelineFilePanelLogic logic{viewState, adapter, {device}};
};

TEST(FilePanelNames, NormalisesAndRefusesWhatIsNoPlainFileName) {
  struct Row {
    const char* name;
    const char* normalised;
    bool plain;
  };
  const Row rows[] = {
      {"", "", false},
      {"20240305101010_1.mp4.kq", "20240305101010_1.mp4", true},
      {"C:\\Users\\me\\RecordPlayVideos\\20240305101010_1.mp4.KQ", "20240305101010_1.mp4", true},
      {"a//b\\\\c.Kq", "c", true},
      {"..", "..", false},
      {"x/..", "..", false},
      {".", ".", false},
      {"bad\nname", "bad\nname", false},
      {"tab\tname.kq", "tab\tname", false},
      {".kq", "", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(normalizeCacheFileName(row.name), row.normalised) << row.name;
    EXPECT_EQ(isPlainPanelFileName(normalizeCacheFileName(row.name)), row.plain) << row.name;
  }
  EXPECT_EQ(exportTargetPath("/tmp/out//", "D:\\x\\20240305_1.mp4.kq"), "/tmp/out/20240305_1.mp4");
  EXPECT_EQ(replayTimelineLoadPolicyName(ReplayTimelineLoadPolicy::automatic), "auto");
  EXPECT_EQ(replayTimelineLoadPolicyNamed("cacheOnly"), ReplayTimelineLoadPolicy::cacheOnly);
  EXPECT_FALSE(replayTimelineLoadPolicyNamed("Auto"));
}

TEST(FilePanelTexts, FormatsTimesDurationsBytesAndProgress) {
  EXPECT_EQ(texts::formatTime(0), "00:00:00");
  EXPECT_EQ(texts::formatTime(3725), "01:02:05");
  const std::pair<int, const char*> durations[] = {{59, "59s"}, {60, "1m"}, {119, "1m"}, {3600, "1h"},
                                                   {3725, "1h2m"}, {7200, "2h"}};
  for (const auto& [seconds, text] : durations) EXPECT_EQ(texts::formatDuration(seconds), text) << seconds;
  const std::pair<int64_t, const char*> sizes[] = {{0, "0 B"},         {-5, "0 B"},       {512, "512 B"},
                                                   {1536, "1.5 KB"},   {153600, "150 KB"}, {1048576, "1.0 MB"},
                                                   {1099511627776, "1024 GB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(texts::formatBytes(bytes), text) << bytes;
  const std::pair<double, const char*> progress[] = {
      {0.005, "缓存中"}, {0.5, "缓存中 50%"}, {0.995, "缓存中 99%"}, {0.999, "缓存中 99%, 文件正在缓存,请稍候"},
      {-1, "缓存中"}};
  for (const auto& [value, text] : progress) EXPECT_EQ(texts::cacheProgressText(value), QString(text)) << value;
  EXPECT_EQ(texts::fileTypeLabel(3), "录制");
  EXPECT_EQ(texts::fileTypeLabel(9), "普通");
}

TEST_F(FilePanelLogicTest, PlayingWindowsPathMatchesTheListedFileAndLocatingOutsideFocusesItsStart) {
  const auto files = RecordFileList{fileAt("20240305100000_1.mp4", 100, 200), fileAt("20240305110000_2.mp4", 300, 400)};
  list(files);
  adapter->playingName = "C:\\cache\\CAM1\\20240305\\20240305110000_2.mp4.KQ";
  EXPECT_TRUE(logic.status().isCurrentPlayingFile(*device, files[1]));
  EXPECT_FALSE(logic.status().isCurrentPlayingFile(*device, files[0]));

  adapter->playingSecond = 999;
  drive(logic.locateCurrentPlayingFile(device));
  EXPECT_EQ(viewState.selectedFileKey.value(), logic.fileKey(*device, files[1]));
  EXPECT_EQ(*viewState.deviceFocusProgress.find("CAM1"), 300);
  adapter->playingSecond = 350;
  drive(logic.locateCurrentPlayingFile(device));
  EXPECT_EQ(*viewState.deviceFocusProgress.find("CAM1"), 350);

  adapter->playingName = "other.mp4";
  drive(logic.locateCurrentPlayingFile(device));
  adapter->playingName.clear();
  drive(logic.locateCurrentPlayingFile(device));
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"当前播放文件不在列表中", "当前没有正在播放的文件"}));
}

TEST_F(FilePanelLogicTest, ListsSortedWithoutPictureOnlyEntriesAndTogglesAll) {
  auto marker = fileAt("pic", 50, 50);
  marker.previewOnly = true;
  list({fileAt("b", 300, 400), marker, fileAt("a", 100, 200)});
  const auto files = logic.filesForDevice(*device);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].fileName, "a");
  EXPECT_EQ(logic.timelineRecordingsForFilePanel().at("CAM1").front().fileName, "b");

  logic.toggleAllFilesChecked(*device, files);
  EXPECT_EQ(logic.status().checkedFileCount(*device, files), 2);
  logic.toggleAllFilesChecked(*device, files);
  EXPECT_EQ(logic.status().checkedFileCount(*device, files), 0);
  adapter->checked.set({logic.fileKey(*device, files[0])});
  logic.toggleAllFilesChecked(*device, files);
  EXPECT_EQ(logic.status().checkedFileCount(*device, files), 2);
  logic.toggleAllFilesChecked(*device, files, true);
  EXPECT_EQ(logic.status().checkedFileCount(*device, files), 2);
}

TEST_F(FilePanelLogicTest, ScrollsProportionallyWithSeveralFilesAndToTheTopWithOne) {
  QScrollArea area;
  area.resize(200, 100);
  auto* content = new QWidget;
  content->setFixedSize(180, 1100);
  area.setWidget(content);
  area.show();
  viewState.fileListScrollController.attach(&area);
  const int max = area.verticalScrollBar()->maximum();
  ASSERT_GT(max, 0);

  RecordFileList files;
  for (int i = 0; i < 5; ++i) files.push_back(fileAt("f" + std::to_string(i), i * 100, i * 100 + 50));
  list(files);
  drive(logic.handleFileClick(device, files[2], 210));
  clock.advance(400ms);
  EXPECT_EQ(area.verticalScrollBar()->value(), std::lround(max * 0.5));
  drive(logic.handleFileClick(device, files[4], 410));
  clock.advance(400ms);
  EXPECT_EQ(area.verticalScrollBar()->value(), max);

  list({files[3]});
  drive(logic.handleFileClick(device, files[3], 300));
  clock.advance(400ms);
  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST_F(FilePanelLogicTest, BusyPanelIgnoresPressesAndNonLocalPlaybackBlocksCachingButLocalDoesNot) {
  const auto file = fileAt("a.mp4", 100, 200);
  list({file});
  viewState.clickBusy.set(true);
  drive(logic.handleFileClick(device, file, 100));
  drive(logic.quickCacheFile(device, file, false));
  EXPECT_FALSE(viewState.selectedFileKey.value());
  EXPECT_TRUE(adapter->calls.empty());
  viewState.clickBusy.set(false);

  auto playing = std::make_shared<player_binding::VideoControlState>();
  playing->isPlaying.set(true);
  adapter->controlStates["CAM1"] = playing;
  struct Row {
    std::optional<int> code;
    bool blocked;
  };
  for (const Row& row : {Row{std::nullopt, true}, Row{1, true}, Row{2, false}, Row{4, false}, Row{3, true}}) {
    adapter->recordTypes.clear();
    if (row.code) adapter->recordTypes["CAM1"] = *row.code;
    EXPECT_EQ(logic.status().isCacheDownloadBlockedByPlayingNonLocal(*device), row.blocked) << row.code.value_or(-1);
  }
  adapter->recordTypes["CAM1"] = 1;
  drive(logic.quickCacheFile(device, file, false));
  EXPECT_EQ(adapter->toasts.back(), "当前正在播放非本地文件，暂时禁用缓存下载");
  adapter->recordTypes["CAM1"] = 2;
  drive(logic.quickCacheFile(device, file, false));
  EXPECT_EQ(adapter->calls, (std::vector<std::string>{"cache a.mp4"}));
  EXPECT_FALSE(viewState.clickBusy.value());
}

TEST_F(FilePanelLogicTest, RecachingTypeThreeOnlyDeletesOtherTypesDeleteAndCacheAgain) {
  const auto recording = fileAt("rec.mp4", 100, 200, true, 3);
  const auto alarm = fileAt("alarm.mp4", 300, 400, true, 1);
  list({recording, alarm});
  drive(logic.quickCacheFile(device, recording, true));
  EXPECT_EQ(adapter->calls, (std::vector<std::string>{"confirmDelete", "delete rec.mp4"}));
  EXPECT_FALSE(adapter->recordings.find("CAM1")->front().isDownload);
  adapter->calls.clear();
  drive(logic.quickCacheFile(device, alarm, true));
  EXPECT_EQ(adapter->calls, (std::vector<std::string>{"delete alarm.mp4", "cache alarm.mp4"}));
  drive(logic.quickCacheFile(device, alarm, false));
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"已删除本地缓存文件", "已开始重新缓存", "该文件已缓存"}));

  adapter->deleteAnswer = false;
  adapter->calls.clear();
  drive(logic.quickCacheFile(device, alarm, true));
  EXPECT_EQ(adapter->calls, (std::vector<std::string>{"delete alarm.mp4"}));
  EXPECT_EQ(adapter->toasts.back(), "删除本地缓存文件失败");
}

TEST_F(FilePanelLogicTest, NamesThatAreNoPlainFileNamesAreRefusedWithNothingTouched) {
  const auto dots = fileAt("..", 100, 200, true);
  const auto control = fileAt("bad\x01name.mp4", 300, 400, true);
  list({dots, control});
  checkAll({dots, control});
  QTemporaryDir folder;
  adapter->directoryAnswer = folder.path().toStdString();
  drive(logic.quickCacheFile(device, dots, false));
  drive(logic.quickCacheFile(device, dots, true));
  drive(logic.quickExportFile(device, dots));
  drive(logic.handleCachedFileLongPress(device, control));
  drive(logic.startBatchExport(device, {dots, control}));
  EXPECT_TRUE(adapter->calls.empty());
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"缓存失败", "删除本地缓存文件失败", "导出失败", "未找到本地缓存文件",
                                                  "导出失败"}));
  EXPECT_FALSE(viewState.clickBusy.value());
}

TEST_F(FilePanelLogicTest, ExportAsksForTheFolderCreatesItAndRemembersIt) {
  const auto cached = fileAt("a.mp4.kq", 100, 200, true);
  list({cached});
  QTemporaryDir root;
  const std::string target = root.path().toStdString() + "/new/deeper";
  adapter->directoryAnswer = "  " + target + "  ";
  adapter->createAnswer = false;
  drive(logic.quickExportFile(device, cached));
  EXPECT_TRUE(adapter->toasts.empty());
  EXPECT_TRUE(adapter->exportDir.empty());
  adapter->createAnswer = true;
  drive(logic.quickExportFile(device, cached));
  EXPECT_TRUE(QFileInfo(QString::fromStdString(target)).isDir());
  EXPECT_EQ(adapter->exportDir, target);
  adapter->exportAnswer = false;
  drive(logic.quickExportFile(device, cached));
  EXPECT_EQ(adapter->calls.back(), "export a.mp4.kq " + target);
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"已开始导出", "导出失败"}));
  EXPECT_EQ(adapter->calls[5], "askDirectory " + target);
}

TEST_F(FilePanelLogicTest, BatchCacheAsksOnSimDevicesFromTenFilesAndReportsSkipsBeforeCompletion) {
  struct Row {
    int files;
    bool sim;
    bool asks;
  };
  for (const Row row : {Row{9, true, false}, Row{10, true, true}, Row{12, false, false}}) {
    adapter->calls.clear();
    device->simCardImei.set(row.sim ? std::optional<std::string>("8612") : std::nullopt);
    RecordFileList files;
    for (int i = 0; i < row.files; ++i) files.push_back(fileAt("f" + std::to_string(i), i * 10, i * 10 + 5));
    list(files);
    checkAll(files);
    drive(logic.startBatchCache(device, files));
    EXPECT_EQ(std::count(adapter->calls.begin(), adapter->calls.end(), "confirmLarge"), row.asks ? 1 : 0)
        << row.files << " " << row.sim;
  }
  device->simCardImei.set(std::nullopt);

  adapter->toasts.clear();
  adapter->batchPage.started.clear();
  const RecordFileList three{fileAt("x", 0, 5), fileAt("y", 10, 15, true), fileAt("z", 20, 25)};
  list(three);
  checkAll(three);
  drive(logic.startBatchCache(device, three));
  EXPECT_EQ(adapter->batches.back().size(), 2u);
  EXPECT_EQ(adapter->batchPage.started, (std::vector<std::string>{"x", "z"}));
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"已跳过本地已缓存文件: 1", "缓存完成 2/2"}));
}

TEST_F(FilePanelLogicTest, BatchExportWithoutCachedFilesAsksNoFolderAndACancelledBatchOnlyToastsTheCancel) {
  const RecordFileList files{fileAt("x", 0, 5), fileAt("y", 10, 15)};
  list(files);
  drive(logic.startBatchExport(device, files));
  checkAll(files);
  drive(logic.startBatchExport(device, files));
  EXPECT_TRUE(adapter->calls.empty());
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"请先勾选文件", "未选中可导出的本地缓存文件"}));

  adapter->toasts.clear();
  adapter->cancelDuringBatch = true;
  drive(logic.startBatchCache(device, files));
  drive(logic.cancelBatchCache(device));
  EXPECT_TRUE(adapter->cancelRequested.value());
  EXPECT_FALSE(adapter->caching.value());
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"已取消缓存"}));
  EXPECT_EQ(adapter->batchPage.started.size(), 1u);
}

TEST_F(FilePanelLogicTest, StoppingPlaybackAndOpeningThePanel) {
  drive(logic.stopCurrentPlayback(device));
  adapter->playbackActive = true;
  drive(logic.stopCurrentPlayback(device));
  adapter->stopThrows = true;
  drive(logic.stopCurrentPlayback(device));
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"当前没有正在播放的文件", "已停止播放", "停止播放失败"}));
  EXPECT_FALSE(viewState.clickBusy.value());

  adapter->calls.clear();
  adapter->recordingDates.put("CAM1", {"2024-3-1"});
  adapter->searchDates[true] = {"2024-3-2", "2024-3-1"};
  adapter->searchDates[false] = {"2024-3-3"};
  drive(logic.onInit());
  EXPECT_EQ(viewState.singleDeviceRx.size(), 1u);
  EXPECT_EQ(*adapter->recordingDates.find("CAM1"), (std::vector<std::string>{"2024-3-1", "2024-3-3", "2024-3-2"}));
  EXPECT_EQ(adapter->calls, (std::vector<std::string>{"load"}));
  logic.updateDevices({});
  EXPECT_EQ(viewState.singleDeviceRx.size(), 0u);
}

// ---- the shared batch run ----

TEST_F(FilePanelLogicTest, TwoChannelsOfOneNvrShareOneBatch) {
  auto first = deviceNamed("NVR1_0", "NVR1");
  auto second = deviceNamed("NVR1_1", "NVR1");
  adapter->batchPage.fileOutcome = [](const std::string&) { return std::nullopt; };  // the file keeps running
  core::launch(runFilePanelBatch(*adapter, adapter->batchPage, first, {fileAt("a", 0, 5)}, false, {}), "batch");
  clock.advance(16ms);
  EXPECT_TRUE(adapter->caching.value());
  drive(runFilePanelBatch(*adapter, adapter->batchPage, second, {fileAt("b", 0, 5)}, false, {}));
  EXPECT_EQ(adapter->batchPage.started, (std::vector<std::string>{"a"}));
  EXPECT_EQ(adapter->total.value(), 1);
  EXPECT_TRUE(adapter->state.operationBusyByMainId.find("NVR1") && *adapter->state.operationBusyByMainId.find("NVR1"));

  // The file's 360 s pass: it counts as failed, the question cancels, the batch closes.
  clock.advance(359s);
  EXPECT_TRUE(adapter->batchPage.failedAsked.empty());
  clock.advance(2s);
  EXPECT_EQ(adapter->batchPage.failedAsked, (std::vector<std::string>{"a"}));
  EXPECT_FALSE(adapter->caching.value());
  EXPECT_TRUE(adapter->cancelRequested.value());
  EXPECT_FALSE(*adapter->state.operationBusyByMainId.find("NVR1"));
  EXPECT_TRUE(adapter->state.deviceBatchCancelFlags.empty());
  EXPECT_TRUE(adapter->state.batchFileCompleters.empty());
}

TEST_F(FilePanelLogicTest, AFailedFileIsRetriedOrSkippedAsAnsweredAndAReadyDeviceRetriesFirst) {
  std::map<std::string, int> attempts;
  adapter->batchPage.fileOutcome = [&](const std::string& name) {
    return std::optional<bool>(name != "b" || ++attempts[name] > 2);
  };
  adapter->batchPage.readyAnswer = true;
  adapter->batchPage.failedAnswers = {ReplayBatchFileFailureAction::retry};
  drive(runFilePanelBatch(*adapter, adapter->batchPage, device, {fileAt("a", 0, 5), fileAt("b", 10, 15)}, false, {}));
  EXPECT_EQ(adapter->batchPage.started, (std::vector<std::string>{"a", "b", "b", "b"}));
  EXPECT_EQ(adapter->batchPage.readyCalls, 1);
  EXPECT_EQ(adapter->done.value(), 2);
  EXPECT_FALSE(adapter->cancelRequested.value());

  adapter->batchPage.started.clear();
  adapter->batchPage.readyAnswer = false;
  adapter->batchPage.fileOutcome = [](const std::string& name) { return std::optional<bool>(name != "a"); };
  adapter->batchPage.failedAnswers = {ReplayBatchFileFailureAction::continueNext};
  drive(runFilePanelBatch(*adapter, adapter->batchPage, device, {fileAt("a", 0, 5), fileAt("c", 10, 15)}, true,
                          "/tmp"));
  EXPECT_EQ(adapter->batchPage.started, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(adapter->done.value(), 1);
  EXPECT_EQ(adapter->total.value(), 2);
  EXPECT_FALSE(adapter->exporting.value());
}

TEST_F(FilePanelLogicTest, CellularBatchesAskAtEachHundredMebibytesAndARefusalCancels) {
  adapter->batchPage.cellular = true;
  adapter->batchPage.bytesPerFile = 60LL << 20;
  adapter->batchPage.trafficAnswers = {true, false};
  RecordFileList files;
  for (int i = 0; i < 6; ++i) files.push_back(fileAt("f" + std::to_string(i), i * 10, i * 10 + 5));
  drive(runFilePanelBatch(*adapter, adapter->batchPage, device, files, false, {}));
  EXPECT_EQ(adapter->batchPage.trafficAsked, (std::vector<int64_t>{120LL << 20, 240LL << 20}));
  EXPECT_EQ(adapter->batchPage.started.size(), 4u);
  EXPECT_TRUE(adapter->cancelRequested.value());

  adapter->batchPage.started.clear();
  adapter->batchPage.cached = [](const RecordFileTimeline&) { return true; };
  drive(runFilePanelBatch(*adapter, adapter->batchPage, device, files, false, {}));
  EXPECT_TRUE(adapter->batchPage.started.empty());
  EXPECT_EQ(adapter->done.value(), 6);
  EXPECT_FALSE(adapter->cancelRequested.value());
}

}  // namespace
}  // namespace file_panel_test
