// A broadcast voice picked for a V2 detection against camsim: the voice slot's command
// carries the address, the file name, switch 1, the slot and "play=1&playtimes=3&"; "关闭"
// sends switch 0 alone; a camera that refuses puts the earlier name back.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ai_camsim_fixture.h"
#include "core/overlay_messages.h"
#include "core/scoped_locator.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_ai_detection/broadcast/broadcast_voices.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::broadcast_voice_camsim_test {
namespace {



// Drives broadcast::setV2BroadcastContent against simulated cameras and checks three places after
// each call: the name map, the logged commands and the values the camera keeps. Each call is
// waited to its end, so the checks see the settled state and not the name shown while the write is
// under way. One test picks a voice and then switches it off on the same camera, so its second
// half builds on the first; the other checks the rollback, with and without an earlier name.
model::VoiceModel voice(const char* name, const char* url) {
  model::VoiceModel made;
  made.name = name;
  made.url = url;
  return made;
}

class BroadcastVoiceCamsimTest : public ai_camsim::AiCamsimFixture {
 protected:
  static void SetUpTestSuite() {
    // The two cameras differ, apart from their id, in the support_voiceTypedef flag; the refusal
    // test uses DAVD, which is set up without it.
    startCameras({{{"id", "DAVC"}, {"password", "pw"}, {"status", {{"support_voiceTypedef", "1"}}}},
                  {{"id", "DAVD"}, {"password", "pw"}}});
  }
  std::vector<std::string> soundWrites(const std::string& id) { return commandsWith(id, {"cmd=2135&command=0&"}); }

  // GoogleTest builds a new fixture object for each test, so this map starts empty and a test that
  // needs an earlier name must put it in first.
  core::RxMap<std::string, std::string> names_;
};

TEST_F(BroadcastVoiceCamsimTest, APickedVoiceReachesTheSlotAndOffSendsSwitchZero) {
  const auto model = camera("DAVC");
  ASSERT_TRUE(model);
  const int slot = model::voiceSlotOf(model::VoiceType::HumanDetection);
  QCoro::waitFor(broadcast::setV2BroadcastContent(model, "v2_human", model::VoiceType::HumanDetection,
                                                  voice("Doorbell", "https://sounds.test/doorbell.wav"), names_,
                                                  saving_));
  // find gives a pointer that is null when the key is absent, so this must stop the test before
  // the dereference below.
  ASSERT_NE(names_.find("v2_human"), nullptr);
  EXPECT_EQ(*names_.find("v2_human"), "Doorbell");
  EXPECT_FALSE(saving_.value());
  // Read before keptValues, which moves the log mark and would hide this write.
  auto writes = soundWrites("DAVC");
  ASSERT_EQ(writes.size(), 1u);
  // Fragments are matched one by one, so parameter order is free; the full address is compared
  // below through the kept url.
  for (const std::string& part : {std::string("doorbell.wav"), std::string("filename=Doorbell"), std::string("switch=1"),
                                 "voicetype=" + std::to_string(slot), std::string("play=1&playtimes=3&")})
    EXPECT_NE(writes[0].find(part), std::string::npos) << part << " in " << writes[0];
  const auto kept = keptValues("DAVC");
  const std::string scope = "voice/" + std::to_string(slot) + "/";
  EXPECT_EQ(kept.value(scope + "url", ""), "https://sounds.test/doorbell.wav");
  EXPECT_EQ(kept.value(scope + "switch", ""), "1");

  // The stored name is 关闭, not the 无 of the voice passed in.
  QCoro::waitFor(broadcast::setV2BroadcastContent(model, "v2_human", model::VoiceType::HumanDetection,
                                                  voice("无", ""), names_, saving_));
  EXPECT_EQ(*names_.find("v2_human"), "关闭");
  // The log starts again at keptValues' mark: the off write alone.
  writes = soundWrites("DAVC");
  ASSERT_EQ(writes.size(), 1u);
  // Compared whole, so any additional parameter, such as play=1, fails the test.
  EXPECT_EQ(writes[0], "trans_cmd_string.cgi?cmd=2135&command=0&switch=0&voicetype=" + std::to_string(slot) +
                           "&playtimes=3&")
      << "no address or file name when off";
  EXPECT_EQ(keptValues("DAVC").value(scope + "switch", ""), "0");
}

TEST_F(BroadcastVoiceCamsimTest, ARefusalPutsTheEarlierNameBack) {
  const auto model = camera("DAVD");
  ASSERT_TRUE(model);
  names_.put("v2_area", "私人区域，禁止入内");
  QCoro::waitFor(broadcast::setV2BroadcastContent(model, "v2_area", model::VoiceType::VoiceTypeAreaIntrusion,
                                                  voice("Doorbell", "https://sounds.test/doorbell.wav"), names_,
                                                  saving_));
  EXPECT_EQ(*names_.find("v2_area"), "私人区域，禁止入内");
  // With no earlier entry, the rollback must remove the key; leaving an empty name behind would
  // fail the null check.
  QCoro::waitFor(broadcast::setV2BroadcastContent(model, "v2_human", model::VoiceType::HumanDetection,
                                                  voice("Doorbell", "https://sounds.test/doorbell.wav"), names_,
                                                  saving_));
  EXPECT_EQ(names_.find("v2_human"), nullptr) << "no entry before: none after";
  EXPECT_EQ(ai_camsim::snackText(), "操作失败，请稍后再试");
  EXPECT_FALSE(saving_.value());
}

}  // namespace
}  // namespace pages::broadcast_voice_camsim_test
