// What the recording-list reader's smoke test feeds it: lists of two or three
// recordings (device times, our play times, a cut and a damaged one) behind their
// control bytes, mutated with start codes.
#include "fuzz_smoke.h"
#include "media/device_frame_head.h"

namespace {

// Appends one record: head, eight filler bytes if the mode is play time, then the payload. The
// head's length counts the payload alone, not the filler.
void appendRecord(FuzzBytes& out, uint8_t type, uint32_t time, uint8_t mode, size_t payload) {
  media::DeviceFrameHead head;
  head.type = type;
  head.time = time;
  head.timeMode = mode;
  head.rate = 10;
  head.length = static_cast<uint32_t>(payload);
  const auto bytes = media::FrameHeadBytes(head);
  out.insert(out.end(), bytes.begin(), bytes.end());
  if (mode == media::kTimeModePlayMs) out.insert(out.end(), 8, 0x11);
  out.insert(out.end(), payload, type);
}

// Type 0 is the key frame, at every fifth step: 0, 5 and 10 of 12. In mode 0xFF the time rises by
// one every ten steps; otherwise it rises by 100 a step, with the type 7 record 5 later.
FuzzBytes recording(uint8_t mode, uint32_t base, int frames) {
  FuzzBytes out;
  appendRecord(out, 1, base, mode, 5);  // before the first key frame
  for (int i = 0; i < frames; ++i) {
    appendRecord(out, i % 5 == 0 ? 0 : 1, base + static_cast<uint32_t>(mode == 0xFF ? i / 10 : i * 100), mode, 6 + i);
    appendRecord(out, 7, base + static_cast<uint32_t>(mode == 0xFF ? i / 10 : i * 100 + 5), mode, 40);
  }
  return out;
}

// Packs recordings in the layout the fuzz target reads: three give a first byte of 2, which it
// reads as 1 + 2 % 4 = 3. Needs one to four recordings, with those before the last under 65536
// bytes to fit the low-byte-first length.
FuzzBytes list(uint8_t control, const std::vector<FuzzBytes>& recordings) {
  FuzzBytes out{static_cast<uint8_t>(recordings.size() - 1), control};
  for (size_t i = 0; i + 1 < recordings.size(); ++i) {
    out.push_back(static_cast<uint8_t>(recordings[i].size()));
    out.push_back(static_cast<uint8_t>(recordings[i].size() >> 8));
  }
  for (const auto& r : recordings) out.insert(out.end(), r.begin(), r.end());
  return out;
}

}  // namespace

FuzzSmokePlan recordingListSmokePlan() {
  FuzzSmokePlan plan;
  const FuzzBytes device = recording(0xFF, 1700000000, 12);
  const FuzzBytes ours = recording(0xFD, 3000, 8);
  FuzzBytes cut = ours;
  // The last record has a 40-byte payload, so the cut leaves 33 of the bytes its head announces.
  cut.resize(cut.size() - 7);
  FuzzBytes damaged = device;
  damaged.insert(damaged.begin() + 70, {0x55, 0xAA, 0x15, 0xA8, 0xFF});
  // Control 0x02 makes the second recording fail, so the third is not opened; 0x20 makes the
  // second impossible to open. The empty recording in the last list is no failure, and reading
  // goes on past it.
  plan.seeds = {list(0x00, {device, ours}), list(0x00, {ours, cut, device}), list(0x02, {device, ours, ours}),
                list(0x20, {ours, device}), list(0x00, {damaged, FuzzBytes{}, ours})};
  plan.inputs = 5000;
  plan.randomOneIn = 5;
  plan.randomSizeBound = 300;
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937&) {
    bytes.insert(bytes.begin() + static_cast<long>(at), {0x55, 0xAA, 0x15, 0xA8});
  };
  return plan;
}
