// The dispatcher against the real stores: what each refresh category and notice
// stores, which counters it writes, what it fires and whom it calls.
#include <gtest/gtest.h>

#include <QTest>

#include "await_task.h"
#include "device/device_event_bus.h"
#include "model/providers/push/push_dispatcher.h"
#include "model/providers/push/push_events.h"
#include "model/providers/push/refresh_request.h"
#include "model/records/device_share_permission_model.h"
#include "push_world.h"
#include "refresh_api.pb.h"
#include "stores/config_manager.h"
#include "stores/device_manager.h"

namespace model::push::testing {
namespace {

// Counts the events of one type on the UI event bus for as long as the object lives. The count
// must stay declared before the subscription, because the handler's capture copies it while the
// members are being initialised in that order. The handler holds its own share of the counter and
// no pointer into this struct.
template <typename Event>
struct EventCount {
  std::shared_ptr<int> count = std::make_shared<int>(0);
  core::Subscription subscription = device::uiEventBus().subscribe<Event>([c = count](const Event&) { ++*c; });
  // Runs the Qt event loop for 20 ms so that deliveries still queued are counted too. The result
  // is the total since subscribing and isn't reset, so a second call in the same test includes the
  // earlier events.
  int settled() {
    QTest::qWait(20);
    return *count;
  }
};

// Gives each test a dispatcher built over the fixture's services, with two ways in: apply() hands
// over an already decoded reply, while publish() starts from a topic and raw bytes and so covers
// routing and parsing as well.
class PushDispatcherTest : public PushTest {
 protected:
  // The base must be set up first, since the services and the identity come after it. Tests that
  // assign pushMask_ later don't call setIdentity again, yet they expect the behaviour of the new
  // edition.
  void SetUp() override {
    PushTest::SetUp();
    services_ = services();
    dispatcher_ = std::make_unique<PushDispatcher>(services_);
    dispatcher_->setIdentity(kUid, pushMask_);
  }
  // Waits until the reply is fully applied, so stores can be read on the next line. A failed
  // ASSERT here returns only from this helper; the calling test goes on.
  void apply(const std::string& name, int32_t version, const std::string& data, const std::string& appType = "") {
    ASSERT_TRUE(testsupport::awaitTaskVoid(dispatcher_->applyReply({name, version, data, appType})));
  }
  // The payload is copied by iterator range, so serialized protobuf bytes, which may include
  // zeros, arrive whole.
  void publish(const std::string& topic, const std::string& payload) {
    ASSERT_TRUE(testsupport::awaitTaskVoid(dispatcher_->handle({topic, {payload.begin(), payload.end()}})));
  }
  // A counter that was never written reads as 1, which is why tests expect 1 after a rejected
  // message.
  int64_t counter(const std::string& name) {
    return stores::ConfigManager::getInstance().getMqttRevApiVersionByName(name, kUid);
  }

  // Declared before the dispatcher so that it's destroyed after it.
  PushChannelServices services_;
  std::unique_ptr<PushDispatcher> dispatcher_;
};

TEST_F(PushDispatcherTest, DeviceListAppliesDisabledSharesAndP2pIds) {
  ModelPtr d1 = addModel("D1");
  ModelPtr d2 = addModel("D2");
  // Starts at true so that the later false proves the list wrote it: D2 arrives with "disabled":1,
  // which doesn't count as disabled.
  d2->isDeviceDisabled.set(true);
  auto& config = stores::ConfigManager::getInstance();
  (void)config.saveP2PDeviceid("D3", R"({"did":"OLD"})");
  EventCount<EventReceivedMqttDeviceListChanged> changed;
  const std::string data = R"([{"did":"D1","disabled":true,"p2p":{"did":"P-1"}},)"
                           R"({"did":"D2","disabled":1,"share":{"permissions":{"video.control":false}}},)"
                           R"({"did":"D3"}])";
  apply("deviceList", 7, data);

  EXPECT_TRUE(d1->isDeviceDisabled.value());
  EXPECT_FALSE(d2->isDeviceDisabled.value());  // only the JSON value true disables
  auto& devices = stores::DeviceManager::getInstance();
  EXPECT_EQ(devices.getDeviceDisabled(kUid, "D1"), true);
  EXPECT_EQ(devices.getDeviceDisabled(kUid, "D3"), false);  // no model, still stored
  EXPECT_EQ(config.getP2PDeviceid("D1"), R"({"did":"P-1"})");
  EXPECT_EQ(config.getP2PDeviceid("D3"), "");  // a missing "p2p" clears the stored map
  // Outside the RUVO editions every device has full rights and nothing is stored.
  EXPECT_TRUE(d2->sharePermissionModel.value()->videoControl);
  EXPECT_FALSE(devices.getDeviceSharePermission(kUid, "D2").has_value());
  // The list is kept as the exact text received, not re-serialized.
  EXPECT_EQ(config.getMqttDeviceList(kUid), data);
  EXPECT_EQ(counter("deviceList_version_mqtt"), 7);
  // One event for the whole list, not one for each of its three devices.
  EXPECT_EQ(changed.settled(), 1);
}

TEST_F(PushDispatcherTest, DeviceListTakesSharesInRuvoEditionsAndConnectsFirstAdds) {
  pushMask_ = "RUVOPRO";
  ModelPtr d1 = addModel("D1");
  auto& devices = stores::DeviceManager::getInstance();
  // Both devices carry the first-add mark, so the only difference that can decide about a
  // connection is their "p2p" map.
  ASSERT_TRUE(devices.setValue("D1", stores::keys::firstAddDev, int64_t{1}));
  ASSERT_TRUE(devices.setValue("D2", stores::keys::firstAddDev, int64_t{1}));
  apply("deviceList", 3,
        R"([{"did":"D1","share":{"permissions":{"video.control":false}},"p2p":{"did":"P-1"}},{"did":"D2","p2p":{}}])");
  EXPECT_FALSE(d1->sharePermissionModel.value()->videoControl);
  EXPECT_TRUE(devices.getDeviceSharePermission(kUid, "D1").has_value());
  EXPECT_EQ(recorded_->connects, std::vector<std::string>{"D1"});  // an empty map starts no connection
  // The mark is gone once D1 has been connected, so a later list doesn't treat it as a first add
  // again.
  EXPECT_FALSE(devices.getFirstAddDevMark("D1").has_value());
  // An empty map that is present is stored as "{}", unlike a missing "p2p", which leaves an empty
  // string.
  EXPECT_EQ(stores::ConfigManager::getInstance().getP2PDeviceid("D2"), "{}");
  // The next list of the same edition takes its shares too.
  apply("deviceList", 4, R"([{"did":"D1","share":{"permissions":{"video.control":true}},"p2p":{"did":"P-1"}}])");
  EXPECT_TRUE(d1->sharePermissionModel.value()->videoControl);
  EXPECT_TRUE(devices.getDeviceSharePermission(kUid, "D1").has_value());
}

TEST_F(PushDispatcherTest, BrokenDeviceListKeepsTheCounterAndFiresNothing) {
  EventCount<EventReceivedMqttDeviceListChanged> changed;
  // Three shapes are refused: text that isn't JSON, an object where an array is needed, and an
  // entry without a "did". The counter stays at 1 instead of 9, so the next refresh request still
  // reports the old version.
  for (const char* data : {"not json", R"({"did":"D1"})", R"([{"disabled":true}])"}) {
    apply("deviceList", 9, data);
    EXPECT_EQ(counter("deviceList_version_mqtt"), 1) << data;
  }
  EXPECT_EQ(changed.settled(), 0);
}

TEST_F(PushDispatcherTest, CategoriesStoreTheirDataAndCounters) {
  apply("ota", 4, R"([{"channel":"system","did":"D1","version":"2.1","url":"https://fw/x.bin","level":1,"remarks":"r"}])");
  EXPECT_NE(stored("firmware_D1"), "");
  EXPECT_EQ(counter("ota_version_mqtt"), 4);
  // An array whose entry isn't an object is refused as a whole, and the counter stays at 4.
  apply("ota", 5, "[1]");
  EXPECT_EQ(counter("ota_version_mqtt"), 4);

  apply("userInfo", 6, R"({"name":"n@x","realname":"Real","email":"e@x","bindtel":null,"avatar":"https://a/p.png",)"
                       R"("createtime":"2024-05-01T10:00:00Z"})");
  QTest::qWait(10);
  const auto user = platform::UserManager::getInstance().currentUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->account, "n@x");
  EXPECT_EQ(user->userName, "Real");
  EXPECT_EQ(user->userEmail, "e@x");
  // A JSON null for "bindtel" becomes an empty phone and doesn't make the message fail.
  EXPECT_EQ(user->userPhone, "");
  EXPECT_NE(user->avatar.value_or("").find("https://a/p.png"), std::string::npos);
  // The creation time is passed on as milliseconds since the epoch, in text: 10:00 UTC on
  // 2024-05-01 is 1714557600 seconds, times 1000.
  EXPECT_EQ(recorded_->registerTimes, std::vector<std::string>{"1714557600000"});
  EXPECT_EQ(counter("userInfo_version_mqtt"), 6);

  apply("IMC", 3, R"({"unreadCount_IM":{"a":2,"b":0}})");
  EXPECT_NE(stored(std::string("newsMap_") + kUid).find("\"a\":2"), std::string::npos);
  apply("IMC", 4, R"({"unreadCount_IM":{"a":"x"}})");  // not saved, counter still written
  EXPECT_EQ(counter("IMC_version_mqtt"), 4);

  apply("autoRenew", 2, R"({"sku":"m"})");
  EXPECT_EQ(stored(std::string(kUid) + "_auto_renew_purchase_data"), R"({"sku":"m"})");
  // Here an empty object is a valid answer: it clears the stored data and still moves the counter
  // to 3. For cloudService the same "{}" changes nothing.
  apply("autoRenew", 3, "{}");
  EXPECT_EQ(stored(std::string(kUid) + "_auto_renew_purchase_data"), "");
  EXPECT_EQ(counter("auto_renew_version_mqtt"), 3);

  apply("adSwitch", 8, R"({"vip":true})");
  EXPECT_EQ(kv().getBool(std::string(kUid) + "_cloudVipUserFlag"), true);
  // The message has no such field, yet false is written; an absent key would not compare equal to
  // false.
  EXPECT_EQ(kv().getBool(std::string(kUid) + "_new_cloud_switch"), false);

  apply("userConfig", 2, R"({"channelId":"ch-9"})");
  EXPECT_EQ(stored(std::string(kUid) + "_ad_channel_id"), "ch-9");
  apply("userConfig", 3, R"({"channelId":""})");
  EXPECT_EQ(stored(std::string(kUid) + "_ad_channel_id"), "");

  apply("capabilityConfig", 5, R"({"c":1})");
  EXPECT_EQ(stored(std::string(kUid) + "_capability_config"), R"({"c":1})");
  // The data isn't even JSON, but this category only records its version.
  apply("operationConfig", 6, "ignored");
  EXPECT_EQ(counter("operation_config_mqtt"), 6);
  apply("yunyingUserConfig", 9, "{}");
  apply("unknownName", 9, "{}");
  EXPECT_EQ(counter("capabilityConfig_version_mqtt"), 5);
}

TEST_F(PushDispatcherTest, CloudServiceStoresOnlyANonEmptyObjectAndRenewsAiDevices) {
  // One device with mode 2, one with mode 0 and one whose mode was never set; only the first may
  // show up in cloudUpdates.
  addModel("AI")->aiDetectMode.set(2);
  addModel("PLAIN")->aiDetectMode.set(0);
  addModel("NONE");
  apply("cloudService", 5, "{}");
  EXPECT_EQ(stored(std::string(kUid) + "_cloud_service_data"), "");
  EXPECT_EQ(counter("cloudService_version_mqtt"), 1);
  EXPECT_TRUE(recorded_->cloudUpdates.empty());
  apply("cloudService", 6, R"({"AI":{"v":1}})");
  EXPECT_EQ(stored(std::string(kUid) + "_cloud_service_data"), R"({"AI":{"v":1}})");
  EXPECT_EQ(counter("cloudService_version_mqtt"), 6);
  EXPECT_EQ(recorded_->cloudUpdates, std::vector<std::string>{"AI"});
}

TEST_F(PushDispatcherTest, RedMarkFiresOnlyAboveTheStoredVersion) {
  EventCount<EventReceivedNewAccountMessage> marks;
  // Version 1 equals the unwritten counter, so it isn't above it: no event, and the flag stays
  // absent instead of becoming false. Version 3 passes.
  apply("redMark", 1, "");
  EXPECT_EQ(marks.settled(), 0);
  EXPECT_FALSE(kv().getBool(std::string(kUid) + "_receivedNewAccountMessageFlag").has_value());
  apply("redMark", 3, "");
  EXPECT_EQ(marks.settled(), 1);
  EXPECT_EQ(kv().getBool(std::string(kUid) + "_receivedNewAccountMessageFlag"), true);
  EXPECT_EQ(counter("red_mark_version_mqtt"), 3);
}

TEST_F(PushDispatcherTest, RestrictedEditionsKeepTheOperationsCounter) {
  pushMask_ = "KELVARO";
  // The same message moves this counter to 6 under the fixture's default mask.
  apply("operationConfig", 6, "");
  EXPECT_EQ(counter("operation_config_mqtt"), 1);
}

TEST_F(PushDispatcherTest, CouponsAndDeadlines) {
  EventCount<EventReceivedNewDiscountCoupon> coupons;
  // Coupons must come as an object. This array fires nothing, so the two messages give one event.
  apply("discountCoupon", 2, R"([{"id":1}])");
  apply("discountCoupon", 3, R"({"id":1})");
  EXPECT_EQ(coupons.settled(), 1);
  EXPECT_EQ(stored(std::string(kUid) + "_discount_coupon_data"), R"({"id":1})");

  ModelPtr d1 = addModel("D1");
  addModel("D2");
  apply("userFilterDevicePush", 2, R"([{"did":"D1","deadline":1700000000}])");
  EXPECT_EQ(d1->deadline.value(), 1700000000);
  auto& devices = stores::DeviceManager::getInstance();
  EXPECT_EQ(devices.value("D1", stores::keys::doNotDisturbDeadline), 1700000000);
  // An empty list is valid: D1 is no longer named, so its stored deadline is removed, and the
  // counter still advances.
  apply("userFilterDevicePush", 3, "[]");
  EXPECT_FALSE(devices.value("D1", stores::keys::doNotDisturbDeadline).has_value());
  EXPECT_EQ(d1->deadline.value(), 1700000000);  // the model keeps its value
  EXPECT_EQ(counter("userFilterDevicePush_version_mqtt"), 3);
}

TEST_F(PushDispatcherTest, TopicsRouteAndForeignOrBrokenPayloadsAreDropped) {
  EventCount<EventReceivedMQTTNoticeAlarmMessage> alarms;
  EventCount<EventReceivedMQTTSendLog> logs;
  refreshDataRsp reply;
  reply.set_name("capabilityConfig");
  reply.set_version(12);
  reply.set_data("{}");
  const std::string bytes = reply.SerializeAsString();
  publish("app/100001/refresh_data", bytes);  // the client's own request topic
  EXPECT_EQ(counter("capabilityConfig_version_mqtt"), 1);
  publish("100001/refresh_data", bytes);
  EXPECT_EQ(counter("capabilityConfig_version_mqtt"), 12);
  // The version is raised so that the second reply topic has to prove itself; with 12 again, the
  // counter would look right even if the message were dropped.
  reply.set_version(13);
  publish("app/100001/refresh_data/resp", reply.SerializeAsString());
  EXPECT_EQ(counter("capabilityConfig_version_mqtt"), 13);
  // These bytes are an unfinished varint, so protobuf parsing fails; handle() must still complete
  // normally.
  publish("app/100001/refresh_data/resp", "\xff\xff\xff");

  publish("app/100001/notice/alarm", R"({"did":"D1"})");
  publish("app/100001/notice/alarm", "[1]");
  publish("app/100001/RTL", R"({"log":1})");
  // Not valid UTF-8: 0xC3 opens a two-byte sequence, but 0x28 can't continue it. Of the two
  // messages on this topic only the first fires.
  publish("app/100001/RTL", "\xc3\x28");
  EXPECT_EQ(alarms.settled(), 1);
  EXPECT_EQ(logs.settled(), 1);

  publish("app/100001/appUpdate", "not json");
  EXPECT_EQ(stored(std::string(kUid) + "_appUpdate"), "");
  publish("app/100001/appUpdate", R"({"v":"2.0"})");
  EXPECT_EQ(stored(std::string(kUid) + "_appUpdate"), R"({"v":"2.0"})");
}

TEST_F(PushDispatcherTest, LabelSystemRepliesOfAnotherEditionAreDropped) {
  refreshDataRsp reply;
  reply.set_name("labelSystem");
  reply.set_version(5);
  reply.set_data("{}");
  reply.set_apptype("corvane");  // compared without letter case
  publish("app/100001/refresh_data/resp", reply.SerializeAsString());
  EXPECT_EQ(counter("labelSystem_version_mqtt"), 5);
  // Dropped before the counter is written, so it stays at 5 and not 6.
  reply.set_apptype("KQSJ");
  reply.set_version(6);
  publish("app/100001/refresh_data/resp", reply.SerializeAsString());
  EXPECT_EQ(counter("labelSystem_version_mqtt"), 5);
  reply.set_name("capabilityConfig");  // other names whatever their appType
  publish("app/100001/refresh_data/resp", reply.SerializeAsString());
  EXPECT_EQ(counter("capabilityConfig_version_mqtt"), 6);
}

TEST_F(PushDispatcherTest, RequestCarriesTheCountersAndFixedFields) {
  auto& config = stores::ConfigManager::getInstance();
  // Stored as 9 but expected as 1 in the request: this field is fixed and ignores its counter.
  ASSERT_TRUE(config.setMqttRevApiVersionByName("systemFilterDevicePush_version_mqtt", kUid, 9));
  ASSERT_TRUE(config.setMqttRevApiVersionByName("ota_version_mqtt", kUid, 42));
  ASSERT_TRUE(config.setMqttRevApiVersionByName("deviceList_version_mqtt", kUid, 11));
  // Only the device list field depends on the broker: 4 on the test broker, the stored 11
  // otherwise. The ota counter is sent as 42 in both rounds.
  for (const bool testBroker : {false, true}) {
    const RefreshRequest request = buildRefreshRequest(kUid, 4, testBroker);
    refreshDataReq decoded;
    ASSERT_TRUE(decoded.ParseFromArray(request.bytes.data(), static_cast<int>(request.bytes.size())));
    EXPECT_EQ(decoded.devicelist(), testBroker ? 4 : 11);
    EXPECT_EQ(decoded.systemfilterdevicepush(), 1);
    EXPECT_EQ(decoded.ota(), 42);
    EXPECT_EQ(decoded.userinfo(), 1);
    // The field has to be absent, not sent with a default value.
    EXPECT_FALSE(decoded.has_adspaceconfig());
    EXPECT_EQ(decoded.yunyingdeviceconfig(), -1);
    EXPECT_EQ(decoded.apptype(), 4);
    // Field 15 (-1): its key byte and ten varint bytes.
    const std::vector<uint8_t> minusOne{0x78, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01};
    // Searches the raw bytes because decoding with the same message class gives -1 under any
    // encoding the schema picks. A zigzag type would send -1 as the single byte 0x01.
    EXPECT_NE(std::search(request.bytes.begin(), request.bytes.end(), minusOne.begin(), minusOne.end()),
              request.bytes.end());
  }
}

}  // namespace
}  // namespace model::push::testing
