// The replay file panel's screen on a scripted page: its states (a day with selected,
// cached, caching and type-3 rows; a batch; non-local playback; empty, loading, busy)
// with their tooltips, and screenshots of each in both themes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "../file_panel_scripted_adapter.h"
#include "core/scoped_locator.h"
#include "views_test_support.h"
#include "widgets/file_panel/file_panel_row_widget.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"
#include "widgets/file_panel/replay_timeline_file_panel_view.h"
#include "widgets/timeline/device_vertical_timeline.h"

namespace file_panel_test {
namespace {

using widgets::views_test::shoot;
using widgets::views_test::useTheme;

constexpr QSize kPanelSize{460, 420};
const shell::AppThemeMode kModes[] = {shell::AppThemeMode::light, shell::AppThemeMode::dark};

const char* modeName(shell::AppThemeMode mode) { return mode == shell::AppThemeMode::dark ? "dark" : "light"; }

class FilePanelViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter->recordings.put("CAM1", files);
    adapter->loading.put("CAM1", false);
  }

  std::unique_ptr<ReplayTimelineFileListPanel> open(const std::vector<FilePanelDevice>& devices) {
    auto made = std::make_unique<ReplayTimelineFileListPanel>(devices, kPanelSize.height(), adapter);
    made->resize(kPanelSize);
    made->show();
    settle();
    return made;
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  static std::vector<widgets::FilePanelRowWidget*> rowsOf(QWidget& panel) {
    const auto found = panel.findChildren<widgets::FilePanelRowWidget*>();
    return {found.begin(), found.end()};
  }
  static QString tipOf(QWidget& scope, const char* name) {
    auto* place = scope.findChild<QWidget*>(QString::fromLatin1(name));
    return place ? place->toolTip() : QStringLiteral("<none>");
  }
  static bool enabledOf(QWidget& scope, const char* name) {
    auto* place = scope.findChild<QWidget*>(QString::fromLatin1(name));
    auto* button = place ? place->findChild<QToolButton*>() : nullptr;
    return button && button->isEnabled();
  }

  testsupport::ScopedGlobalLocator locator;
  std::shared_ptr<ScriptedAdapter> adapter = std::make_shared<ScriptedAdapter>();
  FilePanelDevice device = deviceNamed("CAM1");
  RecordFileList files{fileAt("20240305080000_1.mp4", 8 * 3600, 8 * 3600 + 300),
                       fileAt("20240305093000_1.mp4", 9 * 3600 + 1800, 9 * 3600 + 2400, true),
                       fileAt("20240305101010_2.mp4", 10 * 3600 + 610, 10 * 3600 + 1200),
                       fileAt("20240305120000_3.mp4", 12 * 3600, 12 * 3600 + 900, true, 3)};
};

TEST_F(FilePanelViewTest, ADayShowsSelectedCachedCachingAndDeleteRowsWithTheirTooltips) {
  for (auto mode : kModes) {
    useTheme(mode);
    adapter->state.cacheInProgressFilesByDevice["CAM1"] = {"20240305101010_2.mp4"};
    adapter->downloadName["CAM1"] = "20240305101010_2.mp4";
    adapter->downloadProgress["CAM1"] = std::make_shared<core::Rx<double>>(0.42);
    adapter->downloadBytes["CAM1"] = 3 * 1024 * 1024;
    auto panel = open({device});
    EXPECT_EQ(panel->view()->timeline()->width(), widgets::ReplayTimelineFilePanelView::kTimelineWidth);
    EXPECT_EQ(panel->viewState().singleDeviceRx.value().size(), 1u);  // opened after the first frame
    panel->viewState().selectedFileKey.set(panel->logic().fileKey(*device, files[0]));
    settle();

    auto rows = rowsOf(*panel);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->look().kind, FilePanelRowLookKind::activeOrSelected);
    EXPECT_EQ(rows[1]->look().kind, FilePanelRowLookKind::cached);
    EXPECT_EQ(rows[1]->toolTip(), "长按查看所在目录");
    EXPECT_EQ(rows[0]->toolTip(), "");
    EXPECT_EQ(tipOf(*rows[1], "cacheButton"), "重新缓存");
    EXPECT_EQ(tipOf(*rows[3], "cacheButton"), "删除");
    EXPECT_EQ(tipOf(*rows[2], "cacheButton"), "缓存中 42%");
    EXPECT_TRUE(rows[2]->findChild<QWidget*>("downloadLine"));
    EXPECT_EQ(tipOf(*rows[0], "exportButton"), "导出");
    EXPECT_EQ(panel->findChild<QLabel*>("fileCount")->text(), "4");
    EXPECT_EQ(tipOf(*panel, "stopPlayback"), "当前没有正在播放的文件");
    EXPECT_FALSE(enabledOf(*panel, "stopPlayback"));
    EXPECT_EQ(tipOf(*panel, "batchCache"), "缓存");

    // Hover into the day strip's map, and out again.
    QEvent leave(QEvent::Leave);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(rows[1], &enter);
    EXPECT_EQ(*panel->viewState().deviceHoverProgress.find("CAM1"), files[1].startTime);
    QApplication::sendEvent(rows[1], &leave);
    EXPECT_FALSE(panel->viewState().deviceHoverProgress.contains("CAM1"));

    shoot(*panel, kPanelSize, (std::string("file_panel_day_") + modeName(mode)).c_str());
    adapter->state.cacheInProgressFilesByDevice.clear();
  }
}

TEST_F(FilePanelViewTest, DuringABatchTheRowIsAmberTheButtonsStopAndTheCountShows) {
  for (auto mode : kModes) {
    useTheme(mode);
    adapter->checked.set({});
    auto panel = open({device});
    std::set<std::string> keys;
    for (const auto& file : {files[0], files[2]}) keys.insert(panel->logic().fileKey(*device, file));
    adapter->checked.set(keys);
    adapter->caching.set(true);
    adapter->done.set(1);
    adapter->total.set(2);
    adapter->state.batchCurrentFileNameByMainId["CAM1"] = files[2].fileName;
    adapter->state.operationMessagesByMainId.put("CAM1", "缓存中");
    settle();
    panel->view()->build();
    settle();

    EXPECT_EQ(tipOf(*panel, "batchCache"), "取消缓存");
    EXPECT_TRUE(enabledOf(*panel, "batchCache"));
    EXPECT_FALSE(enabledOf(*panel, "batchExport"));
    EXPECT_EQ(panel->findChild<QLabel*>("batchCount")->text(), "1/2");
    EXPECT_EQ(panel->findChild<QLabel*>("operationMessage")->toolTip(), "缓存中");
    EXPECT_FALSE(panel->findChild<QCheckBox*>("selectAll")->isEnabled());
    auto rows = rowsOf(*panel);
    ASSERT_EQ(rows.size(), 4u);
    for (auto* row : rows) {
      EXPECT_EQ(tipOf(*row, "exportButton"), "批量任务执行中");
      EXPECT_FALSE(row->findChild<QCheckBox*>("fileCheck")->isEnabled());
    }
    EXPECT_EQ(rows[2]->look().kind, FilePanelRowLookKind::batchCurrent)
        << (panel->viewState().batchExecutingFileKey.value() ? *panel->viewState().batchExecutingFileKey.value()
                                                            : std::string("none"));
    shoot(*panel, kPanelSize, (std::string("file_panel_batch_") + modeName(mode)).c_str());
    adapter->caching.set(false);
    adapter->state.batchCurrentFileNameByMainId.clear();
    adapter->state.operationMessagesByMainId.clear();
  }
}

TEST_F(FilePanelViewTest, NonLocalPlaybackDisablesCachingWithItsTooltipAndExportOfUncachedFiles) {
  auto playing = std::make_shared<player_binding::VideoControlState>();
  playing->isPlaying.set(true);
  adapter->controlStates["CAM1"] = playing;
  adapter->recordTypes["CAM1"] = 1;
  adapter->playbackActive = true;
  adapter->playingName = files[1].fileName;
  for (auto mode : kModes) {
    useTheme(mode);
    auto panel = open({device});
    EXPECT_FALSE(enabledOf(*panel, "batchCache"));
    EXPECT_EQ(tipOf(*panel, "batchCache"), "当前正在播放非本地文件，暂时禁用缓存下载");
    EXPECT_EQ(tipOf(*panel, "stopPlayback"), "停止播放");
    EXPECT_EQ(tipOf(*panel, "locate"), "定位当前播放文件");
    auto rows = rowsOf(*panel);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(tipOf(*rows[0], "cacheButton"), "当前正在播放非本地文件，暂时禁用缓存下载");
    EXPECT_FALSE(enabledOf(*rows[0], "cacheButton"));
    EXPECT_EQ(tipOf(*rows[0], "exportButton"), "正在缓存播放文件,请稍候");
    EXPECT_FALSE(enabledOf(*rows[0], "exportButton"));
    EXPECT_TRUE(enabledOf(*rows[1], "exportButton"));
    EXPECT_EQ(rows[1]->look().kind, FilePanelRowLookKind::activeOrSelected);  // the playing file
    shoot(*panel, kPanelSize, (std::string("file_panel_blocked_") + modeName(mode)).c_str());
  }
}

TEST_F(FilePanelViewTest, EmptyLoadingNoFilesAndBusyStates) {
  for (auto mode : kModes) {
    useTheme(mode);
    {
      auto panel = open({});
      ASSERT_TRUE(panel->findChild<QLabel*>("emptyText"));
      EXPECT_EQ(panel->findChild<QLabel*>("emptyText")->text(), "请选择设备后查看录像文件");
      EXPECT_FALSE(panel->findChild<QWidget*>("fileHeader"));
      panel->viewState().clickBusy.set(true);
      settle();
      auto* overlay = panel->view()->busyOverlay();
      EXPECT_TRUE(overlay->isVisible());
      EXPECT_EQ(overlay->findChild<QLabel*>("busyMessage")->text(), "正在加载数据");
      QTest::qWait(200);  // the fade
      shoot(*panel, kPanelSize, (std::string("file_panel_empty_busy_") + modeName(mode)).c_str());
    }
    {
      adapter->loading.put("CAM1", true);
      auto panel = open({device});
      EXPECT_TRUE(panel->findChild<QLabel*>("loadingLine"));
      EXPECT_EQ(panel->findChild<QLabel*>("fileCount")->text(), "4");
      EXPECT_TRUE(rowsOf(*panel).empty());
      shoot(*panel, kPanelSize, (std::string("file_panel_loading_") + modeName(mode)).c_str());
      adapter->loading.put("CAM1", false);
    }
    {
      adapter->recordings.put("CAM1", {});
      auto panel = open({device});
      EXPECT_EQ(panel->findChild<QLabel*>("noFilesLine")->text(), "当天无录像文件");
      EXPECT_FALSE(panel->findChild<QCheckBox*>("selectAll")->isEnabled());
      EXPECT_FALSE(panel->findChild<QLabel*>("selectAllLabel")->isEnabled());
      EXPECT_EQ(panel->findChild<QLabel*>("fileCount")->text(), "0");
      EXPECT_EQ(tipOf(*panel, "batchCache"), "缓存");
      shoot(*panel, kPanelSize, (std::string("file_panel_no_files_") + modeName(mode)).c_str());
      adapter->recordings.put("CAM1", files);
    }
  }
}

TEST_F(FilePanelViewTest, TheBadgeAndLabelCheckAllUnlessAllAreChecked) {
  useTheme(shell::AppThemeMode::light);
  auto panel = open({device});
  auto* label = panel->findChild<QLabel*>("selectAllLabel");
  ASSERT_TRUE(label);
  auto tap = [&] {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(panel->findChild<QLabel*>("selectAllLabel"), &release);
    settle();
  };
  tap();
  EXPECT_EQ(adapter->checked.value().size(), 4u);
  EXPECT_TRUE(panel->findChild<QCheckBox*>("selectAll")->isChecked());
  EXPECT_EQ(panel->findChild<QLabel*>("checkedBadge")->toolTip(), "已勾选 4");
  tap();
  EXPECT_TRUE(adapter->checked.value().empty());
  adapter->checked.set({panel->logic().fileKey(*device, files[0])});
  settle();
  tap();
  EXPECT_EQ(adapter->checked.value().size(), 4u);
}

}  // namespace
}  // namespace file_panel_test
