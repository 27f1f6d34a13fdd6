#include "jack_sound_fixture.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "ends_with_parent.h"
#include "private_shared_memory.h"

namespace testsupport {

namespace {

constexpr const char* kEnvNames[3] = {"ALSA_CONFIG_PATH", "JACK_DEFAULT_SERVER", "JACK_NO_START_SERVER"};
constexpr size_t kMaxRecorded = JackSoundFixture::kRate * 120;

// A process with a JACK server of its own takes a /dev/shm of its own, before main while
// it has one thread, so that its clients never meet another process's of the same name
// (private_shared_memory.h). Its children (jackd, helpers) share it. Empty when it has one.
const std::string& ownSharedMemoryError() {
  static const std::string error = enterPrivateSharedMemory();
  return error;
}
[[maybe_unused]] const bool kOwnSharedMemoryEntered = (ownSharedMemoryError(), true);

}  // namespace

// The recorder and tone client. The process callback never allocates: the recording
// goes into storage reserved up front.
struct JackSoundFixture::Client {
  jack_client_t* client = nullptr;
  jack_port_t* in = nullptr;
  jack_port_t* out = nullptr;
  std::atomic<double>* toneHz = nullptr;
  double phase = 0;
  mutable std::mutex mutex;
  std::vector<float> samples;

  // jack_deactivate stops the process thread with an asynchronous cancel. One that lands
  // inside this code (a lock's destructor cannot be unwound through) ends the test with
  // std::terminate, so it waits until the callback is back in the library.
  static int Process(jack_nframes_t frames, void* user) {
    int cancelState = 0;
    ::pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    Record(static_cast<Client*>(user), frames);
    ::pthread_setcancelstate(cancelState, nullptr);
    return 0;
  }
  static void Record(Client* self, jack_nframes_t frames) {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(self->in, frames));
    auto* out = static_cast<float*>(jack_port_get_buffer(self->out, frames));
    const double hz = self->toneHz->load();
    for (jack_nframes_t i = 0; i < frames; ++i) {
      out[i] = hz > 0 ? static_cast<float>(0.25 * std::sin(self->phase)) : 0.0f;
      self->phase = std::fmod(self->phase + 2 * M_PI * hz / kRate, 2 * M_PI);
    }
    std::unique_lock<std::mutex> lock(self->mutex, std::try_to_lock);
    if (lock.owns_lock()) {
      const size_t room = kMaxRecorded - self->samples.size();
      self->samples.insert(self->samples.end(), in, in + std::min<size_t>(room, frames));
    }
  }
  ~Client() {
    if (client != nullptr) {
      jack_deactivate(client);
      jack_client_close(client);
    }
  }
};

JackSoundFixture::JackSoundFixture() {
  char pattern[] = "/tmp/corvane-jack-XXXXXX";
  dir_ = mkdtemp(pattern);
  serverName_ = "corvane" + std::to_string(::getpid()) + "_" + dir_.filename().string().substr(12);
  for (int i = 0; i < 3; ++i) {
    if (const char* value = ::getenv(kEnvNames[i])) saved_[i] = value;
  }
}

JackSoundFixture::~JackSoundFixture() {
  client_.reset();
  stopServer();
  for (int i = 0; i < 3; ++i) {
    if (saved_[i]) {
      ::setenv(kEnvNames[i], saved_[i]->c_str(), 1);
    } else {
      ::unsetenv(kEnvNames[i]);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool JackSoundFixture::start(std::string* error) {
  // ALSA's default: a rate and format converter in front of the JACK plug-in, whose
  // ports connect straight to this fixture's client.
  const std::filesystem::path conf = dir_ / "asound.conf";
  std::ofstream(conf) << "pcm.!default { type plug slave.pcm \"corvanejack\" }\n"
                         "pcm.corvanejack { type jack\n"
                         "  playback_ports { 0 corvane_sound:in }\n"
                         "  capture_ports { 0 corvane_sound:out } }\n"
                         "ctl.!default { type hw card 0 }\n";
  ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  ::setenv("JACK_DEFAULT_SERVER", serverName_.c_str(), 1);
  ::setenv("JACK_NO_START_SERVER", "1", 1);

  // Where /dev/shm is the machine's (no namespace of our own), it holds a few JACK
  // servers at a time (the shared registry has eight slots): a server that cannot take
  // one ends at once, and is started again until a slot frees, as suites running side
  // by side end.
  const std::string log = (dir_ / "jackd.log").string();
  auto client = std::make_unique<Client>();
  client->toneHz = &toneHz_;
  client->samples.reserve(kMaxRecorded);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  constexpr int kRefusalsBeforeRestart = 60;  // 3 s of refusals by a running server
  int refused = 0;
  while (client->client == nullptr && std::chrono::steady_clock::now() < deadline) {
    if (server_ <= 0 && !startServer(log)) {
      *error = "jackd could not be started";
      return false;
    }
    jack_status_t status{};
    client->client = jack_client_open("corvane_sound", JackNoStartServer, &status);
    if (client->client != nullptr) break;
    int ended = 0;
    if (::waitpid(server_, &ended, WNOHANG) == server_) {
      server_ = -1;  // no slot: start again
      refused = 0;
    } else if (++refused >= kRefusalsBeforeRestart) {
      // A server that runs but refuses every client (its notifications timed out on a
      // loaded machine) stays that way: it is replaced.
      stopServer();
      refused = 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(server_ > 0 ? 50 : 250));
  }
  if (client->client == nullptr) {
    *error = "the JACK server did not come up (see " + log + ")";
    if (!ownSharedMemoryError().empty()) *error += "; /dev/shm is the machine's: " + ownSharedMemoryError();
    return false;
  }
  client->in = jack_port_register(client->client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  client->out = jack_port_register(client->client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  if (client->in == nullptr || client->out == nullptr ||
      jack_set_process_callback(client->client, &Client::Process, client.get()) != 0 ||
      jack_activate(client->client) != 0) {
    *error = "the recorder client could not register its ports";
    return false;
  }
  client_ = std::move(client);
  return true;
}

void JackSoundFixture::stopServer() {
  if (server_ <= 0) return;
  ::kill(server_, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(server_, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (::waitpid(server_, &status, WNOHANG) == 0) {
    ::kill(server_, SIGKILL);
    ::waitpid(server_, &status, 0);
  }
  server_ = -1;
}

bool JackSoundFixture::startServer(const std::string& log) {
  // A client timeout of 5 s instead of 0.5 s: on a machine busy with suites side by
  // side a client can be late to answer a notification, and the server would drop it.
  std::vector<std::string> args = {"jackd", "--no-realtime", "-t", "5000", "-n", serverName_, "-d", "dummy",
                                   "-r", std::to_string(kRate), "-p", "256"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The server ends with this process even when the process dies without its destructor.
  const pid_t parent = ::getpid();
  server_ = ::fork();
  if (server_ == 0) {
    endWithParent(parent, SIGTERM);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execvp("jackd", argv.data());
    ::_exit(127);
  }
  if (server_ < 0) server_ = -1;
  return server_ > 0;
}

void JackSoundFixture::clearRecording() {
  if (!client_) return;
  std::lock_guard<std::mutex> guard(client_->mutex);
  client_->samples.clear();
}

std::vector<float> JackSoundFixture::recorded() const {
  if (!client_) return {};
  std::lock_guard<std::mutex> guard(client_->mutex);
  return client_->samples;
}

size_t JackSoundFixture::recordedFrames() const {
  if (!client_) return 0;
  std::lock_guard<std::mutex> guard(client_->mutex);
  return client_->samples.size();
}

double ToneFrequency(const std::vector<float>& samples, int rate, float floor) {
  // The median time between rising zero crossings (placed between samples by linear
  // interpolation) inside loud parts: the seams of a time-stretched tone, its start and
  // end add a few odd periods, which the median leaves out.
  constexpr size_t kWindow = 480;
  std::vector<double> periods;
  std::optional<double> last;
  for (size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
    float peak = 0;
    for (size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::fabs(samples[i]));
    if (peak < floor) {
      last.reset();
      continue;
    }
    for (size_t i = std::max<size_t>(start, 1); i < start + kWindow; ++i) {
      if (!(samples[i - 1] < 0 && samples[i] >= 0)) continue;
      const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (last) periods.push_back(at - *last);
      last = at;
    }
  }
  if (periods.empty()) return 0;
  std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
  return rate / periods[periods.size() / 2];
}

double ToneLevel(const std::vector<float>& samples, float floor) {
  double energy = 0;
  size_t counted = 0;
  constexpr size_t kWindow = 480;
  for (size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
    float peak = 0;
    for (size_t i = start; i < start + kWindow; ++i) peak = std::max(peak, std::fabs(samples[i]));
    if (peak < floor) continue;
    for (size_t i = start; i < start + kWindow; ++i) energy += double(samples[i]) * samples[i];
    counted += kWindow;
  }
  return counted == 0 ? 0 : std::sqrt(energy / static_cast<double>(counted));
}

}  // namespace testsupport
