// The device-list side of the live page controller on the fake clock: a newer selection
// wins over one still waiting, the NVR masks and play-all flag (kept as they were when
// the NVR's live operations fail), the NVR sound rule, the lens steps with their timers,
// the motor switch's stop, and the drag out of the list with its hand-over between
// windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/overlay_messages.h"
#include "device/global_data.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/motor_direction.h"
#include "model/view_model/device_info.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"
#include "the_right_world.h"
#include "translations/tr.h"
#include "widget_grab.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages::the_right_test {
namespace {

using namespace std::chrono_literals;
using model::DeviceConnectState;
using model::DeviceOnLineState;
using Texts = std::vector<std::string>;

// Fixture for the tests below. It adds row look-up, exact call counting, a recorder with stored
// channels, and a snapshot of a recorder's live masks to the world in TheRightTest. The tests
// drive controller_->right() on the fake clock and then read the state objects and the recorded
// calls.
class TheRightLogicTest : public TheRightTest {
 protected:
  // Gives the list's own row object for an id, not the ModelPtr that was handed to makeController.
  // The tests compare the page's deviceModel with this row, while the list's deviceModel is
  // compared with the ModelPtr.
  std::shared_ptr<model::DeviceDesktop> entry(const std::string& id) const { return list_->getDModelById(id); }
  // Compares the whole recorded text, so the integer arguments must be part of it:
  // "multipleOpticalZoomCmd A 17" does not count a call that ended in 18.
  size_t count(const std::string& call) const { return std::count(calls_->calls.begin(), calls_->calls.end(), call); }

  // An NVR "N" whose store holds five channels in the given states.
  std::shared_ptr<model::DeviceDesktop> nvrWithChannels(
      const std::vector<std::pair<DeviceOnLineState, DeviceConnectState>>& states) {
    // The states are set and the channels stored under "N" before makeController loads the list,
    // so the row starts out with them. One channel is made per pair in states, numbered from 0.
    // The recorder is the second device, which is why the tests select it with index 1. The check
    // at the end is not fatal, so a missing row comes back as null.
    stores::DeviceList::ChannelModels channels;
    for (size_t n = 0; n < states.size(); ++n) {
      auto model = channel("N", static_cast<int>(n));
      model->onLineStatus.set(states[n].first);
      model->connectState.set(states[n].second);
      channels.push_back(model);
    }
    stores::DeviceManager::getInstance().addDeviceModelMap("N", channels);
    nvrIds_.push_back("N");
    makeController({camera("A"), nvr("N")});
    auto found = entry("N");
    EXPECT_TRUE(found && found->isNvr);
    return found;
  }
  // The three values that a failed live operation has to leave alone, copied out so that one
  // comparison covers them together.
  struct Masks {
    int64_t live, resolution;
    bool playAll;
    bool operator==(const Masks&) const = default;
  };
  // Copies the current values; later changes to the recorder do not reach the result, which makes
  // it usable as a "before" picture.
  static Masks masksOf(const model::DeviceDesktop& nvr) {
    return {nvr.livePlayMaskNvr.value(), nvr.livePlayResolutionMaskNvr.value(), nvr.liveNvrPlayAll.value()};
  }
};

// A takes 2 s to connect and B is chosen after 300 ms, while A still waits. Both tasks must end,
// but the calls, the slider, the page's device and the list's index must all come from B.
TEST_F(TheRightLogicTest, ANewerSelectionWinsOverOneStillConnecting) {
  auto a = camera("A");
  auto b = camera("B");
  // Different zoom values show whose data reached the slider: 3 means B, 7 would mean that A's
  // late result was applied.
  a->CurZoomMultiple.set(7);
  b->CurZoomMultiple.set(3);
  auto& logic = makeController({a, b});
  // Drops whatever was recorded while the page was built, so the comparisons below see the calls
  // of the two selections alone.
  calls_->calls.clear();
  provider_->connectDelay = 2s;
  // Leftovers of an earlier recorder selection. Choosing a plain camera has to clear them to -1
  // and false, which could not be seen if they started that way.
  logic.state().realNVRCamera.set(5);
  logic.state().isNVR.set(true);

  auto first = logic.right().onDeviceSelected(entry("A"), 0, false, std::nullopt);
  advance(300ms);
  auto second = logic.right().onDeviceSelected(entry("B"), 1, false, std::nullopt);
  ASSERT_TRUE(runOnClock(std::move(first)));
  ASSERT_TRUE(runOnClock(std::move(second)));
  // Longer than the 2 s connection delay, so work that A had merely postponed would show up in the
  // checks that follow.
  advance(3s);

  EXPECT_EQ(calls_->callsFor("A"), Texts{});
  EXPECT_EQ(calls_->callsFor("B"), (Texts{"getCameraParams B", "getStatus B"}));
  EXPECT_EQ(logic.state().deviceModel.value(), entry("B"));
  EXPECT_FALSE(logic.state().isNVR.value());
  EXPECT_EQ(logic.state().realNVRCamera.value(), -1);
  EXPECT_EQ(logic.state().guangxueSliderValue.value(), 3.0);
  EXPECT_EQ(list_->state().selectedDeviceIndex.value(), 1);
  EXPECT_EQ(list_->state().deviceModel.value(), b);
}

// A selection with a channel writes it in three places: the shared current-channel table, the
// recorder row and the page state. Selecting the recorder row afterwards must put the row and the
// page back to -1.
TEST_F(TheRightLogicTest, SelectingAnNvrChannelAddressesThatChannel) {
  auto nvr = nvrWithChannels({{DeviceOnLineState::online, DeviceConnectState::connected},
                              {DeviceOnLineState::online, DeviceConnectState::connected},
                              {DeviceOnLineState::online, DeviceConnectState::connected}});
  ASSERT_TRUE(runOnClock(controller_->right().onDeviceSelected(nvr, 1, true, 2)));
  EXPECT_EQ(device::GlobalData::instance().currentChannel("N"), 2);
  EXPECT_EQ(nvr->deviceLiveSelectedNvrChannel.value(), 2);
  EXPECT_TRUE(controller_->state().isNVR.value());
  EXPECT_EQ(controller_->state().realNVRCamera.value(), 2);
  EXPECT_EQ(controller_->state().deviceModel.value(), nvr);

  // The NVR row itself: no channel.
  ASSERT_TRUE(runOnClock(controller_->right().onDeviceSelected(nvr, 1, true, std::nullopt)));
  EXPECT_EQ(nvr->deviceLiveSelectedNvrChannel.value(), -1);
  EXPECT_EQ(controller_->state().realNVRCamera.value(), -1);
  // GlobalData is one instance for the whole process, so the channel stored here would still be
  // there for the next test.
  device::GlobalData::instance().nvrCurrentData.clear();
}

// Each row pairs an online state with a connection state. The sleeping and micro-power rows are
// playable without a connection, online needs connected, and the offline, powered-off and none
// rows stay unplayable even when connected.
TEST_F(TheRightLogicTest, PlayableChannelsFollowTheStateTable) {
  struct Row {
    DeviceOnLineState online;
    DeviceConnectState connect;
    bool playable;
  } rows[] = {
      {DeviceOnLineState::deepSleep, DeviceConnectState::none, true},
      {DeviceOnLineState::sleep, DeviceConnectState::none, true},
      {DeviceOnLineState::microPower, DeviceConnectState::disconnect, true},
      {DeviceOnLineState::lowAov, DeviceConnectState::connected, true},
      {DeviceOnLineState::online, DeviceConnectState::connected, true},
      {DeviceOnLineState::online, DeviceConnectState::none, false},
      {DeviceOnLineState::offline, DeviceConnectState::connected, false},
      {DeviceOnLineState::poweroff, DeviceConnectState::connected, false},
      {DeviceOnLineState::lowPowerOff, DeviceConnectState::connected, false},
      {DeviceOnLineState::none, DeviceConnectState::connected, false},
  };
  auto& logic = makeController({camera("A")});
  // A bare row built from a device model and filled by hand, so the mask depends on nothing but
  // the slots set below.
  model::DeviceDesktop recorder(nvr("N"));
  recorder.isNvr = true;
  uint64_t expected = 0;
  for (size_t n = 0; n < std::size(rows); ++n) {
    auto model = channel("N", static_cast<int>(n));
    model->onLineStatus.set(rows[n].online);
    model->connectState.set(rows[n].connect);
    recorder.nvrList[n * 2] = model;  // empty slots in between add nothing
    // The bit is the slot number, not a running count of playable channels. Rows 0 to 4 sit in
    // slots 0, 2, 4, 6 and 8, so the expected mask is 1 + 4 + 16 + 64 + 256 = 341. The 64-bit one
    // keeps the shift in the width of the mask.
    if (rows[n].playable) expected |= uint64_t{1} << (n * 2);
  }
  EXPECT_EQ(logic.right()._buildPlayableNvrMask(recorder), expected);
  model::DeviceDesktop empty(camera("E"));
  EXPECT_EQ(logic.right()._buildPlayableNvrMask(empty), 0u);
}

// The flag asks whether the playable channels are contained in the play mask, not whether the two
// are equal. Channels 0, 2 and 4 are playable at first, which is 0b10101.
TEST_F(TheRightLogicTest, PlayAllFlagHoldsWhileThePlayableChannelsAreInTheMask) {
  using S = std::pair<DeviceOnLineState, DeviceConnectState>;
  const S on{DeviceOnLineState::online, DeviceConnectState::connected};
  const S off{DeviceOnLineState::offline, DeviceConnectState::none};
  auto nvr = nvrWithChannels({on, off, on, off, on});
  ASSERT_TRUE(nvr->nvrList[2]);
  nvr->livePlayMaskNvr.setValue(0b10101);
  controller_->right().syncNvrPlayAllState(*nvr, std::nullopt);
  EXPECT_TRUE(nvr->liveNvrPlayAll.value());
  // The playable set shrinks to 0b10001 while the play mask keeps bit 2. The extra bit does no
  // harm, so the flag stays true.
  nvr->nvrList[2]->onLineStatus.set(DeviceOnLineState::offline);  // one of the three goes off line
  controller_->right().syncNvrPlayAllState(*nvr, std::nullopt);
  EXPECT_TRUE(nvr->liveNvrPlayAll.value());
  // Channel 4 is still playable but its bit is now missing, so the flag has to drop.
  nvr->livePlayMaskNvr.setValue(0b00001);
  controller_->right().syncNvrPlayAllState(*nvr, std::nullopt);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());
  // The second argument stands in for the computed playable mask. Zero is contained in every mask,
  // so a plain containment test would answer true; an empty playable set needs its own rule to
  // give false.
  controller_->right().syncNvrPlayAllState(*nvr, 0);  // nothing playable
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());
}

// Channel 1 starts out as playing in both masks and channel 3 is offline. The steps cover
// play-all, starting a channel that is not in the mask, stopping the one that is, and a further
// start of that same channel.
TEST_F(TheRightLogicTest, FailedNvrStartsAndStopsLeaveTheMasksAsTheyWere) {
  using S = std::pair<DeviceOnLineState, DeviceConnectState>;
  const S on{DeviceOnLineState::online, DeviceConnectState::connected};
  auto nvr = nvrWithChannels({on, on, on, {DeviceOnLineState::offline, DeviceConnectState::none}, on});
  nvr->livePlayMaskNvr.setValue(0b10);
  nvr->livePlayResolutionMaskNvr.setValue(0b10);
  // Taken before the first operation and compared after each one, so a change is pinned to the
  // step that made it.
  const Masks before = masksOf(*nvr);

  // The NVR's live session is gone: the stream-mode and start steps fail.
  ASSERT_TRUE(runOnClock(controller_->right().toggledPlayAllSubNvrChannels(nvr, true)));
  EXPECT_EQ(masksOf(*nvr), before);
  // The result is an optional: false means the task ended and reported failure, while a task that
  // never ended would give none and fail this comparison.
  EXPECT_EQ(runOnClock(controller_->right().playNvrSubChannel(2, nvr, true)), false);
  EXPECT_EQ(masksOf(*nvr), before);
  EXPECT_EQ(runOnClock(controller_->right().stopNvrSubChannel(1, nvr)), false);
  EXPECT_EQ(masksOf(*nvr), before);
  EXPECT_EQ(runOnClock(controller_->right().playNvrSubChannel(1, nvr, false)), false);
  EXPECT_EQ(masksOf(*nvr), before);

  // Play-all off clears the mask before the stop is sent, whatever the stop answers.
  nvr->liveNvrPlayAll.set(true);
  // Without an explicit value the call turns the current flag around. The flag was set to true
  // just above, so this is the switch-off path.
  ASSERT_TRUE(runOnClock(controller_->right().toggledPlayAllSubNvrChannels(nvr, std::nullopt)));
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());

  // No previewable channel: the mask is cleared and nothing is sent.
  for (const auto& model : nvr->nvrList) {
    // Slots of nvrList can be empty, so each one is tested before use.
    if (model) model->onLineStatus.set(DeviceOnLineState::offline);
  }
  // The switch-off above left the mask at 0; a bit is set again so that the clearing can be seen.
  nvr->livePlayMaskNvr.setValue(0b1);
  ASSERT_TRUE(runOnClock(controller_->right().toggledPlayAllSubNvrChannels(nvr, true)));
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());
}

// Covers two things: which channels of a recorder can give a cover picture, and what a refresh
// does when there is no live picture to take it from.
TEST_F(TheRightLogicTest, CoversListTheLiveChannelsAndNeedALiveHandle) {
  using S = std::pair<DeviceOnLineState, DeviceConnectState>;
  auto nvr = nvrWithChannels({S{DeviceOnLineState::online, DeviceConnectState::connected}});
  auto& sync = AppVideoPreviewLogic::sync();
  // Positions 0, 3 and 4 hold live cells; the one at 3 shows channel 3 by its control state.
  sync.deviceIdToVideoMapLivePlay.put("N", {5, -1, 0, 9, 7});
  // The cells at positions 0 and 3 get a control state with a matching channel. Position 4 gets
  // none here and still counts under its own position, while the entries -1 and 0 are left out,
  // which gives {0, 3, 4}.
  sync.assignDeviceToVideo(9, 0)->channel.set(3);
  sync.assignDeviceToVideo(5, 0)->channel.set(0);
  EXPECT_EQ(controller_->right().getLiveCoverChannels(*nvr), (std::vector<int>{0, 3, 4}));
  // Camera A has no entry in the live map, and the answer is an empty list.
  EXPECT_TRUE(controller_->right().getLiveCoverChannels(*entry("A")).empty());

  // Unknown to the device store: nothing; known without a live handle: the notice.
  QWidget window;
  window.show();
  // The notice is looked up among this window's children further down, so the window has to be the
  // active one when the notice appears.
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(runOnClock(controller_->right().refreshDeviceCover(nvr, 0)));
  EXPECT_FALSE(core::Snack::isShowing());
  stores::NewDeviceEntry listedEntry;
  listedEntry.id = "A";
  listedEntry.password = "pw";
  listedEntry.type = "IPC";
  listedEntry.model = "C1";
  // The factory that turns a stored entry into a device model is set before the entry is added and
  // taken away again at the end, since the store is shared by the whole process.
  stores::DeviceManager::getInstance().setEntryFactory(model::makeDeviceInfo);
  ASSERT_TRUE(stores::DeviceManager::getInstance().addDevice(listedEntry));
  ASSERT_TRUE(runOnClock(controller_->right().refreshDeviceCover(entry("A"), 0)));
  QLabel* text = nullptr;
  // Keeps the last label with that name; the assertion after the loop catches the case where there
  // was none.
  for (auto* label : window.findChildren<QLabel*>(QStringLiteral("overlayText"))) text = label;
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), shell::trKey("当前无有效预览，无法更新封面"));
  // The notice is hidden while its window still exists, and the store is emptied so that device A
  // does not reach the next test.
  core::Snack::hide();
  stores::DeviceManager::getInstance().clear();
  stores::DeviceManager::getInstance().setEntryFactory(nullptr);
}

// The expected values are written in terms of the starting fold state, so the test holds whichever
// way a recorder starts. A request for channels is expected exactly when the recorder was folded
// before the call.
TEST_F(TheRightLogicTest, FoldingAnNvrAsksForItsChannelsWhenItOpens) {
  auto& logic = makeController({nvr("M")});
  auto recorder = entry("M");
  // Cleared first, so that a true value afterwards can only come from this toggle.
  list_->state().refreshNvrDevices.set(false);
  const bool folded = recorder->ownDevice().isNvrRelayFold.value();
  logic.right().expandedToggledNvrDevice(recorder);
  EXPECT_EQ(recorder->ownDevice().isNvrRelayFold.value(), !folded);
  EXPECT_EQ(recorder->isExpandedNvr.value(), folded);
  EXPECT_EQ(list_->state().refreshNvrDevices.value(), folded);
}

TEST_F(TheRightLogicTest, AnNvrRowsGesturesTogglePlayAll) {
  using S = std::pair<DeviceOnLineState, DeviceConnectState>;
  auto nvr = nvrWithChannels({S{DeviceOnLineState::online, DeviceConnectState::connected}});
  // A double tap on a playing NVR selects it without a start, then turns play-all off.
  nvr->livePlayMaskNvr.setValue(0b1);
  // The mask and the flag are set together to look like a recorder that is playing all its
  // channels.
  nvr->liveNvrPlayAll.set(true);
  ASSERT_TRUE(runOnClock(controller_->right().togglePreviewByRowDoubleTap(nvr, 1, true)));
  EXPECT_EQ(controller_->state().deviceModel.value(), nvr);
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());
  // A tap on its image toggles play-all from the flag: on, which fails here and keeps the masks.
  ASSERT_TRUE(runOnClock(controller_->right().togglePreviewByLeadingImage(nvr, 1, false)));
  // The mask was already 0 after the double tap, so the failed start has to leave it at 0 and the
  // flag at false.
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
  EXPECT_FALSE(nvr->liveNvrPlayAll.value());
}

// Recorder M is listed, but no channel list was stored for it. The start must end with false
// rather than wait, and it must not leave a bit in the play mask.
TEST_F(TheRightLogicTest, AChannelOfAnNvrWithoutAStoredChannelListFailsAtOnce) {
  auto& logic = makeController({camera("A"), nvr("M")});
  auto nvr = entry("M");
  ASSERT_TRUE(nvr);
  EXPECT_EQ(runOnClock(logic.right().playNvrSubChannel(0, nvr, true)), false);
  EXPECT_EQ(nvr->livePlayMaskNvr.value(), 0);
}

TEST_F(TheRightLogicTest, AnNvrsSoundBelongsToItsCurrentChannel) {
  using S = std::pair<DeviceOnLineState, DeviceConnectState>;
  // With channel 1 current, a question about channel 2 is answered false straight away, while
  // channel 1 and -1, the recorder itself, are forwarded.
  const S on{DeviceOnLineState::online, DeviceConnectState::connected};
  auto nvr = nvrWithChannels({on, on, on});
  auto& current = device::GlobalData::instance().nvrCurrentData;
  current["N"] = 1;
  // The native listen state is unknown until the sound part exists: what is forwarded
  // stays none, another channel is false.
  EXPECT_EQ(controller_->right().getAudioState(*nvr, 2), std::optional<bool>(false));
  EXPECT_EQ(controller_->right().getAudioState(*nvr, 1), std::nullopt);
  EXPECT_EQ(controller_->right().getAudioState(*nvr, -1), std::nullopt);
  // Shows that the comparison is made on the device in the slot and not on the channel number:
  // channel 2 is now forwarded although the current channel is still 1.
  nvr->nvrList[2] = nvr->nvrList[1];  // the same device in both slots
  EXPECT_EQ(controller_->right().getAudioState(*nvr, 2), std::nullopt);
  // With no current channel recorded, channel 0 is not taken as the current one and the answer is
  // false.
  current.erase("N");
  EXPECT_EQ(controller_->right().getAudioState(*nvr, 0), std::optional<bool>(false));

  // Switching the sound on for a channel also makes it the current channel, 2 in place of the
  // entry erased above.
  controller_->right().switchPlayInputAudio(nvr, true, 2);
  EXPECT_EQ(device::GlobalData::instance().currentChannel("N"), 2);
  current.clear();
}

// A step sends its command at once, a stop 0.5 s later and two status requests after that. The
// numbers differ by kind: zoom in 17, zoom out 18, zoom stop 15, focus -1 is 20 and focus stop 16.
TEST_F(TheRightLogicTest, LensStepsSendStartStopAndStatusOnTheirOwnTimers) {
  auto& logic = makeController({camera("A")});
  calls_->calls.clear();
  // The checks are relative to this value, so they do not depend on where the slider starts.
  const double slider = logic.state().guangxueSliderValue.value();
  logic.right().guangXueMutiZoom(1, entry("A"));
  clock_.advance(200ms);
  logic.right().guangXueMutiZoom(1, entry("A"));
  EXPECT_EQ(count("multipleOpticalZoomCmd A 17"), 2u);
  EXPECT_EQ(logic.state().guangxueSliderValue.value(), slider + 2.0);
  clock_.advance(300ms);  // 0.5 s after the first
  EXPECT_EQ(count("stopMultipleOpticalZoomCmd A 15"), 1u);
  // Now 0.7 s after the first step and 0.5 s after the second. The second step did not replace the
  // first one's timer, so there are two stops, and later four status requests.
  clock_.advance(200ms);
  EXPECT_EQ(count("stopMultipleOpticalZoomCmd A 15"), 2u);
  clock_.advance(1s);
  EXPECT_EQ(count("getStatus A"), 4u);

  calls_->calls.clear();
  logic.right().guangXueMutiZoomFocus(-1, entry("A"));
  logic.right().guangXueMutiZoom(-1, entry("A"));
  clock_.advance(2s);
  EXPECT_EQ(calls_->calls, (Texts{"multipleOpticalZoomCmd A 20", "multipleOpticalZoomCmd A 18",
                                  "stopMultipleOpticalZoomCmd A 16", "stopMultipleOpticalZoomCmd A 15", "getStatus A",
                                  "getStatus A", "getStatus A", "getStatus A"}));
  // The slider stood at +2 and one zoom step back makes it +1. The focus step in between did not
  // move it.
  EXPECT_EQ(logic.state().guangxueSliderValue.value(), slider + 1.0);

  // Timers of a page that closed never run.
  calls_->calls.clear();
  logic.right().guangXueMutiZoom(1, entry("A"));
  // Destroys the page while the stop and status timers are pending. The reference logic is dead
  // from here on, so only calls_ and the clock are used.
  controller_.reset();
  clock_.advance(2s);
  EXPECT_EQ(calls_->calls, Texts{"multipleOpticalZoomCmd A 17"});
}

// The stop is sent for the direction remembered in preDirection, to the device in the page state.
// Center means nothing is moving, so no motor call is made.
TEST_F(TheRightLogicTest, SwitchingTheMotorStopsTheLastDirectionOnly) {
  auto& logic = makeController({camera("A")});
  logic.state().deviceModel.set(entry("A"));
  ASSERT_TRUE(runOnClock(logic.right().stopPtzMovementBeforeSwitchMotor(1)));
  EXPECT_TRUE(motors_->calls.empty());
  EXPECT_EQ(logic.state().preDirection, DirectionMovement::center);

  logic.state().preDirection = DirectionMovement::left;
  ASSERT_TRUE(runOnClock(logic.right().stopPtzMovementBeforeSwitchMotor(1)));
  EXPECT_EQ(motors_->calls,
            Texts{std::to_string(static_cast<int>(model::MotorDirection::stopLeft)) + " A motor 1"});
  // Back to center after the stop, so a further switch would take the path without a call again.
  EXPECT_EQ(logic.state().preDirection, DirectionMovement::center);
}

// Follows one drag through the limits on hand-over calls: an extension window must be open, 32 ms
// must pass between calls away from the edge, and one call has to end before the next is made.
TEST_F(TheRightLogicTest, ADragHandsOverBetweenWindowsOnlyWhileOneIsOpen) {
  auto& logic = makeController({camera("A"), nvr("N")});
  auto camera = entry("A");
  camera->ownDevice().name.set("Porch");
  const auto payload = logic.right().buildDeviceDragPayload(*camera);
  EXPECT_EQ(payload, (LivePreviewDragPayload{"A", "Porch", std::nullopt, false, false}));
  auto recorder = entry("N");
  auto ch = channel("N", 2, "Gate");
  recorder->nvrList[2] = ch;
  EXPECT_EQ(logic.right().buildNvrChannelDragPayload(*recorder, 2),
            (LivePreviewDragPayload{"N", recorder->getName(2), 2, false, true}));
  // Channels count from 0 but are shown from 1 with two digits, so channel 2 reads as 03.
  EXPECT_EQ(recorder->getName(2), "03-Gate");

  logic.right().beginLivePreviewDrag(payload);
  EXPECT_EQ(logic.state().draggingLivePayload.value(), payload);
  logic.right().updateLivePreviewDrag({400, 300});
  EXPECT_TRUE(drags_->calls.empty());  // no extension window

  windows_->open = true;
  logic.right().updateLivePreviewDrag({400, 300});
  // Away from the edge the call asks for a drop target under the cursor; the call at the edge
  // further down does not.
  ASSERT_EQ(drags_->calls.size(), 1u);
  EXPECT_TRUE(drags_->calls[0].requireDropTargetUnderCursor);
  EXPECT_EQ(drags_->calls[0].payload, payload.toMap());
  clock_.advance(20ms);
  logic.right().updateLivePreviewDrag({410, 300});
  EXPECT_EQ(drags_->calls.size(), 1u);  // within 32 ms
  // 20 + 12 makes exactly 32 ms since the first call, which is already enough.
  clock_.advance(12ms);
  logic.right().updateLivePreviewDrag({420, 300});
  EXPECT_EQ(drags_->calls.size(), 2u);
  logic.right().updateLivePreviewDrag({1, 300});  // the window's edge: no wait
  ASSERT_EQ(drags_->calls.size(), 3u);
  EXPECT_FALSE(drags_->calls[2].requireDropTargetUnderCursor);

  logic.right().endLivePreviewDrag();
  EXPECT_EQ(logic.state().draggingLivePayload.value(), std::nullopt);
  // An edge position would skip the wait, so the missing call shows that the ended drag is what
  // holds it back.
  logic.right().updateLivePreviewDrag({1, 300});
  EXPECT_EQ(drags_->calls.size(), 3u);

  // While a call is outstanding no other is made, even at the edge; it ends failed and
  // the drag goes on.
  drags_->delay = 100ms;
  drags_->answer = false;
  logic.right().beginLivePreviewDrag(payload);
  // The clock has not moved since the last call of the previous drag, yet this one goes out: the
  // 32 ms wait does not carry over to a new drag.
  logic.right().updateLivePreviewDrag({400, 300});
  ASSERT_EQ(drags_->calls.size(), 4u);
  clock_.advance(50ms);
  // 50 ms is past the 32 ms wait, but the call lasts 100 ms, so the outstanding call is what
  // blocks this one.
  logic.right().updateLivePreviewDrag({1, 300});
  EXPECT_EQ(drags_->calls.size(), 4u);
  // 110 ms after the call began it has ended with false; the next update may call again.
  clock_.advance(60ms);
  logic.right().updateLivePreviewDrag({1, 300});
  EXPECT_EQ(drags_->calls.size(), 5u);
  logic.right().endLivePreviewDrag();
}

// Clicks the real buttons of the dialog view, found by object name. Cancel gives no answer, the
// other two give their own, and a click also hides the view.
TEST_F(TheRightLogicTest, TheSortPromptAnswersByItsButtons) {
  struct Row {
    const char* button;
    std::optional<SortPromptAnswer> answer;
  } rows[] = {{"cancel", std::nullopt}, {"discard", SortPromptAnswer::discard}, {"save", SortPromptAnswer::save}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    SortPromptDialogView view(QStringLiteral("是否保存本次编辑结果？"));
    view.show();
    // One picture is enough, so it is taken for the first row only.
    if (std::string(row.button) == "cancel") {
      EXPECT_FALSE(testsupport::grabWidgetPng(&view, QStringLiteral("live_sort_prompt")).isEmpty());
    }
    auto* button = view.findChild<QPushButton*>(QString::fromLatin1(row.button));
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(view.answer(), row.answer);
    EXPECT_FALSE(view.isVisible());
  }
  SortPromptDialogView closed(QStringLiteral("当前排序尚未保存，是否保存后刷新列表？"));
  closed.show();
  // Closing the window without a button counts the same as cancel: no answer.
  closed.close();
  EXPECT_EQ(closed.answer(), std::nullopt);
}

}  // namespace
}  // namespace pages::the_right_test
