/*
 * Checks the bookkeeping behind local caching in three parts: the controller that tracks which
 * files are being cached, the free functions in local_cache that turn raw values into kinds,
 * progress, paths and events, and the watch that reads a growing file's size. The controller and
 * the watch write into maps owned by the page state, so their tests call a method and then read
 * those maps back. The free functions are checked with tables and edge values, and the watch runs
 * on a fake clock over a real temporary file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "model/records/record_file_model.h"
#include "pages/app_loca_play/app_loca_play_state.h"
#include "pages/app_loca_play/local_cache_values.h"
#include "pages/app_loca_play/local_download_size_watch.h"
#include "pages/app_loca_play/local_replay_file_state_controller.h"

namespace pages {
namespace {

using local_cache::CacheSourceKind;

// Gives the controller the same control and state objects that the tests read. Both are declared
// before it because it is constructed from references into them.
struct FileStateFixture {
  widgets::ReplayTimelineFilePanelControlState control;
  AppLocalPlayState state;
  LocalReplayFileStateController files{control, state.timelineRecordings, state.currentDownloadProgress,
                                       state.currentDownloadFileName};

  FileStateFixture() {
    // The first file name is in both devices' lists, so an update meant for one device can be told
    // from one that reaches every list.
    state.timelineRecordings.put("cam", {row("20240305100000_001.mp4"), row("20240305101000_001.mp4")});
    state.timelineRecordings.put("other", {row("20240305100000_001.mp4")});
  }
  static widgets::RecordFileTimeline row(const std::string& name) {
    widgets::RecordFileTimeline entry;
    entry.fileName = name;
    return entry;
  }
  const widgets::RecordFileTimeline& entry(const std::string& device, size_t index) {
    return state.timelineRecordings.find(device)->at(index);
  }
  // at() throws when the device has no progress entry yet, so call this after an update or a clear
  // has made one.
  double progress(const std::string& device) { return state.currentDownloadProgress.at(device)->value(); }
};

TEST(LocalCacheFileState, EventsMoveFilesBetweenTheSets) {
  struct Row {
    const char* event;
    bool inProgress;
    bool completed;
  };
  // The file starts in both sets, so the table shows what an event takes away. Start and progress
  // keep it in progress, an end or a failure drops it there but leaves the completed entry, and
  // the two export-done events drop it from both.
  const Row rows[] = {
      {"CacheRecordSourceStart", true, true},          {"CacheRecordSourceFinished", false, true},
      {"CacheRecordSourceExists", false, true},        {"CacheRecordSourceExportDone", false, false},
      {"ExportCacheRecordSourceDone", false, false},   {"CacheRecordSourceFailedRequest", false, true},
      {"CacheRecordSourceFailedLoadDone", false, true}, {"CacheRecordSourceCanceled", false, true},
      {"CacheRecordSourceProgress", true, true},
  };
  for (const Row& row : rows) {
    FileStateFixture f;
    f.control.cacheInProgressFilesByDevice["cam"] = {"a.mp4"};
    f.control.cacheCompletedFilesByDevice["cam"] = {"a.mp4"};
    // The path mixes both separators and has an upper-case ending; it must come down to a.mp4, or
    // the sets would keep their first content and the rows expecting a removal would fail.
    f.files.updateCacheMessageState("cam", row.event, "dir\\sub/a.mp4.KQ");
    EXPECT_EQ(f.control.cacheInProgressFilesByDevice["cam"].count("a.mp4") == 1, row.inProgress) << row.event;
    EXPECT_EQ(f.control.cacheCompletedFilesByDevice["cam"].count("a.mp4") == 1, row.completed) << row.event;
  }
  FileStateFixture f;
  f.files.updateCacheMessageState("cam", "CacheRecordSourceStart", "");
  EXPECT_FALSE(f.files.isDeviceCachingInProgress("cam")) << "an empty name changes nothing";
}

TEST(LocalCacheFileState, TargetFileCaching) {
  FileStateFixture f;
  EXPECT_FALSE(f.files.isTargetFileCaching("cam", "a.mp4"));
  // The current name carries the .kq ending while the question does not, so the two are compared
  // without it.
  f.state.currentDownloadFileName["cam"] = "a.mp4.kq";
  EXPECT_TRUE(f.files.isTargetFileCaching("cam", "a.mp4")) << "the current download";
  f.files.markCacheRequestStarted("cam", "b.mp4");
  EXPECT_TRUE(f.files.isTargetFileCaching("cam", "b.mp4"));
  EXPECT_TRUE(f.files.isDeviceCachingInProgress("cam"));
  f.files.updateCacheMessageState("cam", "CacheRecordSourceFinished", "a.mp4");
  EXPECT_FALSE(f.files.isTargetFileCaching("cam", "a.mp4")) << "completed wins over the current name";
  // b.mp4 was the last file in progress, so its failure also ends the caching state of the whole
  // device.
  f.files.markCacheRequestFailed("cam", "b.mp4");
  EXPECT_FALSE(f.files.isDeviceCachingInProgress("cam"));
  EXPECT_FALSE(f.files.isTargetFileCaching("cam", ""));
}

TEST(LocalCacheFileState, ProgressShowsFullOnlyWhenDone) {
  FileStateFixture f;
  // With both flags false even a progress of 1.0 is held at 0.99, in the row and in the device's
  // own value, so a full bar is kept for the call with both flags true.
  f.files.updateCachedTimelineFiles("20240305101000_001.mp4.kq", false, false, "cam", 1.0);
  EXPECT_DOUBLE_EQ(f.entry("cam", 1).downloadProgress, 0.99);
  EXPECT_FALSE(f.entry("cam", 1).isDownload);
  EXPECT_EQ(f.state.currentDownloadFileName["cam"], "20240305101000_001.mp4");
  EXPECT_DOUBLE_EQ(f.progress("cam"), 0.99);
  EXPECT_DOUBLE_EQ(f.entry("other", 0).downloadProgress, 0) << "only the given device's rows";

  f.files.updateCachedTimelineFiles("20240305101000_001.mp4", true, true, "cam", 1.0);
  EXPECT_DOUBLE_EQ(f.entry("cam", 1).downloadProgress, 1);
  EXPECT_TRUE(f.entry("cam", 1).isDownload);
  EXPECT_TRUE(f.state.currentDownloadFileName["cam"].empty());

  // An empty device id matches rows by file name alone: 0.5 lands in row 0 of cam and in row 0 of
  // other, which share that name.
  f.files.updateCachedTimelineFiles("20240305100000_001.mp4", false, false, "", 0.5);
  EXPECT_DOUBLE_EQ(f.entry("cam", 0).downloadProgress, 0.5);
  EXPECT_DOUBLE_EQ(f.entry("other", 0).downloadProgress, 0.5) << "no device: every device's rows";
}

TEST(LocalCacheFileState, AFileWithoutARow) {
  FileStateFixture f;
  f.files.updateCachedTimelineFiles("gone.mp4", false, false, "cam", 0.3);
  EXPECT_EQ(f.state.currentDownloadFileName["cam"], "gone.mp4") << "becomes the current download";
  EXPECT_DOUBLE_EQ(f.progress("cam"), 0.3);

  // The end of a file the list no longer shows marks the current download's row done.
  f.state.currentDownloadFileName["cam"] = "20240305100000_001.mp4";
  f.files.updateCachedTimelineFiles("gone.mp4", true, true, "cam", 1);
  EXPECT_TRUE(f.entry("cam", 0).isDownload);
  EXPECT_DOUBLE_EQ(f.progress("cam"), 1);
  EXPECT_TRUE(f.state.currentDownloadFileName["cam"].empty());

  // This device has no timeline list and no entries in the maps, so the update has to create what
  // it needs instead of expecting it.
  f.files.updateCachedTimelineFiles("x.mp4", false, false, "fresh", 0.2);
  EXPECT_EQ(f.state.currentDownloadFileName["fresh"], "x.mp4") << "a device without a list";
}

TEST(LocalCacheFileState, ClearingTheActiveFileKeepsACachedRow) {
  FileStateFixture f;
  f.files.updateCachedTimelineFiles("20240305100000_001.mp4", false, false, "cam", 0.4);
  // Clearing accepts the name with its .kq ending. The row was at 0.4 and not yet cached, so both
  // it and the device's progress fall back to 0.
  f.files.clearCacheActiveStateByMessage("cam", "20240305100000_001.mp4.kq");
  EXPECT_TRUE(f.state.currentDownloadFileName["cam"].empty());
  EXPECT_DOUBLE_EQ(f.entry("cam", 0).downloadProgress, 0);
  EXPECT_DOUBLE_EQ(f.progress("cam"), 0);

  f.files.updateCachedTimelineFiles("20240305101000_001.mp4", true, true, "cam", 1);
  // The finishing update has just emptied the current name. It is put back by hand so that the
  // clear finds this file active and has to decide by the row's cached state.
  f.state.currentDownloadFileName["cam"] = "20240305101000_001.mp4";
  f.files.clearCacheActiveStateByMessage("cam", "20240305101000_001.mp4");
  EXPECT_DOUBLE_EQ(f.entry("cam", 1).downloadProgress, 1) << "a cached row stays full";
  EXPECT_DOUBLE_EQ(f.progress("cam"), 1);
}

TEST(LocalCacheFileState, OnlyTheBatchFilesEndCompletesItsWait) {
  FileStateFixture f;
  // The map shares this object with the test, so isFinished() shows at once whether a call
  // completed the wait.
  auto waiting = std::make_shared<widgets::OneShotCompletion>();
  f.control.batchFileCompleters["nvr"] = waiting;
  f.files.notifyBatchFileStatusByMessage("nvr", "a.mp4", true, true);
  EXPECT_FALSE(waiting->isFinished()) << "no batch file named";
  f.control.batchCurrentFileNameByMainId["nvr"] = "a.mp4";
  f.files.notifyBatchFileStatusByMessage("nvr", "a.mp4", false, true);
  EXPECT_FALSE(waiting->isFinished()) << "progress never completes";
  f.files.notifyBatchFileStatusByMessage("nvr", "b.mp4", true, true);
  EXPECT_FALSE(waiting->isFinished()) << "another file";
  // The last flag is false here and the wait still finishes, so a batch does not hang on a file
  // that ended badly.
  f.files.notifyBatchFileStatusByMessage("nvr", "", true, false);
  ASSERT_TRUE(waiting->isFinished()) << "an empty file is the batch file";

  // The path and the ending are dropped before comparing, in either letter case; an empty batch
  // name matches no file.
  EXPECT_TRUE(LocalReplayFileStateController::isSameBatchFileName("x/a.mp4.KQ", "a.mp4"));
  EXPECT_FALSE(LocalReplayFileStateController::isSameBatchFileName("a.mp4", ""));
}

TEST(LocalCacheValues, KindTable) {
  struct Row {
    bool timeline, cached, nvr;
    CacheSourceKind kind;
  };
  // Without timeline or cached the answer is cardFile, even for an NVR. Otherwise the NVR comes
  // first, then a cached copy, then the timeline: {false, true, true} gives nvrChannel although
  // the file is cached.
  const Row rows[] = {
      {false, false, false, CacheSourceKind::cardFile},   {false, false, true, CacheSourceKind::cardFile},
      {true, true, false, CacheSourceKind::cachedCopy},   {false, true, false, CacheSourceKind::cachedCopy},
      {true, false, true, CacheSourceKind::nvrChannel},   {false, true, true, CacheSourceKind::nvrChannel},
      {true, false, false, CacheSourceKind::cardTimeline},
  };
  for (const Row& r : rows)
    EXPECT_EQ(local_cache::chooseCacheSourceKind(r.timeline, r.cached, r.nvr), r.kind)
        << r.timeline << r.cached << r.nvr;
}

TEST(LocalCacheValues, ShownProgressOverTheDevicesStreams) {
  struct Row {
    bool nvr;
    int64_t sensors, virtualOne;
    double scale;
  };
  // An NVR has scale 1 despite 3 sensors and a virtual stream. For other devices the virtual
  // stream changes the result: 3 sensors give 4 without it and 8 with it.
  const Row rows[] = {{true, 3, 1, 1}, {false, 0, 0, 2}, {false, 1, 0, 3}, {false, 3, 0, 4},
                      {false, 4, 0, 5}, {false, 5, 1, 10}, {false, 3, 1, 8}, {false, 2, 1, 4}};
  for (const Row& r : rows)
    EXPECT_DOUBLE_EQ(local_cache::cacheProgressTotalScale(r.nvr, r.sensors, r.virtualOne), r.scale) << r.sensors;
  // The raw value is divided by the scale, 0.8 / 8 = 0.1, then kept within 0 and 0.99; -0.5 / 2
  // ends as 0. The done flag skips this and gives 1.
  EXPECT_DOUBLE_EQ(local_cache::localCacheDisplayProgress(0.8, 8, false), 0.1);
  EXPECT_DOUBLE_EQ(local_cache::localCacheDisplayProgress(0.8, 1, false), 0.8);
  EXPECT_DOUBLE_EQ(local_cache::localCacheDisplayProgress(1.0, 1, false), 0.99);
  EXPECT_DOUBLE_EQ(local_cache::localCacheDisplayProgress(0.2, 1, true), 1);
  EXPECT_DOUBLE_EQ(local_cache::localCacheDisplayProgress(-0.5, 2, false), 0);
}

TEST(LocalCacheValues, ExportTarget) {
  // Blanks around the directory go, its trailing slash is not doubled, and the .kq ending of the
  // file is dropped.
  EXPECT_EQ(local_cache::localExportTargetPath("  /home/u/Videos/ ", "x.mp4.kq"), "/home/u/Videos/x.mp4");
  EXPECT_EQ(local_cache::localExportTargetPath("/home/u/录像", "x.mp4"), "/home/u/录像/x.mp4");
  EXPECT_EQ(local_cache::localExportTargetPath("/v", "x.mp4.KQ"), "/v/x.mp4.KQ") << "only the exact ending";
  // A blank directory leaves nowhere to write. The next two lines refuse a name that would lead
  // out of the directory and one that is empty once .kq is removed.
  EXPECT_FALSE(local_cache::localExportTargetPath("   ", "x.mp4"));
  EXPECT_FALSE(local_cache::localExportTargetPath("/v", "../x.mp4")) << "a name from the device stays a name";
  EXPECT_FALSE(local_cache::localExportTargetPath("/v", ".kq"));
}

TEST(LocalCacheValues, CacheEventForms) {
  using engine::EncodableList;
  using engine::EncodableValue;
  // The short form is handle, event name, file, percent, channel. Integers may arrive as 32 or 64
  // bits, and a fractional percent is cut, 80.7 to 80.
  const auto shortForm = local_cache::readCacheEvent(
      EncodableList{EncodableValue(int64_t{7}), EncodableValue("CacheRecordSourceProgress"), EncodableValue("/c/a.kq"),
                    EncodableValue(80.7), EncodableValue(int32_t{3})});
  ASSERT_TRUE(shortForm);
  EXPECT_EQ(shortForm->handle, 7);
  EXPECT_EQ(shortForm->name, "CacheRecordSourceProgress");
  EXPECT_EQ(shortForm->file, "/c/a.kq");
  EXPECT_EQ(shortForm->percent, 80);
  EXPECT_EQ(shortForm->channel, 3);

  // The long form has record_event in second place, which moves the name, file and percent one
  // place to the right.
  const auto longForm = local_cache::readCacheEvent(
      EncodableList{EncodableValue(int32_t{7}), EncodableValue("record_event"), EncodableValue("CacheRecordSourceFinished"),
                    EncodableValue("/c/b.kq"), EncodableValue(int32_t{100})});
  ASSERT_TRUE(longForm);
  EXPECT_EQ(longForm->name, "CacheRecordSourceFinished");
  EXPECT_EQ(longForm->file, "/c/b.kq");
  EXPECT_EQ(longForm->percent, 100);
  EXPECT_FALSE(longForm->channel) << "L[4] in both forms: here the percent 100, outside 0..63";

  // An event name that does not belong to caching gives no result, and neither does a handle sent
  // as text.
  EXPECT_FALSE(local_cache::readCacheEvent(EncodableList{EncodableValue(int32_t{7}), EncodableValue("RecordPlayOK")}));
  EXPECT_FALSE(local_cache::readCacheEvent(EncodableList{EncodableValue("7"), EncodableValue("CacheRecordSourceStart")}));
  // Handle and name are enough; the absent fields fall back to an empty file and 0 percent.
  const auto bare = local_cache::readCacheEvent(
      EncodableList{EncodableValue(int32_t{1}), EncodableValue("ExportCacheRecordSourceDone")});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->file.empty());
  EXPECT_EQ(bare->percent, 0);
  // 1 << 40 has 0 in its low 32 bits, so narrowing it before the range check would turn it into
  // channel 0.
  const auto farChannel = local_cache::readCacheEvent(
      EncodableList{EncodableValue(int32_t{1}), EncodableValue("CacheRecordSourceStart"), EncodableValue("a"),
                    EncodableValue(int32_t{0}), EncodableValue(int64_t{1} << 40)});
  ASSERT_TRUE(farChannel);
  EXPECT_FALSE(farChannel->channel) << "a channel outside 0..63 names none";
}

TEST(LocalCacheValues, EndStatusTexts) {
  // The second argument picks the export or the cache wording for a failure, while a cancel during
  // an export has its own text. A finished event has no end status.
  EXPECT_EQ(local_cache::cacheEndStatusKey("CacheRecordSourceCanceled", true), "操作已取消");
  EXPECT_EQ(local_cache::cacheEndStatusKey("CacheRecordSourceFailedOpen", true), "导出失败");
  EXPECT_EQ(local_cache::cacheEndStatusKey("CacheRecordSourceFailedOpen", false), "缓存失败");
  EXPECT_FALSE(local_cache::cacheEndStatusKey("CacheRecordSourceFinished", false));
}

// Builds a two-hour recording with frame marks at its start and one hour later. The second mark's
// number fits the rate of 25: 3600 * 25 = 90000.
model::RecordTimeLineModel timelineAt(const QDateTime& start, int64_t alarm, int64_t frameLen) {
  model::RecordTimeLineModel line("20240101100000_001.mp4", 0, alarm, start, start.addSecs(7200), 7200, frameLen, 0);
  line.frames.emplace_back(start, 0, 25);
  line.frames.emplace_back(start.addSecs(3600), 90000, 25);
  return line;
}

TEST(LocalCacheValues, TimelineSpanThirtyFrameRule) {
  const QDateTime start(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
  EXPECT_FALSE(local_cache::timelineDownloadSpan(timelineAt(start, 1, 29))) << "29 frames of an ordinary recording";
  const auto kept = local_cache::timelineDownloadSpan(timelineAt(start, 14, 29));
  ASSERT_TRUE(kept) << "24H recordings go however short";
  // The text comparison also pins the key order f, s, e, which a plain nlohmann::json would sort
  // to e, f, s. The end 29 is the start 0 plus the frame count.
  EXPECT_EQ(kept->getData().dump(), R"({"f":"20240101100000_001.mp4","s":0,"e":29})");
  EXPECT_TRUE(local_cache::timelineDownloadSpan(timelineAt(start, 1, 30)));
  model::RecordTimeLineModel bare("a", 0, 1, start, start.addSecs(60), 60, 500, 0);
  EXPECT_FALSE(local_cache::timelineDownloadSpan(bare)) << "no frames";
}

// The span starts at the recording's first frame in winter and in summer, whatever the
// zone's offset is today.
TEST(LocalCacheValues, TimelineSpanAcrossDaylightSaving) {
  const char* old = std::getenv("TZ");
  // The value is copied because the pointer from getenv may no longer be valid once setenv has
  // run.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  for (const char* zone : {"Europe/Berlin", "Australia/Sydney", "America/New_York"}) {
    setenv("TZ", zone, 1);
    tzset();
    // Without zone data both offsets would be equal and the loop below would prove nothing, so the
    // test stops here in that case.
    ASSERT_NE(QDateTime(QDate(2024, 1, 10), QTime(12, 0)).offsetFromUtc(),
              QDateTime(QDate(2024, 7, 10), QTime(12, 0)).offsetFromUtc())
        << zone << " has daylight saving";
    // Whatever offset applies today, one of the two days has the other one, so a span computed
    // from today's offset would miss 0 on that day.
    for (const QDate day : {QDate(2024, 1, 10), QDate(2024, 7, 10)}) {
      const auto span = local_cache::timelineDownloadSpan(timelineAt(QDateTime(day, QTime(10, 0), Qt::UTC), 1, 200000));
      ASSERT_TRUE(span) << zone;
      EXPECT_EQ(span->start, 0) << zone << " " << day.toString(Qt::ISODate).toStdString();
    }
  }
  // TZ belongs to the whole process; left changed, it would move local times in the tests that run
  // after this one.
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(LocalDownloadSizeWatch, ReadsEverySecondUntilStopped) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/a.mp4.kq").toStdString();
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(100, 'x'));
  // QFile buffers its writes; without the flush the size on disk would lag behind and the watch
  // would read an old count.
  file.flush();
  AppLocalPlayState state;
  {
    // The inner scope ends the watch before the clock, so the timers it leaves can be counted
    // afterwards.
    LocalDownloadSizeWatch watch(state.currentDownloadBytes, state.currentDownloadFilePath);
    watch.start("cam", path);
    EXPECT_EQ(state.currentDownloadBytes.at("cam")->value(), 100) << "read at once";
    EXPECT_EQ(state.currentDownloadFilePath.at("cam"), path);
    file.write(QByteArray(50, 'x'));
    file.flush();
    // 999 ms and then 1 ms show that the next read falls exactly on the full second.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(state.currentDownloadBytes.at("cam")->value(), 100);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(state.currentDownloadBytes.at("cam")->value(), 150);

    watch.stop("cam");
    file.write(QByteArray(50, 'x'));
    file.flush();
    clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(state.currentDownloadBytes.at("cam")->value(), 150) << "stopped, the count kept";
    EXPECT_FALSE(state.currentDownloadFilePath.count("cam"));

    watch.start("cam", path);
    watch.start("nvr_1", (dir.path() + "/missing").toStdString());
    EXPECT_EQ(state.currentDownloadBytes.at("nvr_1")->value(), 0) << "a missing file counts 0";
    // Starting again with an empty path replaces the running watch: the count goes back to 0 and
    // no new watch begins.
    watch.start("cam", "");
    EXPECT_EQ(state.currentDownloadBytes.at("cam")->value(), 0) << "a new watch starts from 0";
    EXPECT_FALSE(watch.isWatching("cam"));
    state.currentDownloadFilePath.erase("nvr_1");
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(watch.isWatching("nvr_1")) << "a forgotten path ends its watch";
    // Leaves one watch running so that the destructor has a timer to cancel.
    watch.start("cam", path);
  }
  EXPECT_EQ(clock.pendingTimers(), 0u) << "the watch's end cancels every timer";
}

}  // namespace
}  // namespace pages
