// The receiver's sound against a sender in another network namespace: listening plays
// the sender's tone on the receiver's output (a JACK dummy server), talk reaches the
// sender, and a talk of the sender's own takes it over. A binary of its own, so that
// only it holds a JACK server.
#include <QCoreApplication>

#include "crash_report.h"
#include "jack_sound_fixture.h"
#include "page_share_guest_namespace_fixture.h"
#include "process_temp_folder.h"

namespace services::guest_test {
namespace {

testsupport::JackSoundFixture* gJack = nullptr;
std::string* gJackError = nullptr;

// What the receiver's output played over `span`, after half a second for sound queued
// before.
std::vector<int16_t> played(std::chrono::milliseconds span) {
  (void)pump([] { return false; }, 500ms);
  gJack->clearRecording();
  (void)pump([] { return false; }, span);
  return pcmOf(gJack->recorded());
}

TEST_F(GuestNamespaceTest, ListeningPlaysTheSendersToneAndTalkRenegotiates) {
  ASSERT_EQ(gJackError, nullptr) << *gJackError;
  gJack->feedTone(0);
  SenderProcess& sender = startSender();
  const std::string sessionId = sender.share("share sound Lobby").first;
  ASSERT_TRUE(joinApproved(sender, sessionId));
  ASSERT_TRUE(pump([&] { return !receiver->service->state().deviceTargets.value().empty(); }, 10s));
  const auto cell = receiver->service->state().deviceTargets.value().front();
  EXPECT_LT(toneLevelOf(played(1500ms), kToneHz), 0.02) << "sound plays before listening";

  EXPECT_EQ(approvedAudio(sender, receiver->service->setListeningTarget(cell, true)), std::optional<bool>(true));
  EXPECT_GT(toneLevelOf(played(1500ms), kToneHz), 0.1) << "the output does not carry the sender's tone";
  const auto stopped = start(receiver->service->setListeningTarget(cell, false));
  ASSERT_TRUE(pump([&] { return stopped->has_value(); }, 20s));
  EXPECT_FALSE(receiver->service->state().listeningEnabled.value());
  EXPECT_LT(toneLevelOf(played(1500ms), kToneHz), 0.02) << "sound plays after the stop";

  // Talk: the microphone goes to the sender by one renegotiation, answered over the link.
  gJack->feedTone(1000);
  EXPECT_EQ(approvedAudio(sender, receiver->service->setTalkTarget(cell, true)), std::optional<bool>(true));
  EXPECT_TRUE(receiver->service->state().talkEnabled.value());
  EXPECT_TRUE(sender.take("renegotiated 1", 5s));
  EXPECT_NE(receiver->media->state.value(), PageShareGuestMediaState::failed);
  // The sender hears the microphone's tone ("heard" gives thousandths at 1 kHz and 700 Hz).
  const std::string heard = sender.ask("hear 1000", "heard").value_or("0 0");
  const int level = std::stoi(heard.substr(0, heard.find(' ')));
  const int other = std::stoi(heard.substr(heard.find(' ') + 1));
  EXPECT_GT(level, 50) << heard;
  EXPECT_GT(level, 4 * other) << heard;

  // A talk of the sender's own takes the device over: the receiver's talk ends.
  ASSERT_TRUE(sender.ask("local-talk " + sessionId, "local talk"));
  EXPECT_TRUE(pump([&] { return lastError() == "talk_preempted_by_sender"; }, 10s)) << lastError();
  EXPECT_FALSE(receiver->service->state().talkEnabled.value());
  (void)pump([] { return false; }, 500ms);
  const std::string after = sender.ask("hear 1000", "heard").value_or("");
  EXPECT_EQ(after.substr(0, after.find(' ')), "0") << "the microphone still sends: " << after;
}

}  // namespace
}  // namespace services::guest_test

int main(int argc, char** argv) {
  testsupport::reportCrashes();
  testsupport::useProcessTempFolder();
  // The sound card comes before the sound library starts.
  testsupport::JackSoundFixture jack;
  std::string error;
  services::guest_test::gJack = &jack;
  if (!jack.start(&error)) services::guest_test::gJackError = new std::string(error);
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
