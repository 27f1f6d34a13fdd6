// The device-list entry: its session, the info map in both directions, the deferred
// wake-up lookup, the per-device values it removes, and identity.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <nlohmann/json.hpp>

#include "../../stores/tests/store_fixture.h"
#include "core/clock.h"
#include "device/camera_device/camera_device.h"
#include "device/scoped_device_state.h"
#include "logging/kq_log.h"
#include "model/view_model/device_info.h"
#include "stdout_capture.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

using namespace std::chrono_literals;

namespace model {
namespace {

// Builds an entry that differs from the others only in what the case is about. The "18" is the
// device's mode, which the identity case reads back as NEW_SONIC.
std::shared_ptr<DeviceInfo> entry(const std::string& id = "VSTC-1", std::optional<std::string> model = "C1",
                                  std::string type = "IPC") {
  return std::make_shared<DeviceInfo>(id, "pw-123456", std::move(type), std::move(model),
                                      QDateTime::fromMSecsSinceEpoch(1700000000000), "18", "10086", 126, "DID2", true,
                                      "Door");
}

// Isolates what the cases share through the process: the wake-up lookup hook and the device
// manager's list.
class DeviceInfoTest : public stores::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    savedLookup_ = DeviceInfo::wakeUpLookup();
    // With no lookup set, entries keep their starting wake-up value unless a case installs a
    // lookup of its own.
    DeviceInfo::wakeUpLookup() = nullptr;
  }
  void TearDown() override {
    DeviceInfo::wakeUpLookup() = savedLookup_;
    // The manager is a single shared instance, so devices left in it would still be listed in the
    // next case.
    stores::DeviceManager::getInstance().clear();
    StoreTest::TearDown();
  }
  testsupport::ScopedSessionTable sessionTable_;
  DeviceInfo::WakeUpLookup savedLookup_;
};

TEST_F(DeviceInfoTest, ConstructorMakesTheSessionOrFails) {
  // Without a model the session takes the device type as its model, here NVR. An entry that has a
  // model passes that on instead.
  auto nvr = std::make_shared<DeviceInfo>("NVR-1", "pw", "NVR", std::nullopt, QDateTime(), std::nullopt, "", 0, "D2",
                                          false, "Hall");
  auto session = nvr->device();
  ASSERT_TRUE(session);
  EXPECT_EQ(session, nvr->device());
  EXPECT_EQ(session->model, "NVR");
  EXPECT_EQ(session->password, "pw");
  EXPECT_EQ(session->clientId(), "D2");
  // A new password goes into the existing session. Anyone already holding that session sees it,
  // and device() keeps returning the same object.
  nvr->setPassword("new-pw");
  EXPECT_EQ(session->password, "new-pw");
  EXPECT_EQ(nvr->device(), session);

  // A type the entry does not know fails in the constructor, so no half-made entry is left behind.
  EXPECT_THROW(entry("X", "C1", "DVR"), std::invalid_argument);
  try {
    DeviceInfo("Y", std::nullopt, "IPC", "C1", QDateTime(), std::nullopt, "", 0, "", true, "n");
    ADD_FAILURE() << "no password accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()).find("pw"), std::string::npos);
  }
  EXPECT_EQ(entry()->device()->model, "C1");
}

TEST_F(DeviceInfoTest, SetInfoCases) {
  struct Case {
    const char* info;
    bool topDevice;
    std::optional<bool> push;
    std::optional<bool> autoWakeup;
    bool offlinePush;
  };
  // The flags follow different rules. For wake-up a missing key, 0 and "false" mean false, while
  // null and 2.5 mean true. Push stays true when missing, but once given it needs the text "1":
  // the number 1 turns it off. Only a push_config item with the key offline touches offlinePush;
  // the motion item changes nothing.
  const Case cases[] = {
      {R"({})", false, true, false, false},
      {R"({"isAutoWakeUp":0})", false, true, false, false},
      {R"({"isAutoWakeUp":"false"})", false, true, false, false},
      {R"({"isAutoWakeUp":null})", false, true, true, false},
      {R"({"isAutoWakeUp":2.5,"topDevice":"1","push":"0"})", true, false, true, false},
      {R"({"autoWakeup":null,"topDevice":true,"push":1})", true, false, true, false},
      {R"({"push_config":[{"key":"motion","app":false},{"key":"offline","app":true}]})", false, true, false, true},
      // The mend: a mistyped value is skipped, every other key still read.
      {R"({"topDevice":5,"push":"0"})", false, false, false, false},
      {R"({"topDeviceTime":"soon","push_config":{"key":"offline"},"DT":7,"push":"1"})", false, true, false, false},
      {R"({"push_config":[{"app":true}],"password":12})", false, true, false, false},
  };
  for (const auto& c : cases) {
    // A new entry for each row, so that no value set by an earlier row can pass for a result.
    auto info = entry();
    info->setInfo(nlohmann::json::parse(c.info));
    EXPECT_EQ(info->topDevice, c.topDevice) << c.info;
    EXPECT_EQ(info->push, c.push) << c.info;
    EXPECT_EQ(info->autoWakeup(), c.autoWakeup) << c.info;
    EXPECT_EQ(info->offlinePush, c.offlinePush) << c.info;
    EXPECT_EQ(info->plainTextPassword, "") << c.info;
  }
}

TEST_F(DeviceInfoTest, AMistypedKeyIsOneLogLineNamingOnlyTheKey) {
  // The logging switch holds for the whole process, so its old value is kept and put back after
  // the capture.
  const bool vlog = KQLog::vlog();
  KQLog::setVlog(true);
  std::string printed;
  auto info = entry();
  {
    // The capture ends with this block, so messages from the checks after it are printed as usual.
    StdoutCapture capture;
    info->setInfo(nlohmann::json::parse(R"({"topDevice":{"secret-value-123":1},"push":"0"})"));
    // Flushed before the text is read, so that lines still pending are part of it.
    KQLog::flush();
    printed = capture.text();
  }
  KQLog::setVlog(vlog);
  // The bad topDevice comes with a good push, whose "0" must still be applied.
  EXPECT_FALSE(info->push.value());
  EXPECT_FALSE(info->topDevice);
  size_t lines = 0;
  for (size_t at = printed.find("unexpected type"); at != std::string::npos;
       at = printed.find("unexpected type", at + 1)) {
    ++lines;
  }
  // One mistyped key may cause one line and no more. The value contains a marker text, which the
  // last check searches for to show that values stay out of the log.
  EXPECT_EQ(lines, 1u) << printed;
  EXPECT_NE(printed.find("\"topDevice\""), std::string::npos) << printed;
  EXPECT_EQ(printed.find("secret-value-123"), std::string::npos) << printed;
}

TEST_F(DeviceInfoTest, SetInfoReadsTheRestOfTheMap) {
  auto info = entry();
  info->setInfo(nlohmann::json::parse(R"({"topDevice":[1],"topDeviceTime":1700,"cWakeup":true,"iccId":8986,
      "imei":"35","password":"plain-pw","DT":"d","PT":"p","group_device":"g","group_sort":[1,2]})"));
  // An array does not count as true; the flag keeps false and the remaining keys are still read.
  EXPECT_FALSE(info->topDevice);
  EXPECT_EQ(info->topDeviceTime, 1700);
  EXPECT_EQ(info->cWakeup(), true);
  // A number is turned into text here, unlike in setZLM7Info, which leaves iccId unset in that
  // case.
  EXPECT_EQ(info->iccId, "8986");
  EXPECT_EQ(info->imei, "35");
  EXPECT_EQ(info->plainTextPassword, "plain-pw");
  EXPECT_EQ(info->DT, "d");
  EXPECT_EQ(info->group_sort, nlohmann::json::parse("[1,2]"));
}

TEST_F(DeviceInfoTest, SetZlm7InfoCases) {
  struct Case {
    const char* model;
    const char* info;
    std::optional<bool> push;
    std::optional<bool> autoWakeup;
  };
  // The defaults differ from setInfo: a missing push means false, and missing wake-up depends on
  // the model, true for C9 and false for ZLM7. An item with the key 105 overrides push: its app
  // value false beats "push":"1", and an item without app leaves push unset. A list holding other
  // items only gives true.
  const Case cases[] = {
      {"ZLM7", R"({})", false, false},
      {"QRT3", R"({"push":"1"})", true, false},
      {"C9", R"({})", false, true},
      {"ZLM7", R"({"push":"1","push_config":[{"key":"105","app":false}]})", false, false},
      {"ZLM7", R"({"push_config":[{"key":"105"}]})", std::nullopt, false},
      {"ZLM7", R"({"push_config":[{"key":"offline","app":true}],"isAutoWakeUp":"true"})", true, true},
  };
  for (const auto& c : cases) {
    auto info = entry("Z1", c.model);
    info->setZLM7Info(nlohmann::json::parse(c.info));
    EXPECT_EQ(info->push, c.push) << c.model << c.info;
    EXPECT_EQ(info->autoWakeup(), c.autoWakeup) << c.model << c.info;
    // The offline item is not used on this path, so even the row that contains one leaves the flag
    // false.
    EXPECT_FALSE(info->offlinePush);
  }
  auto info = entry("Z1", "ZLM7");
  // Set beforehand to show that this reader leaves the plain password alone: neither the old value
  // is cleared nor the new one taken.
  info->plainTextPassword = "kept";
  info->setZLM7Info(nlohmann::json::parse(R"({"password":"x","imei":"1","iccId":5})"));
  EXPECT_EQ(info->plainTextPassword, "kept");
  EXPECT_FALSE(info->imei);
  EXPECT_FALSE(info->iccId);  // a number is not read as text here
}

TEST_F(DeviceInfoTest, GetInfoKeysAndWakeUpByName) {
  auto info = entry("rv-0001");
  info->push = false;
  info->plainTextPassword = "plain";
  const auto map = info->getInfo();
  std::vector<std::string> keys;
  for (const auto& [key, value] : map.items()) keys.push_back(key);
  // The keys are compared in the order they are written, which is not alphabetical, so the map
  // returned has to keep insertion order.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"topDevice", "topDeviceTime", "autoWakeup", "cWakeup", "iccId", "push",
                                      "password", "push_config", "DT", "PT", "imei", "group_device", "group_sort"}));
  // No wake-up value was set on this entry; an id such as rv-0001 or dru9 is enough to make it
  // true, while VSTC is not.
  EXPECT_EQ(map["autoWakeup"], true);
  // Written as the text "0" and not as a flag, which is the form setInfo reads back.
  EXPECT_EQ(map["push"], "0");
  EXPECT_EQ(map["password"], "plain");
  EXPECT_EQ(entry("dru9")->getInfo()["autoWakeup"], true);
  EXPECT_EQ(entry("VSTC")->getInfo()["autoWakeup"], false);
  auto off = entry("RV1");
  // A value set by hand decides what is written for this entry.
  off->setAutoWakeup(false);
  EXPECT_EQ(off->getInfo()["autoWakeup"], false);
}

TEST_F(DeviceInfoTest, IdentityTextFormAndModeType) {
  // An absent model and an empty one count as the same identity. The hashes have to agree as well,
  // or equal entries would be missed in hashed containers.
  auto a = entry("A", std::nullopt);
  auto b = entry("A", "");
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(*a == *entry("A", "C1"));
  // Searching backwards from position 0 can match at the very start only, so this is a prefix
  // check. The absent model shows as nothing between two commas.
  EXPECT_EQ(a->toString().rfind("DeviceInfo(A, IPC, , ", 0), 0u);
  a->plainTextPassword = "secret-plain";
  EXPECT_EQ(a->toString().find("pw-123456"), std::string::npos);
  EXPECT_EQ(a->modeType(), device::SupportModeType::NEW_SONIC);
  // An empty, unknown or absent mode gives no type at all instead of a default one.
  for (auto [mode, type] : std::vector<std::pair<std::optional<std::string>, std::optional<device::SupportModeType>>>{
           {"19", device::SupportModeType::NEW_SONIC_LAN},
           {"20", device::SupportModeType::MOBILE_NETWORK},
           {"15", device::SupportModeType::MOBILE_LONG_NETWORK},
           {"", std::nullopt},
           {"99", std::nullopt},
           {std::nullopt, std::nullopt}}) {
    a->mode = mode;
    EXPECT_EQ(a->modeType(), type);
  }
}

TEST_F(DeviceInfoTest, LocalDeviceFalseRemovesTheFourStoredValues) {
  auto& devices = stores::DeviceManager::getInstance();
  auto fill = [&] {
    EXPECT_TRUE(devices.setAutoWakeUpFlag("L1", true));
    EXPECT_TRUE(devices.setDeviceName("L1", "kitchen"));
    EXPECT_TRUE(devices.setTopDeviceFlag("L1", true));
    EXPECT_TRUE(devices.setTopDeviceFlagTime("L1", 99));
  };
  // All four values are stored before the entry is touched, so their absence later is due to
  // setLocalDevice(false) alone.
  fill();
  auto info = entry("L1");
  info->setLocalDevice(true);
  // Marking the device as local must leave the stored values in place; only the change to false
  // removes them.
  EXPECT_EQ(devices.getDeviceName("L1"), "kitchen");
  EXPECT_EQ(info->localDevice(), true);
  info->setLocalDevice(false);
  EXPECT_FALSE(devices.getAutoWakeUpFlag("L1"));
  EXPECT_FALSE(devices.getDeviceName("L1"));
  EXPECT_FALSE(devices.getTopDeviceFlag("L1"));
  EXPECT_EQ(devices.getTopDeviceFlagTime("L1"), 0);  // back to its default
}

// A lookup the test completes by hand.
struct PendingLookup {
  // Shared pointers let the case set the answer and the release after the lookup has been handed
  // over.
  std::shared_ptr<std::optional<bool>> answer = std::make_shared<std::optional<bool>>();
  std::shared_ptr<bool> released = std::make_shared<bool>(false);
  DeviceInfo::WakeUpLookup lookup() {
    // The pointers are copied into the lookup instead of capturing this object, so the lookup does
    // not depend on how long the PendingLookup lives.
    return [answer = answer, released = released]() -> QCoro::Task<std::optional<bool>> {
      while (!*released) co_await core::sleepFor(std::chrono::milliseconds(5));
      co_return *answer;
    };
  }
};

TEST_F(DeviceInfoTest, DeferredWakeUpLookupWritesOnlyToAListedEntry) {
  auto& devices = stores::DeviceManager::getInstance();
  // Makes the manager build DeviceInfo entries, which the casts of addDevice's result below rely
  // on.
  devices.setEntryFactory(makeDeviceInfo);
  stores::NewDeviceEntry added;
  added.id = "W1";
  added.password = "pw";
  added.type = "IPC";
  added.model = "C1";
  added.addTime = QDateTime::fromMSecsSinceEpoch(1000);

  PendingLookup pending;
  *pending.answer = true;
  // Has to be in place before addDevice, because adding the device is what starts the lookup.
  DeviceInfo::wakeUpLookup() = pending.lookup();
  auto listed = std::dynamic_pointer_cast<DeviceInfo>(devices.addDevice(added));
  ASSERT_TRUE(listed);
  // Adding does not wait for the lookup: the entry is returned with false while the answer is
  // still held back.
  EXPECT_EQ(listed->autoWakeup(), false);  // at once
  *pending.released = true;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The lookup sleeps on the fake clock, so turning the event loop alone would not wake it;
        // each check moves the time one 5 ms step on. The 2000 is the limit in real milliseconds.
        clock_.advance(5ms);
        return listed->autoWakeup() == true;
      },
      2000));
  EXPECT_EQ(listed->cWakeup(), true);

  // A lookup that answers at once (the app information read before) finds the entry
  // already listed.
  DeviceInfo::wakeUpLookup() = []() -> QCoro::Task<std::optional<bool>> { co_return true; };
  // Each part uses a new id, so it gets an entry of its own and not the one added before.
  added.id = "W3";
  auto atOnce = std::dynamic_pointer_cast<DeviceInfo>(devices.addDevice(added));
  ASSERT_TRUE(atOnce);
  EXPECT_EQ(atOnce->autoWakeup(), true);
  EXPECT_EQ(atOnce->cWakeup(), true);

  // Removed before the lookup completes: nothing is written.
  PendingLookup late;
  *late.answer = true;
  DeviceInfo::wakeUpLookup() = late.lookup();
  added.id = "W2";
  auto removed = std::dynamic_pointer_cast<DeviceInfo>(devices.addDevice(added));
  ASSERT_TRUE(removed);
  // The case still holds the entry after this, so a late write would be possible and would show.
  // What must prevent it is that the entry is no longer listed.
  devices.removeDevice("W2");
  devices.clear();
  *late.released = true;
  // Ten steps of 5 ms give the released lookup ample time to finish. Without them the values would
  // still be false merely because no answer had arrived.
  for (int i = 0; i < 10; ++i) {
    clock_.advance(5ms);
    QTest::qWait(5);
  }
  EXPECT_EQ(removed->autoWakeup(), false);
  EXPECT_EQ(removed->cWakeup(), false);
}

}  // namespace
}  // namespace model
