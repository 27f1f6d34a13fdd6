// The frame head's byte layout, the frame helpers and the record reader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "media/byte_source.h"
#include "media/device_frame_head.h"
#include "media/record_file_reader.h"
#include "device_player/record_file_writer.h"
#include "media/record_reader.h"
#include "plugin/kq_duration.h"
#include "pipe_byte_source.h"
#include "probe_figures.h"
#include "record_bytes.h"

namespace {

using namespace playertest;

TEST(FrameHead, FieldsSitAtTheirOffsetsLittleEndian) {
  media::DeviceFrameHead h;
  h.type = 16;
  h.streamId = 4;
  h.milliseconds = 0x0102;
  h.time = 0x03040506;
  h.frameNumber = 0x0708090A;
  h.length = 0x0B0C0D0E;
  h.streamTag = 131;
  h.streamVariant = 2;
  h.timeMode = 0xFD;
  h.reserved = {0x11, 0x12, 0x13};
  h.channel = 5;
  h.talkCodec = 7;
  h.setPredictor(-2);
  h.stepIndex = 88;
  const auto b = media::FrameHeadBytes(h);
  const uint8_t expected[32] = {0x55, 0xAA, 0x15, 0xA8, 16,   4,    0x02, 0x01, 0x06, 0x05, 0x04,
                                0x03, 0x0A, 0x09, 0x08, 0x07, 0x0E, 0x0D, 0x0C, 0x0B, 131,  2,
                                0xFD, 0x11, 0x12, 0x13, 5,    7,    0xFE, 0xFF, 88,   0};
  EXPECT_EQ(0, std::memcmp(b.data(), expected, 32));
  const media::DeviceFrameHead back = media::ParseFrameHead(b.data());
  EXPECT_EQ(media::FrameHeadBytes(back), b);
  EXPECT_EQ(back.predictor(), -2);
}

TEST(FrameHelpers, StreamAndKindFollowTheTagRules) {
  struct Case {
    uint8_t tag, channel;
    int stream, masked;
  };
  const Case cases[] = {
      {131, 0, 0, 0}, {132, 1, 1, 1}, {138, 7, 7, 7}, {132, 2, 0, 0},  // tag-131 must equal the channel
      {139, 8, 0, 0}, {144, 6, 6, 2}, {144, 3, 3, 3}, {0, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tag " << int(c.tag) << " channel " << int(c.channel));
    app_source_frame f;
    f.head.streamTag = c.tag;
    f.head.channel = c.channel;
    EXPECT_EQ(app_source_frame_stream(&f), c.stream);
    EXPECT_EQ(app_source_frame_stream_masked(&f), c.masked);
  }
  for (int type = 0; type < 256; ++type) {
    app_source_frame f;
    f.head.type = static_cast<uint8_t>(type);
    const bool video = type == 0 || type == 1 || type == 3 || type == 16 || type == 17;
    const bool audio = (type >= 6 && type <= 10) || (type >= 12 && type <= 15);
    EXPECT_EQ(app_source_frame_kind(&f), video ? 0 : audio ? 1 : -1) << type;
  }
  EXPECT_EQ(app_source_frame_kind(nullptr), -1);
}

std::vector<app_source_frame> ReadAll(const Bytes& bytes, uint64_t* skipped = nullptr) {
  media::MemoryByteSource source(bytes.data(), bytes.size());
  media::RecordReader reader(source);
  std::vector<app_source_frame> frames;
  app_source_frame frame;
  while (reader.Next(frame)) frames.push_back(frame);
  if (skipped != nullptr) *skipped = reader.skippedBytes();
  return frames;
}

TEST(RecordReader, FindsRecordsAfterGarbageAndDamage) {
  Bytes stream = {0x00, 0x55, 0xAA, 0x13, 0x99};  // garbage with a false start
  Append(stream, RecordBytes({.type = 0, .time = 10, .payload = {1}, .timestamp = 1000}));
  Append(stream, Bytes(45, 0x55));  // damage made of possible starts
  Append(stream, RecordBytes({.type = 1, .time = 20, .payload = {2, 2}, .timeMode = 0}));
  Append(stream, Bytes{0x55, 0xAA, 0x15});  // a start code cut short by the next record
  Append(stream, RecordBytes({.type = 7, .time = 30, .payload = {3, 3, 3}, .timeMode = 0xFF}));
  uint64_t skipped = 0;
  const auto frames = ReadAll(stream, &skipped);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].head.time, 10u);
  EXPECT_EQ(frames[0].timeMs, 1000u);
  EXPECT_EQ(frames[1].payload, (Bytes{2, 2}));
  EXPECT_EQ(frames[2].head.type, 7);
  EXPECT_EQ(frames[2].payload, (Bytes{3, 3, 3}));
  EXPECT_EQ(skipped, 5u + 45u + 3u);
}

TEST(RecordReader, AnUnbelievableLengthIsDamageAndACutLastRecordIsDropped) {
  Bytes stream = RecordBytes({.time = 1});
  Bytes bad = RecordBytes({.time = 2});
  bad[16] = bad[17] = bad[18] = 0xFF;
  bad[19] = 0x7F;  // ~2 GiB
  Append(stream, bad);
  Append(stream, RecordBytes({.time = 3}));
  Bytes cut = RecordBytes({.time = 4, .payload = Bytes(100, 9)});
  cut.resize(cut.size() - 1);
  Append(stream, cut);
  const auto frames = ReadAll(stream);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].head.time, 1u);
  EXPECT_EQ(frames[1].head.time, 3u);
}

TEST(RecordFileReader, SkipsUntilTheFirstKeyFrameAndEndsWithProgress100) {
  TempDir dir;
  const auto path = dir.path() / "r.kq";
  Bytes file = {0xDE, 0xAD};
  for (const RecordSpec& spec : {RecordSpec{.type = 1, .time = 1}, RecordSpec{.type = 7, .time = 2},
                                 RecordSpec{.type = 3, .time = 3}, RecordSpec{.type = 1, .time = 4},
                                 RecordSpec{.type = 7, .time = 5}}) {
    Append(file, RecordBytes(spec));
  }
  WriteFile(path, file);
  app_source_file* unit = app_source_file_create(path.c_str());
  ASSERT_NE(unit, nullptr);
  std::vector<int> results;
  std::vector<uint32_t> times;
  int progress = -1;
  int64_t consumed = 0;
  app_source_frame frame;
  for (int result; (result = app_source_file_read(unit, &progress, &consumed, &frame)) >= 0;) {
    results.push_back(result);
    if (result == 1) times.push_back(frame.head.time);
    EXPECT_LE(progress, 100);
  }
  EXPECT_EQ(results, (std::vector<int>{0, 0, 1, 1, 1}));
  EXPECT_EQ(times, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(progress, 100);
  EXPECT_EQ(consumed, static_cast<int64_t>(file.size()));
  app_source_file_destroy(unit);
  EXPECT_EQ(app_source_file_create((dir.path() / "missing.kq").c_str()), nullptr);
}

// Damaged recordings: the file reader, the file source's reader, the duration scan
// and the track count read the same records, and only the damaged ones are lost.
TEST(RecordReader, DamagedRecordingsLoseOnlyTheirDamagedRecords) {
  // Eight video records a second apart on tracks 0 and 1 (audio between them).
  std::vector<Bytes> records;
  for (uint32_t i = 0; i < 8; ++i) {
    records.push_back(RecordBytes({.type = static_cast<uint8_t>(i == 0 ? 0 : 1), .time = i * 1000,
                                   .payload = Bytes(20 + i, static_cast<uint8_t>(i)),
                                   .streamTag = static_cast<uint8_t>(i % 2 == 0 ? 131 : 132),
                                   .channel = static_cast<uint8_t>(i % 2)}));
  }
  auto set_length = [](Bytes& record, uint32_t length) {
    for (int i = 0; i < 4; ++i) record[16 + i] = static_cast<uint8_t>(length >> (8 * i));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<Bytes>&)> damage;
    std::vector<uint32_t> seconds;  // the video records read back
  };
  const std::vector<Case> cases = {
      {"intact", [](std::vector<Bytes>&) {}, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"a length raised a little in the middle", [&](auto& r) { set_length(r[3], 23 + 9); }, {0, 1, 2, 4, 5, 6, 7}},
      {"a length raised past the end", [&](auto& r) { set_length(r[3], 100000); }, {0, 1, 2, 4, 5, 6, 7}},
      {"a length lowered", [&](auto& r) { set_length(r[5], 10); }, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"a record cut in the middle", [](auto& r) { r[2].resize(r[2].size() - 5); }, {0, 1, 3, 4, 5, 6, 7}},
      {"a head cut in the middle", [](auto& r) { r[4].resize(20); }, {0, 1, 2, 3, 5, 6, 7}},
      {"the last record cut", [](auto& r) { r[7].resize(r[7].size() - 1); }, {0, 1, 2, 3, 4, 5, 6}},
      {"garbage between records",
       [](auto& r) { r[5].insert(r[5].end(), {0x00, 0x55, 0xAA, 0x15, 0x13, 0x55, 0x01}); },
       {0, 1, 2, 3, 4, 5, 6, 7}},
      {"two damaged lengths", [&](auto& r) {
         set_length(r[1], 1 << 20);
         set_length(r[6], 27);
       },
       {0, 2, 3, 4, 5, 7}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> damaged = records;
    c.damage(damaged);
    Bytes file;
    for (const Bytes& r : damaged) Append(file, r);
    const auto path = dir.path() / "damaged.kq";
    WriteFile(path, file);

    media::MemoryByteSource memory(file.data(), file.size());
    media::RecordReader checked(memory, media::RecordReader::Check::kFollowingStart);
    std::vector<uint32_t> checked_seconds;
    for (app_source_frame frame; checked.Next(frame);) checked_seconds.push_back(frame.head.time / 1000);
    EXPECT_EQ(checked_seconds, c.seconds);

    app_source_file* unit = app_source_file_create(path.c_str());
    ASSERT_NE(unit, nullptr);
    std::vector<uint32_t> file_seconds;
    int progress = 0;
    app_source_frame frame;
    for (int result; (result = app_source_file_read(unit, &progress, nullptr, &frame)) >= 0;) {
      if (result == 1) file_seconds.push_back(frame.head.time / 1000);
    }
    app_source_file_destroy(unit);
    EXPECT_EQ(file_seconds, c.seconds);

    const uint32_t span = c.seconds.back() - c.seconds.front();
    EXPECT_EQ(player::ComputeKqFileDurationSeconds(path.string()), static_cast<int32_t>(std::max<uint32_t>(span, 1)));
    EXPECT_EQ(device_player::CountRecordingVideoStreams(path.string()), 2);
  }
}

// A source that counts the bytes the reader takes from it.
class CountingSource : public media::MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  size_t Read(uint8_t* out, size_t n) override {
    const size_t got = MemoryByteSource::Read(out, n);
    read_ += got;
    return got;
  }
  uint64_t read() const { return read_; }

 private:
  uint64_t read_ = 0;
};

// A crafted recording: a head every 64 bytes, each claiming a length that the data
// can hold but that no start code follows, then real records. Recovery reads each
// byte of the data a bounded number of times, and the real records behind still come.
TEST(RecordReader, RecoveryFromCraftedLengthsIsLinearInTheData) {
  for (const size_t heads : {size_t{1024}, size_t{8192}}) {
    SCOPED_TRACE(heads);
    Bytes file;
    for (size_t i = 0; i < heads; ++i) {
      Bytes head = RecordBytes({.time = 1, .timeMode = 0});
      head.resize(media::kFrameHeadSize);
      const auto claim = static_cast<uint32_t>((heads - i) * 64);  // reaches into the real records
      for (int b = 0; b < 4; ++b) head[16 + b] = static_cast<uint8_t>(claim >> (8 * b));
      head.resize(64, 0x11);
      Append(file, head);
    }
    for (uint32_t t = 0; t < 4; ++t) Append(file, RecordBytes({.time = 100 + t, .payload = Bytes(300, 7)}));
    CountingSource source(file.data(), file.size());
    media::RecordReader reader(source, media::RecordReader::Check::kFollowingStart);
    std::vector<uint32_t> times;
    for (app_source_frame frame; reader.Next(frame);) times.push_back(frame.head.time);
    EXPECT_EQ(times, (std::vector<uint32_t>{100, 101, 102, 103}));
    EXPECT_EQ(source.read(), file.size());  // every byte taken from the data once
  }
}

// A source that counts the bytes the reader asks of it, and can be told to stop.
class AskCountingSource : public media::ByteSource {
 public:
  explicit AskCountingSource(media::ByteSource& inner) : inner_(inner) {}
  size_t Read(uint8_t* out, size_t n) override {
    asked_ += n;
    return inner_.Read(out, n);
  }
  uint64_t Position() const override { return inner_.Position(); }
  size_t ReadyBytes() override { return inner_.ReadyBytes(); }
  std::optional<uint64_t> Remaining() const override { return inner_.Remaining(); }
  uint64_t asked() const { return asked_; }

 private:
  media::ByteSource& inner_;
  uint64_t asked_ = 0;
};

// Crafted damage on a stream of unknown length (a pipe, as a time-line download or a
// cloud recording without a length comes): heads claiming lengths past the end of the
// data or inside it, and bare start codes. The reader asks the stream for little more
// than the data holds (a claim is never read ahead for beyond what comes), and the real
// records behind the damage still come.
TEST(RecordReader, CraftedDamageOnAStreamIsReadInTimeLinearInTheData) {
  constexpr size_t kCrafted = 2u * 1024u * 1024u;
  struct Case {
    const char* name;
    Bytes damage;
  };
  const Case cases[] = {{"lengths past the end", CraftedHeads(kCrafted, Claim::pastTheEnd)},
                        {"lengths inside", CraftedHeads(kCrafted, Claim::inside)},
                        {"the largest lengths", CraftedHeads(kCrafted, Claim::largest)},
                        {"start codes", BareStartCodes(kCrafted)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = c.damage;
    for (uint32_t t = 0; t < 4; ++t) Append(data, RecordBytes({.time = 100 + t, .payload = Bytes(300, 7)}));
    const testsupport::ProbeFigures probe(std::string("stream_") + c.name);
    playertest::PipeByteSource pipe(data);
    AskCountingSource source(pipe);
    media::RecordReader reader(source, media::RecordReader::Check::kFollowingStart);
    std::vector<uint32_t> times;
    for (app_source_frame frame; reader.Next(frame);)
      if (frame.payload.size() == 300) times.push_back(frame.head.time);  // the real records
    (void)probe.answered();
    EXPECT_EQ(times, (std::vector<uint32_t>{100, 101, 102, 103}));
    EXPECT_LE(source.asked(), data.size() + 2 * 1024 * 1024);
  }
}

// A stopped read ends at once, also in the middle of crafted damage, and takes up
// where it was once the stop is lifted.
TEST(RecordReader, AStopEndsTheReadAtOnce) {
  Bytes data;
  for (int i = 0; i < 4096; ++i) Append(data, Bytes{0x55, 0xAA, 0x15, 0xA8});
  Append(data, RecordBytes({.time = 7}));
  media::MemoryByteSource memory(data.data(), data.size());
  media::RecordReader reader(memory, media::RecordReader::Check::kFollowingStart);
  bool stop = true;
  reader.SetStopCheck([&stop] { return stop; });
  media::RecordHead head;
  EXPECT_FALSE(reader.NextHead(head));
  EXPECT_EQ(reader.Position(), 0u);
  stop = false;
  ASSERT_TRUE(reader.NextHead(head));
  EXPECT_EQ(head.head.time, 7u);
}

}  // namespace
