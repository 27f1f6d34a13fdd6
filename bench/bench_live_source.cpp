// A live media source reading camsim's stream over a P2P session, against reading
// the same bytes from a plain TCP socket on loopback: frames per second and process
// CPU per frame. The stream is recorded once from camsim (320x240 H.264 at 15 fps
// with G.711 sound), then sent as fast as each reader takes it. The last line gives
// the ratio of the two frame rates.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "media/device_frame_head.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/device_server.h"
#include "p2p/p2p_client.h"
#include "simulator.h"

namespace {

using Bytes = std::vector<uint8_t>;

double ProcessCpuSeconds() {
  // RUSAGE_SELF sums all threads, so the sender thread's work is counted along with the reader's
  // in both benchmarks.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Two seconds of camsim's live channel, cut at a record boundary.
Bytes RecordCamsimStream() {
  std::string error;
  auto simulator = camsim::Simulator::start(
      camsim::loadFixture(nlohmann::ordered_json::parse(R"({"devices":[{"id":"CAM1"}]})")), "127.0.0.1:0", {}, &error);
  if (!simulator) {
    std::fprintf(stderr, "camsim: %s\n", error.c_str());
    return {};
  }
  p2p_handle handle = 0;
  p2p_client_create("CAM1", &handle);
  // Stays empty if the connection fails; both benchmarks test for that and skip.
  Bytes stream;
  if (p2p_client_connect(handle, simulator->initString().c_str(), 5000) == P2P_OK) {
    // camsim answers commands only after a login (its reply is not read here).
    const std::string login = p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", ""));
    p2p_client_write(handle, 0, login.data(), static_cast<int>(login.size()));
    for (const char* cgi : {"livestream.cgi?streamid=10&substream=0&", "audiostream.cgi?streamid=7&"}) {
      const std::string message = p2p::wire::encodeCommand(p2p::wire::kRequestCgi, cgi);
      p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size()));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    uint8_t buffer[65536];
    while (std::chrono::steady_clock::now() < until) {
      // The read takes the buffer's capacity in size and leaves the byte count there, so it has to
      // be set again before each read.
      int size = sizeof buffer;
      p2p_client_read(handle, 1, buffer, &size, 50);
      stream.insert(stream.end(), buffer, buffer + size);
    }
  }
  p2p_client_destroy(handle);
  // Keep whole records only.
  size_t end = 0;
  // Blast replays the stream end to end, so a cut-off record at the tail would put the next pass's
  // first head in the middle of a payload. The loop condition makes sure a whole head is there
  // before it is parsed; the break below does the same for the timestamp and payload.
  while (end + media::kFrameHeadSize <= stream.size()) {
    const media::DeviceFrameHead head = media::ParseFrameHead(stream.data() + end);
    const size_t size = media::kFrameHeadSize + (head.hasTimestamp() ? 8 : 0) + head.length;
    if (end + size > stream.size()) break;
    end += size;
  }
  stream.resize(end);
  return stream;
}

const Bytes& Stream() {
  // Recorded on the first call and kept for the whole process, even when empty. Both benchmarks
  // call this before starting their sender, which keeps the two seconds of recording out of the
  // timed part.
  static const Bytes stream = RecordCamsimStream();
  return stream;
}

// Writes the stream again and again through `write` until stopped.
template <typename Write>
void Blast(const std::atomic<bool>& stop, Write write) {
  const Bytes& stream = Stream();
  while (!stop) {
    // The stream must not be empty, or the outer loop would spin until stopped. The position moves
    // by what was really sent: 150000 bytes taken in full go out as 65536, 65536 and 18928. A
    // result of 0 retries the same bytes, a negative one ends the sender.
    for (size_t at = 0; at < stream.size() && !stop;) {
      const size_t n = std::min<size_t>(64 * 1024, stream.size() - at);
      const int sent = write(stream.data() + at, n);
      if (sent > 0) {
        at += static_cast<size_t>(sent);
      } else if (sent < 0) {
        return;
      }
    }
  }
}

void Report(benchmark::State& state, int64_t frames, double cpu, std::chrono::steady_clock::time_point start) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Plain values, already divided here: 10000 frames in 2 s with 0.5 s of CPU give 5000 fps and 50
  // us per frame. RatioReporter finds the counters by these names.
  state.counters["fps"] = frames / seconds;
  state.counters["cpu_us_per_frame"] = frames > 0 ? cpu * 1e6 / frames : 0;
}

void BM_LiveSource(benchmark::State& state) {
  if (Stream().empty()) return state.SkipWithError("no stream recorded from camsim");
  std::shared_ptr<p2p::DeviceSession> session;
  std::string error;
  // The session is stored and loaded atomically because the callback may hand it over from another
  // thread while this one polls for it.
  auto server = p2p::DeviceServer::start(
      "127.0.0.1:0", [&](std::shared_ptr<p2p::DeviceSession> s) { std::atomic_store(&session, s); }, &error);
  server->setDevice("BENCH", {});
  p2p_handle handle = 0;
  p2p_client_create("BENCH", &handle);
  p2p_client_connect(handle, server->initString().c_str(), 5000);
  while (!std::atomic_load(&session)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    // The sender's own reference keeps the session alive for as long as it writes.
    auto s = std::atomic_load(&session);
    Blast(stop, [&](const uint8_t* data, size_t n) {
      uint32_t queued = 0;
      s->checkBuffer(1, &queued, nullptr);
      // Holds the sender back once more than 1 MiB is queued. Returning 0 makes Blast offer the
      // same chunk again, so no bytes are lost and the queue passes the limit by one 64 KiB chunk
      // at most.
      if (queued > (1u << 20)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return 0;
      }
      return s->write(1, data, static_cast<int>(n));
    });
  });
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  app_source_start(source.get());

  app_source_frame frame;
  int64_t frames = 0;
  const double cpu0 = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // One iteration is one frame of either kind; sound is asked for when no picture is ready. The
    // loop polls without sleeping, so waiting for data shows up as CPU time too.
    while (app_source_video_read(source.get(), &frame) <= 0 && app_source_voice_read(source.get(), &frame) <= 0) {
    }
    ++frames;
  }
  // Taken before the teardown, so that stopping and joining do not count.
  Report(state, frames, ProcessCpuSeconds() - cpu0, start);
  stop = true;
  app_source_destroy(source.get());
  p2p_client_destroy(handle);
  sender.join();
}

void BM_PlainSocket(benchmark::State& state) {
  if (Stream().empty()) return state.SkipWithError("no stream recorded from camsim");
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0, so the system picks a free one; getsockname then writes it into the
  // address that connect uses.
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int reader = socket(AF_INET, SOCK_STREAM, 0);
  // Connecting before accept works on one thread because the kernel completes the handshake into
  // the listen backlog.
  connect(reader, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int writer = accept(listener, nullptr, nullptr);
  close(listener);
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    // A blocking send paces this sender without a queue check. MSG_NOSIGNAL turns a closed reader
    // into a -1, which ends Blast, where SIGPIPE would end the process.
    Blast(stop, [&](const uint8_t* data, size_t n) { return static_cast<int>(send(writer, data, n, MSG_NOSIGNAL)); });
  });

  // Frames are cut by their heads: the length field tells where the next one starts.
  Bytes buffer(1 << 20);
  // Unread bytes lie in [at, have). A record is cut once it is wholly in the buffer, so each must
  // fit into its 1 MiB.
  size_t have = 0;
  size_t at = 0;
  int64_t frames = 0;
  const double cpu0 = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (;;) {
      if (have - at >= media::kFrameHeadSize) {
        const media::DeviceFrameHead head = media::ParseFrameHead(buffer.data() + at);
        const size_t size = media::kFrameHeadSize + (head.hasTimestamp() ? 8 : 0) + head.length;
        if (have - at >= size) {
          // Counting back from the record's end skips the head and the optional 8-byte timestamp
          // alike. The copy is part of the measured cost.
          Bytes payload(buffer.begin() + static_cast<long>(at + size - head.length),
                        buffer.begin() + static_cast<long>(at + size));
          benchmark::DoNotOptimize(payload.data());
          at += size;
          break;
        }
      }
      // Reached when no whole record is left: with have 1000 and at 900, the last 100 bytes move
      // to the front and the next recv appends at 100.
      std::memmove(buffer.data(), buffer.data() + at, have - at);
      have -= at;
      at = 0;
      const ssize_t got = recv(reader, buffer.data() + have, buffer.size() - have, 0);
      if (got <= 0) return state.SkipWithError("socket closed");
      have += static_cast<size_t>(got);
    }
    ++frames;
  }
  Report(state, frames, ProcessCpuSeconds() - cpu0, start);
  stop = true;
  // The sender may be blocked in send, where it cannot see the stop flag; shutting the reader down
  // makes that send fail. This must come before the join, and the writer is closed after it
  // because the sender still uses it.
  shutdown(reader, SHUT_RDWR);
  close(reader);
  sender.join();
  close(writer);
}

BENCHMARK(BM_LiveSource)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PlainSocket)->UseRealTime()->MinTime(2.0);

// Keeps the counters of every run for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto fps = run.counters.find("fps");
      const auto cpu = run.counters.find("cpu_us_per_frame");
      // A skipped benchmark has no such counter and leaves no entry; of several runs with one name
      // the last counts.
      if (fps != run.counters.end()) fpsOf[run.benchmark_name()] = fps->second.value;
      if (cpu != run.counters.end()) cpuOf[run.benchmark_name()] = cpu->second.value;
    }
  }
  std::map<std::string, double> fpsOf, cpuOf;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The keys are the full names the library builds from UseRealTime and MinTime(2.0), so a change
  // at the registration must be made here too. A missing name yields 0.
  const double live_fps = reporter.fpsOf["BM_LiveSource/min_time:2.000/real_time"];
  const double socket_fps = reporter.fpsOf["BM_PlainSocket/min_time:2.000/real_time"];
  const double live_cpu = reporter.cpuOf["BM_LiveSource/min_time:2.000/real_time"];
  const double socket_cpu = reporter.cpuOf["BM_PlainSocket/min_time:2.000/real_time"];
  std::printf("live source: %.0f frames/s, %.2f us CPU/frame; plain socket: %.0f frames/s, %.2f us CPU/frame\n",
              live_fps, live_cpu, socket_fps, socket_cpu);
  // Above 1 the live source costs more CPU per frame: 30 us against 10 us prints 3.00. In the fps
  // ratio below, a value under 1 means it is slower.
  std::printf("cpu per frame ratio (live source / plain socket): %.2f\n", socket_cpu > 0 ? live_cpu / socket_cpu : 0);
  std::printf("fps ratio (live source / plain socket): %.3f\n", socket_fps > 0 ? live_fps / socket_fps : 0);
  return 0;
}
