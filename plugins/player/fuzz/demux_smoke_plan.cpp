// What the media-file smoke test feeds the demuxing unit: small MP4 files made by the
// ffmpeg tool (H.264 streams with AAC sound, index first; MJPEG, index last),
// mutated, and random bytes.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_smoke.h"

extern char** environ;

namespace {

// Runs ffmpeg with the given inputs and options, waits for it and returns the file it wrote. A
// failed start, a signal or a non-zero exit gives empty bytes, which the plan still takes as a
// seed.
FuzzBytes MadeWithFfmpeg(std::vector<std::string> arguments) {
  const std::string out =
      (std::filesystem::temp_directory_path() / ("demux_seed_" + std::to_string(getpid()) + ".mp4")).string();
  arguments.insert(arguments.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
  // ffmpeg takes the output path after the options that apply to it, so it goes last.
  arguments.push_back(out);
  std::vector<char*> argv;
  // The pointers lead into the strings of `arguments`, which must not change from here until the
  // spawn.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {};
  std::ifstream in(out, std::ios::binary);
  FuzzBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(out.c_str());
  return bytes;
}

}  // namespace

FuzzSmokePlan demuxSmokePlan() {
  FuzzSmokePlan plan;
  // Without the -map options ffmpeg would keep one of the two pictures; with them the file has two
  // video tracks and one sound track. -bf 0 turns B-frames off, so decoding order is display
  // order.
  plan.seeds.push_back(MadeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=5:d=1", "-f", "lavfi", "-i",
                                       "testsrc2=s=64x48:r=5:d=1", "-f", "lavfi", "-i", "sine=sample_rate=8000:d=1",
                                       "-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-bf", "0", "-c:a",
                                       "aac", "-movflags", "+faststart"}));
  plan.seeds.push_back(
      MadeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=s=32x32:r=4:d=1", "-c:v", "mjpeg", "-f", "mp4"}));
  plan.inputs = 400;
  plan.randomOneIn = 8;
  plan.maxEdits = 4;
  // A box size or type disturbed.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    // Sets one of the four bytes from `at` to 0 or 0xFF; the check keeps the write inside the
    // input, so an edit in the last three bytes does nothing.
    if (at + 4 <= bytes.size()) bytes[at + rng() % 4] = static_cast<uint8_t>(rng() % 2 ? 0 : 0xFF);
  };
  return plan;
}
