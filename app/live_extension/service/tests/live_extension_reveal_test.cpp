// Revealing a device's cell in the extension windows: which cell wins, the page the
// window turns to, focus requests that overtake each other, and the shared page of
// page share's management.
#include "service_fixture.h"

using namespace servicetest;
using live_extension::LiveExtensionWindowService;

namespace {

struct RevealFixture : ServiceFixture {
  void SetUp() override {
    ServiceFixture::SetUp();
    ASSERT_TRUE(openWindow());  // window 1, base 64
    ASSERT_TRUE(openWindow());  // window 2, base 128
  }

  pages::LiveExtensionWindowContext& context(size_t index) { return *service->contexts().connected().at(index); }

  // A cell of a device's channel, showing `texture` (-1: reserved, nothing shown yet).
  void show(size_t window, int local, const std::string& device, int channel, int texture = 200, bool nvr = false) {
    auto& target = context(window);
    target.attachStreamOwner(target.basePosition() + local, device, channel, nvr);
    if (texture != -1) target.attachTexture(target.basePosition() + local, texture, channel, std::nullopt, nvr);
  }

  // The window's own layout command, as its toolbar sends it.
  bool switchLayout(size_t window, int layoutType, int page = 0) {
    const auto reply = windows.at(window)->command("layout", Json{{"layoutType", layoutType}, {"page", page}});
    return reply && reply->value("success", false);
  }

  std::shared_ptr<std::optional<bool>> settleLater(QCoro::Task<bool> task) {
    auto answer = std::make_shared<std::optional<bool>>();
    std::move(task).then([answer](bool revealed) { *answer = revealed; });
    return answer;
  }
  std::optional<bool> settle(QCoro::Task<bool> task) {
    const auto answer = settleLater(std::move(task));
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000) || !takeInSentEvents()) return std::nullopt;
    return *answer;
  }

  std::vector<Json> messagesOf(size_t window, const std::string& type) const {
    std::vector<Json> found;
    for (const auto& message : windows.at(window)->messages)
      if (message.value("type", "") == type) found.push_back(message);
    return found;
  }
  // Waits until the window received `count` messages of the type.
  bool received(size_t window, const std::string& type, size_t count = 1) {
    return QTest::qWaitFor([&] { return messagesOf(window, type).size() >= count; }, 5000);
  }
  // A command's reply follows every event sent before it on the connection, so one
  // round trip per window takes in the events still on their way.
  bool takeInSentEvents() {
    for (auto& window : windows)
      if (!window->command("status")) return false;
    return true;
  }
  void forgetMessages() {
    ASSERT_TRUE(takeInSentEvents());
    for (auto& window : windows) window->messages.clear();
  }
};

TEST_F(RevealFixture, TheCellOnItsWindowsPageWinsElseTheLowestPositionAndItsWindowTurnsToIt) {
  // Window 1 shows 16 cells a page on page 0: local 40 is off its page; window 2's
  // local 3 is on its page, so window 2 wins although its position is higher.
  ASSERT_TRUE(switchLayout(0, 7));
  show(0, 40, "a", 0);
  show(1, 3, "a", 1);
  forgetMessages();
  EXPECT_EQ(settle(service->revealSelectedStream("a", std::nullopt, false)), true);
  ASSERT_TRUE(received(1, "focus"));
  const Json focus = messagesOf(1, "focus").back();
  EXPECT_EQ(focus.value("focusRequestId", int64_t(0)), 1);
  EXPECT_EQ(focus.value("sceneTextureId", int64_t(0)), context(1).sceneTextureId);
  EXPECT_EQ(focus.value("pipeName", ""), "preview.renderpipe.42");
  EXPECT_EQ(focus["snapshot"].value("windowId", 0), 2);
  EXPECT_EQ(context(0).page, 0) << "the losing window keeps its page";
  EXPECT_EQ(context(0).selectedLocalIndices(), (std::set<int>{40}));
  EXPECT_EQ(context(1).selectedLocalIndices(), (std::set<int>{3}));
  EXPECT_TRUE(messagesOf(0, "focus").empty());
  for (size_t window : {0u, 1u}) {
    ASSERT_TRUE(received(window, "cancelFocusStream"));
    EXPECT_EQ(messagesOf(window, "cancelFocusStream").front().value("focusRequestId", int64_t(0)), 1);
  }

  // Off its page in both windows: the lowest position (window 1's local 40) wins and
  // window 1 turns to 40 / 16 = page 2.
  ASSERT_TRUE(switchLayout(1, 7, 3));
  show(0, 40, "b", 0);
  show(1, 20, "b", 1);
  forgetMessages();
  EXPECT_EQ(settle(service->revealSelectedStream("b", std::nullopt, false)), true);
  ASSERT_TRUE(received(0, "focus"));
  EXPECT_EQ(context(0).page, 2);
  EXPECT_EQ(context(0).layoutType, 7);
  EXPECT_EQ(messagesOf(0, "focus").back().value("sceneTextureId", int64_t(0)), context(0).sceneTextureId);
  EXPECT_EQ(leases.acquired.back().second.page, 2);
  EXPECT_EQ(context(1).page, 3);

  // A device no window shows: false, nothing brought forward.
  forgetMessages();
  EXPECT_EQ(settle(service->revealSelectedStream("nowhere", std::nullopt, false)), false);
  EXPECT_TRUE(received(0, "cancelFocusStream"));
  EXPECT_TRUE(messagesOf(0, "focus").empty());
  EXPECT_TRUE(messagesOf(1, "focus").empty());
}

// The render host's scene textures are 64-bit ids (above 2^32 on the desktop): the
// window turns to the scene it was leased, not to a narrowed id of another texture.
TEST_F(RevealFixture, AWindowIsSentItsSceneUnderTheFullTextureId) {
  const int64_t wide = (int64_t{1} << 32) + 2;
  leases.nextTexture = wide;
  ASSERT_TRUE(switchLayout(0, 1));  // a new range scene for the 2 x 2 layout
  ASSERT_EQ(leases.acquired.back().second.layoutType, 1);
  show(0, 0, "a", 0);
  forgetMessages();
  EXPECT_EQ(settle(service->revealSelectedStream("a", std::nullopt, false)), true);
  ASSERT_TRUE(received(0, "focus"));
  EXPECT_EQ(messagesOf(0, "focus").back().value("sceneTextureId", int64_t(0)), wide);
}

TEST_F(RevealFixture, TheTargetPageIsTheLocalIndexOverTheCellsOfTheWindowsLayout) {
  struct Row {
    int layoutType;
    int local;
    int page;
  };
  for (const Row row : {Row{11, 37, 0}, Row{0, 37, 37}, Row{6, 40, 3}, Row{8, 63, 2}}) {
    SCOPED_TRACE(testing::Message() << "layout " << row.layoutType << " local " << row.local);
    ASSERT_TRUE(switchLayout(0, row.layoutType));
    context(0).clearSlots();
    const std::string device = "d" + std::to_string(row.layoutType);
    show(0, row.local, device, 0);
    const size_t acquisitions = leases.acquired.size();
    EXPECT_EQ(settle(service->revealSelectedStream(device, std::nullopt, false)), true);
    EXPECT_EQ(context(0).page, row.page);
    EXPECT_EQ(leases.acquired.size(), acquisitions + (row.page != 0 ? 1 : 0)) << "page 0 needs no switch";
  }
  EXPECT_EQ(LiveExtensionWindowService::layoutPageSize(11), 64);
  EXPECT_EQ(LiveExtensionWindowService::layoutPageSize(6), 13);
  EXPECT_EQ(LiveExtensionWindowService::layoutPageSize(12), 64);
  EXPECT_EQ(LiveExtensionWindowService::layoutPageSize(-1), 64);
}

TEST_F(RevealFixture, ChannelMatchAndActiveTexturesDecideTheCandidatesButEveryCellIsSelected) {
  // An NVR's channel 1 at local 5, channel 2 at local 2.
  show(0, 5, "nvr", 1, 200, true);
  show(0, 2, "nvr", 2, 201, true);
  EXPECT_EQ(settle(service->revealSelectedStream("nvr", 1, true)), true);
  EXPECT_EQ(context(0).selectedLocalIndices(), (std::set<int>{5}));
  EXPECT_EQ(settle(service->revealStream("nvr", std::nullopt)), true);
  EXPECT_EQ(context(0).selectedLocalIndices(), (std::set<int>{2, 5}));

  // Window 1 holds the device's reserved, texture-1, texture-0 and broken cells; only
  // window 2's local 9 shows a live texture.
  show(0, 0, "cam", 0, -1);
  show(0, 1, "cam", 1, 1);
  show(0, 3, "cam", 2, 0);
  show(0, 4, "cam", 3, -7);
  show(1, 9, "cam", 4, 210);
  forgetMessages();
  EXPECT_EQ(settle(service->revealSelectedStream("cam", std::nullopt, false, true)), true);
  ASSERT_TRUE(received(1, "focus"));
  EXPECT_TRUE(messagesOf(0, "focus").empty());
  EXPECT_EQ(context(0).selectedLocalIndices(), (std::set<int>{0, 1, 3, 4}));
  // The selections reach the windows in one state sync.
  clock.advance(LiveExtensionWindowService::kStateSyncDelay);
  EXPECT_TRUE(received(0, "state"));
  EXPECT_TRUE(received(1, "state"));
  // Without the flag the reserved cell at window 1's local 0 wins.
  forgetMessages();
  EXPECT_EQ(settle(service->revealSelectedStream("cam", std::nullopt, false)), true);
  ASSERT_TRUE(received(0, "focus"));
  EXPECT_TRUE(messagesOf(1, "focus").empty());
  // Only window 2 shows a live texture, and nothing at all with the flag elsewhere.
  context(1).clearSlots();
  EXPECT_EQ(settle(service->revealSelectedStream("cam", std::nullopt, false, true)), false);
}

TEST_F(RevealFixture, AnOvertakenRevealShowsItsPageWithoutFocusAndAFailedSwitchKeepsThePage) {
  ASSERT_TRUE(switchLayout(0, 7));
  show(0, 40, "late", 0);
  show(1, 0, "soon", 0);
  forgetMessages();
  leases.hold = std::make_shared<platform::SharedReply<bool>>();
  const auto late = settleLater(service->revealSelectedStream("late", std::nullopt, false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return leases.acquired.back().second.page == 2; }, 5000));
  // A newer reveal (window 2, no page switch) and the main window's own focus request
  // overtake it.
  EXPECT_EQ(settle(service->revealSelectedStream("soon", std::nullopt, false)), true);
  EXPECT_EQ(service->cancelPendingStreamFocusRequests(), 3);
  const auto hold = std::exchange(leases.hold, nullptr);
  hold->set(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return late->has_value(); }, 5000));
  ASSERT_TRUE(takeInSentEvents());
  EXPECT_FALSE(**late);
  ASSERT_TRUE(received(0, "syncScene"));
  const Json scene = messagesOf(0, "syncScene").back();
  EXPECT_EQ(scene.value("sceneTextureId", int64_t(0)), context(0).sceneTextureId);
  EXPECT_FALSE(scene.contains("focusRequestId"));
  EXPECT_EQ(context(0).page, 2) << "the window shows the page it switched to";
  EXPECT_TRUE(messagesOf(0, "focus").empty());
  EXPECT_EQ(messagesOf(0, "cancelFocusStream").back().value("focusRequestId", int64_t(0)), 3);

  // A refused scene: false, the page stays, the selection made stays.
  leases.fail = true;
  show(0, 10, "stuck", 0);
  EXPECT_EQ(settle(service->revealSelectedStream("stuck", std::nullopt, false)), false);
  EXPECT_EQ(context(0).page, 2);
  EXPECT_EQ(context(0).selectedLocalIndices(), (std::set<int>{10}));
}

TEST_F(RevealFixture, ASharedPageIsShownOnlyInItsOpenWindowWithItsRange) {
  struct Refusal {
    const char* what;
    int base, capacity, layout, page, windowId;
  };
  context(1).closing = true;
  int64_t number = 0;
  for (const Refusal row : {Refusal{"unknown window", 64, 64, 7, 1, 9}, Refusal{"other base", 128, 64, 7, 1, 1},
                            Refusal{"capacity", 64, 32, 7, 1, 1}, Refusal{"closing", 128, 64, 7, 1, 2},
                            Refusal{"page out of range", 64, 64, 7, 4, 1}}) {
    SCOPED_TRACE(row.what);
    forgetMessages();
    EXPECT_EQ(settle(service->revealSharedPage(row.base, row.capacity, row.layout, row.page, row.windowId)), false);
    ASSERT_TRUE(received(0, "cancelFocusStream"));
    EXPECT_EQ(messagesOf(0, "cancelFocusStream").back().value("focusRequestId", int64_t(0)), ++number);
    EXPECT_TRUE(messagesOf(1, "cancelFocusStream").empty()) << "a closing window gets none";
    EXPECT_EQ(context(0).layoutType, 11);
    EXPECT_TRUE(messagesOf(0, "focus").empty());
  }
  context(1).closing = false;

  // The page it already shows: its current texture, brought forward.
  forgetMessages();
  const int current = context(0).sceneTextureId;
  EXPECT_EQ(settle(service->revealSharedPage(64, 64, 11, 0, 1)), true);
  ASSERT_TRUE(received(0, "focus"));
  EXPECT_EQ(messagesOf(0, "focus").back().value("sceneTextureId", int64_t(0)), current);
  // Another layout and page: switched, and the new texture is shown.
  forgetMessages();
  EXPECT_EQ(settle(service->revealSharedPage(64, 64, 7, 3, 1)), true);
  EXPECT_EQ(context(0).layoutType, 7);
  EXPECT_EQ(context(0).page, 3);
  ASSERT_TRUE(received(0, "focus"));
  const Json focus = messagesOf(0, "focus").back();
  EXPECT_EQ(focus.value("sceneTextureId", int64_t(0)), context(0).sceneTextureId);
  EXPECT_NE(context(0).sceneTextureId, current);
  EXPECT_EQ(focus.value("focusRequestId", int64_t(0)), number + 2);
  EXPECT_TRUE(messagesOf(1, "focus").empty());
}

}  // namespace
