// The device-recording tab's video panel over the tab's controller, a fake native player,
// the device list and the video sync service on a FakeClock: where a click can start a
// recording, the record-type legend, the timeline's clicks and busy layer, and the
// resume banner after the tab was left.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "../app_cloud_play/cloud_play_test_world.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_click_offset.h"
#include "pages/app_loca_play/local_video_panel/local_video_panel.h"
#include "pages/common/replay_click_offset.h"
#include "pages/common/replay_legend.h"
#include "pages/common/replay_panel_overlays.h"
#include "player_binding/video_control_state.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using std::chrono::milliseconds;
using widgets::RecordFileTimeline;
// The fixture's clock starts at noon of this day, and the recordings' seconds are counted from its
// midnight. The file names used below start with the same date, 20261217.
const QDate kPanelDay(2026, 12, 17);

// Each row pairs the facts about a clicked file with the offset at which it may start. An empty
// result means the click is ignored, which differs from 0, a start from the beginning.
TEST(LocalClickOffsetTest, WhereARecordingCanStart) {
  using Facts = local_play::LocalClickOffsetFacts;
  const Facts listed{.listed = true, .span = 100};
  // Differs from listed only in that the clicked file is already playing. That turns an unloaded
  // offset from "start at 0" into "ignore the click", so the running playback isn't thrown back to
  // its beginning.
  const Facts playing{.listed = true, .span = 100, .playingThisFile = true};
  struct Row {
    const char* what;
    int offset;
    Facts facts;
    std::optional<int> start;
  };
  // With a span the limit is share times span: 0.5 of 100 reaches 50, so 50 starts there and 51 is
  // refused. Without a span no such limit can be computed, so 0.99 refuses offset 30 and 1.0 lets
  // it through. A file with its time line or a cached copy takes the offset as asked, even with no
  // share given.
  const std::vector<Row> rows{
      {"not in the day's list: as asked", 40, Facts{}, 40},
      {"not in the list, beyond any end: not clamped", 900, Facts{}, 900},
      {"with its time line", 70, Facts{.listed = true, .hasTimeLine = true, .playingThisFile = true}, 70},
      {"cached copy", 70, Facts{.listed = true, .cachedCopy = true, .playingThisFile = true}, 70},
      {"not loaded: from the start", 40, listed, 0},
      {"not loaded, the file plays: ignored", 40, playing, std::nullopt},
      {"below 1 s, the file plays: ignored", 0, playing, std::nullopt},
      {"below 1 s, another file plays: from the start", 0, listed, 0},
      {"inside the downloaded share", 50, Facts{.listed = true, .downloadingShare = 0.5, .span = 100, .playingThisFile = true}, 50},
      {"beyond the downloaded share", 51, Facts{.listed = true, .downloadingShare = 0.5, .span = 100, .playingThisFile = true}, std::nullopt},
      {"no span: only a whole download", 30, Facts{.listed = true, .downloadingShare = 0.99, .playingThisFile = true}, std::nullopt},
      {"no span, all downloaded", 30, Facts{.listed = true, .downloadingShare = 1.0, .playingThisFile = true}, 30},
      {"a share above 1 counts as 1", 100, Facts{.listed = true, .downloadingShare = 3.0, .span = 100}, 100},
  };
  for (const Row& row : rows) {
    // Names the row in a failure message, as the rows share one expectation.
    SCOPED_TRACE(row.what);
    EXPECT_EQ(local_play::resolveLocalClickOffset(row.offset, row.facts), row.start);
  }
  // The rule shared with the cloud tab.
  EXPECT_FALSE(loadedShareReachesOffset(100, 1.0, 0));
  // The limit isn't rounded up: 0.255 of 100 is 25.5, so 25 is reached and 26 is not. An offset of
  // 0 counts as unreached even at a full share, and a negative share reaches nothing.
  EXPECT_TRUE(loadedShareReachesOffset(100, 0.255, 25));
  EXPECT_FALSE(loadedShareReachesOffset(100, 0.255, 26));
  EXPECT_FALSE(loadedShareReachesOffset(100, -1.0, 1));
}

// Times are seconds from midnight, so 36000 is 10:00:00. The duration is derived from the two
// ends, which keeps the three values consistent.
RecordFileTimeline entryOf(const std::string& name, int start, int end, int type = 0) {
  RecordFileTimeline entry;
  entry.fileName = name;
  entry.startTime = start;
  entry.endTime = end;
  entry.duration = end - start;
  entry.fileType = type;
  return entry;
}

// Owns a controller and, once a test asks for it, a panel on the controller's state. Tests fill
// the state, launch clicks as coroutines and advance the clock with settle().
class LocalVideoPanelTest : public testworld::CloudPlayTestWorld {
 protected:
  // The fake player is started with the listed calls before the controller exists. The selected
  // date is set to midnight of the day that the clock shows.
  LocalVideoPanelTest() : CloudPlayTestWorld(QDateTime(kPanelDay, QTime(12, 0))) {
    startFakePlayer({"setPause", "setLayoutType", "setPageId", "updateDeviceInfo"});
    controller_ = std::make_unique<AppLocalPlayLogic>(&facade_);
    controller_->state().selectDateTime.set(QDateTime(kPanelDay, QTime(0, 0)));
    window_.resize(1200, 800);
    showWindow();
  }
  // The panel goes first, because it works on the controller's state. The controller is then
  // closed unless the test has closed it already, and the null check covers the test that also
  // destroys it.
  ~LocalVideoPanelTest() override {
    delete panel_;
    if (controller_ && !controller_->isClosed()) controller_->onClose();
    controller_.reset();
  }

  // Dereferences the controller, so it can't be used once a test has reset controller_.
  AppLocalPlayState& state() { return controller_->state(); }
  // The panel is obtained on demand, so a test can prepare the state first. Whoever deletes it
  // must also set panel_ to null, or the destructor would delete it a second time.
  LocalVideoPanel& panel() { return shownPanel(panel_); }
  // The pairs are cell and texture id on page 1. The texture id is also the key under which the
  // sync service keeps a video's control state.
  void placeCells(const std::string& id, const std::vector<std::pair<int, int>>& cells) {
    placeReplayCells(state().textureIds, 1, id, cells);
  }
  // The device's day: a card recording without time line per entry.
  void day(const std::string& id, const std::vector<RecordFileTimeline>& entries) {
    // The same entries are needed in two forms: file models with an absolute start time for the
    // day's list, and timeline entries in seconds from midnight.
    AppLocalPlayState::RecordFiles files;
    for (const auto& entry : entries)
      files.push_back(std::make_shared<model::RecordFileModel>(entry.fileName, entry.fileType,
                                                               QDateTime(kPanelDay, QTime(0, 0)).addSecs(entry.startTime),
                                                               1000, nlohmann::json::object()));
    state().recordings.put(id, files);
    // The full list and the shown list start out equal, which is the state with no record type
    // hidden. Hiding a type narrows what is shown, and showing all again needs the full list.
    state().allTimelineRecordings.put(id, entries);
    state().timelineRecordings.put(id, entries);
  }
  // Runs the controller's coroutine to its end and returns its answer. A run that doesn't finish
  // is reported as a failure and yields an empty result.
  std::optional<int> resolve(const std::shared_ptr<model::DeviceModel>& device, const std::string& name, int offset) {
    // The outer optional tells whether the coroutine has finished, the inner one is its answer.
    // With a single optional, "ignored" and "not finished yet" would look the same.
    std::optional<std::optional<int>> answer;
    // The lambda captures nothing and takes all it needs as parameters, which are kept in the
    // coroutine frame. Captures would live in the temporary lambda, which is gone after this
    // statement while the coroutine may still be suspended.
    core::launch(
        [](AppLocalPlayLogic* logic, std::shared_ptr<model::DeviceModel> device, std::string name, int offset,
           std::optional<std::optional<int>>* out) -> QCoro::Task<void> {
          auto resolving = logic->resolveRecordTimelineClickOffset(device, name, offset);
          *out = co_await std::move(resolving);
        }(controller_.get(), device, name, offset, &answer),
        "resolve");
    // Waits in real time, up to 5 s, while events are being processed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    return answer.value_or(std::nullopt);
  }
  // Takes a copy of the entry, so the timeline file handed to a click is independent of the one in
  // the state.
  static widgets::TimelineFile fileOf(RecordFileTimeline entry) {
    return std::make_shared<RecordFileTimeline>(std::move(entry));
  }
  // Reads the names from the timeline widget's own parameters rather than from the state, so it
  // shows what survived the type filter. A device without an entry, or with a null list, gives an
  // empty result.
  std::vector<std::string> shownNames(const std::string& id) {
    std::vector<std::string> names;
    const auto& files = panel().timeline()->parameters().deviceRecordFiles;
    if (const auto at = files.find(id); at != files.end() && at->second)
      for (const auto& file : *at->second) names.push_back(file->fileName);
    return names;
  }

  std::unique_ptr<AppLocalPlayLogic> controller_;
  // A plain pointer that the fixture deletes; null until a test first calls panel().
  LocalVideoPanel* panel_ = nullptr;
};

// The table's rules again, now with the facts gathered from the state. Each step changes one piece
// of state and the answer for the same click changes with it.
TEST_F(LocalVideoPanelTest, TheClickOffsetReadsTheListTheDownloadAndThePlayingFile) {
  auto camera = device("CAM");
  const std::string first = "20261217100000_100.mp4", second = "20261217101000_100.mp4";
  // Two recordings of 100 s each, 10:00:00 to 10:01:40 and 10:10:00 to 10:11:40, so an offset in
  // seconds equals a percentage of the file.
  day("CAM", {entryOf(first, 36000, 36100), entryOf(second, 36600, 36700)});
  EXPECT_EQ(resolve(camera, "20261217230000_100.mp4", 40), 40) << "not listed";
  EXPECT_EQ(resolve(camera, first, 40), 0) << "not loaded, nothing plays";
  // From here the first file counts as playing. The same click at 40 goes from "start at 0" to
  // "ignored", while the second file still starts at 0.
  state().currentPlayingFileName["CAM"] = first;
  EXPECT_EQ(resolve(camera, first, 40), std::nullopt) << "the playing file's unloaded part";
  EXPECT_EQ(resolve(camera, second, 40), 0) << "another file plays";
  state().currentDownloadFileName["CAM"] = first + ".kq";  // named as the cache messages name it
  // Half of 100 s is downloaded, so the limit is 50. The answer 50 also proves that the download
  // was matched to the file despite the suffix; unmatched, the click would be ignored like the one
  // at 40 above.
  state().currentDownloadProgress["CAM"] = std::make_shared<core::Rx<double>>(0.5);
  EXPECT_EQ(resolve(camera, first, 50), 50) << "inside the downloaded half";
  EXPECT_EQ(resolve(camera, first, 51), std::nullopt);
  // Without a device there is nothing to start, so the answer is empty instead of the offset that
  // an unlisted file would get.
  EXPECT_EQ(resolve(nullptr, first, 10), std::nullopt);
}

// A device with a stored colour index uses it, wrapped to the six colours; one without falls back
// to its row.
TEST_F(LocalVideoPanelTest, DeviceColoursComeFromTheSlotElseTheRow) {
  state().deviceColorIndices.put("A", 7);
  EXPECT_EQ(LocalVideoPanel::_getDeviceColor(state(), "A", 0).rgba(), 0xFF4CAF4Fu);  // 7 % 6 = 1
  EXPECT_EQ(LocalVideoPanel::_getDeviceColor(state(), "C", 2).rgba(), 0xFFFF9900u);
  // A row of -1 must still give a colour. In C++ -1 % 6 is -1, so a plain remainder would not be a
  // valid index.
  EXPECT_EQ(LocalVideoPanel::_getDeviceColor(state(), "C", -1).rgba(), 0xFF009687u);
}

// Clicks go to the real legend items, and the result is read from the timeline, which covers the
// path from the click through the filter to the drawn files.
TEST_F(LocalVideoPanelTest, TheLegendHidesATypeAndTheLastHiddenShowsAllAgain) {
  auto camera = device("CAM");
  auto& view = panel();
  EXPECT_FALSE(view.timeline()->isVisible()) << "no device: no timeline, no legend";
  EXPECT_EQ(view.bottomBar()->findChild<QWidget*>(QStringLiteral("localPageControl")) != nullptr, true);
  // The device is selected after the panel was built, so the timeline and its legend have to
  // appear through the state change alone.
  state().selectedDevices.add(camera);
  // Three recordings of 300 s with types 0, 1 and 7. The gap in the numbers separates an item's
  // position from its type: the third item stands for type 7.
  day("CAM", {entryOf("20261217100000_100.mp4", 36000, 36300, 0), entryOf("20261217110000_010.mp4", 39600, 39900, 1),
              entryOf("20261217120000_016.mp4", 43200, 43500, 7)});
  settle();
  ASSERT_TRUE(view.timeline()->isVisible());
  auto* legend = view.timeline()->findChild<ReplayTimelineLegend*>();
  ASSERT_NE(legend, nullptr);
  ASSERT_EQ(legend->items().size(), 3u) << "the types the day holds";
  EXPECT_EQ(legend->maxLegendWidth(), 560);
  EXPECT_EQ(legend->items()[2]->category(), 7);
  EXPECT_EQ(legend->items()[1]->toolTip(), shell::trKey("隐藏") + " " + shell::trKey("运动侦测"));

  QTest::mouseClick(legend->items()[1], Qt::LeftButton);
  settle();
  // The legend is looked up anew after a click, so the test doesn't depend on the same widget
  // surviving the update.
  legend = view.timeline()->findChild<ReplayTimelineLegend*>();
  ASSERT_NE(legend, nullptr);
  ReplayLegendItem* hidden = legend->items()[1];
  EXPECT_FALSE(hidden->categoryVisible());
  EXPECT_EQ(hidden->toolTip(), shell::trKey("显示") + " " + shell::trKey("运动侦测"));
  // The opacity is checked after a further 130 ms on the clock, by which time the item must have
  // reached its dimmed value.
  settle(milliseconds(130));
  EXPECT_DOUBLE_EQ(hidden->itemOpacity(), 0.42);
  // Type 1 is filtered out, so the 11:00 recording is missing and the other two keep their order.
  EXPECT_EQ(shownNames("CAM"), (std::vector<std::string>{"20261217100000_100.mp4", "20261217120000_016.mp4"}));
  testsupport::grabWidgetPng(&view, QStringLiteral("local_video_panel_hidden_type"));

  // Hiding the other two as well leaves nothing hidden.
  QTest::mouseClick(view.timeline()->findChild<ReplayTimelineLegend*>()->items()[0], Qt::LeftButton);
  settle();
  EXPECT_EQ(shownNames("CAM"), (std::vector<std::string>{"20261217120000_016.mp4"}));
  // Type 7 is the last one shown. Hiding it would leave an empty timeline, so this click brings
  // back all three instead.
  QTest::mouseClick(view.timeline()->findChild<ReplayTimelineLegend*>()->items()[2], Qt::LeftButton);
  settle();
  EXPECT_EQ(shownNames("CAM").size(), 3u);
  // The items must agree with the files: none may stay dimmed once all types are shown.
  for (auto* item : view.timeline()->findChild<ReplayTimelineLegend*>()->items()) EXPECT_TRUE(item->categoryVisible());
}

// Two reasons for a click to do nothing: the offset can't be played yet, or another click is still
// being handled.
TEST_F(LocalVideoPanelTest, AnUnloadedRangeOfThePlayingFileAndASecondClickStartNothing) {
  auto camera = device("CAM");
  state().selectedDevices.add(camera);
  const auto entry = entryOf("20261217100000_100.mp4", 36000, 36300);
  day("CAM", {entry});
  state().currentPlayingFileName["CAM"] = entry.fileName;
  // The position before the click, 10 s into the file. A click that starts nothing must leave it
  // as it is.
  state().devicePlayProgress.put("CAM", 36010);
  auto& view = panel();
  // Forgets the calls made while the panel was being built, so the empty list at the end speaks
  // for the clicks alone.
  player_.clear();
  // Second 36100 is offset 100 of the file. The file is playing and no download is recorded, so
  // the offset resolves to nothing.
  core::launch(view.onFileClick(camera, fileOf(entry), 36100), "click");
  // The launched coroutine runs up to its first suspension at once, so the busy flag is already
  // set here and the next click meets it.
  EXPECT_TRUE(view._clickBusy.value());
  core::launch(view.onFileClick(camera, fileOf(entry), 36200), "second click");
  // Advances in steps of 10 ms, at most 20 of them, so a click that never ends fails the test
  // instead of hanging it.
  for (int i = 0; i < 20 && view._clickBusy.value(); ++i) settle(milliseconds(10));
  EXPECT_FALSE(view._clickBusy.value());
  EXPECT_EQ(*state().devicePlayProgress.find("CAM"), 36010);
  EXPECT_TRUE(player_.calls().empty());
}

// The click gets past the offset check, since no file is playing, and then fails at the start
// itself.
TEST_F(LocalVideoPanelTest, AFailedStartPutsThePositionBackAndSaysSo) {
  auto camera = device("CAM");  // no session: the start cannot reach the player
  state().selectedDevices.add(camera);
  const auto entry = entryOf("20261217100000_100.mp4", 36000, 36300);
  day("CAM", {entry});
  auto& view = panel();
  core::launch(view.onFileClick(camera, fileOf(entry), 36030), "click");
  EXPECT_TRUE(view.busyLayer()->busy());
  // While the click runs the layer must take the mouse, which keeps further clicks from the
  // widgets below. Afterwards it must let the mouse through again, or the panel would stay
  // blocked.
  EXPECT_FALSE(view.busyLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
  for (int i = 0; i < 50 && view._clickBusy.value(); ++i) settle(milliseconds(10));
  EXPECT_FALSE(view._clickBusy.value());
  // Undoing the click means removing the entry, not writing 0: a stored 0 would be a position at
  // midnight.
  EXPECT_EQ(state().devicePlayProgress.find("CAM"), nullptr) << "no position before: none after";
  EXPECT_TRUE(core::Snack::isShowing());
  EXPECT_TRUE(view.busyLayer()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// The click is a coroutine that can still be suspended when the controller goes. On resuming it
// has to notice this, end quietly and clear its busy flag.
TEST_F(LocalVideoPanelTest, AClickStopsWhenThePageClosesItsController) {
  auto camera = device("CAM");
  state().selectedDevices.add(camera);
  const auto entry = entryOf("20261217100000_100.mp4", 36000, 36300);
  day("CAM", {entry});
  auto& view = panel();
  core::launch(view.onFileClick(camera, fileOf(entry), 36030), "click");
  // The click must be suspended at this point; had it already ended, closing the controller would
  // prove nothing.
  ASSERT_TRUE(view._clickBusy.value());
  // As the page's disposal does it: the controller closes and goes.
  controller_->onClose();
  controller_.reset();
  // Checked through the panel only, because the state went with the controller.
  for (int i = 0; i < 20 && view._clickBusy.value(); ++i) settle(milliseconds(10));
  EXPECT_FALSE(view._clickBusy.value());
  EXPECT_TRUE(player_.callsOf("updateDeviceInfo").empty());
  EXPECT_FALSE(core::Snack::isShowing()) << "nothing of the click ran after the close";
  // The panel outlives its controller quietly.
  view.flush();
  // Both calls would normally lead to the controller or its state, so with neither left they have
  // to do nothing.
  view.onDeviceHover(camera, true, 0);
}

TEST_F(LocalVideoPanelTest, TheGridIsTheStatesAndTheBarOffersTheReplayLayouts) {
  auto& view = panel();
  EXPECT_EQ(view.grid(), state().videoLayoutManager);
  auto* fullscreen = view.bottomBar()->findChild<QWidget*>(QStringLiteral("localFullscreen"));
  ASSERT_NE(fullscreen, nullptr);
  EXPECT_EQ(fullscreen->toolTip(), shell::trKey("全屏显示"));
  // The busy layer covers the whole panel while a click switches files.
  view._clickBusy.set(true);
  // Gives the layer 160 ms on the clock, after which it must be fully shown.
  settle(milliseconds(160));
  EXPECT_EQ(view.busyLayer()->geometry(), view.rect());
  EXPECT_DOUBLE_EQ(view.busyLayer()->shownAmount(), 1.0);
  testsupport::grabWidgetPng(&view, QStringLiteral("local_video_panel_busy_layer"));
  view._clickBusy.set(false);
  delete panel_;
  // Cleared by hand so that panel() provides a new panel and the destructor doesn't delete the old
  // one again.
  panel_ = nullptr;
  EXPECT_EQ(state().videoLayoutManager, nullptr) << "the state forgets the grid with its page";
  EXPECT_EQ(panel().grid(), state().videoLayoutManager);
}

// Plays the whole round: videos play, the tab is left, the time limit passes, the tab comes back,
// and the banner's button resumes what was paused.
TEST_F(LocalVideoPanelTest, TheResumeBannerCountsThePausedDevicesAndPlayResumesThem) {
  auto a = device("A"), b = device("B");
  giveClientHandles({a, b}, 700);
  // A fatal assertion inside the helper leaves only the helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  state().selectedDevices.add(a);
  state().selectedDevices.add(b);
  // Texture 11 belongs to device A and 21 to device B. The pauses sent for them show up under
  // handles 701 and 702, as the handles were given from 700 on.
  placeCells("A", {{0, 11}});
  placeCells("B", {{1, 21}});
  // A function rather than a value, so each use reads the calls sent so far.
  const auto pauses = [&] { return pausesSent(1); };

  auto& view = panel();
  sync().switchPlayMode(widgets::DesktopPlayMode::recordPlayMode);
  // Marks both videos as playing, because a video that isn't playing has nothing to pause or to
  // resume.
  for (int64_t texture : {11, 21}) sync().getVideoControlState(1, texture)->isPlaying.set(true);
  // Switching to live mode is what leaving the tab amounts to here, and it starts the countdown.
  sync().switchPlayMode(widgets::DesktopPlayMode::livePlayMode);
  // Brackets the limit of 10 s: nothing is sent at 9999 ms, and both pauses are out at 10001 ms.
  settle(milliseconds(9999));
  EXPECT_TRUE(pauses().empty());
  settle(milliseconds(2));
  settle();
  // Both are paused in the player, so no progress comes while the tab is behind.
  EXPECT_EQ(pauses(), (std::vector<std::string>{"701 pause", "702 pause"}));
  EXPECT_FALSE(view.banner()->isVisible()) << "not while the tab is behind";
  sync().switchPlayMode(widgets::DesktopPlayMode::recordPlayMode);
  settle();
  ASSERT_TRUE(view.banner()->isVisible());
  EXPECT_EQ(view.banner()->textLabel()->text(),
            shell::trParams("检测到@count个设备因离开页面超时已自动暂停，是否恢复播放？", {{"count", "2"}}));
  testsupport::grabWidgetPng(&view, QStringLiteral("local_video_panel_resume_banner"));
  QTest::mouseClick(view.banner()->findChild<QToolButton*>(QStringLiteral("localAutoResumePlay")), Qt::LeftButton);
  settle();
  settle();
  EXPECT_FALSE(view.banner()->isVisible());
  EXPECT_EQ(sync().getAutoPausedDeviceCount(widgets::DesktopPlayMode::recordPlayMode), 0);
  // The list is grouped by handle, not by time: both pauses were sent before either play.
  EXPECT_EQ(pauses(), (std::vector<std::string>{"701 pause", "701 play", "702 pause", "702 play"}));
  // Besides the player, the shared control state must be playing again, since the controls read
  // it.
  EXPECT_TRUE(sync().getVideoControlState(1, 11)->isPlaying.value());
}

}  // namespace
}  // namespace pages
