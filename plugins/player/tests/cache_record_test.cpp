// Record caching and export on a device player: camsim's card recordings and time
// lines cached into the user's cache folder, exported to MP4 (checked with ffprobe
// and ffmpeg), refusals, cancellation and the replacement of a running task.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "cache_events.h"
#include "camsim_fixture.h"
#include "card_listing.h"
#include "device_link.h"
#include "device_player/record_folders.h"
#include "device_player/replay_cache.h"
#include "device_player/ruv_device.h"
#include "ffmpeg_tool.h"
#include "media/record_file_reader.h"
#include "p2p/file_unit.h"
#include "plugin/file_attributes.h"
#include "record_bytes.h"
#include "scene/video_layout_manager.h"
#include "small_file_system.h"

namespace cachetest {
namespace {

namespace fs = std::filesystem;
using namespace playertest;

// The first eight digits are the day, which is also the name of the cache folder the recording
// goes into.
const std::string kSilent = "20261217100000_010.mp4";
const std::string kSound = "20261217101000_010.mp4";


// The video records of a recording file.
int CountVideoRecords(const fs::path& kq) {
  // A file that cannot be opened gives -1, which no real count can equal, so a comparison with it
  // fails instead of passing for an empty recording.
  app_source_file* unit = app_source_file_create(kq.c_str());
  if (unit == nullptr) return -1;
  int count = 0;
  app_source_frame frame;
  // A negative result ends the loop. Results other than 1 are passed over without ending it, and
  // of the records only pictures are counted.
  for (int read = 0; (read = app_source_file_read(unit, nullptr, nullptr, &frame)) >= 0;) {
    if (read == 1 && media::IsVideoType(frame.head.type)) ++count;
  }
  app_source_file_destroy(unit);
  return count;
}

// Each test gets a temporary home, a camera simulator, a logged-in session and a device player of
// its own. Caches therefore start empty, and nothing a test leaves on disk reaches the next one.
class CacheRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child process of the kill test inherits this variable. Together with the same user id
    // and device id it leads the child to the cache that the parent has prepared.
    setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "u1"}});
    std::string error;
    camsim_ = testsupport::CamsimFixture::start({{"devices", {playertest::CardCamera()}}}, &error);
    ASSERT_TRUE(camsim_) << error;
    handle_ = ConnectAndLogin("CAM1", camsim_->initString(), "pw");
    ASSERT_NE(handle_, 0);
    device_ = std::make_unique<device_player::RUVDevice>(handle_);
    device_->UpdateDeviceInfo({{"id", "CAM1"}});
  }
  // The device player works on the P2P handle, so it goes first and the handle after it. This also
  // runs when SetUp has failed halfway, hence the test for a handle of 0.
  void TearDown() override {
    device_.reset();
    if (handle_ != 0) p2p_client_destroy(handle_);
  }

  // The recording's full name stays and gets a second ending: 20261217101000_010.mp4 lies in the
  // folder 20261217 as 20261217101000_010.mp4.kq.
  fs::path LocalCache(const std::string& name) const {
    return fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordPlayVideos" / "CAM1" /
           name.substr(0, 8) / (name + ".kq");
  }
  // A cloud copy is kept under its plain name, without the added ending, in a tree separate from
  // the card recordings.
  fs::path CloudCache(const std::string& name) const {
    return fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordCloudPlayVideos" / "CAM1" /
           name.substr(0, 8) / name;
  }
  // The callback points into the log, a local of the test that is gone before TearDown drops the
  // device. A test that starts a task must therefore see it end before it returns.
  bool Cache(EventLog& log, int32_t type, int64_t size, int32_t param, const std::string& name, bool cloud,
             const std::string& export_name = "") {
    return device_->CacheRecordSource(type, size, param, name, cloud, export_name, log.callback());
  }
  // The card download of a recording, as the app asks for it.
  void StartCardDownload(const std::string& name) {
    ASSERT_TRUE(SendCgi(handle_, "livestream.cgi?streamid=4&filename=" + name + "&"));
  }

  TempDir home_;
  TempDir out_;
  std::unique_ptr<testsupport::CamsimFixture> camsim_;
  int64_t handle_ = 0;
  std::unique_ptr<device_player::RUVDevice> device_;
};

TEST_F(CacheRecordTest, ACardRecordingIsCachedAndExportedAsMp4) {
  // The listed size goes into the request, and the progress is measured against it.
  const int64_t size = CardSizes(handle_, "20261217", 3)[kSound];
  ASSERT_GT(size, 0);
  const std::string name = kSound;
  // Neither of the two folders above the file exists yet, so the export has to make them.
  const fs::path target = out_.path() / "exports" / "day" / "sound.mp4";
  // No other source reads this handle yet, so the download can be asked for before the request.
  // The test with two requests has to do it the other way round.
  StartCardDownload(name);
  EventLog log;
  ASSERT_TRUE(Cache(log, 0, size, 7, name, false, target.string()));
  ASSERT_TRUE(log.waitFor("CacheRecordSourceFinished")) << ::testing::PrintToString(log.names());
  const std::vector<std::string> names = log.names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "CacheRecordSourceStart");
  EXPECT_EQ(log.named("CacheRecordSourceStart")[0].text, LocalCache(name).string());
  const auto progress = log.named("CacheRecordSourceProgress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().value, 100) << "the listed size is what the card sends";
  // At least three names are there, as a start, a progress and the finish have been seen, so
  // stepping back by three stays inside the list.
  const std::vector<std::string> tail(names.end() - 3, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"CacheRecordSourceExportDone", "ExportCacheRecordSourceDone",
                                            "CacheRecordSourceFinished"}));
  // The number given with the request comes back in each of its events, so the app can tell whose
  // they are.
  for (const CacheEvent& e : log.all()) EXPECT_EQ(e.param, 7) << e.name;
  EXPECT_EQ(log.named("ExportCacheRecordSourceDone")[0].text, target.string());

  // The cache: complete, with its duration, nothing left under a temporary name.
  const fs::path cached = LocalCache(name);
  ASSERT_TRUE(fs::exists(cached));
  EXPECT_FALSE(fs::exists(device_player::CacheWritingPath(cached.string())));
  std::string duration;
  EXPECT_EQ(player::ReadFileAttribute(cached.string(), "duration", duration), player::FileAttributeCode::ok);

  // The export: H.264 at the card's size with every picture, and AAC sound, clean to decode.
  const auto probe = ProbeStreams(target);
  ASSERT_TRUE(probe.contains("streams")) << probe.dump();
  EXPECT_EQ(CountStreams(probe, "video"), 1);
  EXPECT_EQ(CountStreams(probe, "audio"), 1);
  for (const auto& stream : probe["streams"]) {
    if (stream["codec_type"] == "audio") {
      EXPECT_EQ(stream["codec_name"], "aac");
    }
    if (stream["codec_type"] != "video") continue;
    EXPECT_EQ(stream["codec_name"], "h264");
    EXPECT_EQ(stream["width"], 160);
    EXPECT_EQ(stream["height"], 120);
    // The frames that ffprobe counted in the export must equal the picture records of the cache,
    // so the conversion has lost none and added none.
    EXPECT_EQ(std::stoi(stream["nb_read_frames"].get<std::string>()), CountVideoRecords(cached));
  }
  std::string errors;
  // The file is decoded in full and the pictures are thrown away. At this log level only errors
  // are printed, so an empty text means that every part could be decoded.
  EXPECT_TRUE(RunFfmpeg({"-v", "error", "-i", QString::fromStdString(target.string()), "-f", "null", "-"}, &errors));
  EXPECT_EQ(errors, "");

  // Cached already: without an export the request answers at once; with one, the
  // task only exports, beside the earlier file, which stays as it was.
  const auto firstSize = fs::file_size(target);
  EventLog again;
  EXPECT_TRUE(Cache(again, 0, size, 7, name, false));
  // The names are read without a wait, because the event comes before the request returns. The
  // request answers true although no task was started.
  ASSERT_EQ(again.names(), std::vector<std::string>{"CacheRecordSourceExists"});
  EXPECT_EQ(again.all()[0].value, 100);
  EXPECT_EQ(again.all()[0].text, cached.string());
  EventLog export_only;
  ASSERT_TRUE(Cache(export_only, 0, size, 7, name, false, target.string()));
  ASSERT_TRUE(export_only.waitFor("CacheRecordSourceFinished"));
  // No progress appears, since nothing is downloaded, and the event ExportCacheRecordSourceDone is
  // missing too: it came only when the request had to fetch the recording first.
  EXPECT_EQ(export_only.names(), (std::vector<std::string>{"CacheRecordSourceStart", "CacheRecordSourceExportDone",
                                                           "CacheRecordSourceFinished"}));
  EXPECT_EQ(fs::file_size(target), firstSize);
  EXPECT_EQ(CountStreams(ProbeStreams(target.parent_path() / "sound (1).mp4"), "video"), 1) << "the next free name";
}

TEST_F(CacheRecordTest, ExportsOfStandardMediaAreByteCopiesAndFailuresAreReported) {
  // A complete standard cloud cache (made by ffmpeg) exports as a plain copy.
  const std::string name = "20261217_front.mp4";
  const fs::path cached = CloudCache(name);
  fs::create_directories(cached.parent_path());
  std::string log_text;
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=15", "-frames:v", "15", "-c:v", "libx264",
                         "-pix_fmt", "yuv420p", QString::fromStdString(cached.string())},
                        &log_text))
      << log_text;
  // The mark makes the request take this file for a finished cache of standard media, as a
  // download would have left it.
  ASSERT_TRUE(device_player::MarkStandardMultiTrackCache(cached.string(), 1));
  const fs::path target = out_.path() / "copy.mp4";
  WriteFile(target, Bytes(10, 1));  // a file of the export's name is never replaced
  EventLog copy;
  // The size is 0 because nothing has to be fetched: the cached file is already complete.
  ASSERT_TRUE(Cache(copy, 1, 0, 3, name, true, target.string()));
  ASSERT_TRUE(copy.waitFor("CacheRecordSourceFinished"));
  EXPECT_EQ(copy.names(), (std::vector<std::string>{"CacheRecordSourceStart", "CacheRecordSourceExportDone",
                                                    "CacheRecordSourceFinished"}));
  EXPECT_EQ(ReadFile(target), Bytes(10, 1));
  QProcess cmp;
  // The name was taken, so the copy gets a number before its ending. The cmp tool exits with 0
  // only if the two files agree in every byte.
  cmp.start("cmp", {QString::fromStdString(cached.string()), QString::fromStdString((out_.path() / "copy (1).mp4").string())});
  ASSERT_TRUE(cmp.waitForFinished(10000));
  EXPECT_EQ(cmp.exitCode(), 0) << "a byte copy";

  // An export folder that cannot be made: its event, and no success after it.
  WriteFile(out_.path() / "file", Bytes(1, 0));
  // One part of this path is a regular file, so no folder can be made below it, whatever rights
  // the test runs with.
  const fs::path unreachable = out_.path() / "file" / "sub" / "out.mp4";
  EventLog refused;
  ASSERT_TRUE(Cache(refused, 1, 0, 3, name, true, unreachable.string()));
  ASSERT_TRUE(refused.waitFor("CacheRecordSourceFailedCreateExportDir"));
  // The id falls back to 0 when the task is over. Only then is it certain that no further event
  // follows, so the exact list can be checked. Slot 1 belongs to cloud tasks and slot 0 to local
  // ones.
  ASSERT_TRUE(Eventually([&] { return device_->cacheTaskIdValue(1) == 0; }));
  EXPECT_EQ(refused.names(), (std::vector<std::string>{"CacheRecordSourceStart",
                                                       "CacheRecordSourceFailedCreateExportDir"}));
  EXPECT_EQ(refused.all()[1].text, unreachable.string());

  // A cached file that is no media at all cannot be converted either.
  const std::string broken = "20261217_bad.mp4";
  WriteFile(CloudCache(broken), Bytes(100, 7));
  // With the mark, the bytes pass as a finished cache, so the request is accepted and fails only
  // when the export tries to read them as media.
  ASSERT_TRUE(device_player::MarkStandardMultiTrackCache(CloudCache(broken).string(), 1));
  EventLog merge;
  ASSERT_TRUE(Cache(merge, 1, 0, 3, broken, true, (out_.path() / "bad.mp4").string()));
  ASSERT_TRUE(merge.waitFor("CacheRecordSourceFailedMergeExport"));
  ASSERT_TRUE(Eventually([&] { return device_->cacheTaskIdValue(1) == 0; }));
  EXPECT_TRUE(merge.named("CacheRecordSourceFinished").empty());
}

TEST_F(CacheRecordTest, RequestsThatCannotStartAreRefusedWithTheirEvent) {
  struct Case {
    int32_t type;
    std::string name;
    bool cloud;
    std::string event;
    std::string text;
  };
  // A cloud request may hold a name and an address with a comma between them. The name is refused
  // if it is blank or leads out of the folder. A name that does not begin with a day has no folder
  // to go into, a cloud name without an address cannot be fetched, and type 2 needs a copy that is
  // already there.
  const std::vector<Case> cases = {
      {0, "", false, "CacheRecordSourceFailedInvalidFileName", ""},
      {1, " , https://127.0.0.1/a.mp4", true, "CacheRecordSourceFailedInvalidFileName", ""},
      {1, "../x,https://127.0.0.1/a.mp4", true, "CacheRecordSourceFailedInvalidFileName", ""},
      {0, "2026/../../x", false, "CacheRecordSourceFailedInvalidFileName", ""},
      {0, "notadate_010.mp4", false, "CacheRecordSourceFailedCheckUsrCacheDir", "notadate_010.mp4"},
      {1, "20261217_a.mp4", true, "CacheRecordSourceFailedCloudUrlNotFound", "20261217_a.mp4"},
      {2, "20261217120000_010.mp4", false, "CacheRecordSourceFailedLocalCacheNotFound",
       LocalCache("20261217120000_010.mp4").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventLog log;
    EXPECT_FALSE(Cache(log, c.type, 0, 5, c.name, c.cloud));
    // The refusal is complete when the call returns, so there is nothing to wait for. It makes
    // exactly one event, with value 0 and the caller's own number.
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].name, c.event);
    EXPECT_EQ(log.all()[0].text, c.text);
    EXPECT_EQ(log.all()[0].value, 0);
    EXPECT_EQ(log.all()[0].param, 5);
  }
  // The name ../x would have climbed from the CAM1 folder to this place, so the refusal has to
  // come before any folder is made.
  EXPECT_FALSE(fs::exists(fs::path(player::VideoLayoutManager::GetInstance()->userDir()) / "RecordCloudPlayVideos" /
                          "x"));
  EXPECT_FALSE(device_->CancelCacheRecordSource(false)) << "nothing runs";
  EXPECT_FALSE(device_->CancelCacheRecordSource(true));
}

TEST_F(CacheRecordTest, ATimeLineCacheIsRenamedWhenCompleteAndLeavesNothingWhenCancelled) {
  const std::string name = "20261217100000";
  const fs::path cached = LocalCache(name);
  // The unfinished cache is written here and takes its final name only when it is complete, so a
  // file under the final name can be trusted to be whole.
  const std::string writing = device_player::CacheWritingPath(cached.string());

  // No stream comes: the cache is cancelled while it waits.
  EventLog waiting;
  // Type 1 without the cloud flag records a time line. No stream has been asked for, so the task
  // can only wait, which gives the cancel a running task to hit.
  ASSERT_TRUE(Cache(waiting, 1, 0, 2, name, false));
  // The temporary file appears before any record has come. Waiting for it makes sure that the
  // cancel meets a task that has something to remove.
  ASSERT_TRUE(Eventually([&] { return fs::exists(writing); }));
  EXPECT_FALSE(fs::exists(cached)) << "written under its temporary name";
  ASSERT_TRUE(device_->CancelCacheRecordSource(false));
  ASSERT_TRUE(waiting.waitFor("CacheRecordSourceCanceled"));
  EXPECT_TRUE(waiting.named("CacheRecordSourceFinished").empty());
  // Checked right after the event, so the temporary file must be gone by the time the app hears of
  // the cancel.
  EXPECT_FALSE(fs::exists(writing));
  EXPECT_FALSE(fs::exists(cached));

  // A later request is no "exists": it records the time line, which completes at
  // the device's end marker.
  ASSERT_TRUE(SendCgi(handle_, "livestream.cgi?streamid=5&recch=2&key=0&framenum=0&ntsamp=1797501600&"));
  EventLog complete;
  ASSERT_TRUE(Cache(complete, 1, 0, 2, name, false));
  ASSERT_TRUE(complete.waitFor("CacheRecordSourceFinished")) << ::testing::PrintToString(complete.names());
  EXPECT_TRUE(complete.named("CacheRecordSourceExists").empty());
  ASSERT_TRUE(fs::exists(cached));
  EXPECT_FALSE(fs::exists(writing));
  // The count covers the whole time line of the simulator, so a cache cut off before the end
  // marker would fail here.
  EXPECT_EQ(CountVideoRecords(cached), 45);
  std::string duration;
  EXPECT_EQ(player::ReadFileAttribute(cached.string(), "duration", duration), player::FileAttributeCode::ok);
}

TEST_F(CacheRecordTest, ASecondRequestCancelsTheRunningTaskFirst) {
  const int64_t size = CardSizes(handle_, "20261217", 3)[kSilent];
  ASSERT_GT(size, 0);
  EventLog first;
  ASSERT_TRUE(Cache(first, 1, 0, 2, "20261217100000", false));  // waits for a stream that never comes
  // Kept to show below that the next task has a new id, not the same one again.
  const uint64_t first_id = device_->cacheTaskIdValue(0);
  ASSERT_NE(first_id, 0u);
  // The card's bytes are asked for once the first task is gone: the time-line source
  // of the first task reads the same channel and would take them otherwise.
  EventLog second;
  // Both requests are local, so they share one slot. This call returns only after the first task
  // has been cancelled.
  ASSERT_TRUE(Cache(second, 0, size, 0, kSilent, false));
  EXPECT_EQ(device_->cacheTaskIdValue(0), first_id + 1);
  StartCardDownload(kSilent);
  ASSERT_TRUE(second.waitFor("CacheRecordSourceFinished"));
  // The first log can be read without a wait: its task ended before the second began, and the
  // cancel is the last thing it reported.
  EXPECT_EQ(first.names().back(), "CacheRecordSourceCanceled");
  EXPECT_TRUE(first.named("CacheRecordSourceFinished").empty());
  EXPECT_TRUE(fs::exists(LocalCache(kSilent)));
  EXPECT_FALSE(fs::exists(device_player::CacheWritingPath(LocalCache("20261217100000").string())));
}

// A standard media cache of several MiB (lossless pictures), as a download leaves it.
void MakeLargeCloudCache(const fs::path& cached) {
  fs::create_directories(cached.parent_path());
  std::string log_text;
  // Lossless coding keeps the file large, although the test picture is simple. A failed check
  // leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=15", "-frames:v", "60", "-c:v", "libx264",
                         "-qp", "0", "-pix_fmt", "yuv420p", QString::fromStdString(cached.string())},
                        &log_text))
      << log_text;
  // The bound is 3 times 524288, or 1572864 bytes, one and a half MiB.
  ASSERT_GT(fs::file_size(cached), uintmax_t{3} << 19) << "past the child's 1 MiB and the small disk";
  ASSERT_TRUE(device_player::MarkStandardMultiTrackCache(cached.string(), 2));
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A folder is listed in no fixed order, so the names are sorted to allow a comparison with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kLargeCache = "20261217_large.mp4";

TEST_F(CacheRecordTest, AnExportOntoADiskThatFillsUpLeavesTheFolderAsItWas) {
  // The disk holds 256 KiB, less than a fifth of the smallest cache allowed above, so the copy
  // must run out of room partway.
  testsupport::SmallFileSystem disk(256 << 10);
  // A small disk cannot be set up on every machine. Where it fails, the test is skipped and says
  // why.
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  ASSERT_NO_FATAL_FAILURE(MakeLargeCloudCache(CloudCache(kLargeCache)));
  const fs::path target = disk.path() / "exports" / "copy.mp4";
  fs::create_directories(target.parent_path());
  WriteFile(target, Bytes(8, 5));  // an earlier file of the export's name
  EventLog log;
  ASSERT_TRUE(Cache(log, 1, 0, 3, kLargeCache, true, target.string()));
  ASSERT_TRUE(log.waitFor("CacheRecordSourceFailedExport")) << ::testing::PrintToString(log.names());
  // The folder is looked at only after the task is over, so that its cleaning up is not mistaken
  // for a leftover.
  ASSERT_TRUE(Eventually([&] { return device_->cacheTaskIdValue(1) == 0; }));
  EXPECT_TRUE(log.named("CacheRecordSourceExportDone").empty());
  EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"copy.mp4"}) << "no part of the export";
  EXPECT_EQ(ReadFile(target), Bytes(8, 5));
  EXPECT_TRUE(fs::exists(CloudCache(kLargeCache))) << "the cached copy stays";
}

// The cache of device recordings on a small disk, past its bound (a tenth of the disk)
// once the download the export needed is kept: its oldest kept files go, not the one in
// use, not the one just kept, not a file the user cached on purpose.
TEST_F(CacheRecordTest, ACachePastItsBoundLetsItsOldestKeptFilesGo) {
  testsupport::SmallFileSystem disk(4 << 20);
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  const fs::path root = disk.path() / "RecordPlayVideos";
  // The cache of recordings moves onto the small disk, so the bound is worked out from that disk's
  // size and the download lands there too.
  player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "u1"}, {"record_play_videos_dir", root.string()}});
  const uint64_t bound = device_player::DefaultReplayCacheBound(root);
  ASSERT_GT(bound, 0u);
  const auto keep = [&](const std::string& name, int days_old, bool kept) {
    const fs::path file = root / "CAM1" / name.substr(0, 8) / (name + ".kq");
    fs::create_directories(file.parent_path());
    // Each file takes half the bound, so the four of them are already twice as large as it before
    // the download adds its own.
    WriteFile(file, Bytes(static_cast<size_t>(bound / 2), 1));
    // The age is set after the contents, because writing the file would make it new again.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * days_old));
    if (kept) {
      EXPECT_EQ(player::WriteFileAttribute(file.string(), device_player::kKeptByReplayAttribute, "1"),
                player::FileAttributeCode::ok);
    }
    return file;
  };
  // This is the oldest file of all, so a choice by age alone would take it first. That it stays
  // shows that the mark decides.
  const fs::path mine = keep("20261101000000_010", 40, false);  // cached on purpose: no mark
  const fs::path oldest = keep("20261201000000_010", 30, true);
  const fs::path older = keep("20261202000000_010", 20, true);
  // Its age lies between those of the two files that go. The clearing therefore has to step over
  // it and carry on with the newer one.
  const fs::path playing = keep("20261203000000_010", 25, true);
  uint64_t size = 0;
  // The file counts as in use while it is open, so it is closed only after the last check on it.
  FILE* reader = media::OpenRecordingFile(playing.string(), &size);  // a replay reads it
  ASSERT_NE(reader, nullptr);

  const int64_t card_size = CardSizes(handle_, "20261217", 3)[kSound];
  StartCardDownload(kSound);
  EventLog log;
  // An export is asked for, so the recording is kept only as a by-product and counts among the
  // files the bound may take later.
  ASSERT_TRUE(Cache(log, 0, card_size, 7, kSound, false, (out_.path() / "sound.mp4").string()));
  ASSERT_TRUE(log.waitFor("CacheRecordSourceFinished")) << ::testing::PrintToString(log.names());
  // The wait goes on past the finished event to the end of the task, so the old files have been
  // dealt with before they are looked for.
  ASSERT_TRUE(Eventually([&] { return device_->cacheTaskIdValue(0) == 0; }));
  // LocalCache builds its path from the user folder and would look in the wrong place here, so the
  // path is put together from the new root.
  const fs::path fresh = root / "CAM1" / "20261217" / (kSound + ".kq");
  EXPECT_TRUE(fs::exists(fresh)) << "the file just kept stays";
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_FALSE(fs::exists(oldest.parent_path())) << "with its day's empty folder";
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(playing)) << "a file in use stays, though older";
  EXPECT_TRUE(fs::exists(mine)) << "a copy without the mark is never taken";
  std::fclose(reader);

  // Caching on purpose takes the mark off: the bound never takes that copy.
  EventLog claim;
  // Without an export the user wants the copy itself. The file is there, so the answer comes at
  // once and only the mark changes.
  ASSERT_TRUE(Cache(claim, 0, card_size, 7, kSound, false));
  ASSERT_EQ(claim.names(), std::vector<std::string>{"CacheRecordSourceExists"});
  std::string value;
  EXPECT_NE(player::ReadFileAttribute(fresh.string(), device_player::kKeptByReplayAttribute, value),
            player::FileAttributeCode::ok);
}

// The parent hands the export's path to its child in this variable. In an ordinary run it is not
// set, and the child test skips itself.
constexpr const char* kExportChildTarget = "CORVANE_TEST_EXPORT_CHILD_TARGET";

// The child of the test below, in a process of its own: exports the large cache under a
// file-size limit whose crossing ends it with SIGKILL, in the middle of the export.
TEST(CacheRecordKilledChild, ExportsUntilKilled) {
  const char* target = std::getenv(kExportChildTarget);
  if (target == nullptr) GTEST_SKIP() << "the child of AnExportKilledMidWriteLeavesNothingUnderItsName";
  player::VideoLayoutManager::GetInstance()->UpdateUserInfo({{"id", "u1"}});
  // The child has no connection of its own. The export needs none, as its source is a finished
  // cache on disk.
  device_player::RUVDevice device(1);
  device.UpdateDeviceInfo({{"id", "CAM1"}});
  ::signal(SIGXFSZ, [](int) { ::kill(::getpid(), SIGKILL); });
  // The limit of 1048576 bytes holds for every file this process writes, and the cache is at least
  // half as large again, so the copy must cross it. The handler is in place before the limit, so
  // that the crossing ends the process with SIGKILL, which leaves no chance to clean up.
  const rlimit limit{1 << 20, 1 << 20};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  EventLog log;
  ASSERT_TRUE(device.CacheRecordSource(1, 0, 3, kLargeCache, true, target, log.callback()));
  (void)log.waitFor("CacheRecordSourceFinished");
  // Reached only if the process is still alive, either because the export ended or because the
  // wait ran out.
  FAIL() << "the export ended without being killed: " << ::testing::PrintToString(log.names());
}

TEST_F(CacheRecordTest, AnExportKilledMidWriteLeavesNothingUnderItsName) {
  ASSERT_NO_FATAL_FAILURE(MakeLargeCloudCache(CloudCache(kLargeCache)));
  const fs::path target = out_.path() / "copy.mp4";
  WriteFile(target, Bytes(8, 5));
  // The test starts its own program again, with a filter that lets just the child test run.
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string filter = "--gtest_filter=CacheRecordKilledChild.ExportsUntilKilled";
  const std::string targetSetting = std::string(kExportChildTarget) + "=" + target.string();
  // The new setting goes in first, and an inherited one of the same name is left out, so the child
  // finds a single value.
  std::vector<std::string> environment{targetSetting};
  for (char** item = environ; *item != nullptr; ++item)
    if (std::string(*item).rfind(kExportChildTarget, 0) != 0) environment.emplace_back(*item);
  // These pointers lead into the strings of the list above, so they are taken only once it is
  // complete: a list that still grows may move its strings. The null pointer marks the end.
  std::vector<char*> envp;
  for (std::string& item : environment) envp.push_back(item.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child that was skipped or failed a check exits in the normal way. Only the kill itself
  // proves that the export was cut off in the middle.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child ended otherwise: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  // The killed process could remove nothing, so the unfinished copy cannot have had a name in this
  // folder at that moment, not even a temporary one.
  EXPECT_EQ(NamesIn(target.parent_path()), std::vector<std::string>{"copy.mp4"}) << "nothing under any name";
  EXPECT_EQ(ReadFile(target), Bytes(8, 5)) << "the file of that name unchanged";
}

}  // namespace
}  // namespace cachetest
