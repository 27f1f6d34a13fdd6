#include "core/rx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace core {
namespace {

TEST(RxTest, NotifiesOnlyWhenTheValueChanges) {
  Rx<int> value(1);
  std::vector<int> seen;
  value.listen(nullptr, [&](const int& v) { seen.push_back(v); });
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
  value.listen(nullptr, [&](const int& v) {
    calls.push_back("first " + std::to_string(v));
    if (v == 1) value.listen(nullptr, [&](const int& w) { calls.push_back("late " + std::to_string(w)); });
  });
  value.set(1);
  value.set(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST(RxTest, UnlistenDuringNotifyStopsLaterCalls) {
  Rx<int> value;
  int calls = 0;
  int id = 0;
  id = value.listen(nullptr, [&](const int&) {
    ++calls;
    value.unlisten(id);
  });
  value.set(1);
  value.set(2);
  EXPECT_EQ(calls, 1);
}

TEST(RxListTest, NotifiesOnEveryChangeButNotOnNoOps) {
  RxList<int> list;
  int calls = 0;
  list.listen(nullptr, [&](const std::vector<int>&) { ++calls; });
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
  map.listen(nullptr, [&](const std::map<std::string, int>& m) { sizes.push_back(m.size()); });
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
