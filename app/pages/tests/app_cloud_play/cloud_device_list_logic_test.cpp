// The cloud tab's device list: selection and its refusals, colour slots, the day maps,
// the file panel's timings and the periodic mark loop, on a FakeClock.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/coro.h"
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
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"
#include "pages/app_cloud_play/cloud_record_status.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "pages/page_registration.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "shell/startup/app_pages.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "translations/tr.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"
#include "widget_grab.h"

namespace pages {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
const QDate kDay(2026, 3, 10);

// The day index: answers nothing, or holds every answer until `release` (on the clock).
class HeldCloudVideoProvider final : public model::ICloudVideoProvider {
  using TextList = model::TextList;

 public:
  QCoro::Task<std::optional<Groups>> requestCloudVideoOneDay(std::string, QDateTime day) override {
    dayAsks.push_back(day.date());
    while (hold) co_await core::sleepFor(milliseconds(100));
    co_return Groups{};
  }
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
  bool hold = false;
  std::vector<QDate> dayAsks;
};

class CloudDeviceListLogicTest : public testworld::CloudPlayTestWorld {
 protected:
  CloudDeviceListLogicTest() : CloudPlayTestWorld(QDateTime(kDay, QTime(12, 0))) {
    core::Locator::global().put<model::ICloudVideoProvider>(provider_);
    for (const char* method : {"updateDeviceInfo", "quitCloudReplay", "setPause"})
      player_.answer(method, engine::EncodableValue(true));
    showWindow();
  }
  ~CloudDeviceListLogicTest() override {
    core::Snack::hide();
    if (controller_) controller_->onClose();
    controller_.reset();
  }

  AppCloudPlayLogic& make() {
    controller_ = std::make_unique<AppCloudPlayLogic>(&facade_);
    controller_->state().selectDate.set(QDateTime(kDay, QTime(12, 0)));
    return *controller_;
  }
  std::vector<std::string> selectedIds() const {
    std::vector<std::string> ids;
    for (const auto& device : controller_->state().selectedDevices.value()) ids.push_back(device->id);
    return ids;
  }
  // The text of the snack message shown now ("" when none), which it then takes away.
  QString takeSnack() {
    QString text;
    if (core::Snack::isShowing())
      for (auto* label : window_.findChildren<QLabel*>(QStringLiteral("overlayText"))) text = label->text();
    core::Snack::hide();
    return text;
  }
  static QDateTime midnight(int dayOfMonth) { return QDateTime(QDate(2026, 3, dayOfMonth), QTime(0, 0)); }
  static std::vector<std::string> idsOf(const core::RxMap<std::string, std::vector<std::string>>& map,
                                        const std::string& key) {
    const auto* ids = map.find(key);
    return ids ? *ids : std::vector<std::string>{};
  }
  std::shared_ptr<HeldCloudVideoProvider> provider_ = std::make_shared<HeldCloudVideoProvider>();
  std::unique_ptr<AppCloudPlayLogic> controller_;
};

TEST_F(CloudDeviceListLogicTest, SelectionRefusalsAndColourSlots) {
  auto& controller = make();
  auto a = device("A"), b = device("B", 3), c = device("C", 4), d = device("D"), e = device("E");
  auto nvr = device("N", 2, "NVR");
  auto nothing = device("Z", 1);
  auto unknown = device("U", std::nullopt);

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
  controller.state().cloudDateValidationResults["K"]["2026-3-6"] = false;
  controller.toggleDeviceSelection(checked);
  controller.toggleDeviceSelection(messages);
  EXPECT_EQ(selectedIds(), std::vector<std::string>{"M"});
  controller.toggleDeviceSelection(messages);
  EXPECT_TRUE(selectedIds().empty());

  for (const auto& device : {a, b, c}) controller.toggleDeviceSelection(device);
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(controller.state().deviceColorIndices.value(), (std::map<std::string, int>{{"A", 0}, {"B", 1}, {"C", 2}}));
  controller.toggleDeviceSelection(b);
  controller.toggleDeviceSelection(d);
  EXPECT_EQ(*controller.state().deviceColorIndices.find("D"), 1);
  EXPECT_FALSE(controller.state().deviceColorIndices.contains("B"));

  controller.toggleDeviceSelection(b);  // the fourth
  controller.toggleDeviceSelection(e);
  EXPECT_EQ(takeSnack(), QStringLiteral("最多只能选择 4 台设备"));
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
  devices.listCloudDatesLocal["A"] = {"20260303"};
  auto& state = controller.state();
  controller._syncDeviceDateMap(state.dateToDeviceMap, *a, {midnight(1), midnight(2)});
  controller._syncDeviceDateMap(state.dateToDeviceMap, *b, {midnight(2)});
  controller._syncDeviceDateMap(state.dateToDeviceMapLocal, *a, {midnight(3)});
  EXPECT_EQ(idsOf(state.dateToDeviceMap, "2026-3-2"), (std::vector<std::string>{"A", "B"}));
  // A rewrite moves the device's days: 1 goes, 4 comes.
  controller._syncDeviceDateMap(state.dateToDeviceMap, *a, {midnight(2), midnight(4)});
  EXPECT_FALSE(state.dateToDeviceMap.contains("2026-3-1"));
  EXPECT_EQ(idsOf(state.dateToDeviceMap, "2026-3-4"), (std::vector<std::string>{"A"}));
  devices.existDateSourceCloud.put("A", {midnight(2), midnight(4)});

  controller.toggleDeviceSelection(a);
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(state.dateToDeviceMap.value(), (std::map<std::string, std::vector<std::string>>{{"2026-3-2", {"B"}}}));
  EXPECT_TRUE(state.dateToDeviceMapLocal.value().empty());
  EXPECT_FALSE(state.deviceColorIndices.contains("A"));
  // A device that is not selected gets no marks.
  controller._syncDeviceDateMap(state.dateToDeviceMap, *a, {midnight(5)});
  EXPECT_FALSE(state.dateToDeviceMap.contains("2026-3-5"));
}

// A deselection during the summary walk stops it before the next day, unvalidated.
TEST_F(CloudDeviceListLogicTest, ADeselectionDuringTheWalkStopsIt) {
  auto& controller = make();
  auto a = device("A");
  auto& state = controller.state();
  state.selectedDevices.add(a);
  controller.deviceLogic.state().existDateSourceCloud.put("A", {midnight(2), midnight(1)});
  provider_->hold = true;
  core::launch(controller._validateCloudSummaryDates(a), "test walk");
  settle();
  EXPECT_TRUE(state.cloudSummaryValidatingDevices.count("A"));
  EXPECT_EQ(provider_->dayAsks, std::vector<QDate>{QDate(2026, 3, 1)});  // the oldest first
  controller.toggleDeviceSelection(a);
  provider_->hold = false;
  settle(milliseconds(100));
  EXPECT_EQ(provider_->dayAsks.size(), 1u);
  EXPECT_FALSE(state.cloudSummaryValidatingDevices.count("A"));
  EXPECT_FALSE(state.cloudSummaryValidatedDevices.count("A"));
}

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

  sync().activePlayMode.set(widgets::DesktopPlayMode::cloudPlayMode);  // the tab in front
  controller.updateSearchKeyword(QStringLiteral("door"));
  const auto& keywords = controller.deviceLogic.state().searchKeyword;
  EXPECT_EQ(*keywords.find(widgets::DesktopPlayMode::cloudPlayMode), "door");
  controller.clearSearchKeyword();
  EXPECT_EQ(controller.searchQuery.value(), QString());
  EXPECT_EQ(*keywords.find(widgets::DesktopPlayMode::cloudPlayMode), "");
}

// One loop per process: passes 8 s then 9 s apart; none once the controller is gone,
// and the next controller starts it again and is the one served.
TEST_F(CloudDeviceListLogicTest, ThePeriodicPassesAndTheirEnd) {
  auto& controller = make();
  EXPECT_TRUE(CloudDeviceListLogic::periodicRefreshRunning());
  auto a = device("A");
  a->connectState.set(model::DeviceConnectState::connected);
  controller.deviceLogic.state().devices.assign({a});
  controller.state().selectedDevices.add(a);
  auto& days = controller.deviceLogic.state().existDateSourceCloud;
  days.put("A", {midnight(1)});
  const auto marked = [&](int day) {
    return controller_ && !idsOf(controller_->state().dateToDeviceMap, "2026-3-" + std::to_string(day)).empty();
  };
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
  EXPECT_FALSE(marked(1));
  EXPECT_TRUE(provider_->dayAsks.empty());  // a pass asks the cloud nothing

  controller.onClose();
  controller_.reset();
  EXPECT_FALSE(CloudDeviceListLogic::periodicRefreshRunning());
  settle(seconds(60));  // no pass reaches the freed controller

  auto& next = make();
  EXPECT_TRUE(CloudDeviceListLogic::periodicRefreshRunning());
  next.deviceLogic.state().devices.assign({a});
  next.state().selectedDevices.add(a);
  days.put("A", {midnight(3)});
  settle(seconds(8));
  EXPECT_TRUE(marked(3));
}

// The panel slides in after the next frame, closes 260 ms after the close (an open
// meanwhile is ignored), loads a device's day once within 300 s, and fails after 25 s.
TEST_F(CloudDeviceListLogicTest, TheFilePanelsTimings) {
  auto& controller = make();
  auto a = device("A");
  controller.state().selectedDevices.add(a);

  core::launch(controller.openFileListPanel(device("N", 2, "NVR"), 400), "test open");
  EXPECT_EQ(takeSnack(), shell::trKey("NVR类型设备不支持云存播放器"));
  EXPECT_FALSE(controller.showFileListPanel.value());

  core::launch(controller.openFileListPanel(a, 400), "test open");
  EXPECT_TRUE(controller.showFileListPanel.value());
  EXPECT_EQ(controller.panelRight.value(), 400);
  settle();
  EXPECT_EQ(controller.panelRight.value(), 0);
  EXPECT_EQ(provider_->dayAsks.size(), 1u);
  EXPECT_FALSE(controller.panelLoading.value());
  const auto firstLoad = controller.panelLastLoadedAt.value();
  ASSERT_TRUE(firstLoad);

  settle(seconds(100));
  controller.closeFileListPanel(400);
  EXPECT_TRUE(controller.panelClosing.value());
  EXPECT_EQ(controller.panelRight.value(), 400);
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
  EXPECT_EQ(provider_->dayAsks.size(), 2u);
  EXPECT_EQ(takeSnack(), shell::trKey("文件列表已刷新"));

  // A load that does not end within 25 s leaves the error.
  provider_->hold = true;
  core::launch(controller.retryPanelRecordings(), "test held retry");
  settle(seconds(24));
  EXPECT_TRUE(controller.panelLoading.value());
  settle(seconds(1));
  EXPECT_FALSE(controller.panelLoading.value());
  EXPECT_EQ(controller.panelErrorMessage.value(), shell::trKey("文件列表加载失败，请稍后重试"));
  EXPECT_EQ(takeSnack(), shell::trKey("文件列表加载失败，请稍后重试"));
  provider_->hold = false;
  settle(seconds(1));
}

// A close cancels the panel's delays: nothing runs on the freed controller.
TEST_F(CloudDeviceListLogicTest, ACloseCancelsThePanelsDelays) {
  auto& controller = make();
  auto a = device("A");
  core::launch(controller.openFileListPanel(a, 400), "test open");
  controller.closeFileListPanel(400);
  controller.onClose();
  controller_.reset();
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
  EXPECT_EQ(side->_clampPanelWidth(100, 1600), 320);
  EXPECT_EQ(side->_clampPanelWidth(2000, 3000), 900);
  EXPECT_EQ(side->_clampPanelWidth(900, 1000), 1000 - 280);  // the video keeps 280

  auto* frame = core::tryFind<ICloudPlayControl>();
  EXPECT_EQ(frame, static_cast<ICloudPlayControl*>(&controller));
  EXPECT_FALSE(frame->cloudCacheTasks().any());
  controller.state().cloudReplayBatchCaching.set(true);
  EXPECT_TRUE(frame->cloudCacheTasks().batchCaching);
  // The tab bar's refresh starts over the device's summary walk.
  auto a = device("A");
  controller.deviceLogic.state().devices.assign({a});
  controller.state().cloudSummaryValidatedDevices.insert("A");
  QCoro::waitFor(frame->updateAllCloudSearchDate());
  EXPECT_FALSE(controller.state().cloudSummaryValidatedDevices.count("A"));
  controller.onClose();
  EXPECT_EQ(core::tryFind<ICloudPlayControl>(), nullptr);
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// The shell's page disposal (before an update ends the process) reaches the kept tab page.
TEST_F(CloudDeviceListLogicTest, TheShellsPageDisposalEndsTheKeptCloudPage) {
  registerShellPages();
  const core::RouteEntry* row = core::findRoute(shell::AppPages::pages(), QStringLiteral("/cloud_play"));
  ASSERT_TRUE(row && row->page && row->binding);
  ASSERT_TRUE(AppCloudPlayConfig::getWidget());
  ASSERT_TRUE(core::tryFind<AppCloudPlayLogic>());
  shell::AppPages::disposePages();
  EXPECT_EQ(core::tryFind<AppCloudPlayLogic>(), nullptr);
  EXPECT_EQ(core::tryFind<ICloudPlayControl>(), nullptr);
}

}  // namespace
}  // namespace pages
