// Starting a live view in an extension window over fake start operations, a real
// window context and the fake clock: the early answers, the cells a camera and an NVR
// get, the retries and their waits, and the clean-up on every failed way out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>

#include "core/fake_clock.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_extension_window_context.h"
#include "pages/app_video_preview/parts/live_extension_preview_start.h"

namespace pages {
namespace {

using namespace std::chrono_literals;

// Stands in for the page and the player. Tests set the plain fields first, the start under test
// reads them through the overrides, and the calls it makes are recorded for the checks. No
// coroutine here waits, so the time that passes in a test comes from the waits of the start
// itself.
class FakeStarts final : public LiveExtensionStartOps {
 public:
  bool isAutomaticReconnectSuppressed(const std::string&) const override { return suppressed; }
  QCoro::Task<std::shared_ptr<model::DeviceDesktop>> waitForDesktopDevice(std::string) override {
    std::shared_ptr<model::DeviceDesktop> found = entry;  // a copy: the member stays
    co_return found;
  }
  bool hasRetainedMainPreviewPosition(const std::string&) const override { return retained; }
  int normalLiveRequiredSlots(const std::string&) const override { return lenses; }
  // Drops the channels that already play: a mask of 0b1010 with playing at 0b1010 leaves 0, so
  // nothing needs starting.
  uint64_t missingPlayableNvrChannels(model::DeviceDesktop&, uint64_t mask) const override { return mask & ~playing; }
  void setNvrWaitingSlot(model::DeviceDesktop&, int channel, int position) override { waiting[position] = channel; }
  // True only when the position was really waiting, as erase reports the number of entries
  // removed.
  bool releaseNvrWaitingSlot(int position, const std::string&) override { return waiting.erase(position) > 0; }
  void notifyNvrWaitingSlotsChanged() override { ++waitingNotices; }
  std::map<std::string, PackedInt32Dynamic>& previewPositions() override { return positions; }
  QCoro::Task<void> connectDevice(std::shared_ptr<model::DeviceDesktop>) override {
    ++connects;
    // These two switches change the world in the middle of a start, so the start has to look again
    // at the main window and at its own window after connecting.
    if (retainOnConnect) retained = true;
    if (closeOnConnect) closeOnConnect->closing = true;
    co_return;
  }
  QCoro::Task<bool> startLivePlay(std::string, bool) override {
    // The time is noted before the throw, so a start that throws is recorded as an attempt too.
    attempts.push_back(core::Clock::instance().monotonic());
    if (throwOnStart) throw std::runtime_error("player gone");
    // The current attempt is already in the list: with succeedOnAttempt at 2 the first compares 1
    // and fails, the second compares 2 and succeeds.
    co_return attempts.size() >= succeedOnAttempt;
  }
  QCoro::Task<bool> playNvrLiveStream(std::string, uint64_t liveMask, uint64_t resolutionMask) override {
    nvrStarts.emplace_back(liveMask, resolutionMask);
    // The window closes while the answer may still be true, so a test can tell a close apart from
    // a failed start.
    if (closeOnStart) closeOnStart->closing = true;
    co_return nvrStarts.size() >= succeedOnAttempt;
  }
  QCoro::Task<void> withdrawLivePreview(std::string deviceId, std::optional<uint64_t> channels) override {
    withdrawn.emplace_back(deviceId, channels);
    co_return;
  }

  std::shared_ptr<model::DeviceDesktop> entry;
  bool suppressed = false;
  bool retained = false;
  bool retainOnConnect = false;
  bool throwOnStart = false;
  // Cells the camera still needs; 0 stands for a camera that plays already.
  int lenses = 1;
  uint64_t playing = 0;
  size_t succeedOnAttempt = 1;
  std::map<int, int> waiting;  // position -> channel
  int waitingNotices = 0;
  std::map<std::string, PackedInt32Dynamic> positions;
  int connects = 0;
  std::vector<std::chrono::milliseconds> attempts;
  std::vector<std::pair<uint64_t, uint64_t>> nvrStarts;
  // The window that closes while the device connects, or while the NVR starts.
  LiveExtensionWindowContext* closeOnConnect = nullptr;
  // Both pointers are borrowed from the fixture and stay null unless a test wants the close.
  LiveExtensionWindowContext* closeOnStart = nullptr;
  std::vector<std::pair<std::string, std::optional<uint64_t>>> withdrawn;
};

// Member order matters: scopedClock needs clock built before it and gone after it, and starter
// works on ops.
struct PreviewStartTest : ::testing::Test {
  core::FakeClock clock;
  core::ScopedClock scopedClock{clock};
  FakeStarts ops;
  LiveExtensionWindowContext window{1, 64};
  LiveExtensionPreviewStart starter{ops};

  void SetUp() override {
    // Tests that replace ops call this again, because a new FakeStarts has no list entry.
    ops.entry = std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>("DEV", nullptr));
  }

  // Runs the start on the fake clock (50 ms a turn) until it answered.
  LiveExtensionPreviewResult start(LiveExtensionPreviewRequest request) {
    // Shared with the callback, so an answer that comes after the loop gave up still writes to
    // live memory.
    auto answer = std::make_shared<std::optional<LiveExtensionPreviewResult>>();
    starter.startLiveExtensionPreview(window, std::move(request)).then([answer](LiveExtensionPreviewResult result) {
      *answer = std::move(result);
    });
    // At most 400 turns of 50 ms, or 20 seconds on the fake clock, well beyond the retry waits of
    // 600 and 1200 ms. The limit turns a start that never answers into a failed check instead of a
    // hang. Events run before the clock moves, so ready work is done at the present time.
    for (int turn = 0; turn < 400 && !answer->has_value(); ++turn) {
      QCoreApplication::processEvents();
      clock.advance(50ms);
    }
    EXPECT_TRUE(answer->has_value());
    // Falls back to a default result, since reading an empty optional would throw and hide the
    // failure reported above.
    return answer->value_or(LiveExtensionPreviewResult{});
  }

  static LiveExtensionPreviewRequest camera(bool automatic = false) {
    LiveExtensionPreviewRequest request;
    request.deviceId = "DEV";
    request.automaticReconnect = automatic;
    return request;
  }
  static LiveExtensionPreviewRequest nvr(uint64_t mask, uint64_t resolution = 0) {
    // Starts from the camera request, so both kinds name the same device; the channel masks make
    // it an NVR request.
    LiveExtensionPreviewRequest request = camera();
    request.nvrChannelMask = mask;
    request.nvrResolutionMask = resolution;
    return request;
  }
};

TEST_F(PreviewStartTest, EarlyAnswersStartNothingAndHoldNoCell) {
  const struct {
    const char* name;
    std::function<void(PreviewStartTest&)> arrange;
    LiveExtensionPreviewRequest request;
    bool success;
    std::string error;
  } cases[] = {
      {"automatic, suppressed", [](PreviewStartTest& t) { t.ops.suppressed = true; }, camera(true), false,
       "automatic reconnect suppressed after manual window close"},
      {"no list entry", [](PreviewStartTest& t) { t.ops.entry.reset(); }, camera(), false, "device not found: DEV"},
      {"main window retains", [](PreviewStartTest& t) { t.ops.retained = true; }, camera(), false,
       "main window retains disconnected slots"},
      {"camera plays already", [](PreviewStartTest& t) { t.ops.lenses = 0; }, camera(), true, ""},
      {"every NVR channel plays", [](PreviewStartTest& t) { t.ops.playing = 0b1010; }, nvr(0b1010), true, ""},
      {"window too full", [](PreviewStartTest& t) { (void)t.window.reservePositions(63, {}); t.ops.lenses = 2; },
       camera(), false, "insufficient slots"},
  };
  for (const auto& row : cases) {
    // Assigned in place, so starter goes on using the same object with fresh values.
    ops = FakeStarts{};
    SetUp();
    // The window is shared by all rows, so cells reserved in one must not count in the next.
    window.releaseReservedPositions(std::vector<int>(window.reservedPositions().begin(), window.reservedPositions().end()));
    row.arrange(*this);
    // Taken after arrange, so the row's own reservations are not mistaken for cells the start
    // kept. In the last row it is 1, too few for two lenses.
    const int freeBefore = window.availablePositionCount();
    const auto result = start(row.request);
    EXPECT_EQ(result.success, row.success) << row.name;
    EXPECT_EQ(result.error.value_or(""), row.error) << row.name;
    EXPECT_EQ(window.availablePositionCount(), freeBefore) << row.name;
    EXPECT_EQ(result.freeSlots, freeBefore) << row.name;
    EXPECT_EQ(ops.connects, 0) << row.name;
    EXPECT_TRUE(ops.attempts.empty() && ops.nvrStarts.empty()) << row.name;
  }
}

TEST_F(PreviewStartTest, ATwoLensCameraPointsBothLensesAtItsFirstCell) {
  ops.lenses = 2;
  LiveExtensionPreviewRequest request = camera();
  // Local index 6 is global position 70, so the two lenses take 70 and 71.
  request.targetLocalIndex = 6;
  const auto result = start(request);
  ASSERT_TRUE(result.success);
  EXPECT_FALSE(result.error);
  // The saved positions differ from the owners on purpose: both lens entries hold the first cell,
  // 70, while each lens owns a cell of its own.
  EXPECT_EQ(ops.positions["DEV"].values(), (std::vector<int32_t>{70, 70}));
  EXPECT_EQ(window.streamOwnerAt(70), (LiveExtensionStreamOwner{"DEV", 0, false}));
  EXPECT_EQ(window.streamOwnerAt(71), (LiveExtensionStreamOwner{"DEV", 1, false}));
  // The cells stay reserved until the player reports their pictures.
  EXPECT_EQ(window.reservedPositions(), (std::set<int>{70, 71}));
  EXPECT_EQ(result.freeSlots, 62);
  EXPECT_EQ(ops.connects, 1);
}

TEST_F(PreviewStartTest, NvrChannelsTakeTheFreeCellsInChannelOrderAndWaitThere) {
  ops.entry->isNvr = true;
  ops.entry->livePlayMaskNvr.setValue(0b1);                 // channel 0 plays elsewhere
  // The old mask has bits 0, 1 and 4. The request covers channels 1, 4 and 9, so only bit 0
  // survives from it; adding the requested bit 4 gives 0b10001. Channel 1 thereby loses its main
  // stream.
  ops.entry->livePlayResolutionMaskNvr.setValue(0b10011);   // channel 1 had main, channel 4 had main
  // Channels 1, 4 and 9; 4 asks for the main stream, 1 and 9 do not.
  const uint64_t mask = (1u << 1) | (1u << 4) | (1u << 9);
  const auto result = start(nvr(mask, 1u << 4));
  ASSERT_TRUE(result.success);
  // Channels go up from the lowest bit and cells from the lowest free position: 1 to 64, 4 to 65
  // and 9 to 66.
  EXPECT_EQ(window.streamOwnerAt(64), (LiveExtensionStreamOwner{"DEV", 1, true}));
  EXPECT_EQ(window.streamOwnerAt(65), (LiveExtensionStreamOwner{"DEV", 4, true}));
  EXPECT_EQ(window.streamOwnerAt(66), (LiveExtensionStreamOwner{"DEV", 9, true}));
  EXPECT_EQ(ops.positions["DEV"].at(1), 64);
  EXPECT_EQ(ops.positions["DEV"].at(4), 65);
  EXPECT_EQ(ops.positions["DEV"].at(9), 66);
  EXPECT_EQ(ops.waiting, (std::map<int, int>{{64, 1}, {65, 4}, {66, 9}}));
  ASSERT_EQ(ops.nvrStarts.size(), 1u);
  // The player gets the full set, not just the new channels: leaving out bit 0 would drop the
  // channel that already plays.
  EXPECT_EQ(ops.nvrStarts[0].first, 0b1u | mask);
  // Outside the request the old bits stay; inside it the request's.
  EXPECT_EQ(ops.nvrStarts[0].second, 0b1u | (1u << 4));
  // After a success the entry keeps the widened mask; the failed start further down has to restore
  // the old one.
  EXPECT_EQ(ops.entry->livePlayMaskNvr.value(), int64_t(0b1u | mask));
}

TEST_F(PreviewStartTest, ThreeFailedAttemptsWait600And1200MsAndReturnEveryCell) {
  ops.lenses = 2;
  // Higher than the attempts made, so each one fails.
  ops.succeedOnAttempt = 99;
  const auto before = clock.monotonic();
  const auto result = start(camera());
  EXPECT_FALSE(result.success);
  ASSERT_EQ(ops.attempts.size(), 3u);
  EXPECT_EQ(ops.attempts[0] - before, 0ms);
  EXPECT_GE(ops.attempts[1] - ops.attempts[0], 600ms);
  // The clock moves in steps of 50 ms, so a wait can be seen to end a little late; the upper
  // bounds leave 100 ms for that.
  EXPECT_LT(ops.attempts[1] - ops.attempts[0], 700ms);
  EXPECT_GE(ops.attempts[2] - ops.attempts[1], 1200ms);
  EXPECT_LT(ops.attempts[2] - ops.attempts[1], 1300ms);
  // Each retry connects the device again before it starts.
  EXPECT_EQ(ops.connects, 3);
  EXPECT_EQ(result.freeSlots, 62) << "counted before the clean-up";
  EXPECT_EQ(window.availablePositionCount(), 64);
  EXPECT_TRUE(window.streamOwners().empty());
  EXPECT_TRUE(window.reservedPositions().empty());

  // A second attempt that succeeds keeps the cells.
  ops.attempts.clear();
  // Clearing the list above is needed because success is judged by its length: the three old
  // entries would let the very first new attempt succeed.
  ops.succeedOnAttempt = 2;
  EXPECT_TRUE(start(camera()).success);
  EXPECT_EQ(ops.attempts.size(), 2u);
  EXPECT_EQ(window.reservedPositions().size(), 2u);
}

TEST_F(PreviewStartTest, AFailedNvrStartPutsItsMasksBackAndReleasesItsWaitingCells) {
  ops.entry->isNvr = true;
  ops.entry->livePlayMaskNvr.setValue(0b1);
  ops.entry->livePlayResolutionMaskNvr.setValue(0b1);
  ops.succeedOnAttempt = 99;
  const auto result = start(nvr(0b110, 0b110));
  EXPECT_FALSE(result.success);
  // An NVR start is not retried, unlike the camera's three attempts.
  ASSERT_EQ(ops.nvrStarts.size(), 1u);
  // The old bit 0 joined with the requested 0b110 gives 0b111 in both masks, so the checks below
  // prove that the widened values were taken back to 0b1.
  EXPECT_EQ(ops.nvrStarts[0], (std::pair<uint64_t, uint64_t>{0b111, 0b111}));
  EXPECT_EQ(ops.entry->livePlayMaskNvr.value(), 0b1);
  EXPECT_EQ(ops.entry->livePlayResolutionMaskNvr.value(), 0b1);
  EXPECT_TRUE(ops.waiting.empty());
  // Two cells were waiting, yet listeners are told once for the whole clean-up.
  EXPECT_EQ(ops.waitingNotices, 1);
  EXPECT_EQ(window.availablePositionCount(), 64);
  EXPECT_TRUE(window.streamOwners().empty());
}

TEST_F(PreviewStartTest, TheMainWindowTakingTheDeviceBackOrAThrowingStartReturnTheCells) {
  const struct {
    const char* name;
    std::function<void(FakeStarts&)> arrange;
    std::string error;
  } cases[] = {
      {"retained while connecting", [](FakeStarts& o) { o.retainOnConnect = true; },
       "main window retained slots while extension was connecting"},
      {"start throws", [](FakeStarts& o) { o.throwOnStart = true; }, "player gone"},
  };
  for (const auto& row : cases) {
    ops = FakeStarts{};
    SetUp();
    row.arrange(ops);
    const auto result = start(camera());
    EXPECT_FALSE(result.success) << row.name;
    // The text of a thrown exception becomes the error of the result, so the caller gets an answer
    // and not the exception.
    EXPECT_EQ(result.error.value_or(""), row.error) << row.name;
    EXPECT_EQ(window.availablePositionCount(), 64) << row.name;
    EXPECT_TRUE(window.streamOwners().empty()) << row.name;
    // One connect in both cases: neither the main window keeping its slots nor a throw leads to a
    // retry.
    EXPECT_EQ(ops.connects, 1) << row.name;
  }
}

// The window closes while its start waits: closed during the connect, nothing starts;
// closed while the NVR's channels start, what started is stopped again. Either way
// every cell, owner and waiting cell goes back and the NVR's masks are as before.
TEST_F(PreviewStartTest, AWindowClosingDuringTheStartStartsNothingOrTakesTheStartBack) {
  ops.closeOnConnect = &window;
  // The qualified name is needed because the new variable already hides the fixture's camera() in
  // its own initializer.
  const auto camera = start(PreviewStartTest::camera());
  EXPECT_FALSE(camera.success);
  EXPECT_EQ(camera.error.value_or(""), "window closed while the preview started");
  EXPECT_TRUE(ops.attempts.empty()) << "no start after the close";
  EXPECT_TRUE(ops.withdrawn.empty());
  EXPECT_TRUE(window.reservedPositions().empty());
  EXPECT_TRUE(window.streamOwners().empty());

  // The same window and ops serve the second half, so the closing flag and the first hook are
  // undone before the next start.
  window.closing = false;
  ops.closeOnConnect = nullptr;
  ops.closeOnStart = &window;
  ops.entry->isNvr = true;
  // Channel 3 plays before the request for channels 0 and 1, so it must outlive the withdrawal.
  ops.entry->livePlayMaskNvr.setValue(0b1000);
  const auto channels = start(nvr(0b11));
  EXPECT_FALSE(channels.success);
  ASSERT_EQ(ops.nvrStarts.size(), 1u) << "the close came as the channels started";
  // The fake's start answered true here, so the stop is owed to the closed window and not to a
  // failed start.
  ASSERT_EQ(ops.withdrawn.size(), 1u);
  EXPECT_EQ(ops.withdrawn[0], std::make_pair(std::string("DEV"), std::optional<uint64_t>(0b11)))
      << "only the channels of this start are stopped";
  // The start widened the mask to 0b1011; with channels 0 and 1 stopped it has to read 0b1000
  // again.
  EXPECT_EQ(ops.entry->livePlayMaskNvr.value(), 0b1000);
  EXPECT_TRUE(ops.waiting.empty());
  EXPECT_TRUE(window.reservedPositions().empty());
  EXPECT_TRUE(window.streamOwners().empty());
}

}  // namespace
}  // namespace pages
