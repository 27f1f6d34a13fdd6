// The device-recording tab's device list face and its page: selection rules, NVR stops,
// resuming, day and month changes, the slide panel's timing, the channel's one reload,
// copying an id, and the page's route, controller and layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/cached_page_route.h"
#include "core/clock.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "core/secret_protector.h"
#include "device/camera_device/camera_device.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "fake_player_channel.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "pages/app_loca_play/app_loca_play_config.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/app_loca_play_page.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "shell/startup/app_stores.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "local_play_test_world.h"
#include "translations/tr.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/file_panel/file_panel_batch_run.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using std::chrono::milliseconds;
using Records = model::IRecordFileProvider::Records;
// The day the clock and the page are set to; in the day lists it is written 20240305.
const QDate kListDay(2024, 3, 5);

// Month summaries and NVR day lists, each query logged.
class MonthRecords final : public model::IRecordFileProvider {
 public:
  // The parameters are taken by value because a coroutine keeps its parameters in its own frame,
  // while a reference could outlive what it points to. A channel such as NVR1_0 is logged as host
  // id NVR1 and channel 0.
  QCoro::Task<model::DateList> getRecordMonthDate(std::string deviceId, int channel, int, std::string month) override {
    log.push_back("month " + deviceId + " " + std::to_string(channel) + " " + month);
    model::DateList days = monthDays;
    co_return days;
  }
  QCoro::Task<Records> getRecordFileDayDate(std::string deviceId, int channel, int, std::string) override {
    log.push_back("nvr " + deviceId + " " + std::to_string(channel));
    Records answer = nvrFiles;
    co_return answer;
  }
  QCoro::Task<std::optional<Records>> getRecordFile(std::string deviceId, bool, std::string, bool) override {
    log.push_back("card " + deviceId);
    // An engaged but empty list, which says the card was read and holds nothing; an empty optional
    // would be a different answer.
    std::optional<Records> answer = Records{};
    co_return answer;
  }
  QCoro::Task<bool> clearCache(std::string) override { co_return true; }
  // Matches by prefix, so a text ending in 1 would also count channel 10 and up. End the prefix
  // with a blank where that matters, as in "month NVR1 1 ".
  size_t count(const std::string& prefix) const {
    return size_t(std::count_if(log.begin(), log.end(), [&](const auto& line) { return line.starts_with(prefix); }));
  }
  // Empty until a test fills it, so by default no month has a day with recordings.
  model::DateList monthDays;
  // A recording at 08:00 (an empty answer is asked again, 300 ms apart on the clock).
  Records nvrFiles{std::make_shared<model::RecordFileModel>("20240305080000_100.mp4", 0, QDateTime(kListDay, QTime(8, 0)),
                                                            1000, nlohmann::json::object())};
  std::vector<std::string> log;
};

// Three cameras and two NVRs (neither declaring multi-channel playback) in the device
// store, the shared list with the NVRs' entries, a fake player and a shown window for
// the snack messages.
class LocalDeviceListLogicTest : public local_play_test::LocalPlayTestWorld {
 protected:
  LocalDeviceListLogicTest() {
    // Noon on the list day puts the 08:00 recording in the past.
    clock_.setNow(QDateTime(kListDay, QTime(12, 0)));
    stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
    for (const char* id : {"CAM1", "CAM2", "CAM3"})
      cameras_.push_back(std::make_shared<model::DeviceModel>(id, add(id, id, "IPC")));
    for (const char* id : {"NVR1", "NVR2"}) nvrEntries_.push_back(add(id, id, "NVR"));
    auto& locator = core::Locator::global();
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    locator.put<model::IRecordFileProvider>(records_);
    for (const auto& camera : cameras_) devices_->models.push_back(camera);
    for (const auto& entry : nvrEntries_) {
      auto nvr = std::make_shared<model::DeviceModel>(entry->id(), entry);
      devices_->models.push_back(nvr);
      auto desktop = std::make_shared<model::DeviceDesktop>(nvr);
      desktop->isNvr = true;
      desktops_.push_back(desktop);
      locator.find<widgets::AppDeviceLogic>().state().desktopDevices.add(desktop);
    }
    locator.put<model::IDeviceProvider>(devices_);
    for (const char* method : {"initialOBS", "setLayoutType", "setPause", "quitRecordPlay"})
      player_.answer(method, EncodableValue(true));
    window_.resize(800, 600);
    window_.show();
    // The snack messages are looked up among this window's children, so it has to be shown and
    // active before a test triggers one.
    QApplication::setActiveWindow(&window_);
  }
  ~LocalDeviceListLogicTest() override {
    core::Snack::hide();
    // onClose() is called while the controller and the services in the locator still exist; only
    // then are the locator and the device store emptied. The store is a singleton, so devices or a
    // factory left in it would reach the next test.
    if (controller_) controller_->onClose();
    controller_.reset();
    core::Locator::global().reset();
    stores::DeviceManager::getInstance().clear();
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
  }

  // Channel `index` of NVR `nvr` (0 or 1), in its host's table.
  std::shared_ptr<model::DeviceModel> channel(int nvr, int index) {
    // The id is the host's id and the channel number, NVR1_0 for nvr 0 and index 0. A second call
    // with the same numbers makes a new model with the same id and replaces the one in the table,
    // so selection has to go by id.
    const std::string id = nvrEntries_[size_t(nvr)]->id() + "_" + std::to_string(index);
    auto model = std::make_shared<model::DeviceModel>(id, nvrEntries_[size_t(nvr)]);
    model->nvrId = id;
    desktops_[size_t(nvr)]->nvrList[size_t(index)] = model;
    return model;
  }
  // Makes the controller the helpers below work on, so call it before days(), toggle() or
  // selectedIds(). The returned reference is valid until controller_ is reset or replaced.
  AppLocalPlayLogic& make() {
    controller_ = std::make_unique<AppLocalPlayLogic>(&facade_);
    controller_->state().recordDir = (dir_.path() + "/records").toStdString();
    controller_->state().selectDateTime.set(QDateTime(kListDay, QTime(0, 0)));
    return *controller_;
  }
  // Sets the recording days known for a device or channel id, written as yyyyMMdd.
  void days(const std::string& key, std::vector<std::string> dayTexts) {
    controller_->deviceLogic.state().listDates[key] = std::move(dayTexts);
  }
  // Runs the operation to its end; `step` moves the clock on while it waits.
  void run(QCoro::Task<void> task, milliseconds step = milliseconds(0)) {
    bool done = false;
    // The task and the flag are passed as parameters and not captured: the lambda object is gone
    // after this statement, while parameters live on in the coroutine's frame.
    core::launch(
        [](QCoro::Task<void> inner, bool* out) -> QCoro::Task<void> {
          co_await std::move(inner);
          *out = true;
        }(std::move(task), &done),
        "test step");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // qWaitFor calls this repeatedly while it processes events, so the fake clock moves by
          // one step per call. With a step of 0, work that waits on the clock would not go on and
          // the wait would end after 5000 ms of real time.
          if (step.count() > 0 && !done) clock_.advance(step);
          return done;
        },
        5000));
  }
  // A load that gets an empty NVR day waits on the clock between its attempts; such a test has to
  // pass a step.
  void toggle(const std::shared_ptr<model::DeviceModel>& device, milliseconds step = milliseconds(0)) {
    run(controller_->toggleDeviceSelection(device), step);
  }
  // Keeps the order of selection, which the tests compare along with the ids.
  std::vector<std::string> selectedIds() const {
    std::vector<std::string> ids;
    for (const auto& device : controller_->state().selectedDevices.value()) ids.push_back(device->id);
    return ids;
  }
  // The title of the snack message shown now ("" when none), which it then takes away.
  QString takeSnack() {
    QString title;
    if (core::Snack::isShowing())
      for (auto* label : window_.findChildren<QLabel*>(QStringLiteral("overlayTitle"))) title = label->text();
    // Hiding the message here keeps the next call from reading the same one again.
    core::Snack::hide();
    return title;
  }
  std::vector<int64_t> pausedSlots() {
    std::vector<int64_t> pindexes;
    // Reads the slot from the fourth argument of the calls recorded so far. The list grows through
    // a test, so compare its size or its last entry.
    for (const auto& call : player_.callsOf("setPause"))
      pindexes.push_back(std::get<EncodableList>(call.arguments)[3].LongValue());
    return pindexes;
  }

  std::shared_ptr<MonthRecords> records_ = std::make_shared<MonthRecords>();
  std::shared_ptr<local_play_test::WakingDevices> devices_ = std::make_shared<local_play_test::WakingDevices>();
  std::vector<std::shared_ptr<model::DeviceModel>> cameras_;
  std::vector<std::shared_ptr<model::DeviceInfo>> nvrEntries_;
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktops_;
  QWidget window_;
  std::unique_ptr<AppLocalPlayLogic> controller_;
};

// Four items at most, cameras and channels together; the fifth is refused until one of
// the four goes. Days on another day are enough; no days at all do nothing.
TEST_F(LocalDeviceListLogicTest, SelectionCountsCamerasAndChannelsTogether) {
  auto& controller = make();
  const auto ch0 = channel(0, 0);
  const auto other = channel(1, 0);
  // The month summaries agree with the day lists below, so refreshing a channel's summary does not
  // take its day away.
  records_->monthDays = {QDateTime(kListDay, QTime(0, 0))};
  days("CAM1", {"20240305"});
  days("CAM2", {"20240301"});  // another day only
  days("CAM3", {"20240305"});
  days("NVR1_0", {"20240305"});
  days("NVR2_0", {"20240305"});
  toggle(cameras_[0]);
  toggle(cameras_[1]);
  toggle(ch0);
  toggle(other);
  // Two cameras and two channels fill the four places, in the order they were picked.
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"CAM1", "CAM2", "NVR1_0", "NVR2_0"}));
  EXPECT_EQ(takeSnack(), QString());
  toggle(cameras_[2]);
  EXPECT_EQ(takeSnack(), shell::trKey("选择限制"));
  EXPECT_EQ(selectedIds().size(), 4u);
  // A second toggle removes the item, which frees the place that CAM3 then takes at the end of the
  // list.
  toggle(ch0);
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"CAM1", "CAM2", "NVR2_0"}));
  toggle(cameras_[2]);
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"CAM1", "CAM2", "NVR2_0", "CAM3"}));

  // No days anywhere: nothing happens, nothing is said.
  toggle(cameras_[0]);
  // The days are kept in two places, so both are emptied. CAM1 was deselected just before, leaving
  // three items, so the limit is not what stops this toggle.
  controller.deviceLogic.state().listDates.erase("CAM1");
  controller.state().deviceRecordingDates.remove("CAM1");
  toggle(cameras_[0]);
  EXPECT_EQ(takeSnack(), QString());
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"CAM2", "NVR2_0", "CAM3"}));
}

// Without multi-channel firmware an NVR plays one channel; another NVR's still can.
TEST_F(LocalDeviceListLogicTest, AnNvrWithoutMultiChannelFirmwarePlaysOneChannel) {
  make();
  records_->monthDays = {QDateTime(kListDay, QTime(0, 0))};
  // One channel too many on NVR1 and one channel on NVR2, to show that the rule counts per NVR and
  // not over the selection.
  for (const char* key : {"NVR1_0", "NVR1_1", "NVR2_2"}) days(key, {"20240305"});
  toggle(channel(0, 0));
  toggle(channel(0, 1));
  EXPECT_EQ(takeSnack(), shell::trKey("NVR固件不支持"));
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"NVR1_0"}));
  toggle(channel(1, 2));
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"NVR1_0", "NVR2_2"}));
  // The flag is read from the host's own device at the time of the toggle, so the channel refused
  // above is now accepted.
  desktops_[0]->ownDevice().isNvrSupportNewPb.set(true);
  toggle(channel(0, 1));
  EXPECT_EQ(selectedIds(), (std::vector<std::string>{"NVR1_0", "NVR2_2", "NVR1_1"}));
  // A selected channel's summary was read for the page's month.
  EXPECT_GE(records_->count("month NVR1 1 "), 1u);
}

// One channel stop stops its slot; the last one stops the whole NVR.
TEST_F(LocalDeviceListLogicTest, StoppingTheLastChannelStopsTheWholeNvr) {
  auto& controller = make();
  core::launch(controller.onReady(), "test ready");
  // Waits until the player has been given its layout, since a stop has to reach a player that is
  // set up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.callsOf("setLayoutType").empty(); }, 5000));
  nvrEntries_[0]->device()->setClientPtr(2002);
  auto& host = *desktops_[0];
  const auto ch1 = channel(0, 1);
  const auto ch2 = channel(0, 2);
  // A bit stands for a channel number, so playing channels 1 and 2 gives 6. The slots are numbered
  // separately: slot 0 holds channel 1 and slot 1 holds channel 2.
  host.replayPlayMaskNvr.setBit(1);
  host.replayPlayMaskNvr.setBit(2);
  host.pindexs.setInt8(0, 1);
  host.pindexs.setInt8(1, 2);
  controller.stopNvrRecordPlay(ch2);
  // The stop is not awaited, so the test waits for the player call before it looks at the mask.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pausedSlots().size() == 1; }, 5000));
  EXPECT_EQ(pausedSlots(), (std::vector<int64_t>{1})) << "the slot that holds channel 2";
  // Clearing bit 2 takes the mask from 6 to 2, so channel 1 still counts as playing.
  EXPECT_EQ(host.replayPlayMaskNvr.value(), int64_t{1} << 1);
  controller.stopNvrRecordPlay(ch1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pausedSlots().size() == 2; }, 5000));
  // Channel 1 sat in slot 0, but with no bit left afterwards the call names -1 and not that slot.
  EXPECT_EQ(pausedSlots().back(), -1) << "the whole NVR";
  EXPECT_EQ(host.replayPlayMaskNvr.value(), 0);
  // A channel of an NVR that is no longer listed: nothing.
  controller.deviceLogic.state().desktopDevices.clear();
  controller.stopNvrRecordPlay(channel(0, 3));
  // There is no call to wait for, so the event loop gets 20 ms in which an unwanted one could show
  // up.
  QTest::qWait(20);
  EXPECT_EQ(pausedSlots().size(), 2u);
}

// Resuming starts the file that holds the last position; in a gap it does nothing.
TEST_F(LocalDeviceListLogicTest, ResumingInAGapDoesNothing) {
  auto& controller = make();
  auto& state = controller.state();
  widgets::RecordFileTimeline first;
  first.startTime = 100;
  first.endTime = 200;
  first.fileName = "a.mp4";
  widgets::RecordFileTimeline second = first;
  second.startTime = 300;
  second.endTime = 400;
  second.fileName = "b.mp4";
  state.timelineRecordings.put("CAM1", {first, second});
  // 250 lies between the files 100..200 and 300..400. No file holds it, so no start position, file
  // name or record query may result.
  state.devicePlayProgress.put("CAM1", 250);
  run(controller.continueRecordPlay(cameras_[0]));
  EXPECT_EQ(state.clickPosSecTime.count("CAM1"), 0u);
  EXPECT_TRUE(state.currentPlayingFileName.empty());
  EXPECT_EQ(records_->log, std::vector<std::string>{});
}

// A day pick moves the page's day and reloads the selected items; a month change only
// refreshes the NVR channels' summaries, one after the other, and keeps the day.
TEST_F(LocalDeviceListLogicTest, AMonthChangeRefreshesOnlyNvrSummaries) {
  auto& controller = make();
  records_->monthDays = {QDateTime(kListDay, QTime(0, 0))};
  for (const char* key : {"CAM1", "NVR1_0", "NVR2_3"}) days(key, {"20240305"});
  toggle(cameras_[0]);
  toggle(channel(0, 0));
  toggle(channel(1, 3));
  ASSERT_EQ(selectedIds().size(), 3u);
  // Selecting the three items has queried records already; the log is emptied so that it holds
  // just what the month change asks.
  records_->log.clear();
  run(controller.selectedDate(QDateTime(QDate(2024, 4, 1), QTime(0, 0))));
  // The camera is not queried, and the month is written without a leading zero. The exact list
  // also fixes the order of the two requests.
  EXPECT_EQ(records_->log, (std::vector<std::string>{"month NVR1 0 2024,4", "month NVR2 3 2024,4"}));
  // Two dates are in play: the page's day stays on 5 March while the calendar's date moves to 1
  // April.
  EXPECT_EQ(controller.state().selectDateTime.value()->date(), kListDay);
  EXPECT_EQ(controller.deviceLogic.state().selectDateLocalPlay.value().date(), QDate(2024, 4, 1));

  controller.showDatePicker.set(true);
  controller.calendarFloating.set(false);
  records_->log.clear();
  controller.selectSingleDate(QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
  EXPECT_TRUE(controller.showDatePicker.value()) << "a docked calendar stays open";
  EXPECT_EQ(controller.state().selectDateTime.value()->date(), QDate(2024, 3, 4));
  // The pick itself returns at once and the reload follows later, so the card query is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return records_->count("card CAM1") == 1; }, 5000));
  controller.calendarFloating.set(true);
  controller.selectSingleDate(QDateTime(kListDay, QTime(0, 0)));
  EXPECT_FALSE(controller.showDatePicker.value()) << "a floating one closes";
}

// The channel whose summary holds the day but whose list came back empty is asked once
// more 800 ms later, unless the day changed; a close cancels the retry.
TEST_F(LocalDeviceListLogicTest, AnEmptyChannelDayIsReloadedOnce) {
  struct Case {
    const char* what;
    // Runs 799 ms after the first load has ended, one millisecond before the reload is due.
    std::function<void(AppLocalPlayLogic&)> meanwhile;
    bool reloads;
  };
  const std::vector<Case> cases{
      {"nothing changed", [](AppLocalPlayLogic&) {}, true},
      {"the day changed",
       [](AppLocalPlayLogic& c) { c.state().selectDateTime.set(QDateTime(QDate(2024, 3, 4), QTime(0, 0))); }, false},
      {"the page closed",
       [this](AppLocalPlayLogic& c) {
         // After this the loop's controller reference is dead; the lines that follow use
         // controller_ and test it for null.
         c.onClose();
         controller_.reset();
       },
       false},
  };
  records_->monthDays = {QDateTime(kListDay, QTime(0, 0))};
  // The summary says the day has recordings while the list is empty. This disagreement is what
  // leads to the reload.
  records_->nvrFiles.clear();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    auto& controller = make();
    days("NVR1_0", {"20240305"});
    // The 300 ms step matches the gap between attempts, so the first load can use them up and the
    // toggle can end.
    toggle(channel(0, 0), milliseconds(300));
    ASSERT_EQ(selectedIds(), std::vector<std::string>{"NVR1_0"});
    // Taken as the baseline after the first load, so the checks below see an increase and do not
    // depend on the number of attempts.
    const size_t asked = records_->count("nvr NVR1 0");
    ASSERT_GE(asked, 1u);
    clock_.advance(milliseconds(799));
    QTest::qWait(10);
    EXPECT_EQ(records_->count("nvr NVR1 0"), asked);
    test.meanwhile(controller);
    clock_.advance(milliseconds(1));
    // The timer fires on the fake clock, but the coroutine it starts goes on in the real event
    // loop, which needs a moment.
    QTest::qWait(30);
    EXPECT_EQ(records_->count("nvr NVR1 0") > asked, test.reloads);
    if (controller_) controller_->onClose();
    controller_.reset();
    // Eleven attempts have ten gaps of 300 ms, 3 s in total, so 5 s lets a started reload finish
    // before the next case.
    clock_.advance(std::chrono::seconds(5));  // the reload's own retries end
    QTest::qWait(10);
  }
}

// Two channels whose loads end together each get their own reload.
TEST_F(LocalDeviceListLogicTest, TwoEmptyChannelsAreEachReloaded) {
  auto& controller = make();
  // Without this flag the second channel of the same NVR would be refused and there would be just
  // one load.
  desktops_[0]->ownDevice().isNvrSupportNewPb.set(true);
  records_->monthDays = {QDateTime(kListDay, QTime(0, 0))};
  records_->nvrFiles.clear();
  days("NVR1_0", {"20240305"});
  days("NVR1_1", {"20240305"});
  // Both toggles are launched without waiting, so their loads overlap and end at about the same
  // time.
  core::launch(controller.toggleDeviceSelection(channel(0, 0)), "test toggle 0");
  core::launch(controller.toggleDeviceSelection(channel(0, 1)), "test toggle 1");
  // Each empty day is asked 11 times, 300 ms apart; a reload asks 11 times more.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        clock_.advance(milliseconds(100));
        // 22 is the 11 attempts of the first load and the 11 of the reload. If the channels shared
        // one pending reload, the later would replace the earlier and one count would stay at 11.
        return records_->count("nvr NVR1 0") >= 22 && records_->count("nvr NVR1 1") >= 22;
      },
      5000))
      << records_->count("nvr NVR1 0") << " " << records_->count("nvr NVR1 1");
}

// Two closes within 260 ms close once; an open meanwhile is ignored. The open slides
// in after the next frame.
TEST_F(LocalDeviceListLogicTest, TheSlidePanelOpensAndClosesOnce) {
  auto& controller = make();
  // The panel starts 400 to the right, out of sight, and is moved to 0 in a later step; setting
  // both at once would leave nothing to animate.
  controller.openFileListPanel(cameras_[0], 400);
  EXPECT_TRUE(controller.showFileListPanel.value());
  EXPECT_EQ(controller.panelRight.value(), 400);
  // No time has to pass, but the clock and the event loop must both get a turn for the step after
  // the next frame to run.
  clock_.advance(milliseconds(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(controller.panelRight.value(), 0);

  controller.closeFileListPanel(400);
  clock_.advance(milliseconds(200));
  // The different width makes an accepted second close visible: panelRight would become 300 and
  // not stay at 400.
  controller.closeFileListPanel(300);
  controller.openFileListPanel(cameras_[1], 400);
  EXPECT_EQ(controller.panelRight.value(), 400);
  EXPECT_EQ(controller.panelDevice.value(), cameras_[0]);
  // 200 + 60 reaches the 260 ms of the first close, which hides the panel and lets go of its
  // device.
  clock_.advance(milliseconds(60));
  EXPECT_FALSE(controller.showFileListPanel.value());
  EXPECT_EQ(controller.panelDevice.value(), nullptr);
  EXPECT_FALSE(controller.panelClosing.value());
  // Counted from the second close, 260 ms would end at 460 ms. The clock now stands at 560 ms,
  // past that point.
  clock_.advance(milliseconds(300));
  EXPECT_FALSE(controller.showFileListPanel.value()) << "the second close did not run later";

  // Closing the page with a close under way runs nothing afterwards.
  controller.openFileListPanel(cameras_[1], 400);
  controller.closeFileListPanel(400);
  // The close begun above still has its 260 ms to run. onClose() has to cancel it, or advancing
  // the clock would call into a controller that is gone.
  controller.onClose();
  controller_.reset();
  clock_.advance(milliseconds(300));
  SUCCEED();
}

TEST_F(LocalDeviceListLogicTest, RowTextsFoldsAndCopies) {
  auto& controller = make();
  // Values outside 0..3, here -1 and 7, give the text for an unknown state.
  const std::pair<int, const char*> subtitles[] = {
      {-1, "未知状态"}, {0, "离线"}, {1, "无录像"}, {2, "有录像"}, {3, "仅有本机录像"}, {7, "未知状态"}};
  for (const auto& [state, key] : subtitles)
    EXPECT_EQ(LocalDeviceListLogic::getItemSubTitle(state), shell::trKey(key)) << state;
  EXPECT_EQ(controller.recordingStateOf("CAM1"), 1) << "no entry counts as no recordings";
  controller.state().syncService->deviceHasRecordFile.put("CAM1", 2);
  EXPECT_EQ(controller.recordingStateOf("CAM1"), 2);

  auto& host = *desktops_[0];
  // Set to false first, so that the true found after unfolding can come from that call alone. It
  // is reset again before folding, which must leave it false.
  controller.deviceLogic.state().refreshNvrDevices.set(false);
  controller.expandedToggledNvrDevice(host);
  EXPECT_FALSE(host.isNvrRecordListFold.value());
  EXPECT_TRUE(controller.deviceLogic.state().refreshNvrDevices.value()) << "unfolding refreshes the channels";
  controller.deviceLogic.state().refreshNvrDevices.set(false);
  controller.expandedToggledNvrDevice(host);
  EXPECT_TRUE(host.isNvrRecordListFold.value());
  EXPECT_FALSE(controller.deviceLogic.state().refreshNvrDevices.value());
  controller.selectedNvrDevice(host, 2);
  EXPECT_EQ(host.deviceReplaySelectedNvrChannel.value(), 2);
  // Without a channel the call selects none, which is stored as -1.
  controller.selectedNvrDevice(host);
  EXPECT_EQ(host.deviceReplaySelectedNvrChannel.value(), -1);

  controller.copyDeviceId(QStringLiteral("VSTC-123456-ABCDE"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("VSTC-123456-ABCDE"));
  EXPECT_EQ(takeSnack(), shell::trKey("复制成功"));

  controller.updateSearchKeyword(QStringLiteral("door"));
  // The keyword is stored under the list's active play mode, so it has to be read back with the
  // same key.
  EXPECT_EQ(*controller.deviceLogic.state().searchKeyword.find(controller.deviceLogic._activeDeviceListPlayMode()), "door");
  controller.clearSearchKeyword();
  EXPECT_EQ(controller.searchQuery.value(), QString());
}

// The route keeps one page and controller until dispose; the page's side panel takes a
// quarter of the window within 500..800, or the stored width.
class LocalPlayPageTest : public LocalDeviceListLogicTest {
 protected:
  // Runs before the base destructor, so the route's page and controller go while the locator and
  // the devices are still there. The stores are closed after them.
  ~LocalPlayPageTest() override {
    AppLocalPlayConfig::dispose();
    shell::AppStores::close();
  }
};

TEST_F(LocalPlayPageTest, TheRouteRunsItsBindingOnceUntilDispose) {
  EXPECT_EQ(AppLocalPlayConfig::getPage().name, QStringLiteral("/local_play"));
  AppLocalPlayConfig::dispose();  // nothing cached: nothing happens
  QWidget* page = AppLocalPlayConfig::getWidget();
  ASSERT_NE(page, nullptr);
  // tryFind gives null when nothing is registered, so it can be used to check both the
  // registration and its end.
  auto* first = core::Locator::global().tryFind<AppLocalPlayLogic>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AppLocalPlayConfig::getWidget(), page);
  EXPECT_EQ(core::Locator::global().tryFind<AppLocalPlayLogic>(), first);
  EXPECT_TRUE(static_cast<AppLocalPlayPage*>(page)->canBack());
  AppLocalPlayConfig::dispose();
  EXPECT_EQ(core::Locator::global().tryFind<AppLocalPlayLogic>(), nullptr);
  // The device list part is registered separately, under the controller's tag, so dispose() has
  // two entries to remove.
  EXPECT_EQ(core::Locator::global().tryFind<LocalDeviceListLogic>(AppLocalPlayLogic::tag()), nullptr);
  // Only a non-null page is checked, because a new page could be given the address of the old one.
  ASSERT_NE(AppLocalPlayConfig::getWidget(), nullptr);
  EXPECT_NE(core::Locator::global().tryFind<AppLocalPlayLogic>(), nullptr);
}

TEST_F(LocalPlayPageTest, APageWithoutItsRouteRegistersAControllerOnlyWhenNoneIs) {
  {
    AppLocalPlayPage page;
    ASSERT_NE(core::Locator::global().tryFind<AppLocalPlayLogic>(), nullptr);
  }
  // The first page is gone and its controller is still registered. The second page has to take it
  // over; a new registration would show up as a different pointer.
  auto* registered = core::Locator::global().tryFind<AppLocalPlayLogic>();
  AppLocalPlayPage again;
  EXPECT_EQ(core::Locator::global().tryFind<AppLocalPlayLogic>(), registered);
  // The route did not create this controller and does not dispose of it, so it is removed by hand.
  core::Locator::global().deleteInstance<AppLocalPlayLogic>();
}

TEST_F(LocalPlayPageTest, TheDeviceListWidthIsAQuarterWithin500To800OrTheStoredOne) {
  // A new store in the temporary directory holds no width yet, so the loop below sees the computed
  // one.
  shell::AppStores::open(dir_.path() + "/stores");
  // A quarter of 1600 is 400 and is raised to 500, a quarter of 2800 is 700 and stays, and a
  // quarter of 4000 is 1000 and is cut to 800.
  const std::pair<int, int> rows[] = {{1600, 500}, {2800, 700}, {4000, 800}};
  for (const auto& [windowWidth, listWidth] : rows) {
    SCOPED_TRACE(windowWidth);
    AppLocalPlayPage page;
    page.resize(windowWidth, 900);
    page.build();
    page.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.deviceListWidth(), listWidth);
    auto* side = page.findChild<widgets::ResizableRightSidePanel*>(QStringLiteral("appLocalPlayDeviceListPanel"));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->width(), listWidth);
    EXPECT_NE(side->findChild<QWidget*>(QStringLiteral("localDeviceList")), nullptr);
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("localVideoPanel")), nullptr);
    EXPECT_EQ(core::Locator::global().find<widgets::DeviceVideoSyncService>().dpi, page.devicePixelRatioF());
  }
  // At a window width of 1600 the computed width would be 500, so 640 can come from the store
  // alone.
  ASSERT_TRUE(shell::AppStores::settingsBox()->set(AppLocalPlayPage::kDeviceListWidthKey, 640.0));
  AppLocalPlayPage page;
  page.resize(1600, 900);
  page.build();
  page.show();
  QCoreApplication::processEvents();
  auto* side = page.findChild<widgets::ResizableRightSidePanel*>(QStringLiteral("appLocalPlayDeviceListPanel"));
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->width(), 640);
  core::Locator::global().deleteInstance<AppLocalPlayLogic>();
}

// The batch helper's answer to a failed file, in the text form the replay pages log.
TEST(ReplayBatchFileFailureActionTest, TextForms) {
  using widgets::ReplayBatchFileFailureAction;
  // The text is the type name, a dot and the value's name; a renamed value would change what
  // appears in the logs.
  EXPECT_EQ(toString(ReplayBatchFileFailureAction::retry), "ReplayBatchFileFailureAction.retry");
  EXPECT_EQ(toString(ReplayBatchFileFailureAction::continueNext), "ReplayBatchFileFailureAction.continueNext");
  EXPECT_EQ(toString(ReplayBatchFileFailureAction::cancel), "ReplayBatchFileFailureAction.cancel");
}

}  // namespace
}  // namespace pages
