/*
 * Merges the packets of several media files into one sequence of records, going on each time with
 * the file that is furthest behind. The first Read opens the inputs if Create has not, fixes the
 * deal count and starts the cache; after that each call loops until a packet yields a record or
 * the source ends. Packets that belong to a track or to the chosen sound also go to the cache in
 * their original form. Finish completes the cache once all bytes have come, while Fail drops it
 * and interrupts the inputs.
 */
#include "p2p/demux_unit.h"

#include <algorithm>
#include <cctype>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/aac_coder.h"
#include "media/media_log.h"
#include "p2p/demux_input.h"
#include "p2p/mp4_cache_writer.h"

namespace media {

namespace demux_unit {

constexpr uint8_t kFirstTrackTag = 131;

// JPEG has one type for both cases, since each of its frames decodes on its own.
uint8_t VideoFrameType(AVCodecID codec, bool key) {
  switch (codec) {
    case AV_CODEC_ID_HEVC:
      return key ? kFrameH265Key : kFrameH265;
    case AV_CODEC_ID_MJPEG:
      return kFrameJpeg;
    default:
      return key ? kFrameH264Key : kFrameH264;
  }
}

// Checks the 12 sync bits and that the two layer bits are zero; the mask ignores the version and
// protection bits. 0xFF 0xF1 and 0xFF 0xF9 pass, but the MP3 start 0xFF 0xFB does not, as 0xFB &
// 0xF6 is 0xF2. Seven bytes is the shortest ADTS head.
bool IsAdts(const uint8_t* data, int size) { return size >= 7 && data[0] == 0xFF && (data[1] & 0xF6) == 0xF0; }

}  // namespace demux_unit

bool LooksLikeAddress(const std::string& input) {
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  const size_t colon = input.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(input[0]))) return false;
  // A slash before the colon makes the input a path: "dir/a:b" is local, while "a:b" counts as an
  // address.
  return std::all_of(input.begin(), input.begin() + static_cast<long>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

std::unique_ptr<DemuxUnit> DemuxUnit::Create(const std::vector<std::string>& inputs, const std::string& cache_path,
                                             const HttpsFetchOptions& fetch) {
  if (inputs.empty() || inputs.size() > static_cast<size_t>(kMaxDemuxInputs)) {
    SOURCE_LOG(error, "demux source takes 1 to %d files, not %zu", kMaxDemuxInputs, inputs.size());
    return nullptr;
  }
  std::unique_ptr<DemuxUnit> unit(new DemuxUnit(cache_path));
  // A single address clears this, and then the local files in the list also wait for the first
  // Read.
  bool all_local = true;
  for (const std::string& input : inputs) {
    std::string error;
    std::unique_ptr<MediaBytes> bytes;
    std::string display = input;
    if (LooksLikeAddress(input)) {
      display = AddressForLog(input);
      bytes = FetchedMediaBytes::Create(input, fetch, &error);
      all_local = false;
    } else {
      bytes = OpenLocalMediaBytes(input, &error);
    }
    if (!bytes) {
      SOURCE_LOG(error, "open file:%s error:%s", display.c_str(), error.c_str());
      return nullptr;
    }
    // The input keeps a pointer to interrupted_, so setting that flag also stops FFmpeg calls in
    // progress.
    unit->inputs_.push_back(std::make_unique<DemuxInput>(display, std::move(bytes), &unit->interrupted_));
  }
  // Local files are read now, so that a file that is no media makes no source and
  // the track count is known at once.
  if (all_local && !unit->OpenInputs()) return nullptr;
  return unit;
}

DemuxUnit::DemuxUnit(std::string cache_path)
    : cachePath_(std::move(cache_path)), packet_(av_packet_alloc()), filtered_(av_packet_alloc()) {}

DemuxUnit::~DemuxUnit() {
  cache_.reset();  // an unfinished cache removes its file
  // Cleared by hand because interrupted_ is declared after inputs_ and would be destroyed first,
  // while the inputs still point to it.
  inputs_.clear();
  av_packet_free(&packet_);
  av_packet_free(&filtered_);
}

std::unique_ptr<RecordStore> DemuxUnit::MakeStore(std::string* error) { return RecordStore::Spooled(error); }

void DemuxUnit::Interrupt() {
  // Local files simply read on after a stop; a transfer cut off cannot.
  const bool remote = std::any_of(inputs_.begin(), inputs_.end(), [](const auto& i) { return i->bytes().Remote(); });
  if (!remote && !aborted()) return;
  // The flag goes up before the transfers are cut, so a read woken by the cut finds it set.
  interrupted_ = true;
  for (const auto& input : inputs_) input->bytes().Interrupt();
}

bool DemuxUnit::OpenInputs() {
  for (const auto& input : inputs_) {
    std::string error;
    if (!input->Open(&error)) {
      SOURCE_LOG(error, "open file:%s error:%s", input->display().c_str(), error.c_str());
      return false;
    }
  }
  MapTracks();
  // Set last, so that a VideoTrackCount call that sees the inputs as open also sees the count
  // MapTracks stored.
  opened_ = true;
  return true;
}

// Numbers tracks in input order: two videos in the first file and one in the second become tracks
// 0, 1 and 2. Sound comes from the first input that has any.
void DemuxUnit::MapTracks() {
  tracks_.clear();
  for (size_t i = 0; i < inputs_.size(); ++i) {
    for (const DemuxVideoStream& stream : inputs_[i]->videoStreams()) {
      if (static_cast<int>(tracks_.size()) >= kMaxTracks) {
        SOURCE_LOG(warn, "demux %s: video stream %d left out, %d tracks at most", inputs_[i]->display().c_str(),
                   stream.index, kMaxTracks);
        continue;
      }
      tracks_.push_back(TrackBase{i, stream.index, static_cast<int>(tracks_.size())});
    }
    if (audioInput_ < 0 && inputs_[i]->audioStream() >= 0) audioInput_ = static_cast<int>(i);
  }
  videoTracks_ = static_cast<int>(tracks_.size());
  // Sized for the maximum and not for tracks_, because one dealt stream fills more tracks than it
  // has entries there.
  frameNumbers_.assign(kMaxTracks, 0);
}

int DemuxUnit::VideoTrackCount() const {
  // Addresses not read yet: one track per file.
  return opened_ ? videoTracks_.load() : static_cast<int>(std::min<size_t>(inputs_.size(), kMaxTracks));
}

// The clamp keeps a dealt track number inside frameNumbers_. Read copies the value once when it
// starts, so later calls do not change a deal under way.
void DemuxUnit::SetTrackCount(int count) { dealCount_ = std::clamp(count, 1, kMaxTracks); }

uint64_t DemuxUnit::LoadedBytes() const {
  uint64_t loaded = 0;
  for (const auto& input : inputs_) loaded += input->bytes().Loaded();
  return loaded;
}

// A percentage over the bytes of all inputs together: 30 of 100 and 50 of 300 give 80 * 100 / 400
// = 20. Empty inputs count as done, which also avoids dividing by zero.
int32_t DemuxUnit::Progress() const {
  uint64_t loaded = 0;
  uint64_t total = 0;
  for (const auto& input : inputs_) {
    const std::optional<uint64_t> size = input->bytes().Size();
    if (!size) return 0;  // a length not known before the end
    loaded += std::min(input->bytes().Loaded(), *size);
    total += *size;
  }
  return total > 0 ? static_cast<int32_t>(loaded * 100 / total) : 100;
}

void DemuxUnit::StartCache() {
  if (cachePath_.empty() || tracks_.empty()) return;
  std::vector<CacheStreamSpec> video;
  // A dealt stream gets one cache stream per track, all with the same parameters, so that the
  // track number passed to Write is always an index into this list.
  if (tracks_.size() == 1 && dealtWith_ > 1) {
    const AVStream* stream = inputs_[tracks_[0].input]->stream(tracks_[0].stream);
    video.assign(static_cast<size_t>(dealtWith_), CacheStreamSpec{stream->codecpar, stream->time_base});
  } else {
    for (const TrackBase& track : tracks_) {
      const AVStream* stream = inputs_[track.input]->stream(track.stream);
      video.push_back(CacheStreamSpec{stream->codecpar, stream->time_base});
    }
  }
  CacheStreamSpec audio;
  if (audioInput_ >= 0) {
    const DemuxInput& input = *inputs_[static_cast<size_t>(audioInput_)];
    const AVStream* stream = input.stream(input.audioStream());
    audio = CacheStreamSpec{stream->codecpar, stream->time_base};
  }
  std::string error;
  cache_ = Mp4CacheWriter::Create(cachePath_, video, audio, &error);
  // Playback goes on without a cache, so each later use of cache_ has to test it for null.
  if (!cache_) SOURCE_LOG(error, "demux cache %s not written: %s", cachePath_.c_str(), error.c_str());
}

// One lost file ends the whole source, so the transfers of the other inputs are stopped as well.
SourceUnit::Status DemuxUnit::Fail(const std::string& what) {
  SOURCE_LOG(warn, "demux source broken: %s", what.c_str());
  cache_.reset();  // no complete-looking file is left
  interrupted_ = true;
  for (const auto& input : inputs_) input->bytes().Interrupt();
  return Status::kBroken;
}

SourceUnit::Status DemuxUnit::Finish() {
  // All inputs are checked before the cache is finished, so a transfer cut short never yields a
  // finished cache file.
  for (const auto& input : inputs_) {
    if (!input->bytes().Finish()) return Fail(input->display() + " did not come whole");
  }
  if (cache_ && !cache_->Finish()) SOURCE_LOG(error, "demux cache %s not finished", cachePath_.c_str());
  cache_.reset();
  return Status::kComplete;
}

// Gives -1 for a video stream left out by the track limit; Read then drops its packets.
int DemuxUnit::TrackOf(size_t input, int stream_index) {
  for (const TrackBase& track : tracks_) {
    if (track.input == input && track.stream == stream_index) return track.track;
  }
  return -1;
}

// `made` turns true only at the end, so a frame that cannot be converted yields no record. The
// stream index must be one that TrackOf found, because the lookup result is used without a test
// for the end.
void DemuxUnit::MakeVideoRecord(DemuxInput& input, int stream_index, int track, const AVPacket& packet,
                                UnitRecord& out, bool& made) {
  made = false;
  const auto& streams = input.videoStreams();
  const auto stream = std::find_if(streams.begin(), streams.end(),
                                   [&](const DemuxVideoStream& s) { return s.index == stream_index; });
  int rate = stream->framesPerSecond;
  if (tracks_.size() == 1 && dealtWith_ > 1) {
    // With 4 tracks at 30 frames per second, frames 0 to 3 go to tracks 0 to 3, frame 4 to track 0
    // again, and each track reports 30 / 4 = 7. The counter moves before the conversion, so an
    // unreadable frame still uses up its turn.
    track = static_cast<int>(dealt_++ % static_cast<uint64_t>(dealtWith_));
    rate = rate / dealtWith_;
  }
  if (!input.ToAnnexB(*stream, packet, filtered_)) {
    SOURCE_LOG(warn, "demux %s: a frame of stream %d cannot be read", input.display().c_str(), stream_index);
    return;
  }
  // The cache gets the packet as demuxed, not the Annex B form, because its streams were declared
  // with the file's own codec parameters. A failed write costs the cache but not the frame.
  if (cache_ && !cache_->Write(track, packet)) {
    SOURCE_LOG(error, "demux cache %s: write failed, cache dropped", cachePath_.c_str());
    cache_.reset();
  }
  app_source_frame& frame = out.frame;
  DeviceFrameHead& head = frame.head;
  head = DeviceFrameHead{};
  head.type = demux_unit::VideoFrameType(stream->codec, (packet.flags & AV_PKT_FLAG_KEY) != 0);
  head.streamTag = static_cast<uint8_t>(demux_unit::kFirstTrackTag + track);
  head.channel = static_cast<uint8_t>(track);
  head.timeMode = kTimeModePlayMs;
  head.time = static_cast<uint32_t>(input.lastMs);
  head.frameNumber = frameNumbers_[static_cast<size_t>(track)]++;
  head.rate = static_cast<uint16_t>(std::clamp(rate, 0, 120));
  frame.timeMs = static_cast<uint64_t>(input.lastMs);
  frame.payload.assign(filtered_->data, filtered_->data + filtered_->size);
  av_packet_unref(filtered_);
  made = true;
}

bool DemuxUnit::MakeAudioRecord(DemuxInput& input, const AVPacket& packet, UnitRecord& out) {
  const AVCodecParameters& codec = *input.stream(packet.stream_index)->codecpar;
  // Track -1 stands for the sound stream. As with video, a failed write drops only the cache.
  if (cache_ && !cache_->Write(-1, packet)) {
    SOURCE_LOG(error, "demux cache %s: write failed, cache dropped", cachePath_.c_str());
    cache_.reset();
  }
  app_source_frame& frame = out.frame;
  frame.payload.clear();
  // AAC from MP4 comes as bare frames and needs a head, while AAC from MPEG-TS may already carry
  // one and is passed on as it is.
  if (!demux_unit::IsAdts(packet.data, packet.size)) {
    uint8_t adts[7];
    if (!MakeAdtsHead(codec.sample_rate, std::max(codec.ch_layout.nb_channels, 1), static_cast<size_t>(packet.size),
                      adts))
      return false;
    frame.payload.assign(adts, adts + sizeof adts);
  }
  frame.payload.insert(frame.payload.end(), packet.data, packet.data + packet.size);
  DeviceFrameHead& head = frame.head;
  head = DeviceFrameHead{};
  head.type = kFrameAac;
  head.timeMode = kTimeModePlayMs;
  head.time = static_cast<uint32_t>(input.lastMs);
  // Fits 16 bits because DemuxInput::Open takes no sound stream above 65535 Hz.
  head.rate = static_cast<uint16_t>(codec.sample_rate);
  frame.timeMs = static_cast<uint64_t>(input.lastMs);
  return true;
}

SourceUnit::Status DemuxUnit::Read(UnitRecord& out) {
  if (!opened_) {
    // A stop before the files are open counts as broken only on an abort; otherwise the unit is
    // merely idle.
    if (interrupted_ || cancelled()) return aborted() ? Status::kBroken : Status::kIdle;
    if (!OpenInputs()) return Fail("the files could not be opened");
  }
  if (!started_) {
    // The deal count is taken when reading starts.
    started_ = true;
    dealtWith_ = dealCount_;
    StartCache();
  }
  for (;;) {
    if (cancelled()) return aborted() ? Status::kBroken : Status::kIdle;
    if (interrupted_) return Status::kBroken;  // a stopped download cannot go on
    // The file whose time line is furthest behind goes next.
    DemuxInput* next = nullptr;
    size_t next_index = 0;
    for (size_t i = 0; i < inputs_.size(); ++i) {
      DemuxInput& input = *inputs_[i];
      // With files at 400, 380 and 400 ms the second is read next; on a tie the earlier input
      // wins.
      if (!input.ended && (next == nullptr || input.lastMs < next->lastMs)) {
        next = &input;
        next_index = i;
      }
    }
    if (next == nullptr) return Finish();
    switch (next->Read(packet_)) {
      case DemuxInput::Next::kError:
        return Fail(next->display() + " could not be read");
      case DemuxInput::Next::kEnd:
        next->ended = true;
        continue;
      case DemuxInput::Next::kPacket:
        break;
    }
    // Set before the record is made, which takes its time from here. It also moves for packets
    // that are dropped, or a file with unused streams would hold back the choice of the next
    // input.
    next->lastMs = next->PacketMs(*packet_);
    bool made = false;
    const int stream_index = packet_->stream_index;
    if (stream_index == next->audioStream()) {
      // Sound from any input other than the chosen one is read and dropped.
      made = static_cast<int>(next_index) == audioInput_ && MakeAudioRecord(*next, *packet_, out);
    } else {
      const int track = TrackOf(next_index, stream_index);
      if (track >= 0) MakeVideoRecord(*next, stream_index, track, *packet_, out, made);
    }
    av_packet_unref(packet_);
    if (!made) continue;
    const uint64_t loaded = LoadedBytes();
    out.payloadOffset.reset();
    // Counts the bytes loaded since the previous record, including those of dropped packets: 5000
    // loaded with 4200 reported gives 800. The min keeps the unsigned difference from wrapping
    // below zero.
    out.wireBytes = loaded - std::min(loaded, loadedReported_);
    loadedReported_ = loaded;
    return Status::kRecord;
  }
}

}  // namespace media
