#include "p2p/app_source.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "media/media_log.h"
#include "p2p/demux_unit.h"
#include "p2p/download_units.h"
#include "p2p/file_unit.h"
#include "p2p/list_unit.h"
#include "p2p/live_unit.h"
#include "p2p/source_core.h"

namespace {

using media::SourceCore;

std::mutex g_fetchOptionsMutex;
media::HttpsFetchOptions g_fetchOptions;

std::unique_ptr<media::SourceUnit> MakeUnit(int type, void** arguments, int count, const char* name) {
  if (arguments == nullptr || arguments[0] == nullptr) return nullptr;
  switch (type) {
    case APP_SOURCE_FILE:
      return media::FileUnit::Create(static_cast<const char*>(arguments[0]));
    case APP_SOURCE_LIVE:
      if (count < 1) return nullptr;
      return media::LiveUnit::Create(*static_cast<const int64_t*>(arguments[0]));
    case APP_SOURCE_CARD:
      if (count < 1 || arguments[1] == nullptr || arguments[2] == nullptr) return nullptr;
      return media::CardUnit::Create(*static_cast<const int64_t*>(arguments[0]),
                                     *static_cast<const int64_t*>(arguments[1]),
                                     *static_cast<const int32_t*>(arguments[2]));
    case APP_SOURCE_LIST: {
      std::vector<std::string> recordings;
      for (int i = 0; i < count; ++i) {
        if (arguments[i] == nullptr) return nullptr;
        recordings.emplace_back(static_cast<const char*>(arguments[i]));
      }
      return media::ListUnit::Create(recordings, app_source_fetch_options());
    }
    case APP_SOURCE_TIMELINE:
      if (count < 1) return nullptr;
      return media::TimelineUnit::Create(*static_cast<const int64_t*>(arguments[0]),
                                         name != nullptr && std::string_view(name) == "NVR");
    case APP_SOURCE_MEDIA: {
      if (count < 1 || count > media::kMaxDemuxInputs) return nullptr;
      std::vector<std::string> inputs;
      for (int i = 0; i < count; ++i) {
        if (arguments[i] == nullptr) return nullptr;
        inputs.emplace_back(static_cast<const char*>(arguments[i]));
      }
      return media::DemuxUnit::Create(inputs, name != nullptr ? name : "", app_source_fetch_options());
    }
    default:
      // 5 is asked for by nobody.
      SOURCE_LOG(warn, "source type %d is not supported", type);
      return nullptr;
  }
}

media::SourceCore* CoreOf(app_source* source) { return source != nullptr ? source->core.get() : nullptr; }

}  // namespace

app_source_ptr app_source_create(int type, void** arguments, int count, const char* name) {
  std::unique_ptr<media::SourceUnit> unit = MakeUnit(type, arguments, count, name);
  if (!unit) return nullptr;
  std::string error;
  std::unique_ptr<media::RecordStore> store = unit->MakeStore(&error);
  if (!store) {
    SOURCE_LOG(error, "create tmpFile error:%s", error.c_str());
    return nullptr;
  }
  auto source = std::make_shared<app_source>();
  source->core = std::make_shared<SourceCore>(type, name != nullptr ? name : "", std::move(unit), std::move(store));
  return source;
}

void app_source_start(app_source* source) {
  if (auto* core = CoreOf(source)) core->Start();
}

void app_source_stop(app_source* source) {
  if (auto* core = CoreOf(source)) core->Stop();
}

void app_source_abort(app_source* source) {
  if (auto* core = CoreOf(source)) core->Abort();
}

void app_source_destroy(app_source* source) {
  if (auto* core = CoreOf(source)) core->Destroy();
}

bool app_source_info(app_source* source, app_source_description* description) {
  auto* core = CoreOf(source);
  return core != nullptr && description != nullptr && core->Info(*description);
}

int app_source_video_read(app_source* source, app_source_frame* frame) {
  auto* core = CoreOf(source);
  return core != nullptr && frame != nullptr ? core->Read(SourceCore::Cursor::kVideo, 0, *frame) : -1;
}

int app_source_voice_read(app_source* source, app_source_frame* frame) {
  auto* core = CoreOf(source);
  return core != nullptr && frame != nullptr ? core->Read(SourceCore::Cursor::kAudio, 0, *frame) : -1;
}

int app_source_video_read_track(app_source* source, app_source_frame* frame, int track) {
  auto* core = CoreOf(source);
  return core != nullptr && frame != nullptr ? core->Read(SourceCore::Cursor::kTrack, track, *frame) : -1;
}

int app_source_video_read_track0(app_source* s, app_source_frame* f) { return app_source_video_read_track(s, f, 0); }
int app_source_video_read_track1(app_source* s, app_source_frame* f) { return app_source_video_read_track(s, f, 1); }
int app_source_video_read_track2(app_source* s, app_source_frame* f) { return app_source_video_read_track(s, f, 2); }
int app_source_video_read_track3(app_source* s, app_source_frame* f) { return app_source_video_read_track(s, f, 3); }

int app_source_video_track_count(app_source* source) {
  auto* core = CoreOf(source);
  return core != nullptr ? core->VideoTrackCount() : 0;
}

void app_source_set_track_count(app_source* source, int count) {
  if (auto* core = CoreOf(source)) core->SetTrackCount(count);
}

void app_source_set_fetch_options(const media::HttpsFetchOptions& options) {
  std::lock_guard<std::mutex> lock(g_fetchOptionsMutex);
  g_fetchOptions = options;
}

media::HttpsFetchOptions app_source_fetch_options() {
  std::lock_guard<std::mutex> lock(g_fetchOptionsMutex);
  return g_fetchOptions;
}

int64_t app_source_seek(app_source* source, uint32_t offset_seconds, int channel, int key) {
  auto* core = CoreOf(source);
  return core != nullptr ? core->Seek(offset_seconds, channel, key) : -1;
}

int64_t app_source_seek_channel(app_source* source, uint32_t seconds, int stream) {
  auto* core = CoreOf(source);
  return core != nullptr ? core->SeekChannel(seconds, stream) : -1;
}

int app_source_set_channel(app_source* source, int channel, int key) {
  auto* core = CoreOf(source);
  return core != nullptr ? core->SetChannel(channel, key) : -1;
}

int app_source_set_time(app_source* source, int value) {
  auto* core = CoreOf(source);
  return core != nullptr ? core->SetTime(value) : -1;
}

int app_source_record_start(app_source* source, FILE* file) {
  auto* core = CoreOf(source);
  return core != nullptr ? core->RecordStart(file) : -1;
}

void app_source_record_stop(app_source* source) {
  if (auto* core = CoreOf(source)) core->RecordStop();
}

int app_source_save_as(app_source* source, FILE* file) {
  auto* core = CoreOf(source);
  if (core == nullptr) {
    if (file != nullptr) std::fclose(file);
    return -1;
  }
  return core->SaveAs(file);
}

int app_source_write(app_source* source, int channel, const app_source_frame* frame) {
  auto* core = CoreOf(source);
  if (core == nullptr || frame == nullptr) return -1;
  return core->Write(channel, *frame);
}

int app_source_queued_to_send(app_source* source, int channel, uint32_t* queued) {
  auto* core = CoreOf(source);
  if (core == nullptr || queued == nullptr) return -1;
  return core->QueuedToSend(channel, queued);
}
