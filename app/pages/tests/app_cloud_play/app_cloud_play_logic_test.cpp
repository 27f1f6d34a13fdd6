/*
 * Drives the cloud replay controller from both of its ends: tests call its methods, a fake player
 * records and answers the calls that result, and a captured event sink plays the player's events
 * back. The fixture makes a world with one camera; a test then calls make(), fills the state it
 * needs, and calls ready(), after which send() may be used. Results are read from the controller's
 * state, the shared video sync service and the log of player calls. Most waits run the Qt event
 * loop, because starts, caches and batches are coroutines that continue between events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/clock.h"
#include "core/coro.h"
#include "core/day_text.h"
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
#include "model/records/cloud_video_group_model.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_config.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/app_cloud_play_page.h"
#include "platform/platform_messenger.h"
#include "platform/scoped_app_data.h"
#include "platform/scoped_user_manager.h"
#include "player_binding/app_player_desktop.h"
#include "services/export_path/native_export_path_bridge.h"
#include "services/storage/app_storage_directory_mapper.h"
#include "shell/utils/app_local_utils.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
// The client handle of the listed camera. Player events carry it as their first item and player
// calls as their first argument, so it is what ties both directions to the device.
constexpr int64_t kHandle = 1001;
// The id of the one listed camera. It is also the key of the per-device maps in the controller's
// state and a part of cover names and cache folders.
constexpr const char* kCamera = "CAM1";

// A call's arguments as text ("2,1"), whatever integer width the wire chose.
std::string argumentsOf(const testsupport::FakePlayerChannel::Call& call) {
  std::string text;
  for (const auto& value : std::get<EncodableList>(call.arguments)) {
    if (!text.empty()) text += ",";
    // Kinds other than bool and the two integer widths become "?", so a call with handle 1001,
    // type 2 and a real speed of 2.0 reads "1001,2,?".
    if (value.Is<bool>())
      text += std::get<bool>(value) ? "true" : "false";
    else if (value.Is<int32_t>() || value.Is<int64_t>())
      text += std::to_string(value.LongValue());
    else
      text += "?";
  }
  return text;
}

// The cloud index's address lookup of a group: counts the lookups, answers `fresh`.
class CountingCloudVideoProvider final : public model::ICloudVideoProvider {
  using TextList = model::TextList;
 public:
  QCoro::Task<std::optional<Groups>> requestCloudVideoOneDay(std::string, QDateTime day) override {
    // The date is logged at the moment of the ask, so a test can check the order of the requests
    // as well as their number. With dayGroups unset the answer is nullopt.
    dayAsks.push_back(day.date());
    std::optional<Groups> answer = dayGroups;  // a returned member would be moved from
    co_return answer;
  }
  QCoro::Task<void> requestCloudVideoSummaryExist(std::string, std::shared_ptr<model::DateList>,
                                                  std::shared_ptr<model::DateList>) override {
    co_return;
  }
  QCoro::Task<std::optional<TextList>> requestCloudVideoGroupVideoUrls(std::shared_ptr<model::CloudVideoGroupModel>) override {
    // Counts the plain group lookup alone. AOV lookups go to aovAsks instead, which lets a test
    // tell which of the two ways the controller took.
    ++lookups;
    co_return TextList(fresh);
  }
  QCoro::Task<Groups> requestCloudAovVideoOneDay(std::string, QDateTime, int, bool) override { co_return Groups{}; }
  QCoro::Task<void> requestCloudAovVideoSummaryExist(std::string, std::shared_ptr<model::DateList>,
                                                     std::shared_ptr<model::DateList>, bool) override {
    co_return;
  }
  QCoro::Task<TextList> requestCloudAovVideoGroupVideoUrls(std::shared_ptr<model::CloudVideoGroupModel> group,
                                                           std::optional<Groups> groupModels) override {
    // The optional is stored as it came: nullopt means that the group was asked for alone, a list
    // means that neighbours of the day were passed along with it.
    aovAsks.emplace_back(group, std::move(groupModels));
    co_return TextList(fresh);
  }
  int lookups = 0;
  std::vector<QDate> dayAsks;
  std::optional<Groups> dayGroups;
  std::vector<std::pair<std::shared_ptr<model::CloudVideoGroupModel>, std::optional<Groups>>> aovAsks;
  // Differs from the addresses that recording() gives the files used here, so the address in a
  // replay call shows whether it was known beforehand or looked up.
  TextList fresh{"https://h/fresh.kq"};
};

// The message video lookup: counts the lookups, answers `found`.
class CountingMessageVideoProvider final : public model::IMessageVideoProvider {
 public:
  QCoro::Task<std::optional<model::TextList>> getMessageVideo(std::shared_ptr<model::MessageModel>) override {
    // A second start of the same message must not raise this count, because the address found
    // first is kept on the message.
    ++lookups;
    co_return found;
  }
  QCoro::Task<int64_t> getCloudLicensekey(std::string) override { co_return 0; }
  int lookups = 0;
  std::optional<model::TextList> found = model::TextList{"https://h/event.mp4"};
};

// A controller over a world of its own: an empty locator with the device list and the
// sync service, one listed camera with a client handle, a fake player, and the native
// side of the cloud event channel.
class CloudPlayLogicTest : public ::testing::Test {
 protected:
  // The store and the secret file live in dir_, and the user manager uses both, so the three are
  // initialised in the order in which the members are declared. The body then signs in, lists the
  // camera, fills the locator and installs the native side of the event channel; no controller
  // exists until a test calls make().
  CloudPlayLogicTest()
      : preferences_(core::KvStore::open((dir_.path() + "/preferences.sqlite").toStdString())),
        protector_(core::SecretProtector::open((dir_.path() + "/secret.key").toStdString())),
        user_(preferences_.get(), protector_) {
    EXPECT_TRUE(user_->login(7, "tester", "auth-key"));
    auto& devices = stores::DeviceManager::getInstance();
    // The added entry is cast to DeviceInfo below, so the factory that makes this type has to be
    // set before the device is added.
    devices.setEntryFactory(model::makeDeviceInfo);
    stores::NewDeviceEntry entry;
    entry.id = kCamera;
    entry.password = "pw";
    entry.name = "Front door";
    entry.type = "IPC";
    entry.model = "C1";
    entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
    auto added = std::dynamic_pointer_cast<model::DeviceInfo>(devices.addDevice(entry));
    EXPECT_TRUE(added);
    // Without this handle the controller would report the player as not ready; the tests that need
    // this state clear the handle again themselves.
    if (added) added->device()->setClientPtr(kHandle);
    model_ = std::make_shared<model::DeviceModel>(kCamera, added);
    auto& locator = core::Locator::global();
    // Put before any controller is made. Tests reach the same sync service through sync(), so they
    // see the maps that the controller writes.
    locator.put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
    locator.put<widgets::DeviceVideoSyncService>(std::make_shared<widgets::DeviceVideoSyncService>(), {}, true);
    // Plays the native end of the channel. Listening hands over the sink, so a non-null sink_
    // tells that the controller has subscribed, and cancelling drops it again.
    engine::EventChannel(engine_.native_messenger(), "app_cloud_player_eChannel")
        .SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
            [this](const EncodableValue* argument, std::unique_ptr<engine::EventSink> sink) {
              listenArgument_ = argument && argument->Is<std::string>() ? std::get<std::string>(*argument) : "";
              sink_ = std::move(sink);
              return nullptr;
            },
            [this](const EncodableValue*) {
              sink_.reset();
              return nullptr;
            }));
    // Default answers that let the start-up and pauses succeed. A test changes one by calling
    // answer again for the same method, even between two steps.
    player_.answer("initialOBS", EncodableValue(true));
    player_.answer("setLayoutType", EncodableValue(true));
    player_.answer("setPause", EncodableValue(true));
  }
  // The controller goes first, while the channel, the facade and the locator it uses still stand.
  // The stream handler captures this fixture, so it is removed before the members it writes to are
  // destroyed. The device manager is one per process and is emptied for the next test.
  ~CloudPlayLogicTest() override {
    controller_.reset();
    engine::EventChannel(engine_.native_messenger(), "app_cloud_player_eChannel").SetStreamHandler(nullptr);
    stores::DeviceManager::getInstance().clear();
    stores::DeviceManager::getInstance().setEntryFactory(nullptr);
  }

  AppCloudPlayLogic& make() {
    // The new controller is built before the assignment destroys the previous one. A test that
    // must not have two at once resets controller_ first, as the batch table does for each row.
    controller_ = std::make_unique<AppCloudPlayLogic>(&facade_);
    return *controller_;
  }
  widgets::DeviceVideoSyncService& sync() { return core::Locator::global().find<widgets::DeviceVideoSyncService>(); }
  void ready() {
    // The start-up is launched rather than awaited. It counts as done once the controller has
    // subscribed and has also told the player the layout, since only then can events be sent and
    // calls be counted from a known point.
    core::launch(controller_->onReady(), "test ready");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sink_ != nullptr && !player_.callsOf("setLayoutType").empty(); }, 5000));
  }
  // An event from the player; waits until the controller handled it: events are
  // handled in order, so a texture of no device's shown in cell 15 afterwards marks it.
  void send(EncodableList items) {
    // Needs ready() first, because the sink exists only after the controller has subscribed.
    ASSERT_TRUE(sink_);
    sink_->Success(EncodableValue(std::move(items)));
    // Each send uses a number of its own, 901 for the first, so a value left in cell 15 by an
    // earlier send cannot end the wait too early. It also means that cell 15 is taken: tests that
    // look at all cells stop at 14.
    const int64_t sentinel = ++sentinel_;
    sink_->Success(EncodableValue(EncodableList{EncodableValue(int64_t{9999}), EncodableValue("CloudRecordPlayOK"),
                                                EncodableValue(sentinel), EncodableValue(int64_t{15}),
                                                EncodableValue(int64_t{0})}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(15) == sentinel; }, 5000));
  }
  // Reads a grid cell without a bounds check, so the position must be 0 to 15. A free cell holds
  // -1.
  int64_t cell(size_t position) { return controller_->state().textureIds.value()[position]; }
  // A plain cloud recording of the day whose address is known.
  static widgets::RecordFileTimeline recording(const std::string& name) {
    // Each call makes a group of its own, so a test can change the group of one entry without
    // touching another entry, even one of the same name.
    auto group = std::make_shared<model::CloudVideoGroupModel>(kCamera, nlohmann::ordered_json::object());
    group->videoUrls.set(std::vector<std::string>{"https://h/" + name});
    auto segment = std::make_shared<model::VideoSegment>();
    // The one segment spans 0 to 100, the same 100 seconds as the entry's 100 to 200. Segment
    // times count from the start of the recording, entry times from the start of the day.
    segment->start = 0;
    segment->end = 100;
    group->original.add(segment);
    widgets::RecordFileTimeline entry;
    entry.fileName = name;
    entry.startTime = 100;
    entry.endTime = 200;
    entry.usrData = group;
    return entry;
  }
  // Starts without waiting; the result lands in `into`.
  void launchStart(const std::string& name, std::optional<cloud_play::CloudReplayCommandResult>& into) {
    // The lambda captures nothing and takes its values as parameters, which live in the coroutine
    // frame. Captures would belong to the temporary lambda, which is gone once this statement
    // ends, while the coroutine may still be suspended. The optional behind the pointer must
    // outlive the start.
    core::launch([](AppCloudPlayLogic* controller, std::shared_ptr<model::DeviceModel> device,
                    widgets::RecordFileTimeline entry,
                    std::optional<cloud_play::CloudReplayCommandResult>* out) -> QCoro::Task<void> {
                   *out = co_await controller->startCloudRecordPlayWithResult(device, entry, 0);
                 }(controller_.get(), model_, recording(name), &into),
                 "test start");
  }

  testsupport::ScopedAppData appData_;  // the user's folders go to a fresh place
  // The order of these members matters: they are built from top to bottom and destroyed from
  // bottom to top, so what is declared later may use what stands above it.
  testsupport::ScopedGlobalLocator locator_;
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> preferences_;
  std::shared_ptr<const core::SecretProtector> protector_;
  testsupport::ScopedUserManager user_;
  engine::Engine engine_;
  testsupport::ScopedP2PWorld p2p_{engine_};  // the platform messenger and the P2P API of this engine
  testsupport::FakePlayerChannel player_{engine_.native_messenger()};
  player_binding::AppPlayerDesktop facade_{"libnone.so"};
  std::unique_ptr<engine::EventSink> sink_;
  // The argument with which the controller last listened, or an empty text if it was not a string.
  std::string listenArgument_;
  int64_t sentinel_ = 900;
  std::shared_ptr<model::DeviceModel> model_;
  // Declared last and thus destroyed before the other members, although the destructor already
  // resets it by hand.
  std::unique_ptr<AppCloudPlayLogic> controller_;
};

// The controller can be found in the locator under each interface that other widgets ask for.
// Closing must take these registrations away even though the object itself still lives.
TEST_F(CloudPlayLogicTest, RegistersItsFacesUntilItCloses) {
  auto& controller = make();
  auto& locator = core::Locator::global();
  const std::string tag = AppCloudPlayLogic::tag();
  EXPECT_EQ(tag, "AppCloudPlayState");
  // The expected pointer is cast to the interface first: with several bases, a base may sit at
  // another address than the whole object, and the locator hands out the base.
  EXPECT_EQ(locator.tryFind<CloudDeviceListLogic>(tag), static_cast<CloudDeviceListLogic*>(&controller));
  EXPECT_EQ(locator.tryFind<CloudVideoPanelLogic>(tag), static_cast<CloudVideoPanelLogic*>(&controller));
  EXPECT_EQ(locator.tryFind<widgets::IReplayPauseControl>(widgets::IReplayPauseControl::kCloudPageTag),
            static_cast<widgets::IReplayPauseControl*>(&controller));
  EXPECT_EQ(controller.refreshInterval, 8);
  // Closes without destroying, so the lookups that follow would still find a living object if the
  // registrations were left in place.
  controller.onClose();
  EXPECT_EQ(locator.tryFind<CloudDeviceListLogic>(tag), nullptr);
  EXPECT_EQ(locator.tryFind<widgets::IReplayPauseControl>(widgets::IReplayPauseControl::kCloudPageTag), nullptr);
}

// The kept page serves one controller until it is disposed; the next one starts fresh.
TEST_F(CloudPlayLogicTest, TheKeptPageBindsOneControllerUntilDisposed) {
  // A value for the page to overwrite: the later check compares with the page's own pixel ratio.
  sync().dpi = 3.0;
  auto* page = dynamic_cast<AppCloudPlayPage*>(AppCloudPlayConfig::getWidget());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(AppCloudPlayConfig::getWidget(), page);
  EXPECT_TRUE(page->canBack());
  EXPECT_TRUE(page->canBlank());
  EXPECT_EQ(sync().dpi, page->devicePixelRatioF());
  auto* first = core::tryFind<AppCloudPlayLogic>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&page->controller(), first);
  EXPECT_EQ(core::tryFind<CloudVideoPanelLogic>(AppCloudPlayLogic::tag()), static_cast<CloudVideoPanelLogic*>(first));
  // Marks the first controller's state with a texture and another layout. If the second controller
  // took over any of it, the checks for sixteen cells of -1 and the 2x2 grid would fail.
  first->state().textureIds.update([](auto& ids) { ids[0] = 41; });
  first->state().currentLayoutMode.set(player_binding::LayoutMode::single);

  // Disposing must remove the page's controller and its registrations under the other interfaces,
  // or the next getWidget could meet the old ones.
  AppCloudPlayConfig::dispose();
  EXPECT_EQ(core::tryFind<AppCloudPlayLogic>(), nullptr);
  EXPECT_EQ(core::tryFind<CloudDeviceListLogic>(AppCloudPlayLogic::tag()), nullptr);
  EXPECT_EQ(core::tryFind<widgets::IReplayPauseControl>(widgets::IReplayPauseControl::kCloudPageTag), nullptr);

  ASSERT_NE(AppCloudPlayConfig::getWidget(), nullptr);
  auto* second = core::tryFind<AppCloudPlayLogic>();
  ASSERT_NE(second, nullptr);
  // A fresh grid has sixteen cells whatever the layout shows, and each of them is free.
  EXPECT_EQ(second->state().textureIds.value(), std::vector<int64_t>(16, -1));
  EXPECT_EQ(second->state().currentLayoutMode.value(), player_binding::LayoutMode::grid2x2);
  EXPECT_EQ(second->state().selectDate.value().date(), core::Clock::instance().now().date());
  AppCloudPlayConfig::dispose();
}

TEST(AppCloudPlayPageTest, TheDeviceListTakesAQuarterOfTheWindowWithin500To800) {
  // A quarter of 1600 is 400 and is raised to 500; 2400 gives 600 and 3200 gives 800 unchanged; a
  // quarter of 4000 is 1000 and is cut to 800. A window of no width still gets the lower bound.
  const std::pair<double, double> rows[] = {{1600, 500}, {2400, 600}, {3200, 800}, {4000, 800}, {0, 500}};
  for (const auto& [window, width] : rows) EXPECT_EQ(AppCloudPlayPage::deviceListDefaultWidth(window), width) << window;
}

// One second after the OK the player's snapshot becomes the device's cover; a refused
// snapshot and a close before the second change nothing.
TEST_F(CloudPlayLogicTest, TheSnapshotCoverIsTakenASecondAfterTheStart) {
  // The fake clock is in place before the controller is made, so the one-second delay runs on it
  // and passes only when the test advances it.
  core::FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
  core::ScopedClock scoped(clock);
  auto& controller = make();
  auto desktop = std::make_shared<model::DeviceDesktop>(model_);
  // Names a folder that does not exist yet; the start of the replay has to create it.
  desktop->coverDirLive = (dir_.path() + "/covers").toStdString();
  controller.deviceLogic.state().desktopDevices.add(desktop);
  controller.state().selectedDevices.add(model_);
  player_.answer("snapshot", EncodableValue(true));
  ready();
  // Reports texture 41 in cell 0. It is sent three times, and each time it starts a new one-second
  // delay for the cover.
  const auto started = [&] {
    send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{41}),
          EncodableValue(int64_t{0}), EncodableValue(int64_t{0})});
  };
  started();
  EXPECT_TRUE(QDir(dir_.path() + "/covers").exists());
  // 999 ms must not be enough and the one that follows must be, which pins the delay to exactly
  // one second.
  clock.advance(std::chrono::milliseconds(999));
  QCoreApplication::processEvents();
  EXPECT_TRUE(player_.callsOf("snapshot").empty());
  clock.advance(std::chrono::milliseconds(1));
  // The refresh tick goes from 0 to 1 when the cover has been replaced, so it marks the end of the
  // snapshot and not just the call to the player.
  ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->liveCoverRefreshTick.value() == 1; }, 5000));
  const auto calls = player_.callsOf("snapshot");
  ASSERT_EQ(calls.size(), 1u);
  const auto& arguments = std::get<EncodableList>(calls[0].arguments);
  ASSERT_GE(arguments.size(), 5u);
  EXPECT_EQ(arguments[0].LongValue(), kHandle);
  EXPECT_EQ(arguments[1].LongValue(), 2);
  EXPECT_EQ(arguments[2].LongValue(), 0);
  // The picture goes into the device's own cover folder, and the name joins the prefix "cloud_"
  // with the device id: "cloud_CAM1.jpg".
  EXPECT_EQ(std::get<std::string>(arguments[3]), (dir_.path() + "/covers/cloud_" + kCamera + ".jpg").toStdString());

  // With a refusal the call is still made, so the count rises to 2, but the tick must stay at 1
  // since no new picture was written.
  player_.answer("snapshot", EncodableValue(false));
  started();
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("snapshot").size() == 2; }, 5000));
  // Nothing signals that something did not happen, so a short real wait gives a wrong refresh the
  // time to show up.
  QTest::qWait(50);
  EXPECT_EQ(desktop->liveCoverRefreshTick.value(), 1);

  player_.answer("snapshot", EncodableValue(true));
  started();
  // The close falls inside the second. The clock then passes the due time by far, and the count
  // must stay at the two snapshots of before.
  controller.onClose();
  clock.advance(std::chrono::seconds(2));
  QTest::qWait(50);
  EXPECT_EQ(player_.callsOf("snapshot").size(), 2u);
  EXPECT_EQ(desktop->liveCoverRefreshTick.value(), 1);
}

// A message's local picture becomes the cover (a copy put in place); a message without
// a picture, a device without a cover folder and a channel a camera lacks change nothing.
TEST_F(CloudPlayLogicTest, AMessagesLocalPictureBecomesTheCover) {
  auto& controller = make();
  auto desktop = std::make_shared<model::DeviceDesktop>(model_);
  const QString picture = dir_.path() + "/alarm.jpg";
  // A real picture is written, because the result is loaded again as an image below and not just
  // looked for by name.
  QImage red(16, 9, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(picture, "JPG"));
  // The picture file is set in both cases, so the flag alone decides whether the message counts as
  // having a picture.
  const auto messageOf = [&](bool hasImage) {
    auto message = std::make_shared<model::MessageModel>(std::nullopt, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000),
                                                         model::MessageType(2), kCamera, hasImage, true, nullptr,
                                                         std::nullopt, std::nullopt, std::nullopt);
    message->imageFile.set(picture.toStdString());
    return message;
  };
  const QString cover = dir_.path() + "/covers/cloud_" + kCamera + ".jpg";
  const auto update = [&](bool hasImage, int channel) {
    // Each update is awaited to its end, so the checks below see its full effect and need no wait
    // of their own.
    QCoro::waitFor(controller._updateCloudCoverFromMessage(desktop, messageOf(hasImage), channel));
  };
  update(true, 0);  // no cover folder yet
  desktop->coverDirLive = (dir_.path() + "/covers").toStdString();
  // The two refused cases run before the good one. At that point neither a cover file nor a tick
  // may exist, which would be harder to tell once a cover had been written.
  update(false, 0);
  update(true, 1);
  EXPECT_FALSE(QFile::exists(cover));
  EXPECT_EQ(desktop->liveCoverRefreshTick.value(), 0);
  update(true, 0);
  EXPECT_EQ(desktop->liveCoverRefreshTick.value(), 1);
  EXPECT_FALSE(QImage(cover).isNull());
  // The copy is written under a second name and then put in place; none of it may be left behind
  // afterwards.
  EXPECT_FALSE(QFile::exists(cover + ".copy"));
}

// A recorder's message replay whose address has "2" right before "ts" writes channel
// 2's cover, not the recorder's own.
TEST_F(CloudPlayLogicTest, ARecordersAddressNamesTheChannelWhoseCoverIsWritten) {
  auto& controller = make();
  auto desktop = std::make_shared<model::DeviceDesktop>(model_);
  // Makes the device count as a recorder. For a plain camera, a channel other than 0 is refused,
  // as the test above shows.
  desktop->isNvr = true;
  desktop->coverDirLive = (dir_.path() + "/covers").toStdString();
  // The first address holds no channel and is passed over. In the second, ".../CAM1/2/ts/0001.ts",
  // the part before "ts" is 2, and so is the result.
  const int channel = controller._cloudCoverChannelForPlaybackUrls(
      *desktop, {"https://h/clip.mp4", "https://h/rec/" + std::string(kCamera) + "/2/ts/0001.ts?e=1"});
  EXPECT_EQ(channel, 2);
  const QString picture = dir_.path() + "/alarm.jpg";
  QImage blue(16, 9, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(picture, "JPG"));
  auto message = std::make_shared<model::MessageModel>(std::nullopt, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000),
                                                       model::MessageType(2), kCamera, true, true, nullptr,
                                                       std::nullopt, std::nullopt, std::nullopt);
  message->imageFile.set(picture.toStdString());
  QCoro::waitFor(controller._updateCloudCoverFromMessage(desktop, message, channel));
  const QString covers = dir_.path() + "/covers/cloud_" + kCamera;
  // The channel becomes a suffix of the name, "cloud_CAM1_2.jpg". Neither the plain name nor one
  // for channel 0 may appear, since either would show the picture on the wrong tile.
  EXPECT_FALSE(QImage(covers + "_2.jpg").isNull());
  EXPECT_FALSE(QFile::exists(covers + ".jpg"));
  EXPECT_FALSE(QFile::exists(covers + "_0.jpg"));
  EXPECT_EQ(desktop->liveCoverRefreshTick.value(), 1);
}

// A single file's cache: the player's job with the file's addresses, a second start
// refused while it runs, the events moving the entry and the panel's status; a failed,
// a refused and a cancelled job, and a late event of the cancelled file ignored.
TEST_F(CloudPlayLogicTest, TheCacheOfOneFileEndsWithItsEvents) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  // The cache job takes a file name and not an entry, so the entries have to be in the device's
  // timeline before it is asked for.
  controller.state().timelineRecordings.put(kCamera, {recording("c1.kq"), recording("c2.kq"), recording("c3.kq")});
  player_.answer("cacheRecordSource", EncodableValue(true));
  player_.answer("cancelCacheRecordSource", EncodableValue(true));
  player_.answer("quitCloudReplay", EncodableValue(true));
  ready();
  const auto cache = [&](const std::string& name) {
    return QCoro::waitFor(controller.cacheRecordSourceM(model_, name, true));
  };
  // The panel's text and busy flag as one value. A device that has neither yet gives an empty text
  // and false, so the helper can be called at any point.
  const auto status = [&] {
    const QString* text = controller.panelControlState().operationMessagesByMainId.find(kCamera);
    const bool* busy = controller.panelControlState().operationBusyByMainId.find(kCamera);
    return std::make_pair(text ? *text : QString(), busy && *busy);
  };
  // Returns a copy made at the call, so each check sees the state of that moment. An unknown name
  // gives an empty entry that does not count as downloaded.
  const auto entry = [&](const std::string& name) {
    for (const auto& item : *controller.state().timelineRecordings.find(kCamera))
      if (item.fileName == name) return item;
    return widgets::RecordFileTimeline{};
  };
  // Goes through send(), so the event has been handled when this returns and the state can be
  // checked at once.
  const auto event = [&](const char* name, const std::string& file, int64_t percent = 0) {
    send({EncodableValue(kHandle), EncodableValue(name), EncodableValue(file), EncodableValue(percent)});
  };

  ASSERT_TRUE(cache("c1.kq"));
  auto calls = player_.callsOf("cacheRecordSource");
  ASSERT_EQ(calls.size(), 1u);
  const auto& arguments = std::get<EncodableList>(calls[0].arguments);
  // The seven arguments of a cache job. The fifth joins the file name and its address with a
  // comma; the last is the export target, which stays empty when the file is only cached.
  ASSERT_EQ(arguments.size(), 7u);
  EXPECT_EQ(arguments[0].LongValue(), kHandle);
  EXPECT_EQ(arguments[3].LongValue(), 0);
  EXPECT_EQ(std::get<std::string>(arguments[4]), "c1.kq,https://h/c1.kq");
  EXPECT_TRUE(std::get<bool>(arguments[5]));
  EXPECT_EQ(std::get<std::string>(arguments[6]), "");
  EXPECT_EQ(status(), std::make_pair(shell::trKey("缓存中"), true));
  EXPECT_FALSE(cache("c2.kq"));  // one file at a time
  // The refusal comes from the controller itself: the player has still seen one job.
  EXPECT_EQ(player_.callsOf("cacheRecordSource").size(), 1u);

  event("CacheRecordSourceProgress", "c1.kq", 50);
  // The player reports percent and the entry holds a fraction, so 50 becomes 0.5.
  EXPECT_DOUBLE_EQ(entry("c1.kq").downloadProgress, 0.5);
  EXPECT_EQ(controller.state().currentDownloadFileName[kCamera], "c1.kq");
  event("CacheRecordSourceFinished", "c1.kq", 100);
  EXPECT_TRUE(entry("c1.kq").isDownload);
  // A single file counts as a batch of one, hence 1 for both numbers in the text. The busy flag
  // falls with it, which allows the next file to start.
  EXPECT_EQ(status(), std::make_pair(shell::trKey("缓存完成 @done/@total").replace("@done", "1").replace("@total", "1"), false));
  // The name is emptied rather than removed at the end, so a later nameless event finds no file to
  // apply to.
  EXPECT_EQ(controller.state().currentDownloadFileName[kCamera], "");

  // A failure event without a name applies to the file being downloaded.
  ASSERT_TRUE(cache("c2.kq"));
  event("CacheRecordSourceFailedDownload", "");
  EXPECT_EQ(status(), std::make_pair(shell::trKey("缓存失败"), false));
  EXPECT_FALSE(entry("c2.kq").isDownload);

  // This time the player refuses the job itself and no event will follow. The call must therefore
  // undo its own bookkeeping, or the file would stay in progress and block each later one.
  player_.answer("cacheRecordSource", EncodableValue(false));
  EXPECT_FALSE(cache("c2.kq"));
  EXPECT_EQ(status(), std::make_pair(shell::trKey("缓存失败"), false));
  EXPECT_TRUE(controller.panelControlState().cacheInProgressFilesByDevice[kCamera].empty());

  player_.answer("cacheRecordSource", EncodableValue(true));
  ASSERT_TRUE(cache("c3.kq"));
  // Cancelling tells the player once and writes the status without waiting for an event to confirm
  // it.
  QCoro::waitFor(controller.cancelDeviceCacheDownloadTaskM(model_));
  ASSERT_EQ(player_.callsOf("cancelCacheRecordSource").size(), 1u);
  EXPECT_EQ(argumentsOf(player_.callsOf("cancelCacheRecordSource")[0]), std::to_string(kHandle) + ",true");
  EXPECT_EQ(status(), std::make_pair(shell::trKey("操作已取消"), false));
  // The player may still finish a file that was cancelled. Its event must neither mark the entry
  // as downloaded nor replace the cancelled text.
  event("CacheRecordSourceFinished", "c3.kq", 100);
  EXPECT_FALSE(entry("c3.kq").isDownload);
  EXPECT_EQ(status(), std::make_pair(shell::trKey("操作已取消"), false));
  // Started again, the file reports again.
  ASSERT_TRUE(cache("c3.kq"));
  event("CacheRecordSourceFinished", "c3.kq", 100);
  EXPECT_TRUE(entry("c3.kq").isDownload);
}

// The file panel's status after each cache event of a single cache or export (into a
// folder the player writes itself): the end events give their texts, the others keep
// the operation running.
TEST_F(CloudPlayLogicTest, EachCacheEventGivesItsStatusText) {
  auto& controller = make();
  // Fills in the numbers of a single file, so a finished cache is expected to read 1 of 1.
  const auto doneText = [](const char* key) {
    return shell::trKey(key).replace("@done", "1").replace("@total", "1").toStdString();
  };
  // A row names the kind of operation, the events sent in order, and the text and busy flag
  // expected after the last of them. An event of an unknown name leaves the operation running, as
  // the row with "SomethingNew" shows.
  const struct {
    bool isExport;
    std::vector<const char*> events;
    std::string status;
    bool busy;
  } rows[] = {
      {false, {"CacheRecordSourceStart", "CacheRecordSourceFinished"}, doneText("缓存完成 @done/@total"), false},
      {false, {"CacheRecordSourceExists"}, doneText("缓存完成 @done/@total"), false},
      {false, {"CacheRecordSourceFailedStalled"}, shell::trKey("缓存失败").toStdString(), false},
      {false, {"CacheRecordSourceFailedCloudUrlNotFound"}, shell::trKey("缓存失败").toStdString(), false},
      {false, {"CacheRecordSourceCanceled"}, shell::trKey("操作已取消").toStdString(), false},
      {false, {"CacheRecordSourceProgress"}, shell::trKey("缓存中").toStdString(), true},
      {false, {"CacheRecordSourceSomethingNew"}, shell::trKey("缓存中").toStdString(), true},
      {true, {"CacheRecordSourceExportDone"}, doneText("导出完成 @done/@total"), false},
      {true, {"ExportCacheRecordSourceDone", "CacheRecordSourceFinished"}, doneText("导出完成 @done/@total"), false},
      {true, {"CacheRecordSourceExists"}, doneText("导出完成 @done/@total"), false},
      {true, {"CacheRecordSourceFailedMergeExport"}, shell::trKey("导出失败").toStdString(), false},
      {true, {"CacheRecordSourceCanceled"}, shell::trKey("操作已取消").toStdString(), false},
  };
  std::vector<widgets::RecordFileTimeline> entries;
  // One file per row, so what a row leaves on its entry or in the sets of cached names does not
  // reach the next row.
  for (size_t i = 0; i < std::size(rows); ++i) entries.push_back(recording("r" + std::to_string(i) + ".kq"));
  controller.state().timelineRecordings.put(kCamera, entries);
  player_.answer("cacheRecordSource", EncodableValue(true));
  ready();
  const std::string folder = (dir_.path() + "/exports").toStdString();
  // The folder has an ASCII path and exists, so the player can write there itself and no file has
  // to be moved at the end.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    const std::string name = "r" + std::to_string(i) + ".kq";
    SCOPED_TRACE(name + " " + row.events.back());
    const bool started = row.isExport ? QCoro::waitFor(controller.exportRecordSourceM(model_, name, folder, true))
                                      : QCoro::waitFor(controller.cacheRecordSourceM(model_, name, true));
    ASSERT_TRUE(started);
    for (const char* event : row.events)
      send({EncodableValue(kHandle), EncodableValue(event), EncodableValue(name), EncodableValue(int64_t{40})});
    const QString* text = controller.panelControlState().operationMessagesByMainId.find(kCamera);
    const bool* busy = controller.panelControlState().operationBusyByMainId.find(kCamera);
    // Both pointers are followed just below, so a missing value has to end the test here.
    ASSERT_TRUE(text && busy);
    EXPECT_EQ(text->toStdString(), row.status);
    EXPECT_EQ(*busy, row.busy);
    // A running one is ended so that the next row can start.
    if (row.busy)
      send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceCanceled"), EncodableValue(name),
            EncodableValue(int64_t{0})});
  }
}

// A device without a client handle caches under one temporary number, and its events
// find it by that number.
TEST_F(CloudPlayLogicTest, ADeviceWithoutAHandleKeepsOneTemporaryNumber) {
  auto& controller = make();
  // A handle of 0 counts as no handle, and the controller has to find another number to give to
  // the player.
  stores::DeviceManager::getInstance().getDeviceInfoAs<model::DeviceInfo>(kCamera)->device()->setClientPtr(0);
  controller.state().timelineRecordings.put(kCamera, {recording("c1.kq")});
  player_.answer("cacheRecordSource", EncodableValue(true));
  ready();
  // The counter belongs to the process and may have been moved by other tests, so its value is
  // read first and the checks are relative to it.
  const int64_t before = shell::AppLocalUtils::_tempClientPtr;
  const int64_t slot = controller.cachePlayerSlot(kCamera);
  EXPECT_EQ(slot, before + 1);
  ASSERT_TRUE(QCoro::waitFor(controller.cacheRecordSourceM(model_, "c1.kq", true)));
  // A second ask returns the number given before. A new one for each ask would leave the events of
  // a running job without a device.
  EXPECT_EQ(controller.cachePlayerSlot(kCamera), slot);
  EXPECT_EQ(shell::AppLocalUtils::_tempClientPtr, before + 1);
  EXPECT_EQ(std::get<EncodableList>(player_.callsOf("cacheRecordSource")[0].arguments)[0].LongValue(), slot);
  EXPECT_EQ(controller._resolveCloudCacheEventDeviceId(slot), kCamera);
  // The event carries the temporary number in the place of the handle, and it still has to reach
  // the camera's entry.
  send({EncodableValue(slot), EncodableValue("CacheRecordSourceFinished"), EncodableValue("c1.kq"),
        EncodableValue(int64_t{100})});
  EXPECT_TRUE(controller.state().timelineRecordings.find(kCamera)->front().isDownload);
}

// An export into a folder the player cannot write to goes through a temporary ASCII
// file, moved into the folder at the export's end; a failed export deletes it.
TEST_F(CloudPlayLogicTest, AnExportIntoANonAsciiFolderIsMovedAtItsEnd) {
  auto& controller = make();
  controller.state().timelineRecordings.put(kCamera, {recording("c1.kq")});
  player_.answer("cacheRecordSource", EncodableValue(true));
  ready();
  const QString folder = dir_.path() + QString::fromUtf8("/导出");
  ASSERT_TRUE(QDir().mkpath(folder));
  // The folder is passed with a slash at its end here and without one further down, and the moved
  // file must be found at the same plain path.
  ASSERT_TRUE(QCoro::waitFor(controller.exportRecordSourceM(model_, "c1.kq", (folder + "/").toStdString(), true)));
  const auto lastTarget = [&] {
    // The last argument of the latest job is where the player is told to write.
    const auto calls = player_.callsOf("cacheRecordSource");
    return std::get<std::string>(std::get<EncodableList>(calls.back().arguments)[6]);
  };
  const std::string native = lastTarget();
  EXPECT_TRUE(services::NativeExportPathBridge::isAscii(native)) << native;
  EXPECT_NE(native, (folder + "/c1.mp4").toStdString());
  EXPECT_EQ(controller.panelControlState().operationMessagesByMainId.find(kCamera)->toStdString(),
            shell::trKey("导出中").toStdString());
  // The test takes the player's part and writes the file at the temporary path, since the fake
  // player does not produce any.
  QFile written(QString::fromStdString(native));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write("mp4 bytes");
  written.close();
  send({EncodableValue(kHandle), EncodableValue("ExportCacheRecordSourceDone"), EncodableValue("c1.kq"),
        EncodableValue(int64_t{100})});
  // After the end event the file is at the wanted place and gone from the temporary one. The name
  // has changed from "c1.kq" to "c1.mp4".
  EXPECT_TRUE(QFile::exists(folder + "/c1.mp4"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(native)));
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera),
            shell::trKey("导出完成 @done/@total").replace("@done", "1").replace("@total", "1"));

  ASSERT_TRUE(QCoro::waitFor(controller.exportRecordSourceM(model_, "c1.kq", folder.toStdString(), true)));
  const std::string second = lastTarget();
  // Leaves a partial file as a broken export would. It has to exist for its deletion to be seen.
  QFile partial(QString::fromStdString(second));
  ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
  partial.close();
  send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceFailedExport"), EncodableValue("c1.kq"),
        EncodableValue(int64_t{0})});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(second)));
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera), shell::trKey("导出失败"));
}

// Two quick exports of one device: the second, asked while the first still waits for
// the player, is refused; the first's cancel ends only the first and deletes only its
// temporary file. A cancel while a request waits keeps it from the player.
TEST_F(CloudPlayLogicTest, TwoQuickExportsOfOneDeviceStartOnlyTheFirst) {
  auto& controller = make();
  controller.state().timelineRecordings.put(kCamera, {recording("c1.kq"), recording("c2.kq")});
  player_.answer("cacheRecordSource", EncodableValue(true));
  player_.answer("cancelCacheRecordSource", EncodableValue(true));
  ready();
  const QString folder = dir_.path() + QString::fromUtf8("/导出");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Holds the device update that comes before the job, which keeps the first export between its
  // request and the player for as long as the test needs.
  player_.hold("updateDeviceInfo");
  std::optional<bool> first, second;
  core::launch([](AppCloudPlayLogic* c, std::shared_ptr<model::DeviceModel> d, std::string f,
                  std::optional<bool>* out) -> QCoro::Task<void> { *out = co_await c->exportRecordSourceM(d, "c1.kq", f, true); }(
                   &controller, model_, folder.toStdString(), &first),
               "first export");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("updateDeviceInfo") >= 1; }, 5000));
  // A copy of the map, taken while the first export waits; it is what the later state is compared
  // with.
  const auto pending = controller.panelControlState().pendingNativeExportMovesByMainId;
  ASSERT_EQ(pending.count(kCamera), 1u);
  const std::string firstTemporary = pending.at(kCamera).nativeFilePath;
  // Awaiting this works although the update is still held: the refusal comes before the point
  // where the first export is waiting.
  second = QCoro::waitFor(controller.exportRecordSourceM(model_, "c2.kq", folder.toStdString(), true));
  EXPECT_EQ(second, false) << "refused while the first waits";
  EXPECT_EQ(controller.panelControlState().pendingNativeExportMovesByMainId.at(kCamera).nativeFilePath, firstTemporary)
      << "the first keeps its own pending move";
  player_.release("updateDeviceInfo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 5000));
  EXPECT_EQ(first, true);
  ASSERT_EQ(player_.callsOf("cacheRecordSource").size(), 1u) << "one job reached the player";
  // Written at the first export's temporary path so that the cancel event has something to delete.
  QFile written(QString::fromStdString(firstTemporary));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.close();
  send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceCanceled"), EncodableValue("c1.kq"),
        EncodableValue(int64_t{0})});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(firstTemporary)));
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera), shell::trKey("操作已取消"));
  // An empty set lets the device start again, which the next part of the test relies on.
  EXPECT_TRUE(controller.panelControlState().cacheInProgressFilesByDevice[kCamera].empty());

  // Cancelled by the user while it waits: the job never reaches the player.
  player_.hold("updateDeviceInfo");
  std::optional<bool> third;
  core::launch([](AppCloudPlayLogic* c, std::shared_ptr<model::DeviceModel> d, std::optional<bool>* out)
                   -> QCoro::Task<void> { *out = co_await c->cacheRecordSourceM(d, "c2.kq", true); }(&controller, model_, &third),
               "cache while waiting");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("updateDeviceInfo") >= 1; }, 5000));
  // The cancel comes while the request is still held, so there is no job yet for the player to
  // end. The request must notice the cancel by itself once it goes on.
  QCoro::waitFor(controller.cancelDeviceCacheDownloadTaskM(model_));
  player_.release("updateDeviceInfo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return third.has_value(); }, 5000));
  EXPECT_EQ(third, false);
  // Still the one job of the first export: the cancelled request returned false without calling
  // the player.
  EXPECT_EQ(player_.callsOf("cacheRecordSource").size(), 1u);
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera), shell::trKey("操作已取消"));
}

// The tab opened while the player still starts subscribes once the start ends.
TEST_F(CloudPlayLogicTest, ATabOpenedWhileThePlayerStartsGetsItsEvents) {
  // The hold is set before the controller exists, so the set-up is sure to meet it.
  player_.hold("initialOBS");
  auto& controller = make();
  core::launch(controller.onReady(), "test ready");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("initialOBS") == 1; }, 5000));
  // Waiting for the player must not count as subscribed, since an event sent now would be lost.
  EXPECT_FALSE(controller.subscribed());
  player_.release("initialOBS");
  ASSERT_TRUE(QTest::qWaitFor([&] { return sink_ != nullptr && !player_.callsOf("setLayoutType").empty(); }, 5000));
  // The name that the controller passes when it listens is part of the agreement with the native
  // side, so it is compared as a whole.
  EXPECT_EQ(listenArgument_, "create_cloud_palyer_event");
  EXPECT_EQ(argumentsOf(player_.callsOf("setLayoutType")[0]), "2,1");
  EXPECT_EQ(sync().currentLayoutMode.find(widgets::DesktopPlayMode::cloudPlayMode) != nullptr, true);
}

// A started replay writes its texture into the reported cell and joins it to the device in both
// directions. Positions are checked against the grid first, and later steps use the filled cells
// for lookups by texture and for a pause.
TEST_F(CloudPlayLogicTest, PlayOkMapsTheCellAndIgnoresPositionsOutsideTheGrid) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  // Position 16 is the first one past the grid of 0 to 15. The event must be dropped as a whole
  // and not be wrapped round or cut to the last cell.
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{41}),
        EncodableValue(int64_t{16}), EncodableValue(int64_t{0})});
  for (size_t position = 0; position < 15; ++position) EXPECT_EQ(cell(position), -1);
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{41}),
        EncodableValue(int64_t{3}), EncodableValue(int64_t{0})});
  EXPECT_EQ(cell(3), 41);
  // The pairing is held twice, texture to device and device to its list of textures. Both sides
  // have to agree, or a later stop or rename would miss a cell.
  ASSERT_TRUE(sync().videoToDeviceMap.find(41));
  EXPECT_EQ(*sync().videoToDeviceMap.find(41), kCamera);
  EXPECT_EQ(*sync().deviceIdToVideoMapCloudRplay.find(kCamera), std::vector<int64_t>{41});
  EXPECT_EQ(controller.getDevNameBytxtId(41), "Front door");
  // The player's texture ids pass 32 bits: the cell keeps the whole id.
  constexpr int64_t kWideTexture = (int64_t{1} << 32) + 1;
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(kWideTexture),
        EncodableValue(int64_t{5}), EncodableValue(int64_t{0})});
  // The id is 4294967297; cut to 32 bits it would be 1.
  EXPECT_EQ(cell(5), kWideTexture);
  EXPECT_EQ(controller.getDevNameBytxtId(42), std::nullopt);

  // The pause of the tab in the background reaches every showing cell once.
  QCoro::waitFor(controller.switchPauseSingleDevice(kCamera, false));
  // Two cells show the device by now, 3 and 5, yet one call is enough: it ends in -1 and names no
  // single cell. The false passed in arrives at the player as a pause of true.
  ASSERT_EQ(player_.callsOf("setPause").size(), 1u);
  EXPECT_EQ(argumentsOf(player_.callsOf("setPause")[0]), "1001,2,true,-1");
}

// A cell's texture that the player replaces or drops moves or leaves every map.
TEST_F(CloudPlayLogicTest, ReplacedAndDroppedTexturesAndThePauseState) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{41}),
        EncodableValue(int64_t{1}), EncodableValue(int64_t{0})});
  // The event names the old texture and the new one but no cell, so the cell has to be found by
  // the old id, here 41 in cell 1.
  send({EncodableValue(kHandle), EncodableValue("CloudModeTextureSizeChanged"), EncodableValue(int64_t{41}),
        EncodableValue(int64_t{42}), EncodableValue(int64_t{0})});
  EXPECT_EQ(cell(1), 42);
  EXPECT_EQ(sync().videoToDeviceMap.find(41), nullptr);
  ASSERT_TRUE(sync().videoToDeviceMap.find(42));
  // The new id takes the place of the old one in the device's list. A list of both would leave a
  // dead texture behind.
  EXPECT_EQ(*sync().deviceIdToVideoMapCloudRplay.find(kCamera), std::vector<int64_t>{42});

  // The tab in front; the process-wide play mode is put back however the test ends.
  struct FrontMode {
    // Declared before the next member, whose initial value is read through it.
    widgets::DeviceVideoSyncService& sync;
    widgets::DesktopPlayMode previous = sync.activePlayMode.value();
    ~FrontMode() { sync.activePlayMode.set(previous); }
  } front{sync()};
  sync().switchPlayMode(widgets::DesktopPlayMode::cloudPlayMode);
  send({EncodableValue(kHandle), EncodableValue("CloudPauseState"), EncodableValue(int64_t{42}), EncodableValue(int64_t{1}),
        EncodableValue(int64_t{0})});
  auto control = sync().getVideoControlState(2, 42);
  ASSERT_TRUE(control);
  // The event's 1 means paused, so the control state of texture 42 stops playing. That state is
  // kept per texture, which is why the id from after the replacement is used.
  EXPECT_FALSE(control->isPlaying.value());

  player_.answer("setReplaySpeed", EncodableValue(true));
  QCoro::waitFor(controller.setCloudReplaySpeed(42, 2.0));
  EXPECT_EQ(argumentsOf(player_.callsOf("setReplaySpeed").at(0)), "1001,2,?");  // the speed is a real
  EXPECT_EQ(control->playSpeed.value(), 2.0);
  QCoro::waitFor(controller.setCloudReplaySpeed(77, 2.0));  // a cell of no device
  // Texture 77 is in no map, so there is no handle to call the player with and the count stays at
  // 1.
  EXPECT_EQ(player_.callsOf("setReplaySpeed").size(), 1u);

  // A new id of -1 means that the texture is dropped and not replaced.
  send({EncodableValue(kHandle), EncodableValue("CloudModeTextureSizeChanged"), EncodableValue(int64_t{42}),
        EncodableValue(int64_t{-1}), EncodableValue(int64_t{0})});
  EXPECT_EQ(cell(1), -1);
  EXPECT_EQ(sync().videoToDeviceMap.find(42), nullptr);
  // With its last texture gone the device's entry is removed altogether, not left as an empty
  // list.
  EXPECT_EQ(sync().deviceIdToVideoMapCloudRplay.find(kCamera), nullptr);
}

// A texture that arrives after the device was stopped is quit and freed.
TEST_F(CloudPlayLogicTest, ALateTextureOfAStoppedDeviceIsQuit) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  (void)controller.runtime().beginStart(kCamera, "a.kq");
  // Sets up the race: the start was requested and then stopped before the player reported a
  // texture.
  controller.runtime().markStopRequested(kCamera);
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{52}),
        EncodableValue(int64_t{0}), EncodableValue(int64_t{0})});
  // The player has begun something nobody wants any more, so the controller must ask it to quit.
  // Ignoring the event alone would leave the replay running unseen.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.callsOf("quitCloudReplay").empty(); }, 5000));
  EXPECT_EQ(cell(0), -1);
  EXPECT_EQ(sync().videoToDeviceMap.find(52), nullptr);
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
}

// Player times count from the start of the file and timeline times from the start of the day, so
// the entry is needed to turn one into the other. When the file ends and no entry follows, the
// player is paused.
TEST_F(CloudPlayLogicTest, ProgressMovesThePositionAndTheLastEntryPauses) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  widgets::RecordFileTimeline entry;
  entry.fileName = "20240305000140_100.kq";
  entry.startTime = 100;
  entry.endTime = 200;
  controller.state().timelineRecordings.put(kCamera, {entry});
  ready();
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{61}),
        EncodableValue(int64_t{0}), EncodableValue(int64_t{0})});
  // No start was made through the controller, so the runtime is told by hand which file plays.
  // Progress is taken only for that name.
  controller.runtime().markStarted(kCamera, 0, entry.fileName, "cloud:x:u");
  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayProgress_" + entry.fileName),
        EncodableValue(int64_t{30000})});  // milliseconds into the file
  ASSERT_TRUE(controller.state().devicePlayProgress.find(kCamera));
  // The entry starts at 100 and 30000 ms are 30 s, which gives 130.
  EXPECT_EQ(*controller.state().devicePlayProgress.find(kCamera), 130);
  // Another file's progress, and a file the timeline does not hold, change nothing.
  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayProgress_other.kq"), EncodableValue(int64_t{90000})});
  EXPECT_EQ(*controller.state().devicePlayProgress.find(kCamera), 130);

  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayEnd_" + entry.fileName)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.callsOf("setPause").empty(); }, 5000));
  // The pause keeps the player's picture, but no file counts as playing any longer.
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
}

// A newer start outdates an older one that still waits. The older one has to notice this after its
// wait and give up before the player is called, or both files would open in turn.
TEST_F(CloudPlayLogicTest, TwoQuickStartsCancelTheFirstAndOnlyTheSecondReachesThePlayer) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  player_.hold("updateDeviceInfo");
  std::optional<cloud_play::CloudReplayCommandResult> first, second;
  launchStart("a.kq", first);
  // One start makes two of the held calls. A count of 2 thus shows the first start waiting, and 4
  // shows that both are.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("updateDeviceInfo") == 2; }, 5000));
  launchStart("b.kq", second);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("updateDeviceInfo") == 4; }, 5000));
  // Lets both starts go on together, so the result must not depend on which of them continues
  // first.
  player_.release("updateDeviceInfo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 5000));
  EXPECT_EQ(first->code, "cloud_replay_start_cancelled");
  EXPECT_EQ(second->code, "ok");
  const auto replays = player_.callsOf("cloudReplay");
  // One replay in all, and it is for the second file. The first start ended with its own code and
  // did not reach the player.
  ASSERT_EQ(replays.size(), 1u);
  EXPECT_EQ(std::get<std::string>(std::get<EncodableList>(replays[0].arguments)[3]), "b.kq");
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "b.kq");
  EXPECT_TRUE((*controller.state().deviceControlStates.find(kCamera))->isPlaying.value());
  // The data keep the order they were added in.
  std::vector<std::string> keys;
  // The keys are read in the order in which the JSON holds them, so the comparison also checks
  // that order.
  for (auto it = second->data.begin(); it != second->data.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "deviceName", "fileName", "fileStartSecond", "fileEndSecond",
                                            "durationSeconds", "fileType", "isDownload", "playOffsetSeconds"}));
}

// A stop during a start that has not reached the player yet must win. There is nothing to quit at
// that moment, so the start itself has to find out after its wait.
TEST_F(CloudPlayLogicTest, AStopDuringTheLookupKeepsThePlayerOut) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  player_.hold("updateDeviceInfo");
  std::optional<cloud_play::CloudReplayCommandResult> started;
  launchStart("a.kq", started);
  // Both calls of the start are held, so the stop that follows is certain to fall before the
  // replay call.
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.heldCount("updateDeviceInfo") == 2; }, 5000));
  QCoro::waitFor(controller.stopPlayCloudRecord(model_));
  player_.release("updateDeviceInfo");
  ASSERT_TRUE(QTest::qWaitFor([&] { return started.has_value(); }, 5000));
  EXPECT_EQ(started->code, "cloud_replay_start_cancelled");
  EXPECT_TRUE(player_.callsOf("cloudReplay").empty());
  // The requested name was set when the start began; the cancelled start must not leave it there.
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
}

// A refused open is tried once more with addresses looked up afresh, then fails and
// leaves no name behind.
TEST_F(CloudPlayLogicTest, ARefusedOpenRetriesOnceWithFreshAddresses) {
  auto provider = std::make_shared<CountingCloudVideoProvider>();
  // Put into the locator before the controller is made, so that the lookup finds this provider.
  core::Locator::global().put<model::ICloudVideoProvider>(provider);
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(false));
  const auto result = QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, recording("a.kq"), 5));
  EXPECT_EQ(result.code, "cloud_replay_start_failed");
  // The failure also tells which offset was asked for, so the caller need not remember it.
  EXPECT_EQ(result.data["requestedOffsetSeconds"], 5);
  const auto replays = player_.callsOf("cloudReplay");
  // The first attempt uses the address that the recording brought along, the second the one looked
  // up. There is no third, even though the player keeps refusing.
  ASSERT_EQ(replays.size(), 2u);
  // The second attempt plays the address looked up afresh.
  const auto& addresses = std::get<EncodableList>(std::get<EncodableList>(replays[1].arguments)[4]);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(std::get<std::string>(addresses[0]), "https://h/fresh.kq");
  // One lookup for two attempts: the known address needed none.
  EXPECT_EQ(provider->lookups, 1);
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
}

// No address anywhere: the failure names the device and the file, in that order, and
// the device keeps no requested name.
TEST_F(CloudPlayLogicTest, AnEntryWithoutAddressesFailsWithTheDeviceAndFileData) {
  auto provider = std::make_shared<CountingCloudVideoProvider>();
  // The provider now answers with an empty list, which has to count as no address just as a
  // missing answer would.
  provider->fresh = {};
  core::Locator::global().put<model::ICloudVideoProvider>(provider);
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  auto entry = recording("a.kq");
  // Takes away the address that recording() put in, which forces the lookup.
  std::get<std::shared_ptr<model::CloudVideoGroupModel>>(entry.usrData)->videoUrls.set(std::nullopt);
  const auto result = QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 5));
  EXPECT_EQ(result.code, "cloud_replay_url_not_found");
  std::vector<std::string> keys;
  for (auto it = result.data.begin(); it != result.data.end(); ++it) keys.push_back(it.key());
  // These are the entry's own data. The play offset, which a successful start adds as a ninth key,
  // is missing, as nothing was played.
  EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "deviceName", "fileName", "fileStartSecond", "fileEndSecond",
                                            "durationSeconds", "fileType", "isDownload"}));
  EXPECT_EQ(provider->lookups, 1);
  // The start ends before the player is asked, so there is no retry and just one lookup.
  EXPECT_TRUE(player_.callsOf("cloudReplay").empty());
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
}

// An AOV group without addresses is looked up with the next entries of its day, so that
// those get their addresses from the same answer; a group the day does not hold alone.
TEST_F(CloudPlayLogicTest, AnAovGroupIsLookedUpWithTheNextEntriesOfItsDay) {
  auto provider = std::make_shared<CountingCloudVideoProvider>();
  core::Locator::global().put<model::ICloudVideoProvider>(provider);
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  widgets::CloudGroupList day;
  for (const char* name : {"a.kq", "b.kq", "c.kq", "d.kq", "e.kq", "f.kq"}) {
    // The temporary entry is dropped at once, but the shared pointer keeps its group alive.
    auto group = std::get<std::shared_ptr<model::CloudVideoGroupModel>>(recording(name).usrData);
    group->isAovFile = true;
    group->videoUrls.set(std::nullopt);
    day.push_back(group);
  }
  controller.deviceLogic.state().allRecordTimes.put(kCamera, day);
  auto entry = recording("b.kq");
  // The entry shares the very group that the day holds. The last part of the test uses a group the
  // day does not hold, and that one is asked for without a list.
  entry.usrData = day[1];
  ASSERT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 0)).code, "ok");
  ASSERT_EQ(provider->aovAsks.size(), 1u);
  EXPECT_EQ(provider->aovAsks[0].first, day[1]);
  ASSERT_TRUE(provider->aovAsks[0].second);
  // The list starts at the group asked for and takes three more: b, c, d and e. The file before
  // it, a, and the sixth, f, stay out.
  EXPECT_EQ(*provider->aovAsks[0].second, widgets::CloudGroupList(day.begin() + 1, day.begin() + 5));
  EXPECT_EQ(provider->lookups, 0);  // not the plain group lookup

  auto alone = recording("z.kq");
  std::get<std::shared_ptr<model::CloudVideoGroupModel>>(alone.usrData)->isAovFile = true;
  std::get<std::shared_ptr<model::CloudVideoGroupModel>>(alone.usrData)->videoUrls.set(std::nullopt);
  (void)QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, alone, 0));
  // The second ask is logged beside the first, this time without a list.
  ASSERT_EQ(provider->aovAsks.size(), 2u);
  EXPECT_FALSE(provider->aovAsks[1].second);
}

// An event message's found address is kept on it, marks the device as having cloud
// recordings, and is played again without a second lookup.
TEST_F(CloudPlayLogicTest, AnEventMessagesAddressIsLookedUpOnceAndKept) {
  auto provider = std::make_shared<CountingMessageVideoProvider>();
  core::Locator::global().put<model::IMessageVideoProvider>(provider);
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  auto message = std::make_shared<model::MessageModel>(std::nullopt, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000),
                                                       model::MessageType(2), kCamera, false, true, nullptr, std::nullopt,
                                                       std::nullopt, std::nullopt);
  auto entry = recording("event.mp4");
  // Replaces the cloud group with the message, so the address can only come from the message
  // lookup. The message itself has none yet.
  entry.usrData = message;
  // The first start has to look the address up; the second must find it on the message.
  for (int start = 0; start < 2; ++start)
    ASSERT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 0)).code, "ok") << start;
  EXPECT_EQ(provider->lookups, 1);
  EXPECT_EQ(message->videoUrls.value(), std::optional<model::TextList>(model::TextList{"https://h/event.mp4"}));
  ASSERT_TRUE(sync().deviceHasCloudRecordFile.find(kCamera));
  // Finding a video shows that the device has cloud recordings, so its status is raised without a
  // separate check.
  EXPECT_EQ(*sync().deviceHasCloudRecordFile.find(kCamera), 2);
}

// On a device with a timeline a plain recording plays the segment that holds the offset.
TEST_F(CloudPlayLogicTest, AnOffsetPlaysItsSegmentFromTheSegmentsStart) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  // Switches on the choice by segment. The controller then plays one address instead of handing
  // over the whole list.
  controller.deviceLogic.state().supportTimeLine.put(kCamera, true);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  auto entry = recording("seg.kq");
  auto group = std::get<std::shared_ptr<model::CloudVideoGroupModel>>(entry.usrData);
  group->original.clear();
  // Makes the segments 0 to 60, 60 to 120 and 120 to 180, each end being the next one's start.
  for (int64_t end : {60, 120, 180}) {
    auto segment = std::make_shared<model::VideoSegment>();
    segment->start = end - 60;
    segment->end = end;
    group->original.add(segment);
  }
  // One address per segment in the same order, so the index of the segment found is also the index
  // of its address.
  group->videoUrls.set(std::vector<std::string>{"https://h/s0", "https://h/s1", "https://h/s2"});
  // 120 is the end of the second segment and the start of the third. The third is expected, so a
  // segment holds its start but not its end.
  const auto result = QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 120));
  ASSERT_EQ(result.code, "ok") << result.message;
  const auto replays = player_.callsOf("cloudReplay");
  ASSERT_EQ(replays.size(), 1u);
  const auto& arguments = std::get<EncodableList>(replays[0].arguments);
  EXPECT_EQ(arguments[1].LongValue(), 0);  // the cloud's own files
  EXPECT_EQ(arguments[2].LongValue(), 0);  // from the segment's start
  const auto& addresses = std::get<EncodableList>(arguments[4]);
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(std::get<std::string>(addresses[0]), "https://h/s2");
  // The key records the file, the index of the segment and its address, so two segments of one
  // file count as different sources.
  EXPECT_EQ(controller.runtime().sourceKey(kCamera), "segment:seg.kq:2:https://h/s2");
  // By the same rule 180 lies in no segment. The start fails with a code of its own instead of
  // playing the last segment.
  EXPECT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 180)).code,
            "cloud_replay_time_not_found");
}

// A stop closes the device's sound before it quits the replay, and the device ends
// not listening even when the player refuses.
TEST_F(CloudPlayLogicTest, AStopEndsTheSoundFirst) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("switchAudio", EncodableValue(true));
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{81}),
        EncodableValue(int64_t{0}), EncodableValue(int64_t{0})});
  // Sound is switched on while the player still agrees, so there is something to end.
  QCoro::waitFor(controller.toggleAudioListen(81, true));
  ASSERT_TRUE((*controller.state().deviceControlStates.find(kCamera))->isListening.value());
  // From here on the player refuses. The listening flag must fall all the same, because a stopped
  // device has no sound to listen to.
  player_.answer("switchAudio", EncodableValue(false));
  // Empties the log, so that the calls at 0 and 1 below are the first two that the stop makes.
  player_.clear();
  QCoro::waitFor(controller.stopPlayCloudRecord(model_));
  ASSERT_GE(player_.calls().size(), 2u);
  EXPECT_EQ(player_.calls()[0].method, "switchAudio");
  EXPECT_EQ(argumentsOf(player_.calls()[0]), "1001,2,false,-1");
  EXPECT_EQ(player_.calls()[1].method, "quitCloudReplay");
  EXPECT_FALSE((*controller.state().deviceControlStates.find(kCamera))->isListening.value());
  EXPECT_EQ(cell(0), -1);
}

// The AI command's sound reaches the player in the cloud mode and the cells of the
// cloud type, and only once the device plays.
TEST_F(CloudPlayLogicTest, TheAiSoundCommandOfAPlayingDevice) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  player_.answer("switchAudio", EncodableValue(true));
  player_.answer("setAudioVolume", EncodableValue(true));
  // No texture has been reported yet, so there is no cell to give sound to, and the command fails
  // without a call to the player.
  EXPECT_EQ(QCoro::waitFor(controller.applyDeviceCloudReplayAudioForAi(model_, true, 120)).code,
            "cloud_replay_audio_not_ready");
  EXPECT_TRUE(player_.callsOf("switchAudio").empty());
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{81}),
        EncodableValue(int64_t{0}), EncodableValue(int64_t{0})});
  // The same command succeeds once the device has a cell. It makes two calls, one that switches
  // the sound on and one that sets the volume.
  const auto result = QCoro::waitFor(controller.applyDeviceCloudReplayAudioForAi(model_, true, 120));
  EXPECT_EQ(result.code, "ok");
  EXPECT_EQ(result.data["deviceId"], kCamera);
  ASSERT_EQ(player_.callsOf("switchAudio").size(), 1u);
  EXPECT_EQ(argumentsOf(player_.callsOf("switchAudio")[0]), "1001,2,true,-1");
  ASSERT_EQ(player_.callsOf("setAudioVolume").size(), 1u);
  // Compares the first ten characters, which is the length of "1001,2,120"; the arguments after
  // the volume are left open.
  EXPECT_EQ(argumentsOf(player_.callsOf("setAudioVolume")[0]).substr(0, 10), "1001,2,120");
  const auto cell = sync().getVideoControlState(2, 81);
  ASSERT_TRUE(cell);
  // The cell's own state has to follow the command too, or its sound button and volume would show
  // old values.
  EXPECT_TRUE(cell->isListening.value());
  EXPECT_EQ(cell->audioVolume.value(), 120);
}

// A merge of the AOV playlists that cannot be written fails the start and leaves no name.
TEST_F(CloudPlayLogicTest, AFailedMergeFailsTheStart) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  std::vector<std::string> playlists;
  for (const char* name : {"CAM1_0_1709600000000.m3u8", "CAM1_0_1709600010000.m3u8"}) {
    // The file is closed at the end of each turn by its destructor, so both playlists are complete
    // on disk before the start reads them.
    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n#EXTINF:2.0,\nhttps://h/seg.ts\n#EXT-X-ENDLIST\n");
    playlists.push_back(dir_.filePath(name).toStdString());
  }
  // A folder under the name of the merged playlist makes it impossible to write a file there,
  // which is how the failure is produced.
  ASSERT_TRUE(QDir(dir_.path()).mkdir("CAM1_0_1709600000000_merged_2.m3u8"));  // where the merge goes
  auto entry = recording("20240305000000_100.mp4");
  auto group = std::get<std::shared_ptr<model::CloudVideoGroupModel>>(entry.usrData);
  group->isAovFile = true;
  // Two playlists are needed: with several of them for one AOV recording the controller has to
  // join them before it can play.
  group->videoUrls.set(playlists);
  const auto result = QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 0));
  EXPECT_EQ(result.code, "cloud_replay_start_failed");
  EXPECT_TRUE(player_.callsOf("cloudReplay").empty());
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
}

// Goes through the reasons for which a start ends before the player is asked, each with its own
// code. The reasons are removed or added one at a time, so each start meets just the one under
// test.
TEST_F(CloudPlayLogicTest, StartsThatCannotBegin) {
  auto& controller = make();
  ready();
  // The device is listed and has a handle, but it has not been selected for the page yet.
  EXPECT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, recording("a.kq"), 0)).code,
            "cloud_replay_device_not_selected");
  controller.state().selectedDevices.add(model_);
  auto preview = recording("p.jpg");
  // The entry has a picture but no video to play. The flag decides this, although the entry still
  // carries an address.
  preview.previewOnly = true;
  EXPECT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, preview, 0)).code,
            "cloud_replay_preview_only");
  // Without a client handle the device is not ready, and it does not show as playing.
  std::dynamic_pointer_cast<model::DeviceInfo>(stores::DeviceManager::getInstance().getDeviceInfo(kCamera))
      ->device()
      ->setClientPtr(std::nullopt);
  EXPECT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, recording("a.kq"), 0)).code,
            "cloud_replay_player_not_ready");
  // Failed starts must not leave a requested name behind, or the list would show a file as
  // playing.
  EXPECT_EQ(controller.currentCloudReplayPlayingFileName(*model_), "");
  EXPECT_TRUE(player_.callsOf("cloudReplay").empty());
}

// At the end of a file the next entry follows, but only while the device plays.
TEST_F(CloudPlayLogicTest, TheNextEntryFollowsOnlyWhilePlaying) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  controller.deviceLogic.state().devices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  auto second = recording("second.kq");
  // Lies after the first entry's 100 to 200, so it is the next in the day. The gap between them
  // does not stop the replay from going on.
  second.startTime = 300;
  second.endTime = 400;
  controller.state().timelineRecordings.put(kCamera, {recording("first.kq"), second});
  ASSERT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, recording("first.kq"), 0)).code, "ok");
  (*controller.state().deviceControlStates.find(kCamera))->isPlaying.set(false);
  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayEnd_first.kq")});
  // The end event has been handled when send() returns, so a follow-up start would have been under
  // way; the count stays at the first one.
  EXPECT_EQ(player_.callsOf("cloudReplay").size(), 1u);
  (*controller.state().deviceControlStates.find(kCamera))->isPlaying.set(true);
  // The same event as before. Only the playing flag has changed, and now the next file starts.
  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayEnd_first.kq")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cloudReplay").size() == 2; }, 5000));
  EXPECT_EQ(std::get<std::string>(std::get<EncodableList>(player_.callsOf("cloudReplay")[1].arguments)[3]), "second.kq");
  // The player call comes before the start has finished, so the name of the playing file gets a
  // wait of its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.currentCloudReplayPlayingFileName(*model_) == "second.kq"; }, 5000));
}

// A picture-only message between two recordings is passed over at the end of the first;
// one at the end of the day ends the replay as the day's end does.
TEST_F(CloudPlayLogicTest, TheNextEntryPassesOverAPictureOnlyMessage) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  controller.deviceLogic.state().devices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  auto picture = recording("picture.jpg");
  // Set on both pictures. Start and end are equal in each, as a picture has no length.
  picture.previewOnly = true;
  picture.startTime = 200;
  picture.endTime = 200;
  auto second = recording("second.kq");
  second.startTime = 300;
  second.endTime = 400;
  auto last = recording("last.jpg");
  last.previewOnly = true;
  last.startTime = 500;
  last.endTime = 500;
  controller.state().timelineRecordings.put(kCamera, {recording("first.kq"), picture, second, last});
  ASSERT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, recording("first.kq"), 0)).code, "ok");
  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayEnd_first.kq")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cloudReplay").size() == 2; }, 5000));
  // The second replay call is for the recording at 300 and not for the picture at 200, which is
  // nearer.
  EXPECT_EQ(std::get<std::string>(std::get<EncodableList>(player_.callsOf("cloudReplay")[1].arguments)[3]), "second.kq");
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.currentCloudReplayPlayingFileName(*model_) == "second.kq"; }, 5000));

  // What is left in the day is a picture. The search for a next entry must come back empty instead
  // of starting it.
  send({EncodableValue(kHandle), EncodableValue("CloudFilePlayEnd_second.kq")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.currentCloudReplayPlayingFileName(*model_).empty(); }, 5000))
      << "the day's last playable entry ended: the replay ends";
  EXPECT_EQ(player_.callsOf("cloudReplay").size(), 2u) << "the picture is not started";
}

// The player's download of a file moves its entry; a broken load of the playing file stops it.
TEST_F(CloudPlayLogicTest, LoadEventsMoveTheEntryAndABreakStopsThePlayingFile) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  controller.deviceLogic.state().devices.add(model_);
  ready();
  player_.answer("cloudReplay", EncodableValue(true));
  controller.state().timelineRecordings.put(kCamera, {recording("a.kq"), recording("b.kq")});
  // Gives a copy of the entry as it is at the call, so each check reads the newest state.
  const auto entryOf = [&](size_t index) { return controller.state().timelineRecordings.find(kCamera)->at(index); };
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadProgress_a.kq"), EncodableValue(50.0), EncodableValue(200.0)});
  // The event gives the loaded amount and the total: 50 of 200 is 0.25. The same fraction goes to
  // the entry and to the device's current download.
  EXPECT_DOUBLE_EQ(entryOf(0).downloadProgress, 0.25);
  EXPECT_EQ(controller.state().currentDownloadFileName[kCamera], "a.kq");
  EXPECT_DOUBLE_EQ(controller.state().currentDownloadProgress[kCamera]->value(), 0.25);
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadDone_a.kq"), EncodableValue(200.0), EncodableValue(200.0),
        EncodableValue(90.0)});
  EXPECT_DOUBLE_EQ(entryOf(0).downloadProgress, 1.0);
  EXPECT_TRUE(entryOf(0).isDownload);
  // The last value of the done event is the file's real length, 90 s. The entry's end moves from
  // 200 to 100 + 90 = 190.
  EXPECT_EQ(entryOf(0).endTime, 190);
  EXPECT_EQ(controller.state().currentDownloadFileName[kCamera], "");

  // Starts the second file, since a broken load matters to the replay only for the file that is
  // playing.
  ASSERT_EQ(QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, recording("b.kq"), 0)).code, "ok");
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadBreak_b.kq")});
  // -1 marks a failed download; it lies outside the 0 to 1 of a real progress.
  EXPECT_DOUBLE_EQ(entryOf(1).downloadProgress, -1.0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.callsOf("quitCloudReplay").empty(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.currentCloudReplayPlayingFileName(*model_).empty(); }, 5000));
}

// Closing drops the stream: later events change nothing, the kept state stays.
TEST_F(CloudPlayLogicTest, EventsAfterCloseChangeNothing) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  send({EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"), EncodableValue(int64_t{71}),
        EncodableValue(int64_t{2}), EncodableValue(int64_t{0})});
  ASSERT_EQ(cell(2), 71);
  (void)controller.runtime().beginStart(kCamera, "b.kq");
  controller.onClose();
  EXPECT_FALSE(controller.subscribed());
  // A start had been begun just before the close. It has to be forgotten with the rest, or it
  // could go on without a page.
  EXPECT_FALSE(controller.runtime().holdsAnything());
  EXPECT_EQ(cell(2), 71);  // kept for the next opening
  // Sent straight to the sink and not through send(), which would wait in vain for a controller
  // that no longer handles events. The sink may already be gone, if closing cancelled the stream.
  if (sink_) sink_->Success(EncodableValue(EncodableList{EncodableValue(kHandle), EncodableValue("CloudRecordPlayOK"),
                                                         EncodableValue(int64_t{72}), EncodableValue(int64_t{5}),
                                                         EncodableValue(int64_t{0})}));
  QTest::qWait(50);
  EXPECT_EQ(cell(5), -1);
  controller_.reset();  // a late event after the controller is gone reaches nothing
  if (sink_) sink_->Success(EncodableValue(EncodableList{EncodableValue(kHandle), EncodableValue("CloudFilePlayEnd_x")}));
  QTest::qWait(50);
}

TEST_F(CloudPlayLogicTest, CloudRecordStatusAndMessageRulesFromWhatIsLoaded) {
  // Builds the status up one source at a time, from nothing to playable, and takes a source away
  // again. Each stronger source has to win while the weaker ones stay in place.
  auto& logic = make();
  auto& devices = core::Locator::global().find<widgets::AppDeviceLogic>().state();
  const std::string id = kCamera;
  // Works the status out anew and then reads what was stored for the device. No stored value reads
  // as 0.
  const auto status = [&] {
    logic.refreshCloudRecordStatusFromLoadedData(id);
    const int* found = sync().deviceHasCloudRecordFile.find(id);
    return found ? *found : 0;
  };

  EXPECT_EQ(status(), cloud_play::kCloudStatusNothing);
  // With a 4G data plan bound and nothing known to exist, messages are not asked for.
  model_->is4GDataFlowBind.set(true);
  EXPECT_FALSE(logic.shouldRequestCloudMessageTimeline(*model_));

  // A picture-only entry of the day: status 4, and status 4 asks for messages.
  widgets::RecordFileTimeline picture;
  picture.previewOnly = true;
  logic.state().allTimelineRecordings.put(id, {picture});
  // The picture is put into the full timeline, which is one of the places the status is worked out
  // from.
  EXPECT_EQ(status(), cloud_play::kCloudStatusImageOnly);
  EXPECT_TRUE(logic.shouldRequestCloudMessageTimeline(*model_));

  // Days with cached copies.
  devices.listCloudDatesLocal[id] = {"20240305"};
  // A cached day outranks the picture, which is still in the timeline.
  EXPECT_EQ(status(), cloud_play::kCloudStatusCachedOnly);

  // A traditional summary day counts until checking it finds it empty.
  const QDateTime day(QDate(2024, 3, 5), QTime(10, 0));
  devices.traditionalExistDateSourceCloud.put(id, {day});
  EXPECT_EQ(status(), cloud_play::kCloudStatusPlayable);
  // Records that the day was checked and found empty. The day stays in the summary, but it no
  // longer counts, so the status falls back to the cached copies. The key has no leading zeros:
  // "2024-3-5".
  cloud_play::updateCalendarCloudMarkVisibility(logic.state(), id, "2024-3-5", false);
  EXPECT_EQ(status(), cloud_play::kCloudStatusCachedOnly);

  // Message summary days: unchecked until the day has a result.
  devices.messageDateSourceCloud.put(id, {QDateTime(QDate(2024, 3, 6), QTime(9, 0))});
  EXPECT_TRUE(logic.hasUnverifiedMessageSummary(id));
  cloud_play::updateCalendarCloudMarkVisibility(logic.state(), id, "2024-3-6", true);
  // The check is about having a result at all, so a day that was looked at is no longer open.
  EXPECT_FALSE(logic.hasUnverifiedMessageSummary(id));
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// A day's loads against a counting cloud index, on a clock standing at noon of a fixed
// day: today is fetched on every load and emptied first, a past day only once; a
// device with nothing to load gets empty timelines without a request.
TEST_F(CloudPlayLogicTest, TodayIsFetchedOnEveryLoadAndAPastDayOnce) {
  const QDate today(2026, 3, 10);
  // Fixes what "today" means for the whole test. Noon keeps it well away from a change of day.
  core::FakeClock clock(QDateTime(today, QTime(12, 0)));
  core::ScopedClock scoped(clock);
  auto provider = std::make_shared<CountingCloudVideoProvider>();
  // The one group runs from 3600 to 3700, which is 01:00:00 to 01:01:40 of the day, and it is the
  // provider's answer for each day asked.
  auto group = std::make_shared<model::CloudVideoGroupModel>(kCamera, nlohmann::ordered_json::object());
  group->startTime.set(3600);
  group->endTime.set(3700);
  group->duration.set(100);
  provider->dayGroups = CountingCloudVideoProvider::Groups{group};
  core::Locator::global().put<model::ICloudVideoProvider>(provider);
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  auto& devices = controller.deviceLogic.state();
  // Both days are in the summary, so neither load is skipped as having nothing to fetch.
  devices.existDateSourceCloud.put(kCamera, {QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(-1), QTime(0, 0))});
  // Awaits a full load and returns the number of entries. A device without a list at all gives 0,
  // the same as an empty list.
  const auto load = [&](QDate day) {
    QCoro::waitFor(controller.updateSingleDeviceCloudRecordings(model_, day));
    const auto* entries = controller.state().allTimelineRecordings.find(kCamera);
    return entries ? entries->size() : size_t{0};
  };

  EXPECT_TRUE(AppCloudPlayLogic::isToday(today));
  EXPECT_EQ(load(today), 1u);
  // A load of today empties the timelines before it asks again.
  size_t emptiedBeforeTheAsk = 0;
  // The first load leaves two asks in the log, so an empty list seen at exactly two means that the
  // second load has emptied the timeline and not yet sent its own request.
  auto watch = controller.state().allTimelineRecordings.listen([&](const auto& all) {
    const auto found = all.find(kCamera);
    if (found != all.end() && found->second.empty() && provider->dayAsks.size() == 2) ++emptiedBeforeTheAsk;
  });
  EXPECT_EQ(load(today), 1u);
  // The day before's list, for a recording begun before midnight, is asked once.
  EXPECT_EQ(provider->dayAsks, (std::vector<QDate>{today, today.addDays(-1), today}));
  EXPECT_GE(emptiedBeforeTheAsk, 1u);
  EXPECT_FALSE(*controller.state().deviceLoadingStates.find(kCamera));
  EXPECT_EQ(controller.state().replayFileListLoadedAt.count(core::dayKey(kCamera, today)), 1u);

  const QDate past = today.addDays(-1);
  EXPECT_EQ(load(past), 1u);
  EXPECT_EQ(load(past), 1u);
  // Yesterday's list had already come with the loads of today, so not even the first of these two
  // loads sends a request.
  EXPECT_EQ(provider->dayAsks.size(), 3u);
  const auto& entry = controller.state().allTimelineRecordings.find(kCamera)->front();
  EXPECT_EQ(entry.startTime, 3600);
  // The name is made from the day and the group: 2026-03-09, 3600 s as 010000, and the length of
  // 100 s.
  EXPECT_EQ(entry.fileName, "20260309010000_100.kq");
  EXPECT_EQ(sync().deviceHasCloudRecordFile.find(kCamera) ? *sync().deviceHasCloudRecordFile.find(kCamera) : 0, 2);

  // Picking a day starts the load of each selected device that may have something.
  const QDate earlier = today.addDays(-2);
  devices.existDateSourceCloud.put(kCamera, {QDateTime(earlier, QTime(0, 0))});
  controller.state().selectDate.set(QDateTime(earlier, QTime(0, 0)));
  // Returns before the loads end, so the test waits for the day's load time to be noted under the
  // device and day.
  controller.refreshAllDeviceCloudRecordings();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return controller.state().replayFileListLoadedAt.count(core::dayKey(kCamera, earlier)) == 1; }, 5000));
  EXPECT_EQ(provider->dayAsks.back(), earlier);
  EXPECT_FALSE(*controller.state().deviceLoadingStates.find(kCamera));

  // A 4G-plan device without summary or cached days: emptied, nothing asked.
  model_->is4GDataFlowBind.set(true);
  devices.existDateSourceCloud.put(kCamera, {});
  controller.state().selectDate.set(QDateTime(past, QTime(0, 0)));
  controller.refreshAllDeviceCloudRecordings();
  EXPECT_TRUE(controller.state().allTimelineRecordings.find(kCamera)->empty());
  EXPECT_TRUE(controller.state().timelineRecordings.find(kCamera)->empty());
  QTest::qWait(20);
  // Four asks in all: three from the loads of today and one for the earlier day.
  EXPECT_EQ(provider->dayAsks.size(), 4u);
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// The player's set-up finds the user's cloud cache folder and tells the player the
// user's folders.
TEST_F(CloudPlayLogicTest, TheSetUpFindsTheCloudCacheFolderAndTellsThePlayer) {
  // Installed before ready(), because the set-up asks for the folder while it runs.
  services::AppStorageDirectoryMapper::installVideoCacheFolderResolver();
  auto& controller = make();
  ready();
  const std::string folder = controller.state().recordDir;
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
  // The folder must lie in the test's own application data, not in the real user's.
  EXPECT_TRUE(QString::fromStdString(folder).startsWith(appData_.appData()));
  const auto sent = player_.callsOf("updateUserInfo");
  ASSERT_EQ(sent.size(), 1u);
  const auto& values = std::get<engine::EncodableMap>(sent[0].arguments);
  const auto cloud = values.find(EncodableValue("record_cloud_play_videos_dir"));
  ASSERT_NE(cloud, values.end());
  // The player has to be told the same folder that the controller searches, or files cached by one
  // would not be found by the other.
  EXPECT_EQ(std::get<std::string>(cloud->second), folder);
}

// A cached copy is deleted (no copy counts as deleted) and, once gone, is not found to
// be shown.
TEST_F(CloudPlayLogicTest, ACachedCopyIsDeletedAndAMissingOneIsNotShown) {
  services::AppStorageDirectoryMapper::installVideoCacheFolderResolver();
  auto& controller = make();
  ready();
  // A cached copy lies under the record folder, then the device id, then the day. The day is the
  // first eight digits of the file name.
  const QString day = QString::fromStdString(controller.state().recordDir) + "/" + kCamera + "/20260310";
  ASSERT_TRUE(QDir().mkpath(day));
  QFile copy(day + "/20260310_c1.kq");
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write("kq");
  copy.close();
  EXPECT_TRUE(QCoro::waitFor(controller.deleteCachedFileM(model_, "20260310_c1.kq")));
  EXPECT_FALSE(copy.exists());
  // Deleting it once more is a success too: what matters is that no copy is left.
  EXPECT_TRUE(QCoro::waitFor(controller.deleteCachedFileM(model_, "20260310_c1.kq")));
  EXPECT_EQ(QCoro::waitFor(controller.revealCachedFileM(model_, "20260310_c1.kq")),
            widgets::CachedFileRevealResult::notFound);
}

// Which files are being cached and cached, the files whose late events are ignored after
// a cancel, and the status a load event writes for a single-file operation.
TEST_F(CloudPlayLogicTest, CacheBookkeepingAndTheStatusOfASingleFileOperation) {
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  controller.deviceLogic.state().devices.add(model_);
  ready();
  auto& panel = controller.panelControlState();
  // Reads both sets as a pair of 0 or 1. The name is looked up as "a", without folder and
  // extension, which is the form in which the sets hold it.
  const auto sets = [&] {
    return std::pair{panel.cacheInProgressFilesByDevice[kCamera].count("a"),
                     panel.cacheCompletedFilesByDevice[kCamera].count("a")};
  };
  // The rows run one after another on the same sets, so each starts from what the one above left.
  // A name is in at most one of the sets: a start takes it out of the completed ones, and an end
  // takes it out of those in progress.
  const struct {
    const char* event;
    std::pair<size_t, size_t> after;  // in progress, completed
  } rows[] = {{"CacheRecordSourceStart", {1, 0}},          {"CacheRecordSourceFinished", {0, 1}},
              {"CacheRecordSourceStart", {1, 0}},          {"CacheRecordSourceFailedDownload", {0, 0}},
              {"CacheRecordSourceExists", {0, 1}},         {"CacheRecordSourceProgress", {0, 1}},
              {"CacheRecordSourceStart", {1, 0}},          {"CacheRecordSourceCanceled", {0, 0}},
              {"CacheRecordSourceFinished", {0, 1}},       {"ExportCacheRecordSourceDone", {0, 0}}};
  for (const auto& row : rows) {
    // The path mixes both kinds of slash and carries an extension; all of it has to be cut off to
    // reach "a".
    controller._updateCacheMessageState(kCamera, row.event, "D:\\cache/20240305/a.kq");
    EXPECT_EQ(sets(), row.after) << row.event;
  }

  // A cancelled file's load events are ignored until it is started again.
  controller.state().timelineRecordings.put(kCamera, {recording("a.kq")});
  const auto progress = [&] { return controller.state().timelineRecordings.find(kCamera)->front().downloadProgress; };
  // The empty name must do no harm. The other one is kept without its folder and matched without
  // regard to case, as the check with "a.KQ" shows.
  controller._markCanceledCacheFiles(kCamera, {"", "x\\a.kq"});
  EXPECT_TRUE(controller._isCanceledCacheFile(kCamera, "a.KQ"));
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadProgress_a.kq"), EncodableValue(50.0), EncodableValue(100.0)});
  // 50 of 100 would be 0.5, but the file is still marked as cancelled, so its entry does not move.
  EXPECT_DOUBLE_EQ(progress(), 0.0);
  controller._allowCacheFileCallbacks(kCamera, "a");
  EXPECT_FALSE(controller._isCanceledCacheFile(kCamera, "a.kq"));
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadProgress_a.kq"), EncodableValue(50.0), EncodableValue(100.0)});
  EXPECT_DOUBLE_EQ(progress(), 0.5);

  // A single-file operation ends with the load: done, failed or cancelled.
  const auto status = [&] {
    return std::pair{panel.operationMessagesByMainId.find(kCamera)->toStdString(),
                     *panel.operationBusyByMainId.find(kCamera)};
  };
  // No operation has been started for the device, so there is none whose status a load event could
  // write.
  EXPECT_FALSE(controller._isStandaloneCacheOperation(kCamera));
  controller._setCacheOperationStatus(kCamera, true, shell::trKey("缓存中"));
  EXPECT_TRUE(controller._isStandaloneCacheOperation(kCamera));
  // Ends the operation: the loaded amount has reached the total, so the file counts as complete.
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadDone_a.kq"), EncodableValue(100.0), EncodableValue(100.0)});
  EXPECT_EQ(status(), (std::pair{shell::trParams("缓存完成 @done/@total", {{"done", "1"}, {"total", "1"}}).toStdString(), false}));
  EXPECT_EQ(sets(), (std::pair<size_t, size_t>{0, 1}));
  EXPECT_FALSE(controller._isStandaloneCacheOperation(kCamera));

  controller._setCacheOperationStatus(kCamera, true, shell::trKey("缓存中"));
  // The event says done, but 0 of 100 was loaded, so it is treated as a failure.
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadDone_a.kq"), EncodableValue(0.0), EncodableValue(100.0)});
  EXPECT_EQ(status(), (std::pair{shell::trKey("缓存失败").toStdString(), false}));
  controller._setCacheOperationStatus(kCamera, true, shell::trKey("缓存中"));
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadBreak_a.kq")});
  EXPECT_EQ(status(), (std::pair{shell::trKey("操作已取消").toStdString(), false}));

  // Within a batch the batch writes the status.
  controller._setCacheOperationStatus(kCamera, true, shell::trKey("缓存中"));
  // The key alone marks the device as being in a batch; the value may be null.
  panel.batchFileCompleters[kCamera] = nullptr;
  EXPECT_FALSE(controller._isStandaloneCacheOperation(kCamera));
  send({EncodableValue(kHandle), EncodableValue("CloudFileLoadBreak_a.kq")});
  EXPECT_EQ(status(), (std::pair{shell::trKey("缓存中").toStdString(), true}));
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// An event video cached with its two channels as separate streams is deleted before
// the start and no longer counts as downloaded; one of a single stream stays.
TEST_F(CloudPlayLogicTest, AnEventVideoCachedAsSeparateStreamsIsFetchedAgain) {
  auto provider = std::make_shared<CountingMessageVideoProvider>();
  core::Locator::global().put<model::IMessageVideoProvider>(provider);
  auto& controller = make();
  controller.state().selectedDevices.add(model_);
  ready();
  // The replay itself is refused, which does not matter here: the cached copy is dealt with before
  // the player opens anything.
  player_.answer("cloudReplay", EncodableValue(false));
  // Asks the controller's own device logic for the folder, so the copy is put where the start will
  // look for it.
  const auto dir = QCoro::waitFor(controller.deviceLogic.getRecordLocalDir(true));
  ASSERT_TRUE(dir.ok());
  const std::string name = "20240305101500_100.mp4";
  const QString folder = QString::fromStdString(*dir.value) + "/" + kCamera + "/20240305";
  ASSERT_TRUE(QDir().mkpath(folder));
  // First a copy with two streams, which has to go, then one with a single stream, which has to
  // stay. Each turn writes the file and the entry afresh.
  for (const int64_t streams : {int64_t{2}, int64_t{1}}) {
    QFile copy(folder + "/" + QString::fromStdString(name));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.close();
    player_.answer("getMediaVideoStreamCount", EncodableValue(streams));
    auto message = std::make_shared<model::MessageModel>(std::string("c1"), QDateTime::currentDateTime(),
                                                         model::MessageType(2), kCamera, false, true, nullptr, "",
                                                         std::string(), std::string());
    message->videoUrls.set(std::vector<std::string>{"https://h/a.mp4", "https://h/b.mp4"});
    provider->found = message->videoUrls.value();
    widgets::RecordFileTimeline entry;
    entry.fileName = name;
    // Claims that the file is cached; the start must take this back when it deletes the copy.
    entry.isDownload = true;
    entry.usrData = message;
    controller.state().timelineRecordings.put(kCamera, {entry});
    (void)QCoro::waitFor(controller.startCloudRecordPlayWithResult(model_, entry, 0));
    // The file and the flag have to change together. A flag left on would send the next start to a
    // file that is gone.
    const bool deleted = streams > 1;
    EXPECT_EQ(copy.exists(), !deleted) << streams;
    EXPECT_EQ(controller.state().timelineRecordings.find(kCamera)->front().isDownload, !deleted) << streams;
  }
}

}  // namespace
}  // namespace pages

namespace pages {
namespace {

// A day's entries: the groups with the messages merged in, or for a low-power device the
// messages alone; the calendar mark follows what the index holds.
TEST_F(CloudPlayLogicTest, TheDayTimelineJoinsGroupsAndMessagesOrTakesMessagesAlone) {
  auto& controller = make();
  const QDate day(2024, 3, 5);
  const std::string key = core::dayKey(kCamera, day);
  auto group = std::make_shared<model::CloudVideoGroupModel>(kCamera, nlohmann::ordered_json::object());
  group->startTime.set(3600);
  group->endTime.set(3660);
  // Groups and messages are put straight into the stores for the day, under the device and the
  // day's key, so nothing has to be fetched.
  controller.deviceLogic.state().filterMap[kCamera][key] = {group};
  auto video = std::make_shared<model::MessageModel>(std::string("c1"), QDateTime(day, QTime(8, 0)),
                                                     model::MessageType(2), kCamera, false, true, nullptr, "",
                                                     std::string(), std::string());
  video->videoUrls.set(std::vector<std::string>{"https://h/v.mp4"});
  video->key = "k-video";
  auto picture = std::make_shared<model::MessageModel>(std::string("c2"), QDateTime(day, QTime(9, 0)),
                                                       model::MessageType(2), kCamera, true, false, nullptr, "",
                                                       std::string(), std::string("https://img/p.jpg"));
  picture->key = "k-picture";
  controller.state().filterMessageMap[kCamera][key] = {video, picture};
  const auto starts = [&] {
    std::vector<int> found;
    for (const auto& entry : *controller.state().allTimelineRecordings.find(kCamera)) found.push_back(entry.startTime);
    return found;
  };

  QCoro::waitFor(controller.generateCloudRecordTimelineFiles(model_, day));
  // The group starts at 3600, the video at 8:00 is 28800 and the picture at 9:00 is 32400. The
  // result is in the order of time.
  EXPECT_EQ(starts(), (std::vector<int>{3600, 28800, 32400}));
  EXPECT_TRUE(controller.state().cloudDateValidationResults[kCamera][cloud_play::cloudDayKey(day)]);
  // Pictures hidden: the drawn timeline leaves them out, the full one keeps them.
  controller.setImageMessageTimelineVisible(false);
  // Two of three are left. This is the drawn list; the full one is not changed, so the picture can
  // come back without a load.
  EXPECT_EQ(controller.state().timelineRecordings.find(kCamera)->size(), 2u);
  // Category 4 is the pictures: hiding them above switched it off, and toggling it below brings
  // the third entry back.
  EXPECT_FALSE(controller.isCloudReplayCategoryVisible(4));
  controller.toggleCloudReplayCategory(4);
  EXPECT_EQ(controller.state().timelineRecordings.find(kCamera)->size(), 3u);

  model_->isSupportLowPower.set(true);
  QCoro::waitFor(controller.generateCloudRecordTimelineFiles(model_, day));
  // The group is still in the store, but 3600 is gone: on a low-power device only the messages are
  // used.
  EXPECT_EQ(starts(), (std::vector<int>{28800, 32400}));

  // Nothing in the index: the day is hidden.
  controller.state().filterMessageMap[kCamera].erase(key);
  QCoro::waitFor(controller.generateCloudRecordTimelineFiles(model_, day));
  EXPECT_TRUE(controller.state().allTimelineRecordings.find(kCamera)->empty());
  // The day was checked and holds nothing, so its result turns from true to false and the calendar
  // no longer marks it.
  EXPECT_FALSE(controller.state().cloudDateValidationResults[kCamera][cloud_play::cloudDayKey(day)]);
}

// Starts the device's batch cache without waiting; `ended` turns true when it ends.
// With `exportFolder` the batch exports there.
void launchBatch(AppCloudPlayLogic& controller, std::shared_ptr<model::DeviceModel> device,
                 std::vector<widgets::RecordFileTimeline> files, bool* ended, std::string exportFolder = {}) {
  // The coroutine takes the list, the device and the folder by value, so they stay valid while it
  // is suspended. The controller and the flag are plain pointers and must live until the run ends
  // or is let go.
  core::launch([](AppCloudPlayLogic* c, std::shared_ptr<model::DeviceModel> d, std::vector<widgets::RecordFileTimeline> f,
                  bool* out, std::string folder) -> QCoro::Task<void> {
                 // An empty folder means that the batch caches; any other text makes it an export.
                 const bool isExport = !folder.empty();
                 co_await c->runDeviceCacheDownloadTaskM(d, f, isExport, folder);
                 *out = true;
               }(&controller, std::move(device), std::move(files), ended, std::move(exportFolder)),
               "test batch");
}

// A batch of one device on fake player events: files already cached count as done, a
// 4G camera asks at each 100 MiB passed, a refusal cancels, a failed file asks what next.
TEST_F(CloudPlayLogicTest, TheBatchCacheRunsItsFilesOneAfterTheOther) {
  constexpr int64_t kMiB = 1024 * 1024;
  using Choice = widgets::ReplayBatchFileFailureAction;
  struct Row {
    const char* what;
    bool sim;
    std::set<int> cached;           // already downloaded
    int64_t sizeMiB;                // of each cached copy the player leaves
    std::optional<int> failAt;      // this attempt fails (counted over player starts)
    std::vector<bool> trafficAnswers;
    int starts;                     // files the player is asked for
    std::vector<std::pair<int64_t, int64_t>> asked;  // MiB total, threshold
    std::pair<int, int> status;     // done/total of "缓存完成"; {-1, -1}: "操作已取消"
    bool isExport = false;          // then "导出完成", and cached files are exported too
  };
  // With the SIM there are four files of 60 MiB. After two, 120 MiB have passed 100 and the first
  // question comes; 180 asks nothing; 240 has passed 200 and asks again. A refusal at 120 ends the
  // run after two starts. In the failing row the third of five starts fails and the run goes on,
  // which gives 4 of 5.
  const std::vector<Row> rows = {
      {"two of five cached", false, {1, 3}, 10, std::nullopt, {}, 3, {}, {5, 5}},
      {"4G asks at 120 MiB, then from 200", true, {}, 60, std::nullopt, {true, true}, 4, {{120, 100}, {240, 200}}, {4, 4}},
      {"4G refused", true, {}, 60, std::nullopt, {false}, 2, {{120, 100}}, {-1, -1}},
      {"failed file, next", false, {}, 1, 2, {}, 5, {}, {4, 5}},
      {"4G export: cached files too, no data question", true, {1, 3}, 60, std::nullopt, {}, 4, {}, {4, 4}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The old controller goes before the next is made, so a row starts with fresh batch state and
    // the two never share the channel.
    controller_.reset();
    auto& controller = make();
    QTemporaryDir cache;
    // A SIM card number makes the camera count as 4G; clearing it makes the next rows ask nothing.
    model_->simCardCcid.set(row.sim ? std::optional<std::string>("8986001") : std::nullopt);
    std::vector<widgets::RecordFileTimeline> files;
    for (int i = 0; i < 5 - (row.sim ? 1 : 0); ++i) {
      auto entry = recording("2026031008000" + std::to_string(i) + ".kq");
      entry.isDownload = row.cached.count(i) != 0;
      files.push_back(entry);
    }
    controller.state().timelineRecordings.put(kCamera, files);
    player_.answer("cacheRecordSource", EncodableValue(true));
    player_.answer("cancelCacheRecordSource", EncodableValue(true));
    // The log of player calls grows over all rows, so each row counts from where it begins.
    const size_t before = player_.callsOf("cacheRecordSource").size();
    std::vector<std::pair<int64_t, int64_t>> asked;
    size_t trafficIndex = 0;
    // Stands in for the dialog and notes the amounts in MiB. If more questions come than the row
    // has answers, the answer is a refusal, which would show up as a cancelled run.
    controller.batchQuestions.confirmTrafficUsage = [&](int64_t total, int64_t threshold) -> QCoro::Task<std::optional<bool>> {
      asked.emplace_back(total / kMiB, threshold / kMiB);
      const bool answer = trafficIndex < row.trafficAnswers.size() && row.trafficAnswers[trafficIndex];
      ++trafficIndex;
      co_return answer;
    };
    int failures = 0;
    controller.batchQuestions.confirmFileFailure = [&](bool, std::string) -> QCoro::Task<Choice> {
      ++failures;
      co_return Choice::continueNext;
    };
    ready();
    controller.state().recordDir = cache.path().toStdString();  // after the set-up's own folder
    bool ended = false;
    QTemporaryDir exportFolder;
    launchBatch(controller, model_, files, &ended, row.isExport ? exportFolder.path().toStdString() : std::string());
    for (int start = 0; start < row.starts; ++start) {
      // The batch sends one file and waits for its end, so the next job appears only after the
      // event sent at the end of this loop's turn.
      ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cacheRecordSource").size() > before + start; }, 5000))
          << "start " << start;
      EXPECT_EQ(controller.state().cloudReplayBatchCaching.value(), !row.isExport);
      EXPECT_EQ(controller.state().cloudReplayBatchExporting.value(), row.isExport);
      const auto calls = player_.callsOf("cacheRecordSource");
      const auto& arguments = std::get<EncodableList>(calls[before + start].arguments);
      const std::string source = std::get<std::string>(arguments[4]);
      // The job's source is the file name, a comma and the address; the part before the comma
      // tells which file the batch picked.
      const std::string name = source.substr(0, source.find(','));
      if (row.isExport)  // the MP4 in the chosen folder
        EXPECT_EQ(QString::fromStdString(std::get<std::string>(arguments[6])),
                  exportFolder.path() + "/" + QString::fromStdString(name).replace(".kq", ".mp4"));
      else
        EXPECT_EQ(std::get<std::string>(arguments[6]), "");
      // failAt counts the starts and not the files. Where it is unset it equals no number, so
      // nothing fails.
      if (row.failAt == start) {
        send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceFailedDownload"), EncodableValue(name),
              EncodableValue(int64_t{0})});
        continue;
      }
      const QString day = cache.path() + "/" + kCamera + "/" + QString::fromStdString(name.substr(0, 8));
      ASSERT_TRUE(QDir().mkpath(day));
      // The copy has to lie on disk before the finished event is sent, because the data used is
      // measured from the copies that the player leaves.
      QFile copy(day + "/" + QString::fromStdString(name));
      ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
      ASSERT_TRUE(copy.resize(row.sizeMiB * kMiB));  // sparse
      copy.close();
      send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceFinished"), EncodableValue(name),
            EncodableValue(int64_t{100})});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    // Counted once more after the end, so a start too many would be seen as well.
    EXPECT_EQ(player_.callsOf("cacheRecordSource").size(), before + row.starts);
    EXPECT_EQ(asked, row.asked);
    EXPECT_EQ(failures, row.failAt ? 1 : 0);
    const QString expected =
        row.status.first < 0
            ? shell::trKey("操作已取消")
            : shell::trKey(row.isExport ? "导出完成 @done/@total" : "缓存完成 @done/@total")
                  .replace("@done", QString::number(row.status.first))
                  .replace("@total", QString::number(row.status.second));
    EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera), expected);
    EXPECT_FALSE(*controller.panelControlState().operationBusyByMainId.find(kCamera));
    EXPECT_FALSE(controller.state().cloudReplayBatchCaching.value());
    // The device can run another batch.
    EXPECT_EQ(controller.panelControlState().deviceBatchCancelFlags.count(kCamera), 0u);
  }
}

// The batch is the device's one cache-download task: a second batch, or one while the
// device's runner is busy, starts nothing; a cancel mid-file ends it without the failure
// question, and the cancelled file's late end changes nothing.
TEST_F(CloudPlayLogicTest, TheBatchIsTheDevicesOneCacheTaskAndACancelEndsIt) {
  auto& controller = make();
  auto desktop = std::make_shared<model::DeviceDesktop>(model_);
  // The batch is kept as a task on this desktop object, so the object has to be in the list for
  // the controller to find it.
  controller.deviceLogic.state().desktopDevices.add(desktop);
  const std::vector<widgets::RecordFileTimeline> files{recording("20260310080000.kq"), recording("20260310090000.kq")};
  controller.state().timelineRecordings.put(kCamera, files);
  player_.answer("cacheRecordSource", EncodableValue(true));
  player_.answer("cancelCacheRecordSource", EncodableValue(true));
  int failures = 0;
  controller.batchQuestions.confirmFileFailure = [&](bool, std::string) -> QCoro::Task<widgets::ReplayBatchFileFailureAction> {
    ++failures;
    co_return widgets::ReplayBatchFileFailureAction::continueNext;
  };
  ready();
  const auto batch = [&](bool* ended) { launchBatch(controller, model_, files, ended); };
  bool first = false;
  batch(&first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cacheRecordSource").size() == 1; }, 5000));
  ASSERT_EQ(desktop->tasks().cacheDownload.size(), 1u);
  // The id is made from the device, so a second batch for the same device meets the first one's
  // task.
  EXPECT_EQ(desktop->tasks().cacheDownload.front()->id, std::string("cloud_cache_download_") + kCamera);
  EXPECT_TRUE(desktop->isCacheDownloadTaskRunning());
  bool second = false;
  batch(&second);
  // The second run ends by itself while the first is still waiting for its file, and the player
  // has not been asked for anything new.
  ASSERT_TRUE(QTest::qWaitFor([&] { return second; }, 5000));
  EXPECT_EQ(player_.callsOf("cacheRecordSource").size(), 1u);

  QCoro::waitFor(controller.cancelDeviceCacheDownloadTaskM(model_));
  ASSERT_TRUE(QTest::qWaitFor([&] { return first; }, 5000));
  // A cancelled file ends its wait like a failed one, but the user must not be asked what to do
  // next.
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(player_.callsOf("cacheRecordSource").size(), 1u);
  EXPECT_EQ(player_.callsOf("cancelCacheRecordSource").size(), 1u);
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera), shell::trKey("操作已取消"));
  EXPECT_TRUE(controller.state().cloudReplayBatchCancelRequested.value());
  // The task is removed with the run, which is what lets the third batch start.
  EXPECT_TRUE(desktop->tasks().cacheDownload.empty());
  // The end of the cancelled file comes late. It must not mark the entry as cached or change the
  // text, though the player did finish it.
  send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceFinished"), EncodableValue("20260310080000.kq"),
        EncodableValue(int64_t{100})});
  EXPECT_FALSE(controller.state().timelineRecordings.find(kCamera)->front().isDownload);
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera), shell::trKey("操作已取消"));

  // Another batch runs again, under the same task.
  bool third = false;
  batch(&third);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cacheRecordSource").size() == 2; }, 5000));
  for (const char* name : {"20260310080000.kq", "20260310090000.kq"}) {
    // The second file is asked for only once the first has ended, so its job, the third in the
    // log, is awaited before its event is sent.
    if (std::string(name) == "20260310090000.kq") {
      ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cacheRecordSource").size() == 3; }, 5000));
    }
    send({EncodableValue(kHandle), EncodableValue("CacheRecordSourceFinished"), EncodableValue(name),
          EncodableValue(int64_t{100})});
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return third; }, 5000));
  EXPECT_EQ(*controller.panelControlState().operationMessagesByMainId.find(kCamera),
            shell::trKey("缓存完成 @done/@total").replace("@done", "2").replace("@total", "2"));
}

// The page disposed while a batch file is waited for: the file's end (or its time-out)
// comes later and ends the run without reaching the gone controller.
TEST_F(CloudPlayLogicTest, ABatchOutlivedByItsControllerEndsQuietly) {
  auto& controller = make();
  auto desktop = std::make_shared<model::DeviceDesktop>(model_);
  controller.deviceLogic.state().desktopDevices.add(desktop);
  const std::vector<widgets::RecordFileTimeline> files{recording("20260310080000.kq"), recording("20260310090000.kq")};
  controller.state().timelineRecordings.put(kCamera, files);
  player_.answer("cacheRecordSource", EncodableValue(true));
  ready();
  bool ended = false;
  launchBatch(controller, model_, files, &ended);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.callsOf("cacheRecordSource").size() == 1; }, 5000));
  // Taken out of the state before the controller goes, so that the wait can still be ended
  // afterwards.
  const auto waited = controller.panelControlState().batchFileCompleters[kCamera];
  ASSERT_TRUE(waited);
  controller_.reset();
  // Ends the wait as a success would. The run then continues with a controller that is gone and
  // has to notice this before it touches anything of it.
  waited->finish(true);
  // Checked without a wait: ending the file's wait lets the run go on to its end within that same
  // call.
  EXPECT_TRUE(ended);
  EXPECT_EQ(player_.callsOf("cacheRecordSource").size(), 1u);  // nothing more was started
  // The task belongs to the desktop object, which outlives the controller, so it must be cleared
  // even on this path or the device would look busy for good.
  EXPECT_TRUE(desktop->tasks().cacheDownload.empty());
}

}  // namespace
}  // namespace pages
