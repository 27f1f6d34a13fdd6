// The cloud tab's device list: selection and its refusals, colour slots, the day maps,
// the file panel's timings and the periodic mark loop, on a FakeClock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/coro.h"
#include "core/day_text.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "core/secret_protector.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "model/interface/i_small_providers.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "cloud_play_test_world.h"
#include "pages/app_cloud_play/app_cloud_play_config.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/app_cloud_play_page.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_date_header.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_row.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_row_rules.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_file_list_slide_panel.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_enums.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include "pages/app_cloud_play/cloud_record_status.h"
#include "pages/app_cloud_play/cloud_timeline_entries.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "pages/page_registration.h"
#include "pages_test_support.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "shell/startup/app_pages.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"
#include "widget_grab.h"

namespace pages {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
// The one day the tests are built round: the clock starts at its noon and make() selects it. Two
// spellings of a day occur below. The state maps use keys without leading zeros ("2026-3-10"),
// while the header and the panel title show "2026-03-10", so a lookup with the padded form finds
// nothing.
const QDate kCloudListDay(2026, 3, 10);

// The day index: answers nothing, holds every answer until `release` (on the clock), or
// is a cloud that gave no answer.
class HeldCloudVideoProvider final : public model::ICloudVideoProvider {
  using TextList = model::TextList;

 public:
  // The day is noted before any waiting, so a test can count a request that is still held. The
  // answer is an engaged optional with no groups: a load that succeeds and finds an empty day,
  // which is different from the thrown CloudUnanswered.
  QCoro::Task<std::optional<Groups>> requestCloudVideoOneDay(std::string, QDateTime day) override {
    dayAsks.push_back(day.date());
    while (hold) co_await core::sleepFor(milliseconds(100));
    // Looked at after the hold has ended, so a request that is still held fails too if the flag is
    // set before its release.
    if (unanswered) throw model::CloudUnanswered("no answer");
    co_return Groups{};
  }
  // Ends without touching either date list. The days a test sees in the calendar are therefore
  // those it put into the device logic's state itself.
  QCoro::Task<void> requestCloudVideoSummaryExist(std::string, std::shared_ptr<model::DateList>,
                                                  std::shared_ptr<model::DateList>) override {
    co_return;
  }
  QCoro::Task<std::optional<TextList>> requestCloudVideoGroupVideoUrls(std::shared_ptr<model::CloudVideoGroupModel>) override {
    co_return std::nullopt;
  }
  QCoro::Task<Groups> requestCloudAovVideoOneDay(std::string, QDateTime, int, bool) override { co_return Groups{}; }
  QCoro::Task<void> requestCloudAovVideoSummaryExist(std::string, std::shared_ptr<model::DateList>,
                                                     std::shared_ptr<model::DateList>, bool) override {
    co_return;
  }
  QCoro::Task<TextList> requestCloudAovVideoGroupVideoUrls(std::shared_ptr<model::CloudVideoGroupModel>,
                                                           std::optional<Groups>) override {
    co_return TextList{};
  }
  // Polled every 100 ms of clock time, so clearing it does not finish a held request at once. The
  // clock has to move up to another 100 ms before the answer comes.
  bool hold = false;
  bool unanswered = false;
  // One entry for each day request, in the order asked, including those still held. Tests use its
  // size to tell a new load from a kept one.
  std::vector<QDate> dayAsks;
};

// Sets up the controller's surroundings: the day provider in the locator, canned player answers
// and a shown window for the snack. A test calls make() to get a controller, moves the clock with
// settle(), and reads the results from the controller's state.
class CloudDeviceListLogicTest : public testworld::CloudPlayTestWorld {
 protected:
  CloudDeviceListLogicTest() : CloudPlayTestWorld(QDateTime(kCloudListDay, QTime(12, 0))) {
    // Registered before any test can call make(), so a controller finds this provider from the
    // start. provider_ has its initializer at the member and is ready when the constructor body
    // runs.
    core::Locator::global().put<model::ICloudVideoProvider>(provider_);
    for (const char* method : {"updateDeviceInfo", "quitCloudReplay", "setPause"})
      player_.answer(method, engine::EncodableValue(true));
    showWindow();
  }
  // The controller is closed before it is freed, because onClose is what ends its loop and delays.
  // It may be null here, when a test made none or has already reset it. A test that called onClose
  // without the reset gets a second call here, so onClose has to bear being called twice.
  ~CloudDeviceListLogicTest() override {
    core::Snack::hide();
    if (controller_) controller_->onClose();
    controller_.reset();
  }

  // The returned reference lasts until controller_ is reset or make() is called again. In an
  // assignment the new controller is built before the old one is freed, so a test that wants the
  // old one gone first resets controller_ itself.
  AppCloudPlayLogic& make() {
    controller_ = std::make_unique<AppCloudPlayLogic>(&facade_);
    controller_->state().selectDate.set(QDateTime(kCloudListDay, QTime(12, 0)));
    return *controller_;
  }
  // Keeps the order of selection, so the expectations below also check that a device selected
  // again goes to the end.
  std::vector<std::string> selectedIds() const {
    std::vector<std::string> ids;
    for (const auto& device : controller_->state().selectedDevices.value()) ids.push_back(device->id);
    return ids;
  }
  // The text of the snack message shown now ("" when none), which it then takes away.
  QString takeSnack() {
    QString text;
    // Searches below window_, by object name. If several labels match, the text of the last one
    // found is returned.
    if (core::Snack::isShowing())
      for (auto* label : window_.findChildren<QLabel*>(QStringLiteral("overlayText"))) text = label->text();
    core::Snack::hide();
    return text;
  }
  static QDateTime midnight(int dayOfMonth) { return QDateTime(QDate(2026, 3, dayOfMonth), QTime(0, 0)); }
  // A day without an entry and a day with an empty list both read as empty here. Where the entry
  // itself has to be gone, the tests ask contains() or compare the whole map.
  static std::vector<std::string> idsOf(const core::RxMap<std::string, std::vector<std::string>>& map,
                                        const std::string& key) {
    const auto* ids = map.find(key);
    return ids ? *ids : std::vector<std::string>{};
  }
  std::shared_ptr<HeldCloudVideoProvider> provider_ = std::make_shared<HeldCloudVideoProvider>();
  std::unique_ptr<AppCloudPlayLogic> controller_;
};

// Refusals come first and must leave nothing behind, then the colour slots are followed through a
// deselection. A, B and C take slots 0, 1 and 2; B leaves and frees 1; D takes 1; B returns as the
// fourth device and gets 3, not its old slot.
TEST_F(CloudDeviceListLogicTest, SelectionRefusalsAndColourSlots) {
  auto& controller = make();
  // B and C carry status 3 and 4, so selecting them also shows that these statuses are accepted.
  auto a = device("A"), b = device("B", 3), c = device("C", 4), d = device("D"), e = device("E");
  auto nvr = device("N", 2, "NVR");
  auto nothing = device("Z", 1);
  auto unknown = device("U", std::nullopt);

  // Status 2 would let a device of another type be selected, so it is the type that refuses this
  // one.
  controller.toggleDeviceSelection(nvr);
  EXPECT_EQ(takeSnack(), shell::trKey("NVR类型设备不支持云存播放器"));
  // Status 1 (or none) without an unverified message day: ignored without a word.
  controller.toggleDeviceSelection(nothing);
  controller.toggleDeviceSelection(unknown);
  EXPECT_EQ(takeSnack(), QString());
  EXPECT_TRUE(selectedIds().empty());
  // Status 1 with a message summary day not yet checked can be selected; once the day is
  // checked, it cannot.
  auto messages = device("M", 1), checked = device("K", 1);
  auto& messageDays = controller.deviceLogic.state().messageDateSourceCloud;
  messageDays.put("M", {midnight(6)});
  messageDays.put("K", {midnight(6)});
  // K and M differ in this entry alone, so it decides between them: K's toggle is ignored and M's
  // is accepted. The key is written without leading zeros, like the other day keys.
  controller.state().cloudDateValidationResults["K"]["2026-3-6"] = false;
  controller.toggleDeviceSelection(checked);
  controller.toggleDeviceSelection(messages);
  EXPECT_EQ(selectedIds(), std::vector<std::string>{"M"});
  controller.toggleDeviceSelection(messages);
  EXPECT_TRUE(selectedIds().empty());

  for (const auto& device : {a, b, c}) controller.toggleDeviceSelection(device);
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"A", "B", "C"}));
  // The whole map is compared, so it also shows that the refused devices took no slot and that M
  // gave slot 0 back when it was deselected.
  EXPECT_EQ(controller.state().deviceColorIndices.value(), (std::map<std::string, int>{{"A", 0}, {"B", 1}, {"C", 2}}));
  controller.toggleDeviceSelection(b);
  controller.toggleDeviceSelection(d);
  // A slot number taken from the count of selected devices would fail here: with A and C left the
  // count is 2, which is C's slot. The freed slot 1 has to be found and used again.
  EXPECT_EQ(*controller.state().deviceColorIndices.find("D"), 1);
  EXPECT_FALSE(controller.state().deviceColorIndices.contains("B"));

  controller.toggleDeviceSelection(b);  // the fourth
  controller.toggleDeviceSelection(e);
  EXPECT_EQ(takeSnack(), QStringLiteral("最多只能选择 4 台设备"));
  // E was turned away at the limit of four and changed nothing. B stands last because it was
  // selected again after D.
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"A", "C", "D", "B"}));
  EXPECT_EQ(*controller.state().deviceColorIndices.find("B"), 3);
}

// Deselection takes the device off every day its cloud and cached days name and leaves
// the other devices' marks; days left empty go.
TEST_F(CloudDeviceListLogicTest, DeselectionTakesTheDeviceOffTheCalendar) {
  auto& controller = make();
  auto a = device("A"), b = device("B");
  controller.toggleDeviceSelection(a);
  controller.toggleDeviceSelection(b);
  auto& devices = controller.deviceLogic.state();
  devices.existDateSourceCloud.put("A", {midnight(1), midnight(2)});
  devices.existDateSourceCloud.put("B", {midnight(2)});
  // The cached days are kept as text such as "20260303", while the calendar's key for the same day
  // is "2026-3-3". The deselection has to get from one form to the other, or the local mark
  // checked below would stay.
  devices.listCloudDatesLocal["A"] = {"20260303"};
  auto& state = controller.state();
  // The list handed over is the device's full set of days for that map and not an addition to it,
  // which is why a second call with other days can also remove marks.
  controller._syncDeviceDateMap(state.dateToDeviceMap, *a, {midnight(1), midnight(2)});
  controller._syncDeviceDateMap(state.dateToDeviceMap, *b, {midnight(2)});
  controller._syncDeviceDateMap(state.dateToDeviceMapLocal, *a, {midnight(3)});
  EXPECT_EQ(idsOf(state.dateToDeviceMap, "2026-3-2"), (std::vector<std::string>{"A", "B"}));
  // A rewrite moves the device's days: 1 goes, 4 comes.
  controller._syncDeviceDateMap(state.dateToDeviceMap, *a, {midnight(2), midnight(4)});
  // Before the rewrite the map was {1: A, 2: A and B}. Day 1 had A alone, so its entry goes
  // altogether instead of staying with an empty list.
  EXPECT_FALSE(state.dateToDeviceMap.contains("2026-3-1"));
  EXPECT_EQ(idsOf(state.dateToDeviceMap, "2026-3-4"), (std::vector<std::string>{"A"}));
  // Deselection goes by the days named in this list, so it has to agree with the marks just
  // rewritten. With the old list of days 1 and 2 nothing would name day 4, and A's mark there
  // would be left over.
  devices.existDateSourceCloud.put("A", {midnight(2), midnight(4)});

  controller.toggleDeviceSelection(a);
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(state.dateToDeviceMap.value(), (std::map<std::string, std::vector<std::string>>{{"2026-3-2", {"B"}}}));
  EXPECT_TRUE(state.dateToDeviceMapLocal.value().empty());
  EXPECT_FALSE(state.deviceColorIndices.contains("A"));
  // A device that is not selected gets no marks.
  controller._syncDeviceDateMap(state.dateToDeviceMap, *a, {midnight(5)});
  // This refusal matters for a sync that arrives after its device was deselected: without it the
  // calendar would show days for a device no longer in the selection.
  EXPECT_FALSE(state.dateToDeviceMap.contains("2026-3-5"));
}

// A deselection during the summary walk stops it before the next day, unvalidated.
TEST_F(CloudDeviceListLogicTest, ADeselectionDuringTheWalkStopsIt) {
  auto& controller = make();
  auto a = device("A");
  auto& state = controller.state();
  // Added directly and not toggled, because a toggle also loads the selected day. That request
  // would stand in dayAsks beside those of the walk.
  state.selectedDevices.add(a);
  // Given newest first on purpose: the walk has to sort the days itself to begin with 1 March.
  controller.deviceLogic.state().existDateSourceCloud.put("A", {midnight(2), midnight(1)});
  // Set before the launch, so that the walk stops inside its first request and the deselection
  // falls between two days.
  provider_->hold = true;
  core::launch(controller._validateCloudSummaryDates(a), "test walk");
  settle();
  EXPECT_TRUE(state.cloudSummaryValidatingDevices.count("A"));
  EXPECT_EQ(provider_->dayAsks, std::vector<QDate>{QDate(2026, 3, 1)});  // the oldest first
  controller.toggleDeviceSelection(a);
  provider_->hold = false;
  // One 100 ms step lets the held request see its release and end. The walk then has day 1's
  // answer in hand and must notice the deselection before it asks for day 2, so the count stays at
  // one.
  settle(milliseconds(100));
  EXPECT_EQ(provider_->dayAsks.size(), 1u);
  // Both marks have to be absent. A leftover "validating" would claim a walk that has ended, and
  // "validated" would claim days that were not looked at.
  EXPECT_FALSE(state.cloudSummaryValidatingDevices.count("A"));
  EXPECT_FALSE(state.cloudSummaryValidatedDevices.count("A"));
}

// The picker starts floating, so choosing a day closes it. toggleCalendarFloating pins it, and
// then a choice leaves it open. closeDatePicker closes it in either mode.
TEST_F(CloudDeviceListLogicTest, TheDaySearchAndDatePicker) {
  auto& controller = make();
  controller.toggleDatePicker();
  controller.selectSingleDate(midnight(4));
  EXPECT_EQ(controller.state().selectDate.value().date(), QDate(2026, 3, 4));
  EXPECT_FALSE(controller.showDatePicker.value());  // a floating picker closes
  controller.toggleCalendarFloating();
  controller.toggleDatePicker();
  controller.selectSingleDate(midnight(5));
  EXPECT_TRUE(controller.showDatePicker.value());  // a pinned one stays
  controller.closeDatePicker();
  EXPECT_FALSE(controller.showDatePicker.value());

  // The keyword is stored under the play mode that is active at the time, so the mode has to be
  // set before the search is typed. The lookups below read the entry of the cloud mode.
  sync().activePlayMode.set(widgets::DesktopPlayMode::cloudPlayMode);  // the tab in front
  controller.updateSearchKeyword(QStringLiteral("door"));
  const auto& keywords = controller.deviceLogic.state().searchKeyword;
  EXPECT_EQ(*keywords.find(widgets::DesktopPlayMode::cloudPlayMode), "door");
  controller.clearSearchKeyword();
  EXPECT_EQ(controller.searchQuery.value(), QString());
  // Clearing writes an empty keyword and keeps the mode's entry, so the find() here does not
  // return null.
  EXPECT_EQ(*keywords.find(widgets::DesktopPlayMode::cloudPlayMode), "");
}

// One loop per process: passes 8 s then 9 s apart; none once the controller is gone,
// and the next controller starts it again and is the one served.
TEST_F(CloudDeviceListLogicTest, ThePeriodicPassesAndTheirEnd) {
  auto& controller = make();
  // Building the controller is enough to start the loop; no device or page is needed yet.
  EXPECT_TRUE(CloudDeviceListLogic::periodicRefreshRunning());
  auto a = device("A");
  a->connectState.set(model::DeviceConnectState::connected);
  controller.deviceLogic.state().devices.assign({a});
  controller.state().selectedDevices.add(a);
  auto& days = controller.deviceLogic.state().existDateSourceCloud;
  days.put("A", {midnight(1)});
  // Checks controller_ first, so it can also be asked after the controller was freed, and then
  // says false.
  const auto marked = [&](int day) {
    return controller_ && !idsOf(controller_->state().dateToDeviceMap, "2026-3-" + std::to_string(day)).empty();
  };
  // The limits are tested to the millisecond: nothing at 7999 ms, the first pass at 8000 ms. From
  // then on the interval is 9 s, which puts the second pass at 17000 ms.
  settle(milliseconds(7999));
  EXPECT_FALSE(marked(1));
  settle(milliseconds(1));
  EXPECT_TRUE(marked(1));
  EXPECT_EQ(controller.refreshInterval, 9);
  days.put("A", {midnight(2)});
  settle(milliseconds(8999));
  EXPECT_FALSE(marked(2));
  settle(milliseconds(1));
  EXPECT_TRUE(marked(2));
  // A pass rewrites the device's marks from the current day list, so day 1 disappears when the
  // list holds only day 2.
  EXPECT_FALSE(marked(1));
  EXPECT_TRUE(provider_->dayAsks.empty());  // a pass asks the cloud nothing

  controller.onClose();
  controller_.reset();
  EXPECT_FALSE(CloudDeviceListLogic::periodicRefreshRunning());
  // Sixty seconds would hold six passes at 9 s apart. A loop that still had the old controller
  // would run into freed memory here.
  settle(seconds(60));  // no pass reaches the freed controller

  auto& next = make();
  EXPECT_TRUE(CloudDeviceListLogic::periodicRefreshRunning());
  next.deviceLogic.state().devices.assign({a});
  next.state().selectedDevices.add(a);
  // `days` was taken through the first controller but belongs to the device logic's state, which
  // lives on after that controller and serves the next one too.
  days.put("A", {midnight(3)});
  // The new loop begins with 8 s again; the 9 s that the old controller had reached is not carried
  // over.
  settle(seconds(8));
  EXPECT_TRUE(marked(3));
}

// The panel slides in after the next frame, closes 260 ms after the close (an open
// meanwhile is ignored), loads a device's day once within 300 s, and fails after 25 s.
TEST_F(CloudDeviceListLogicTest, TheFilePanelsTimings) {
  auto& controller = make();
  auto a = device("A");
  controller.state().selectedDevices.add(a);

  // An NVR is refused before the panel's state is touched, so the panel does not flash up behind
  // the message.
  core::launch(controller.openFileListPanel(device("N", 2, "NVR"), 400), "test open");
  EXPECT_EQ(takeSnack(), shell::trKey("NVR类型设备不支持云存播放器"));
  EXPECT_FALSE(controller.showFileListPanel.value());

  core::launch(controller.openFileListPanel(a, 400), "test open");
  // True already before settle(): the open runs up to its first wait as part of the launch. The
  // panel is then shown but still 400 to the right, and it moves to 0 once the clock and events
  // run.
  EXPECT_TRUE(controller.showFileListPanel.value());
  EXPECT_EQ(controller.panelRight.value(), 400);
  settle();
  EXPECT_EQ(controller.panelRight.value(), 0);
  EXPECT_EQ(provider_->dayAsks.size(), 1u);
  EXPECT_FALSE(controller.panelLoading.value());
  const auto firstLoad = controller.panelLastLoadedAt.value();
  ASSERT_TRUE(firstLoad);

  // Spends part of the 300 s window. The reopening below comes about 100 s after the load, so the
  // kept list must still be used.
  settle(seconds(100));
  controller.closeFileListPanel(400);
  EXPECT_TRUE(controller.panelClosing.value());
  EXPECT_EQ(controller.panelRight.value(), 400);
  // Were this open accepted, the panel would still be there after the close's delay. It has to be
  // gone at 260 ms, with its device cleared.
  core::launch(controller.openFileListPanel(a, 400), "test open while closing");
  settle(milliseconds(259));
  EXPECT_TRUE(controller.showFileListPanel.value());
  settle(milliseconds(1));
  EXPECT_FALSE(controller.showFileListPanel.value());
  EXPECT_EQ(controller.panelDevice.value(), nullptr);
  EXPECT_FALSE(controller.panelClosing.value());

  // Within 300 s of the load: no second load; the retry always loads.
  core::launch(controller.openFileListPanel(a, 400), "test reopen");
  settle();
  EXPECT_EQ(provider_->dayAsks.size(), 1u);
  EXPECT_EQ(controller.panelLastLoadedAt.value(), firstLoad);
  core::launch(controller.retryPanelRecordings(), "test retry");
  settle();
  // The retry passes over the 300 s window and asks again although the list is still fresh.
  EXPECT_EQ(provider_->dayAsks.size(), 2u);
  EXPECT_EQ(takeSnack(), shell::trKey("文件列表已刷新"));

  // A load that does not end within 25 s leaves the error.
  provider_->hold = true;
  core::launch(controller.retryPanelRecordings(), "test held retry");
  // At 24 s the load is still running; one second later the limit ends the panel's wait, though
  // the provider's request itself is still held.
  settle(seconds(24));
  EXPECT_TRUE(controller.panelLoading.value());
  settle(seconds(1));
  EXPECT_FALSE(controller.panelLoading.value());
  EXPECT_EQ(controller.panelErrorMessage.value(), shell::trKey("文件列表加载失败，请稍后重试"));
  EXPECT_EQ(takeSnack(), shell::trKey("文件列表加载失败，请稍后重试"));
  provider_->hold = false;
  // Gives the held request time to end before `unanswered` is set. It would otherwise read that
  // flag after its release and throw as well.
  settle(seconds(1));

  // A cloud that gave no answer fails the load at once: the error, never "refreshed".
  provider_->unanswered = true;
  core::launch(controller.retryPanelRecordings(), "test unanswered retry");
  // No 25 s pass here: the thrown CloudUnanswered has to reach the panel directly. The text is the
  // same as after the time limit.
  settle();
  EXPECT_FALSE(controller.panelLoading.value());
  EXPECT_EQ(controller.panelErrorMessage.value(), shell::trKey("文件列表加载失败，请稍后重试"));
  EXPECT_EQ(takeSnack(), shell::trKey("文件列表加载失败，请稍后重试"));
}

// A close cancels the panel's delays: nothing runs on the freed controller.
TEST_F(CloudDeviceListLogicTest, ACloseCancelsThePanelsDelays) {
  auto& controller = make();
  auto a = device("A");
  core::launch(controller.openFileListPanel(a, 400), "test open");
  // Closing straight after the launch leaves the delays of both the opening and the closing
  // pending when the controller is freed.
  controller.closeFileListPanel(400);
  controller.onClose();
  controller_.reset();
  // One second is well past the 260 ms of the close. The test has no value to compare: it passes
  // when the clock gets through this second without a delay touching the freed controller.
  settle(seconds(1));
  SUCCEED();
}

// The page: the video panel beside the device list in the side panel with its limits;
// the frame finds the controller's refresh of the marks until it closes.
TEST_F(CloudDeviceListLogicTest, ThePageLayoutAndTheFramesControl) {
  auto& controller = make();
  AppCloudPlayPage page;
  page.resize(1600, 900);
  page.build();
  auto* side = page.findChild<widgets::ResizableRightSidePanel*>(QStringLiteral("appCloudPlayDeviceListPanel"));
  ASSERT_TRUE(side);
  auto* list = side->findChild<CloudDeviceList*>();
  auto* video = page.findChild<CloudVideoPanel*>();
  ASSERT_TRUE(list && video);
  page.show();
  QCoreApplication::processEvents();
  // The list takes its default width, the video panel the rest, left of it.
  EXPECT_EQ(side->width(), 500);
  EXPECT_EQ(video->width(), 1100);
  EXPECT_LT(video->geometry().left(), side->geometry().left());
  EXPECT_FALSE(testsupport::grabWidgetPng(&page, QStringLiteral("cloud_play_page_split")).isEmpty());
  EXPECT_EQ(side->_effectivePanelWidth(1600), 500);
  // The limits in numbers: 100 is raised to 320, and 2000 is cut to 900. In a width of 1000 the
  // room kept for the video is stricter than the 900 limit, so 900 becomes 720.
  EXPECT_EQ(side->_clampPanelWidth(100, 1600), 320);
  EXPECT_EQ(side->_clampPanelWidth(2000, 3000), 900);
  EXPECT_EQ(side->_clampPanelWidth(900, 1000), 1000 - 280);  // the video keeps 280

  auto* frame = core::tryFind<ICloudPlayControl>();
  // The cast is needed for the comparison: the interface part of the controller may lie at another
  // address than the controller itself.
  EXPECT_EQ(frame, static_cast<ICloudPlayControl*>(&controller));
  EXPECT_FALSE(frame->cloudCacheTasks().any());
  controller.state().cloudReplayBatchCaching.set(true);
  EXPECT_TRUE(frame->cloudCacheTasks().batchCaching);
  // The tab bar's refresh starts over the device's summary walk.
  auto a = device("A");
  controller.deviceLogic.state().devices.assign({a});
  // Entered as if the walk had finished, so that the refresh has something to take back.
  controller.state().cloudSummaryValidatedDevices.insert("A");
  QCoro::waitFor(frame->updateAllCloudSearchDate());
  EXPECT_FALSE(controller.state().cloudSummaryValidatedDevices.count("A"));
  controller.onClose();
  // The controller withdraws its interface in onClose, before it is freed. Code that needs it has
  // to look it up again each time and expect null.
  EXPECT_EQ(core::tryFind<ICloudPlayControl>(), nullptr);
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// The shell's page disposal (before an update ends the process) reaches the kept tab page.
TEST_F(CloudDeviceListLogicTest, TheShellsPageDisposalEndsTheKeptCloudPage) {
  // This test does not call make(): the page registered with the shell brings its own controller,
  // and controller_ stays null.
  testing::ScopedShellPages kept;
  registerShellPages();
  const core::RouteEntry* row = core::findRoute(shell::AppPages::pages(), QStringLiteral("/cloud_play"));
  ASSERT_TRUE(row && row->page && row->binding);
  // Asking for the widget creates the kept page, and with it the logic that the next line finds.
  // Without this step the disposal would have nothing to end.
  ASSERT_TRUE(AppCloudPlayConfig::getWidget());
  ASSERT_TRUE(core::tryFind<AppCloudPlayLogic>());
  shell::AppPages::disposePages();
  EXPECT_EQ(core::tryFind<AppCloudPlayLogic>(), nullptr);
  EXPECT_EQ(core::tryFind<ICloudPlayControl>(), nullptr);
}

// The card rules: status text and tone, enabled, the menu or ring, and the menu items.
TEST(CloudDeviceRowRulesTest, StatusEnabledAndTrailingOfACard) {
  using model::DeviceConnectState;
  using model::DeviceOnLineState;
  using cloud_play::CloudRowTone;
  // One case of the table: the inputs, and the four facts expected from them. `menu` false stands
  // for the ring, which these rows expect for an online device that is not connected. An offline
  // device shows the menu even while it is connecting.
  struct Row {
    const char* what;
    cloud_play::CloudRowInputs in;
    const char* text;
    CloudRowTone tone;
    bool enabled;
    bool menu;
  };
  const auto in = [](bool selected, int status, DeviceConnectState connect, DeviceOnLineState online) {
    cloud_play::CloudRowInputs inputs;
    inputs.selected = selected;
    inputs.status = status;
    inputs.connect = connect;
    inputs.online = online;
    return inputs;
  };
  auto tick = in(false, 1, DeviceConnectState::connected, DeviceOnLineState::online);
  // Both inputs are set for "勾选后查询". `checked` takes back only the unverified summary, and the
  // card falls to "无录像" and cannot be ticked.
  tick.requestsMessageTimeline = tick.hasUnverifiedMessageSummary = true;
  auto checked = tick;
  checked.hasUnverifiedMessageSummary = false;
  auto nvr = in(false, 2, DeviceConnectState::connected, DeviceOnLineState::online);
  nvr.isNvr = true;
  // Two different inputs give "加载中...": a pending query and a running load. The tone still follows
  // the status, green for 2 and faint green for 1.
  auto loading = in(true, 2, DeviceConnectState::connected, DeviceOnLineState::online);
  loading.queryPending = true;
  auto loadingState = in(true, 1, DeviceConnectState::connected, DeviceOnLineState::online);
  loadingState.loadingState = true;
  const Row rows[] = {
      {"nothing", in(false, 1, DeviceConnectState::connected, DeviceOnLineState::online), "无录像", CloudRowTone::grey,
       false, true},
      {"query after tick", tick, "勾选后查询", CloudRowTone::faintGreen, true, true},
      {"message days checked", checked, "无录像", CloudRowTone::grey, false, true},
      {"recordings", in(false, 2, DeviceConnectState::connected, DeviceOnLineState::online), "有录像",
       CloudRowTone::green, true, true},
      {"local only", in(false, 3, DeviceConnectState::none, DeviceOnLineState::offline), "仅有本地录像",
       CloudRowTone::green, true, true},
      {"pictures only", in(false, 4, DeviceConnectState::none, DeviceOnLineState::online), "仅有图文",
       CloudRowTone::green, true, false},
      {"selected, loading", loading, "加载中...", CloudRowTone::green, true, true},
      {"selected, nothing, its load running", loadingState, "加载中...", CloudRowTone::faintGreen, true, true},
      {"NVR", nvr, "有录像", CloudRowTone::green, false, true},
      {"online, still connecting", in(false, 2, DeviceConnectState::connecting, DeviceOnLineState::online), "有录像",
       CloudRowTone::green, true, false},
      {"offline, connecting", in(false, 2, DeviceConnectState::logging, DeviceOnLineState::offline), "有录像",
       CloudRowTone::green, true, true},
  };
  for (const Row& row : rows) {
    // Puts the row's name into a failure's message; without it the four checks would not tell
    // which case failed.
    SCOPED_TRACE(row.what);
    const auto facts = cloud_play::cloudRowFacts(row.in);
    EXPECT_EQ(facts.statusText, shell::trKey(row.text));
    EXPECT_EQ(facts.tone, row.tone);
    EXPECT_EQ(facts.enabled, row.enabled);
    EXPECT_EQ(facts.showsMenu, row.menu);
  }
  const auto facts = cloud_play::cloudRowFacts(in(true, 2, DeviceConnectState::connected, DeviceOnLineState::online));
  // The second argument says whether the row is selected, the third whether it is an NVR. The same
  // facts serve the first two calls, so the second argument alone turns off the file list and the
  // stop entry, while refresh stays usable.
  const auto menu = cloud_play::cloudRowMenu(facts, true, false);
  EXPECT_STREQ(menu[0].value, "showFileList");
  EXPECT_TRUE(menu[0].shown && menu[0].enabled && menu[1].enabled && menu[2].enabled);
  const auto unselected = cloud_play::cloudRowMenu(facts, false, false);
  EXPECT_FALSE(unselected[0].enabled || unselected[1].enabled);
  EXPECT_TRUE(unselected[2].enabled);
  // The file list entry stays in its place and is marked as not shown, so the positions of the
  // other entries are the same for every row.
  EXPECT_FALSE(cloud_play::cloudRowMenu(cloud_play::cloudRowFacts(nvr), false, true)[0].shown);
}

TEST(CloudFileListSlidePanelTest, TheDragsEndAndTheDimming) {
  // Both limits are strict. At a width of 300 the distance limit is 99: a drag of 99 stays open
  // and one of 100 closes. For the speed, 699 is too slow and 701 closes even after a drag of only
  // 10.
  EXPECT_FALSE(cloud_play::panelDragCloses(0.33 * 300, 300, 699));
  EXPECT_TRUE(cloud_play::panelDragCloses(0.33 * 300 + 1, 300, 0));
  EXPECT_TRUE(cloud_play::panelDragCloses(10, 300, 701));
  EXPECT_FALSE(cloud_play::panelDragCloses(10, 300, -900));  // a fling to the left
  EXPECT_DOUBLE_EQ(cloud_play::panelDimmingOpacity(0, 400), 0.22);
  // The dimming falls in line with the panel's offset: half of 400 gives half of 0.22. An offset
  // beyond the width is held at 0 and does not go negative.
  EXPECT_DOUBLE_EQ(cloud_play::panelDimmingOpacity(200, 400), 0.11);
  EXPECT_DOUBLE_EQ(cloud_play::panelDimmingOpacity(900, 400), 0.0);
  EXPECT_EQ(cloud_play::panelTitleText(QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "Front door"),
            shell::trKey("文件列表") + "(2024-03-05) - Front door");
  EXPECT_EQ(cloud_play::cloudHeaderDayText(QDateTime(QDate(2024, 3, 5), QTime(13, 0))), "2024-03-05");
}

// The column over the controller: the header's count and search, the rows (selection by
// a tick, the cover keyed by its path and time, "勾选后查询", NVR), the date picker, and
// the file panel that slides in with its dimming.
class CloudDeviceListViewTest : public CloudDeviceListLogicTest {
 protected:
  // Has to be called before show(), which hands the collected entries over once. An entry added
  // later would not reach the list.
  std::shared_ptr<model::DeviceDesktop> listed(const std::shared_ptr<model::DeviceModel>& device, bool nvr = false) {
    auto desktop = std::make_shared<model::DeviceDesktop>(device);
    desktop->isNvr = nvr;
    desktop->coverDirLive = (dir_.path() + "/covers").toStdString();
    entries_.push_back(desktop);
    return desktop;
  }
  // Fills the full and the filtered device list with the same entries, as if no search were
  // active, and builds the column in a window of its size. row() and the checks on list_ need this
  // call first.
  CloudDeviceList& show() {
    auto& logic = core::Locator::global().find<widgets::AppDeviceLogic>();
    logic.state().desktopDevices.assign(entries_);
    logic.state().filteredDevices.assign(entries_);
    list_ = std::make_unique<CloudDeviceList>(logic, &window_);
    list_->setGeometry(0, 0, 480, 900);
    window_.resize(480, 900);
    list_->show();
    settle();
    return *list_;
  }
  // A row carries its device's id as object name. The result is null when the list has no such
  // row.
  CloudDeviceRow* row(const std::string& id) { return list_->findChild<CloudDeviceRow*>(QString::fromStdString(id)); }
  // Three rounds instead of one long wait, so that work started in one round can finish in the
  // next. Each round is longer than the 260 ms the panel takes to close.
  void flush() {
    for (int i = 0; i < 3; ++i) settle(milliseconds(400));
  }
  // The widgets go before the base destructor closes and frees the controller they show.
  ~CloudDeviceListViewTest() override { list_.reset(); }

  std::vector<std::shared_ptr<model::DeviceDesktop>> entries_;
  std::unique_ptr<CloudDeviceList> list_;
};

TEST_F(CloudDeviceListViewTest, TheHeaderRowsAndTheirSelection) {
  auto& controller = make();
  auto front = device("FRONT", 2);
  front->name.set("Front door");
  front->connectState.set(model::DeviceConnectState::connected);
  auto yard = device("YARD", 1);
  yard->name.set("Yard");
  yard->connectState.set(model::DeviceConnectState::connected);
  auto hall = device("HALL", 1);
  hall->onLineStatus.set(model::DeviceOnLineState::online);
  hall->connectState.set(model::DeviceConnectState::connecting);
  auto nvr = device("NVR1", 2, "NVR");
  auto gate = device("GATE", 1);
  gate->name.set("Gate");
  // GATE has status 1 like YARD. This one unexamined day is the reason it can be ticked and YARD
  // cannot.
  core::Locator::global().find<widgets::AppDeviceLogic>().state().messageDateSourceCloud.put(
      "GATE", {QDateTime(kCloudListDay.addDays(-1), QTime(0, 0))});
  auto frontEntry = listed(front);
  listed(gate);
  listed(yard);
  listed(hall);
  listed(nvr, true);
  // A cover written before the list shows.
  const QString coverFolder = dir_.path() + "/covers";
  ASSERT_TRUE(QDir().mkpath(coverFolder));
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(coverFolder + "/cloud_FRONT.jpg"));
  auto& list = show();

  // Five devices, none selected, at most four selectable.
  EXPECT_EQ(list.countLabel()->text(), CloudDeviceList::countText(5, 0, 4));
  EXPECT_EQ(list.dateHeader()->dayLabel()->text(), "2026-03-10");
  ASSERT_TRUE(row("FRONT") && row("YARD") && row("HALL") && row("NVR1"));
  EXPECT_TRUE(row("FRONT")->check()->isEnabled());
  EXPECT_FALSE(row("YARD")->check()->isEnabled());
  EXPECT_EQ(row("YARD")->facts().statusText, shell::trKey("无录像"));
  // A message summary day not yet examined makes status 1 tickable.
  EXPECT_TRUE(row("GATE")->check()->isEnabled());
  EXPECT_EQ(row("GATE")->facts().statusText, shell::trKey("勾选后查询"));
  EXPECT_FALSE(row("NVR1")->check()->isEnabled());
  EXPECT_EQ(row("HALL")->menuButton(), nullptr);  // online, still connecting: the ring
  ASSERT_NE(row("FRONT")->cover(), nullptr);
  EXPECT_TRUE(row("FRONT")->cover()->hasPicture());
  // The key is the file's path, a "|" and a part that changes with the file's time. It is kept to
  // compare with the key after the rewrite.
  const QString firstKey = row("FRONT")->cover()->key();
  EXPECT_TRUE(firstKey.startsWith(coverFolder + "/cloud_FRONT.jpg|")) << firstKey.toStdString();

  // A tick selects; the count and the card follow.
  row("FRONT")->check()->click();
  flush();
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"FRONT"}));
  EXPECT_TRUE(row("FRONT")->isSelected());
  EXPECT_TRUE(row("FRONT")->check()->isChecked());
  EXPECT_EQ(list.countLabel()->text(), CloudDeviceList::countText(5, 1, 4));
  // A rewritten cover shows at once under a new key.
  QFile::remove(coverFolder + "/cloud_FRONT.jpg");
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(coverFolder + "/cloud_FRONT.jpg"));
  QFile touched(coverFolder + "/cloud_FRONT.jpg");
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  // Both pictures are written within moments and could get the same file time, which would leave
  // the key unchanged. Five seconds ahead makes the times differ for certain.
  touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  touched.close();
  // The changed tick is what tells the row to look at the cover file again.
  frontEntry->liveCoverRefreshTick.set(frontEntry->liveCoverRefreshTick.value() + 1);
  flush();
  EXPECT_NE(row("FRONT")->cover()->key(), firstKey);
  // JPEG is lossy, so the blue is checked against a limit and not for its exact value.
  EXPECT_EQ(row("FRONT")->cover()->picture().toImage().pixelColor(20, 20).blue() > 200, true);

  // The menu of a selected row; an NVR's has no file list.
  std::unique_ptr<QMenu> menu(row("FRONT")->buildMenu(&window_));
  QStringList items;
  for (QAction* action : menu->actions()) items << action->objectName() + (action->isEnabled() ? "+" : "-");
  EXPECT_EQ(items, (QStringList{"showFileList+", "stopPlayRecord+", "refresh+"}));
  std::unique_ptr<QMenu> nvrMenu(row("NVR1")->buildMenu(&window_));
  items.clear();
  for (QAction* action : nvrMenu->actions()) items << action->objectName() + (action->isEnabled() ? "+" : "-");
  // The NVR row is not selected, so its stop entry is there but disabled; refresh does not depend
  // on the selection.
  EXPECT_EQ(items, (QStringList{"stopPlayRecord-", "refresh+"}));

  // Loading while the selected device's recordings are asked for.
  controller.state().deviceLoadingStates.put("FRONT", true);
  flush();
  EXPECT_EQ(row("FRONT")->facts().statusText, shell::trKey("加载中..."));
  EXPECT_FALSE(testsupport::grabWidgetPng(&list, QStringLiteral("cloud_device_list_rows")).isEmpty());
  controller.state().deviceLoadingStates.put("FRONT", false);

  // The search: the clear button while there is text; clearing empties the field.
  list.searchField()->setText("Fr");
  // Checked without a flush: the clear button and the controller's query have to follow the text
  // within the same call.
  EXPECT_TRUE(list.clearAction()->isVisible());
  EXPECT_EQ(controller.searchQuery.value(), "Fr");
  list.clearAction()->trigger();
  EXPECT_EQ(list.searchField()->text(), "");
  EXPECT_FALSE(list.clearAction()->isVisible());
}

TEST_F(CloudDeviceListViewTest, TheDatePickerPinnedOrFloating) {
  auto& controller = make();
  listed(device("FRONT", 2));
  auto& list = show();
  ASSERT_TRUE(controller.calendarFloating.value());
  list.dateHeader()->openButton()->click();
  flush();
  EXPECT_TRUE(list.floatingPicker()->isVisible());
  EXPECT_TRUE(list.floatingCatcher()->isVisible());
  EXPECT_EQ(list.dateHeader()->pinnedHolder()->height(), 0);
  // A tap below the date row, outside the calendar, closes it.
  QTest::mousePress(list.floatingCatcher(), Qt::LeftButton, {}, QPoint(10, list.floatingCatcher()->height() - 10));
  flush();
  EXPECT_FALSE(controller.showDatePicker.value());
  EXPECT_FALSE(list.floatingPicker()->isVisible());
  EXPECT_FALSE(list.floatingCatcher()->isVisible());
  // Pinned: under the date row, 300 high, until the button is used again.
  list.dateHeader()->pinButton()->click();
  // The pin button changes the mode only; the calendar still has to be opened. In this mode it
  // takes room in the column instead of lying over it.
  list.dateHeader()->openButton()->click();
  flush();
  EXPECT_FALSE(list.floatingPicker()->isVisible());
  EXPECT_EQ(list.dateHeader()->pinnedHolder()->height(), cloud_play::kCalendarPanelHeight);
  // The tool tips name what the next click does: an open calendar offers hiding, a pinned one
  // offers floating.
  EXPECT_EQ(list.dateHeader()->openButton()->toolTip(), shell::trKey("隐藏日期选择器"));
  EXPECT_EQ(list.dateHeader()->pinButton()->toolTip(), shell::trKey("悬浮日期选择器"));
  list.dateHeader()->openButton()->click();
  flush();
  EXPECT_EQ(list.dateHeader()->pinnedHolder()->height(), 0);
}

TEST_F(CloudDeviceListViewTest, TheFilePanelSlidesInAndADragClosesIt) {
  auto& controller = make();
  auto front = device("FRONT", 2);
  front->name.set("Front door");
  listed(front);
  // Three recordings for the three states in the list: already cached, being cached at 40 %, and
  // untouched. Their times are seconds of the day, so 8 * 3600 is 08:00.
  widgets::RecordFileTimeline cached;
  cached.fileName = "20260310080000.kq";
  cached.startTime = 8 * 3600;
  cached.endTime = 8 * 3600 + 120;
  cached.isDownload = true;
  widgets::RecordFileTimeline caching = cached;
  caching.fileName = "20260310090000.kq";
  caching.startTime = 9 * 3600;
  caching.endTime = 9 * 3600 + 180;
  caching.isDownload = false;
  caching.downloadProgress = 0.4;
  widgets::RecordFileTimeline plain = caching;
  plain.fileName = "20260310100000.kq";
  plain.startTime = 10 * 3600;
  plain.endTime = 10 * 3600 + 60;
  // `plain` was copied from the recording being cached, so its progress has to be set back.
  plain.downloadProgress = 0;
  auto& list = show();
  controller.toggleDeviceSelection(front);
  flush();  // the selection loads the day (empty here); the panel shows what is loaded after it
  controller.state().timelineRecordings.put("FRONT", {cached, caching, plain});
  controller.state().currentDownloadFileName["FRONT"] = caching.fileName;
  controller.panelControlState().operationMessagesByMainId.put("FRONT", shell::trKey("缓存中"));
  // Marks the day as loaded at 11:59, about a minute before the clock's time and inside the 300 s
  // window. Opening the panel then keeps the three recordings; a new load would put the provider's
  // empty answer in their place.
  controller.state().replayFileListLoadedAt[std::string("FRONT-") + "2026-3-10"] = QDateTime(kCloudListDay, QTime(11, 59));

  core::launch(controller.openFileListPanel(front, list.width()), "test open");
  flush();
  ASSERT_TRUE(controller.showFileListPanel.value());
  EXPECT_DOUBLE_EQ(controller.panelRight.value(), 0.0);
  auto* panel = list.slidePanel();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->x(), 0);
  EXPECT_EQ(panel->title()->toolTip(), shell::trKey("文件列表") + "(2026-03-10) - Front door");
  ASSERT_NE(panel->filePanel(), nullptr);
  EXPECT_NEAR(list.dimming()->opacity(), 0.22, 1e-9);
  EXPECT_FALSE(testsupport::grabWidgetPng(&list, QStringLiteral("cloud_file_panel_statuses")).isEmpty());
  // The load's status line: the ring while loading, the error with "重试" after.
  EXPECT_FALSE(panel->statusLine()->isVisible());
  // The state is set directly and no flush follows, so the status line has to react to the change
  // itself.
  controller.panelLoading.set(true);
  const auto text = [&] { return panel->findChild<QLabel*>(QStringLiteral("cloudFileListStatusText"))->text(); };
  const auto shown = [&](const char* name) { return panel->findChild<QWidget*>(QString::fromLatin1(name))->isVisible(); };
  EXPECT_TRUE(panel->statusLine()->isVisible());
  EXPECT_EQ(text(), shell::trKey("文件列表加载中..."));
  EXPECT_TRUE(shown("cloudFileListStatusRing"));
  EXPECT_FALSE(shown("cloudFileListRetry"));
  controller.panelLoading.set(false);
  controller.panelErrorMessage.set(shell::trKey("文件列表加载失败，请稍后重试"));
  EXPECT_EQ(text(), shell::trKey("文件列表加载失败，请稍后重试"));
  EXPECT_TRUE(shown("cloudFileListRetry"));
  EXPECT_TRUE(shown("cloudFileListErrorIcon"));
  EXPECT_FALSE(shown("cloudFileListStatusRing"));
  controller.panelErrorMessage.set(std::nullopt);
  EXPECT_FALSE(panel->statusLine()->isVisible());

  // A short drag to the right slides back; a longer one closes.
  auto* title = panel->findChild<QWidget*>(QStringLiteral("cloudFileListTitleLine"));
  ASSERT_NE(title, nullptr);
  // Plays a slow drag by dx. The move event is built by hand so that it carries the pressed left
  // button, and the rest before the release takes out the speed, so the distance alone decides.
  const auto drag = [&](int dx) {
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(20, 10));
    settle(milliseconds(150));
    QMouseEvent move(QEvent::MouseMove, QPointF(20 + dx, 10), title->mapToGlobal(QPointF(20 + dx, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    settle(milliseconds(300));  // rested: no fling
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(20 + dx, 10));
    flush();
  };
  // The list is 480 wide, which puts the limit at 158.4. This drag of 144 slides back; the later
  // one of 192 closes.
  drag(int(0.3 * list.width()));
  EXPECT_DOUBLE_EQ(controller.panelRight.value(), 0.0);
  EXPECT_TRUE(controller.showFileListPanel.value());
  drag(int(0.4 * list.width()));
  settle(milliseconds(300));
  EXPECT_FALSE(controller.showFileListPanel.value());
  EXPECT_FALSE(list.dimming()->isVisible());
}

// The adapter hands the panel the tab's own values and answers with the cloud policy.
TEST_F(CloudDeviceListViewTest, TheFilePanelAdapterHandsOutTheTabsOwnState) {
  auto& controller = make();
  auto front = device("FRONT", 2);
  auto& deviceLogic = core::Locator::global().find<widgets::AppDeviceLogic>();
  CloudReplayTimelineFilePanelAdapter adapter(controller, deviceLogic, controller.state());
  // Addresses are compared, not values: the panel must write into the controller's own state. With
  // copies, a ticked file or a finished batch would not reach the tab.
  EXPECT_EQ(&adapter.checkedFileKeys(), &controller.state().cloudReplayCheckedFileKeys);
  EXPECT_EQ(&adapter.batchCaching(), &controller.state().cloudReplayBatchCaching);
  EXPECT_EQ(&adapter.batchDoneCount(), &controller.state().cloudReplayBatchDoneCount);
  EXPECT_EQ(&adapter.timelineRecordings(), &controller.state().timelineRecordings);
  EXPECT_EQ(&adapter.controlState(), &controller.panelControlState());
  adapter.lastExportDir() = "/tmp/out";
  EXPECT_EQ(controller.state().cloudReplayLastExportDir, "/tmp/out");
  EXPECT_EQ(adapter.deviceIdOf(*front), "FRONT");
  EXPECT_EQ(adapter.mainIdOf(*front), "FRONT");
  // The cloud policy: no reload on open, the file being downloaded counts as caching.
  EXPECT_FALSE(adapter.shouldAutoRefreshOnOpen(*front));
  EXPECT_TRUE(adapter.activeDownloadFileMeansCaching());
  EXPECT_TRUE(adapter.shouldShowInactiveDownloadProgress());
  EXPECT_DOUBLE_EQ(adapter.cacheProgressTotalScale(), 1.0);
  EXPECT_FALSE(adapter.isPlaybackCacheFile(*front, "a.kq"));
  EXPECT_EQ(adapter.cacheBlockedReasonWhenPlaying(*front, "a.kq"), std::nullopt);
  QCoro::waitFor(adapter.loadDeviceRecordings(front));
  QCoro::waitFor(adapter.updateNvrSummary(front));
  // Both calls above complete without a request. The cloud tab loads through its controller, so
  // the shared panel must not start a second load here.
  EXPECT_TRUE(provider_->dayAsks.empty());
  // A picture message is labelled as category 4 whatever its own category.
  widgets::RecordFileTimeline picture;
  picture.previewOnly = true;
  picture.recordCategory = 1;
  EXPECT_EQ(adapter.recordCategoryLabel(picture), cloud_play::cloudReplayCategoryName(4));
  picture.previewOnly = false;
  EXPECT_EQ(adapter.recordCategoryLabel(picture), cloud_play::cloudReplayCategoryName(1));
  // Playback: the device's progress, and playing while a file is asked for or plays.
  EXPECT_EQ(adapter.currentPlaybackSecondOfDay(*front), std::nullopt);
  controller.state().devicePlayProgress.put("FRONT", 3600);
  EXPECT_EQ(adapter.currentPlaybackSecondOfDay(*front), 3600);
  // Progress alone does not count as playing: a position may be left over from a playback that has
  // stopped.
  EXPECT_FALSE(adapter.isPlaybackActive(*front));
  // Days: the cloud's and the cached ones as day keys.
  deviceLogic.state().listCloudDatesLocal["FRONT"] = {core::dayText(QDate(2026, 3, 5))};
  // With `true` the cached days are asked for. They are stored as day text and come back as
  // calendar keys without leading zeros.
  const auto local = adapter.getRecordTypeSearchDate("FRONT", true);
  ASSERT_TRUE(local);
  EXPECT_EQ(*local, (std::vector<std::string>{"2026-3-5"}));
  // A device's colour is its slot's palette colour.
  controller.toggleDeviceSelection(front);
  // FRONT is the first device selected, so it has slot 0 and the palette's first colour.
  EXPECT_EQ(adapter.getDeviceColorById("FRONT"), QColor::fromRgba(0xFF2195F3));
}

// A change of the interface language turns the column's texts in place.
TEST_F(CloudDeviceListViewTest, ALanguageChangeTurnsTheTextsInPlace) {
  make();
  listed(device("YARD", 1));
  auto& list = show();
  // The locale is shared by the whole process. It is put back at the end, or later tests would
  // compare against English texts.
  const auto previous = shell::AppTranslationService::currentLocale();
  // Sets the locale first and then delivers the LanguageChange event to the list and each widget
  // below it, so the handlers already read the new language.
  const auto turn = [&](const std::optional<shell::UiLocale>& locale) {
    shell::AppTranslationService::setCurrentLocale(locale);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&list, &change);
    for (QWidget* widget : list.findChildren<QWidget*>()) QApplication::sendEvent(widget, &change);
    flush();
  };
  turn(shell::UiLocale{"en", "", ""});
  EXPECT_EQ(list.countLabel()->text(), CloudDeviceList::countText(1, 0, 4));
  // Needed beside the equality above: that one would also hold if both sides had stayed Chinese.
  EXPECT_NE(list.countLabel()->text(), QStringLiteral("1 个设备 (已选 0/4)"));
  EXPECT_EQ(list.refreshButton()->toolTip(), shell::trKey("刷新摘要"));
  EXPECT_EQ(list.dateHeader()->openButton()->toolTip(), shell::trKey("显示日期选择器"));
  EXPECT_EQ(row("YARD")->facts().statusText, shell::trKey("无录像"));
  EXPECT_NE(row("YARD")->facts().statusText, QStringLiteral("无录像"));
  turn(previous);
  EXPECT_EQ(list.countLabel()->text(), CloudDeviceList::countText(1, 0, 4));
}

}  // namespace
}  // namespace pages
