// The cloud tab's video panel and its controller face: where a click may start inside
// a recording, the timeline's hover and click, the grid's swap and layout pages, the
// busy layer and the resume banner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/records/cloud_video_group_model.h"
#include "model/view_model/device_model.h"
#include "cloud_play_test_world.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_click_offset.h"
#include "pages/common/replay_panel_overlays.h"
#include "pages/common/replay_legend.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widget_grab.h"
#include "widgets/controls/app_layout_switcher.h"

namespace pages {
namespace cloud_video_panel_test {

using std::chrono::milliseconds;
using widgets::RecordFileTimeline;
// The fixture sets its clock and the selected date to this day, and the entries' file name begins
// with it.
const QDate kPanelDay(2026, 3, 10);

// All entries share one file name, so whether a click concerns the playing file depends only on
// what a test passed to markStarted or to the facts.
RecordFileTimeline entryOf(int start, int end, int duration = 0, double progress = 0.0) {
  RecordFileTimeline entry;
  entry.startTime = start;
  entry.endTime = end;
  entry.duration = duration;
  entry.downloadProgress = progress;
  entry.fileName = "20260310100000_100.kq";
  return entry;
}

// An answer has three forms: no value means the click does nothing, 0 means the recording plays
// from its beginning, and any other number is the second to start at.
TEST(CloudClickOffsetTest, WhereAReplayCanStartInsideAnEntry) {
  auto local = entryOf(0, 100);
  // The device id marks this as a file on disk, which can be entered at any second without a look
  // into the cache.
  local.usrData = std::make_shared<model::CloudVideoGroupModel>("CloudLocalFile", nlohmann::ordered_json::object());
  auto downloaded = entryOf(0, 100);
  downloaded.isDownload = true;
  auto preview = entryOf(0, 100);
  preview.previewOnly = true;
  using Facts = cloud_play::ClickOffsetFacts;
  // Nothing is known in its favour: no cached copy, no seeking on the device, and the file is not
  // playing.
  const Facts none;
  const Facts cached{.cachedCopy = true};
  const Facts seeks{.supportTimeLine = true};
  const Facts playing{.playingThisFile = true};
  struct Row {
    const char* what;
    RecordFileTimeline entry;
    int offset;
    Facts facts;
    std::optional<int> start;
    // Whether the asynchronous cache check has to run before the offset can be resolved.
    bool asksCache;
  };
  // A loaded share of 0.5 of 100 s lets 50 through and holds back 51, which becomes 0, or no start
  // at all when this very file is playing. The larger of the entry's share and the page's download
  // counts, so 0.85 admits 80. An entry of 500..500 has no span, so its duration of 60 limits the
  // offset of 90. With neither span nor duration there is no limit.
  const std::vector<Row> rows{
      {"preview-only", preview, 50, seeks, std::nullopt, false},
      {"below 1 s", entryOf(0, 100), 0, playing, 0, false},
      {"negative", entryOf(0, 100), -20, seeks, 0, false},
      {"local cloud file", local, 40, none, 40, false},
      {"downloaded, beyond the end", downloaded, 400, none, 100, false},
      {"cached copy", entryOf(0, 100), 40, cached, 40, true},
      {"remote, not loaded", entryOf(0, 100), 40, none, 0, true},
      {"remote, not loaded, playing", entryOf(0, 100), 40, playing, std::nullopt, true},
      {"inside the loaded share", entryOf(0, 100, 0, 0.5), 50, playing, 50, true},
      {"beyond the loaded share", entryOf(0, 100, 0, 0.5), 51, none, 0, true},
      {"beyond the loaded share, playing", entryOf(0, 100, 0, 0.5), 51, playing, std::nullopt, true},
      {"the page's download is further", entryOf(0, 100, 0, 0.1), 80, Facts{.downloadingShare = 0.85}, 80, true},
      {"all loaded", entryOf(0, 100, 0, 1.0), 99, playing, 99, true},
      {"the device seeks in remote files", entryOf(0, 100), 70, seeks, 70, true},
      {"no span: the duration", entryOf(500, 500, 60), 90, seeks, 60, true},
      {"no span and no duration", entryOf(500, 400, 0), 30, seeks, 30, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(cloud_play::resolveClickOffset(row.entry, row.offset, row.facts), row.start);
    // The question depends on entry and offset alone. It is skipped when the answer is already
    // fixed: for previews, for offsets below one second, and for local or downloaded files.
    EXPECT_EQ(cloud_play::clickOffsetNeedsCachedCopyCheck(row.entry, row.offset), row.asksCache);
  }
}

// Gives every test a controller on a fake player and a visible window; the panel itself is made
// when a test first asks for it.
class CloudVideoPanelTest : public testworld::CloudPlayTestWorld {
 protected:
  CloudVideoPanelTest() : CloudPlayTestWorld(QDateTime(kPanelDay, QTime(12, 0))) {
    // The methods the panel and controller are expected to call in passing. switchPosition is left
    // out and gets its answer in the swap test.
    startFakePlayer({"updateDeviceInfo", "quitCloudReplay", "setPause", "setLayoutType", "setPageId"});
    controller_ = std::make_unique<AppCloudPlayLogic>(&facade_);
    controller_->state().selectDate.set(QDateTime(kPanelDay, QTime(12, 0)));
    window_.resize(1200, 800);
    showWindow();
  }
  ~CloudVideoPanelTest() override {
    // The order matters: the panel works on the controller's state, so it goes first. The
    // controller is then closed and destroyed while the members of the base class, such as the
    // facade it points to, still exist.
    delete panel_;
    controller_->onClose();
    controller_.reset();
  }

  AppCloudPlayState& state() { return controller_->state(); }
  CloudVideoPanel& panel() { return shownPanel(panel_); }
  // Each pair is a cell position and the texture shown there; {1, 11} puts texture 11 into cell 1.
  void placeCells(const std::string& id, const std::vector<std::pair<int, int>>& cells) {
    placeReplayCells(state().textureIds, 2, id, cells);
  }
  bool hovering(int64_t texture) { return sync().getVideoControlState(2, texture)->isHovering.value(); }
  static widgets::TimelineFile fileOf(RecordFileTimeline entry) {
    return std::make_shared<RecordFileTimeline>(std::move(entry));
  }

  std::unique_ptr<AppCloudPlayLogic> controller_;
  // Owned here and deleted in the destructor. It stays null in tests without a panel, and deleting
  // null does nothing.
  CloudVideoPanel* panel_ = nullptr;
};

TEST_F(CloudVideoPanelTest, DeviceColoursComeFromTheSlotElseTheRow) {
  // A stored slot wins over the row, even slot 0: B keeps the first colour in row 3. C has no slot
  // and takes its row, which wraps like a slot does, so rows 2 and 8 give the same colour.
  state().deviceColorIndices.put("A", 7);
  state().deviceColorIndices.put("B", 0);
  EXPECT_EQ(CloudVideoPanel::_getDeviceColor(state(), "A", 0).rgba(), 0xFF4CAF4Fu);  // 7 % 6 = 1
  EXPECT_EQ(CloudVideoPanel::_getDeviceColor(state(), "B", 3).rgba(), 0xFF2195F3u);
  EXPECT_EQ(CloudVideoPanel::_getDeviceColor(state(), "C", 2).rgba(), 0xFFFF9900u);
  EXPECT_EQ(CloudVideoPanel::_getDeviceColor(state(), "C", 8).rgba(), 0xFFFF9900u);
}

TEST_F(CloudVideoPanelTest, HoverSelectsTheCellsAndTheNameShowsTheirControls) {
  auto a = device("A"), b = device("B");
  placeCells("A", {{1, 11}, {3, 12}});
  auto& view = panel();
  view.onDeviceHover(a, true, 1);  // the track
  EXPECT_EQ(state().selectedItems.value(), (std::vector<int>{1, 3}));
  // Hovering the track only selects the cells; the textures' hover flags are raised by the name
  // alone.
  EXPECT_FALSE(hovering(11));
  EXPECT_FALSE(hovering(12));
  view.onDeviceHover(a, true, 0);  // the name
  EXPECT_EQ(state().selectedItems.value(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(hovering(11));
  EXPECT_TRUE(hovering(12));
  // The selection is also passed on to the shared control state, as 64-bit cell positions.
  EXPECT_EQ(*sync().selectedVideoIndex.find(2), (std::vector<int64_t>{1, 3}));
  view.onDeviceHover(a, false, 0);
  EXPECT_TRUE(state().selectedItems.value().empty());
  EXPECT_FALSE(hovering(11));
  view.onDeviceHover(a, true, 1);
  // No leave event comes between the two hovers, so entering a device without cells must itself
  // clear the selection of A.
  view.onDeviceHover(b, true, 0);  // no cells
  EXPECT_TRUE(state().selectedItems.value().empty());
}

TEST_F(CloudVideoPanelTest, ClicksThatStartNothing) {
  auto a = device("A");
  state().selectedDevices.add(a);
  // A known position, so that anything a click writes and does not take back would show.
  state().devicePlayProgress.put("A", 500);
  auto& view = panel();
  auto preview = entryOf(36000, 36100);
  preview.previewOnly = true;
  // The click runs at once up to its first wait. A preview is turned down before the busy flag is
  // raised.
  core::launch(view.onFileClick(a, fileOf(preview), 36050), "click");
  EXPECT_FALSE(view._clickBusy.value());

  // A moment of the playing file that is not loaded yet: nothing changes.
  controller_->runtime().markStarted("A", 0, "20260310100000_100.kq", "key");
  // Forgets the earlier calls, so the checks at the end cover only these two clicks.
  player_.clear();
  core::launch(view.onFileClick(a, fileOf(entryOf(36000, 36100)), 36040), "click");
  EXPECT_TRUE(view._clickBusy.value());
  // A second click while the first switches is dropped.
  core::launch(view.onFileClick(a, fileOf(entryOf(36000, 36100)), 36020), "second click");
  // Lets the pending check for a cached copy finish; only then is the busy flag lowered.
  settle();
  settle();
  EXPECT_FALSE(view._clickBusy.value());
  EXPECT_EQ(*state().devicePlayProgress.find("A"), 500);
  EXPECT_TRUE(player_.callsOf("setPause").empty());
  // Not just no pause: the player has heard nothing at all.
  EXPECT_TRUE(player_.calls().empty());
}

TEST_F(CloudVideoPanelTest, AFailedStartPutsThePositionBackAndShowsTheBusyLayerMeanwhile) {
  auto a = device("A");  // no session: the start cannot reach the player
  state().selectedDevices.add(a);
  auto& view = panel();
  // The position the failed click has to restore; the click itself aims at 36030.
  state().devicePlayProgress.put("A", 500);
  core::launch(view.onFileClick(a, fileOf(entryOf(36000, 36100)), 36030), "click");
  EXPECT_TRUE(view._clickBusy.value());
  EXPECT_TRUE(view.busyLayer()->busy());
  // While busy the layer takes the mouse itself, so no click reaches the timeline or the cells
  // beneath it.
  EXPECT_FALSE(view.busyLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
  // Waits in small steps and for a limited number of rounds, so a start that never ends fails the
  // next check instead of hanging the test.
  for (int i = 0; i < 20 && view._clickBusy.value(); ++i) settle(milliseconds(10));
  EXPECT_FALSE(view._clickBusy.value());
  EXPECT_EQ(*state().devicePlayProgress.find("A"), 500);
  // The mouse is given back at once, while the layer stays visible until its fade is over. Hence
  // the longer wait before the last check.
  EXPECT_TRUE(view.busyLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
  settle(milliseconds(200));
  EXPECT_FALSE(view.busyLayer()->isVisible());
}

TEST_F(CloudVideoPanelTest, TheBusyLayerFadesInAndOut) {
  auto& view = panel();
  ReplayBusyLayer& layer = *view.busyLayer();
  layer.setBusy(true);
  // Looks in the middle of the fade. After 75 + 80 = 155 ms it has to be complete.
  settle(milliseconds(75));
  EXPECT_GT(layer.shownAmount(), 0.0);
  EXPECT_LT(layer.shownAmount(), 1.0);
  settle(milliseconds(80));
  EXPECT_DOUBLE_EQ(layer.shownAmount(), 1.0);
  // The layer has to cover the whole panel, or clicks could slip past its edge.
  EXPECT_EQ(layer.geometry(), view.rect());
  testsupport::grabWidgetPng(&view, QStringLiteral("cloud_video_panel_busy_layer"));
  layer.setBusy(false);
  // Clicks pass through from the first moment of the fade-out, although the layer can still be
  // seen.
  EXPECT_TRUE(layer.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(layer.isVisible());
  settle(milliseconds(160));
  EXPECT_FALSE(layer.isVisible());
}

TEST_F(CloudVideoPanelTest, ALayoutReturnsToItsPageAndARefusedSwapKeepsTheCells) {
  auto& view = panel();
  (void)view;
  // The layout is stored under the current play mode, so without this switch the lookup under
  // cloudPlayMode below would not find it.
  sync().switchPlayMode(widgets::DesktopPlayMode::cloudPlayMode);
  using player_binding::LayoutMode;
  core::launch(controller_->handleLayoutChange(LayoutMode::single), "layout");
  settle();
  EXPECT_EQ(state().currentLayoutMode.value(), LayoutMode::single);
  core::launch(controller_->updatePlayerPage(2, player_binding::indexOf(LayoutMode::single)), "page");
  settle();
  EXPECT_EQ(state().currentPage.value(), 2);
  core::launch(controller_->handleLayoutChange(LayoutMode::grid2x2), "layout");
  settle();
  // The page is remembered for each layout. The 2x2 grid has not been paged yet and shows page 0;
  // the single layout later returns to its page 2.
  EXPECT_EQ(state().currentPage.value(), 0);
  core::launch(controller_->handleLayoutChange(LayoutMode::single), "layout");
  settle();
  EXPECT_EQ(state().currentPage.value(), 2);
  ASSERT_NE(sync().currentLayoutMode.find(widgets::DesktopPlayMode::cloudPlayMode), nullptr);
  EXPECT_EQ(*sync().currentLayoutMode.find(widgets::DesktopPlayMode::cloudPlayMode), LayoutMode::single);
  // Only the explicit page change sent setPageId; coming back to a layout restores the page
  // without another call.
  ASSERT_EQ(player_.callsOf("setPageId").size(), 1u);

  core::launch(controller_->handleLayoutChange(LayoutMode::grid2x2), "layout");
  settle();
  state().textureIds.update([](std::vector<int64_t>& ids) { ids[0] = 11, ids[1] = 12; });
  // The player refuses the swap. The cells are exchanged only after it has agreed, so 11 and 12
  // must stay where they are.
  player_.answer("switchPosition", engine::EncodableValue(false));
  core::launch(controller_->handleVideoSwap(0, 1), "swap");
  settle();
  EXPECT_EQ(state().textureIds.value()[0], 11);
  EXPECT_EQ(state().textureIds.value()[1], 12);
  player_.answer("switchPosition", engine::EncodableValue(true));
  player_.clear();
  // A page beyond the sixteen cells maps to no cell.
  state().currentLayoutMode.set(LayoutMode::grid4x4);
  // With sixteen cells to a page, cell 0 of page 1 would be position 16, while the positions end
  // at 15. The swap is dropped before the player is asked.
  state().currentPage.set(1);
  core::launch(controller_->handleVideoSwap(0, 1), "swap onto nothing");
  settle();
  EXPECT_TRUE(player_.callsOf("switchPosition").empty());
  // Back to a page where 0 and 1 are real cells, so the same request now goes through.
  state().currentLayoutMode.set(LayoutMode::grid2x2);
  state().currentPage.set(0);
  core::launch(controller_->handleVideoSwap(0, 1), "swap");
  settle();
  EXPECT_EQ(state().textureIds.value()[0], 12);
  EXPECT_EQ(state().textureIds.value()[1], 11);
}

TEST_F(CloudVideoPanelTest, PlayAndPauseReachTheDeviceThatOwnsTheCell) {
  auto a = device("A");
  auto entry = stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>("A");
  ASSERT_TRUE(entry && entry->device());
  // Pause calls address the device by this handle, and it is the first value in each expected
  // line.
  entry->device()->setClientPtr(801);
  sync().videoToDeviceMap.put(11, "A");
  sync().videoToDeviceMap.put(5, "A");  // a stale texture the device no longer shows
  // The device's own list decides which textures it shows. Texture 5 is missing from it, and the
  // -1 and 0 in it are placeholders that must not count as textures.
  sync().deviceIdToVideoMapCloudRplay.put("A", {-1, 0, 11});
  // Puts each setPause call into one line: handle, the second argument, pause or play, and the
  // last argument.
  const auto sent = [&] {
    std::vector<std::string> calls;
    for (const auto& call : player_.callsOf("setPause")) {
      const auto& list = std::get<engine::EncodableList>(call.arguments);
      calls.push_back(std::to_string(list[0].LongValue()) + "," + std::to_string(list[1].LongValue()) + "," +
                      (std::get<bool>(list[2]) ? "pause" : "play") + "," + std::to_string(list[3].LongValue()));
    }
    return calls;
  };
  // In turn an unknown texture, the stale one and both placeholders; none of them may reach the
  // player.
  for (int64_t texture : {int64_t{99}, int64_t{5}, int64_t{0}, int64_t{-1}})
    core::launch(controller_->handlePlayPause(texture, false), "cell play");
  settle();
  EXPECT_TRUE(sent().empty());
  // The flag is the wanted state: false pauses and true plays, while the player is sent the
  // opposite, a pause flag.
  core::launch(controller_->handlePlayPause(11, false), "cell pause");
  settle();
  core::launch(controller_->handlePlayPause(11, true), "cell play");
  settle();
  EXPECT_EQ(sent(), (std::vector<std::string>{"801,2,pause,-1", "801,2,play,-1"}));
}

TEST_F(CloudVideoPanelTest, TheTimelineTheLegendAndTheBar) {
  auto a = device("A");
  auto& view = panel();
  EXPECT_FALSE(view.timeline()->isVisible());  // no device: no timeline, no legend
  state().selectedDevices.add(a);
  state().deviceColorIndices.put("A", 0);
  state().timelineRecordings.put("A", {entryOf(36000, 36600)});
  settle();
  ASSERT_TRUE(view.timeline()->isVisible());
  auto* legend = view.timeline()->findChild<ReplayTimelineLegend*>();
  ASSERT_NE(legend, nullptr);
  ASSERT_EQ(legend->items().size(), 5u);
  // The tip names what a click would do, so a visible category offers to hide it.
  EXPECT_EQ(legend->items()[0]->toolTip(), shell::trKey("隐藏") + " " + shell::trKey("普通"));
  state().showTimeline.set(false);
  settle();
  EXPECT_FALSE(view.timeline()->isVisible());
  state().showTimeline.set(true);
  settle();

  // A tap hides the category; the new item fades to 42 % and says "显示".
  QTest::mouseClick(view.timeline()->findChild<ReplayTimelineLegend*>()->items()[2], Qt::LeftButton);
  settle();
  // Looked up again because the click replaces the legend's items; a pointer kept from before
  // could be dangling.
  legend = view.timeline()->findChild<ReplayTimelineLegend*>();
  ASSERT_NE(legend, nullptr);
  ReplayLegendItem* hidden = legend->items()[2];
  EXPECT_FALSE(hidden->categoryVisible());
  EXPECT_EQ(hidden->toolTip(), shell::trKey("显示") + " " + shell::trKey("侦测录像"));
  // Checked straight after the click, so the fade is still under way. It reaches exactly 0.42
  // within the 130 ms that follow.
  EXPECT_GT(hidden->itemOpacity(), 0.42);
  settle(milliseconds(130));
  EXPECT_DOUBLE_EQ(hidden->itemOpacity(), 0.42);
  // The item shows the state of the controller, so both must agree that the category is off.
  EXPECT_FALSE(controller_->isCloudReplayCategoryVisible(2));
  testsupport::grabWidgetPng(&view, QStringLiteral("cloud_video_panel_hidden_category"));

  auto* bar = view.bottomBar();
  ASSERT_NE(bar, nullptr);
  auto* switcher = bar->findChild<widgets::AppLayoutSwitcher*>();
  ASSERT_NE(switcher, nullptr);
  EXPECT_EQ(switcher->buttons().size(), 6u);
  auto* fullscreen = bar->findChild<QWidget*>(QStringLiteral("cloudFullscreen"));
  ASSERT_NE(fullscreen, nullptr);
  EXPECT_EQ(fullscreen->toolTip(), shell::trKey("全屏显示"));
  // The grid is the state's and outlives nothing but its page.
  EXPECT_EQ(view.grid(), state().videoLayoutManager);
}

TEST_F(CloudVideoPanelTest, TheLegendTheBarAndTheBannerFollowALanguageChange) {
  auto a = device("A");
  state().selectedDevices.add(a);
  auto& view = panel();
  settle();
  // The locale is shared by the whole process, so it is saved here and put back at the end;
  // otherwise later tests would run in English.
  const auto previous = shell::AppTranslationService::currentLocale();
  const auto turn = [&](const std::optional<shell::UiLocale>& locale) {
    shell::AppTranslationService::setCurrentLocale(locale);
    // Changing the locale does not by itself tell these widgets, so the event is sent to every
    // child and then to the panel.
    QEvent change(QEvent::LanguageChange);
    for (QWidget* widget : view.findChildren<QWidget*>()) QApplication::sendEvent(widget, &change);
    QApplication::sendEvent(&view, &change);
    settle();
  };
  turn(shell::UiLocale{"en", "", ""});
  // Fetched only after the change, in case the legend was rebuilt.
  auto* legend = view.timeline()->findChild<ReplayTimelineLegend*>();
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->items()[0]->toolTip(), shell::trKey("隐藏") + " " + shell::trKey("普通"));
  // The comparison with trKey would also pass if nothing had been translated. This one proves that
  // the text has left its source language.
  EXPECT_NE(legend->items()[0]->toolTip(), QStringLiteral("隐藏 普通"));
  auto* fullscreen = view.bottomBar()->findChild<QWidget*>(QStringLiteral("cloudFullscreen"));
  ASSERT_NE(fullscreen, nullptr);
  EXPECT_EQ(fullscreen->toolTip(), shell::trKey("全屏显示"));
  EXPECT_NE(fullscreen->toolTip(), QStringLiteral("全屏显示"));
  auto* busyText = view.busyLayer()->findChild<QLabel*>(QStringLiteral("cloudClickBusyText"));
  ASSERT_NE(busyText, nullptr);
  // The busy text has to follow as well, although its layer is not shown at this moment.
  EXPECT_NE(busyText->text(), QStringLiteral("正在切换文件，请稍候..."));
  turn(previous);
}

TEST_F(CloudVideoPanelTest, TheResumeBannerCountsThePausedDevicesAndPlayResumesThem) {
  auto a = device("A"), b = device("B");
  // Handles are numbered upwards from 700, so A becomes 701 and B 702 in the calls below.
  giveClientHandles({a, b}, 700);
  // A failed ASSERT inside a helper leaves only the helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  state().selectedDevices.add(a);
  state().selectedDevices.add(b);
  placeCells("A", {{0, 11}});
  placeCells("B", {{1, 21}});
  // Makes the controller reachable as the pause control under this key, so that code outside the
  // panel can pause its devices.
  core::Locator::global().putRef<widgets::IReplayPauseControl>(*controller_, "AppCloudPlayState");
  const auto pauses = [&] { return pausesSent(2); };

  auto& view = panel();
  sync().switchPlayMode(widgets::DesktopPlayMode::cloudPlayMode);
  // The devices must be playing before the tab is left, since only playing ones are paused later
  // and counted in the banner.
  for (int64_t texture : {11, 21}) sync().getVideoControlState(2, texture)->isPlaying.set(true);
  sync().switchPlayMode(widgets::DesktopPlayMode::livePlayMode);
  // The pause falls due ten seconds after leaving the tab: nothing has been sent at 9999 ms, and
  // both pauses are out at 10001 ms.
  settle(milliseconds(9999));
  EXPECT_TRUE(pauses().empty());
  settle(milliseconds(2));
  // Both are paused in the player, so no progress comes while the tab is behind.
  EXPECT_EQ(pauses(), (std::vector<std::string>{"701 pause", "702 pause"}));
  // Coming back only shows the banner; the replays stay paused until its play button is clicked.
  sync().switchPlayMode(widgets::DesktopPlayMode::cloudPlayMode);
  settle();
  ASSERT_TRUE(view.banner()->isVisible());
  EXPECT_EQ(view.banner()->textLabel()->text(),
            shell::trParams("检测到@count个设备因离开页面超时已自动暂停，是否恢复播放？", {{"count", "2"}}));
  testsupport::grabWidgetPng(&view, QStringLiteral("cloud_video_panel_resume_banner"));
  QTest::mouseClick(view.banner()->findChild<QToolButton*>(QStringLiteral("cloudAutoResumePlay")), Qt::LeftButton);
  settle();
  EXPECT_FALSE(view.banner()->isVisible());
  EXPECT_EQ(sync().getAutoPausedDeviceCount(widgets::DesktopPlayMode::cloudPlayMode), 0);
  // The lines are grouped by handle and not in order of time: both pauses went out before either
  // play.
  EXPECT_EQ(pauses(), (std::vector<std::string>{"701 pause", "701 play", "702 pause", "702 play"}));
  EXPECT_TRUE(sync().getVideoControlState(2, 11)->isPlaying.value());
}

TEST_F(CloudVideoPanelTest, TheClickOffsetReadsThePagesDownloadTheDeviceAndThePlayingFile) {
  auto a = device("A");
  const auto resolve = [&](RecordFileTimeline entry, int offset) {
    // The outer optional tells whether an answer has come, the inner one is the answer itself, and
    // that may well be no value.
    std::optional<std::optional<int>> answer;
    // The lambda captures nothing. It is a temporary, and captures would be gone once the
    // coroutine resumes, whereas parameters are kept in its frame. The controller and the answer
    // go in by reference, so they have to outlive the task, which the waiting loop below is for.
    core::launch([](AppCloudPlayLogic& c, std::shared_ptr<model::DeviceModel> d, RecordFileTimeline e, int o,
                    std::optional<std::optional<int>>& out) -> QCoro::Task<void> {
      auto resolving = c.resolveCloudTimelineClickOffset(d, e, o);
      out = co_await std::move(resolving);
    }(*controller_, a, entry, offset, answer), "offset");
    for (int i = 0; i < 20 && !answer; ++i) settle(milliseconds(10));
    EXPECT_TRUE(answer.has_value());
    // None of the expected values is -99, so a resolve that never answers also fails the caller's
    // comparison.
    return answer.value_or(std::optional<int>(-99));
  };
  // Nothing is loaded and the file is not playing, so the replay would start from the beginning.
  EXPECT_EQ(resolve(entryOf(0, 100), 80), 0);
  // The page downloads this file (another spelling of its name): 90 % loaded.
  state().currentDownloadFileName["A"] = "/cache/A/20260310/20260310100000_100";
  // 0.9 of 100 s admits offsets up to 90: 80 passes, and 95 falls back to 0.
  state().currentDownloadProgress["A"] = std::make_shared<core::Rx<double>>(0.9);
  EXPECT_EQ(resolve(entryOf(0, 100), 80), 80);
  EXPECT_EQ(resolve(entryOf(0, 100), 95), 0);
  // Now the same file is playing, so the same 95 gives no start at all instead of a jump back to
  // 0.
  controller_->runtime().markStarted("A", 0, "20260310100000_100.kq", "key");
  EXPECT_EQ(resolve(entryOf(0, 100), 95), std::nullopt);
  // A device that can seek in remote files is not bound by the loaded share, even in the playing
  // file.
  controller_->deviceLogic.state().supportTimeLine.put("A", true);
  EXPECT_EQ(resolve(entryOf(0, 100), 95), 95);
}

TEST_F(CloudVideoPanelTest, ACommandSelectsItsDeviceUnlessFourOthersAre) {
  std::vector<std::shared_ptr<model::DeviceModel>> devices;
  for (const char* id : {"A", "B", "C", "D", "E"}) devices.push_back(device(id));
  // No value means the device is selected and the command may go on; a result is returned only as
  // a refusal.
  EXPECT_EQ(controller_->_ensureCloudReplayDeviceSelected(devices[0]), std::nullopt);
  EXPECT_EQ(state().selectedDevices.size(), 1u);
  // Colour slots are handed out in the order of selection: A gets 0 and, further down, D gets 3.
  EXPECT_EQ(*state().deviceColorIndices.find("A"), 0);
  // find gives null when no query was counted, and that is read as 0 here.
  EXPECT_EQ(controller_->pendingRecordingQueryCounts.find("A") ? *controller_->pendingRecordingQueryCounts.find("A") : 0,
            1);  // its marks and day are being refreshed
  EXPECT_EQ(controller_->_ensureCloudReplayDeviceSelected(devices[0]), std::nullopt);  // already selected
  EXPECT_EQ(state().selectedDevices.size(), 1u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(controller_->_ensureCloudReplayDeviceSelected(devices[i]), std::nullopt);
  EXPECT_EQ(*state().deviceColorIndices.find("D"), 3);
  // The fifth device is refused with a result the command can pass on as it is: a code, a
  // translated text and the data naming the device.
  const auto refused = controller_->_ensureCloudReplayDeviceSelected(devices[4]);
  ASSERT_TRUE(refused.has_value());
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->code, "cloud_replay_selection_limit");
  EXPECT_EQ(refused->message,
            shell::trParams("云回放最多同时选择 @count 台设备，请先取消其它设备后重试。", {{"count", "4"}}).toStdString());
  EXPECT_EQ(refused->data, (nlohmann::ordered_json{{"deviceId", "E"}, {"deviceName", devices[4]->name.value()}}));
  // The refusal leaves the selection as it was and pushes no other device out.
  EXPECT_EQ(state().selectedDevices.size(), 4u);
}

}  // namespace cloud_video_panel_test
}  // namespace pages
