// The replay file panel's row states, row looks and button rules, and its header's
// button table, on a scripted page.
#include <gtest/gtest.h>

#include "file_panel_scripted_adapter.h"
#include "widgets/file_panel/file_panel_header_buttons.h"
#include "widgets/file_panel/file_panel_row_state.h"
#include "widgets/file_panel/replay_timeline_file_panel_logic.h"

namespace file_panel_test {
namespace {

// Derives row states from a scripted adapter and checks what the look, icon, fill and button
// functions make of them, then checks the header's button table in the same way. A test sets
// adapter or view-state members, calls rowOf for a fresh state and passes that to the functions
// under test; after a change it derives again. The adapter and viewState are shared by the helpers
// and the logic, so what one step sets stays in force for later steps until the test clears it.
class FilePanelRowStateTest : public ::testing::Test {
 protected:
  FilePanelRowState rowOf(const RecordFileTimeline& file) {
    return deriveFilePanelRowState(logic.status(), viewState, *device, file);
  }
  // Replaces CAM1's download name, progress and byte count together, so no value of an earlier
  // download is left behind. Progress is a fraction: 0.5 is half done.
  void downloading(const std::string& name, double progress, int64_t bytes) {
    adapter->downloadName["CAM1"] = name;
    adapter->downloadProgress["CAM1"] = std::make_shared<core::Rx<double>>(progress);
    adapter->downloadBytes["CAM1"] = bytes;
  }
  // Pairs a playing control state with record type 1. The tests lift the block by clearing
  // controlStates, while the record type stays set.
  void blockByNonLocalPlayback() {
    auto playing = std::make_shared<player_binding::VideoControlState>();
    playing->isPlaying.set(true);
    adapter->controlStates["CAM1"] = playing;
    adapter->recordTypes["CAM1"] = 1;
  }

  std::shared_ptr<ScriptedAdapter> adapter = std::make_shared<ScriptedAdapter>();
  FilePanelDevice device = deviceNamed("CAM1");
  ReplayTimelineFilePanelViewState viewState;
  // Has to come after adapter, device and viewState: members are built in declaration order, and
  // this initializer reads those three.
  ReplayTimelineFilePanelLogic logic{viewState, adapter, {device}};
  const FilePanelRowPalette palette{Qt::blue, Qt::white, Qt::gray};
};

TEST_F(FilePanelRowStateTest, RowsOfFilesAtRestShowTheirIconsLooksAndTooltips) {
  struct Row {
    RecordFileTimeline file;
    FilePanelRowLookKind look;
    FilePanelCacheIcon icon;
    const char* cacheTip;
    // Dimmed is separate from disabled: the uncached row's export button is expected dimmed and
    // still enabled.
    bool exportDimmed;
  };
  // The last two rows are both cached and differ in file type: type 3 offers removal, where type
  // 1, the default of fileAt, offers caching again.
  const Row rows[] = {
      {fileAt("plain.mp4", 0, 60), FilePanelRowLookKind::plain, FilePanelCacheIcon::download, "缓存", true},
      {fileAt("cached.mp4", 0, 60, true), FilePanelRowLookKind::cached, FilePanelCacheIcon::refresh, "重新缓存", false},
      {fileAt("typed3.mp4", 0, 60, true, 3), FilePanelRowLookKind::cached, FilePanelCacheIcon::remove, "删除", false},
  };
  for (const auto& row : rows) {
    const auto state = rowOf(row.file);
    EXPECT_EQ(filePanelRowLook(state, palette).kind, row.look) << row.file.fileName;
    EXPECT_EQ(filePanelCacheIcon(state), row.icon) << row.file.fileName;
    const auto cache = filePanelCacheButton(state);
    EXPECT_TRUE(cache.enabled);
    EXPECT_EQ(cache.tooltip, row.cacheTip) << row.file.fileName;
    const auto exporting = filePanelExportButton(state);
    EXPECT_TRUE(exporting.enabled) << row.file.fileName;
    EXPECT_EQ(exporting.dimmed, row.exportDimmed) << row.file.fileName;
    EXPECT_EQ(exporting.tooltip, "导出");
    // Checks that the optional is empty, which differs from a fraction of 0: a row at rest has no
    // fill.
    EXPECT_FALSE(filePanelRowFillFraction(state));
  }
  const auto look = filePanelRowLook(rowOf(fileAt("cached.mp4", 0, 60, true)), palette);
  EXPECT_DOUBLE_EQ(look.borderWidth, 1.0);
  // QColor stores alpha as a rounded integer, so 0.08 need not come back exactly.
  EXPECT_NEAR(look.fill.alphaF(), 0.08, 0.01);
  // The selection is a key built from device and file, so the separately made file in the next
  // check, with the same values, counts as selected.
  viewState.selectedFileKey.set(logic.fileKey(*device, fileAt("plain.mp4", 0, 60)));
  EXPECT_EQ(filePanelRowLook(rowOf(fileAt("plain.mp4", 0, 60)), palette).kind, FilePanelRowLookKind::activeOrSelected);
}

TEST_F(FilePanelRowStateTest, ACachingRowFillsFromFourPercentShowsItsDownloadLineAndTurnsLighterWhenFinishing) {
  const auto file = fileAt("C:\\rec\\20240305101010_1.mp4", 100, 200);
  // The set holds the bare name while the file carries a Windows path, so the row matches only if
  // the folder part is left out of the comparison.
  adapter->state.cacheInProgressFilesByDevice["CAM1"] = {"20240305101010_1.mp4"};

  // The trailing .kq must not stop the name from matching. With progress and bytes both 0 the row
  // is the current download but gets no download line, and its fill is raised from 0 to 0.04.
  downloading("20240305101010_1.mp4.kq", 0, 0);
  auto row = rowOf(file);
  EXPECT_TRUE(row.currentDownload);
  EXPECT_TRUE(row.caching);
  EXPECT_FALSE(row.downloadLine);
  EXPECT_EQ(filePanelRowFillFraction(row), 0.04);
  EXPECT_EQ(filePanelCacheIcon(row), FilePanelCacheIcon::spinner);
  EXPECT_EQ(filePanelRowLook(row, palette).kind, FilePanelRowLookKind::activeOrSelected);
  const auto exporting = filePanelExportButton(row);
  EXPECT_FALSE(exporting.enabled);
  EXPECT_EQ(exporting.tooltip, row.progressText);

  downloading("20240305101010_1.mp4", 0.5, 4096);
  row = rowOf(file);
  EXPECT_TRUE(row.downloadLine);
  EXPECT_DOUBLE_EQ(*filePanelRowFillFraction(row), 0.5);
  EXPECT_EQ(row.progressText, "缓存中 50%");
  EXPECT_FALSE(row.finishing);

  // 0.9995 would round to 100%, so the shown value is held at 0.99 and finishing is set.
  downloading("20240305101010_1.mp4", 0.9995, 4096);
  row = rowOf(file);
  EXPECT_TRUE(row.finishing);
  EXPECT_DOUBLE_EQ(row.shownProgress, 0.99);

  // Another file's download leaves this row's progress as listed.
  downloading("other.mp4", 0.7, 4096);
  row = rowOf(file);
  EXPECT_FALSE(row.currentDownload);
  EXPECT_FALSE(row.downloadLine);
  // The name is still in the in-progress set, but 0.7 belongs to the other download; 0.0 is the
  // file's own downloadProgress, as fileAt sets it for an uncached file.
  EXPECT_DOUBLE_EQ(row.progress, 0.0);
}

TEST_F(FilePanelRowStateTest, OnlyTheCloudPageShowsAPartDownloadThatIsNotCaching) {
  auto file = fileAt("part.mp4", 0, 60);
  // No download name or in-progress entry is scripted here, so 0.4 comes from the listed file
  // alone.
  file.downloadProgress = 0.4;
  EXPECT_FALSE(rowOf(file).progressShown);
  adapter->inactiveProgress = true;
  const auto row = rowOf(file);
  EXPECT_TRUE(row.inactiveProgress);
  EXPECT_TRUE(row.active);
  EXPECT_DOUBLE_EQ(*filePanelRowFillFraction(row), 0.4);
}

TEST_F(FilePanelRowStateTest, BatchesBlocksAndReasonsDecideTheRowButtonsInOrder) {
  const auto plain = fileAt("plain.mp4", 0, 60);
  const auto cached = fileAt("cached.mp4", 60, 120, true);

  adapter->blockedReasons["plain.mp4"] = "正在缓存";
  auto rule = filePanelCacheButton(rowOf(plain));
  EXPECT_TRUE(rule.enabled);  // a reason does not disable
  EXPECT_EQ(rule.tooltip, "正在缓存");

  // The reason for plain.mp4 stays set, so the tooltip checked next shows that the playback block
  // outranks it.
  blockByNonLocalPlayback();
  rule = filePanelCacheButton(rowOf(plain));
  EXPECT_FALSE(rule.enabled);
  EXPECT_EQ(rule.tooltip, "当前正在播放非本地文件，暂时禁用缓存下载");
  EXPECT_TRUE(filePanelExportButton(rowOf(cached)).enabled);
  const auto blockedExport = filePanelExportButton(rowOf(plain));
  EXPECT_FALSE(blockedExport.enabled);
  EXPECT_EQ(blockedExport.tooltip, "正在缓存播放文件,请稍候");
  // With the block and the reason gone, the batch is what disables the buttons below.
  adapter->controlStates.clear();
  adapter->blockedReasons.clear();

  adapter->caching.set(true);
  viewState.batchExecutingFileKey.set(logic.fileKey(*device, plain));
  // A running cache batch holds both buttons of both rows, even the export of a file that is
  // already cached.
  for (const auto& file : {plain, cached}) {
    const auto row = rowOf(file);
    for (const auto& button : {filePanelCacheButton(row), filePanelExportButton(row)}) {
      EXPECT_FALSE(button.enabled) << file.fileName;
      EXPECT_TRUE(button.dimmed);
      EXPECT_EQ(button.tooltip, "批量任务执行中");
    }
  }
  EXPECT_EQ(filePanelRowLook(rowOf(plain), palette).kind, FilePanelRowLookKind::batchCurrent);
  EXPECT_DOUBLE_EQ(filePanelRowLook(rowOf(plain), palette).borderWidth, 1.5);
}

TEST_F(FilePanelRowStateTest, HeaderButtonsFollowTheBatchFlagsPlaybackAndBlocking) {
  const RecordFileList files{fileAt("a.mp4", 0, 60)};
  // Builds the table anew on each call, so a lookup reflects the flags as they stand at that
  // moment. An unknown name fails the test and yields a default button, so the caller's checks
  // still run.
  auto byName = [&](const char* name) {
    for (auto& button : filePanelHeaderButtons(logic, device, files))
      if (std::string(button.name) == name) return button;
    ADD_FAILURE() << name;
    return FilePanelHeaderButton{};
  };
  EXPECT_EQ(filePanelHeaderButtons(logic, device, files).size(), 5u);
  EXPECT_EQ(byName("batchCache").tooltip, "缓存");
  EXPECT_TRUE(byName("batchCache").enabled);
  EXPECT_EQ(byName("batchCache").icon, FilePanelHeaderIcon::download);
  EXPECT_FALSE(byName("terminate").enabled);
  EXPECT_FALSE(byName("stopPlayback").enabled);
  EXPECT_EQ(byName("stopPlayback").tooltip, "当前没有正在播放的文件");
  EXPECT_EQ(byName("locate").tooltip, "当前没有正在播放的文件");

  adapter->blockedReasons["a.mp4"] = "请稍候";
  EXPECT_EQ(byName("batchCache").tooltip, "请稍候");
  blockByNonLocalPlayback();
  adapter->playbackActive = true;
  adapter->playingName = "a.mp4";
  EXPECT_FALSE(byName("batchCache").enabled);
  EXPECT_EQ(byName("batchCache").tooltip, "当前正在播放非本地文件，暂时禁用缓存下载");
  EXPECT_TRUE(byName("stopPlayback").enabled);
  EXPECT_EQ(byName("stopPlayback").tooltip, "停止播放");
  EXPECT_EQ(byName("locate").tooltip, "定位当前播放文件");

  // A running batch cache can always be cancelled, even while blocked, and holds the export.
  adapter->caching.set(true);
  // Kept as a copy so that the same press can be called again below, after the flags have changed.
  auto cache = byName("batchCache");
  EXPECT_TRUE(cache.enabled);
  EXPECT_EQ(cache.icon, FilePanelHeaderIcon::stopCircle);
  EXPECT_EQ(cache.tooltip, "取消缓存");
  EXPECT_FALSE(byName("batchExport").enabled);
  EXPECT_TRUE(byName("terminate").enabled);
  cache.press();
  EXPECT_EQ(adapter->calls, (std::vector<std::string>{"cancel"}));

  // The press reads the flags again: the batch ended meanwhile, so it starts one (which
  // finds nothing checked).
  adapter->caching.set(false);
  adapter->controlStates.clear();
  adapter->blockedReasons.clear();
  adapter->calls.clear();
  // Emptied together with the calls so that the last two checks see the second press alone.
  adapter->toasts.clear();
  cache.press();
  EXPECT_TRUE(adapter->calls.empty());
  // The scripted showToast drops the title 提示, so the bare message is compared.
  EXPECT_EQ(adapter->toasts, (std::vector<QString>{"请先勾选文件"}));
}

}  // namespace
}  // namespace file_panel_test
