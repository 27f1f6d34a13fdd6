/*
 * Checks how the cloud replay's sound is switched and set, with the player, the dialog and the
 * cells replaced by recording functions. A texture id leads to a device, the device to a client
 * handle, and the player's answer decides whether the device's state and its cells change.
 * Switching one device on may close the others, depending on a remembered answer or on the
 * question. The user's toggles and the AI command share the device states and the remembered
 * answer, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <map>

#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_replay_audio.h"
#include "player_binding/video_control_state.h"

namespace pages::cloud_play {
namespace {

// Two devices: D1 in cells 11 and 12 (handle 101), D2 in cell 21 (handle 202); cell 31
// shows D3, which has no client handle; cell 41 shows nothing.
// The player's texture ids pass 32 bits (the first is 2^32).
constexpr int64_t kWideTexture = int64_t{1} << 32;

class CloudReplayAudioTest : public ::testing::Test {
 protected:
  CloudReplayAudioTest() : audio_(state_, ports()) {}

  // The ports capture `this` and read the fixture's members when called, so a test can change the
  // answers between two steps.
  CloudAudioPorts ports() {
    CloudAudioPorts p;
    p.deviceOfTexture = [](int64_t texture) -> std::optional<std::string> {
      if (texture == 11 || texture == 12) return "D1";
      if (texture == kWideTexture) return "D2";
      if (texture == 21) return "D2";
      if (texture == 31) return "D3";
      return std::nullopt;
    };
    p.clientHandle = [](const std::string& id) -> std::optional<int64_t> {
      if (id == "D1") return 101;
      if (id == "D2") return 202;
      // D3 gets handle 0, which counts as no usable handle, just as an empty value would.
      return 0;
    };
    p.cellsOf = [](const std::string& id) -> std::optional<std::vector<int64_t>> {
      if (id == "D1") return std::vector<int64_t>{11, 12};
      if (id == "D2") return std::vector<int64_t>{21};
      return std::nullopt;
    };
    p.switchAudio = [this](int64_t handle, bool on) -> QCoro::Task<bool> {
      // The call is recorded before the refusal is looked up, so `switches_` lists attempts and
      // not successes.
      switches_.emplace_back(handle, on);
      co_return !refused_.count(handle);
    };
    p.setAudioVolume = [this](int64_t handle, int volume) -> QCoro::Task<bool> {
      volumes_.emplace_back(handle, volume);
      co_return !refused_.count(handle);
    };
    p.storedVolume = [](int64_t) { return 70; };
    p.setCellListening = [this](int cell, bool listening) { cellListening_[cell] = listening; };
    p.setCellVolume = [this](int cell, int volume) { cellVolume_[cell] = volume; };
    // An empty `answer_` stands for a dialog closed without a choice; `tick_` is the state of its
    // "remember" box.
    p.askCloseOthers = [this](bool* remember) -> QCoro::Task<std::optional<bool>> {
      ++questions_;
      *remember = tick_;
      co_return answer_;
    };
    p.isReplayPlaying = [this](const std::string& id) { return playing_.count(id) != 0; };
    // An empty argument leaves that part of the cell alone, so a volume change does not touch the
    // listening mark.
    p.syncCellSound = [this](int cell, std::optional<bool> listening, std::optional<int> volume) {
      if (listening) cloudCellListening_[cell] = *listening;
      if (volume) cloudCellVolume_[cell] = *volume;
    };
    return p;
  }

  void toggle(int64_t texture, bool on) { QCoro::waitFor(audio_.toggleAudioListen(texture, on)); }
  // A device without a control state counts as silent; the lookup does not create one.
  bool listening(const std::string& id) {
    const auto* control = state_.deviceControlStates.find(id);
    return control && *control && (*control)->isListening.value();
  }

  AppCloudPlayState state_;
  std::vector<std::pair<int64_t, bool>> switches_;
  std::vector<std::pair<int64_t, int>> volumes_;
  std::set<int64_t> refused_;
  std::map<int, bool> cellListening_;
  std::map<int, int> cellVolume_;
  std::set<std::string> playing_{"D1", "D2", "D3"};
  std::map<int, bool> cloudCellListening_;
  std::map<int, int> cloudCellVolume_;
  int questions_ = 0;
  bool tick_ = false;
  std::optional<bool> answer_;
  // Must stay below the members its ports use: members are built in order of declaration and
  // destroyed in reverse.
  CloudReplayAudio audio_;
};

TEST_F(CloudReplayAudioTest, CellsWithoutAUsableDeviceSendNothing) {
  for (int texture : {41, 31}) toggle(texture, true);
  EXPECT_TRUE(switches_.empty());
  EXPECT_FALSE(QCoro::waitFor(audio_.setAudioVolume(31, 50)));
  EXPECT_TRUE(volumes_.empty());
  // 100 is the answer for a cell without a usable device; cell 11 has one and gets the stored 70.
  EXPECT_EQ(audio_.getAudioVolume(31), 100);
  EXPECT_EQ(audio_.getAudioVolume(11), 70);
}

// Cut to 32 bits, 2^32 would become 0, which belongs to no device, and nothing would be sent.
TEST_F(CloudReplayAudioTest, ACellOfATextureBeyond32BitsSwitchesItsDevice) {
  toggle(kWideTexture, true);
  EXPECT_EQ(switches_, (std::vector<std::pair<int64_t, bool>>{{202, true}}));
  EXPECT_TRUE(QCoro::waitFor(audio_.setAudioVolume(kWideTexture, 60)));
  EXPECT_EQ(volumes_, (std::vector<std::pair<int64_t, int>>{{202, 60}}));
  EXPECT_EQ(audio_.getAudioVolume(kWideTexture), 70) << "the device's stored volume, not the 100 of no device";
}

TEST_F(CloudReplayAudioTest, TheQuestionOnlyWhenAnotherDeviceListens) {
  toggle(11, true);
  EXPECT_EQ(questions_, 0);
  EXPECT_TRUE(listening("D1"));
  // Sound belongs to the device, so a toggle in cell 11 marks cell 12 as well.
  EXPECT_TRUE(cellListening_[11] && cellListening_[12]);

  answer_ = false;  // "否": both sound
  toggle(21, true);
  EXPECT_EQ(questions_, 1);
  EXPECT_TRUE(listening("D1") && listening("D2"));

  // Leaves D1 as the one listening device, so switching D2 on has to ask again.
  toggle(21, false);  // switching off never asks
  EXPECT_EQ(questions_, 1);
  answer_ = true;  // "是": the other device closes
  toggle(21, true);
  EXPECT_EQ(questions_, 2);
  EXPECT_FALSE(listening("D1"));
  EXPECT_TRUE(listening("D2"));
  EXPECT_FALSE(cellListening_[11] || cellListening_[12]);
  EXPECT_FALSE(state_.awaysCloseOtherAudioWhenOpenAudio.has_value());  // the box was not ticked
}

TEST_F(CloudReplayAudioTest, ARememberedAnswerIsNotAskedAgain) {
  toggle(11, true);
  tick_ = true;
  answer_ = false;
  toggle(21, true);
  // The box was ticked, so the "no" is stored, and the next switch-on of D2 follows it without a
  // question.
  EXPECT_EQ(state_.awaysCloseOtherAudioWhenOpenAudio, false);
  toggle(21, false);
  toggle(21, true);
  EXPECT_EQ(questions_, 1);
  EXPECT_TRUE(listening("D1") && listening("D2"));

  // The stored "yes" closes D1 silently: the count of questions stays at 1.
  state_.awaysCloseOtherAudioWhenOpenAudio = true;
  toggle(21, false);
  toggle(21, true);
  EXPECT_EQ(questions_, 1);
  EXPECT_FALSE(listening("D1"));
  // A dialog closed without an answer counts as "否" and stores nothing.
  state_.awaysCloseOtherAudioWhenOpenAudio.reset();
  // D2 is the one that sounds now, so opening D1 raises the question again. The box is still
  // ticked, yet without an answer there is nothing to remember.
  answer_.reset();
  toggle(11, true);
  EXPECT_EQ(questions_, 2);
  EXPECT_TRUE(listening("D1") && listening("D2"));
  EXPECT_FALSE(state_.awaysCloseOtherAudioWhenOpenAudio.has_value());
}

// State and cells follow the player's answer, so a refusal leaves no trace of the attempt.
TEST_F(CloudReplayAudioTest, ARefusedSwitchChangesNoState) {
  refused_ = {101};
  toggle(11, true);
  EXPECT_FALSE(listening("D1"));
  EXPECT_TRUE(cellListening_.empty());
}

TEST_F(CloudReplayAudioTest, VolumeIsClampedAndKeptOnlyWhenThePlayerTakesIt) {
  EXPECT_TRUE(QCoro::waitFor(audio_.setAudioVolume(11, 200)));
  EXPECT_TRUE(QCoro::waitFor(audio_.setAudioVolume(12, -5)));
  // The range is 0 to 150: 200 is sent as 150 and -5 as 0, both to D1's handle.
  EXPECT_EQ(volumes_, (std::vector<std::pair<int64_t, int>>{{101, 150}, {101, 0}}));
  EXPECT_EQ((*state_.deviceControlStates.find("D1"))->audioVolume.value(), 0);
  // Cell 12's later 0 does not reach cell 11: the device keeps the last volume, a cell the one set
  // through it.
  EXPECT_EQ(cellVolume_[11], 150);
  refused_ = {202};
  EXPECT_FALSE(QCoro::waitFor(audio_.setAudioVolume(21, 80)));
  // A refused volume does not even create a control state for the device.
  EXPECT_FALSE(state_.deviceControlStates.find("D2"));
}

TEST_F(CloudReplayAudioTest, AStopEndsTheSoundEvenWhenThePlayerRefuses) {
  toggle(11, true);
  refused_ = {101};
  // Unlike a toggle, a stop clears the device's listening state whatever the player answers.
  QCoro::waitFor(audio_.closeCloudReplayAudio("D1", 101));
  EXPECT_EQ(switches_.back(), (std::pair<int64_t, bool>{101, false}));
  EXPECT_FALSE(listening("D1"));
  EXPECT_TRUE(cellListening_[11]);  // the cells keep what the player still plays
  const size_t sent = switches_.size();
  QCoro::waitFor(audio_.closeCloudReplayAudio("D2", 202));  // not listening: nothing sent
  EXPECT_EQ(switches_.size(), sent);
  EXPECT_FALSE(listening("D2"));
}

// The AI command's sound: what it needs, the others closed before the device's own
// switch unless the remembered answer keeps them, and the failures with their data.
TEST_F(CloudReplayAudioTest, TheAiSoundCommand) {
  // The device id is passed in as the starting data, and the result's own fields are added after
  // it.
  const auto apply = [&](const char* id, std::optional<bool> enabled, std::optional<int> volume) {
    return QCoro::waitFor(audio_.applyDeviceCloudReplayAudioForAi(id, {{"deviceId", id}}, enabled, volume));
  };
  const auto keys = [](const CloudReplayCommandResult& result) {
    std::vector<std::string> names;
    for (auto it = result.data.begin(); it != result.data.end(); ++it) names.push_back(it.key());
    return names;
  };
  // The command needs both a running replay and a handle: D2 has a handle but does not play, D3
  // plays but has handle 0.
  playing_.erase("D2");
  EXPECT_EQ(apply("D2", true, std::nullopt).code, "cloud_replay_audio_not_ready");  // not playing
  EXPECT_EQ(apply("D3", true, std::nullopt).code, "cloud_replay_audio_not_ready");  // no handle
  EXPECT_TRUE(switches_.empty());
  playing_.insert("D2");

  toggle(21, true);  // D2 sounds
  switches_.clear();
  auto result = apply("D1", true, 200);
  EXPECT_EQ(result.code, "ok");
  EXPECT_EQ(switches_, (std::vector<std::pair<int64_t, bool>>{{202, false}, {101, true}}));  // D2 first
  EXPECT_FALSE(listening("D2"));
  EXPECT_FALSE(cloudCellListening_[21]);
  EXPECT_TRUE(listening("D1") && cloudCellListening_[11] && cloudCellListening_[12]);
  // The keys are compared in order, so both their set and their sequence are fixed here.
  EXPECT_EQ(keys(result), (std::vector<std::string>{"deviceId", "audioRequested", "audioEnabled", "audioSwitchApplied",
                                                    "audioVolume", "audioVolumeApplied"}));
  // The result reports the clamped volume, 150, and not the 200 asked for.
  EXPECT_EQ(result.data["audioVolume"], 150);
  EXPECT_EQ((*state_.deviceControlStates.find("D1"))->audioVolume.value(), 150);
  EXPECT_EQ(cloudCellVolume_[12], 150);

  // "Keep the others" remembered: D1 goes on sounding.
  state_.awaysCloseOtherAudioWhenOpenAudio = false;
  // D2 is switched on alone; no switch-off for D1 comes before it this time.
  switches_.clear();
  EXPECT_EQ(apply("D2", true, std::nullopt).code, "ok");
  EXPECT_EQ(switches_, (std::vector<std::pair<int64_t, bool>>{{202, true}}));
  EXPECT_TRUE(listening("D1") && listening("D2"));

  // A refused switch that already holds counts as applied; one that does not fails.
  refused_ = {101, 202};
  // D2 already sounds, so the refusal changes nothing that was asked for. D1 sounds too but is
  // asked to stop, so its refusal is a failure, and the data reports the real state, still on.
  EXPECT_EQ(apply("D2", true, std::nullopt).code, "ok");
  result = apply("D1", false, std::nullopt);
  EXPECT_EQ(result.code, "cloud_replay_audio_switch_failed");
  EXPECT_EQ(result.data["audioEnabled"], true);
  EXPECT_EQ(result.data["audioSwitchApplied"], false);
  // With no switch requested, just the volume can fail. The data names the clamped 0 that was
  // tried, while the device keeps its earlier 150.
  result = apply("D1", std::nullopt, -5);
  EXPECT_EQ(result.code, "cloud_replay_audio_volume_failed");
  EXPECT_EQ(result.data["audioVolume"], 0);
  EXPECT_EQ(result.data["audioVolumeApplied"], false);
  EXPECT_EQ((*state_.deviceControlStates.find("D1"))->audioVolume.value(), 150);
}

}  // namespace
}  // namespace pages::cloud_play
