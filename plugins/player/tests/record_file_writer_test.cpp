// Live recording into ".kq" files, the recording's track count and the bit-index check.
#include <gtest/gtest.h>

#include <stdexcept>

#include "device_player/record_file_writer.h"
#include "media/record_file_reader.h"
#include "record_bytes.h"

namespace {

using namespace playertest;
namespace fs = std::filesystem;

// Feeds hand-made frames to a RecordFileWriter in a temporary folder, then reads its files back
// from disk to see which frames were kept. The writer asks the fixture's `now` field for the time
// through a callback, so a test moves the clock by changing that field before the next frame.
// KqFiles finds the recordings and ReadBack turns one into its frames, or an empty list when it
// cannot be opened. The track count is tested apart from the writer, on files built from raw
// records.
std::vector<app_source_frame> ReadBack(const fs::path& path) {
  std::vector<app_source_frame> frames;
  app_source_file* unit = app_source_file_create(path.c_str());
  if (unit == nullptr) return frames;
  app_source_frame frame;
  // A negative result ends the loop; 1 means `frame` was filled, and other non-negative results
  // are skipped while reading goes on.
  for (int r; (r = app_source_file_read(unit, nullptr, nullptr, &frame)) >= 0;) {
    if (r == 1) frames.push_back(frame);
  }
  app_source_file_destroy(unit);
  return frames;
}

// Directory iteration has no fixed order, so the sort is what lets a test take files[0] as the
// earlier recording. A missing root gives an empty list, where the iterator would throw.
std::vector<fs::path> KqFiles(const fs::path& root) {
  std::vector<fs::path> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class RecordFileWriterTest : public testing::Test {
 protected:
  RecordFileWriterTest() : writer(dir.path() / "RecordPlayVideos", [this] { return now; }) {}
  void Feed(uint8_t type, uint32_t time, unsigned channel = 0, const std::string& id = "CAM1") {
    // The timestamp follows the frame time, so the frame fed at 180 must come back with timeMs
    // 5180.
    writer.Write(FrameOf({.type = type, .time = time, .payload = {type, 1, 2}, .timestamp = 5000 + time}), channel, id);
  }
  // Built before `writer` and destroyed after it, since the writer's root lies inside this folder.
  TempDir dir;
  int64_t now = 1741944615;  // 2025-03-14 09:30:15 UTC
  device_player::RecordFileWriter writer;
};

TEST_F(RecordFileWriterTest, StartsWithAKeyFrameAndSplitsAtTheLimit) {
  Feed(0, 0);  // not enabled: nothing
  writer.enabled = 1;
  writer.limitSeconds = 60;
  Feed(1, 40);  // a P-frame before the first key frame is dropped
  Feed(7, 50);  // so is sound
  Feed(0, 100);
  const std::string first = writer.path();
  EXPECT_EQ(fs::path(first).filename().string(), device_player::MakeRecordFileName("_000.mp4.kq", now));
  EXPECT_EQ(fs::path(first).parent_path(),
            dir.path() / "RecordPlayVideos" / "CAM1" / device_player::MakeRecordFileName("", now).substr(0, 8));
  Feed(1, 140);
  // At 59 seconds the file is still under the 60 second limit, so the frame at 150 leaves it open
  // for the one at 160.
  now += 59;
  Feed(7, 150);
  now += 1;
  Feed(1, 160);  // reaches the limit: written, then the file closes
  EXPECT_TRUE(writer.path().empty());
  Feed(1, 170);  // waits for the next key frame
  now += 1;
  Feed(0, 180);
  EXPECT_NE(writer.path(), first);
  writer.Reset();
  EXPECT_EQ(writer.enabled.load(), 0);
  EXPECT_EQ(writer.limitSeconds.load(), 1800);

  const auto files = KqFiles(dir.path());
  ASSERT_EQ(files.size(), 2u);
  std::vector<uint32_t> times;
  for (const auto& frame : ReadBack(files[0])) times.push_back(frame.head.time);
  // 0, 40 and 50 came before the recording began, and 170 fell between the two files.
  EXPECT_EQ(times, (std::vector<uint32_t>{100, 140, 150, 160}));
  const auto second = ReadBack(files[1]);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].head.time, 180u);
  EXPECT_EQ(second[0].timeMs, 5180u);
}

TEST_F(RecordFileWriterTest, NvrChannelsUseTheirOwnFoldersAndBadIdsWriteNothing) {
  writer.enabled = 1;
  device_player::RecordFileWriter channel5(dir.path() / "RecordPlayVideos", [this] { return now; });
  channel5.enabled = 1;
  Feed(0, 0, 2, "NVR1_2");
  // Type 16 must open a recording as type 0 does, or the NVR1_5 folder would not appear.
  channel5.Write(FrameOf({.type = 16, .time = 0}), 5, "NVR1_5");
  EXPECT_TRUE(fs::exists(dir.path() / "RecordPlayVideos" / "NVR1_2"));
  EXPECT_TRUE(fs::exists(dir.path() / "RecordPlayVideos" / "NVR1_5"));

  // The explicit length 3 keeps the zero byte inside the id; without it the string would end at
  // "x", a plain folder name.
  for (const std::string& bad : std::vector<std::string>{"..", "a/b", "", std::string("x\0y", 3)}) {
    device_player::RecordFileWriter w(dir.path() / "bad", [this] { return now; });
    w.enabled = 1;
    w.Write(FrameOf({.type = 0}), 0, bad);
    w.Write(FrameOf({.type = 1}), 0, bad);
    EXPECT_FALSE(fs::exists(dir.path() / "bad")) << bad;
  }
  EXPECT_THROW(device_player::CheckBitIndex(40), std::out_of_range);
  try {
    device_player::CheckBitIndex(32);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "bitIndex must be < 32 for uint32_t storage");
  }
  try {
    device_player::CheckBitIndex(-1);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "bitIndex must be >= 0");
  }
  EXPECT_NO_THROW(device_player::CheckBitIndex(31));
}

// A recording switched on must not end silently: a file that cannot be made is
// tried again at the channel's next key frame (not at every frame).
TEST_F(RecordFileWriterTest, AFileThatCannotBeMadeIsRetriedAtTheNextKeyFrame) {
  WriteFile(dir.path() / "RecordPlayVideos", Bytes{1});  // a file where the folder should be
  writer.enabled = 1;
  Feed(0, 0);
  EXPECT_TRUE(writer.path().empty());
  EXPECT_EQ(writer.startTime(), 0);
  EXPECT_EQ(writer.startedChannels(), 0u);
  // With the obstacle gone an attempt would succeed, so the folder still missing after the P-frame
  // shows that none was made.
  std::filesystem::remove(dir.path() / "RecordPlayVideos");
  Feed(1, 100);  // not a key frame: no attempt
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "RecordPlayVideos"));
  Feed(0, 140);
  EXPECT_EQ(KqFiles(dir.path()).size(), 1u);
  EXPECT_GT(writer.startTime(), 0);
}

TEST(CountRecordingVideoStreams, CountsTracksOfTheFirstRecords) {
  TempDir dir;
  Bytes two;
  Append(two, RecordBytes({.type = 0, .streamTag = 131, .channel = 0}));
  Append(two, RecordBytes({.type = 0, .streamTag = 132, .channel = 1}));
  // Repeats the tag and channel of the first record, so three records still make two tracks.
  Append(two, RecordBytes({.type = 1, .streamTag = 131, .channel = 0}));
  WriteFile(dir.path() / "two.kq", two);
  WriteFile(dir.path() / "one.kq", RecordBytes({.type = 0}));
  EXPECT_EQ(device_player::CountRecordingVideoStreams((dir.path() / "two.kq").string()), 2);
  EXPECT_EQ(device_player::CountRecordingVideoStreams((dir.path() / "one.kq").string()), 1);
  // A missing file counts as 4, not 0.
  EXPECT_EQ(device_player::CountRecordingVideoStreams((dir.path() / "none.kq").string()), 4);
}

}  // namespace
