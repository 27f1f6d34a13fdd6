// Page-share captures without a compositor: the Annex B form, the scaler and encoder
// (sizes made even, packets ffprobe plays), the pacing at the share's frame rate and
// the one-slot hand-over to the worker.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

#include "ffmpeg_tool.h"
#include "scene/page_share_capture.h"
#include "scene/page_share_encoder.h"

namespace page_share_capture_test {

using player::PageShareCapture;
using player::PageShareCaptureSettings;
using player::PageShareEncoder;
using Bytes = std::vector<uint8_t>;

// An RGBA picture with a bright square at column `x`.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height, uint32_t x) {
  // Every byte starts at 40, alpha included; only the square is opaque.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 40);
  for (uint32_t row = height / 4; row < height / 2; ++row) {
    // Cut off at the right edge, so a square that starts near it is narrower and never runs into
    // the next row.
    for (uint32_t column = x; column < std::min(width, x + width / 8); ++column) {
      uint8_t* p = &pixels[(static_cast<size_t>(row) * width + column) * 4];
      p[0] = 230, p[1] = 220, p[2] = 30, p[3] = 255;
    }
  }
  return pixels;
}

// What the callbacks got, with a wait.
struct Received {
  // Guards the four vectors below, which the capture's worker fills while the test waits. One call
  // adds one entry to each, so the same index in all of them belongs to the same picture.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int64_t> timestamps;
  std::vector<Bytes> bytes;
  std::vector<std::pair<int32_t, int32_t>> sizes;
  std::vector<bool> keyFrames;

  void Add(Bytes data, int64_t timestamp, int32_t width, int32_t height, bool key = false) {
    std::lock_guard<std::mutex> hold(mutex);
    bytes.push_back(std::move(data));
    timestamps.push_back(timestamp);
    sizes.emplace_back(width, height);
    keyFrames.push_back(key);
    changed.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(mutex);
    // The count is checked before sleeping, so pictures that came before the call are not missed.
    // False after 10 s without enough of them.
    return changed.wait_for(hold, std::chrono::seconds(10), [&] { return bytes.size() >= count; });
  }
};

TEST(PageShareAnnexBTest, LengthPrefixedUnitsGetStartCodesAndBadInputGivesNothing) {
  struct Case {
    const char* what;
    Bytes input;
    Bytes expected;
  };
  // The bytes 0, 0, 0, 1 could also be a length of 1; they are taken as a start code. A three-byte
  // code counts even behind another byte. A fault anywhere drops the whole result, including good
  // units before it, as "bytes left over" shows.
  const std::vector<Case> cases = {
      {"one unit", {0, 0, 0, 2, 0x65, 0x88}, {0, 0, 0, 1, 0x65, 0x88}},
      {"two units", {0, 0, 0, 2, 0x67, 0x42, 0, 0, 0, 2, 0x68, 0x11}, {0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0x11}},
      {"four-byte start code kept", {0, 0, 0, 1, 0x67, 0x42}, {0, 0, 0, 1, 0x67, 0x42}},
      {"three-byte start code kept", {0x09, 0, 0, 1, 0x65}, {0x09, 0, 0, 1, 0x65}},
      {"zero length", {0, 0, 0, 0, 0x65}, {}},
      {"unit past the end", {0, 0, 0, 9, 0x65, 0x88}, {}},
      {"bytes left over", {0, 0, 0, 2, 0x65, 0x88, 0, 0}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageShareEncoder::ToAnnexB(c.input), c.expected) << c.what;
}

TEST(PageShareEncoderTest, AnOddRequestGivesEvenI420AndH264ThatFfprobePlaysAtThatSize) {
  PageShareEncoder encoder;
  ASSERT_TRUE(encoder.Open(320, 180, 1279, 719, 15, 1000000, true));
  // I420 keeps one chroma sample for each 2 × 2 block, so both sides must be even; odd ones are
  // rounded down, 1279 to 1278 and 719 to 718.
  EXPECT_EQ(encoder.outputWidth(), 1278);
  EXPECT_EQ(encoder.outputHeight(), 718);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("share.h264").toStdString();
  std::ofstream file(path, std::ios::binary);
  bool key_seen = false;
  constexpr int kPictures = 20;
  for (int i = 0; i < kPictures; ++i) {
    // Timestamps are in microseconds: 66666 is one picture at 15 a second. The square moves 10
    // columns each time, so the pictures differ.
    player::PageShareRgbaFrame frame{Picture(320, 180, static_cast<uint32_t>(i * 10)), 320, 180, 320 * 4, i * 66666};
    const Bytes i420 = encoder.ConvertToI420(frame);
    // A full luma plane and two chroma planes of a quarter each: 1278 * 718 * 3 / 2 = 1376406
    // bytes.
    ASSERT_EQ(i420.size(), 1278u * 718u * 3u / 2u);
    // Takes no picture: it encodes the one the last conversion left in the encoder, so
    // ConvertToI420 has to come first.
    const player::PageShareEncodedPicture encoded = encoder.EncodeConverted();
    const Bytes annex_b = PageShareEncoder::ToAnnexB(encoded.bytes);
    ASSERT_FALSE(annex_b.empty()) << "picture " << i;
    EXPECT_EQ(annex_b, encoded.bytes) << "the encoder writes start codes itself";
    if (i == 0) { EXPECT_TRUE(encoded.keyFrame); }
    key_seen = key_seen || (i > 0 && encoded.keyFrame);
    file.write(reinterpret_cast<const char*>(annex_b.data()), static_cast<std::streamsize>(annex_b.size()));
  }
  // Flushes the stream; ffprobe would otherwise read a file that may lack its last packets.
  file.close();
  EXPECT_FALSE(key_seen) << "the next key frame comes after 2 × 15 pictures";

  const nlohmann::json probe = playertest::ProbeStreams(path);
  ASSERT_TRUE(probe.contains("streams")) << probe.dump();
  ASSERT_EQ(probe["streams"].size(), 1u);
  const nlohmann::json& stream = probe["streams"][0];
  EXPECT_EQ(stream.value("codec_name", ""), "h264");
  EXPECT_EQ(stream.value("profile", ""), "Constrained Baseline");
  EXPECT_EQ(stream.value("width", 0), 1278);
  EXPECT_EQ(stream.value("height", 0), 718);
  // ffprobe reports this count as a string in its JSON, hence the comparison with text.
  EXPECT_EQ(stream.value("nb_read_frames", ""), std::to_string(kPictures));
}

TEST(PageShareEncoderTest, APictureOfANewSizeIsScaledToTheSameOutput) {
  PageShareEncoder encoder;
  ASSERT_TRUE(encoder.Open(64, 36, 32, 18, 10, 0, false));
  const Bytes first = encoder.ConvertToI420({Picture(64, 36, 0), 64, 36, 64 * 4, 0});
  const Bytes larger = encoder.ConvertToI420({Picture(128, 72, 0), 128, 72, 128 * 4, 0});
  ASSERT_EQ(first.size(), 32u * 18u * 3u / 2u);
  ASSERT_EQ(larger.size(), first.size());
  // The same page at twice the size: nearly the same luma.
  int differing = 0;
  // The luma plane is the first 32 * 18 bytes. Scaling from two sizes shifts the edges of the
  // square a little, so fewer than 57 of the 576 samples may be off by more than 24.
  for (size_t i = 0; i < 32u * 18u; ++i) differing += std::abs(first[i] - larger[i]) > 24 ? 1 : 0;
  EXPECT_LT(differing, 32 * 18 / 10);
  // A row of 64 pixels needs 256 bytes and the stride says 252, so the conversion gives nothing
  // instead of reading rows that overlap.
  EXPECT_TRUE(encoder.ConvertToI420({Picture(64, 36, 0), 64, 36, 64 * 4 - 4, 0}).empty()) << "short rows";
}

TEST(PageShareCaptureTest, AFrameIsDueOncePerIntervalOfTheFrameRate) {
  constexpr int64_t kQueuedAt = 5'000'000'000;
  // The capture reads its time, in nanoseconds, through the lambda passed below, so the test
  // decides when a picture was queued without sleeping.
  int64_t now = kQueuedAt;
  Received received;
  PageShareCapture capture(PageShareCaptureSettings{"s1", 64, 36, 30, 0, nullptr,
                                                    [&](const std::string&, Bytes b, int64_t t, int32_t w, int32_t h) {
                                                      received.Add(std::move(b), t, w, h);
                                                    }},
                           [&] { return now; });
  EXPECT_TRUE(capture.IsFrameDue(kQueuedAt)) << "before the first frame";
  const std::vector<uint8_t> pixels = Picture(64, 36, 0);
  // The queue time comes from the test's clock. The 77 plays no part in the pacing and is only
  // handed on to the callback.
  capture.SubmitFrame(pixels.data(), 64, 36, 64 * 4, 77);
  // Due from three quarters of the 33333 µs interval: ticks come a little early.
  EXPECT_FALSE(capture.IsFrameDue(kQueuedAt + 24'999'000));
  // Three quarters of 33333 µs are 24999.75 µs: 24999 µs is still too early, 25000 µs is enough.
  EXPECT_TRUE(capture.IsFrameDue(kQueuedAt + 25'000'000));
  EXPECT_TRUE(capture.IsFrameDue(kQueuedAt + 90'000'000));
  ASSERT_TRUE(received.WaitFor(1));
  EXPECT_EQ(received.timestamps[0], 77);
  EXPECT_EQ(received.sizes[0], std::make_pair(64, 36));
  EXPECT_EQ(received.bytes[0].size(), 64u * 36u * 3u / 2u);

  // Pictures that cannot be read are ignored and queue nothing.
  now = kQueuedAt + 50'000'000;
  // No pixels, then a stride of 240 bytes where 256 are needed, then a width of 0.
  capture.SubmitFrame(nullptr, 64, 36, 64 * 4, 78);
  capture.SubmitFrame(pixels.data(), 64, 36, 60 * 4, 79);
  capture.SubmitFrame(pixels.data(), 0, 36, 64 * 4, 80);
  EXPECT_FALSE(capture.IsFrameDue(kQueuedAt + 24'999'000));
}

// The renderer's ticks at several rates, each up to 0.2 ms early or late, every frame
// queued 4 ms after its tick (the pass and the read-back): ten seconds give the share's
// rate, or the tick rate when that is lower; after a stall the next tick is due and
// the one after waits (no burst).
TEST(PageShareCaptureTest, TicksOfAnyRateGiveTheSharesRateAndAStallNoBurst) {
  struct Case {
    int tickHz;
    uint32_t fps;
  };
  for (const Case c :
       {Case{30, 15}, Case{60, 15}, Case{120, 15}, Case{25, 15}, Case{30, 30}, Case{60, 25}, Case{10, 15}}) {
    int64_t now = 1'000'000'000;
    PageShareCapture capture(PageShareCaptureSettings{"s1", 16, 16, c.fps, 0, nullptr,
                                                      [](const std::string&, Bytes, int64_t, int32_t, int32_t) {}},
                             [&] { return now; });
    const std::vector<uint8_t> pixels = Picture(16, 16, 0);
    // A fixed seed gives every case the same random sequence on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> jitter(-200'000, 200'000);
    const int64_t start = now;
    const int64_t tickNs = 1'000'000'000 / c.tickHz;
    int queued = 0;
    for (int n = 0; n < 10 * c.tickHz; ++n) {
      now = start + n * tickNs + jitter(random);
      // The renderer's part: a tick that is not due submits nothing, so the count below measures
      // IsFrameDue alone.
      if (!capture.IsFrameDue(now)) continue;
      now += 4'000'000;
      capture.SubmitFrame(pixels.data(), 16, 16, 16 * 4, now / 1000);
      ++queued;
    }
    const int expected = 10 * std::min<int>(c.tickHz, static_cast<int>(c.fps));
    // 25 Hz ticks at 15 frames a second must give 150 pictures. Measuring only from the last
    // picture would take every second tick, 12.5 a second or 125 in all, so the pacing has to make
    // up for late ticks.
    EXPECT_NEAR(queued, expected, 1) << c.tickHz << " Hz ticks, " << c.fps << " frames a second";

    now += 1'000'000'000;
    ASSERT_TRUE(capture.IsFrameDue(now)) << "after a stall";
    capture.SubmitFrame(pixels.data(), 16, 16, 16 * 4, now / 1000);
    const int64_t interval = 1'000'000'000 / c.fps;
    // Half an interval after the stalled picture is too early. A capture that tried to catch up on
    // the missed second would call it due.
    EXPECT_FALSE(capture.IsFrameDue(now + interval / 2)) << c.tickHz << " Hz: a burst after the stall";
    EXPECT_TRUE(capture.IsFrameDue(now + interval));
  }
}

TEST(PageShareCaptureTest, ASlowWorkerGetsOnlyTheNewestPictureAndItsEndWaitsForTheCallback) {
  // The gate holds the worker inside its first callback, so the test decides which pictures arrive
  // while it is busy.
  std::mutex gate_mutex;
  std::condition_variable gate_changed;
  bool in_first = false;
  bool open = false;
  Received received;
  // Declared after the gate and the receiver, so the capture is destroyed before what its callback
  // refers to, also when an ASSERT leaves early.
  auto capture = std::make_unique<PageShareCapture>(PageShareCaptureSettings{
      "s1", 32, 18, 30, 0, nullptr, [&](const std::string& id, Bytes b, int64_t t, int32_t w, int32_t h) {
        EXPECT_EQ(id, "s1");
        std::unique_lock<std::mutex> hold(gate_mutex);
        in_first = true;
        gate_changed.notify_all();
        // The wait gives up the gate's mutex, which the test needs to open it.
        gate_changed.wait(hold, [&] { return open; });
        received.Add(std::move(b), t, w, h);
      }});
  const std::vector<uint8_t> pixels = Picture(32, 18, 0);
  capture->SubmitFrame(pixels.data(), 32, 18, 32 * 4, 1);
  {
    std::unique_lock<std::mutex> hold(gate_mutex);
    // Picture 1 must have left the slot before the next is submitted; otherwise picture 2 could
    // replace it and the timestamps would not start with 1.
    ASSERT_TRUE(gate_changed.wait_for(hold, std::chrono::seconds(10), [&] { return in_first; }));
  }
  // Each picture overwrites the one waiting in the slot: 2, 3 and 4 are dropped and 5 is delivered
  // once the gate opens.
  for (int64_t t = 2; t <= 5; ++t) capture->SubmitFrame(pixels.data(), 32, 18, 32 * 4, t);
  {
    std::lock_guard<std::mutex> hold(gate_mutex);
    open = true;
  }
  gate_changed.notify_all();
  ASSERT_TRUE(received.WaitFor(2));
  capture.reset();  // the worker has ended when this returns
  EXPECT_EQ(received.timestamps, (std::vector<int64_t>{1, 5}));
}

// A publisher whose last reference goes inside the frame callback stops the capture
// from its own worker: the worker cannot wait for itself.
TEST(PageShareCaptureTest, ACaptureEndedFromItsOwnCallbackEndsAfterIt) {
  std::unique_ptr<PageShareCapture> holder;
  std::atomic<int> calls{0};
  Received ended;
  holder = std::make_unique<PageShareCapture>(PageShareCaptureSettings{
      "s1", 32, 18, 30, 0, nullptr, [&](const std::string&, Bytes b, int64_t t, int32_t w, int32_t h) {
        ++calls;
        // The callback gives up the only owner of the capture it is running in, on the worker's
        // own thread. Joining that thread here would never return.
        player::EndPageShareCapture(std::move(holder));
        // Still uses the callback's captured references after the end was asked for, so the
        // callback has to outlive this call.
        ended.Add(std::move(b), t, w, h);
      }});
  // Taken before the first picture is submitted, because the worker empties the holder at a time
  // of its own.
  PageShareCapture* capture = holder.get();
  const std::vector<uint8_t> pixels = Picture(32, 18, 0);
  capture->SubmitFrame(pixels.data(), 32, 18, 32 * 4, 1);
  ASSERT_TRUE(ended.WaitFor(1));
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(calls.load(), 1);
}

TEST(PageShareCaptureTest, AnH264CaptureHandsOutKeyFramedAnnexBPackets) {
  Received received;
  {
    // The packet callback is set and the frame callback is null, which makes this an H.264
    // capture. The block ends the capture, and with it the worker, before the results are read.
    PageShareCapture capture(PageShareCaptureSettings{"s2", 1279, 719, 30, 500000,
                                                      [&](const std::string&, Bytes b, int64_t t, bool key, int32_t w,
                                                          int32_t h) { received.Add(std::move(b), t, w, h, key); },
                                                      nullptr});
    const std::vector<uint8_t> pixels = Picture(320, 180, 40);
    capture.SubmitFrame(pixels.data(), 320, 180, 320 * 4, 1000);
    ASSERT_TRUE(received.WaitFor(1));
  }
  ASSERT_EQ(received.bytes.size(), 1u);
  EXPECT_TRUE(received.keyFrames[0]);
  EXPECT_EQ(received.sizes[0], std::make_pair(1278, 718));
  EXPECT_EQ(received.timestamps[0], 1000);
  const Bytes& packet = received.bytes[0];
  // A start code and at least one byte of a unit; it also keeps the four-byte range below inside
  // the packet.
  ASSERT_GE(packet.size(), 5u);
  EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 4), (Bytes{0, 0, 0, 1}));
}

}  // namespace page_share_capture_test
