// The bytes of card recordings: one short H.264 sequence, encoded once per process,
// carried in record-channel records.
#include <cstdio>
#include <mutex>

#include "sim/common/frame_head.h"
#include "../media/test_pattern.h"
#include "../media/video_encoder.h"
#include "card_store.h"

namespace camsim::card {
namespace {

// Builds the bytes of card recordings on demand from one short video sequence, encoded at first
// use and repeated for as many frames as a file has. Each picture, and each block of sound,
// follows its own record head, which carries the time, frame number and payload length. The size
// calculation counts this same layout without building it, so a change to one must be made to the
// other. Splitting a file into records relies on the lengths in those heads.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kBitrate = 100000;
constexpr uint8_t kTypeH264Key = 0;
constexpr uint8_t kTypeH264 = 1;
constexpr uint8_t kTypeEndMarker = 0xFF;
constexpr uint8_t kTypeAlaw = 7;
// One byte a sample at 8000 samples a second; at 15 pictures a second the division rounds down to
// 533 bytes.
constexpr int kAlawBlockBytes = 8000 / kRecordFps;

struct Sequence {
  std::vector<media::EncodedFrame> frames;  // kRecordFps frames, the first a key frame
};

const Sequence& sequence() {
  static const Sequence* made = [] {
    auto* s = new Sequence;
    std::string error;
    auto encoder = media::VideoEncoder::create(kWidth, kHeight, kRecordFps, kBitrate, &error);
    media::YuvPicture picture = media::makePicture(kWidth, kHeight);
    // One picture may yield no frame or several, so the loop counts frames received and gives up
    // after four times as many pictures.
    for (int i = 0; encoder && static_cast<int>(s->frames.size()) < kRecordFps && i < 4 * kRecordFps; ++i) {
      media::drawTestPattern(picture, i, "CARD", "RECORDING");
      for (auto& frame : encoder->encode(picture)) s->frames.push_back(std::move(frame));
    }
    if (s->frames.empty()) {
      // Without an encoder the records still have their form (and their sizes).
      std::fprintf(stderr, "camsim: card recordings without video: %s\n", error.c_str());
      s->frames.push_back(media::EncodedFrame{{0, 0, 0, 1, 0x65}, true});
    }
    s->frames.resize(std::min<size_t>(s->frames.size(), kRecordFps));
    return s;
  }();
  return *made;
}

// The index must not be negative: the cast would turn it into a huge one and pick an unrelated
// frame.
const media::EncodedFrame& frameAt(int index) {
  const auto& frames = sequence().frames;
  return frames[static_cast<size_t>(index) % frames.size()];
}

}  // namespace

int64_t CardFile::size() const {
  if (sizeOverride) return *sizeOverride;
  int64_t total = 0;
  for (int i = 0; i < frames; ++i) {
    total += int64_t{tracks} * static_cast<int64_t>(sim::kHeadSize + frameAt(i).data.size());
    if (sound) total += static_cast<int64_t>(sim::kHeadSize) + kAlawBlockBytes;
  }
  return total;
}

std::vector<uint8_t> fileBytes(const CardFile& file, int firstFrame, int lastFrame) {
  std::vector<uint8_t> bytes;
  const int64_t start = file.start.value_or(0);
  // lastFrame is inclusive. Comparing before adding 1 keeps INT_MAX from overflowing: of 30
  // frames, 9 gives end 10, and INT_MAX gives 30.
  const int end = lastFrame < file.frames ? lastFrame + 1 : file.frames;
  for (int i = std::max(firstFrame, 0); i < end; ++i) {
    const auto& frame = frameAt(i);
    sim::MediaHead head;
    head.type = frame.key ? kTypeH264Key : kTypeH264;
    head.seconds = static_cast<uint32_t>(start + i / kRecordFps);
    // At 15 pictures a second, frame 20 falls in second 1 at 5 * 1000 / 15 = 333 ms.
    head.milliseconds = static_cast<uint16_t>(i % kRecordFps * 1000 / kRecordFps);
    head.frameNumber = static_cast<uint32_t>(i);
    head.length = static_cast<uint32_t>(frame.data.size());
    head.rate = kRecordFps;
    for (int track = 0; track < file.tracks; ++track) {
      if (file.tracks > 1) {
        head.tag = static_cast<uint8_t>(131 + track);
        head.channel = static_cast<uint8_t>(track);
      }
      const auto encoded = sim::encodeHead(head);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
      bytes.insert(bytes.end(), frame.data.begin(), frame.data.end());
    }
    if (file.sound) {
      // One picture's worth of A-law samples (a quiet square wave).
      sim::MediaHead audio = head;
      audio.type = kTypeAlaw;
      audio.tag = 0;
      audio.channel = 0;
      audio.rate = 0;
      audio.length = kAlawBlockBytes;
      const auto encoded = sim::encodeHead(audio);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
      // The level flips every 8 samples, a 16-sample period, or 500 Hz.
      for (int s = 0; s < kAlawBlockBytes; ++s) bytes.push_back(s / 8 % 2 == 0 ? 0xD4 : 0x54);
    }
  }
  return bytes;
}

std::vector<std::vector<uint8_t>> fileRecords(const CardFile& file, uint8_t channel) {
  const std::vector<uint8_t> bytes = fileBytes(file);
  std::vector<std::vector<uint8_t>> records;
  // Each pass advances by at least a whole head, so a zero length cannot stall the loop.
  for (size_t at = 0; at + sim::kHeadSize <= bytes.size();) {
    const uint32_t length = static_cast<uint32_t>(bytes[at + 16]) | static_cast<uint32_t>(bytes[at + 17]) << 8 |
                            static_cast<uint32_t>(bytes[at + 18]) << 16 | static_cast<uint32_t>(bytes[at + 19]) << 24;
    const size_t end = std::min(bytes.size(), at + sim::kHeadSize + length);
    std::vector<uint8_t> record(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end));
    // Replaces the channel written by fileBytes, so records of several cameras can share one
    // stream.
    record[26] = channel;
    records.push_back(std::move(record));
    at = end;
  }
  return records;
}

std::vector<uint8_t> endMarker() {
  sim::MediaHead head;
  head.type = kTypeEndMarker;
  const auto encoded = sim::encodeHead(head);
  return {encoded.begin(), encoded.end()};
}

}  // namespace camsim::card
