// Glass-to-glass of a page share on loopback: from the frame the page-share capture
// takes off the sender's page scene (1920 × 1080, its frame number painted as a bar
// code) to the frame the receiver's decode branch hands the view (the receiver media
// service's renderer), and the CPU of both ends, each in a process of its own (the
// plugin's publisher in one, the receiver's media service in the other). Against it,
// in the same run and in another process, a plain GStreamer VP8 encode and decode of
// the same frames (appsrc ! vp8enc ! vp8dec ! appsink, the publisher's encoder
// settings), pushed at the moments the capture took them. It prints the medians and 95th percentiles of both, by stage
// where measured, and the ratios as its last line.
//
//   bench_page_share_latency [seconds]      (default 20; run in a network namespace of its own with loopback up)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ends_with_parent.h"
#include "page_share_latency_common.h"


namespace {

using namespace page_share_latency;
using namespace std::chrono_literals;

// One child process of this program, its standard input and its output lines.
class Child {
 public:
  Child(std::vector<std::string> arguments, std::function<void(const std::string&)> onLine) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    static std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{self.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      // Only calls that are safe after fork in a process with threads, up to the exec.
      testsupport::endWithParent(parent);
      if (::dup2(in[0], 0) < 0 || ::dup2(out[1], 1) < 0) ::_exit(127);
      ::close(in[1]);
      ::close(out[0]);
      ::execv(self.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = ::fdopen(in[1], "w");
    out_ = ::fdopen(out[0], "r");
    reader_ = std::thread([this, onLine = std::move(onLine)] {
      std::string line;
      for (int c; (c = std::fgetc(out_)) != EOF;) {
        if (c != '\n') {
          line += static_cast<char>(c);
          continue;
        }
        onLine(line);
        line.clear();
      }
    });
  }
  ~Child() {
    Say("quit");
    std::fclose(in_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reader_.join();
    std::fclose(out_);
  }
  void Say(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fprintf(in_, "%s\n", line.c_str());
    std::fflush(in_);
  }

 private:
  pid_t pid_ = 0;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
  std::mutex mutex_;
  std::thread reader_;
};

// The times each process reported: stage → frame → ns, and its CPU line.
class Samples {
 public:
  // Takes "t", "cpu" and "go" lines; false for any other.
  bool take(const std::string& line) {
    char stage[32];
    unsigned frame = 0;
    long long ns = 0;
    double cpu = 0;
    double wall = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::sscanf(line.c_str(), "t %31s %u %lld", stage, &frame, &ns) == 3) {
      stages_[stage].emplace(frame, ns);  // the first time a frame is seen counts
    } else if (std::sscanf(line.c_str(), "cpu %lf %lf", &cpu, &wall) == 2) {
      cpu_ = cpu, wall_ = wall, hasCpu_ = true;
    } else if (line.rfind("threads", 0) == 0) {
      std::istringstream words(line.substr(7));
      for (std::string word; words >> word;) {
        const size_t equals = word.rfind('=');
        if (equals != std::string::npos)
          threads_.emplace_back(word.substr(0, equals), std::atof(word.c_str() + equals + 1));
      }
      std::sort(threads_.begin(), threads_.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    } else if (std::sscanf(line.c_str(), "convert %lf", &cpu) == 1) {
      conversionMs_ = cpu;
    } else if (std::sscanf(line.c_str(), "go %lld", &ns) == 1) {
      go_ = ns;
    } else {
      return false;
    }
    changed_.notify_all();
    return true;
  }
  bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, done);
  }
  size_t count(const std::string& stage) const { return stages_.count(stage) ? stages_.at(stage).size() : 0; }
  std::map<uint32_t, int64_t> stage(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return stages_[name];
  }
  // What waitFor's predicates may read (under the lock).
  bool hasCpu() const { return hasCpu_; }
  int64_t go() const { return go_; }
  double conversionMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return conversionMs_;
  }
  double cpuShare() {
    std::lock_guard<std::mutex> lock(mutex_);
    return wall_ > 0 ? cpu_ / wall_ : 0;
  }
  double cpuSeconds() {
    std::lock_guard<std::mutex> lock(mutex_);
    return cpu_;
  }
  // The busiest threads as "name 12.3 %" (shares of a core), the rest together.
  std::string busiestThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (wall_ <= 0) return {};
    std::string text;
    double rest = 0;
    char part[96];
    for (size_t i = 0; i < threads_.size(); ++i) {
      if (i >= 6) {
        rest += threads_[i].second;
        continue;
      }
      std::snprintf(part, sizeof part, "%s%s %.1f %%", text.empty() ? "" : ", ", threads_[i].first.c_str(),
                    100 * threads_[i].second / wall_);
      text += part;
    }
    if (rest > 0) {
      std::snprintf(part, sizeof part, ", others %.1f %%", 100 * rest / wall_);
      text += part;
    }
    return text;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::map<uint32_t, int64_t>> stages_;
  std::vector<std::pair<std::string, double>> threads_;
  double cpu_ = 0;
  double wall_ = 0;
  bool hasCpu_ = false;
  double conversionMs_ = 0;
  int64_t go_ = 0;
};

struct Spread {
  size_t count = 0;
  double median = 0;  // ms
  double p95 = 0;     // ms
};

// The times from `from` to `to` of the frames that `from` saw within [begin, end].
Spread Between(const std::map<uint32_t, int64_t>& from, const std::map<uint32_t, int64_t>& to, int64_t begin,
               int64_t end) {
  std::vector<double> ms;
  for (const auto& [frame, start] : from) {
    if (start < begin || start > end) continue;
    const auto it = to.find(frame);
    if (it != to.end()) ms.push_back(static_cast<double>(it->second - start) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return {};
  const auto rank = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))];
  };
  return {ms.size(), rank(0.5), rank(0.95)};
}

void PrintSpread(const char* what, const Spread& s) {
  std::printf("  %-44s median %7.1f ms  p95 %7.1f ms  (%zu frames)\n", what, s.median, s.p95, s.count);
}

struct Baseline {
  Spread encode, decode, total;
  double cpu = 0;  // share of a core
  double cpuSeconds = 0;
  size_t frames = 0;  // measured
  std::string threads;
};

Baseline MeasureBaseline(const std::vector<ScheduledFrame>& schedule) {
  Samples samples;
  {
    Child child({"--baseline"}, [&](const std::string& line) {
      if (!samples.take(line)) std::fprintf(stderr, "baseline: %s\n", line.c_str());
    });
    for (const ScheduledFrame& f : schedule) {
      child.Say("f " + std::to_string(f.frame) + " " + std::to_string(f.offsetNs) + " " + (f.measured ? "1" : "0"));
    }
    child.Say("run");
    const auto limit = std::chrono::seconds(schedule.back().offsetNs / 1000000000 + 60);
    if (!samples.waitFor([&] { return samples.hasCpu(); }, limit)) {
      std::fprintf(stderr, "the baseline did not finish\n");
      std::exit(1);
    }
  }
  const auto push = samples.stage("push");
  const auto encoded = samples.stage("encoded");
  const auto decoded = samples.stage("decoded");
  const int64_t begin = samples.go();
  const int64_t end = INT64_MAX;
  Baseline base{Between(push, encoded, begin, end),
                Between(encoded, decoded, begin, end),
                Between(push, decoded, begin, end),
                samples.cpuShare(),
                samples.cpuSeconds(),
                0};
  for (const ScheduledFrame& f : schedule) base.frames += f.measured ? 1 : 0;
  base.threads = samples.busiestThreads();
  return base;
}

struct Share {
  Spread capture, toSource, encode, payload, network, decode, toSink, handOff, total;
  size_t captured = 0;
  double senderCpu = 0;  // share of a core
  double receiverCpu = 0;
  double cpuSeconds = 0;  // both
  std::string senderThreads;
  std::string receiverThreads;
  double conversionMs = 0;  // the renderer's I420 to RGB of one picture
  // The frames the capture took from two seconds before the measured ones to their end.
  std::vector<ScheduledFrame> schedule;
};

// Where the receiver's lines go: the sender's child while it runs. A line that comes
// before the sender is set waits for it; one after it ended is dropped.
class SenderSlot {
 public:
  void set(Child* sender) {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = sender_ != nullptr && sender == nullptr;
    sender_ = sender;
    changed_.notify_all();
  }
  void forward(const std::string& line) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return sender_ != nullptr || ended_; });
    if (sender_ != nullptr) sender_->Say(line);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Child* sender_ = nullptr;
  bool ended_ = false;
};

Share MeasureShare(double seconds) {
  Samples sent;
  Samples received;
  // The receiver's messages go to the sender once it runs, and nowhere once it ends.
  SenderSlot slot;
  Child receiver({"--receiver"}, [&](const std::string& line) {
    if (line.rfind("sig ", 0) == 0) {
      slot.forward(line);
    } else if (!received.take(line)) {
      std::fprintf(stderr, "receiver: %s\n", line.c_str());
    }
  });
  Child senderChild({"--sender"}, [&](const std::string& line) {
    if (line.rfind("sig ", 0) == 0) {
      receiver.Say(line);
    } else if (!sent.take(line)) {
      std::fprintf(stderr, "sender: %s\n", line.c_str());
    }
  });
  slot.set(&senderChild);
  const struct Clear {
    SenderSlot& slot;
    ~Clear() { slot.set(nullptr); }
  } clear{slot};
  if (!received.waitFor([&] { return received.count("view") >= 30; }, 90s)) {
    std::fprintf(stderr, "the receiver shows no pictures\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(2s);  // warm-up: the rate settles
  senderChild.Say("go");
  receiver.Say("go");
  const int64_t begin = NowNs();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const int64_t end = NowNs();
  senderChild.Say("stop");
  receiver.Say("stop");
  // The last frames' way through.
  if (!sent.waitFor([&] { return sent.hasCpu(); }, 10s) || !received.waitFor([&] { return received.hasCpu(); }, 10s)) {
    std::fprintf(stderr, "no CPU time from an end\n");
    std::exit(1);
  }
  std::this_thread::sleep_for(500ms);
  const auto submit = sent.stage("submit");
  const auto i420 = sent.stage("i420");
  const auto pushed = sent.stage("pushed");
  const auto encoded = sent.stage("encoded");
  const auto payloaded = sent.stage("payloaded");
  const auto depayloaded = received.stage("depayloaded");
  const auto vp8dec = received.stage("vp8dec");
  const auto decoded = received.stage("decoded");
  const auto view = received.stage("view");
  Share share;
  share.capture = Between(submit, i420, begin, end);
  share.toSource = Between(i420, pushed, begin, end);
  share.encode = Between(pushed, encoded, begin, end);
  share.payload = Between(encoded, payloaded, begin, end);
  share.network = Between(payloaded, depayloaded, begin, end);
  share.decode = Between(depayloaded, vp8dec, begin, end);
  share.toSink = Between(vp8dec, decoded, begin, end);
  share.handOff = Between(decoded, view, begin, end);
  share.total = Between(submit, view, begin, end);
  for (const auto& [frame, ns] : submit) share.captured += ns >= begin && ns <= end ? 1 : 0;
  share.senderCpu = sent.cpuShare();
  share.receiverCpu = received.cpuShare();
  share.cpuSeconds = sent.cpuSeconds() + received.cpuSeconds();
  share.senderThreads = sent.busiestThreads();
  share.receiverThreads = received.busiestThreads();
  share.conversionMs = received.conversionMs();
  int64_t first = -1;
  for (const auto& [frame, ns] : submit) {
    if (ns < begin - 2000000000 || ns > end) continue;
    if (first < 0) first = ns;
    share.schedule.push_back({frame, ns - first, ns >= begin});
  }
  std::sort(share.schedule.begin(), share.schedule.end(),
            [](const ScheduledFrame& a, const ScheduledFrame& b) { return a.offsetNs < b.offsetNs; });
  return share;
}

// The baseline's schedule on its standard input: "f <frame> <offset ns> <measured>"
// lines, then "run".
std::vector<ScheduledFrame> ReadSchedule() {
  std::vector<ScheduledFrame> schedule;
  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr && std::strncmp(line, "run", 3) != 0) {
    unsigned frame = 0;
    long long offset = 0;
    int measured = 0;
    if (std::sscanf(line, "f %u %lld %d", &frame, &offset, &measured) == 3) {
      schedule.push_back({frame, offset, measured != 0});
    }
  }
  return schedule;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string role = argc >= 2 ? argv[1] : "";
  if (role == "--sender") return RunSender();
  if (role == "--receiver") return RunReceiver(argc, argv);
  if (role == "--baseline") return RunBaseline(ReadSchedule());
  const double seconds = argc >= 2 ? std::max(2.0, std::atof(argv[1])) : 20.0;
  ::signal(SIGPIPE, SIG_IGN);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("page share of %dx%d at %d/s, VP8 %d kbit/s, %.0f s measured after a warm-up\n", kWidth, kHeight,
              kFramesPerSecond, kBitrate / 1000, seconds);

  const Share share = MeasureShare(seconds);
  std::printf("page share: the publisher (sender process) to the receiver media service (receiver process)\n");
  PrintSpread("capture (page taken to I420 out)", share.capture);
  PrintSpread("to the video source (I420 out to pushed)", share.toSource);
  PrintSpread("encode (pushed to vp8enc out)", share.encode);
  PrintSpread("RTP packets (vp8enc out to rtpvp8pay out)", share.payload);
  PrintSpread("network (first packet to whole frame out)", share.network);
  PrintSpread("decode (rtpvp8depay out to vp8dec out)", share.decode);
  PrintSpread("to the decode branch's sink (vp8dec out)", share.toSink);
  PrintSpread("hand-off (the sink to the view's picture)", share.handOff);
  std::printf("    of it the renderer's I420 to RGB of one picture, timed apart: %.1f ms\n", share.conversionMs);
  PrintSpread("glass-to-glass (page taken to the view)", share.total);
  std::printf("  frames taken by the capture %zu (%.1f/s), shown %zu\n", share.captured, share.captured / seconds,
              share.total.count);
  const double shareCpuPerFrame = share.captured > 0 ? 1000 * share.cpuSeconds / share.captured : 0;
  std::printf("  CPU sender %.1f %% + receiver %.1f %% = %.1f %% of a core, %.1f ms a frame\n", 100 * share.senderCpu,
              100 * share.receiverCpu, 100 * (share.senderCpu + share.receiverCpu), shareCpuPerFrame);
  std::printf("    sender threads: %s\n    receiver threads: %s\n", share.senderThreads.c_str(),
              share.receiverThreads.c_str());
  if (share.schedule.empty()) return 1;

  const Baseline base = MeasureBaseline(share.schedule);
  std::printf(
      "baseline: the same frames at the same moments, appsrc ! vp8enc ! vp8dec ! appsink, a process of its own\n");
  PrintSpread("encode (push to vp8enc out)", base.encode);
  PrintSpread("decode (vp8enc out to appsink)", base.decode);
  PrintSpread("push to appsink", base.total);
  const double baseCpuPerFrame = base.frames > 0 ? 1000 * base.cpuSeconds / base.frames : 0;
  std::printf("  CPU %.1f %% of a core, %.1f ms a frame\n    threads: %s\n", 100 * base.cpu, baseCpuPerFrame,
              base.threads.c_str());

  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf("ratios page share / baseline: median %.2f, p95 %.2f, CPU %.2f\n",
              ratio(share.total.median, base.total.median), ratio(share.total.p95, base.total.p95),
              ratio(shareCpuPerFrame, baseCpuPerFrame));
  return 0;
}
