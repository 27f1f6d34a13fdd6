// A sound card for tests: a JACK server on its dummy back end (48 kHz, 256-frame
// periods, paced like real hardware), started by its PID and stopped with the
// object, and ALSA's default device routed to it through a rate converter, so that
// streams of any rate open. A small JACK client records what the default output
// plays and feeds a tone to the default input. A process that links the fixture runs
// with a /dev/shm of its own, entered before main (private_shared_memory.h): the
// servers and clients of suites side by side never meet.
//
//   testsupport::JackSoundFixture jack;      // before the sound library starts
//   ASSERT_TRUE(jack.start(&error));
//   jack.feedTone(440);                      // the microphone hears 440 Hz
//   ... jack.recorded() ...                  // what was played, mono at 48 kHz
#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class JackSoundFixture {
 public:
  static constexpr int kRate = 48000;

  JackSoundFixture();
  ~JackSoundFixture();
  JackSoundFixture(const JackSoundFixture&) = delete;
  JackSoundFixture& operator=(const JackSoundFixture&) = delete;

  // Starts the server and the recorder client (waits up to 5 minutes for one of the
  // registry's server slots where /dev/shm is the machine's); false with *error.
  [[nodiscard]] bool start(std::string* error);
  // From now on the input port plays a sine of `hz` (0: silence).
  void feedTone(double hz) { toneHz_ = hz; }
  // Forgets what was recorded so far.
  void clearRecording();
  // What the default output played since the last clear (mono; channel 0), at kRate.
  std::vector<float> recorded() const;
  // How many frames of it there are: the server's time since the last clear, which
  // falls behind the wall clock on a loaded machine (it runs without real-time priority).
  size_t recordedFrames() const;

  struct Client;

 private:
  // Forks jackd on this fixture's server name, its output appended to `log`.
  bool startServer(const std::string& log);
  // Ends the server (TERM, then KILL after 5 s) and waits for it.
  void stopServer();

  std::filesystem::path dir_;
  std::string serverName_;
  pid_t server_ = -1;
  std::unique_ptr<Client> client_;
  std::atomic<double> toneHz_{0};
  std::optional<std::string> saved_[3];
};

// Frequency of the loud parts of a recording (parts quieter than `floor` are skipped)
// from the median period between its rising zero crossings, and the root mean square
// of those parts.
double ToneFrequency(const std::vector<float>& samples, int rate, float floor = 0.01f);
double ToneLevel(const std::vector<float>& samples, float floor = 0.01f);

}  // namespace testsupport
