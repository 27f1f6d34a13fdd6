/*
 * Turns the frames of one live stream into record files, and looks into such files to count their
 * video tracks. Write drives it: a channel's key frame opens the file or joins the open one, later
 * frames of that channel are appended, and the length limit closes the file so that the channels
 * start over. `enabled` switches the writing; path_, startTime_ and startedChannels_ describe the
 * open file and are cleared with it.
 */
#include "device_player/record_file_writer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "media/media_log.h"
#include "media/path_component.h"
#include "media/record_file_reader.h"
#include "p2p/record_store.h"

namespace device_player {

namespace {

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// These types serve twice in Write: they let a channel into the file, and the data is flushed to
// the file after each of them.
bool FlushesAfter(uint8_t type) { return type == media::kFrameH264Key || type == media::kFrameH265Key; }

}  // namespace

// For 0 seconds in a UTC zone the suffix "_000.mp4.kq" gives "19700101000000_000.mp4.kq". Open
// takes the first 8 characters as the day folder.
std::string MakeRecordFileName(const std::string& suffix, int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text + suffix;
}

std::string MakeRecordFileName(const std::string& suffix) { return MakeRecordFileName(suffix, SystemSeconds()); }

void CheckBitIndex(int32_t bit_index) {
  // Both ends are checked because shifting a 32-bit value by a negative count or by 32 and more is
  // undefined.
  if (bit_index < 0) throw std::out_of_range("bitIndex must be >= 0");
  if (bit_index >= 32) throw std::out_of_range("bitIndex must be < 32 for uint32_t storage");
}

int CountRecordingVideoStreams(const std::string& path) {
  app_source_file* reader = app_source_file_create(path.c_str());
  if (reader == nullptr) return 4;
  unsigned seen = 0;
  app_source_frame frame;
  // Bit t of `seen` stands for track t, so 0xF means all four were met and reading can end early.
  // Tracks 0 and 2 give binary 101, a count of 2. A readable file without video frames counts as
  // 1.
  for (int i = 0; i < 512 && seen != 0xF; ++i) {
    const int result = app_source_file_read(reader, nullptr, nullptr, &frame);
    if (result < 0) break;
    if (result == 0 || !media::IsVideoType(frame.head.type)) continue;
    const int track = app_source_frame_stream(&frame);
    if (track < 4) seen |= 1u << track;
  }
  app_source_file_destroy(reader);
  int count = 0;
  for (int t = 0; t < 4; ++t) count += (seen >> t) & 1;
  return count > 0 ? count : 1;
}

RecordFileWriter::RecordFileWriter(std::filesystem::path cache_dir, WallSeconds now)
    : cacheDir_(std::move(cache_dir)), now_(now ? std::move(now) : WallSeconds(SystemSeconds)) {}

RecordFileWriter::~RecordFileWriter() { Close(); }

void RecordFileWriter::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// Also turns recording off and restores the default limit, so both must be set again before the
// next recording.
void RecordFileWriter::Reset() {
  enabled = 0;
  limitSeconds = kDefaultLimitSeconds;
  startTime_ = 0;
  path_.clear();
  startedChannels_ = 0;
  Close();
}

void RecordFileWriter::Append(const app_source_frame& frame) {
  // Short writes are not checked: readers skip a cut record by its start code.
  (void)media::WriteRecord(file_, frame.head, frame.timeMs, frame.payload.data(), frame.payload.size());
}

void RecordFileWriter::Open(const std::string& device_id) {
  const int64_t opened = now_();
  const std::string name = MakeRecordFileName("_000.mp4.kq", opened);
  if (!media::IsSafePathComponent(device_id) || cacheDir_.empty()) {
    // Logs failures 1, 101, 201 and so on. The counter is shared with the fopen failure below and
    // goes back to 0 once a file opens.
    if (openFailures_++ % kOpenFailureLogEvery == 0) {
      MEDIA_LOG(error, "PLAY",
                "Failed to create record file %s (device id \"%s\" or user folder unusable), failures:%u", name.c_str(),
                device_id.c_str(), openFailures_);
    }
    return;
  }
  // The day comes from the name itself, so folder and name agree even when midnight passes during
  // the call.
  const std::filesystem::path folder = cacheDir_ / device_id / name.substr(0, 8);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) MEDIA_LOG(error, "PLAY", "Failed to create directory %s", folder.c_str());
  }
  path_ = (folder / name).string();
  file_ = std::fopen(path_.c_str(), "wb+");
  if (file_ == nullptr) {
    if (openFailures_++ % kOpenFailureLogEvery == 0) {
      MEDIA_LOG(error, "PLAY", "Failed to create record file %s, failures:%u", path_.c_str(), openFailures_);
    }
    path_.clear();
    return;
  }
  openFailures_ = 0;
  startTime_ = opened;
  MEDIA_LOG(warn, "PLAY", "Start record file:%s", path_.c_str());
}

void RecordFileWriter::Write(const app_source_frame& frame, unsigned channel, const std::string& device_id) {
  if (frame.head.length == 0 || frame.payload.empty() || channel > 15) return;
  if (enabled.load() <= 0) {
    if (file_ != nullptr) Reset();
    return;
  }
  const uint64_t bit = uint64_t{1} << channel;
  if (startedChannels_ & bit) {
    if (file_ != nullptr && !path_.empty()) {
      Append(frame);
      if (FlushesAfter(frame.head.type)) std::fflush(file_);
    }
    // The frame is written before the limit is checked: opened at 1000 with a limit of 1800, the
    // frame at 2800 is still stored and then the file closes. Clearing startedChannels_ makes each
    // channel wait for its next key frame, as the new file has to be decodable from its start.
    if (startTime_ > 0 && now_() - startTime_ >= limitSeconds.load()) {
      Close();
      path_.clear();
      startedChannels_ = 0;
      startTime_ = 0;
    }
    return;
  }
  if (!FlushesAfter(frame.head.type)) return;  // a channel's file starts with its key frame
  if (file_ == nullptr || path_.empty()) Open(device_id);
  // A file that cannot be made is tried again at the channel's next key frame.
  if (file_ == nullptr) return;
  startedChannels_ |= bit;
  Append(frame);
  std::fflush(file_);
}

}  // namespace device_player
