// The message provider against cloudsim: loading a day for all devices, batching,
// doorbell merging, AI results, retention, day flags and the response cache, failures
// of one device, covers, the cloud day cache and the low-power cache pruning.
#include <QImage>
#include <QTest>
#include <fstream>

#include "await_task.h"
#include "cloud_api/app_web_api/app_web_api.h"
#include "core/service_locator.h"
#include "message_world.h"
#include "model/providers/messages/low_power_tf_cache_provider.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/messages/message_store_hooks.h"
#include "model/providers/user_provider_services.h"
#include "model/records/device_share_permission_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"
#include "translations/tr.h"

namespace model::testing {
namespace message_provider_cloudsim_test {

// The account's devices of the fixture, in their list order.
class MessageProviderTest : public MessageCloudTest {
 protected:
  // Builds the account that most tests below share: eleven devices, one of them disabled, one with
  // a retention of a single day and four with a device model. Tests that need other devices clear
  // the list first.
  void SetUp() override {
    MessageCloudTest::SetUp();
    // Devices that became visible four days ago let the messages of the last days through, since
    // older messages than that are dropped. The added second per device keeps their order fixed.
    const QDateTime base = clock_.now().addDays(-4);
    int order = 0;
    for (const char* id : {"MSG-CAM-01", "MSG-DOOR-02", "MSG-NVR-03", "bta-MSG-04", "MSG-OFF-05", "MSG-SHORT-06",
                           "MSG-AI-07", "MSG-AI100-08", "MSG-RAV-09", "MSG-FAIL-10", "MSG-BAD-11"})
      addDevice(id, std::string("Name ") + id, std::string(id) == "MSG-NVR-03" ? "NVR" : "IPC", base.addSecs(order++));
    stores::DeviceManager::getInstance().getDeviceInfoAs<DeviceInfo>("MSG-OFF-05")->setDisabled(true);
    ASSERT_TRUE(stores::DeviceManager::getInstance().setCloudValidDay("MSG-SHORT-06", 1));
    for (const char* id : {"MSG-CAM-01", "MSG-DOOR-02", "MSG-AI-07", "MSG-AI100-08"}) addModel(id);
    // These two settings prepare two of the AI origins tested below: the cloud model for MSG-AI-07
    // and recognition for MSG-AI100-08. MSG-RAV-09 needs no device model for the third.
    auto cloud = std::make_shared<CloudInfoModel>("MSG-AI-07");
    cloud->isSmallModelCloud = true;
    devices_->getDeviceModel("MSG-AI-07")->cloudInfo.set(cloud);
    devices_->getDeviceModel("MSG-AI100-08")->isSupportAIAlarm.set(true);
  }

  // A load that gives no value becomes an empty list here, so a test has to check that it found
  // messages before it concludes anything from one that is absent.
  MessageList today() {
    const int64_t now = clock_.nowMsSinceEpoch();
    return run(provider_->getMessagesV2({}, {}, now, now)).value_or(MessageList{});
  }
  // The text may be either the file id or the d009 id of the record. Without it the first message
  // of the device is taken, which in a sorted list is the newest.
  static MessagePtr find(const MessageList& list, const std::string& did, const std::string& fileOrId = {}) {
    for (const auto& message : list) {
      if (message->deviceId != did) continue;
      const auto detail = std::dynamic_pointer_cast<const MessageDetail>(message->data);
      if (fileOrId.empty() || (detail && (detail->fileid() == fileOrId || detail->d009Id() == fileOrId)))
        return message;
    }
    return nullptr;
  }
  // Gives one device id per request, repeats included, so the tests can count requests as well as
  // name the devices asked.
  std::vector<std::string> dayRequestsFor(const std::string& date) const {
    std::vector<std::string> dids;
    for (const auto& request : requestsSinceStart(kLogPath))
      if (request["body"]["date"] == date) dids.push_back(request["body"]["did"].get<std::string>());
    return dids;
  }
  static std::string dayText(const QDateTime& day) { return day.toString("yyyy-MM-dd").toStdString(); }
};

TEST_F(MessageProviderTest, TodayForAllDevicesNewestFirstWithOneRequestPerEligibleDevice) {
  const MessageList messages = today();
  ASSERT_FALSE(messages.empty());
  // Equal times are allowed, as different devices may report at the same moment.
  for (size_t i = 1; i < messages.size(); ++i) EXPECT_GE(messages[i - 1]->dateTime, messages[i]->dateTime);
  EXPECT_EQ(requestsSinceStart(kSummaryPath).size(), 1u);

  std::vector<std::string> asked = dayRequestsFor(dayText(clock_.now()));
  // Requests run side by side and arrive in no fixed order, so the ids are sorted before the
  // comparison.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"MSG-AI-07", "MSG-AI100-08", "MSG-BAD-11", "MSG-CAM-01", "MSG-DOOR-02",
                                             "MSG-FAIL-10", "MSG-NVR-03", "MSG-RAV-09", "MSG-SHORT-06"}))
      << "no request for a bta device or a disabled one";
  const auto yesterday = dayRequestsFor(dayText(clock_.now().addDays(-1)));
  EXPECT_EQ(std::count(yesterday.begin(), yesterday.end(), "MSG-SHORT-06"), 0) << "retention of one day";
  // Eleven devices less the bta one and the disabled one make nine for today; the one-day
  // retention takes MSG-SHORT-06 out of the day before, which leaves eight.
  EXPECT_EQ(yesterday.size(), 8u) << "the previous day is loaded too";
  for (const auto& request : requestsSinceStart(kLogPath)) {
    EXPECT_EQ(request["headers"]["uid"], std::to_string(kOwner));
    EXPECT_EQ(request["headers"]["token"], kOwnerKey);
    EXPECT_FALSE(request["body"]["timeZone"].get<std::string>().empty());
    EXPECT_EQ(request["body"]["cycle"], "03");
  }
  EXPECT_FALSE(find(messages, "bta-MSG-04"));
  EXPECT_FALSE(find(messages, "MSG-OFF-05"));

  // NVR channels: the channel number counts from 1; no channel, the plain name.
  const std::string channelWord = shell::trKey("通道").toStdString();
  std::vector<std::string> names;
  for (const auto& message : messages)
    if (message->deviceId == "MSG-NVR-03") names.push_back(*message->deviceName);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Name MSG-NVR-03", "Name MSG-NVR-03 " + channelWord + "3"}));
}

TEST_F(MessageProviderTest, DayRequestsGoOutSixAtATimeHundredMillisecondsApart) {
  // Replaces the shared devices by twelve equal ones, which make exactly two batches of six.
  stores::DeviceManager::getInstance().clear();
  for (int i = 0; i < 12; ++i)
    addDevice("BATCH-" + std::to_string(10 + i), "b", "IPC", clock_.now().addDays(-4).addSecs(i));
  // Holds the answers back while the batches are counted, so that the second batch can be set off
  // by the clock and not by the first one's answers.
  ASSERT_TRUE(sim().setDelay(kLogPath, std::chrono::seconds(3)));
  const size_t before = sim().requestsTo(kLogPath).size();
  auto target = std::make_shared<MessageList>();
  auto task = provider_->requestDetailV2({}, clock_.now(), target);
  auto done = std::make_shared<bool>(false);
  // The flag is shared with the callback, so it stays valid even if an assertion ends the test
  // before the load does.
  std::move(task).then([done](MessageList) { *done = true; });
  ASSERT_TRUE(sim().waitForRequests(kLogPath, before + 6, std::chrono::seconds(20)));
  // Waits in real time, four times the pause between batches. If the provider used the real clock,
  // the second batch would be out by now.
  QTest::qWait(400);
  EXPECT_EQ(sim().requestsTo(kLogPath).size(), before + 6) << "the second batch waits for the clock";
  clock_.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(sim().waitForRequests(kLogPath, before + 12, std::chrono::seconds(20)));
  // Lifts the delay so that requests still to come are answered at once and the test can end.
  ASSERT_TRUE(sim().setDelay(kLogPath, std::chrono::milliseconds::zero()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Any further pause in the load waits on the fake clock, so it is moved on in small steps
        // while Qt handles the events.
        clock_.advance(std::chrono::milliseconds(10));
        return *done;
      },
      30000));
}

TEST_F(MessageProviderTest, DoorbellRecordsFoldIntoOneConfirmedMessage) {
  (void)today();
  // Sorts the door device's messages from the provider's own list, since the returned list leaves
  // out messages that are not to be shown.
  std::vector<MessagePtr> rings, calls;
  for (const auto& message : *MessageProvider::dataSource()) {
    if (message->deviceId != "MSG-DOOR-02") continue;
    (message->type.value == MessageType::kDoorbell ? rings : calls).push_back(message);
  }
  ASSERT_EQ(rings.size(), 1u) << "a call, its repeat and its confirmation";
  EXPECT_TRUE(rings[0]->hasConfirm());
  // The message and the record it carries must show the same time after the merge.
  EXPECT_EQ(rings[0]->dateTime.toMSecsSinceEpoch(),
            std::dynamic_pointer_cast<const MessageDetail>(rings[0]->data)->timeMs);
  // The repeat came 0.1 h after the first record: the message keeps the first time.
  const QDateTime first = rings[0]->dateTime;
  EXPECT_LT(std::abs(first.secsTo(clock_.now()) - 3 * 3600), 600);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]->type.value, MessageType::kOneKeyCallAnswered) << "confirmed before its call arrived";
  // A confirmation that arrives before its call waits in this set. It must be empty again once the
  // call has taken it, or a later call could meet an outdated entry.
  EXPECT_TRUE(MessageProvider::doorbells()._pendingDoorbellConfirmIds.empty());
}

TEST_F(MessageProviderTest, AiResultsOfTheThreeOrigins) {
  const MessageList messages = today();
  const auto cloud = find(messages, "MSG-AI-07", "f-ai-1");
  ASSERT_TRUE(cloud);
  // The value is a pointer that stays null until a result has been attached, so it is checked
  // before it is read.
  ASSERT_TRUE(cloud->aIResult.value());
  EXPECT_EQ(cloud->aIResult.value()->aiType, AIMessageType::aiCloud);
  EXPECT_TRUE(cloud->isAI.value());
  const auto recognised = find(messages, "MSG-AI100-08", "f-rec-1");
  ASSERT_TRUE(recognised);
  ASSERT_TRUE(recognised->aIResult.value()) << "an item carrying \"aiType\" is taken";
  EXPECT_EQ(recognised->aIResult.value()->aiType, AIMessageType::aiRecognize);
  EXPECT_EQ(recognised->aIResult.value()->summary, "有人出现");
  EXPECT_EQ(recognised->aIResult.value()->startTime, 5);
  const auto ravelin = find(messages, "MSG-RAV-09");
  ASSERT_TRUE(ravelin);
  ASSERT_TRUE(ravelin->aIResult.value());
  EXPECT_EQ(ravelin->aIResult.value()->aiType, AIMessageType::aiRavelin);
  EXPECT_EQ(ravelin->aIResult.value()->startTime, 100);
  // Missing tags count as an empty list and fail the check in the same way.
  EXPECT_FALSE(ravelin->aIResult.value()->tags.value_or(std::vector<std::string>{}).empty());
}

TEST_F(MessageProviderTest, RetentionDayFlagsAndTheResponseCache) {
  // An hour short of three days, so the record at this time is just inside the retention, while
  // the one at 72 hours is out.
  const QDateTime day71 = clock_.now().addSecs(-71 * 3600);
  const int64_t at = day71.toMSecsSinceEpoch();
  const auto earliest = day71.addDays(-1).toMSecsSinceEpoch();
  const MessageList messages = run(provider_->getMessagesV2({}, {}, earliest, at)).value_or(MessageList{});
  EXPECT_TRUE(find(messages, "MSG-CAM-01", "f-71")) << "71 hours old";
  EXPECT_FALSE(find(messages, "MSG-CAM-01", "f-72")) << "72 hours old";

  const std::string uid = std::to_string(kOwner);
  // A day flag is the device id and the day joined by a dash, kept per user. It records that the
  // day has been loaded.
  const std::string flag = "MSG-CAM-01-" + dayText(day71);
  EXPECT_TRUE(MessageManager::getInstance().checkMessageFlag(uid, flag));
  const auto flags = prefs().get(stores::keys::messageFlag, uid).value_or(std::vector<std::string>{});
  // Flagged days are answered from the response cache. A flag on today would hide every message
  // that arrives later in the day.
  for (const auto& f : flags) EXPECT_EQ(f.find(dayText(clock_.now())), std::string::npos) << "never today: " << f;

  const size_t before = requestsSinceStart(kLogPath).size();
  (void)run(provider_->getMessagesV2({}, {}, earliest, at));
  // Counts only the requests for the flagged device made by the second load; the other devices may
  // ask again.
  size_t again = 0;
  for (size_t i = before; i < requestsSinceStart(kLogPath).size(); ++i)
    if (requestsSinceStart(kLogPath)[i]["body"]["did"] == "MSG-CAM-01") ++again;
  EXPECT_EQ(again, 0u) << "the flagged days come from the response cache";

  // A message before the device's re-binding visible start is dropped.
  provider_->cleanMessage();
  stores::DeviceManager::getInstance().clear();
  // The device is now visible from one minute after the 71-hour-old record, so that record lies 60
  // seconds too early.
  addDevice("MSG-CAM-01", "cam", "IPC", clock_.now().addSecs(-71 * 3600 + 60));
  const MessageList later = run(provider_->getMessagesV2({}, {}, earliest, at)).value_or(MessageList{});
  EXPECT_FALSE(find(later, "MSG-CAM-01", "f-71"));
}

TEST_F(MessageProviderTest, OneFailingDeviceAndOneBadRecordLeaveTheRest) {
  auto cache = std::make_shared<LowPowerTfCacheProvider>();
  // Registers a real cache under its interface, so that loading a day also prunes the folder on
  // disk.
  core::Locator::global().put<ILowPowerTfCacheProvider>(cache);
  const auto folder = LowPowerTfCacheProvider::getCacheDirectory();
  ASSERT_TRUE(folder);
  const QDateTime now = clock_.now();
  const std::string day = dayText(now);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  nlohmann::json index = nlohmann::json::object();
  // Both entries are a minute old and belong to no loaded message. They differ only in whether the
  // device's day was answered, so that alone must decide which one goes.
  for (const char* did : {"MSG-FAIL-10", "MSG-CAM-01"}) {
    const std::string file = (*folder / (std::string("lptf_") + did + ".jpg")).string();
    ASSERT_TRUE(picture.save(QString::fromStdString(file), "JPG"));
    index[std::string(did) + "-1"] = {{"messageDateMs", now.addSecs(-60).toMSecsSinceEpoch()},
                                      {"deviceId", did},
                                      {"messageDay", day},
                                      {"filePath", file},
                                      {"cacheFileName", std::string("lptf_") + did}};
  }
  std::ofstream(*folder / "index.json") << index.dump();

  const MessageList messages = today();
  EXPECT_TRUE(find(messages, "MSG-BAD-11", "good")) << "its good record stays";
  EXPECT_TRUE(find(messages, "MSG-CAM-01"));
  EXPECT_FALSE(find(messages, "MSG-FAIL-10"));

  // Read again from disk, because the pruning rewrites the file and not the object built above.
  std::ifstream in(*folder / "index.json");
  const auto kept = nlohmann::json::parse(in);
  EXPECT_TRUE(kept.contains("MSG-FAIL-10-1")) << "the device that failed keeps its cached items";
  EXPECT_FALSE(kept.contains("MSG-CAM-01-1")) << "an answered day drops a message it no longer has";
  EXPECT_TRUE(std::filesystem::exists(*folder / "lptf_MSG-FAIL-10.jpg"));
  EXPECT_FALSE(std::filesystem::exists(*folder / "lptf_MSG-CAM-01.jpg"));
}

// A cloud that is down fails the device's day (it is not a day without messages); the
// next load after its return has the messages again.
TEST_F(MessageProviderTest, ADayTheCloudDidNotAnswerFailsAndTheNextLoadHasItsMessages) {
  // The provider and the filters are parameters and not captures, so they live in the coroutine's
  // own frame for as long as it runs.
  const auto asked = [](MessageProvider* provider, MessageFilters devices, int64_t end,
                        int64_t start) -> QCoro::Task<std::optional<MessageList>> {
    try {
      co_return co_await provider->getMessagesV2(std::move(devices), {}, end, start);
    } catch (const CloudUnanswered&) {
      co_return std::nullopt;
    }
  };
  // As the cloud page asks for a device's day: its last millisecond, then its midnight.
  const auto load = [&] {
    // The end is the next day's midnight less one millisecond and not the start plus 24 hours, so
    // it also fits days of 23 or 25 hours.
    const QDate day = clock_.now().date();
    return asked(provider_.get(), {std::make_shared<MessageDeviceFilter>("MSG-CAM-01")},
                 day.addDays(1).startOfDay().toMSecsSinceEpoch() - 1, day.startOfDay().toMSecsSinceEpoch());
  };
  sim().kill();
  const auto unanswered = run(load());
  // The simulator is started again before anything is asserted, so a failed check does not leave
  // it down.
  ASSERT_TRUE(sim().restart()) << sim().error();
  ASSERT_TRUE(unanswered) << "the load ended";
  EXPECT_FALSE(*unanswered) << "a failed load, not an empty day";

  const auto answered = run(load());
  // This also shows that the failed load left no day flag or cached empty answer behind, since
  // either would hide the messages now.
  ASSERT_TRUE(answered && *answered);
  EXPECT_TRUE(find(**answered, "MSG-CAM-01"));
}

TEST_F(MessageProviderTest, VideoCheckAndCoverOfALoadedMessage) {
  const MessageList messages = today();
  // Taken from the provider's own list, because the message has to be found although it is not
  // shown.
  const auto withoutVideo =
      find(MessageProvider::dataSource() ? *MessageProvider::dataSource() : messages, "MSG-CAM-01", "d9-empty");
  ASSERT_TRUE(withoutVideo);
  // The video check may end after the load has returned, so its result is waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !withoutVideo->hasHuamnVideo.value(); }, 20000));
  EXPECT_FALSE(find(messages, "MSG-CAM-01", "d9-empty")) << "shown only with a video";
  // False is also the answer for a message that was never checked. The entry ending in -f is
  // therefore looked up as well, to prove that the check was made and kept.
  EXPECT_TRUE(MessageManager::getInstance().checkMessageHasVideo(withoutVideo->key) == false);
  EXPECT_NE(std::find(MessageManager::getInstance().loadMessageHasVideo().begin(),
                      MessageManager::getInstance().loadMessageHasVideo().end(), withoutVideo->key + "-f"),
            MessageManager::getInstance().loadMessageHasVideo().end());

  MessagePtr covered;
  for (const auto& message : messages)
    if (message->cover && message->cover->find("cover-1.jpg") != std::string::npos) covered = message;
  ASSERT_TRUE(covered);
  EXPECT_TRUE(covered->hasImage);
  // Only the start is compared, as the simulator's port is not fixed.
  EXPECT_EQ(covered->cover->rfind("https://127.0.0.1:", 0), 0u);
  const std::filesystem::path file = path("cover.jpg");
  // Fetches the cover through the same API that the application uses, so the address in the
  // message is shown to lead to a real picture of the expected size.
  const auto answer = run(cloud_api::AppWebApi::getInstance()->localDownload(*covered->cover, file));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->statusCode, 200);
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(file.string()), "JPG"));
  EXPECT_EQ(image.size(), QSize(kCoverWidth, kCoverHeight));
}

TEST_F(MessageProviderTest, CloudDayOfADeviceAndItsCache) {
  // The device becomes visible during the day that is asked for, 10.5 hours before daysAgo(2), so
  // part of that day's recordings lies before it.
  auto entry = addDevice("MSG-CLOUD-12", "cloud", "IPC", daysAgo(2).addSecs(-12 * 3600 + 5400));
  // The request goes to the address and carries the licence key held in the device entry, so both
  // are set before the call.
  entry->cloudUrl = sim().baseUrl() + "/cloudarea";
  entry->cloudLicenseKey = "lk-msg-12";
  auto groups = std::make_shared<MessageManager::Groups>();
  MessageManager& manager = MessageManager::getInstance();
  const auto first = run(manager.requestCloudMessage(daysAgo(2), entry, nullptr, groups));
  // The first check says that the task ended, the second that it reported success.
  ASSERT_TRUE(first && *first);
  ASSERT_EQ(groups->size(), 1u) << "the group before the visible start's second of the day is dropped";
  EXPECT_EQ((*groups)[0]["start"], 50000);
  const auto asked = requestsSinceStart("/cloudarea/D004/group/show");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["body"]["licenseKey"], "lk-msg-12");
  EXPECT_EQ(asked[0]["body"]["date"], dayText(daysAgo(2)));
  EXPECT_EQ(asked[0]["headers"]["api-version"], "2");

  const auto second = run(manager.requestCloudMessage(daysAgo(2), entry, nullptr, groups));
  ASSERT_TRUE(second && *second);
  // The groups are appended to the list passed in, not put in its place. One from each call makes
  // two, so a caller that wants a fresh list has to pass an empty one.
  EXPECT_EQ(groups->size(), 2u);
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/group/show").size(), 1u) << "an old day comes from the cache";
}

TEST_F(MessageProviderTest, SignOutAndSignInReachTheMessageStore) {
  // Both steps are needed for the whole path: the hooks lead from the stores to the message store,
  // and the hook for cleaning messages looks the provider up in the service locator.
  installMessageStoreHooks();
  core::Locator::global().put<IMessageProvider>(provider_);
  (void)today();
  ASSERT_FALSE(MessageProvider::dataSource()->empty());
  const std::string uid = std::to_string(kOwner);
  ASSERT_TRUE(MessageManager::getInstance().saveMessageFlag(uid, "MSG-CAM-01-2024-01-01"));
  ASSERT_FALSE(MessageManager::getInstance().summaryList.empty());

  UserProviderServices services = UserProviderServices::processDefaults();
  // Empties what the manager holds and the user's stored flags. The provider's own list is a
  // separate matter and is cleaned through the hook below.
  services.cleanMessages(uid);
  EXPECT_TRUE(MessageManager::getInstance().summaryList.empty());
  EXPECT_FALSE(kv().get(uid + "-messageFlag").has_value());
  stores::DeviceManager::getInstance().hooks().messages->cleanMessage("");
  // The hook starts the clean without waiting for it, so the list is polled until it is empty.
  ASSERT_TRUE(QTest::qWaitFor([] { return MessageProvider::dataSource()->empty(); }, 20000));

  // The number is a time in milliseconds, one second after the start of 1970, and so past any
  // retention. As it is the only entry, its removal takes the whole key away.
  ASSERT_TRUE(prefs().set(stores::keys::readMessages, uid, std::vector<std::string>{"MSG-CAM-01-1000"}));
  services.cleanTimeOutReadMessages(uid);
  EXPECT_FALSE(prefs().get(stores::keys::readMessages, uid)) << "expired long ago";
  // The device store outlives the test, so the hooks are taken out again before the next one runs.
  stores::DeviceManager::getInstance().setHooks({});
}

TEST_F(MessageProviderTest, FavouritesAreNotImplemented) {
  FavoritesProvider favourites;
  EXPECT_TRUE(favourites.dataSource().empty());
  EXPECT_TRUE(favourites.removeDidBecauseAuth().empty());
  // The exception comes out only where the task is awaited, so a small coroutine catches it and
  // turns it into a value. It captures by reference, which holds because run ends before the
  // test's locals go.
  const auto failed = [&]() -> QCoro::Task<bool> {
    try {
      (void)co_await favourites.getMessagesV2({}, {}, 0, 0);
    } catch (const std::logic_error&) {
      co_return true;
    }
    co_return false;
  };
  EXPECT_EQ(run(failed()), true);
}

}  // namespace message_provider_cloudsim_test
}  // namespace model::testing

namespace model::testing {
namespace message_provider_cloudsim_more {

class PushMaskClient final : public IClientProvider {
 public:
  QCoro::Task<std::string> getClientVersion() override { co_return "1"; }
  QCoro::Task<std::string> getClientPushMask() override { co_return "RUVO"; }
};

class MessageSummaryTest : public MessageCloudTest {};

TEST_F(MessageSummaryTest, PerDeviceSummariesInTheRuvoEdition) {
  core::Locator::global().put<IClientProvider>(std::make_shared<PushMaskClient>());
  addDevice("MSG-CAM-01", "cam");
  addDevice("MSG-DOOR-02", "door");
  addDevice("MSG-OFF-05", "off")->setDisabled(true);
  const auto days = run(provider_->_getMessageDatesV2(clock_.now()));
  ASSERT_TRUE(days);
  MessageManager& manager = MessageManager::getInstance();
  // Summary days are kept as local midnights, so the search value has to be one too.
  const QDateTime today(clock_.now().date(), QTime(0, 0));
  ASSERT_TRUE(manager.summaryDeviceList.contains("MSG-CAM-01"));
  EXPECT_FALSE(manager.summaryDeviceList.contains("MSG-OFF-05")) << "a disabled device is left out";
  EXPECT_NE(std::find(days->begin(), days->end(), today), days->end());
  // Strictly newer, not merely as new: the days of several devices are joined, and each day may
  // appear only once.
  for (size_t i = 1; i < days->size(); ++i) EXPECT_GT((*days)[i - 1], (*days)[i]);
  EXPECT_NE(std::find(days->begin(), days->end(), QDateTime(daysAgo(2).date(), QTime(0, 0))), days->end());
  // The day is in the summary now: asked again, nothing goes out.
  const size_t before = requestsSinceStart(kSummaryPath).size();
  (void)run(provider_->_getMessageDatesV2(clock_.now()));
  EXPECT_EQ(requestsSinceStart(kSummaryPath).size(), before);
}

TEST_F(MessageSummaryTest, TheAccountSummaryStaysWholeWhenItsDaysAreHandedOut) {
  addDevice("MSG-CAM-01", "cam");
  const auto days = run(provider_->_getMessageDatesV2(clock_.now()));
  ASSERT_TRUE(days);
  // With a single day, a summary that lost all but its first entry would go unnoticed.
  ASSERT_GT(days->size(), 1u);
  // The list handed out must be a copy. Had it been moved out of the manager, the kept summary
  // would be empty here.
  EXPECT_EQ(MessageManager::getInstance().getSummary(), *days);
  // Asked again, the kept summary answers whole and nothing goes out.
  const size_t before = requestsSinceStart(kSummaryPath).size();
  EXPECT_EQ(run(provider_->_getMessageDatesV2(clock_.now())), days);
  EXPECT_EQ(requestsSinceStart(kSummaryPath).size(), before);
  // Compared once more, because the second answer is given from the kept summary itself and must
  // not use it up.
  EXPECT_EQ(MessageManager::getInstance().getSummary(), *days);
}

TEST_F(MessageSummaryTest, LowPowerDevicesAskWithTheirStorageCycle) {
  const std::string uid = std::to_string(kOwner);
  // The first device has a valid service with the cycle as a number, 7, which is padded to "07".
  // The second states "30" but its result is false, so it gets the default "03", as does a device
  // without an entry.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setCloudServiceData(
      uid, R"({"MSG-CAM-01":{"result":true,"D015":7},"MSG-DOOR-02":{"result":false,"D015":"30"}})"));
  EXPECT_EQ(MessageProvider::getCloudServiceCycleDay(uid, "MSG-CAM-01"), "07");
  EXPECT_EQ(MessageProvider::getCloudServiceCycleDay(uid, "MSG-DOOR-02"), "03");
  EXPECT_EQ(MessageProvider::getCloudServiceCycleDay(uid, "NONE"), "03");
  addDevice("MSG-CAM-01", "cam");
  // The stored cycle is used in the request only once the device's model is marked as low power.
  addModel("MSG-CAM-01")->isSupportLowPower.set(true);
  (void)run(provider_->requestDetailV2({}, clock_.now(), std::make_shared<MessageList>(), true));
  const auto asked = requestsSinceStart(kLogPath);
  // One device and one day give one request, so the body below belongs to it without doubt.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["body"]["cycle"], "07");
}

TEST_F(MessageSummaryTest, DeviceFiltersDropGoneDevicesAndMatchNvrChannels) {
  addDevice("MSG-NVR-03", "nvr", "NVR");
  addDevice("MSG-CAM-01", "cam");
  // The record carries channel 2, which the channel filter below has to meet.
  auto detail = *MessageDetail::form(MessageJson{{"uid", "MSG-NVR-03"}, {"payload", {{"ch", 2}}}, {"date", 1}}).value;
  MessageModel message(std::nullopt, detail->dateTime, MessageType(1), "MSG-NVR-03", false, false, detail, std::nullopt,
                       std::nullopt, std::nullopt);
  // The recorder's filter matches through its children: the channel of the message has to be among
  // them and selected.
  auto nvr = std::make_shared<MessageDeviceFilter>("MSG-NVR-03");
  nvr->isNVR.set(true);
  auto channel = std::make_shared<MessageDeviceFilter>("MSG-NVR-03");
  channel->nvrChn = 2;
  nvr->nvrChildren.push_back(channel);
  // Passed by reference and changed by the check: the filter for the unlisted device is removed on
  // the way, which leaves one.
  MessageFilters filters{std::make_shared<MessageDeviceFilter>("GONE"), nvr};
  EXPECT_TRUE(provider_->checkMessageDeviceFilter(filters, message));
  EXPECT_EQ(filters.size(), 1u) << "the filter of a device no longer listed goes";
  // The recorder's own filter is untouched, yet deselecting its only channel is enough to reject
  // the message.
  channel->selected.set(false);
  EXPECT_FALSE(provider_->checkMessageDeviceFilter(filters, message));
  MessageFilters none;
  EXPECT_TRUE(provider_->checkMessageDeviceFilter(none, message)) << "no filter: every listed device";
  // Until now the device had no model and so no share limits. With a permission that denies alarms
  // it is refused even when no filter is set.
  auto model = addModel("MSG-NVR-03");
  auto permission = std::make_shared<DeviceSharePermissionModel>();
  permission->messageAlarm = false;
  model->sharePermissionModel.set(permission);
  EXPECT_FALSE(provider_->checkMessageDeviceFilter(none, message)) << "a share without the alarm right";
}

}  // namespace message_provider_cloudsim_more
}  // namespace model::testing
