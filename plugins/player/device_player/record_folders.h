// The per-user cache of recordings and the helpers of the players that read files:
// cache folders and their names, the file-access diagnostics line, the probe of
// standard media files, path normal form and comma lists, sources made from file
// lists and the wait for their tracks.
//
// Cache folders: the cache of device recordings (card, time-line, NVR and local
// records) or of cloud recordings (VideoLayoutManager::recordCacheDir: the folders the
// app names, by default <user dir>/RecordPlayVideos and RecordCloudPlayVideos), then
// the device id ("<id>_<channel>" for a channel of 0 or more), then the day: the first
// 8 characters of the file name, which must be digits (no day folder for an empty
// name). Ids and names come from outside and must be plain names
// (media::IsSafePathComponent); anything else makes no folder and no path, so nothing
// is created or deleted outside the cache.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "p2p/app_source.h"

namespace device_player {

inline constexpr const char* kRecordCacheFolder = "RecordPlayVideos";
inline constexpr const char* kCloudCacheFolder = "RecordCloudPlayVideos";
inline constexpr const char* kCacheFormatAttribute = "cloud_cache_format";
inline constexpr const char* kStandardMultiTrackFormat = "standard_multi_track_v2";

// The folder of a cached file, or none (and a log line) when the id, the channel or
// the name cannot make one.
std::optional<std::filesystem::path> CacheFolderOf(const std::filesystem::path& cache_root,
                                                   const std::string& device_id, const std::string& file_name,
                                                   int32_t channel);

// The cache folder of one device (NVR channel file players), made when missing.
[[nodiscard]] bool checkUsrCacheDirStatic(const std::string& device_id, std::string& folder,
                                          const std::string& file_name, bool cloud, int32_t channel);
// Makes the folder with its parents; false (and "Failed to create directory ...").
[[nodiscard]] bool EnsureFolder(const std::filesystem::path& folder, const char* failure_format);

// "<prefix> path=... stat_ret=... read_ret=... write_ret=..." with the error texts.
void LogFileAccessDiagnostics(const std::string& path, const std::string& prefix);
// Reads the "duration" attribute of a cached file; missing: written with `duration`
// (failures logged with their diagnostics). True when it was present already.
bool EnsureDurationAttribute(const std::string& path, int32_t duration);

[[nodiscard]] bool IsStandardMultiTrackCache(const std::string& path);
[[nodiscard]] bool MarkStandardMultiTrackCache(const std::string& path, int32_t duration_seconds);

struct StandardMediaProbe {
  std::vector<int32_t> videoStreams;  // playable video streams (H.264, H.265, MJPEG), stream order
  uint8_t hasAudio = 0;
  int32_t audioChannels = 0;
  bool hasVideo = false;
};
// Local files only (FFmpeg's protocols limited to "file"). False when the file
// cannot be read or has no video stream.
[[nodiscard]] bool ProbeStandardMedia(const std::string& path, std::vector<int32_t>& streams, uint8_t& has_audio,
                                      int32_t* audio_channels);
// The frame rate FFmpeg estimates for the first playable video stream, rounded and
// at most 120; 15 when there is none.
int32_t ProbeStandardMediaFrameRate(const std::string& path);
// The number of playable video streams, 0..8 (0 when the probe fails).
int32_t GetMediaVideoStreamCount(const std::string& path);

// Kind 1: standard media, one track per file (at most 8); other kinds: recordings
// read in order. None for an empty list or a kind this build cannot read.
app_source_ptr CreateSourceFromFileList(int32_t kind, const std::vector<std::string>& files, const std::string& name);
// Waits until the source's first tracks delivered a frame (at most `wait_ms`).
void WaitForSourceTracks(app_source* source, int32_t tracks, int32_t wait_ms);

// A file of the cache exists (false for an empty path or one that cannot be read).
bool CacheFileExists(const std::string& path);
// Deletes a file of the cache; true when it went.
bool RemoveCacheFile(const std::string& path);
// The temporary name a cache file is written under until it is complete.
std::string CacheWritingPath(const std::string& cache_path);
// Saves the source's records into `path` (through its temporary name) with the
// "duration" attribute; false (logged) when nothing complete was written.
bool SaveSourceToPath(app_source* source, const std::string& path, uint32_t duration);

// Canonical where the parts exist, lexically normal, case kept (Linux file names
// differ by case). Empty for an empty path.
std::string NormalizeFilePath(const std::string& path);
// Pieces between commas, trimmed, empty ones dropped.
std::vector<std::string> SplitCommaList(const std::string& text);

}  // namespace device_player
