#include "core/rx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace core {
namespace {

TEST(RxTest, NotifiesOnlyWhenTheValueChanges) {
  Rx<int> value(1);
  std::vector<int> seen;
  auto listening = value.listen([&](const int& v) { seen.push_back(v); });
  value.set(1);
  value.set(2);
  value.set(2);
  value.set(3);
  value.refresh();
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(value(), 3);
}

TEST(RxTest, ListenerIsDroppedWhenItsContextDies) {
  Rx<std::string> text;
  auto context = std::make_unique<QObject>();
  int calls = 0;
  text.listen(context.get(), [&](const std::string&) { ++calls; });
  text.set("a");
  context.reset();
  text.set("b");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(text.listenerCount(), 0u);
}

TEST(RxTest, ListenerAddedDuringNotifyRunsFromTheNextChange) {
  Rx<int> value;
  std::vector<std::string> calls;
  Subscription late;
  auto first = value.listen([&](const int& v) {
    calls.push_back("first " + std::to_string(v));
    if (v == 1) late = value.listen([&](const int& w) { calls.push_back("late " + std::to_string(w)); });
  });
  value.set(1);
  value.set(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST(RxTest, CancellingDuringNotifyStopsLaterCalls) {
  Rx<int> value;
  int firstCalls = 0;
  int secondCalls = 0;
  Subscription second;
  // The first listener ends the second one inside the same notification.
  auto first = value.listen([&](const int&) {
    ++firstCalls;
    second.cancel();
  });
  second = value.listen([&](const int&) { ++secondCalls; });
  value.set(1);
  value.set(2);
  EXPECT_EQ(firstCalls, 2);
  EXPECT_EQ(secondCalls, 0);
}

// Destroying the owner ends its subscriptions: a handle's owner, a QObject owner,
// and an owner destroyed by an earlier listener of the same notification.
TEST(RxTest, DestroyingAnOwnerEndsItsSubscriptions) {
  struct Owner {
    explicit Owner(Rx<int>& value, int& calls) : subscription(value.listen([&calls](const int&) { ++calls; })) {}
    Subscription subscription;
  };
  Rx<int> value;
  int handleCalls = 0;
  int boundCalls = 0;
  auto boundOwner = std::make_unique<QObject>();
  // Registered first, so it runs before the bound listener in each notification.
  auto killer = value.listen([&](const int& v) {
    if (v == 3) boundOwner.reset();
  });
  auto handleOwner = std::make_unique<Owner>(value, handleCalls);
  value.listen(boundOwner.get(), [&](const int&) { ++boundCalls; });
  value.set(1);
  handleOwner.reset();
  value.set(2);
  EXPECT_EQ(handleCalls, 1);
  EXPECT_EQ(boundCalls, 2);

  value.set(3);  // the killer destroys the bound owner before its turn
  value.set(4);
  EXPECT_EQ(boundCalls, 2);
  EXPECT_EQ(value.listenerCount(), 1u);
}

TEST(RxTest, HandleOutlivingItsValueIsHarmless) {
  Subscription kept;
  {
    Rx<int> value;
    kept = value.listen([](const int&) {});
    EXPECT_TRUE(kept.active());
  }
  kept.cancel();
  EXPECT_FALSE(kept.active());
}

TEST(SubscribersTest, MoveFirstToCarriesTheEarliestLiveSubscriberWithItsEnd) {
  std::string calls;
  auto old = std::make_unique<Subscribers<int>>();
  Subscription ended = old->listen([&](const int&) { calls += "e"; });
  Subscription first = old->listen([&](const int&) { calls += "1"; });
  Subscription second = old->listen([&](const int&) { calls += "2"; });
  ended.cancel();
  Subscribers<int> fresh;
  Subscription own = fresh.listen([&](const int&) { calls += "f"; });

  old->moveFirstTo(fresh);  // the earliest live one: "1"
  fresh.notify(0);
  old->notify(0);
  EXPECT_EQ(calls, "f12");
  EXPECT_EQ(fresh.listenerCount(), 2u);
  EXPECT_EQ(old->listenerCount(), 1u);

  // The carried subscriber still ends with its handle, also once its first list is gone.
  old.reset();
  calls.clear();
  first.cancel();
  fresh.notify(0);
  EXPECT_EQ(calls, "f");
  EXPECT_EQ(fresh.listenerCount(), 1u);

  // An owner-bound subscriber goes with its owner; an empty list moves nothing.
  Subscribers<int> bound;
  auto owner = std::make_unique<QObject>();
  bound.listen(owner.get(), [&](const int&) { calls += "b"; });
  bound.moveFirstTo(fresh);
  bound.moveFirstTo(fresh);
  EXPECT_EQ(fresh.listenerCount(), 2u);
  owner.reset();
  calls.clear();
  fresh.notify(0);
  EXPECT_EQ(calls, "f");
}

TEST(RxListTest, NotifiesOnEveryChangeButNotOnNoOps) {
  RxList<int> list;
  int calls = 0;
  auto listening = list.listen([&](const std::vector<int>&) { ++calls; });
  list.clear();      // already empty
  list.removeAt(3);  // out of range
  list.add(1);
  list.add(2);
  list.removeAt(0);
  list.assign({7, 8});
  list.clear();
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(list.empty());
}

TEST(RxMapTest, NotifiesOnPutAndOnRemovalOfPresentKeysOnly) {
  RxMap<std::string, int> map;
  std::vector<size_t> sizes;
  auto listening = map.listen([&](const std::map<std::string, int>& m) { sizes.push_back(m.size()); });
  map.put("a", 1);
  map.put("b", 2);
  map.remove("missing");
  map.remove("a");
  map.clear();
  map.clear();
  EXPECT_EQ(sizes, (std::vector<size_t>{1, 2, 1, 0}));
  EXPECT_EQ(map.find("a"), nullptr);
}

}  // namespace
}  // namespace core
