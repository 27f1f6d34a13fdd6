// The desktop wrapper: which model it shows, names, zoom packed, the channel masks and
// replay packed, and its task lists under connection changes.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <stdexcept>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "model/pc_utils/desktop_play_mode.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/pc_utils/range_error.h"
#include "model/view_model/device_model.h"

using namespace std::chrono_literals;

namespace model {
namespace {

// Gives each case a fresh recorder model and a fake clock, so that waiting tasks move on when the
// case advances the time.
class DeviceDesktopTest : public ::testing::Test {
 protected:
  DeviceDesktopTest() : clock_(QDateTime(QDate(2024, 5, 10), QTime(12, 0))), scoped_(clock_) {}
  // The play mode is shared by the whole process. Left in another mode, it would change which
  // model device() picks in the next case.
  void TearDown() override { activePlayMode().set(DesktopPlayMode::livePlayMode); }

  std::shared_ptr<DeviceModel> nvrModel_ = std::make_shared<DeviceModel>("NVR-1", nullptr);
  core::FakeClock clock_;
  core::ScopedClock scoped_;
};

std::shared_ptr<DeviceModel> channelModel(int n, const std::string& name) {
  auto model = std::make_shared<DeviceModel>("NVR-1_" + std::to_string(n), nullptr);
  model->name.set(name);
  return model;
}

// Each play mode consults a selection of its own, and device() falls back to the recorder's model
// whenever that selection leads to no channel.
TEST_F(DeviceDesktopTest, DeviceFollowsThePlayModeAndSelection) {
  DeviceDesktop desktop(nvrModel_);
  auto ch2 = channelModel(2, "Yard");
  auto ch5 = channelModel(5, "Gate");
  desktop.nvrList[2] = ch2;
  desktop.nvrList[5] = ch5;
  desktop.deviceManageSelectedNvrChannel.set(2);
  desktop.deviceReplaySelectedNvrChannel.set(5);
  // -1 stands for no channel chosen, that is, the recorder itself.
  desktop.deviceLiveSelectedNvrChannel.set(-1);
  EXPECT_EQ(desktop.device(), nvrModel_);  // not marked an NVR yet
  desktop.isNvr = true;
  struct Case {
    DesktopPlayMode mode;
    std::shared_ptr<DeviceModel> expected;
  };
  // The three selections differ on purpose, so a mode reading the wrong one is noticed: settings
  // give channel 2, replay gives 5, and live view with -1 gives the recorder. Cloud playback gives
  // the recorder although channels are selected elsewhere.
  for (const auto& c : {Case{DesktopPlayMode::deviceSetsMode, ch2}, Case{DesktopPlayMode::livePlayMode, nvrModel_},
                        Case{DesktopPlayMode::recordPlayMode, ch5}, Case{DesktopPlayMode::cloudPlayMode, nvrModel_}}) {
    activePlayMode().set(c.mode);
    EXPECT_EQ(desktop.device(), c.expected) << static_cast<int>(c.mode);
  }
  activePlayMode().set(DesktopPlayMode::livePlayMode);
  desktop.deviceLiveSelectedNvrChannel.set(5);
  EXPECT_EQ(desktop.device(), ch5);
  desktop.deviceLiveSelectedNvrChannel.set(7);  // empty slot
  EXPECT_EQ(desktop.device(), nvrModel_);
  desktop.deviceLiveSelectedNvrChannel.set(200);  // beyond the table
  EXPECT_EQ(desktop.device(), nvrModel_);
}

TEST_F(DeviceDesktopTest, NamesSelectionAndZoom) {
  nvrModel_->name.set("Hall NVR");
  DeviceDesktop desktop(nvrModel_);
  desktop.nvrList[4] = channelModel(4, "Door");
  desktop.nvrList[0] = channelModel(0, "Porch");
  EXPECT_EQ(desktop.getName(4), "Hall NVR");  // not an NVR
  EXPECT_FALSE(desktop.isSelectedMainNvrDeviceOnDeviceManage());
  desktop.isNvr = true;
  // The shown number is the index plus one, padded to two digits: index 4 becomes 05 and index 0
  // becomes 01.
  EXPECT_EQ(desktop.getName(4), "05-Door");
  EXPECT_EQ(desktop.getName(0), "01-Porch");
  // Slot 3 is empty, the next call names no channel and 64 has none, so all three fall back to the
  // recorder's own name.
  EXPECT_EQ(desktop.getName(3), "Hall NVR");
  EXPECT_EQ(desktop.getName(), "Hall NVR");
  EXPECT_EQ(desktop.getName(64), "Hall NVR");
  EXPECT_TRUE(desktop.isSelectedMainNvrDeviceOnDeviceManage());

  // For -1 each call makes a separate object. Both pointers live until the comparison is done, so
  // their being unequal cannot come from a reused address.
  EXPECT_NE(desktop.ensureZoom(-1), desktop.ensureZoom(-1));
  // For a real channel the object is created once and then shared: later calls return the same
  // one, and other channels get their own.
  auto zoom = desktop.ensureZoom(2);
  EXPECT_EQ(zoom, desktop.ensureZoom(2));
  EXPECT_EQ(zoom->value(), 0);
  EXPECT_NE(desktop.ensureZoom(0), zoom);
  EXPECT_EQ(desktop.pindexs.data(), -1);
  EXPECT_EQ(desktop.deviceReplaySelectedNvrChannel.value(), -1);
  EXPECT_TRUE(desktop.isNvrRecordListFold.value());
}

TEST(BitFieldTest, BitsAndErrors) {
  BitField mask;
  int changes = 0;
  // The subscription is kept in a variable so that listening lasts for the whole case.
  const core::Subscription listening = mask.flags.listen([&](const auto&) { ++changes; });
  mask.setBit(3);
  EXPECT_EQ(mask.value(), 8);
  // Setting a bit that is already set changes nothing and so does not notify: the count stays at
  // 1.
  mask.setBit(3);
  EXPECT_EQ(changes, 1);
  // Writing beyond bit 63 is silently ignored, so the value stays 8. Reading is different, as the
  // check of bit 64 after setBit(63) shows.
  mask.clearBit(64);
  mask.setBit(100);
  EXPECT_EQ(mask.value(), 8);
  EXPECT_FALSE(mask.getBit(64));
  mask.setBit(63);
  EXPECT_TRUE(mask.getBit(64));  // reads bit 63
  EXPECT_TRUE(mask.getBit(63));
  // Bit 63 has to go first; what remains is bit 3 plus bit 0, 8 + 1 = 9.
  mask.writeBit(63, false);
  mask.writeBit(0, true);
  EXPECT_EQ(mask.value(), 9);
  try {
    mask.setValue(-1);
    ADD_FAILURE();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "BitField value should be non-negative.");
  }
  // The refused value must leave the mask as it was.
  EXPECT_EQ(mask.value(), 9);
  // The unary plus turns each lambda into a plain function pointer. Without it the four would have
  // different types and could not share one list.
  for (auto op : {+[](BitField& f) { f.setBit(-1); }, +[](BitField& f) { f.clearBit(-1); },
                  +[](BitField& f) { (void)f.getBit(-1); }, +[](BitField& f) { f.writeBit(-2, true); }}) {
    try {
      op(mask);
      ADD_FAILURE();
    } catch (const RangeError& error) {
      EXPECT_EQ(error.name(), "bitIndex");
    }
  }
  mask.clearBitsRange();
  EXPECT_EQ(mask.value(), 0);
}

TEST(PackedValues64Test, SlotsAndErrors) {
  PackedValues64 packed;
  EXPECT_EQ(packed.findFirstInt8IndexUnset(), 0);
  // Filling slots 0 to 3 is enough for the search to report that none is unset, although slot 4
  // still reads 255. The search therefore covers just the first four slots.
  for (int i = 0; i < 4; ++i) packed.setInt8(i, std::array{3, 7, 9, 12}[static_cast<size_t>(i)]);
  EXPECT_EQ(packed.findFirstInt8IndexUnset(), -1);
  EXPECT_EQ(packed.findInt8ValueIndexAtFirst(9), 2);
  EXPECT_EQ(packed.findInt8ValueIndexAtFirst(200), -1);
  EXPECT_EQ(packed.get(4), 255);
  packed.set(5, 200);
  // One byte has two readings: 200 unsigned is 200 - 256 = -56 signed. In the same way -1 is
  // stored as 255, which is also how an unset slot reads.
  EXPECT_EQ(packed.getInt8(5), -56);
  EXPECT_EQ(packed.get(5), 200);
  packed.setInt8(6, -1);
  EXPECT_EQ(packed.get(6), 255);
  packed.setInt8(7, -128);
  EXPECT_EQ(packed.get(7), 128);
  // Taken before the refused calls, to show afterwards that none of them wrote anything.
  const auto before = packed.data();
  struct Case {
    std::function<void()> call;
    const char* name;
    const char* message;
  };
  // The accepted range depends on the call: set() and the search take 0 to 255, setInt8() takes
  // -128 to 127. That is why 128 is refused here although the byte could hold it.
  const Case cases[] = {
      {[&] { (void)packed.get(8); }, "index", "Index must be between 0 and 7"},
      {[&] { (void)packed.getInt8(-1); }, "index", "Index must be between 0 and 7"},
      {[&] { packed.set(0, 256); }, "value", "Value must be between 0 and 255"},
      {[&] { packed.set(0, -1); }, "value", "Value must be between 0 and 255"},
      {[&] { (void)packed.findInt8ValueIndexAtFirst(-3); }, "value", "Value must be between 0 and 255"},
      {[&] { packed.setInt8(0, 128); }, "value", "Value must be between -128 and 127"},
      {[&] { packed.setInt8(9, 1); }, "index", "Index must be between 0 and 7"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const RangeError& error) {
      EXPECT_EQ(error.name(), c.name);
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(packed.data(), before);
  packed.resetMinusOne();
  // -1 has all 64 bits set, so each of the eight slots reads 255 again.
  EXPECT_EQ(packed.data(), -1);
}

// An action that counts its runs, waits `ms` on the clock and may fail.
DeviceDesktop::Action counting(std::shared_ptr<int> runs, int ms = 0, bool fail = false) {
  // The captures live in this function object, not in the coroutine's frame, and fail is read
  // after the wait. Whoever runs the action must therefore keep it until the task has ended. The
  // counter is shared, so it outlives the wrapper.
  return [runs, ms, fail]() -> QCoro::Task<void> {
    // Counted before the first wait, so the number tells how many runs began, not how many
    // finished.
    ++*runs;
    if (ms > 0) co_await core::sleepFor(std::chrono::milliseconds(ms));
    if (fail) throw std::runtime_error("task failed");
  };
}

TEST_F(DeviceDesktopTest, ConnectionChangesRunTheTaskLists) {
  DeviceDesktop desktop(nvrModel_);
  auto once = std::make_shared<int>(0), always = std::make_shared<int>(0), failing = std::make_shared<int>(0),
       down = std::make_shared<int>(0);
  EXPECT_TRUE(desktop.addConnectedTask(counting(once), "playAllAfterConnected_NVR-1", 1));
  // An id can be held once per list: the second add is refused, yet the disconnected list below
  // accepts an id that the connected list already has.
  EXPECT_FALSE(desktop.addConnectedTask(counting(once), "playAllAfterConnected_NVR-1", 1));
  EXPECT_TRUE(desktop.addConnectedTask(counting(always), "restartLivePlay_NVR-1"));
  EXPECT_TRUE(desktop.addConnectedTask(counting(failing, 0, true), "fails", 1));
  EXPECT_TRUE(desktop.addDisconnectedTask(counting(down), "restartLivePlay_NVR-1"));

  nvrModel_->connectState.set(DeviceConnectState::connected);
  // Lets the event loop turn, so that what the state change started can finish before the counts
  // are read.
  QTest::qWait(1);
  EXPECT_EQ(*once, 1);
  EXPECT_EQ(*always, 1);
  EXPECT_EQ(*failing, 1);
  ASSERT_EQ(desktop.tasks().connected.size(), 2u);  // the one-time task is used up; the failed one stays
  EXPECT_EQ(desktop.tasks().connected[1]->id, "fails");
  // A run that throws is not counted against the limit of 1. The task therefore stays and is tried
  // again at the next connection, which makes failing 2 further down.
  EXPECT_EQ(desktop.tasks().connected[1]->_runs, 0);

  nvrModel_->connectState.set(DeviceConnectState::logging);
  // Leaving the connected state for logging is not a disconnection, so the task for it has to wait
  // for the disconnect state.
  EXPECT_EQ(*down, 0);
  nvrModel_->connectState.set(DeviceConnectState::disconnect);
  nvrModel_->connectState.set(DeviceConnectState::connected);
  QTest::qWait(1);
  EXPECT_EQ(*down, 1);
  EXPECT_EQ(*once, 1);
  EXPECT_EQ(*always, 2);
  EXPECT_EQ(*failing, 2);
}

TEST_F(DeviceDesktopTest, OverlappingRunsAddsDuringARunAndAWrapperGoneMidRun) {
  auto slow = std::make_shared<int>(0), late = std::make_shared<int>(0);
  // Held by pointer because the wrapper is destroyed in the middle of a run further down.
  auto desktop = std::make_unique<DeviceDesktop>(nvrModel_);
  desktop->addConnectedTask(counting(slow, 100), "slow", 1);
  nvrModel_->connectState.set(DeviceConnectState::connected);
  nvrModel_->connectState.set(DeviceConnectState::disconnect);
  nvrModel_->connectState.set(DeviceConnectState::connected);  // a second run while the first waits
  desktop->addConnectedTask(counting(late), "late", 1);        // added during the runs
  // The limit of 1 takes effect when a run finishes. The first run is still waiting at the second
  // connection, so the task starts again and the count is 2.
  EXPECT_EQ(*slow, 2);
  // A run works on the tasks that were there when it began; one added meanwhile waits for the next
  // connection.
  EXPECT_EQ(*late, 0);
  clock_.advance(150ms);
  QTest::qWait(1);
  EXPECT_EQ(desktop->tasks().connected.size(), 1u);  // "slow" removed once, "late" kept
  EXPECT_EQ(desktop->tasks().connected[0]->id, "late");

  // The wrapper goes while a run waits; the run ends without touching it.
  nvrModel_->connectState.set(DeviceConnectState::disconnect);
  desktop->addConnectedTask(counting(slow, 100), "slow-again", 1);
  nvrModel_->connectState.set(DeviceConnectState::connected);
  // The run has already started and counted itself, so slow reaches 3 although its wrapper is gone
  // before the 100 ms are over.
  desktop.reset();
  clock_.advance(150ms);
  QTest::qWait(1);
  EXPECT_EQ(*slow, 3);
  nvrModel_->connectState.set(DeviceConnectState::disconnect);
  nvrModel_->connectState.set(DeviceConnectState::connected);  // no listener is left
  // This one run belongs to the connection made while the wrapper still existed; the last
  // connection adds nothing.
  EXPECT_EQ(*late, 1);
}

TEST_F(DeviceDesktopTest, AWrapperBuiltAgainTakesOverTheWaitingTasksOnce) {
  auto start = std::make_shared<int>(0), kept = std::make_shared<int>(0), other = std::make_shared<int>(0);
  auto old = std::make_unique<DeviceDesktop>(nvrModel_);
  old->addConnectedTask(counting(start), "playAllAfterConnected_NVR-1", 1);
  old->addConnectedTask(counting(other), "restartLivePlay_NVR-1");
  DeviceDesktop rebuilt(nvrModel_);
  rebuilt.addConnectedTask(counting(kept), "restartLivePlay_NVR-1");
  // Tasks are moved, not copied, and only where the new wrapper has no task of that id. So the
  // start task changes over and the old restart task stays behind.
  rebuilt.takeTasksFrom(*old);
  ASSERT_EQ(old->tasks().connected.size(), 1u) << "a task of an id the new one holds stays";
  EXPECT_EQ(old->tasks().connected[0]->id, "restartLivePlay_NVR-1");
  old.reset();  // the list drops the old wrapper

  nvrModel_->connectState.set(DeviceConnectState::connected);
  QTest::qWait(1);
  EXPECT_EQ(*start, 1) << "the start waiting for the connection runs, once";
  EXPECT_EQ(*kept, 1);
  // The old restart task went away with its wrapper, so just the new wrapper's own one ran.
  EXPECT_EQ(*other, 0);
}

TEST_F(DeviceDesktopTest, CacheDownloadsRemoveAndClear) {
  DeviceDesktop desktop(nvrModel_);
  auto downloads = std::make_shared<int>(0);
  EXPECT_TRUE(desktop.addCacheDownloadTask(counting(downloads, 50), "file-1"));
  // The download is now waiting on its 50 ms, which keeps the running flag set for the second call
  // to meet.
  auto first = desktop.runCacheDownloadTasks();
  EXPECT_TRUE(desktop.isCacheDownloadTaskRunning());
  auto second = desktop.runCacheDownloadTasks();  // guarded: returns at once
  EXPECT_EQ(*downloads, 1);
  clock_.advance(60ms);
  QTest::qWait(1);
  EXPECT_FALSE(desktop.isCacheDownloadTaskRunning());
  EXPECT_TRUE(desktop.tasks().cacheDownload.empty());  // one run each

  const auto noop = counting(std::make_shared<int>(0));
  desktop.addConnectedTask(noop, "x");
  desktop.addDisconnectedTask(noop, "x");
  desktop.addCacheDownloadTask(noop, "x");
  desktop.addCacheDownloadTask(noop, "y");
  // Removal looks in the named list alone: y is a cache download, so nothing is found among the
  // connected tasks.
  EXPECT_EQ(desktop.removeTaskById("y", TaskType::connected), 0);
  // Without an argument just the two cache downloads are cleared; the connected task remains, as
  // the next check shows.
  EXPECT_EQ(desktop.clearTasks(), 2);
  EXPECT_EQ(desktop.tasks().connected.size(), 1u);
  desktop.addCacheDownloadTask(noop, "x");
  // After the download is added again, x is in all three lists, and the result counts one removal
  // from each.
  EXPECT_EQ(desktop.removeTaskById("x", TaskType::all), 3);
}

}  // namespace
}  // namespace model
