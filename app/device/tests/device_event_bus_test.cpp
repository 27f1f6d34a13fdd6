#include "device/device_event_bus.h"

#include <gtest/gtest.h>

#include "core/scoped_locator.h"
#include "core/service_locator.h"
#include "fake_p2p_plugin.h"

namespace device {
namespace {

using testing::spin;

class DeviceEventBusTest : public ::testing::Test {
 protected:
  testsupport::ScopedGlobalLocator scopedLocator_;
};

TEST_F(DeviceEventBusTest, DeliversOnALaterTurnToSubscribersOfTheType) {
  DeviceEventBus bus;
  QObject owner;
  std::vector<std::string> seen;
  bus.subscribe<EventRefreshNvrChns>(&owner, [&](const EventRefreshNvrChns& e) { seen.push_back("chns " + e.deviceId); });
  auto handle = bus.subscribe<EventRefreshNvr>([&](const EventRefreshNvr& e) { seen.push_back("nvr " + e.heartbeat); });
  bus.fire(EventRefreshNvrChns{"NVR1"});
  bus.fire(EventRefreshNvr{"NVR1", "{}"});
  EXPECT_TRUE(seen.empty());  // never inside fire()
  spin();
  EXPECT_EQ(seen, (std::vector<std::string>{"chns NVR1", "nvr {}"}));
}

// Destroying an owner ends its subscriptions: a QObject owner, the owner of a handle,
// and an owner destroyed by an earlier subscriber of the same delivery.
TEST_F(DeviceEventBusTest, DestroyingAnOwnerEndsItsSubscriptions) {
  struct HandleOwner {
    HandleOwner(DeviceEventBus& bus, int& calls)
        : subscription(bus.subscribe<EventRefreshNvrChns>([&calls](const EventRefreshNvrChns&) { ++calls; })) {}
    core::Subscription subscription;
  };
  DeviceEventBus bus;
  int handleCalls = 0;
  int boundCalls = 0;
  auto handleOwner = std::make_unique<HandleOwner>(bus, handleCalls);
  auto boundOwner = std::make_unique<QObject>();
  QObject killerOwner;
  bus.subscribe<EventRefreshNvrChns>(&killerOwner, [&](const EventRefreshNvrChns& e) {
    if (e.deviceId == "second") boundOwner.reset();
  });
  bus.subscribe<EventRefreshNvrChns>(boundOwner.get(), [&](const EventRefreshNvrChns&) { ++boundCalls; });
  bus.fire(EventRefreshNvrChns{"first"});
  spin();
  EXPECT_EQ(handleCalls, 1);
  EXPECT_EQ(boundCalls, 1);

  handleOwner.reset();  // fired before, delivered after: still not called
  bus.fire(EventRefreshNvrChns{"second"});
  bus.fire(EventRefreshNvrChns{"third"});
  spin();
  EXPECT_EQ(handleCalls, 1);
  EXPECT_EQ(boundCalls, 1);
  EXPECT_EQ(bus.subscriberCount<EventRefreshNvrChns>(), 1u);
}

TEST_F(DeviceEventBusTest, OneBusPerSessionEndingWithTheSession) {
  int calls = 0;
  core::Subscription kept = uiEventBus().subscribe<EventRefreshNvr>([&](const EventRefreshNvr&) { ++calls; });
  EXPECT_EQ(&uiEventBus(), &core::Locator::global().find<DeviceEventBus>());
  uiEventBus().fire(EventRefreshNvr{"NVR1", "{}"});
  core::Locator::global().reset();  // the session ends before delivery
  spin();
  EXPECT_EQ(calls, 0);
  kept.cancel();  // the handle outlived its bus harmlessly

  uiEventBus().fire(EventRefreshNvr{"NVR1", "{}"});  // a new session's bus has no subscribers
  spin();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace device
