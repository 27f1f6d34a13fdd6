/*
 * Builds and checks the folders of the record cache, marks cached files with attributes, and
 * inspects or opens the files that the players read. Folder requests go through CacheFolderOf,
 * which only computes a path and refuses unsuitable names, and then EnsureFolder, which touches
 * the disk. Saving goes through a temporary name followed by a rename. The functions keep no state
 * of their own between calls; what lasts is in the file system and in the files' attributes.
 */
#include "device_player/record_folders.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include <sys/stat.h>

#include "media/path_component.h"
#include "plugin/file_attributes.h"
#include "plugin/player_log.h"
#include "scene/local_media.h"
#include "scene/video_layout_manager.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace device_player {

namespace record_folders {

// Only length and digits are checked, not the calendar: "99999999" passes and "1234567" does not.
// The lambda takes unsigned char because isdigit is undefined for negative values.
bool IsDayFolder(const std::string& day) {
  return day.size() == 8 && std::all_of(day.begin(), day.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The attached-picture test keeps out cover art, which is often an MJPEG stream and would
// otherwise count as a video track. A size below 1 means that the probe found no usable
// dimensions.
bool PlayableVideo(const AVStream* stream) {
  const AVCodecParameters* codec = stream->codecpar;
  const bool known = codec->codec_id == AV_CODEC_ID_MJPEG || codec->codec_id == AV_CODEC_ID_H264 ||
                     codec->codec_id == AV_CODEC_ID_HEVC;
  return known && codec->width >= 1 && codec->height >= 1 && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

void LogAttributeFailure(const char* operation, const std::string& path, const char* attribute,
                         player::FileAttributeCode code) {
  PLAYER_LOG(warn, "FileAttributes %s failed path=%s attr=%s result=%d(%s)", operation, path.c_str(), attribute,
             static_cast<int>(code), player::FileAttributeCodeName(code));
  LogFileAccessDiagnostics(path, "FileAttributes access diagnostic");
}

// A failure is logged here together with the access diagnostics, so callers only need the result.
bool WriteAttributeLogged(const std::string& path, const char* attribute, const std::string& value) {
  const player::FileAttributeCode code = player::WriteFileAttribute(path, attribute, value);
  if (code == player::FileAttributeCode::ok) return true;
  LogAttributeFailure("SetAttribute", path, attribute, code);
  return false;
}

}  // namespace record_folders

using namespace record_folders;

std::optional<std::filesystem::path> CacheFolderOf(const std::filesystem::path& cache_root,
                                                   const std::string& device_id, const std::string& file_name,
                                                   int32_t channel) {
  // With root "/cache", id "dev", name "12345678_a" and channel 2 the result is
  // /cache/dev_2/12345678. A negative channel adds no suffix, and an empty name ends the path at
  // the id.
  const std::string id = channel >= 0 ? device_id + "_" + std::to_string(channel) : device_id;
  const std::string day = file_name.substr(0, std::min<size_t>(8, file_name.size()));
  const bool plain_name = file_name.empty() || (media::IsSafePathComponent(file_name) && IsDayFolder(day));
  if (!media::IsSafePathComponent(device_id) || !plain_name) {
    PLAYER_LOG(error, "Refused cache folder of id=%s name=%s: not a plain name or day", device_id.c_str(),
               file_name.c_str());
    return std::nullopt;
  }
  // The checks above must come first: joining with an absolute right side would discard
  // cache_root, and ".." would lead out of it.
  std::filesystem::path folder = cache_root / id;
  if (!day.empty()) folder /= day;
  return folder;
}

// failure_format is used as a printf format with the folder as its one argument, so it must hold
// exactly one %s. The directory is tested again after the creation, so true means that it was seen
// to exist.
bool EnsureFolder(const std::filesystem::path& folder, const char* failure_format) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return true;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    PLAYER_LOG(error, failure_format, folder.string().c_str());
    return false;
  }
  return true;
}

// `folder` is assigned only on success; after false it still holds what the caller put there.
bool checkUsrCacheDirStatic(const std::string& device_id, std::string& folder, const std::string& file_name,
                            bool cloud, int32_t channel) {
  const std::string cache_root = player::VideoLayoutManager::GetInstance()->recordCacheDir(cloud);
  if (cache_root.empty() || device_id.empty()) {
    PLAYER_LOG(error, "Failed to check UsrCacheDirStatic, usr_dir=%s,uid=%s", cache_root.c_str(), device_id.c_str());
    return false;
  }
  const auto made = CacheFolderOf(cache_root, device_id, file_name, channel);
  if (!made || !EnsureFolder(*made, "Failed to create directory S %s")) return false;
  folder = made->string();
  return true;
}

void LogFileAccessDiagnostics(const std::string& path, const std::string& prefix) {
  // errno is cleared before each call and copied right after it, because the next call may
  // overwrite it. It has a meaning only after a failure, so a call that succeeded is logged with
  // 0.
  errno = 0;
  struct stat status {};
  const int stat_ret = ::stat(path.c_str(), &status);
  const int stat_errno = stat_ret == 0 ? 0 : errno;
  errno = 0;
  const int read_ret = ::access(path.c_str(), R_OK);
  const int read_errno = read_ret == 0 ? 0 : errno;
  errno = 0;
  const int write_ret = ::access(path.c_str(), W_OK);
  const int write_errno = write_ret == 0 ? 0 : errno;
  PLAYER_LOG(warn,
             "%s path=%s stat_ret=%d stat_errno=%d(%s) read_ret=%d read_errno=%d(%s) write_ret=%d write_errno=%d(%s)",
             prefix.c_str(), path.c_str(), stat_ret, stat_errno, std::strerror(stat_errno), read_ret, read_errno,
             std::strerror(read_errno), write_ret, write_errno, std::strerror(write_errno));
}

// False means that the attribute was not readable before, even when the write that follows
// succeeds. recordDownloadLoop relies on this to report the duration only for files that had none.
bool EnsureDurationAttribute(const std::string& path, int32_t duration) {
  std::string value;
  const player::FileAttributeCode code = player::ReadFileAttribute(path, "duration", value);
  if (code == player::FileAttributeCode::ok) {
    PLAYER_LOG(warn, "GetAttribute 'duration: %s ' ok", value.c_str());
    return true;
  }
  LogAttributeFailure("GetAttribute", path, "duration", code);
  (void)WriteAttributeLogged(path, "duration", std::to_string(duration));
  return false;
}

// Both attributes are needed: a non-empty duration and exactly the current format value. A file
// marked with another format value is not accepted.
bool IsStandardMultiTrackCache(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::exists(path, ec)) return false;
  std::string value;
  if (player::ReadFileAttribute(path, "duration", value) != player::FileAttributeCode::ok || value.empty()) {
    return false;
  }
  return player::ReadFileAttribute(path, kCacheFormatAttribute, value) == player::FileAttributeCode::ok &&
         value == kStandardMultiTrackFormat;
}

bool MarkStandardMultiTrackCache(const std::string& path, int32_t duration_seconds) {
  // Both writes are tried even if the first fails; the results are joined only at the end.
  const bool duration = WriteAttributeLogged(path, "duration", std::to_string(duration_seconds));
  const bool format = WriteAttributeLogged(path, kCacheFormatAttribute, kStandardMultiTrackFormat);
  return duration && format;
}

bool ProbeStandardMedia(const std::string& path, std::vector<int32_t>& streams, uint8_t& has_audio,
                        int32_t* audio_channels) {
  // The outputs are cleared before the file is opened, so a failed open leaves no values of an
  // earlier probe behind.
  streams.clear();
  has_audio = 0;
  if (audio_channels != nullptr) *audio_channels = 0;
  AVFormatContext* input = player::OpenLocalMedia(path, true);
  if (input == nullptr) return false;
  bool has_video = false;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    const AVCodecParameters* codec = stream->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_VIDEO) {
      // Set for video of any codec, before the playable test. A file whose only video is
      // unsupported therefore returns true with `streams` empty, and GetMediaVideoStreamCount
      // makes 0 of it.
      has_video = true;
      const char* name = avcodec_get_name(codec->codec_id);
      if (i >= 16) {
        PLAYER_LOG(warn, "Skip standard media video stream out of source range, file=%s stream=%u codec=%s",
                   path.c_str(), i, name);
      } else if (PlayableVideo(stream)) {
        // The entry is the stream's index in the container, not its rank among the videos: audio
        // at 0 and video at 1 give {1}.
        streams.push_back(static_cast<int32_t>(i));
      } else {
        PLAYER_LOG(warn,
                   "Skip unsupported standard media video stream, file=%s stream=%u codec=%s size=%dx%d "
                   "disposition=0x%x",
                   path.c_str(), i, name, codec->width, codec->height, static_cast<unsigned>(stream->disposition));
      }
    } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
      has_audio = 1;
      // The first audio stream with a known channel count decides; later ones do not change it. If
      // no audio stream gives a count, 1 is used after the loop.
      if (audio_channels != nullptr && *audio_channels < 1) {
        *audio_channels = std::max(0, codec->ch_layout.nb_channels);
      }
    }
  }
  if (has_audio != 0 && audio_channels != nullptr && *audio_channels < 1) *audio_channels = 1;
  avformat_close_input(&input);
  return has_video;
}

int32_t ProbeStandardMediaFrameRate(const std::string& path) {
  AVFormatContext* input = player::OpenLocalMedia(path, true);
  if (input == nullptr) return 15;
  int32_t rate = 15;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || !PlayableVideo(stream)) continue;
    const AVRational guess = av_guess_frame_rate(input, stream, nullptr);
    // A rate of 29.97 becomes 30 and 240 is cut to 120. An unknown rate (0) keeps 15, and 0.4
    // rounds to 0, which the return statement also turns into 15. Testing for a finite value
    // matters because converting infinity or NaN to an integer is undefined.
    const double fps = guess.den != 0 ? av_q2d(guess) : 0.0;
    if (std::isfinite(fps) && fps > 0) rate = static_cast<int32_t>(std::min(120.0, std::round(fps)));
    break;
  }
  avformat_close_input(&input);
  return rate >= 1 ? rate : 15;
}

// Counts only playable streams, so ten of them give 8, and a file with nothing but unsupported
// video gives 0 just like one that cannot be opened.
int32_t GetMediaVideoStreamCount(const std::string& path) {
  std::vector<int32_t> streams;
  uint8_t has_audio = 0;
  if (!ProbeStandardMedia(path, streams, has_audio, nullptr)) return 0;
  return static_cast<int32_t>(std::min<size_t>(streams.size(), 8));
}

app_source_ptr CreateSourceFromFileList(int32_t kind, const std::vector<std::string>& files, const std::string& name) {
  if (files.empty()) return nullptr;
  const size_t count = kind == 1 ? std::min<size_t>(files.size(), 8) : files.size();
  std::vector<void*> arguments;
  // The pointers are borrowed from the strings in `files`, which must stay unchanged until
  // app_source_create returns. Files beyond the eighth are left out for kind 1 only, and `name` is
  // used only there.
  for (size_t i = 0; i < count; ++i) arguments.push_back(const_cast<char*>(files[i].c_str()));
  if (kind == 1) {
    return app_source_create(6, arguments.data(), static_cast<int>(count), name.empty() ? nullptr : name.c_str());
  }
  return app_source_create(3, arguments.data(), static_cast<int>(count), nullptr);
}

void WaitForSourceTracks(app_source* source, int32_t tracks, int32_t wait_ms) {
  const int32_t wanted = std::clamp(tracks, 1, 8);
  // One poll per 20 ms: 1200 ms makes 60 polls, and anything under 40 ms, even 0 or less, makes
  // one.
  const int32_t polls = std::max(1, wait_ms / 20);
  for (int32_t poll = 0; poll < polls; ++poll) {
    app_source_description info;
    if (!app_source_info(source, &info)) return;
    int32_t ready = 0;
    for (int32_t k = 0; k < std::min(wanted, 4); ++k) ready += info.trackTimes[static_cast<size_t>(k)] != 0 ? 1 : 0;
    // A finished source whose first track has a frame also ends the wait, since tracks without a
    // frame by then would only use up the time. Nothing is returned, so the caller cannot tell
    // this from a timeout.
    if (ready >= wanted || (info.loadingStatus == APP_SOURCE_COMPLETE && info.trackTimes[0] != 0)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool CacheFileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

// A file that was not there gives false as well, although remove reports no error for it.
bool RemoveCacheFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::remove(path, ec) && !ec;
}

// The suffix keeps the temporary file in the same folder, hence normally on the same file system,
// which the rename in SaveSourceToPath needs.
std::string CacheWritingPath(const std::string& cache_path) { return cache_path + ".part"; }

// Written under a temporary name and renamed once complete, so that a cached file
// is never a half-written one.
bool SaveSourceToPath(app_source* source, const std::string& path, uint32_t duration) {
  const std::string writing = CacheWritingPath(path);
  FILE* file = std::fopen(writing.c_str(), "wb+");
  PLAYER_LOG(warn, "Open file:%s", path.c_str());
  if (file == nullptr) {
    PLAYER_LOG(error, "Failed to open file:%s", path.c_str());
    return false;
  }
  std::error_code ec;
  if (app_source_save_as(source, file) < 0) {
    PLAYER_LOG(error, "Failed 'app_source_save_as' file:%s", path.c_str());
    std::filesystem::remove(writing, ec);
    return false;
  }
  (void)player::WriteFileAttribute(writing, "duration", std::to_string(duration));
  // The duration is attached before the rename, so a reader that finds the final name does not
  // meet the file ahead of its attribute. An existing file at `path` is replaced in one step.
  std::filesystem::rename(writing, path, ec);
  if (ec) {
    PLAYER_LOG(error, "Failed to open file:%s", path.c_str());
    std::filesystem::remove(writing, ec);
    return false;
  }
  PLAYER_LOG(warn, "SetAttribute 'duration: %d '", static_cast<int>(duration));
  return true;
}

// PlayFileByPath compares results of this function, so two spellings such as "/a/./b" and "/a/b"
// count as the same file. When links cannot be resolved it falls back to the absolute path, and
// then to the path as given.
std::string NormalizeFilePath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  std::filesystem::path normal = std::filesystem::weakly_canonical(path, ec);
  if (ec) {
    normal = std::filesystem::absolute(path, ec);
    if (ec) normal = path;
  }
  return normal.lexically_normal().string();
}

std::vector<std::string> SplitCommaList(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // A piece of nothing but blanks has no first character and is dropped: "a, b,,c " gives "a",
    // "b" and "c", and an empty text gives an empty list. Blanks inside a piece stay.
    const auto first = piece.find_first_not_of(" \t\r\n\f\v");
    if (first != std::string::npos) {
      const auto last = piece.find_last_not_of(" \t\r\n\f\v");
      pieces.push_back(piece.substr(first, last - first + 1));
    }
    if (comma == std::string::npos) return pieces;
    start = comma + 1;
  }
}

}  // namespace device_player
