// Media sources: a device's live stream, a memory-card recording or a time-line
// download read over a P2P client handle, or a recording file. Each source has its
// own read thread, which buffers the records; readers take them through their own
// cursors (video, audio, and one per track).
//
// A source is shared: app_source_create hands out a shared pointer, and whoever
// reads a source keeps a copy while reading. app_source_destroy stops and closes
// the source at once; reads that come later answer -1 instead of touching freed
// memory. The object itself goes when the last copy is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "media/device_frame_head.h"
#include "p2p/https_fetcher.h"

struct app_source;
using app_source_ptr = std::shared_ptr<app_source>;

enum app_source_type {
  APP_SOURCE_FILE = 0,      // arguments[0]: the path (const char*), count 0
  APP_SOURCE_LIVE = 1,      // arguments[0]: int64_t* client handle, count 1
  APP_SOURCE_CARD = 2,      // arguments: int64_t* handle, int64_t* record size, int32_t* head flag
  APP_SOURCE_LIST = 3,      // arguments: the recordings (const char*: paths or https addresses), count: their number
  APP_SOURCE_TIMELINE = 4,  // arguments[0]: int64_t* handle; name "NVR" for the NVR form
  APP_SOURCE_MEDIA = 6,     // arguments: up to 8 paths or https addresses (const char*), count their number;
                            // name: the cache MP4 to write while reading, or null
};

enum app_source_loading {
  APP_SOURCE_LOADING = 0,
  APP_SOURCE_COMPLETE = 1,
  APP_SOURCE_BROKEN = 2,
  APP_SOURCE_END_MARKER = 3,
};

struct app_source_description {
  int32_t cacheDuration = 0;   // seconds of media buffered
  int32_t cacheProgress = 0;   // percent; NVR time lines: the current device time stamp
  int32_t loadingStatus = APP_SOURCE_LOADING;
  int32_t receivedBytes = 0;   // since the previous call
  uint8_t frameRate = 15;
  std::array<uint64_t, 4> trackTimes{};  // play ms of the last frame delivered per track
};

// Null when the typed unit cannot be made (unknown or unsupported type, missing
// arguments, unreadable file, unknown client handle).
app_source_ptr app_source_create(int type, void** arguments, int count, const char* name);
void app_source_start(app_source* source);
void app_source_stop(app_source* source);
void app_source_abort(app_source* source);
void app_source_destroy(app_source* source);
[[nodiscard]] bool app_source_info(app_source* source, app_source_description* description);

// > 0: a frame (head and payload bytes); 0: none now; < 0: error or destroyed.
int app_source_video_read(app_source* source, app_source_frame* frame);
// Waits about 10 ms for an audio frame.
int app_source_voice_read(app_source* source, app_source_frame* frame);
// > 0: a frame of that track; 0: none yet; -1: the track has ended.
int app_source_video_read_track(app_source* source, app_source_frame* frame, int track);
int app_source_video_read_track0(app_source* source, app_source_frame* frame);
int app_source_video_read_track1(app_source* source, app_source_frame* frame);
int app_source_video_read_track2(app_source* source, app_source_frame* frame);
int app_source_video_read_track3(app_source* source, app_source_frame* frame);
// Media-file sources only: the number of video tracks (at most 8; for addresses not
// read yet, one per address), and the number of tracks the frames of a single video
// stream are dealt to (at least 1; frame i to track i mod count), which also resets
// the per-track times. 0 and no effect for other kinds.
int app_source_video_track_count(app_source* source);
void app_source_set_track_count(app_source* source, int count);
// How media-file sources fetch addresses (extra CA file, plain http, body cap); taken
// by the sources created afterwards.
void app_source_set_fetch_options(const media::HttpsFetchOptions& options);
media::HttpsFetchOptions app_source_fetch_options();

// Time lines: restart the download at the channel and key, 0. Others: move to the
// first key frame at or after the offset and return its second, -1 when none.
int64_t app_source_seek(app_source* source, uint32_t offset_seconds, int channel, int key);
// To the key frame of the stream nearest the second: its second, -1 when none or
// past the end; 0 without moving for time lines.
int64_t app_source_seek_channel(app_source* source, uint32_t seconds, int stream);
// Time lines only (else -1).
int app_source_set_channel(app_source* source, int channel, int key);
int app_source_set_time(app_source* source, int value);
// Time lines only: every record read from now on is also written to `file` (the
// caller's, opened for writing) until app_source_record_stop flushes and closes it.
int app_source_record_start(app_source* source, FILE* file);
void app_source_record_stop(app_source* source);
// Writes the buffered records into `file` in the recording format and closes it;
// negative on failure (the file is closed then too).
int app_source_save_as(app_source* source, FILE* file);
// Live sources only: sends the frame (head, then payload) on the channel; the bytes
// sent, 0 when the channel's queue is too full, negative on failure.
int app_source_write(app_source* source, int channel, const app_source_frame* frame);
// Live sources only: the channel's bytes written but not yet handed to the network in
// *queued; 0, or negative when the source is not live or its session ended.
int app_source_queued_to_send(app_source* source, int channel, uint32_t* queued);
