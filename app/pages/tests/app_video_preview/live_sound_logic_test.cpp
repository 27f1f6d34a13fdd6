// The sound part alone over a state of its own and a page-share service that lets one
// receiver talk: the bridge it hands page share refuses a receiver without the right,
// waits while the local user talks or the device side of an earlier talk is still to
// be closed, always lets a talk end, and answers no once the part is gone.
#include <gtest/gtest.h>

#include "await_task.h"
#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "pages/app_video_preview/parts/live_page_share.h"
#include "pages/app_video_preview/parts/live_sound_logic.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "placement_fixture.h"
#include "player_binding/video_control_state.h"

namespace pages::live_logic_test {
namespace {

class NoListedDevices final : public LiveDeviceDirectory {
 public:
  std::vector<std::shared_ptr<model::DeviceDesktop>> desktopDevices() override { return {}; }
  std::shared_ptr<model::DeviceDesktop> getDModelById(const std::string&) override { return nullptr; }
};

class OneTalkingReceiver final : public NoPageShareSessions {
 public:
  bool sessionMayTalk(const std::string& id) const override { return id == "s1"; }
};

TEST(LiveSoundPartTest, AReceiversTalkWaitsForTheLocalSideAndTheBridgeEndsWithThePart) {
  placement_test::FakeSources sources;
  AppVideoPreviewState state{sources, nullptr};
  placement_test::PlayerOnFakeChannel player;
  NoListedDevices devices;
  OneTalkingReceiver sessions;
  auto sound = std::make_unique<LiveSoundLogic>(LiveSoundNeeds{state, player.player, devices, sessions});
  NoLiveExtensionWindows extensions;
  auto share = std::make_unique<LivePageShare>(LivePageShareNeeds{state, extensions, *sound, sessions});
  share->registerDeviceAudioBridge();
  ASSERT_TRUE(sessions.bridge().talk);
  PageShareDeviceTarget camera;
  camera.deviceId = "CAM1";
  auto talk = [&](const std::string& session, bool on) {
    return testsupport::awaitTask(sessions.bridge().talk(session, camera, on));
  };

  EXPECT_EQ(talk("intruder", true), false) << "a receiver without the right to talk";
  EXPECT_EQ(talk("s1", true), true) << "a camera needs no talk path of its own";

  auto local = std::make_shared<player_binding::VideoControlState>();
  local->isTalking.set(true);
  state.userVideoControlStates.update([&](auto& records) { records["CAM1"] = local; });
  EXPECT_EQ(talk("s1", true), false) << "the local user talks to the camera";
  local->isTalking.set(false);
  state.deviceTalkCloseRequiredIds.update([](auto& ids) { ids.insert("CAM1"); });
  EXPECT_EQ(talk("s1", true), false) << "the device side of an earlier talk is still open";
  EXPECT_EQ(talk("s1", false), true) << "ending a talk is always allowed";

  share.reset();
  sound.reset();
  EXPECT_EQ(talk("s1", false), false) << "a bridge that outlives the part";
}

}  // namespace
}  // namespace pages::live_logic_test
