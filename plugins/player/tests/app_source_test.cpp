// Media sources over real P2P channels on loopback, and over recording files.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device_link.h"
#include "media/record_file_reader.h"
#include "p2p/app_source.h"
#include "p2p/download_units.h"

namespace {

using namespace playertest;

// The argument array holds the address of the handle, not the handle itself, and both live only
// until this function returns.
app_source_ptr Live(int64_t handle) {
  void* arguments[] = {&handle};
  return app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
}

// The size is the length of the whole recording in bytes. The download counts as complete, at
// progress 100, once that many bytes have come, so a test has to pass the exact sum of its
// records.
app_source_ptr Card(int64_t handle, int64_t size) {
  int32_t head_flag = 1;
  void* arguments[] = {&handle, &size, &head_flag};
  return app_source_create(APP_SOURCE_CARD, arguments, 1, nullptr);
}

app_source_ptr Timeline(int64_t handle, const char* name) {
  void* arguments[] = {&handle};
  return app_source_create(APP_SOURCE_TIMELINE, arguments, 1, name);
}

// The source gets the string's own characters, and the cast only fits them into the void pointer
// array. Callers pass a temporary string, which lives until the end of the full expression and so
// outlasts the create call.
app_source_ptr FileSource(const std::string& path) {
  void* arguments[] = {const_cast<char*>(path.c_str())};
  return app_source_create(APP_SOURCE_FILE, arguments, 0, nullptr);
}

// Reads frames through `read` until `count` came (or 5 s passed).
template <typename Read>
std::vector<app_source_frame> Collect(size_t count, Read read) {
  // The frames are kept outside the polled lambda, so they add up over several polls. The size is
  // tested before each read, so no frame past the count is taken from the source. After a timeout
  // the result is shorter than asked for, which is why callers compare its size or contents.
  std::vector<app_source_frame> frames;
  Eventually([&] {
    app_source_frame frame;
    while (frames.size() < count && read(frame) > 0) frames.push_back(frame);
    return frames.size() >= count;
  });
  return frames;
}

std::vector<uint8_t> Types(const std::vector<app_source_frame>& frames) {
  std::vector<uint8_t> types;
  for (const auto& f : frames) types.push_back(f.head.type);
  return types;
}

// Nine frames go out and five come back, three pictures and two sounds. The pictures are read
// before the sounds, though they were sent mixed, because each kind has a read call of its own.
TEST(LiveSource, FiltersTheStreamAndPutsItOnThePlayTimeLine) {
  DeviceLink link;
  app_source_ptr source = Live(link.handle());
  ASSERT_TRUE(source);
  app_source_start(source.get());

  // The stamp is split into whole seconds and a rest: 210 ms gives second 1700000000 and 210
  // milliseconds. The payload starts with the type.
  auto frame = [](uint8_t type, uint32_t ms, uint8_t variant = 0, uint8_t stream_id = 0) {
    app_source_frame f = FrameOf({.type = type, .time = 1700000000 + ms / 1000, .payload = {type, 7},
                                  .timeMode = 0xFF});
    f.head.milliseconds = static_cast<uint16_t>(ms % 1000);
    f.head.streamVariant = variant;
    f.head.streamId = stream_id;
    f.head.rate = 25;
    Bytes bytes;
    Append(bytes, f);
    return bytes;
  };
  link.Send(1, frame(1, 0));         // before the first key frame: dropped
  link.Send(1, frame(7, 10));        // sound waits for the picture too
  link.Send(1, frame(0, 40));
  link.Send(1, frame(7, 50));
  link.Send(1, frame(1, 80, 0, 4));  // stream id 4: dropped
  link.Send(1, frame(1, 120));
  link.Send(1, frame(1, 160, 1));    // another variant: wait for its key frame
  link.Send(1, frame(0, 200, 1));
  // This sound carries variant 0 although the picture has just moved to variant 1. It is expected
  // below, so a picture's change of variant does not hold back sound.
  link.Send(1, frame(14, 210));

  const auto video = Collect(3, [&](app_source_frame& f) { return app_source_video_read(source.get(), &f); });
  EXPECT_EQ(Types(video), (std::vector<uint8_t>{0, 1, 0}));
  ASSERT_EQ(video.size(), 3u);
  // Play time counts from the first key frame that was kept. The device stamps 40, 120 and 200 ms
  // therefore become 0, 80 and 160.
  EXPECT_EQ(video[0].head.time, 0u);
  EXPECT_EQ(video[1].head.time, 80u);
  EXPECT_EQ(video[2].head.time, 160u);
  EXPECT_EQ(video[0].head.timeMode, 0xFD);
  EXPECT_EQ(video[0].head.milliseconds, 40) << "the duration of a frame at 25 fps";
  // The device's own clock survives beside the play time: 1700000000 s times 1000, plus the 40 ms
  // of the first key frame.
  EXPECT_EQ(video[0].timeMs, 1700000000040u);
  const auto audio = Collect(2, [&](app_source_frame& f) { return app_source_voice_read(source.get(), &f); });
  EXPECT_EQ(Types(audio), (std::vector<uint8_t>{7, 14}));

  app_source_description info;
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_EQ(info.loadingStatus, APP_SOURCE_LOADING);
  EXPECT_EQ(info.frameRate, 25);
  // This is the play time of the last picture read from track 0, which was the third one.
  EXPECT_EQ(info.trackTimes[0], 160u);
  EXPECT_GT(info.receivedBytes, 0);
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_EQ(info.receivedBytes, 0) << "counted since the previous call";

  // All queued pictures have been read by now, so the read goes from nothing available to a
  // negative result once the loss of the link is noticed. That takes a moment, hence the polling.
  link.CloseFromDevice();
  EXPECT_TRUE(Eventually([&] {
    app_source_frame f;
    return app_source_video_read(source.get(), &f) < 0;
  }));
  ASSERT_TRUE(app_source_info(source.get(), &info));
  EXPECT_EQ(info.loadingStatus, APP_SOURCE_BROKEN);
  // Destroying ends the source's work but not the object, which the pointer held here still owns.
  // The call after it is therefore valid and answers false.
  app_source_destroy(source.get());
  EXPECT_FALSE(app_source_info(source.get(), &info));
}

// An NVR sends its channels interleaved on the one stream, each on its own stream (main
// or sub) with its own frame numbers: a channel's variant is not a change of another's.
TEST(LiveSource, ChannelsOfAnNvrKeepTheirOwnStreamVariant) {
  DeviceLink link;
  app_source_ptr source = Live(link.handle());
  ASSERT_TRUE(source);
  app_source_start(source.get());

  // All frames share one time stamp, so the test tells them apart by channel and frame number
  // alone.
  auto frame = [](uint8_t type, uint8_t channel, uint8_t variant, uint32_t number) {
    app_source_frame f = FrameOf({.type = type, .time = 1700000000, .payload = {type, channel}, .timeMode = 0xFF});
    f.head.streamTag = 144;
    f.head.channel = channel;
    f.head.streamVariant = variant;
    f.head.frameNumber = number;
    f.head.rate = 25;
    Bytes bytes;
    Append(bytes, f);
    return bytes;
  };
  // Channel 0 on the sub stream, channel 2 on the main stream.
  link.Send(1, frame(0, 0, 1, 1));
  link.Send(1, frame(0, 2, 0, 1));
  // The two channels alternate with different variants. If one variant were remembered for the
  // whole stream, every frame here would look like a switch and be dropped for want of a key
  // frame.
  for (uint32_t n = 2; n <= 4; ++n) {
    link.Send(1, frame(1, 0, 1, n));
    link.Send(1, frame(1, 2, 0, n));
  }
  link.Send(1, frame(1, 2, 1, 5));  // channel 2 switches: only its frames wait for a key frame
  link.Send(1, frame(1, 0, 1, 5));
  link.Send(1, frame(0, 2, 1, 6));

  // Eleven frames were sent and ten are expected. The one left out is number 5 of channel 2, which
  // comes on the new variant before that variant's key frame, number 6.
  const auto video = Collect(10, [&](app_source_frame& f) { return app_source_video_read(source.get(), &f); });
  std::vector<std::pair<int, int>> seen;  // (channel, frame number)
  for (const auto& f : video) seen.emplace_back(f.head.channel, static_cast<int>(f.head.frameNumber));
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{
                      {0, 1}, {2, 1}, {0, 2}, {2, 2}, {0, 3}, {2, 3}, {0, 4}, {2, 4}, {0, 5}, {2, 6}}));
  app_source_destroy(source.get());
}

TEST(LiveSource, DestroyedWhileAnotherThreadReadsIt) {
  DeviceLink link;
  app_source_ptr source = Live(link.handle());
  ASSERT_TRUE(source);
  app_source_start(source.get());
  std::atomic<bool> sawError{false};
  std::thread reader([copy = source, &sawError] {
    app_source_frame frame;
    // The bound ends the thread even if the error never shows, so a failure appears as a failed
    // check and not as a test that hangs in join.
    for (int i = 0; i < 20000 && !sawError; ++i) {
      if (app_source_video_read(copy.get(), &frame) < 0) sawError = true;
      app_source_voice_read(copy.get(), &frame);
    }
  });
  // Every tenth frame is a key frame, starting with the first, so the reader has pictures to take
  // from the beginning.
  for (uint32_t n = 0; n < 50; ++n) link.Send(1, {.type = uint8_t(n % 10 ? 1 : 0), .time = n, .timeMode = 0});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  app_source_destroy(source.get());
  source.reset();  // the reader's copy keeps the object
  // The thread writes to a local flag by reference, so it has to end before the flag is judged and
  // before this function returns.
  reader.join();
  EXPECT_TRUE(sawError);
  uint32_t queued = 0;
  // Destroying the source leaves the P2P session open: its handle still answers for the channel
  // the source was reading.
  EXPECT_EQ(p2p_client_check_buffer(link.handle(), 1, &queued, nullptr), P2P_OK);
}

TEST(LiveSource, WritesTalkPacketsOnItsChannel) {
  DeviceLink link;
  app_source_ptr source = Live(link.handle());
  ASSERT_TRUE(source);
  app_source_frame talk = FrameOf({.type = media::kFrameTalk, .payload = Bytes(160, 0x55), .timeMode = 0});
  talk.head.streamId = 1;
  talk.head.talkCodec = media::kTalkCodecAlaw;
  // The result is the number of bytes written, a head of 32 and a payload of 160, together 192.
  EXPECT_EQ(app_source_write(source.get(), 3, &talk), 32 + 160);
  const Bytes received = link.Receive(3, 32 + 160);
  Bytes expected;
  Append(expected, talk);
  EXPECT_EQ(received, expected);

  app_source_frame empty = talk;
  empty.payload.clear();
  EXPECT_EQ(app_source_write(source.get(), 3, &empty), -1);
  // The head claims 999 bytes while the payload has 160. A packet whose length disagrees with its
  // payload is refused, since the receiver would take the bytes after it for its contents.
  app_source_frame lying = talk;
  lying.head.length = 999;
  EXPECT_EQ(app_source_write(source.get(), 3, &lying), -1);
  EXPECT_EQ(app_source_write(nullptr, 3, &talk), -1);

  TempDir dir;
  WriteFile(dir.path() / "a.kq", RecordBytes({}));
  // A file source has no device to talk to, so even the valid packet is refused. The temporary
  // source lives until the statement ends, which keeps the raw pointer valid during the call.
  EXPECT_EQ(app_source_write(FileSource((dir.path() / "a.kq").string()).get(), 3, &talk), -1);
  EXPECT_FALSE(Live(P2P_HANDLE_FIRST + 999999)) << "an unknown handle makes no source";
}

TEST(CardSource, DownloadsTheRecordingThenSeeksAndSaves) {
  DeviceLink link;
  Bytes recording;
  // The records are 250 ms apart, from 0 to 9750 ms. Each tenth is a key frame, so key frames lie
  // at 0, 2.5, 5 and 7.5 s, and the seeks below depend on these places. The payload grows by one
  // byte per record, which lets the saved file be checked for order.
  for (uint32_t i = 0; i < 40; ++i) {
    const uint8_t type = i % 10 == 0 ? 0 : (i % 3 == 0 ? 7 : 1);
    Append(recording, RecordBytes({.type = type, .time = i * 250, .payload = Bytes(50 + i, uint8_t(i)),
                                   .timeMode = 0xFE}));
  }
  app_source_ptr source = Card(link.handle(), static_cast<int64_t>(recording.size()));
  ASSERT_TRUE(source);
  app_source_start(source.get());
  // Only a part is sent first, so that progress can be seen above 0 while the source is still
  // loading.
  link.Send(2, Bytes(recording.begin(), recording.begin() + 1000));
  app_source_description info;
  EXPECT_TRUE(Eventually([&] { return app_source_info(source.get(), &info) && info.cacheProgress > 0; }));
  EXPECT_EQ(info.loadingStatus, APP_SOURCE_LOADING);
  link.Send(2, Bytes(recording.begin() + 1000, recording.end()));
  EXPECT_TRUE(Eventually([&] { return app_source_info(source.get(), &info) && info.loadingStatus == 1; }));
  EXPECT_EQ(info.cacheProgress, 100);
  // The last record is at 9750 ms, and the duration counts whole seconds.
  EXPECT_EQ(info.cacheDuration, 9);

  EXPECT_EQ(app_source_seek(source.get(), 3, 0, 0), 5) << "the next key frame at or after 3 s";
  app_source_frame frame;
  EXPECT_GT(app_source_video_read_track0(source.get(), &frame), 0);
  EXPECT_EQ(frame.head.time, 5000u);
  EXPECT_EQ(app_source_seek(source.get(), 8, 0, 0), -1) << "no key frame after 7.5 s";
  EXPECT_EQ(app_source_seek(source.get(), 60, 0, 0), -1);
  EXPECT_EQ(app_source_seek_channel(source.get(), 4, 0), 5);
  EXPECT_EQ(app_source_seek_channel(source.get(), 4, 2), -1) << "no entries of stream 2";
  // A card source takes neither of these two settings. The time line source below accepts the time
  // setting with 0.
  EXPECT_EQ(app_source_set_channel(source.get(), 3, 1), -1);
  EXPECT_EQ(app_source_set_time(source.get(), 2), -1);

  while (app_source_video_read_track0(source.get(), &frame) > 0) {
  }
  EXPECT_EQ(app_source_video_read_track0(source.get(), &frame), -1) << "the track has ended";

  TempDir dir;
  const auto saved = dir.path() / "saved.kq";
  // Track 0 has been read to its end by now, yet all 40 records are saved, so saving does not
  // depend on the read position. The file is read back at once, so its data must be written out
  // when the call returns.
  ASSERT_EQ(app_source_save_as(source.get(), std::fopen(saved.c_str(), "wb")), 0);
  app_source_file* reader = app_source_file_create(saved.c_str());
  ASSERT_NE(reader, nullptr);
  int count = 0;
  while (app_source_file_read(reader, nullptr, nullptr, &frame) >= 0) {
    // The records came with time mode 0xFE and are stored with 0xFD.
    EXPECT_EQ(frame.head.timeMode, 0xFD);
    EXPECT_EQ(frame.payload.size(), 50u + count);
    ++count;
  }
  app_source_file_destroy(reader);
  EXPECT_EQ(count, 40);
}

TEST(TimelineSource, EndsAtTheMarkerAndRestartsOnAnotherChannel) {
  DeviceLink link;
  app_source_ptr source = Timeline(link.handle(), "NVR");
  ASSERT_TRUE(source);
  TempDir dir;
  // The third argument picks the channel the records are read from: 2 here, where they are sent
  // below, and 3 for the later request.
  EXPECT_EQ(app_source_seek(source.get(), 0, 2, 77), 0);
  EXPECT_EQ(app_source_set_time(source.get(), 2), 0);
  // Recording begins before the source starts, so that the first record is already caught.
  ASSERT_EQ(app_source_record_start(source.get(), std::fopen((dir.path() / "t.kq").c_str(), "wb+")), 0);
  app_source_start(source.get());
  link.Send(2, {.type = 0, .time = 1700000100, .timeMode = 0xFF});
  link.Send(2, {.type = 1, .time = 1700000101, .timeMode = 0xFF});
  app_source_description info;
  // For a time line the progress is no percentage but the device time of the newest record.
  EXPECT_TRUE(Eventually([&] { return app_source_info(source.get(), &info) && info.cacheProgress == 1700000101; }));
  link.Send(2, {.type = media::kFrameTimelineEnd, .payload = {}, .timeMode = 0});
  EXPECT_TRUE(Eventually([&] { return app_source_info(source.get(), &info) && info.loadingStatus == 3; }));
  EXPECT_EQ(info.cacheProgress, media::kTimelineFinished);
  app_source_frame frame;
  // The end marker does not discard what came before it. Both pictures can still be read, and only
  // then does the track report its end.
  EXPECT_EQ(Collect(2, [&](app_source_frame& f) { return app_source_video_read_track0(source.get(), &f); }).size(), 2u);
  EXPECT_EQ(app_source_video_read_track0(source.get(), &frame), -1);
  app_source_record_stop(source.get());
  int recorded = 0;
  app_source_file* reader = app_source_file_create((dir.path() / "t.kq").c_str());
  while (app_source_file_read(reader, nullptr, nullptr, &frame) >= 0) ++recorded;
  app_source_file_destroy(reader);
  // The end marker is not written to the recording, which holds just the two pictures.
  EXPECT_EQ(recorded, 2);

  // A new request on channel 3: the old records are gone.
  EXPECT_EQ(app_source_seek(source.get(), 30, 3, 78), 0);
  EXPECT_EQ(app_source_seek_channel(source.get(), 30, 0), 0);
  ASSERT_TRUE(app_source_info(source.get(), &info));
  // The finished state of the first request is undone, so the source loads again.
  EXPECT_EQ(info.loadingStatus, 0);
  link.Send(3, {.type = 16, .time = 1700000200, .timeMode = 0xFF});
  const auto frames = Collect(1, [&](app_source_frame& f) { return app_source_video_read_track0(source.get(), &f); });
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].head.type, 16);
  EXPECT_EQ(frames[0].head.time, 0u) << "a new play time line";
  app_source_stop(source.get());
  app_source_destroy(source.get());
}

TEST(FileSource, IndexesTheRecordingInPlace) {
  TempDir dir;
  // Three bytes that belong to no record come first, so the index has to find the start of the
  // first record by itself.
  Bytes file = {1, 2, 3};
  for (uint32_t i = 0; i < 30; ++i) {
    // With pictures 200 ms apart, each fifth one falls on a whole second, so a seek to 2 or 3 s
    // can hit a key frame exactly.
    const bool key = i % 5 == 0;
    app_source_frame f0 = FrameOf({.type = uint8_t(key ? 0 : 1), .time = 10000 + i * 200, .payload = Bytes(20, uint8_t(i)),
                                   .streamTag = 131, .channel = 0});
    f0.head.rate = 5;
    Append(file, f0);
    app_source_frame f1 = FrameOf({.type = uint8_t(key ? 16 : 17), .time = 10000 + i * 200, .streamTag = 132, .channel = 1});
    f1.head.rate = 5;
    Append(file, f1);
    Append(file, RecordBytes({.type = 7, .time = 10000 + i * 200 + 50}));
  }
  WriteFile(dir.path() / "two.kq", file);
  app_source_ptr source = FileSource((dir.path() / "two.kq").string());
  ASSERT_TRUE(source);
  app_source_start(source.get());
  app_source_description info;
  ASSERT_TRUE(Eventually([&] { return app_source_info(source.get(), &info) && info.loadingStatus == 1; }));
  // The first picture is at 10000 ms and the last sound at 15850 ms. The span of 5850 ms gives 5
  // whole seconds.
  EXPECT_EQ(info.cacheDuration, 5);
  EXPECT_EQ(info.frameRate, 5);
  EXPECT_EQ(info.cacheProgress, 100);

  const auto track1 = Collect(30, [&](app_source_frame& f) { return app_source_video_read_track1(source.get(), &f); });
  ASSERT_EQ(track1.size(), 30u);
  EXPECT_EQ(track1[0].head.type, 16);
  EXPECT_EQ(track1[29].head.time, 5800u);
  app_source_frame frame;
  EXPECT_EQ(app_source_video_read_track1(source.get(), &frame), -1);
  EXPECT_EQ(app_source_video_read_track(source.get(), &frame, 9), -1);

  EXPECT_EQ(app_source_seek(source.get(), 2, 0, 0), 2);
  EXPECT_GT(app_source_video_read_track0(source.get(), &frame), 0);
  EXPECT_EQ(frame.head.time, 2000u);
  // The picture at 2000 ms is number 10, and its payload is filled with its number.
  EXPECT_EQ(frame.payload, Bytes(20, 10));
  // The seek moved the sound as well: the next one is that of picture 10, 50 ms later.
  EXPECT_GT(app_source_voice_read(source.get(), &frame), 0);
  EXPECT_EQ(frame.head.time, 2050u);
  EXPECT_EQ(app_source_seek_channel(source.get(), 3, 1), 3) << "the nearest key frame of stream 1";
  EXPECT_GT(app_source_video_read_track1(source.get(), &frame), 0);
  EXPECT_EQ(frame.head.type, 16);
  EXPECT_EQ(frame.head.time, 3000u);
  ASSERT_TRUE(app_source_info(source.get(), &info));
  // Track 0 still reports the picture it read last, since the seek of stream 1 and the read after
  // it did not touch it.
  EXPECT_EQ(info.trackTimes[0], 2000u);
  EXPECT_EQ(info.trackTimes[1], 3000u);
  EXPECT_FALSE(FileSource((dir.path() / "missing.kq").string()));
  EXPECT_FALSE(app_source_create(3, nullptr, 0, nullptr));
}

}  // namespace
