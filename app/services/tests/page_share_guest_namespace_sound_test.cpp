// The receiver's sound against a sender in another network namespace: listening plays
// the tone of the sender's camsim camera on the receiver's output (a JACK dummy server),
// talk reaches the camera, and a talk of the sender's own takes it over. A binary of its own, so that
// only it holds a JACK server.
#include <QCoreApplication>

#include <sstream>

#include "crash_report.h"
#include "jack_sound_fixture.h"
#include "page_share_guest_namespace_fixture.h"
#include "process_temp_folder.h"

namespace services::guest_test {
namespace {

testsupport::JackSoundFixture* gJack = nullptr;
std::string* gJackError = nullptr;

// What the receiver's output plays over the next `span` of the sound server's time. On a
// loaded machine the server runs behind the wall clock, and a span of wall time would
// hold less.
std::vector<int16_t> recordFor(std::chrono::milliseconds span) {
  const size_t frames = size_t(span.count()) * testsupport::JackSoundFixture::kRate / 1000;
  gJack->clearRecording();
  (void)pump([&] { return gJack->recordedFrames() >= frames; }, span + 10s);
  return pcmOf(gJack->recorded());
}
// What the receiver's output played over `span`, after half a second for sound queued
// before.
std::vector<int16_t> played(std::chrono::milliseconds span) {
  (void)pump([] { return false; }, 500ms);
  return recordFor(span);
}
// Waits at most `limit` until the output has gone quiet: four quarter-second recordings
// in a row without `hz`. Listening's stop keeps new sound from the output, but what it
// holds plays on (its 400 ms queue and the sound card's buffer: 600 ms once load has
// filled the queue). camsim's tone sounds for half of every second, so a quiet quarter
// second may be a pause of it with more to come; a second holds some of it while it
// plays. `heard` gets a mark per recording, 'T' with the tone.
bool quietWithin(double hz, std::chrono::milliseconds limit, std::string* heard) {
  int quiet = 0;
  for (auto waited = 0ms; waited < limit && quiet < 4; waited += 250ms) {
    const bool tone = toneLevelOf(recordFor(250ms), hz) >= 0.02;
    quiet = tone ? 0 : quiet + 1;
    *heard += tone ? 'T' : '.';
  }
  return quiet == 4;
}

// Reads "heard LEVEL CAMERA PACKETS" (thousandths, thousandths, a count).
struct Heard {
  int level = 0, camera = 0, packets = -1;
};
Heard heardBy(SenderProcess& sender, int hz) {
  Heard heard;
  std::istringstream(sender.ask("hear " + std::to_string(hz), "heard").value_or("")) >> heard.level >> heard.camera >>
      heard.packets;
  return heard;
}

TEST_F(GuestNamespaceTest, ListeningPlaysTheCamerasToneAndTalkReachesTheCamera) {
  ASSERT_EQ(gJackError, nullptr) << *gJackError;
  gJack->feedTone(0);
  SenderProcess& sender = startSender();
  const double cameraHz = std::stod(sender.take("camera").value_or("0"));
  ASSERT_GT(cameraHz, 0) << "the helper names no camera tone";
  const std::string sessionId = sender.share("share sound Lobby").first;
  ASSERT_TRUE(joinApproved(sender, sessionId));
  ASSERT_TRUE(pump([&] { return !receiver->service->state().deviceTargets.value().empty(); }, 10s));
  const auto cell = receiver->service->state().deviceTargets.value().front();
  EXPECT_EQ(cell.deviceId, "CAM1");
  EXPECT_LT(toneLevelOf(played(1500ms), cameraHz), 0.02) << "sound plays before listening";

  EXPECT_EQ(approvedAudio(sender, receiver->service->setListeningTarget(cell, true)), std::optional<bool>(true));
  EXPECT_GT(toneLevelOf(played(1500ms), cameraHz), 0.1) << "the output does not carry the camera's tone";
  const auto stopped = start(receiver->service->setListeningTarget(cell, false));
  ASSERT_TRUE(pump([&] { return stopped->has_value(); }, 20s));
  EXPECT_FALSE(receiver->service->state().listeningEnabled.value());
  std::string heard;
  EXPECT_TRUE(quietWithin(cameraHz, 4s, &heard)) << "the sound goes on after the stop: " << heard;
  EXPECT_LT(toneLevelOf(recordFor(1500ms), cameraHz), 0.02) << "sound plays after the stop";

  // Talk: the microphone goes to the sender by one renegotiation, answered over the link,
  // and on to the camera as talk packets. Talk plays the camera's sound to the receiver
  // again; none of it may come back in the talk.
  gJack->feedTone(1000);
  EXPECT_EQ(approvedAudio(sender, receiver->service->setTalkTarget(cell, true)), std::optional<bool>(true));
  EXPECT_TRUE(receiver->service->state().talkEnabled.value());
  EXPECT_TRUE(sender.take("renegotiated 1", 5s));
  EXPECT_NE(receiver->media->state.value(), PageShareGuestMediaState::failed);
  const Heard talked = heardBy(sender, 1000);
  EXPECT_GE(talked.packets, 5);
  // Shares of the talk's energy, in thousandths, block by block: on a busy machine the
  // sound loses a few milliseconds now and then (a period of the test's sound server, a
  // resampler's restart on the way), and each loss shifts the tone's phase. After the
  // microphone's processing and two codecs the tone keeps most of it (seen from 0.76 up
  // on a loaded machine); the camera's own tone must be none of it.
  EXPECT_GT(talked.level, 100) << "the camera's talk is not the microphone's tone";
  EXPECT_LT(talked.camera, 20) << "the camera's own sound comes back in the talk";

  // A talk of the sender's own takes the camera over: the receiver's talk ends.
  ASSERT_TRUE(sender.ask("local-talk " + sessionId, "local talk"));
  EXPECT_TRUE(pump([&] { return lastError() == "talk_preempted_by_sender"; }, 10s)) << lastError();
  EXPECT_FALSE(receiver->service->state().talkEnabled.value());
  (void)pump([] { return false; }, 500ms);
  EXPECT_EQ(heardBy(sender, 1000).packets, 0) << "the camera still gets talk";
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
