// The render pipe's delivery road at 1080p: a producer (this process) serves
// 1920 × 1080 RGBA pages at 30 frames a second through a scene renderer's pipe feed,
// the render-pipe server and a consumer process that shows them as its texture and
// pulls every frame as a view does (the texture's provider, hold and release, no
// copy of its own). Measured: the CPU time of both processes over the same seconds,
// the frames sent and pulled, against a baseline process that copies the same frames
// with memcpy at the same rate. The shared form (the default) and, for comparison,
// pixel frames through the socket. The last line is the ratio of the shared form.
//
//   bench_render_pipe [seconds]      (default 6)
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ipc/pipe_feed.h"
#include "ipc/render_pipe_consumer.h"
#include "ipc/render_pipe_producer.h"
#include "scene/texture_part.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
// Four bytes a pixel: 1920 × 1080 × 4 = 8,294,400 bytes a frame.
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;
constexpr int kFramesPerSecond = 30;
constexpr int kRotation = 4;  // distinct picture buffers
// 4294967296 does not fit in 32 bits: cut to 32 bits anywhere on the way it would become 0 and no
// longer match in AddPipeConsumer.
constexpr int64_t kScene = int64_t{1} << 32;

// User plus system time of all threads of this process. Child processes are not in it, so each
// process measures and reports its own share.
double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string LoadAverage() {
  // The zeros stay and are printed if the system gives no load figures.
  double load[3] = {0, 0, 0};
  ::getloadavg(load, 3);
  char text[64];
  std::snprintf(text, sizeof text, "%.1f %.1f %.1f", load[0], load[1], load[2]);
  return text;
}

// Byte i of frame f is i * 7 + f * 41, cut to 8 bits. Within a frame the last byte therefore
// follows from the second one, a relation the renderer keeps when it changes a picture and the
// puller tests.
std::vector<std::vector<uint8_t>> MakeFrames() {
  std::vector<std::vector<uint8_t>> frames(kRotation, std::vector<uint8_t>(kFrameBytes));
  for (int f = 0; f < kRotation; ++f) {
    for (size_t i = 0; i < kFrameBytes; ++i) frames[f][i] = static_cast<uint8_t>(i * 7 + f * 41);
  }
  return frames;
}

// Paces `step` at the frame rate for `seconds`, or until `running` turns false.
void AtFrameRate(double seconds, const std::function<void(int frame)>& step,
                 const std::atomic<bool>* running = nullptr) {
  // 33,333,333 ns at 30 frames a second.
  const auto period = std::chrono::nanoseconds(1000000000 / kFramesPerSecond);
  const auto start = Clock::now();
  const int frames = static_cast<int>(seconds * kFramesPerSecond);
  for (int frame = 0; frame < frames && (running == nullptr || *running); ++frame) {
    step(frame);
    // Each deadline counts from the start, not from the previous step, so delays do not add up:
    // after a slow step the sleep returns at once until the schedule is caught up.
    std::this_thread::sleep_until(start + period * (frame + 1));
  }
}

// ---- the baseline: memcpy of the same frames at the same rate ----
int RunBaseline(double seconds) {
  // Both buffers are built and filled before the first CPU reading, so only the paced copying is
  // counted.
  auto frames = MakeFrames();
  std::vector<uint8_t> target(kFrameBytes);
  const double before = CpuSeconds();
  AtFrameRate(seconds, [&](int frame) {
    std::memcpy(target.data(), frames[frame % kRotation].data(), kFrameBytes);
    frames[frame % kRotation][0] ^= target[kFrameBytes - 1];  // nothing is optimised away
  });
  std::printf("cpu %.4f\n", CpuSeconds() - before);
  return 0;
}

// ---- the consumer process ----

// A texture part pulling each marked frame on a thread of its own, as the view's
// texture does: provider, hold (until the next pull) and release.
class PullingTextures : public player::TexturePart {
 public:
  PullingTextures() : puller_([this] { Pull(); }) {}
  // The flag is set under the mutex so that the puller cannot miss it between testing its
  // condition and going to sleep. The join keeps the thread from using members that are being
  // destroyed.
  ~PullingTextures() override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    puller_.join();
  }
  int64_t RegisterRetainedTexture(BufferProvider provider, void* owner, ReleaseCallback release,
                                  RetainCallback retain) override {
    std::lock_guard<std::mutex> guard(mutex_);
    const int64_t id = nextId_++;
    textures_[id] = {std::move(provider), owner, std::move(release), std::move(retain)};
    return id;
  }
  // Keeps one pending mark, not a queue: a second mark before the puller wakes replaces the first,
  // and the two lead to one pull. Frames pulled can thus be fewer than frames marked.
  bool MarkTextureFrameAvailable(int64_t id) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      if (textures_.count(id) == 0) return false;
      marked_ = id;
    }
    wake_.notify_one();
    return true;
  }
  bool UnregisterTexture(int64_t id, std::function<void(bool)> done) override {
    bool known = false;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      known = textures_.erase(id) > 0;
    }
    // Called after the lock is released, so the callback may call this object again without a
    // deadlock.
    if (done) done(known);
    return known;
  }
  uint64_t pulls() const { return pulls_.load(); }
  uint64_t wholePulls() const { return whole_.load(); }

 private:
  struct Texture {
    BufferProvider provider;
    void* owner = nullptr;
    ReleaseCallback release;
    RetainCallback retain;
  };
  void Pull() {
    // Lives across rounds of the loop, so a pulled frame stays held until the next successful pull
    // replaces it, or until the thread ends.
    std::shared_ptr<void> held;
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
      wake_.wait(guard, [&] { return stopping_ || marked_ >= 0; });
      if (stopping_) return;
      // Taking the mark and clearing it happen in one locked step; a mark that arrives during the
      // pull below is kept for the next round.
      const int64_t id = std::exchange(marked_, -1);
      const auto it = textures_.find(id);
      if (it == textures_.end()) continue;
      // A copy, because the map may change once the lock is dropped. The provider then runs
      // unlocked, and marking a new frame does not have to wait for it.
      Texture texture = it->second;
      guard.unlock();
      // Passed by pointer as the wanted size. The provider can write another size back, which is
      // why both are compared again below.
      int32_t width = kWidth;
      int32_t height = kHeight;
      const auto* pixels = static_cast<const uint8_t*>(texture.provider(texture.owner, &width, &height));
      if (pixels != nullptr) {
        // The new hold is taken before the release, so the frame is not given up in between; the
        // assignment drops the previous frame's hold.
        held = texture.retain(texture.owner);
        texture.release(texture.owner);
        pulls_.fetch_add(1);
        // The picture is whole: its first and last bytes are those of one frame.
        if (width == static_cast<int32_t>(kWidth) && height == static_cast<int32_t>(kHeight) &&
            pixels[kFrameBytes - 1] == static_cast<uint8_t>((kFrameBytes - 1) * 7 + pixels[1] - 7)) {
          whole_.fetch_add(1);
        }
      }
      guard.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::map<int64_t, Texture> textures_;
  // Ids start at 1 and only grow, so none equals the -1 that stands for no pending mark in
  // marked_.
  int64_t nextId_ = 1;
  int64_t marked_ = -1;
  bool stopping_ = false;
  std::atomic<uint64_t> pulls_{0};
  std::atomic<uint64_t> whole_{0};
  // Declared last: members are initialised in order of declaration, and the thread uses the mutex,
  // the condition and the map as soon as it starts.
  std::thread puller_;
};

// Follows a small line protocol with the producer: prints "shown" once the texture is up, takes
// its readings at "go", and answers "stop" with the differences. End of input also ends it. On a
// failed connection it leaves without "shown", which the producer sees as an empty line.
int RunConsumer(const std::string& pipe) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Declared before the consumer, which is built on it and so is destroyed first.
  PullingTextures textures;
  ipc::RenderPipeConsumer consumer(textures);
  std::atomic<bool> shown{false};
  const bool connected = consumer.CreateIpcClient(
      nlohmann::json{{"pipName", pipe}, {"fromSceneTextureId", kScene}}.dump(), [&](const std::string& text) {
        if (text.find("VideoTextureOK") != std::string::npos) shown = true;
      });
  if (!connected) return 2;
  while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::printf("shown\n");
  // Stdout is a pipe here and buffered in full. Without the flush the producer would wait for this
  // line while this process waits for "go".
  std::fflush(stdout);
  char line[64];
  double before = 0;
  uint64_t pulls = 0;
  uint64_t whole = 0;
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::strncmp(line, "go", 2) == 0) {
      // Readings at "go" are subtracted at "stop", which leaves connecting and warm-up out of the
      // figures.
      before = CpuSeconds();
      pulls = textures.pulls();
      whole = textures.wholePulls();
    } else if (std::strncmp(line, "stop", 4) == 0) {
      // Measure reads this line back with sscanf; the two formats have to change together.
      std::printf("cpu %.4f pulls %llu whole %llu\n", CpuSeconds() - before,
                  static_cast<unsigned long long>(textures.pulls() - pulls),
                  static_cast<unsigned long long>(textures.wholePulls() - whole));
      std::fflush(stdout);
      break;
    }
  }
  return 0;
}

// ---- the producer ----

class Child {
 public:
  // Starts this same program again with other arguments, its stdin and stdout joined to two pipes
  // that Say and Line use.
  explicit Child(std::vector<std::string> arguments) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The child must not keep the writing end of its own stdin, or it would never see end of input
    // after the parent closes its side.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    static std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    argv.push_back(self.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    in_ = ::fdopen(in[1], "w");
    out_ = ::fdopen(out[0], "r");
  }
  // Closing in_ comes before the wait: it ends the consumer's read loop if no "stop" was sent. The
  // wait then collects the child, so it is gone before the next measurement.
  ~Child() {
    std::fclose(in_);
    std::fclose(out_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  void Say(const char* line) {
    std::fprintf(in_, "%s\n", line);
    std::fflush(in_);
  }
  // The next line beginning with `prefix` (the consumer's library writes lines of its own).
  std::string Line(const std::string& prefix) {
    char line[4096];
    while (std::fgets(line, sizeof line, out_) != nullptr) {
      if (std::strncmp(line, prefix.c_str(), prefix.size()) == 0) return line;
    }
    // Empty means that the output ended without such a line, usually because the child exited; a
    // line that was found is never empty.
    return {};
  }

 private:
  pid_t pid_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

// The renderer side of the pipe: one scene texture whose feed the producer serves.
class OneScene : public ipc::PipeConsumerDirectory {
 public:
  explicit OneScene(bool shared) : shared_(shared) {}
  bool AddPipeConsumer(int64_t texture, std::shared_ptr<ipc::IpcSession> session, bool shared) override {
    if (texture != kScene) return false;
    // Shared buffers need both the session's request and this run's permission. With shared_ false
    // the same consumer is served pixel frames, so the two forms differ in nothing else here.
    feed.AddPipeConsumer(std::move(session), shared && shared_);
    return true;
  }
  void RemovePipeSession(uint64_t id) override { feed.RemoveSession(id); }
  // Declared before feed, which is constructed from it.
  std::atomic<int64_t> textureId{kScene};
  ipc::PipeFeed feed{textureId};

 private:
  bool shared_;
};

// CPU times are in seconds. Pulls and whole are counted by the consumer between "go" and "stop";
// sent and dropped come from the feed's statistics, read just outside that span, so sent and
// pulled can differ slightly even when no frame is lost.
struct Run {
  double producerCpu = 0;
  double consumerCpu = 0;
  unsigned long long pulls = 0;
  unsigned long long whole = 0;
  uint64_t sent = 0;
  uint64_t dropped = 0;
};

Run Measure(bool shared, double seconds, std::vector<std::vector<uint8_t>>& frames) {
  // The process id and the suffix keep the two runs, and benches running side by side, on names of
  // their own.
  const std::string pipe = "preview.renderpipe.bench." + std::to_string(::getpid()) + (shared ? ".s" : ".p");
  OneScene scene(shared);
  ipc::RenderPipeProducer producer(scene);
  if (!producer.CreateIpcServer(pipe, nullptr)) {
    std::fprintf(stderr, "no render pipe server\n");
    std::exit(1);
  }
  // The renderer's passes at the frame rate from the start: the consumer's texture
  // comes with the first frames.
  uint64_t serial = 0;
  std::atomic<bool> rendering{true};
  std::thread renderer([&] {
    // The 3600 seconds are only an upper limit; the loop normally ends when rendering turns false.
    AtFrameRate(
        3600,
        [&](int frame) {
          std::vector<uint8_t>& picture = frames[frame % kRotation];
          const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
          // Asked before the picture is touched: a pass that is not due changes no bytes and uses
          // up no serial.
          if (!scene.feed.FrameDue(now)) return;
          // Each frame its own picture: the second byte tells which, the last follows from it.
          picture[1] = static_cast<uint8_t>(picture[1] + 1);
          // Picture 0 starts with a second byte of 7. Its first delivery makes that 8, and the
          // last byte becomes 249 + 8 - 7 = 250, with 249 being (kFrameBytes - 1) * 7 cut to 8
          // bits.
          picture[kFrameBytes - 1] = static_cast<uint8_t>((kFrameBytes - 1) * 7 + picture[1] - 7);
          scene.feed.Deliver(ipc::PipePicture{picture.data(), kWidth, kHeight, ++serial, nullptr}, now);
        },
        &rendering);
  });
  // Started only after the server exists, so that there is something to connect to. Being declared
  // last, it is also destroyed first: the consumer process has ended before the server and the
  // scene go.
  Child consumer({"--consumer", pipe});
  if (consumer.Line("shown").empty()) {
    std::fprintf(stderr, "the consumer shows nothing\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // warm-up
  const ipc::PipeFeedStats before = scene.feed.stats();
  consumer.Say("go");
  // Covers every thread of this process, the renderer's as well as those that serve the pipe.
  const double cpu = CpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  Run run;
  // Read before "stop" is sent, so waiting for and parsing the answer is not counted.
  run.producerCpu = CpuSeconds() - cpu;
  consumer.Say("stop");
  std::sscanf(consumer.Line("cpu").c_str(), "cpu %lf pulls %llu whole %llu", &run.consumerCpu, &run.pulls, &run.whole);
  const ipc::PipeFeedStats after = scene.feed.stats();
  // The thread refers to local variables of this function, so it has to be stopped and joined
  // before the return.
  rendering = false;
  renderer.join();
  run.sent = (after.sentShared + after.sentPixels) - (before.sentShared + before.sentPixels);
  run.dropped = after.droppedFrames - before.droppedFrames;
  return run;
}

// Runs the copy in a process of its own, so that its CPU time holds nothing of the pipe's.
double Baseline(double seconds) {
  Child baseline({"--baseline", std::to_string(seconds)});
  double cpu = 0;
  std::sscanf(baseline.Line("cpu").c_str(), "cpu %lf", &cpu);
  return cpu;
}

// With 180 frames sent in 6 seconds it prints 30.0/s; 0.3 s of CPU in each process against a
// baseline of 0.4 s gives a ratio of 1.50.
void Report(const char* form, const Run& run, double seconds, double baseline) {
  std::printf("%s: frames sent %.1f/s, pulled %.1f/s (%llu whole of %llu), dropped %llu; CPU producer %.1f %% + "
              "consumer %.1f %% of a core = %.3f s; ratio to memcpy %.2f\n",
              form, run.sent / seconds, run.pulls / seconds, run.whole, run.pulls,
              static_cast<unsigned long long>(run.dropped), 100 * run.producerCpu / seconds,
              100 * run.consumerCpu / seconds, run.producerCpu + run.consumerCpu,
              (run.producerCpu + run.consumerCpu) / baseline);
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes come first, since Child starts this program with these arguments; otherwise
  // "--baseline" would be taken for the number of seconds.
  if (argc >= 3 && std::string(argv[1]) == "--baseline") return RunBaseline(std::atof(argv[2]));
  if (argc >= 3 && std::string(argv[1]) == "--consumer") return RunConsumer(argv[2]);
  const double seconds = argc >= 2 ? std::atof(argv[1]) : 6.0;
  ::signal(SIGPIPE, SIG_IGN);
  std::string folder;
  // Set before the first child is spawned, because children receive this environment and have to
  // see the same folder. The name stays empty when the variable was already set, so only a folder
  // made here is removed at the end.
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    char pattern[] = "/tmp/bench-render-pipe-XXXXXX";
    folder = ::mkdtemp(pattern);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("load average before: %s\n", LoadAverage().c_str());
  auto frames = MakeFrames();
  // Measured alone, before any pipe runs, so the two do not compete for memory and cores.
  const double baseline = Baseline(seconds);
  std::printf("memcpy of %zu-byte frames at %d/s in a process of its own: CPU %.1f %% of a core = %.3f s\n",
              kFrameBytes, kFramesPerSecond, 100 * baseline / seconds, baseline);
  const Run pixels = Measure(false, seconds, frames);
  Report("pixel frames through the socket", pixels, seconds, baseline);
  const Run shared = Measure(true, seconds, frames);
  Report("shared form (memfd buffers, 40-byte descriptors)", shared, seconds, baseline);
  std::printf("load average after: %s\n", LoadAverage().c_str());
  if (!folder.empty()) std::filesystem::remove_all(folder);
  std::printf("render_pipe (producer + consumer) / memcpy ratio: %.2f\n",
              (shared.producerCpu + shared.consumerCpu) / baseline);
  return 0;
}
