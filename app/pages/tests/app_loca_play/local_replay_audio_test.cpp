/*
 * Checks how the sound of local replays is switched, shared and limited, for single cameras, NVR
 * channels and cached copies. A test puts a recording into the tab's state, toggles a cell or
 * sends the AI command, and then reads the calls that reached the fake player ports along with the
 * resulting control states. Sound is tracked twice, per device and per video cell, and the tests
 * compare both. The ports are coroutines of the fixture and can refuse a call or hold back its
 * answer.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QPointer>
#include <map>
#include <tuple>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "platform/shared_reply.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_replay_audio.h"
#include "player_binding/video_control_state.h"
#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/services/video_cell_maps.h"
#include "widgets/services/video_control_states.h"

namespace pages::local_play {
namespace {

using Switch = std::tuple<int64_t, bool, int>;  // handle, on, channel

// A camera CAM (handle 101) in cell 11; an NVR (handle 300) with channel 1 in cell 21
// and channel 2 in cell 22; a camera CACHE without a session of its own that plays a
// cached copy through the tab's temporary handle 7 in cell 31; cell 41 shows GONE,
// which the device list does not hold.
class LocalReplayAudioTest : public ::testing::Test {
 protected:
  LocalReplayAudioTest() {
    camera_ = desktopOf("CAM");
    cached_ = desktopOf("CACHE");
    nvr_ = desktopOf("NVR");
    nvr_->isNvr = true;
    // The channel models get ids unlike their nvrId, so a mix-up of "CH2" and "NVR_2" shows in the
    // results.
    for (int channel : {0, 1, 2}) {
      auto model = std::make_shared<model::DeviceModel>("CH" + std::to_string(channel), nullptr);
      model->nvrId = "NVR_" + std::to_string(channel);
      nvr_->nvrList[static_cast<size_t>(channel)] = model;
    }
    place(11, "CAM");
    place(21, "NVR_1");
    place(22, "NVR_2");
    place(31, "CACHE");
    place(41, "GONE");
    state_.deviceTempClientPtr.put("CACHE", 7);
    // The part is built last because it works on the state, maps and controls set up above.
    audio_ = std::make_unique<LocalReplayAudio>(state_, maps_, controls_, ports());
  }

  static std::shared_ptr<model::DeviceDesktop> desktopOf(const std::string& id) {
    return std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, nullptr));
  }
  // Both directions have to agree: the cell leads to its device, and the device leads to all cells
  // that show it.
  void place(int64_t cell, const std::string& deviceId) {
    maps_.videoToDeviceMap.put(cell, deviceId);
    maps_.deviceIdToVideoMapRplay.update([&](auto& map) { map[deviceId].push_back(cell); });
  }

  LocalAudioPorts ports() {
    LocalAudioPorts p;
    p.desktopOf = [this](const std::string& id) -> std::shared_ptr<model::DeviceDesktop> {
      // Cuts a channel id down to its NVR, so "NVR_1" gives "NVR". Without an underscore find
      // returns npos and the whole id stays.
      const std::string main = id.substr(0, id.find('_'));
      if (main == "CAM") return camera_;
      if (main == "CACHE") return cached_;
      if (main == "NVR") return nvr_;
      return nullptr;
    };
    // GONE is the one id reported as not listed. CACHE is listed with handle 0, which leaves the
    // temporary handle 7 as its way to the player.
    p.entryOf = [](const std::string& mainId) {
      LocalAudioPorts::Entry entry;
      entry.listed = mainId != "GONE";
      if (mainId == "CAM") entry.sessionHandle = 101;
      if (mainId == "NVR") entry.sessionHandle = 300;
      if (mainId == "CACHE") entry.sessionHandle = 0;
      return entry;
    };
    // The fakes are coroutines of the fixture, which outlives the part.
    p.switchAudio = [this](int64_t handle, bool on, int channel) { return fakeSwitch(handle, on, channel); };
    p.setAudioVolume = [this](int64_t handle, int volume, int channel) { return fakeVolume(handle, volume, channel); };
    // A handle whose volume was never set reads as 100, so an expected 100 means that nothing was
    // stored for it.
    p.storedVolume = [this](int64_t handle) { return stored_.count(handle) ? stored_[handle] : 100; };
    p.askCloseOthers = [this] { return fakeQuestion(); };
    p.isReplayPlaying = [](const widgets::NvrCompatibleInfo& device) { return device.deviceId != "CAM_IDLE"; };
    return p;
  }

  QCoro::Task<bool> fakeSwitch(int64_t handle, bool on, int channel) {
    // The call is logged before any wait, so a test can see it while its answer is still held.
    switches_.emplace_back(handle, on, channel);
    // A held answer comes when the gate goes.
    if (held_) co_await platform::SharedReply<bool>::wait(gate_);
    // A refused handle answers false, yet its call is in the log: refused and never sent can be
    // told apart.
    co_return !refused_.count(handle);
  }
  QCoro::Task<bool> fakeVolume(int64_t handle, int volume, int channel) {
    volumes_.emplace_back(handle, volume, channel);
    // Volumes are kept by handle and not by channel, which is why all channels of an NVR read back
    // the same value.
    stored_[handle] = volume;
    co_return true;
  }
  QCoro::Task<cloud_play::AudioSwitchAnswer> fakeQuestion() {
    // Counting the questions lets a test tell "asked and declined" from "not asked at all".
    ++questions_;
    co_return cloud_play::AudioSwitchAnswer{answer_, std::nullopt};
  }

  // The recording the device plays: its type and, when given, its time line's frame interval.
  void plays(const std::string& deviceId, int64_t type, std::optional<int64_t> frameInterval = std::nullopt) {
    // Stays null without a frame interval, which gives a recording that has a type but no time
    // line.
    std::shared_ptr<model::RecordTimeLineModel> timeline;
    if (frameInterval)
      timeline = std::make_shared<model::RecordTimeLineModel>("rec_" + deviceId, 0, type, QDateTime(), QDateTime(), 0,
                                                              0, *frameInterval);
    auto record = std::make_shared<model::RecordFileModel>("rec_" + deviceId, type, QDateTime(), 0, nlohmann::json(),
                                                           -1, timeline);
    // The list entry and the playing file are set together, since the playing path names the
    // record "rec_" plus the device id. Calling this again replaces both, as when the next
    // recording starts.
    state_.recordings.put(deviceId, AppLocalPlayState::RecordFiles{record});
    state_.currentPlayingFileName[deviceId] = "/cache/rec_" + deviceId + ".KQ";
  }
  void toggle(int64_t cell, bool on) { QCoro::waitFor(audio_->toggleAudioListen(cell, on)); }
  // Reads the device's side of the state. An NVR is looked up under its own id, not under a
  // channel's; an absent or null entry counts as silent.
  bool listening(const std::string& controlId) const {
    const auto* control = state_.deviceControlStates.find(controlId);
    return control && *control && (*control)->isListening.value();
  }
  std::shared_ptr<player_binding::VideoControlState> cell(int64_t id) const {
    return controls_.getVideoControlState(kRecordAudioMode, id);
  }
  bool cellListening(int64_t id) const { return cell(id) && cell(id)->isListening.value(); }
  // A cell that has no control state yet counts as enabled, while the check above counts it as not
  // listening.
  bool cellEnabled(int64_t id) const { return !cell(id) || cell(id)->isListeningEnable.value(); }

  AppLocalPlayState state_;
  widgets::VideoCellMaps maps_;
  widgets::VideoControlStates controls_;
  std::shared_ptr<model::DeviceDesktop> camera_, cached_, nvr_;
  // Holds the calls in the order they were made; a channel of -1 means that no single channel is
  // addressed.
  std::vector<Switch> switches_;
  std::vector<Switch> volumes_;
  std::map<int64_t, int> stored_;
  std::set<int64_t> refused_;
  bool held_ = false;
  // One gate serves all held calls, so setting it once answers every one of them.
  std::shared_ptr<platform::SharedReply<bool>> gate_ = std::make_shared<platform::SharedReply<bool>>();
  int questions_ = 0;
  bool answer_ = false;
  // Declared last so that it is destroyed first, while the state, maps and controls it was given
  // still exist.
  std::unique_ptr<LocalReplayAudio> audio_;
};

TEST_F(LocalReplayAudioTest, RecordingsWithoutSoundDisableTheButtonAndSendNothing) {
  struct Row {
    const char* what;
    int64_t type;
    std::optional<int64_t> frameInterval;
    bool sounds;
  };
  const Row rows[] = {
      {"AOV every 120 s", 13, 120, true},       {"AOV every 60 s", 13, 60, false},
      {"AOV without time line", 13, {}, false}, {"24H time-lapse", 14, 30, false},
      {"24H time-lapse alarm", 15, {}, false},  {"motion", 1, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Set anew for each row, because the volume call at the end of a row with sound stores 50
    // under the same handle.
    stored_[101] = 80;
    plays("CAM", row.type, row.frameInterval);
    // As a start of the recording does.
    QCoro::waitFor(audio_->_applyReplayAudioAvailabilityForDeviceId("CAM"));
    // Drops whatever the start of the recording sent, so that the log holds only what the toggle
    // does.
    switches_.clear();
    toggle(11, true);
    EXPECT_EQ(switches_.empty(), !row.sounds);
    EXPECT_EQ(cellEnabled(11), row.sounds);
    EXPECT_EQ(cellListening(11), row.sounds);
    // A silent recording reads as volume 0 although 80 is stored for the handle.
    EXPECT_EQ(audio_->getAudioVolume(11), row.sounds ? 80 : 0);
    EXPECT_EQ(QCoro::waitFor(audio_->setAudioVolume(11, 50)), row.sounds);
    // Leaves the camera silent, so the next row does not begin with a sound that has to be
    // switched off.
    if (row.sounds) toggle(11, false);
  }
}

TEST_F(LocalReplayAudioTest, ARecordingWithoutSoundSwitchesASoundingDeviceOff) {
  plays("CAM", 1);
  toggle(11, true);
  ASSERT_TRUE(listening("CAM"));
  QObject overlay;
  // The overlay owns the entry, and the QPointer turns null as soon as the entry is deleted, which
  // makes the removal visible here.
  QPointer<QObject> entry(new QObject(&overlay));
  cell(11)->audioVolumeOverlayEntry = entry.data();

  plays("CAM", 14);
  switches_.clear();
  QCoro::waitFor(audio_->_applyReplayAudioAvailabilityForDeviceId("CAM"));
  EXPECT_EQ(switches_, (std::vector<Switch>{{101, false, -1}}));
  EXPECT_FALSE(listening("CAM"));
  EXPECT_FALSE((*state_.deviceControlStates.find("CAM"))->isListeningEnable.value());
  EXPECT_FALSE(cellListening(11));
  EXPECT_FALSE(cellEnabled(11));
  EXPECT_TRUE(cell(11)->audioVolumeOverlayEntry.isNull());
  // An object given to deleteLater goes only when its event is delivered. No event loop runs here,
  // so the event is sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(entry.isNull()) << "the volume pop-up is removed";

  // A recording with sound enables the button again and sends nothing.
  plays("CAM", 1);
  switches_.clear();
  QCoro::waitFor(audio_->_applyReplayAudioAvailabilityForDeviceId("CAM"));
  // Enabling the button does not bring the earlier sound back; it waits for a new toggle.
  EXPECT_TRUE(switches_.empty());
  EXPECT_TRUE(cellEnabled(11));
  EXPECT_TRUE((*state_.deviceControlStates.find("CAM"))->isListeningEnable.value());
}

TEST_F(LocalReplayAudioTest, ChannelsOfOneNvrShareOneSoundAndAskNothing) {
  toggle(21, true);
  EXPECT_EQ(switches_, (std::vector<Switch>{{300, true, 1}}));
  toggle(22, true);
  EXPECT_EQ(questions_, 0);
  EXPECT_EQ(switches_.back(), (Switch{300, true, 2}));
  // The device state stays on throughout; only the cell that shows as listening moves from channel
  // 1 to channel 2.
  EXPECT_FALSE(cellListening(21));
  EXPECT_TRUE(cellListening(22));
  EXPECT_TRUE(listening("NVR"));
  EXPECT_EQ(state_.deviceControlStates.size(), 1u) << "one control state under the NVR's id";

  // 151 goes as 150 with the channel; every channel shows the NVR's one volume.
  EXPECT_TRUE(QCoro::waitFor(audio_->setAudioVolume(21, 151)));
  EXPECT_EQ(volumes_, (std::vector<Switch>{{300, 150, 1}}));
  // Only channel 1 was addressed, but the volume is stored for handle 300, so the cell of channel
  // 2 reads 150 as well.
  EXPECT_EQ(audio_->getAudioVolume(21), 150);
  EXPECT_EQ(audio_->getAudioVolume(22), 150);
  EXPECT_EQ((*state_.deviceControlStates.find("NVR"))->audioVolume.value(), 150);
  EXPECT_EQ(cell(21)->audioVolume.value(), 150);
}

// The player's texture ids pass 2^31: such a cell sounds, takes the volume and is
// closed with its NVR like any other.
TEST_F(LocalReplayAudioTest, CellIdsBeyondThirtyOneBitsKeepTheirDevice) {
  // The value is 2147483669. Cut to 32 bits it would become -2147483627, a different key in every
  // map.
  constexpr int64_t kWide = (int64_t{1} << 31) + 21;
  place(kWide, "NVR_1");
  toggle(kWide, true);
  EXPECT_EQ(switches_, (std::vector<Switch>{{300, true, 1}}));
  EXPECT_TRUE(cellListening(kWide));
  EXPECT_FALSE(cell(static_cast<int32_t>(kWide))) << "no state under the narrowed id";
  EXPECT_TRUE(QCoro::waitFor(audio_->setAudioVolume(kWide, 151)));
  EXPECT_EQ(volumes_, (std::vector<Switch>{{300, 150, 1}}));
  EXPECT_EQ(audio_->getAudioVolume(kWide), 150);
  EXPECT_EQ(cell(kWide)->audioVolume.value(), 150);

  answer_ = true;
  toggle(11, true);
  // The camera's toggle closes the NVR as the other sounding device, and the wide cell has to be
  // found among the NVR's cells to go silent.
  EXPECT_EQ(switches_.back(), (Switch{300, false, -1}));
  EXPECT_FALSE(cellListening(kWide));
}

TEST_F(LocalReplayAudioTest, ACameraOnWhileAnNvrSoundsAsksAndClosesTheWholeNvr) {
  toggle(21, true);
  answer_ = true;  // "是"
  toggle(11, true);
  EXPECT_EQ(questions_, 1);
  // The camera is switched on first and the NVR closed after it. The closing call carries -1, so
  // it covers the whole NVR and not just channel 1.
  EXPECT_EQ(switches_, (std::vector<Switch>{{300, true, 1}, {101, true, -1}, {300, false, -1}}));
  EXPECT_FALSE(listening("NVR"));
  EXPECT_FALSE(cellListening(21) || cellListening(22));
  EXPECT_TRUE(listening("CAM") && cellListening(11));

  // "否": the NVR and the camera both sound. Then another channel with "是": only the
  // camera closes; the NVR's own sound is not another device's.
  answer_ = false;
  toggle(21, true);
  EXPECT_EQ(questions_, 2);
  EXPECT_TRUE(listening("NVR") && listening("CAM"));
  answer_ = true;
  switches_.clear();
  toggle(22, true);
  // The question comes up because the camera still sounds. Between channels of one NVR alone it
  // would not be asked.
  EXPECT_EQ(questions_, 3);
  EXPECT_EQ(switches_, (std::vector<Switch>{{300, true, 2}, {101, false, -1}}));
  EXPECT_TRUE(listening("NVR") && cellListening(22));
  EXPECT_FALSE(cellListening(21));
  EXPECT_FALSE(listening("CAM") || cellListening(11));
  // A close the player refuses leaves the device sounding.
  refused_ = {300};
  // The answer is still yes, so closing the NVR is tried and refused. Its state has to keep
  // showing the sound that goes on.
  toggle(11, true);
  EXPECT_TRUE(listening("NVR"));
}

TEST_F(LocalReplayAudioTest, HandlesAndCellsThatSendNothing) {
  // The session handle of this device is 0, so the call has to go to handle 7.
  toggle(31, true);  // plays a cached copy: the temporary handle
  EXPECT_EQ(switches_, (std::vector<Switch>{{7, true, -1}}));
  EXPECT_TRUE(cellListening(31));
  switches_.clear();
  for (int texture : {41, 99}) toggle(texture, true);  // unlisted device, empty cell
  EXPECT_TRUE(switches_.empty());
  EXPECT_EQ(audio_->getAudioVolume(41), 100);
  EXPECT_EQ(audio_->getAudioVolume(99), 100);
  // Cell 99 has no device, so the volume call reports failure and leaves the volume log empty.
  EXPECT_FALSE(QCoro::waitFor(audio_->setAudioVolume(99, 50)));
  EXPECT_TRUE(volumes_.empty());
  // A refused switch changes no state.
  refused_ = {101};
  toggle(11, true);
  EXPECT_FALSE(listening("CAM") || cellListening(11));
}

TEST_F(LocalReplayAudioTest, TheAiSoundCommand) {
  // Builds a fresh model for each call, so the command has to find the device by its ids and not
  // by a shared object.
  const auto apply = [&](const std::string& id, const std::string& nvrId, std::optional<bool> enabled,
                         std::optional<int> volume) {
    auto device = std::make_shared<model::DeviceModel>(id, nullptr);
    device->nvrId = nvrId;
    device->name.set("Door");
    return QCoro::waitFor(audio_->applyDeviceLocalReplayAudioForAi(device, enabled, volume));
  };
  // Returns the keys in the order the result holds them, so the comparisons below pin down the
  // order as well as the names.
  const auto keys = [](const LocalReplayCommandResult& result) {
    std::vector<std::string> names;
    for (auto it = result.data.begin(); it != result.data.end(); ++it) names.push_back(it.key());
    return names;
  };
  // CAM_IDLE is the one id the fake reports as not playing. GONE passes that check but has no
  // player to address, hence the other message.
  EXPECT_EQ(apply("CAM_IDLE", "", true, {}).message, "本地回放尚未播放，无法设置声音。");
  EXPECT_EQ(apply("GONE", "", true, {}).message, "本地回放播放器尚未准备好，无法设置声音。");
  EXPECT_TRUE(switches_.empty());

  // Without sound: off is kept off and succeeds; on or a volume fails; neither sends nothing.
  plays("CAM", 15);
  auto result = apply("CAM", "", false, {});
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "当前本地回放视频不支持声音播放，已保持关闭。");
  EXPECT_EQ(keys(result), (std::vector<std::string>{"deviceId", "deviceName", "isNvr", "audioRequested", "audioEnabled",
                                                    "audioSwitchApplied"}));
  EXPECT_EQ(apply("CAM", "", true, {}).code, "local_replay_audio_unsupported");
  EXPECT_EQ(apply("CAM", "", {}, 40).code, "local_replay_audio_unsupported");
  // With neither a switch nor a volume asked for, nothing is refused, so the command succeeds even
  // without sound.
  EXPECT_TRUE(apply("CAM", "", {}, {}).ok);
  EXPECT_TRUE(switches_.empty() && volumes_.empty());
  EXPECT_FALSE(cellEnabled(11));

  // An NVR channel on while the camera sounds: the camera closes first, the NVR's
  // channels go silent, then the channel sounds.
  plays("CAM", 1);
  toggle(11, true);
  switches_.clear();
  result = apply("CH2", "NVR_2", true, 151);
  EXPECT_EQ(result.code, "ok");
  // The reverse of a toggle by hand: here the other device is closed before the new one sounds,
  // and no question is needed.
  EXPECT_EQ(switches_, (std::vector<Switch>{{101, false, -1}, {300, true, 2}}));
  EXPECT_EQ(volumes_, (std::vector<Switch>{{300, 150, 2}}));
  EXPECT_FALSE(listening("CAM") || cellListening(11));
  EXPECT_TRUE(cellEnabled(11)) << "the AI close leaves the button enabled";
  EXPECT_TRUE(listening("NVR") && cellListening(22));
  EXPECT_EQ(cell(22)->audioVolume.value(), 150);
  EXPECT_EQ(keys(result),
            (std::vector<std::string>{"deviceId", "deviceName", "isNvr", "channel", "audioRequested", "audioEnabled",
                                      "audioSwitchApplied", "audioVolume", "audioVolumeApplied"}));
  EXPECT_EQ(result.data["deviceId"], "NVR_2");
  // The prefix is the channel counted from 1 with two digits, so channel 2 gives "03", while the
  // "channel" field keeps the 2.
  EXPECT_EQ(result.data["deviceName"], "03-Door");
  EXPECT_EQ(result.data["channel"], 2);

  // A refused switch-off that does not hold fails.
  refused_ = {300};
  // The NVR still sounds from the call before, so after the refusal it is not off as requested,
  // and the command reports failure.
  result = apply("CH2", "NVR_2", false, {});
  EXPECT_EQ(result.code, "local_replay_audio_switch_failed");
  EXPECT_EQ(result.message, "本地回放声音关闭失败。");
}

TEST_F(LocalReplayAudioTest, ASwitchAnsweredAfterTheTabClosedTouchesNothing) {
  held_ = true;
  bool toggled = false;
  std::optional<LocalReplayCommandResult> result;
  // The task and the flag are passed as parameters because those are kept in the coroutine frame.
  // Captures would belong to the temporary lambda and be gone before the answer comes.
  core::launch(
      [](QCoro::Task<void> toggling, bool* done) -> QCoro::Task<void> {
        co_await std::move(toggling);
        *done = true;
      }(audio_->toggleAudioListen(11, true), &toggled),
      "test toggle");
  core::launch(
      [](QCoro::Task<LocalReplayCommandResult> applying,
         std::optional<LocalReplayCommandResult>* out) -> QCoro::Task<void> {
        *out = co_await std::move(applying);
      }(audio_->applyDeviceLocalReplayAudioForAi(std::make_shared<model::DeviceModel>("CAM", nullptr), true, 30),
                                                       &result),
      "test ai");
  // Both calls are logged although neither is answered: a QCoro task runs at once up to its first
  // real wait, so both now stand at the gate.
  ASSERT_EQ(switches_.size(), 2u);
  // The order matters: the part has to be gone before the gate opens, so that both coroutines
  // resume without it.
  audio_.reset();
  gate_->set(true);
  // The count of 100 turns ends the loop if a coroutine never resumes, and the check below then
  // fails instead of the test hanging.
  for (int turn = 0; turn < 100 && !(toggled && result); ++turn)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(toggled && result);
  EXPECT_EQ(result->code, "local_replay_audio_not_ready");
  // The player answered true, yet no state may show sound, and the requested volume of 30 is not
  // sent either.
  EXPECT_FALSE(listening("CAM") || cellListening(11));
  EXPECT_TRUE(volumes_.empty());
}

}  // namespace
}  // namespace pages::local_play
