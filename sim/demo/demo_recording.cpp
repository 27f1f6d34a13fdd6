// The demo's own recording: a demo camera's stream, read as the client reads it and
// written by the client's recording writer into a ".kq" file, and the MP4 the
// client's export makes of it. The demo backend runs it once per data folder.
//
//   demo-recording --init INIT --device ID --password PW --seconds N --kq FILE --mp4 FILE
//
// Both files appear whole or not at all (written beside, then renamed). Exit 0 when
// both were made.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "device_player/record_file_writer.h"
#include "media/kq_mp4_export.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"

namespace fs = std::filesystem;

namespace {

// Logs in to one camera over a p2p connection, asks for its video and audio, and feeds the frames
// to a record writer in a scratch folder until the time is up. The finished file is then moved
// beside its target, exported to MP4 from there, and both get their final names. Once the client
// exists, errors set no early return but fall through to the shared cleanup at the end.
constexpr int kMaxSeconds = 120;

// Returns 1 so that main can end with it directly; after the client is created the value is
// dropped and result carries the exit code.
int Fail(const std::string& message) {
  std::fprintf(stderr, "demo-recording: %s\n", message.c_str());
  return 1;
}

bool Send(int64_t handle, const std::string& message) {
  return p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())) ==
         static_cast<int>(message.size());
}

// The options given as "--name value" pairs; false on anything else.
bool ReadOptions(int argc, char** argv, std::map<std::string, std::string>& out) {
  // Steps over name and value together, so a name without a value fails; a repeated name keeps its
  // last value.
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0) return false;
    out[argv[i] + 2] = argv[i + 1];
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  if (!ReadOptions(argc, argv, options)) return Fail("usage: --init --device --password --seconds --kq --mp4");
  // operator[] adds an empty entry for an absent name, so missing and empty options are refused
  // alike.
  for (const char* name : {"init", "device", "password", "seconds", "kq", "mp4"})
    if (options[name].empty()) return Fail(std::string("missing --") + name);
  int seconds = 0;
  try {
    // stoi reads leading digits, so "30s" gives 30; "abc" or an overflowing number throws and
    // becomes 0, which the range check refuses.
    seconds = std::stoi(options["seconds"]);
  } catch (const std::exception&) {
    seconds = 0;
  }
  if (seconds < 1 || seconds > kMaxSeconds) return Fail("--seconds must be 1 to 120");
  const fs::path kq = options["kq"];
  const fs::path mp4 = options["mp4"];
  // Lies in the target's own folder, so the later renames stay on one file system; the process id
  // keeps parallel runs apart.
  const fs::path scratch = kq.parent_path() / (".recording-" + std::to_string(::getpid()));
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  // create_directories also returns false for a folder that already exists, hence the second test.
  if (!fs::create_directories(scratch, ignored) && !fs::is_directory(scratch)) return Fail("cannot make " + scratch.string());

  int64_t handle = 0;
  if (p2p_client_create(options["device"].c_str(), &handle) != P2P_OK) return Fail("no client");
  int result = 1;
  if (p2p_client_connect(handle, options["init"].c_str(), 10000) != P2P_OK) {
    Fail("cannot reach " + options["device"]);
  } else if (!Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestLogin,
                                                    p2p::wire::encodeLogin("admin", options["password"])))) {
    Fail("login not sent");
  } else {
    void* arguments[] = {&handle};
    app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
    if (!source) {
      Fail("no live source");
    } else {
      app_source_start(source.get());
      // Neither send is checked: a stream that never starts shows up below as zero pictures.
      Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=0&"));
      Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "audiostream.cgi?streamid=1&adpcm_ver=1&"));
      device_player::RecordFileWriter writer(scratch);
      writer.enabled = 1;
      // 120 + 60 = 180 seconds, beyond the longest run allowed.
      writer.limitSeconds = kMaxSeconds + 60;  // one file
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      size_t pictures = 0;
      while (std::chrono::steady_clock::now() < until) {
        app_source_frame frame;
        bool read = false;
        while (app_source_video_read(source.get(), &frame) > 0) {
          writer.Write(frame, frame.head.channel, options["device"]);
          ++pictures;
          read = true;
        }
        while (app_source_voice_read(source.get(), &frame) > 0) {
          writer.Write(frame, frame.head.channel, options["device"]);
          read = true;
        }
        // Sleeps only when both queues were empty, so a backlog is drained without pauses.
        if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      const fs::path written = writer.path();
      writer.Reset();
      app_source_destroy(source.get());
      const fs::path kqPart = kq.string() + ".part";
      const fs::path mp4Part = mp4.parent_path() / (".part." + mp4.filename().string());
      // Only video counts: a recording with sound alone is a failure.
      if (pictures == 0 || written.empty() || !fs::exists(written)) {
        Fail("the camera sent no pictures");
      } else if (fs::rename(written, kqPart, ignored); ignored) {
        Fail("cannot move " + written.string());
      } else if (app_source_save_mp4(kqPart.c_str(), mp4Part.c_str(), 255, 0, 0) < 0) {
        Fail("the export failed");
        fs::remove(kqPart, ignored);
      } else {
        fs::rename(mp4Part, mp4, ignored);
        // Runs only after the MP4 has its final name; each rename sets or clears the error, so the
        // next test covers both.
        if (!ignored) fs::rename(kqPart, kq, ignored);
        if (ignored) {
          Fail("cannot name the files");
        } else {
          result = 0;
        }
      }
    }
  }
  p2p_client_destroy(handle);
  fs::remove_all(scratch, ignored);
  return result;
}
