/*
 * Drives the controller of local playback against a fake player, scripted record lists and a fixed
 * clock. A load asks a card or an NVR for a day, merges the cached copies found on disk and leaves
 * the result in the controller's state as timelines, visible types and load times. Other tests
 * cover the controller's registrations in the locator, its one subscription to the player's
 * events, the hook that keeps a controller for the process, and the calendar, colours and covers.
 * Calls go out through the player's fake channel and events come back through the sink captured by
 * the fixture, so a test must wait for the subscription before it sends any.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/clock.h"
#include "core/coro.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "core/scoped_locator.h"
#include "core/secret_protector.h"
#include "device/camera_device/camera_device.h"
#include "device/scoped_device_state.h"
#include "engine/engine.h"
#include "engine/event_channel.h"
#include "fake_player_channel.h"
#include "model/interface/i_small_providers.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "pages/app_loca_play/app_loca_play_config.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_record_cache.h"
#include "pages/app_loca_play/local_replay_engine.h"
#include "pages/app_loca_play/local_playback_refresh.h"
#include "local_play_test_world.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "player_binding/video_control_state.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
using model::RecordFileModel;
constexpr int64_t kLocalHandle = 1001;
constexpr const char* kLocalCamera = "CAM1";
constexpr const char* kNvr = "NVR1";
// The one day of these tests appears in three forms: 20240305 in folders, file names and queries,
// 2024-3-5 without leading zeros in the state's keys, and as the date of the fixed clock.
const QDate kLogicDay(2024, 3, 5);

// Places the file on kLogicDay whatever its name says; a file of another day needs its recordTime
// changed afterwards.
std::shared_ptr<RecordFileModel> card(const std::string& name, QTime at, int64_t alarm) {
  return std::make_shared<RecordFileModel>(name, alarm, QDateTime(kLogicDay, at), 1000, nlohmann::json::object());
}

// The card and NVR lists: each query is logged; `holding` keeps a query waiting.
class ScriptedRecords final : public model::IRecordFileProvider {
 public:
  QCoro::Task<model::DateList> getRecordMonthDate(std::string, int, int, std::string) override { co_return {}; }
  QCoro::Task<Records> getRecordFileDayDate(std::string deviceId, int channel, int mask, std::string qtime) override {
    // The log is the proof of order and number of queries. It is written before the answer, in the
    // form "nvr NVR1 2 -1 ...".
    log.push_back("nvr " + deviceId + " " + std::to_string(channel) + " " + std::to_string(mask) + " " + qtime);
    Records answer = nvrFiles;
    co_return answer;
  }
  QCoro::Task<std::optional<Records>> getRecordFile(std::string deviceId, bool, std::string dayName,
                                                    bool typeSearch) override {
    // Logged before the wait, so a test can see that a held query has arrived.
    log.push_back("card " + deviceId + " " + dayName + (typeSearch ? " typed" : ""));
    while (holding) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    std::optional<Records> answer = cardFiles;
    co_return answer;
  }
  QCoro::Task<bool> clearCache(std::string) override { co_return true; }
  // Starts as an empty list and not as no value, so a camera without a script answers with a day
  // that has no files.
  std::optional<Records> cardFiles = Records{};
  Records nvrFiles;
  std::vector<std::string> log;
  bool holding = false;
};

using local_play_test::WakingDevices;

// A controller over a world of its own: an empty locator with the device list, the
// sync service and scripted providers, a listed camera with a client handle and a
// listed NVR, a fake player and the native side of the record event channel.
class LocalPlayLogicTest : public local_play_test::LocalPlayTestWorld {
 protected:
  // Puts everything the controller looks up in place before any test makes one. It leaves the sync
  // service out on purpose, so that the tests can see the controller make it.
  LocalPlayLogicTest() {
    auto& devices = stores::DeviceManager::getInstance();
    devices.setEntryFactory(model::makeDeviceInfo);
    camera_ = std::make_shared<model::DeviceModel>(kLocalCamera, add(kLocalCamera, "Front door", "IPC"));
    if (camera_->data) camera_->data->device()->setClientPtr(kLocalHandle);
    nvrEntry_ = add(kNvr, "Recorder", "NVR");
    nvr_ = std::make_shared<model::DeviceModel>(kNvr, nvrEntry_);
    auto& locator = core::Locator::global();
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    locator.put<model::IRecordFileProvider>(records_);
    devicesProvider_->models = {camera_, nvr_};
    locator.put<model::IDeviceProvider>(devicesProvider_);
    // The channel object is a temporary; the handler stays registered under the channel's name,
    // and the destructor removes it through another temporary of the same name.
    engine::EventChannel(engine_.native_messenger(), "app_record_player_eChannel")
        .SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
            [this](const EncodableValue* argument, std::unique_ptr<engine::EventSink> sink) {
              listenArgument_ = argument && argument->Is<std::string>() ? std::get<std::string>(*argument) : "";
              // Keeping the sink lets a test speak as the player. It is null before the
              // subscription and again after the cancel, and the tests wait on both changes.
              sink_ = std::move(sink);
              return nullptr;
            },
            [this](const EncodableValue*) {
              sink_.reset();
              return nullptr;
            }));
    // These two calls belong to the start of the tab; without an answer to them ready() would have
    // nothing to wait for.
    player_.answer("initialOBS", EncodableValue(true));
    player_.answer("setLayoutType", EncodableValue(true));
    clock_.setNow(QDateTime(kLogicDay, QTime(12, 0)));
  }
  ~LocalPlayLogicTest() override {
    // The order matters: the controller goes while the channel, the locator and the device manager
    // still exist. The handler follows, as it points into this fixture. The device manager is
    // shared by the process, so its entries and factory are cleared for the next test.
    controller_.reset();
    engine::EventChannel(engine_.native_messenger(), "app_record_player_eChannel").SetStreamHandler(nullptr);
    core::Locator::global().reset();
    stores::DeviceManager::getInstance().clear();
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
  }

  // The controller the live page's hook keeps, once its load of the camera's day ended.
  AppLocalPlayLogic* keptByTheHook() {
    // The controller is looked up as soon as launch returns, so the hook has to make it before it
    // first waits. Null means that no controller was made or that its load did not end within 5
    // seconds.
    core::launch(hook_.refreshDeviceRecordings(camera_), "test hook");
    auto* kept = core::Locator::global().tryFind<AppLocalPlayLogic>();
    if (kept == nullptr ||
        !QTest::qWaitFor([&] { return !*kept->state().deviceLoadingStates.find(kLocalCamera); }, 5000))
      return nullptr;
    return kept;
  }

  std::shared_ptr<model::DeviceModel> channel(int index) {
    // Channels share the recorder's entry and differ in their id, such as NVR1_2; loading that one
    // is expected to wake "NVR1 2".
    auto model = std::make_shared<model::DeviceModel>(std::string(kNvr) + "_" + std::to_string(index), nvrEntry_);
    model->nvrId = model->id;
    model->name.set("Ch" + std::to_string(index));
    return model;
  }
  AppLocalPlayLogic& make() {
    // The new controller is built before the assignment destroys the old one, so a test that makes
    // a second one closes the first beforehand, or the two would be registered at the same time.
    // The record folder points into the test's own directory.
    controller_ = std::make_unique<AppLocalPlayLogic>(&facade_);
    controller_->state().recordDir = (dir_.path() + "/records").toStdString();
    return *controller_;
  }
  void ready() {
    core::launch(controller_->onReady(), "test ready");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink_ != nullptr && !player_.callsOf("setLayoutType").empty(); }, 5000));
  }
  widgets::DeviceVideoSyncService& sync() { return core::Locator::global().find<widgets::DeviceVideoSyncService>(); }
  bool load(const std::shared_ptr<model::DeviceModel>& device) {
    // The optional keeps "not finished" apart from "finished with false". Both come back as false,
    // but a load that takes over 5 seconds also fails the test.
    std::optional<bool> loaded;
    core::launch(
        [](AppLocalPlayLogic* logic, std::shared_ptr<model::DeviceModel> device,
           std::optional<bool>* out) -> QCoro::Task<void> {
          *out = co_await logic->loadDeviceRecordings(device);
        }(controller_.get(), device, &loaded),
        "test load");
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 5000));
    return loaded.value_or(false);
  }
  // A cached copy of `bytes` bytes in the device's day folder.
  void cached(const std::string& deviceId, const std::string& name, int bytes = 10) {
    // Matches the folder layout under recordDir: device id, then day. With zero bytes the file is
    // created empty, which a load treats differently from a filled copy.
    const QString folder = dir_.path() + "/records/" + QString::fromStdString(deviceId) + "/20240305";
    QDir().mkpath(folder);
    QFile file(folder + "/" + QString::fromStdString(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
  }
  // The visible list is what the type filter lets through; with false the unfiltered one is read.
  // A device without an entry and one without files both give an empty list.
  std::vector<std::string> names(const std::string& deviceId, bool visibleOnly = true) {
    const auto& map =
        visibleOnly ? controller_->state().timelineRecordings : controller_->state().allTimelineRecordings;
    std::vector<std::string> out;
    if (const auto* entries = map.find(deviceId))
      for (const auto& entry : *entries) out.push_back(entry.fileName);
    return out;
  }

  std::unique_ptr<engine::EventSink> sink_;
  std::string listenArgument_;
  std::shared_ptr<ScriptedRecords> records_ = std::make_shared<ScriptedRecords>();
  std::shared_ptr<WakingDevices> devicesProvider_ = std::make_shared<WakingDevices>();
  std::shared_ptr<model::DeviceInfo> nvrEntry_;
  std::shared_ptr<model::DeviceModel> camera_;
  LocalPlaybackRecordingsRefresh hook_;
  std::shared_ptr<model::DeviceModel> nvr_;
  std::unique_ptr<AppLocalPlayLogic> controller_;
};

TEST_F(LocalPlayLogicTest, RegistersItsFacesUntilItClosesAndMakesTheSyncServiceOnce) {
  auto& locator = core::Locator::global();
  // Shows that the fixture did not register the service, so the one found below must come from the
  // controller.
  EXPECT_EQ(locator.tryFind<widgets::DeviceVideoSyncService>(), nullptr);
  auto& controller = make();
  const std::string tag = AppLocalPlayLogic::tag();
  EXPECT_EQ(tag, "AppLocalPlayState");
  // The casts matter: a controller with several base classes can have a different address for
  // each, so the expected pointer is converted to the same face as the registered one.
  EXPECT_EQ(locator.tryFind<LocalDeviceListLogic>(tag), static_cast<LocalDeviceListLogic*>(&controller));
  EXPECT_EQ(locator.tryFind<LocalVideoPanelLogic>(tag), static_cast<LocalVideoPanelLogic*>(&controller));
  EXPECT_EQ(locator.tryFind<widgets::IReplayPauseControl>(widgets::IReplayPauseControl::kRecordPageTag),
            static_cast<widgets::IReplayPauseControl*>(&controller));
  auto* made = locator.tryFind<widgets::DeviceVideoSyncService>();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(controller.state().syncService, made);
  EXPECT_EQ(controller.replay().timelineChannel, 2);
  // Closing takes the three faces out of the locator while the controller object still exists, so
  // nobody can find it between the close and its end.
  controller.onClose();
  EXPECT_EQ(locator.tryFind<LocalDeviceListLogic>(tag), nullptr);
  EXPECT_EQ(locator.tryFind<LocalVideoPanelLogic>(tag), nullptr);
  EXPECT_EQ(locator.tryFind<widgets::IReplayPauseControl>(widgets::IReplayPauseControl::kRecordPageTag), nullptr);
  EXPECT_EQ(locator.tryFind<widgets::DeviceVideoSyncService>(), made) << "kept for the process";
  auto& next = make();
  EXPECT_EQ(next.state().syncService, made) << "the live and cloud tabs' service is reused";
}

// The tab opened while the player still starts subscribes once the start ends, once.
TEST_F(LocalPlayLogicTest, ATabOpenedWhileThePlayerStartsGetsItsEvents) {
  // Holds back the answer to the player's start, which keeps the controller in the state
  // "starting" until the release below.
  player_.hold("initialOBS");
  auto& controller = make();
  core::launch(controller.onReady(), "test ready");
  // A second call during the start must neither start the player again, hence one held call, nor
  // add a second subscription later.
  core::launch(controller.onReady(), "test ready again");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("initialOBS") == 1; }, 5000));
  EXPECT_FALSE(controller.subscribed());
  player_.release("initialOBS");
  ASSERT_TRUE(QTest::qWaitFor([&] { return sink_ != nullptr && !player_.callsOf("setLayoutType").empty(); }, 5000));
  // Leaves a short time for a second layout call to arrive, since the wait above ends at the first
  // one.
  QTest::qWait(20);
  EXPECT_EQ(listenArgument_, "create_record_palyer_event");
  const auto layouts = player_.callsOf("setLayoutType");
  ASSERT_EQ(layouts.size(), 1u);
  const auto& arguments = std::get<EncodableList>(layouts[0].arguments);
  EXPECT_EQ(arguments[0].LongValue(), 1);
  EXPECT_EQ(arguments[1].LongValue(), player_binding::indexOf(player_binding::LayoutMode::grid2x2));
  EXPECT_NE(sync().currentLayoutMode.find(widgets::DesktopPlayMode::recordPlayMode), nullptr);
  EXPECT_TRUE(sync().playerInit);
  controller.onClose();
  EXPECT_FALSE(controller.subscribed()) << "the controller owns the stream";
}

// The live page's hook after a saved recording: one controller made and kept for the
// process, and the day's load started without waiting for it.
TEST_F(LocalPlayLogicTest, TheLivePagesHookMakesOneKeptControllerAndReturnsBeforeTheLoad) {
  records_->holding = true;
  // The card has one file, but the held query delays it. That makes the moment visible in which
  // the hook has returned and the list is still empty.
  records_->cardFiles = ScriptedRecords::Records{card("20240305100000_100.mp4", QTime(10, 0), 0)};
  LocalPlaybackRecordingsRefresh hook;
  bool returned = false;
  core::launch(
      [](LocalPlaybackRecordingsRefresh* hook, std::shared_ptr<model::DeviceModel> device,
         bool* done) -> QCoro::Task<void> {
        co_await hook->refreshDeviceRecordings(device);
        *done = true;
      }(&hook, camera_, &returned),
      "test hook");
  ASSERT_TRUE(QTest::qWaitFor([&] { return returned; }, 5000));
  auto& locator = core::Locator::global();
  auto* logic = locator.tryFind<AppLocalPlayLogic>();
  ASSERT_NE(logic, nullptr);
  EXPECT_TRUE(*logic->state().deviceLoadingStates.find(kLocalCamera)) << "returned while the day loads";
  // The entry for the camera already exists while the load runs; it is empty, not missing.
  EXPECT_TRUE(logic->state().recordings.find(kLocalCamera)->empty());
  records_->holding = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !*logic->state().deviceLoadingStates.find(kLocalCamera); }, 5000));
  EXPECT_EQ(logic->state().recordings.find(kLocalCamera)->size(), 1u);
  EXPECT_EQ(records_->log, (std::vector<std::string>{"card CAM1 20240305"}));

  // The plain delete that removes a page's controller elsewhere must be refused for this one.
  EXPECT_FALSE(locator.deleteInstance<AppLocalPlayLogic>()) << "permanent";
  core::launch(hook.refreshDeviceRecordings(camera_), "test hook again");
  // The second refresh must ask the card again and not answer from the first load, so the log
  // grows to two.
  ASSERT_TRUE(QTest::qWaitFor([&] { return records_->log.size() == 2; }, 5000));
  EXPECT_EQ(locator.tryFind<AppLocalPlayLogic>(), logic) << "the kept controller serves again";
}

// The tab opened after the hook kept a controller: its binding keeps that one, and the
// video panel's and device list's faces still lead to it (a second controller made and
// thrown away would leave them pointing at freed memory: a blank tab).
TEST_F(LocalPlayLogicTest, TheTabOpenedAfterTheHookServesTheKeptController) {
  auto* kept = keptByTheHook();
  ASSERT_NE(kept, nullptr);
  auto& locator = core::Locator::global();
  const std::string tag = AppLocalPlayLogic::tag();
  // Runs the same step that opening the tab runs, with a controller already registered.
  AppLocalPlayConfig::getPage().binding();
  EXPECT_EQ(locator.tryFind<AppLocalPlayLogic>(), kept);
  EXPECT_EQ(locator.tryFind<LocalVideoPanelLogic>(tag), static_cast<LocalVideoPanelLogic*>(kept));
  EXPECT_EQ(locator.tryFind<LocalDeviceListLogic>(tag), static_cast<LocalDeviceListLogic*>(kept));
  EXPECT_EQ(locator.tryFind<widgets::IReplayPauseControl>(tag), static_cast<widgets::IReplayPauseControl*>(kept));
}

// The kept controller outlives the device list it was made beside: a load after the
// list was made anew reads the new one, and one without a list fails.
TEST_F(LocalPlayLogicTest, TheKeptControllerReadsTheDeviceListOfTheMoment) {
  auto* logic = keptByTheHook();
  ASSERT_NE(logic, nullptr);
  auto& locator = core::Locator::global();
  // Replaces the device list under a living controller. A reference kept from the time the
  // controller was made would now point at a destroyed object.
  locator.deleteInstance<widgets::AppDeviceLogic>(std::string(), true);
  auto& fresh = locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  // This day is known to the new list alone, so a successful load shows that the controller looked
  // the list up again.
  fresh.state().listDates["NVR1_1"] = {"20240305"};
  records_->nvrFiles = {card("20240305080000_100.mp4", QTime(8, 0), 0)};
  logic->state().selectDateTime.set(QDateTime(kLogicDay, QTime(9, 0)));
  // The load() helper works on controller_, which is empty here because the hook made the
  // controller, so the task is started by hand.
  std::optional<bool> loaded;
  core::launch(
      [](AppLocalPlayLogic* logic, std::shared_ptr<model::DeviceModel> device, std::optional<bool>* out)
          -> QCoro::Task<void> { *out = co_await logic->loadDeviceRecordings(device); }(logic, channel(1), &loaded),
      "test load");
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 5000));
  EXPECT_TRUE(*loaded);
  EXPECT_EQ(logic->state().timelineRecordings.find("NVR1_1")->size(), 1u);
  locator.deleteInstance<widgets::AppDeviceLogic>(std::string(), true);
  loaded.reset();
  core::launch(
      [](AppLocalPlayLogic* logic, std::shared_ptr<model::DeviceModel> device, std::optional<bool>* out)
          -> QCoro::Task<void> { *out = co_await logic->loadDeviceRecordings(device); }(logic, channel(1), &loaded),
      "test load");
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 5000));
  EXPECT_FALSE(*loaded) << "no device list: the NVR's day cannot be read";
  // The texture is mapped to a camera, yet the name comes from the device list. Without a list the
  // answer is empty instead of a failure.
  logic->state().syncService->videoToDeviceMap.put(41, kLocalCamera);
  EXPECT_EQ(logic->getDevNameBytxtId(41), std::nullopt);
}

// Without a device list the hook makes nothing (and does not throw).
TEST_F(LocalPlayLogicTest, TheHookWithoutADeviceListMakesNothing) {
  core::Locator::global().deleteInstance<widgets::AppDeviceLogic>(std::string(), true);
  LocalPlaybackRecordingsRefresh hook;
  core::launch(hook.refreshDeviceRecordings(camera_), "test hook");
  // Nothing is expected to happen, so there is no condition to wait for; the pause gives a late
  // controller the chance to show up.
  QTest::qWait(20);
  EXPECT_EQ(core::Locator::global().tryFind<AppLocalPlayLogic>(), nullptr);
}

// A camera's day: the card list with its cached copies, the copies it no longer lists
// typed by their code, an empty copy removed, and a live recording typed 21.
TEST_F(LocalPlayLogicTest, ACameraDayMergesItsCachedCopies) {
  auto& controller = make();
  // Makes the query a typed one: the log below ends in "typed", which it does not for a camera
  // without this setting.
  camera_->supportRecordTypeSeach.set(2);
  records_->cardFiles = ScriptedRecords::Records{card("20240305100000_010.mp4", QTime(10, 0), 1),
                                                 card("20240305101000_000.mp4", QTime(10, 10), 2),
                                                 card("20240304235000_010.mp4", QTime(23, 50), 1)};
  // card() put the file on the tested day, so the time is moved to 23:50 of the day before to
  // match its name. It must then be missing from the timeline.
  records_->cardFiles->back()->recordTime = QDateTime(kLogicDay.addDays(-1), QTime(23, 50));
  cached(kLocalCamera, "20240305100000_010.mp4.kq");  // a copy of a listed file
  cached(kLocalCamera, "20240305120000_012.mp4.kq");  // no longer on the card: type of code 012
  cached(kLocalCamera, "20240305130000_010.mp4.kq", 0);
  // The player reports 42 for a copy's length, and the load takes it as seconds for the end of the
  // entry.
  player_.answer("getFileAttribute", EncodableValue(std::string("42")));
  ASSERT_TRUE(load(camera_));
  EXPECT_EQ(records_->log, (std::vector<std::string>{"card CAM1 20240305 typed"}));
  EXPECT_EQ(names(kLocalCamera),
            (std::vector<std::string>{"20240305100000_010.mp4", "20240305101000_000.mp4", "20240305120000_012.mp4"}))
      << "the file of another day is not on the timeline";
  const auto& entries = *controller.state().timelineRecordings.find(kLocalCamera);
  EXPECT_TRUE(entries[0].isDownload);
  // 10:00 is second 36000 of the day, so with the reported 42 seconds the entry ends at 36042.
  EXPECT_EQ(entries[0].endTime, 36000 + 42) << "the copy's duration";
  // This file carries alarm 2 and the code 000, and it is shown as type 21 and not 2. The copy
  // that just exists on disk gets type 3 from its code 012.
  EXPECT_EQ(entries[1].fileType, 21);
  EXPECT_FALSE(entries[1].isDownload);
  EXPECT_EQ(entries[2].fileType, 3);
  EXPECT_TRUE(entries[2].isDownload);
  EXPECT_FALSE(QFile::exists(dir_.path() + "/records/CAM1/20240305/20240305130000_010.mp4.kq"));
  EXPECT_FALSE(*controller.state().deviceLoadingStates.find(kLocalCamera));
  // The key joins the device id and the day without leading zeros; a finished load leaves exactly
  // this entry.
  EXPECT_EQ(controller.state().replayFileListLoadedAt.count("CAM1-2024-3-5"), 1u);
  EXPECT_EQ(*controller.state().devicePlayProgress.find(kLocalCamera), 0);
  EXPECT_EQ(controller.state().recordings.find(kLocalCamera)->size(), 3u);
}

// An empty copy that a cache of the device writes stays.
TEST_F(LocalPlayLogicTest, AnEmptyCopyBeingWrittenStays) {
  auto& controller = make();
  cached(kLocalCamera, "20240305130000_010.mp4.kq", 0);
  const QString path = dir_.path() + "/records/CAM1/20240305/20240305130000_010.mp4.kq";
  // The path marks the file as being written. This entry is the one difference from the empty copy
  // that the test above expects to be deleted.
  controller.state().currentDownloadFilePath[kLocalCamera] = path.toStdString();
  ASSERT_TRUE(load(camera_));
  EXPECT_TRUE(QFile::exists(path));
  // The file stays on disk but is not offered for playback while it is empty.
  EXPECT_TRUE(names(kLocalCamera).empty());
}

// An NVR channel is woken before its day is asked; failures end the load without a
// load time and with the flag cleared.
TEST_F(LocalPlayLogicTest, AnNvrChannelIsWokenFirstAndFailuresRecordNoLoadTime) {
  auto& controller = make();
  controller.deviceLogic.state().listDates["NVR1_2"] = {"20240305"};
  auto segment = card("20240305080000_100.mp4", QTime(8, 0), 0);
  records_->nvrFiles = {segment};
  ASSERT_TRUE(load(channel(2)));
  EXPECT_EQ(devicesProvider_->log, (std::vector<std::string>{"wake NVR1 2"}));
  ASSERT_EQ(records_->log.size(), 1u);
  // Compares the start of the entry alone, as the day's time text follows it; -1 is the mask the
  // load passes on.
  EXPECT_TRUE(records_->log[0].starts_with("nvr NVR1 2 -1 ")) << records_->log[0];
  EXPECT_EQ(names("NVR1_2"), (std::vector<std::string>{"20240305080000_100.mp4"}));

  struct Failure {
    const char* what;
    std::function<void()> arrange;
    std::shared_ptr<model::DeviceModel> device;
  };
  // Each arrange runs just before its load, and its effect stays for the next one. That is
  // harmless here: the second case uses the camera, which is still listed after the first has
  // dropped the recorder.
  const std::vector<Failure> failures{
      {"the NVR is not listed", [&] { devicesProvider_->models = {camera_}; }, channel(3)},
      {"no record provider", [&] { core::Locator::global().deleteInstance<model::IRecordFileProvider>(); }, camera_},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    failure.arrange();
    const std::string id = failure.device->id;
    EXPECT_FALSE(load(failure.device));
    EXPECT_FALSE(*controller.state().deviceLoadingStates.find(id));
    // A recorded load time would make the failed day look loaded, so none may exist.
    EXPECT_EQ(controller.state().replayFileListLoadedAt.count(id + "-2024-3-5"), 0u);
    EXPECT_TRUE(names(id).empty());
  }
}

// The visible types are narrowed to those a load brings; none left shows every one.
TEST_F(LocalPlayLogicTest, TheVisibleTypesFollowWhatALoadBrings) {
  auto& controller = make();
  auto& visible = controller.state().localReplayVisibleRecordTypes;
  records_->cardFiles = ScriptedRecords::Records{card("20240305100000_010.mp4", QTime(10, 0), 1),
                                                 card("20240305110000_030.mp4", QTime(11, 0), 3)};
  // The files bring types 1 and 3. Of the chosen {1, 5} just 1 remains, so one of the two files is
  // shown and the unfiltered list still has both.
  visible.set({1, 5});
  ASSERT_TRUE(load(camera_));
  EXPECT_EQ(visible.value(), (std::set<int>{1}));
  EXPECT_EQ(names(kLocalCamera), (std::vector<std::string>{"20240305100000_010.mp4"}));
  EXPECT_EQ(names(kLocalCamera, false).size(), 2u);
  // {5} shares nothing with the types of the files, and an empty choice would hide the whole day,
  // so the set becomes {1, 3}.
  visible.set({5});
  ASSERT_TRUE(load(camera_));
  EXPECT_EQ(visible.value(), (std::set<int>{1, 3}));
  controller.toggleLocalReplayRecordType(3);
  EXPECT_EQ(names(kLocalCamera), (std::vector<std::string>{"20240305100000_010.mp4"}));
  controller.toggleLocalReplayRecordType(1);
  EXPECT_EQ(visible.value(), (std::set<int>{1, 3})) << "the last visible type off shows all again";
  EXPECT_EQ(names(kLocalCamera).size(), 2u);
}

TEST_F(LocalPlayLogicTest, RecordingDaysMarkTheCalendarOfSelectedDevicesOnly) {
  auto& controller = make();
  auto& days = controller.deviceLogic.state();
  // Two days come from the device's list and one from the local list, which makes the three days
  // expected below. The two sources also feed separate calendar maps.
  days.listDates[kLocalCamera] = {"20240305", "20240306"};
  days.listDatesLocal[kLocalCamera] = {"20240301"};
  const auto fetch = [&] { core::launch(controller.fetchDeviceRecordingDates(camera_), "test days"); };
  fetch();
  EXPECT_EQ(controller.state().deviceRecordingDates.find(kLocalCamera)->size(), 3u);
  // The camera is not selected yet, so its days are known but do not mark the calendar. A missing
  // entry and an empty one are equally accepted.
  EXPECT_TRUE(controller.state().dateToDeviceMap.find("2024-3-5") == nullptr ||
              controller.state().dateToDeviceMap.find("2024-3-5")->empty());
  controller.state().selectedDevices.add(camera_);
  controller.assignDeviceColorIndex(*camera_);
  fetch();
  // Fetching twice shows that a device is entered once per day and not once per fetch.
  fetch();
  EXPECT_EQ(*controller.state().dateToDeviceMap.find("2024-3-6"), (std::vector<std::string>{kLocalCamera}));
  EXPECT_EQ(*controller.state().dateToDeviceMapLocal.find("2024-3-1"), (std::vector<std::string>{kLocalCamera}));
  EXPECT_EQ(controller.state().deviceRecordingDates.find(kLocalCamera)->size(), 3u) << "no repeats";
  controller.removeDeviceRecordingDates(*camera_);
  // Once its last device has gone, the day's entry itself is removed and not left behind as an
  // empty list. The device's colour slot is freed by the same call.
  EXPECT_EQ(controller.state().dateToDeviceMap.find("2024-3-5"), nullptr);
  EXPECT_EQ(controller.state().dateToDeviceMapLocal.find("2024-3-1"), nullptr);
  EXPECT_EQ(controller.state().deviceRecordingDates.find(kLocalCamera), nullptr);
  EXPECT_EQ(controller.state().deviceColorIndices.find(kLocalCamera), nullptr);
}

TEST_F(LocalPlayLogicTest, ColourSlotsAreTheLowestFree) {
  auto& controller = make();
  std::vector<std::shared_ptr<model::DeviceModel>> channels;
  for (int i = 0; i < 5; ++i) channels.push_back(channel(i));
  for (int i = 0; i < 4; ++i) controller.assignDeviceColorIndex(*channels[static_cast<size_t>(i)]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*controller.state().deviceColorIndices.find("NVR1_" + std::to_string(i)), i);
  // There are four slots, 0 to 3. With all of them taken the fifth device shares slot 0.
  controller.assignDeviceColorIndex(*channels[4]);
  EXPECT_EQ(*controller.state().deviceColorIndices.find("NVR1_4"), 0) << "all four held";
  controller.removeDeviceRecordingDates(*channels[4]);
  // After this, slots 0, 1 and 3 are still held, by the first, second and fourth channels, so the
  // next assignment has to give 2. Taking the next higher number or counting the devices would
  // give another result.
  controller.removeDeviceRecordingDates(*channels[2]);
  controller.assignDeviceColorIndex(*channels[4]);
  EXPECT_EQ(*controller.state().deviceColorIndices.find("NVR1_4"), 2);
  EXPECT_EQ(controller.getDeviceColorById("NVR1_4"), 0xFFFF9900u);
  // An id without a slot gets a fixed default colour.
  EXPECT_EQ(controller.getDeviceColorById("none"), 0xFF2195F3u);
}

// One second after the start the snapshot (mode 1) becomes the cover; a camera's
// channel 1 gets none; a closed controller takes none.
TEST_F(LocalPlayLogicTest, TheReplayCoverIsTakenASecondAfterTheStart) {
  auto& controller = make();
  const QString covers = dir_.path() + "/covers";
  auto nvrDesktop = std::make_shared<model::DeviceDesktop>(nvr_);
  nvrDesktop->isNvr = true;
  nvrDesktop->coverDirLive = covers.toStdString();
  nvrDesktop->nvrList[3] = channel(3);
  auto cameraDesktop = std::make_shared<model::DeviceDesktop>(camera_);
  cameraDesktop->coverDirLive = covers.toStdString();
  player_.answer("snapshot", EncodableValue(true));
  ready();

  // Both requests are made at the same moment. The camera's one with channel 1 must vanish, so the
  // single snapshot later can come from the recorder alone.
  controller.updateRecordCover(cameraDesktop, kLocalHandle, 1);
  controller.updateRecordCover(nvrDesktop, 77, 3);
  clock_.advance(std::chrono::milliseconds(999));
  // Runs whatever became due at 999 ms; without it the check could pass just because the event
  // loop had not turned.
  QCoreApplication::processEvents();
  EXPECT_TRUE(player_.callsOf("snapshot").empty());
  clock_.advance(std::chrono::milliseconds(1));
  // The tick tells views that the cover changed. Waiting for it, and not for the call, makes sure
  // that the player's answer has been handled too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return nvrDesktop->liveCoverRefreshTick.value() == 1; }, 5000));
  const auto calls = player_.callsOf("snapshot");
  ASSERT_EQ(calls.size(), 1u);
  const auto& arguments = std::get<EncodableList>(calls[0].arguments);
  EXPECT_EQ(arguments[0].LongValue(), 77);
  EXPECT_EQ(arguments[1].LongValue(), 1);
  EXPECT_EQ(arguments[2].LongValue(), 3);
  const std::string path = (covers + "/local_NVR1_3.jpg").toStdString();
  EXPECT_EQ(std::get<std::string>(arguments[3]), path);
  EXPECT_EQ(nvrDesktop->nvrList[3]->backgroundImage.value(), path);

  // Channel 0 is one for which a camera does get a cover, so it is the close before the second is
  // over that must stop this one.
  controller.updateRecordCover(cameraDesktop, kLocalHandle, 0);
  controller.onClose();
  clock_.advance(std::chrono::seconds(2));
  QTest::qWait(20);
  EXPECT_EQ(player_.callsOf("snapshot").size(), 1u);
  EXPECT_EQ(local_play::localReplayCoverFileName("CAM1", false, 0), QString("local_CAM1.jpg"));
  // The id becomes part of a file name. One that holds a path separator gets no name at all, so a
  // cover cannot land outside its folder.
  EXPECT_EQ(local_play::localReplayCoverFileName("../x", true, 0), std::nullopt);
}

TEST_F(LocalPlayLogicTest, TheAgentsDataOfATimeline) {
  local_play::Timeline entries;
  // Filled from the latest to the earliest, so the ascending result below shows that the ranges
  // are sorted.
  for (int i = 13; i >= 0; --i) {
    widgets::RecordFileTimeline entry;
    entry.fileName = "f" + std::to_string(i);
    entry.startTime = 1000 * i;
    entry.endTime = 1000 * i + 60;
    entries.push_back(entry);
  }
  entries[0].previewOnly = true;  // f13
  widgets::RecordFileTimeline last;
  last.fileName = "late";
  last.startTime = 86390;
  last.endTime = 86390;
  last.duration = 30;
  const auto ranges = local_play::LocalRecordLists::_localReplayTimelineRanges(entries);
  // Of the 14 entries f13 is left out as a preview. The 13 others are cut to the first 12 by start
  // time, so f12 is missing as well.
  ASSERT_EQ(ranges.size(), 12u);
  EXPECT_EQ(ranges[0]["fileName"], "f0");
  EXPECT_EQ(ranges[11]["fileName"], "f11");
  // f1 starts at second 1000, which is 16 minutes and 40 seconds, and ends 60 seconds later.
  EXPECT_EQ(ranges[1]["startTimeText"], "00:16:40");
  EXPECT_EQ(ranges[1]["endTimeText"], "00:17:40");
  const auto lateRange = local_play::LocalRecordLists::_localReplayTimelineRanges({last});
  // The start and end are both 86390. Adding the duration of 30 gives 86420, which is past the
  // 86400 seconds of a day, so the text stops at 24:00:00.
  EXPECT_EQ(lateRange[0]["durationSeconds"], 30) << "the duration stands for an end not after the start";
  EXPECT_EQ(lateRange[0]["endTimeText"], "24:00:00");
  EXPECT_EQ(lateRange[0].begin().key(), "fileName") << "in insertion order";

  widgets::NvrCompatibleInfo camera{"CAM1", "Front door", false, "CAM1", std::nullopt, nullptr};
  widgets::NvrCompatibleInfo channelInfo{"NVR1_2", "02-Door", true, "NVR1", 2, nullptr};
  // The key is left out for a camera, not set to null or zero, so a reader can tell a camera from
  // a channel by its presence.
  EXPECT_FALSE(local_play::LocalRecordLists::_localReplayDeviceData(camera).contains("channel"));
  EXPECT_EQ(local_play::LocalRecordLists::_localReplayDeviceData(channelInfo)["channel"], 2);
}

TEST_F(LocalPlayLogicTest, PlayingDevicesAndTheNameOfACell) {
  auto& controller = make();
  widgets::NvrCompatibleInfo camera{kLocalCamera, "Front door", false, kLocalCamera, std::nullopt, nullptr};
  widgets::NvrCompatibleInfo channelInfo{"NVR1_2", "Ch2", true, kNvr, 2, nullptr};
  EXPECT_FALSE(controller._isDeviceLocalReplayPlaying(camera));
  auto control = std::make_shared<player_binding::VideoControlState>();
  control->isPlaying.set(true);
  controller.state().deviceControlStates.put(kNvr, control);
  // Several channels share one recorder, so its playing flag cannot speak for a single channel. A
  // channel counts as playing when it has a current file name, as set below.
  EXPECT_FALSE(controller._isDeviceLocalReplayPlaying(channelInfo)) << "a channel does not read the NVR's state";
  controller.state().deviceControlStates.put(kLocalCamera, control);
  EXPECT_TRUE(controller._isDeviceLocalReplayPlaying(camera));
  controller.state().currentPlayingFileName["NVR1_2"] = "x.mp4";
  EXPECT_TRUE(controller._isDeviceLocalReplayPlaying(channelInfo));

  camera_->name.set("Front door");
  controller.deviceLogic.state().desktopDevices.add(std::make_shared<model::DeviceDesktop>(camera_));
  sync().videoToDeviceMap.put(41, kLocalCamera);
  sync().videoToDeviceMap.put(43, "GONE");
  EXPECT_EQ(controller.getDevNameBytxtId(43), std::nullopt) << "a device no longer listed";
  EXPECT_EQ(controller.getDevNameBytxtId(41), std::optional<std::string>("Front door"));
  // Neither 0 nor 42 was mapped to a device, so both give no name, just like 43, whose device is
  // missing from the list.
  EXPECT_EQ(controller.getDevNameBytxtId(0), std::nullopt);
  EXPECT_EQ(controller.getDevNameBytxtId(42), std::nullopt);
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// The answer of a task run on the event loop; none when it does not end in 5 s.
std::optional<bool> finished(QCoro::Task<bool> task) {
  // An empty answer means that the task did not end in time, which the tests can tell from a false
  // result. The task is moved into the coroutine, which keeps it alive until it is done.
  std::optional<bool> answer;
  core::launch(
      [](QCoro::Task<bool> running, std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await std::move(running);
      }(std::move(task), &answer),
      "test task");
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
  return answer;
}

// Through the controller alone: a start of a sound-less card file, the player placing
// it in a cell, a file cached while it plays, a cache of the first file with its events
// from the player, and the close after which no event reaches the tab.
TEST_F(LocalPlayLogicTest, TheControllerPlaysCachesAndClosesThroughItsParts) {
  auto& controller = make();
  controller.appDeviceLogic.state().desktopDevices.add(std::make_shared<model::DeviceDesktop>(camera_));
  camera_->connectState.set(model::DeviceConnectState::connected);
  const std::string name = "20240305100000_014.mp4";
  auto record = card(name, QTime(10, 0), 14);
  record->recordSize = 0;  // the player reads the card itself: no device command
  const std::string played = "20240305110000_010.mp4";
  // The order of the start times fixes the places used below: at(0) is the 10:00 file, which is
  // played and then cached, and at(1) is the 11:00 file.
  records_->cardFiles = ScriptedRecords::Records{record, card(played, QTime(11, 0), 1)};
  player_.answer("updateDeviceInfo", EncodableValue(true));
  player_.answer("recordPlay", EncodableValue(true));
  player_.answer("cacheRecordSource", EncodableValue(true));
  // Waits for the subscription; sink_ is null before it, and the events below are sent through it.
  ready();
  ASSERT_TRUE(controller.subscribed());
  ASSERT_TRUE(load(camera_));

  EXPECT_EQ(finished(controller.startRecordPlay(camera_, name, 0)), std::optional<bool>(true));
  const auto plays = player_.callsOf("recordPlay");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(std::get<EncodableList>(plays[0].arguments)[0].LongValue(), kLocalHandle);

  // The player places the replay in cell 0: the replay part maps the cell, and the
  // sound part marks a 24-hour recording silent.
  constexpr int64_t kTexture = 501;
  // Speaks as the player: client handle, event name, texture and two numbers. The handle is the
  // one given to the camera in the fixture, which is how the event finds its device.
  sink_->Success(EncodableValue(EncodableList{EncodableValue(kLocalHandle), EncodableValue(std::string("RecordPlayOK")),
                                              EncodableValue(kTexture), EncodableValue(int32_t{0}),
                                              EncodableValue(int32_t{0})}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().textureIds.value()[0] == kTexture; }, 5000));
  const std::string* shown = sync().videoToDeviceMap.find(kTexture);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(*shown, kLocalCamera);
  // Polled as well, because the sound part handles the event on its own and may come after the
  // mapping of the cell.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto cell = sync().getVideoControlState(1, kTexture);
        return cell && !cell->isListeningEnable.value();
      },
      5000));

  // A file the player caches while it plays it (as a start of a card file marks it):
  // its load events reach the cache part, which keeps the same record of it.
  controller.replay()._playbackCacheFileByDevice[kLocalCamera] = played;
  // These events carry the file name at the end of the event's name, as in
  // RecordFileLoadProgress_20240305110000_010.mp4, followed by the loaded amount and the total, so
  // 50 of 100 is half.
  const auto loadEvent = [&](const char* event, int loaded) {
    sink_->Success(EncodableValue(EncodableList{EncodableValue(kLocalHandle), EncodableValue(event + played),
                                                EncodableValue(int32_t{loaded}), EncodableValue(int32_t{100}),
                                                EncodableValue(int32_t{0}), EncodableValue(int32_t{60})}));
  };
  loadEvent("RecordFileLoadProgress_", 50);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return controller.state().timelineRecordings.find(kLocalCamera)->at(1).downloadProgress > 0; }, 5000));
  loadEvent("RecordFileLoadDone_", 100);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return controller.state().timelineRecordings.find(kLocalCamera)->at(1).isDownload; }, 5000));
  // The finished file has to be forgotten by both parts; a mark left in either would keep treating
  // it as still being cached.
  EXPECT_FALSE(controller.cache().isPlaybackCacheFile(*camera_, played));
  EXPECT_EQ(controller.replay()._playbackCacheFileByDevice.count(kLocalCamera), 0u);
  // The number started at 2. Asking the cache part for the next one gives 3, and the replay part
  // must see the same 3, or two streams could end up with one number.
  EXPECT_EQ(controller.cache().nextTimelineChannel(), 3);
  EXPECT_EQ(controller.replay().timelineChannel, 3) << "both parts take turns on one stream number";

  // A cache of the file: the cache part sends the player's transfer, and the player's
  // events reach it through the controller's channel.
  EXPECT_EQ(finished(controller.cache().cacheRecordSourceM(camera_, name)), std::optional<bool>(true));
  const auto transfers = player_.callsOf("cacheRecordSource");
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(std::get<EncodableList>(transfers[0].arguments)[0].LongValue(), kLocalHandle);
  EXPECT_TRUE(controller.cache().files().isTargetFileCaching(kLocalCamera, name));
  // The transfer's events differ from the load events above: the file is an element of its own and
  // has the cached copy's ending .kq, which the cache part must match to the plain name.
  const auto cacheEvent = [&](const char* event, int percent) {
    sink_->Success(EncodableValue(EncodableList{EncodableValue(kLocalHandle), EncodableValue(std::string(event)),
                                                EncodableValue(name + ".kq"), EncodableValue(int32_t{percent}),
                                                EncodableValue(int32_t{-1})}));
  };
  cacheEvent("CacheRecordSourceProgress", 80);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return controller.state().timelineRecordings.find(kLocalCamera)->at(0).downloadProgress > 0; }, 5000));
  cacheEvent("CacheRecordSourceFinished", 100);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return controller.state().timelineRecordings.find(kLocalCamera)->at(0).isDownload; }, 5000));
  // The mark must go when the transfer ends, or a later cache of the same file would look as if it
  // were still running.
  EXPECT_FALSE(controller.cache().files().isTargetFileCaching(kLocalCamera, name));

  controller.onClose();
  EXPECT_FALSE(controller.subscribed());
  // The controller drops its subscription at once, while the cancel takes a turn of the event loop
  // to reach the native side, so this is waited for.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sink_ == nullptr; }, 5000)) << "the stream is cancelled at the close";
}

}  // namespace
}  // namespace pages
