/*
 * Drives the single-file cache and the batch download through scripted ports, a fake clock and
 * hand-sent player events, then checks the calls they make, the state they share and the texts
 * they show. CacheWorld builds the cache over ports that record their arguments; BatchWorld
 * derives from it and puts a batch over the same cache, state and control. A typical test
 * registers a recording, starts a request, looks at what the ports recorded and feeds the player's
 * events back through handleCacheEvent. The ports answer without suspending, apart from a
 * cached-copy lookup given a delay, so most steps finish inside the call that starts them. Where
 * something does wait, the test itself has to advance the clock, send an event or cancel.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/fake_clock.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/records/record_file_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/local_batch_download.h"
#include "pages/app_loca_play/local_record_cache.h"
#include "widgets/tests/file_panel_scripted_adapter.h"
#include "translations/tr.h"

namespace pages {
namespace local_record_cache_test {

using engine::EncodableList;
using engine::EncodableValue;
using model::DeviceConnectState;

// Ready-made port answers. Nothing in these bodies suspends, so the code that awaits them runs on
// within the same call and a test can check the outcome without an event loop.
QCoro::Task<bool> answer(bool value) { co_return value; }
QCoro::Task<void> nothing() { co_return; }
QCoro::Task<std::optional<std::string>> path(std::optional<std::string> value) { co_return value; }
// Takes the value by copy because the coroutine outlives the port call while it sleeps; a
// reference to the caller's local would dangle by the time it returns.
QCoro::Task<std::optional<std::string>> later(std::optional<std::string> value, std::chrono::milliseconds delay) {
  co_await core::sleepFor(delay);
  co_return value;
}

// Arguments of one cacheRecordSource call. The port fills it by position, so reordering the four
// integers here would still compile but swap them in the checks.
struct NativeCall {
  int64_t handle, size, stream, kind;
  std::string name, exportName;
};

// A camera "cam" and the NVR "nvr" with its channel 2, the calls the cache makes of the
// device and the player, and the player's cache events sent back.
struct CacheWorld {
  // Members are built in this order and destroyed in reverse: the clock has to exist before
  // ScopedClock takes it and outlive everything below that may sleep on it.
  core::FakeClock clock;
  core::ScopedClock scoped{clock};
  QTemporaryDir dir;
  AppLocalPlayState state;
  file_panel_test::ScriptedAdapter adapter;
  // A reference into the adapter, which therefore has to be declared first. The cache gets this
  // object and the batch gets the adapter too, so both see one set of messages, busy flags and
  // completers.
  widgets::ReplayTimelineFilePanelControlState& control = adapter.state;
  std::shared_ptr<model::DeviceModel> camera = deviceOf("cam", "");
  std::shared_ptr<model::DeviceModel> nvr = deviceOf("nvr", "");
  // Recordings, progress and the current file name of the channel are kept under "nvr_2", while
  // its status text goes under the main id "nvr".
  std::shared_ptr<model::DeviceModel> channel = deviceOf("nvr_2", "nvr_2");
  std::map<std::string, std::string> cachedCopies;  // "<name>.kq" -> path
  std::chrono::milliseconds lookupDelay{0};          // how long the cached-copy lookup takes on the clock
  // The player's reply to a cache request. It is read at each call, so a test can have one request
  // refused and the next accepted.
  bool nativeAnswer = true;
  // These lists grow in call order and are not reset, so a test compares totals since the world
  // was built; an empty list shows that the step was not reached.
  std::vector<NativeCall> native;
  std::vector<std::string> wholeFiles;
  std::vector<device::RecordTimeLineDown> spans;
  std::vector<int64_t> nvrSeconds;
  std::vector<local_cache::CacheSourceKind> stops;
  std::vector<int64_t> cancels;
  std::vector<QString> snacks;
  // Declared last so that it is destroyed first, while the state, the control and the members
  // captured by its ports still exist.
  std::unique_ptr<LocalRecordCache> cache;

  // Builds a device that is already connected, which is the one condition the readiness port below
  // tests.
  static std::shared_ptr<model::DeviceModel> deviceOf(const std::string& id, const std::string& nvrId) {
    auto info = std::make_shared<model::DeviceInfo>(id, "pw", "IPC", "C1", QDateTime(), std::nullopt, "", 0, id, false, "c");
    auto device = std::make_shared<model::DeviceModel>(id, info);
    device->nvrId = nvrId;
    device->connectState.set(DeviceConnectState::connected);
    return device;
  }

  // The port lambdas capture this, so a world has to stay where it was built; a copy or move would
  // leave them pointing at the old object.
  CacheWorld() {
    LocalRecordCachePorts ports;
    ports.cachedCopy = [this](std::string name, std::string) {
      const auto found = cachedCopies.find(name);
      std::optional<std::string> copy = found == cachedCopies.end() ? std::nullopt : std::optional<std::string>(found->second);
      // Without a delay the answer is ready at once. With one, the request stays suspended until
      // the test advances the clock, which opens a gap for a second request.
      return lookupDelay.count() > 0 ? later(std::move(copy), lookupDelay) : path(std::move(copy));
    };
    // Knows main devices alone: the channel id "nvr_2" gives null, as does any unknown id.
    ports.listedMainDevice = [this](const std::string& mainId) { return mainId == "cam" ? camera : mainId == "nvr" ? nvr : nullptr; };
    ports.sessionHandle = [](const std::string& mainId) -> std::optional<int64_t> {
      if (mainId == "cam") return 11;
      return std::nullopt;  // the NVR gets a temporary handle
    };
    ports.describeDevice = [](int64_t, CacheDevice, bool) { return answer(true); };
    ports.startWholeFile = [this](std::string, std::string name) {
      wholeFiles.push_back(name);
      return answer(true);
    };
    ports.startTimelineDown = [this](std::string, std::vector<device::RecordTimeLineDown> list) {
      // Spans are appended rather than replaced, so several requests add up in one list.
      spans.insert(spans.end(), list.begin(), list.end());
      return answer(true);
    };
    ports.prepareNvrDownload = [this](widgets::NvrCompatibleInfo, std::optional<std::string>,
                                      std::shared_ptr<model::RecordFileModel>, int64_t seconds) {
      nvrSeconds.push_back(seconds);
      return answer(true);
    };
    ports.stopDeviceTransfer = [this](widgets::NvrCompatibleInfo, local_cache::CacheSourceKind kind) {
      stops.push_back(kind);
      return nothing();
    };
    // The call is recorded before the answer is given, so a refused request still shows up in
    // native.
    ports.cacheRecordSource = [this](int64_t handle, int64_t size, int64_t stream, int64_t kind, std::string name,
                                     std::string exportName) {
      native.push_back({handle, size, stream, kind, name, exportName});
      return answer(nativeAnswer);
    };
    ports.cancelCacheRecordSource = [this](int64_t handle) {
      cancels.push_back(handle);
      return nothing();
    };
    // Turns the handle and channel index of an event back into a device. Handle 11 is the camera
    // whatever the index; the channel needs both the temporary handle stored for "nvr" and index
    // 2. Anything else, such as handle 99 or index 70, resolves to nothing.
    ports.resolveEventTarget = [this](int64_t handle, std::optional<int> index) -> std::optional<LocalCacheEventTarget> {
      if (handle == 11) return LocalCacheEventTarget{camera, camera, widgets::nvrCompatibleInfoOf(*camera)};
      const int64_t* nvrSlot = state.deviceTempClientPtr.find("nvr");
      if (nvrSlot && handle == *nvrSlot && index == 2)
        return LocalCacheEventTarget{channel, nvr, widgets::nvrCompatibleInfoOf(*channel)};
      return std::nullopt;
    };
    ports.snack = [this](const QString&, const QString& text) { snacks.push_back(text); };
    LocalCacheReadinessPorts ready;
    ready.isReady = [](const model::DeviceModel& device) { return device.connectState.value() == DeviceConnectState::connected; };
    // Readiness messages are dropped, so snacks holds nothing but the texts sent through the
    // cache's own port.
    ready.snack = [](const QString&) {};
    state.recordDir = dir.path().toStdString();
    cache = std::make_unique<LocalRecordCache>(std::move(ports), std::move(ready), state, control);
  }

  // Registers a recording twice under the device id: as the model that supplies size and timeline,
  // and as the row whose progress and downloaded flag the events change. Both lists are appended
  // to, so row(id, i) is the i-th file added. Without a line the recording is handled as a whole
  // card file, and its size of 4096 is what the player gets.
  void addRecord(const std::string& deviceId, const std::string& name, std::shared_ptr<model::RecordTimeLineModel> line = {}) {
    auto record = std::make_shared<model::RecordFileModel>(name, 1, QDateTime(QDate(2024, 3, 5), QTime(10, 0)), 4096,
                                                           nlohmann::json(), -1, line);
    state.recordings.update([&](auto& all) { all[deviceId].push_back(record); });
    widgets::RecordFileTimeline row;
    row.fileName = name;
    state.timelineRecordings.update([&](auto& all) { all[deviceId].push_back(row); });
  }
  // The span runs 600 seconds from start to end whatever the duration argument says, so passing a
  // duration of 0 exposes the fallback to the span's own length. The alarm and frame count decide
  // whether a span is downloaded at all.
  static std::shared_ptr<model::RecordTimeLineModel> timeline(int64_t alarm, int64_t frameLen, int64_t duration = 600) {
    const QDateTime start(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    auto line = std::make_shared<model::RecordTimeLineModel>("20240305100000_001.mp4", 0, alarm, start,
                                                             start.addSecs(600), duration, frameLen, 0);
    line->frames.emplace_back(start, 0, 25);
    return line;
  }
  // Gives the result of a task that ends inside this call. An unset optional means it is still
  // suspended and equals neither true nor false, so the callers' checks also prove that nothing
  // waited. The callback refers to the local result, so a task that has to wait needs a variable
  // that outlives it, as in the test with two quick exports.
  std::optional<bool> run(QCoro::Task<bool> task) {
    std::optional<bool> result;
    std::move(task).then([&result](bool value) { result = value; });
    return result;
  }
  // Sends the short form of a player event, whose items are read by position: handle, event name,
  // file, percent, channel index. The default index of -1 suits a plain camera.
  void event(int64_t handle, const std::string& name, const std::string& file, int percent = 0, int index = -1) {
    cache->handleCacheEvent(EncodableList{EncodableValue(handle), EncodableValue(name), EncodableValue(file),
                                          EncodableValue(int32_t{percent}), EncodableValue(int32_t{index})});
  }
  // Dereferences the lookup, so it may be called only after a message has been set for that main
  // id.
  QString status(const std::string& mainId) { return *control.operationMessagesByMainId.find(mainId); }
  // Fetch the row again for each check instead of keeping the reference, since an update of the
  // list may replace the row.
  const widgets::RecordFileTimeline& row(const std::string& deviceId, size_t i) { return state.timelineRecordings.find(deviceId)->at(i); }
};

const std::string kCard = "20240305100000_001.mp4";

TEST(LocalRecordCache, CardFileFromStartToFinished) {
  CacheWorld w;
  w.addRecord("cam", kCard);
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.camera, kCard)), true);
  EXPECT_EQ(w.wholeFiles, std::vector<std::string>{kCard});
  ASSERT_EQ(w.native.size(), 1u);
  EXPECT_EQ(w.native[0].handle, 11);
  EXPECT_EQ(w.native[0].size, 4096);
  EXPECT_EQ(w.native[0].stream, 0);
  // The kind tells the player where the data comes from: 0 here for a whole card file, and in the
  // tests below 1 for a timeline span, 2 for a cached copy and 3 for an NVR channel.
  EXPECT_EQ(w.native[0].kind, 0);
  EXPECT_EQ(w.native[0].exportName, "");
  EXPECT_EQ(w.status("cam"), shell::trKey("缓存中"));
  EXPECT_TRUE(w.cache->files().isTargetFileCaching("cam", kCard));
  EXPECT_EQ(w.state.recordType["cam"], LocalRecordSource::cardFile);

  // No end event has come yet, so the first request still holds the file. The repeat returns false
  // and tells the user why.
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.camera, kCard)), false);
  EXPECT_EQ(w.native.size(), 1u) << "a second start of the file sends nothing";
  ASSERT_EQ(w.snacks.size(), 1u);
  EXPECT_EQ(w.snacks[0], shell::trKey("文件正在缓存,请稍候"));

  // The byte count is read from the file on disk, so 300 real bytes are written and flushed before
  // the start event; unflushed data could still leave the size at 0.
  const std::string written = w.state.recordDir + "/" + kCard + ".kq";
  QFile file(QString::fromStdString(written));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(300, 'x'));
  file.flush();
  w.event(11, "CacheRecordSourceStart", written);
  EXPECT_EQ(w.state.currentDownloadBytes.at("cam")->value(), 300);
  // 80 percent of one part out of two: 0.8 / 2 = 0.4. The row reaches 1 with the finished event.
  w.event(11, "CacheRecordSourceProgress", written, 80);
  EXPECT_DOUBLE_EQ(w.row("cam", 0).downloadProgress, 0.4) << "a plain camera counts two parts";
  w.event(11, "CacheRecordSourceFinished", written, 100);
  EXPECT_TRUE(w.row("cam", 0).isDownload);
  EXPECT_DOUBLE_EQ(w.row("cam", 0).downloadProgress, 1);
  EXPECT_EQ(w.status("cam"), local_cache::singleDoneText(false));
  EXPECT_FALSE(*w.control.operationBusyByMainId.find("cam"));
  EXPECT_FALSE(w.cache->sizeWatch().isWatching("cam"));
  EXPECT_EQ(w.state.currentDownloadBytes.at("cam")->value(), 300) << "the count stays after the end";

  // With a known handle this event would set the failure text. Handle 99 resolves to no device, so
  // the finished status has to survive it.
  w.event(99, "CacheRecordSourceFailedOpen", written);
  EXPECT_EQ(w.status("cam"), local_cache::singleDoneText(false)) << "an unknown handle changes nothing";
}

// Checks the lower frame limit and the stream number that alternates between requests. The refused
// short span must not use up a turn: the first accepted span still moves the stream from 2 to 3,
// and the next one moves it back to 2.
TEST(LocalRecordCache, TimelineSpansTakeTurnsOnTheStream) {
  CacheWorld w;
  w.addRecord("cam", "short.mp4", CacheWorld::timeline(1, 29));
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.camera, "short.mp4")), false);
  EXPECT_TRUE(w.spans.empty());
  EXPECT_TRUE(w.native.empty()) << "29 frames of an ordinary recording are not downloaded";

  // The same 29 frames that were refused for alarm 1 pass for alarm 14, so the limit depends on
  // the alarm value and not on the count alone.
  w.addRecord("cam", "h24.mp4", CacheWorld::timeline(14, 29));
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.camera, "h24.mp4")), true);
  ASSERT_EQ(w.spans.size(), 1u);
  EXPECT_EQ(w.spans[0].end, 29);
  ASSERT_EQ(w.native.size(), 1u);
  EXPECT_EQ(w.native[0].kind, 1);
  EXPECT_EQ(w.native[0].stream, 3) << "from the initial 2";
  // The end event frees the camera; without it the next request would be refused because a
  // transfer is still in progress.
  w.event(11, "CacheRecordSourceFinished", "h24.mp4");
  w.addRecord("cam", "long.mp4", CacheWorld::timeline(1, 500));
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.camera, "long.mp4")), true);
  EXPECT_EQ(w.native.back().stream, 2);
}

// When the player refuses a job, the transfer prepared on the device has to be stopped as well,
// and the file name, the in-progress mark and the status must be put back. The second half proves
// it by starting the same file again.
TEST(LocalRecordCache, NvrChannelRefusedByThePlayerStopsTheDevice) {
  CacheWorld w;
  // A duration of 0 makes the cache use the distance from start to end, 10:00 to 10:10, so both
  // the device and the player get 600. For this kind the size argument carries seconds, not bytes.
  w.addRecord("nvr_2", kCard, CacheWorld::timeline(1, 500, 0));
  w.nativeAnswer = false;
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.channel, kCard)), false);
  EXPECT_EQ(w.nvrSeconds, std::vector<int64_t>{600});
  ASSERT_EQ(w.native.size(), 1u);
  EXPECT_EQ(w.native[0].kind, 3);
  EXPECT_EQ(w.native[0].stream, 2) << "the channel index";
  EXPECT_EQ(w.native[0].size, 600) << "no duration: the span's length";
  EXPECT_GT(w.native[0].handle, 0) << "a temporary handle for the NVR";
  EXPECT_EQ(w.stops, std::vector<local_cache::CacheSourceKind>{local_cache::CacheSourceKind::nvrChannel});
  EXPECT_TRUE(w.state.currentDownloadFileName["nvr_2"].empty());
  EXPECT_FALSE(w.cache->files().isDeviceCachingInProgress("nvr_2"));
  EXPECT_EQ(w.status("nvr"), shell::trKey("缓存失败"));

  w.nativeAnswer = true;
  EXPECT_EQ(w.run(w.cache->cacheRecordSourceM(w.channel, kCard)), true);
  EXPECT_EQ(w.native.back().handle, w.native.front().handle) << "the same temporary handle";
  // The event needs the temporary handle as well as index 2 to reach the channel. The same 80
  // percent that gave a plain camera 0.4 gives 0.8 here, as nothing is halved.
  w.event(w.native.back().handle, "CacheRecordSourceProgress", kCard, 80, 2);
  EXPECT_DOUBLE_EQ(w.row("nvr_2", 0).downloadProgress, 0.8) << "a channel counts one part";
  // The bar must stay at 0.8 instead of moving to 0.9: an index out of range may not fall back to
  // some other channel.
  w.event(w.native.back().handle, "CacheRecordSourceProgress", kCard, 90, 70);
  EXPECT_DOUBLE_EQ(w.row("nvr_2", 0).downloadProgress, 0.8) << "a channel outside 0..63 names nothing";
}

TEST(LocalRecordCache, ExportIntoANonAsciiFolderMovesTheBridgeFile) {
  CacheWorld w;
  const std::string copy = w.state.recordDir + "/cached.kq";
  // Puts an empty file on disk so that the path returned by the lookup really exists; the
  // temporary closes it at the end of the statement.
  QFile(QString::fromStdString(copy)).open(QIODevice::WriteOnly);
  w.cachedCopies[kCard + ".kq"] = copy;
  w.addRecord("cam", kCard);
  const QString folder = w.dir.path() + "/导出 录像";
  ASSERT_TRUE(QDir().mkpath(folder));
  // The folder comes with blanks around it and a trailing slash, yet the file later lands directly
  // in it, so the path is tidied before the name is joined on. The blank inside the folder name
  // has to stay.
  EXPECT_EQ(w.run(w.cache->exportRecordSourceM(w.camera, kCard, " " + folder.toStdString() + "/ ")), true);
  ASSERT_EQ(w.native.size(), 1u);
  EXPECT_EQ(w.native[0].kind, 2) << "from the cached copy, no device command";
  EXPECT_TRUE(w.wholeFiles.empty());
  ASSERT_EQ(w.control.pendingNativeExportMovesByMainId.count("cam"), 1u);
  const std::string bridge = w.native[0].exportName;
  EXPECT_NE(bridge, (folder + "/" + QString::fromStdString(kCard)).toStdString()) << "the player writes an ASCII path";
  EXPECT_EQ(w.status("cam"), shell::trKey("导出中"));

  // Plays the player's part by writing the export at the bridge path, so the done event has a file
  // to move.
  QFile written(QString::fromStdString(bridge));
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  written.write("video");
  written.close();
  // This event does the move and sets the final text. The finished event that follows it must
  // neither repeat the move nor overwrite the text.
  w.event(11, "CacheRecordSourceExportDone", "");
  EXPECT_TRUE(QFile::exists(folder + "/" + QString::fromStdString(kCard)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(bridge)));
  EXPECT_EQ(w.status("cam"), local_cache::singleDoneText(true));
  w.event(11, "CacheRecordSourceFinished", "");
  EXPECT_EQ(w.status("cam"), local_cache::singleDoneText(true)) << "the later end changes no status";
  EXPECT_TRUE(w.control.pendingNativeExportMovesByMainId.empty());

  EXPECT_EQ(w.run(w.cache->exportRecordSourceM(w.camera, kCard, "   ")), false);
  EXPECT_EQ(w.native.size(), 1u) << "a blank folder makes no call";
}

// Two quick exports of one camera: the second, asked while the first still looks for
// its cached copy, is refused and leaves the first's pending move alone.
TEST(LocalRecordCache, ASecondRequestWhileTheFirstWaitsIsRefused) {
  CacheWorld w;
  const std::string other = "20240305110000_001.mp4";
  w.addRecord("cam", kCard);
  w.addRecord("cam", other);
  const QString folder = w.dir.path() + "/导出";
  ASSERT_TRUE(QDir().mkpath(folder));
  // One second of fake time holds the first request between its opening checks and the player
  // call, which is where a second request could slip in.
  w.lookupDelay = std::chrono::seconds(1);
  std::optional<bool> first;
  // Not passed through run, because the task is still suspended when then returns and first has to
  // outlive it.
  w.cache->exportRecordSourceM(w.camera, kCard, folder.toStdString()).then([&first](bool value) { first = value; });
  ASSERT_FALSE(first.has_value()) << "the first waits for the lookup";
  // The move is already registered although the lookup has not answered: a request claims the
  // device before its first wait. If it did so later, the second export would replace this entry.
  ASSERT_EQ(w.control.pendingNativeExportMovesByMainId.count("cam"), 1u);
  const std::string firstBridge = w.control.pendingNativeExportMovesByMainId.at("cam").nativeFilePath;
  EXPECT_EQ(w.run(w.cache->exportRecordSourceM(w.camera, other, folder.toStdString())), false);
  EXPECT_EQ(w.snacks.back(), shell::trKey("文件正在缓存,请稍候"));
  EXPECT_EQ(w.control.pendingNativeExportMovesByMainId.at("cam").nativeFilePath, firstBridge);
  // Ends the sleep; processEvents then lets work queued on the event loop run before the result is
  // read.
  w.clock.advance(std::chrono::seconds(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(first, true);
  ASSERT_EQ(w.native.size(), 1u) << "one job reached the player";
  EXPECT_EQ(w.native[0].name, kCard);
  EXPECT_EQ(w.native[0].exportName, firstBridge);
}

// The same failed-open event gives the caching or the exporting text depending on what was
// started, so the kind of job has to be remembered until it ends. Each row gets its own world so
// that no status carries over.
TEST(LocalRecordCache, EndEventsSetTheStatus) {
  struct Row {
    const char* event;
    bool isExport;
    const char* status;
  };
  const Row rows[] = {{"CacheRecordSourceFailedOpen", false, "缓存失败"},
                      {"CacheRecordSourceFailedOpen", true, "导出失败"},
                      {"CacheRecordSourceCanceled", true, "操作已取消"}};
  for (const Row& row : rows) {
    CacheWorld w;
    w.addRecord("cam", kCard);
    const auto started = row.isExport ? w.run(w.cache->exportRecordSourceM(w.camera, kCard, w.dir.path().toStdString()))
                                      : w.run(w.cache->cacheRecordSourceM(w.camera, kCard));
    ASSERT_EQ(started, true) << row.event;
    // Stands in for a running batch, which registers the file it waits for and a completion under
    // the main id. Progress must leave the completion open and an end event must finish it.
    w.control.batchCurrentFileNameByMainId["cam"] = kCard;
    auto waiting = std::make_shared<widgets::OneShotCompletion>();
    w.control.batchFileCompleters["cam"] = waiting;
    w.event(11, "CacheRecordSourceProgress", kCard, 50);
    EXPECT_FALSE(waiting->isFinished());
    // The long form: the name in the third item.
    w.cache->handleCacheEvent(EncodableList{EncodableValue(int64_t{11}), EncodableValue("record"),
                                            EncodableValue(row.event), EncodableValue(kCard), EncodableValue(50)});
    EXPECT_EQ(w.status("cam"), shell::trKey(row.status)) << row.event;
    EXPECT_TRUE(waiting->isFinished()) << "the batch file ends as failed";
    EXPECT_TRUE(w.state.currentDownloadFileName["cam"].empty());
    // The progress left by the 50 percent event is taken back, so a file that failed or was
    // cancelled does not look partly loaded.
    EXPECT_DOUBLE_EQ(w.row("cam", 0).downloadProgress, 0);
  }
}

// No player event is sent here: cancel itself has to do the whole clean-up. The completion must be
// finished and not merely dropped from the map, or a batch awaiting it would never go on.
TEST(LocalRecordCache, CancelEndsTheWaitingBatchFile) {
  CacheWorld w;
  w.addRecord("cam", kCard);
  ASSERT_EQ(w.run(w.cache->cacheRecordSourceM(w.camera, kCard)), true);
  auto waiting = std::make_shared<widgets::OneShotCompletion>();
  w.control.batchFileCompleters["cam"] = waiting;
  w.control.batchCurrentFileNameByMainId["cam"] = kCard;
  // The marks of a running batch are set by hand because this test has no batch object. Cancel
  // must clear them and leave its own cancel marks raised.
  w.cache->batchRunningMainIds().insert("cam");
  w.state.localReplayBatchCaching.set(true);
  bool done = false;
  w.cache->cancelDeviceCacheDownloadTaskM(w.camera).then([&done] { done = true; });
  ASSERT_TRUE(done);
  EXPECT_TRUE(waiting->isFinished());
  EXPECT_EQ(w.cancels, std::vector<int64_t>{11});
  EXPECT_TRUE(w.control.deviceBatchCancelFlags["cam"]);
  EXPECT_FALSE(w.control.batchFileCompleters.count("cam"));
  EXPECT_FALSE(w.cache->batchRunningMainIds().count("cam"));
  EXPECT_FALSE(w.cache->files().isDeviceCachingInProgress("cam"));
  EXPECT_TRUE(w.state.currentDownloadFileName["cam"].empty());
  EXPECT_TRUE(w.state.localReplayBatchCancelRequested.value());
  EXPECT_FALSE(w.state.localReplayBatchCaching.value());
  EXPECT_EQ(w.status("cam"), shell::trKey("操作已取消"));
}

// The batch over the single-file cache: each started file ends with the event the
// player sends for it, a cached copy of `bytesPerFile` left behind.
struct BatchWorld : CacheWorld {
  std::vector<std::string> failedAsked;
  // This list and trafficAnswers are queues read from the front, one entry per question. Once
  // empty, a failure question gets no choice, while the mobile data question is answered with
  // true.
  std::vector<widgets::ReplayBatchFileFailureAction> failedAnswers;
  std::vector<std::pair<QString, QString>> trafficAsked;
  std::vector<std::optional<bool>> trafficAnswers;
  // As a member of the derived struct it is destroyed before the cache, state and control that it
  // works on.
  std::unique_ptr<LocalBatchDownload> batch;
  // True from start until the batch coroutine has ended, so it tells a finished batch from one
  // that waits.
  bool running = false;

  static QCoro::Task<std::optional<widgets::ReplayBatchFileFailureAction>> choose(std::optional<widgets::ReplayBatchFileFailureAction> c) {
    co_return c;
  }
  static QCoro::Task<std::optional<bool>> decide(std::optional<bool> goOn) { co_return goOn; }

  BatchWorld() {
    LocalBatchPorts ports;
    ports.confirmFileFailure = [this](bool, std::string name) {
      failedAsked.push_back(name);
      std::optional<widgets::ReplayBatchFileFailureAction> choice;
      if (!failedAnswers.empty()) {
        choice = failedAnswers.front();
        failedAnswers.erase(failedAnswers.begin());
      }
      return choose(choice);
    };
    ports.confirmTraffic = [this](QString total, QString threshold) {
      trafficAsked.emplace_back(total, threshold);
      std::optional<bool> goOn = true;
      if (!trafficAnswers.empty()) {
        goOn = trafficAnswers.front();
        trafficAnswers.erase(trafficAnswers.begin());
      }
      return decide(goOn);
    };
    batch = std::make_unique<LocalBatchDownload>(*cache, state, control, std::move(ports),
                                                 [this](const std::string& mainId) { return mainId == "cam" ? camera : nullptr; });
  }
  // Registers each name with the camera and builds the list handed to the batch. The cached flag
  // is set on the returned rows alone; those in timelineRecordings stay as addRecord made them.
  widgets::RecordFileList files(const std::vector<std::string>& names, std::set<std::string> cached = {}) {
    widgets::RecordFileList list;
    for (const auto& name : names) {
      addRecord("cam", name);
      widgets::RecordFileTimeline row;
      row.fileName = name;
      row.isDownload = cached.count(name) != 0;
      list.push_back(row);
    }
    return list;
  }
  void start(widgets::RecordFileList list, bool isExport = false) {
    // Set before the call because a batch can end inside it; set afterwards, it would overwrite
    // the false from the callback.
    running = true;
    batch->runDeviceCacheDownloadTaskM(adapter, camera, std::move(list), isExport, isExport ? dir.path().toStdString() : "")
        .then([this] { running = false; });
  }
  // The player ends the file it transfers now.
  void finishCurrent(int64_t bytes = 0, const char* event = "CacheRecordSourceFinished") {
    // Takes the last started file as the current one, so at least one transfer must have reached
    // the player.
    const std::string name = native.back().name;
    if (bytes > 0) {
      // Copies go under a folder named by the first eight characters of the file name, for
      // instance cam/20240305/20240305100000_001.mp4.kq. The file has to be there before the event
      // goes out, since the batch counts its size while handling the end.
      const QString folder = QString::fromStdString(state.recordDir + "/cam/" + name.substr(0, 8));
      QDir().mkpath(folder);
      QFile copy(folder + "/" + QString::fromStdString(name) + ".kq");
      // A failed ASSERT leaves this helper alone: the end event is then not sent and the test
      // carries on with its own checks.
      ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
      ASSERT_TRUE(copy.resize(bytes)) << "sparse";
    }
    event_(name, event);
  }
  // Inside finishCurrent the parameter event hides the method of that name, so the call has to go
  // through a different name.
  void event_(const std::string& name, const char* event) { CacheWorld::event(11, event, name); }
};

TEST(LocalBatchDownload, CachedItemsAreSkippedInACacheBatchOnly) {
  BatchWorld w;
  w.start(w.files({"20240305100000_001.mp4", "20240305101000_001.mp4", "20240305102000_001.mp4"},
                  {"20240305100000_001.mp4", "20240305102000_001.mp4"}));
  ASSERT_EQ(w.native.size(), 1u) << "one transfer";
  EXPECT_EQ(w.native[0].name, "20240305101000_001.mp4");
  w.finishCurrent();
  EXPECT_FALSE(w.running);
  // The two skipped files count as done along with the one transferred: 2 + 1 = 3.
  EXPECT_EQ(w.adapter.done.value(), 3);
  EXPECT_FALSE(w.cache->batchRunningMainIds().count("cam"));

  BatchWorld e;
  // A SIM number and two files of 150 MiB, 300 MiB together, go well past the first 100 MiB step,
  // so the missing question is not due to too little data.
  e.camera->simCardCcid.set(std::string("8986"));
  e.start(e.files({"20240305100000_001.mp4", "20240305101000_001.mp4"}, {"20240305100000_001.mp4"}), true);
  ASSERT_EQ(e.native.size(), 1u);
  EXPECT_EQ(e.native[0].name, "20240305100000_001.mp4") << "an export takes cached items too";
  e.finishCurrent(150 << 20);
  ASSERT_EQ(e.native.size(), 2u);
  e.finishCurrent(150 << 20);
  EXPECT_FALSE(e.running);
  EXPECT_EQ(e.adapter.done.value(), 2);
  EXPECT_TRUE(e.trafficAsked.empty()) << "an export never asks about mobile data";
}

// The question comes back whenever the total passes the next multiple of 100 MiB. With 60 MiB per
// file the totals are 60 (silent), 120 (asked for 100), 180 (silent) and 240 (asked for 200).
TEST(LocalBatchDownload, MobileDataQuestionEveryHundredMegabytes) {
  BatchWorld w;
  w.camera->simCardImei.set(std::string("860000000000001"));
  w.start(w.files({"20240305100000_001.mp4", "20240305101000_001.mp4", "20240305102000_001.mp4",
                   "20240305103000_001.mp4", "20240305104000_001.mp4"}));
  // 60 MiB is 62,914,560 bytes. Two files make 125,829,120, shown as "120 MB", so the texts count
  // in units of 1024 * 1024.
  constexpr int64_t k60MiB = int64_t{60} << 20;
  w.finishCurrent(k60MiB);
  EXPECT_TRUE(w.trafficAsked.empty());
  w.finishCurrent(k60MiB);
  ASSERT_EQ(w.trafficAsked.size(), 1u);
  EXPECT_EQ(w.trafficAsked[0].first, "120 MB");
  EXPECT_EQ(w.trafficAsked[0].second, "100 MB");
  w.finishCurrent(k60MiB);
  EXPECT_EQ(w.trafficAsked.size(), 1u) << "180 MiB: not yet";
  // Queued before the file ends, because the question is asked and answered inside finishCurrent.
  // The fifth file is then never started.
  w.trafficAnswers = {false};
  w.finishCurrent(k60MiB);
  ASSERT_EQ(w.trafficAsked.size(), 2u);
  EXPECT_EQ(w.trafficAsked[1].first, "240 MB");
  EXPECT_EQ(w.trafficAsked[1].second, "200 MB");
  EXPECT_FALSE(w.running) << "cancel ends the batch";
  EXPECT_EQ(w.native.size(), 4u);
  EXPECT_TRUE(w.adapter.cancelRequested.value());
}

TEST(LocalBatchDownload, FailedFiles) {
  using Choice = widgets::ReplayBatchFileFailureAction;
  // starts counts transfers, repeats included, and done counts files that succeeded. For two files
  // whose first transfer fails, retry gives 3 starts and 2 done, next gives 2 and 1, and cancel
  // gives 1 and 0.
  struct Row {
    const char* name;
    std::vector<Choice> answers;
    size_t starts;
    int done;
  };
  const Row rows[] = {
      {"retry starts the same file again", {Choice::retry}, 3, 2},
      {"next leaves the count unchanged", {Choice::continueNext}, 2, 1},
      {"cancel ends the batch", {Choice::cancel}, 1, 0},
  };
  for (const Row& row : rows) {
    BatchWorld w;
    w.failedAnswers = row.answers;
    w.start(w.files({"20240305100000_001.mp4", "20240305101000_001.mp4"}));
    w.finishCurrent(0, "CacheRecordSourceFailedOpen");
    ASSERT_EQ(w.failedAsked.size(), 1u) << row.name << ": a ready camera is asked at once";
    // Each further transfer needs its own end event, or the batch would still be waiting when
    // running is checked.
    if (row.starts > 1) w.finishCurrent();
    if (row.starts > 2) w.finishCurrent();
    EXPECT_FALSE(w.running) << row.name;
    EXPECT_EQ(w.native.size(), row.starts) << row.name;
    if (row.starts == 3) { EXPECT_EQ(w.native[1].name, w.native[0].name) << row.name; }
    EXPECT_EQ(w.adapter.done.value(), row.done) << row.name;
  }
}

TEST(LocalBatchDownload, SecondRunAndCancelDuringAFile) {
  BatchWorld w;
  w.start(w.files({"20240305100000_001.mp4", "20240305101000_001.mp4"}));
  bool second = false;
  // The refused run must leave the first one untouched: total stays 2 although a third recording
  // has just been added to the camera.
  w.batch->runDeviceCacheDownloadTaskM(w.adapter, w.camera, w.files({"20240305105000_001.mp4"}), false, "")
      .then([&second] { second = true; });
  EXPECT_TRUE(second) << "refused at once";
  EXPECT_EQ(w.native.size(), 1u);
  EXPECT_EQ(w.adapter.total.value(), 2);

  bool cancelled = false;
  // Cancel finishes the completion, so the batch resumes and ends within this call. The file did
  // end without success, but the batch has to see the cancel first and ask nothing.
  w.cache->cancelDeviceCacheDownloadTaskM(w.camera).then([&cancelled] { cancelled = true; });
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(w.running);
  EXPECT_TRUE(w.failedAsked.empty()) << "no failure question after a cancel";
  EXPECT_EQ(w.native.size(), 1u);
  EXPECT_TRUE(w.adapter.cancelRequested.value());

  // The cancel marks left by the previous run must not stop a new one.
  w.start(w.files({"20240305110000_001.mp4"}));
  EXPECT_EQ(w.native.size(), 2u) << "a later batch runs";
  // The later batch ends here, not asleep past the test on its clock.
  bool ended = false;
  w.cache->cancelDeviceCacheDownloadTaskM(w.camera).then([&ended] { ended = true; });
  EXPECT_TRUE(ended);
}

}  // namespace local_record_cache_test
}  // namespace pages

namespace pages::local_record_cache_test {

TEST(LocalRecordCache, DeleteRefusedWhileTheDeviceServesACachedCopy) {
  CacheWorld w;
  const std::string copy = w.state.recordDir + "/a.kq";
  ASSERT_TRUE(QFile(QString::fromStdString(copy)).open(QIODevice::WriteOnly));
  w.cachedCopies[kCard + ".kq"] = copy;
  auto playing = std::make_shared<player_binding::VideoControlState>();
  playing->isPlaying.set(true);
  // The play state is kept under the main id, while the record type and the playing file belong to
  // the channel. The block needs all of them, which is why the camera, a different main device, is
  // not affected.
  w.state.deviceControlStates.put("nvr", playing);
  w.state.recordType["nvr_2"] = LocalRecordSource::nvrCachedCopy;
  // The playing name carries the .kq ending, yet the check for "other.mp4" below has to recognise
  // it as the same file. Any other file gets the more general reason about the device.
  w.state.currentPlayingFileName["nvr_2"] = "other.mp4.kq";
  EXPECT_EQ(w.cache->cacheBlockedReasonWhenPlaying(*w.channel, kCard),
            shell::trKey("当前设备正在播放本地缓存文件，暂不支持删除或缓存其他文件，请先停止播放"));
  EXPECT_EQ(w.cache->cacheBlockedReasonWhenPlaying(*w.channel, "other.mp4"),
            shell::trKey("当前文件正在本地回放播放中，无法删除或重新缓存，请先停止播放"));
  EXPECT_EQ(w.run(w.cache->deleteCachedFileM(w.channel, kCard)), false);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(copy)));
  EXPECT_FALSE(w.cache->cacheBlockedReasonWhenPlaying(*w.camera, kCard)) << "another main device";

  // The very copy that was protected for the channel can be deleted through the camera, since
  // nothing plays there.
  EXPECT_EQ(w.run(w.cache->deleteCachedFileM(w.camera, kCard)), true);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));
  EXPECT_EQ(w.run(w.cache->deleteCachedFileM(w.camera, "never.mp4")), true) << "nothing cached counts as deleted";
}

TEST(LocalRecordCache, PlaybackCachesTheFileItPlays) {
  CacheWorld w;
  w.addRecord("cam", kCard);
  // Marks the file as being cached by playback; no cacheRecordSourceM call is made in this test.
  // The lookup accepts the name with or without the .kq ending.
  w.cache->playbackCacheFileByDevice()["cam"] = kCard;
  EXPECT_TRUE(w.cache->isPlaybackCacheFile(*w.camera, kCard + ".kq"));
  const auto info = widgets::nvrCompatibleInfoOf(*w.camera);
  // The third and fourth items are the loaded and the total amount: 50 / 100 = 0.5, halved to 0.25
  // for a camera that counts two parts.
  w.cache->handlePlaybackCacheEvent("RecordFileLoadProgress",
                                    EncodableList{EncodableValue(int64_t{11}), EncodableValue("x"),
                                                  EncodableValue(int64_t{50}), EncodableValue(int64_t{100})},
                                    *w.camera, info, kCard);
  EXPECT_DOUBLE_EQ(w.row("cam", 0).downloadProgress, 0.25) << "half of a two-part camera";
  EXPECT_EQ(w.state.currentDownloadFileName["cam"], kCard);
  // The sixth item, 42, becomes the row's duration. The same event drops the playback mark and the
  // current file name, so the device no longer counts as loading.
  w.cache->handlePlaybackCacheEvent("RecordFileLoadDone",
                                    EncodableList{EncodableValue(int64_t{11}), EncodableValue("x"), EncodableValue(int64_t{100}),
                                                  EncodableValue(int64_t{100}), EncodableValue(int64_t{0}),
                                                  EncodableValue(int64_t{42})},
                                    *w.camera, info, kCard);
  EXPECT_TRUE(w.row("cam", 0).isDownload);
  EXPECT_EQ(w.row("cam", 0).duration, 42);
  EXPECT_FALSE(w.cache->isPlaybackCacheFile(*w.camera, kCard)) << "forgotten once loaded";
  EXPECT_TRUE(w.state.currentDownloadFileName["cam"].empty());
}

}  // namespace pages::local_record_cache_test

namespace pages::local_record_cache_test {

QCoro::Task<void> told(int* count) {
  ++*count;
  co_return;
}

TEST(LocalRecordCache, StorageFolderAndNvrReplayClearing) {
  for (const bool playerReady : {false, true}) {
    widgets::ReplayTimelineFilePanelControlState control;
    AppLocalPlayState state;
    int userInfos = 0;
    // Just the three ports that refreshing the folder needs are set, so this path must not come to
    // rely on another one. The folder is stored whether or not the player runs.
    LocalRecordCachePorts ports;
    ports.ensureStorageDirectory = [] { return std::optional<std::string>("/cache/7"); };
    ports.playerReady = [playerReady] { return playerReady; };
    ports.sendUserInfo = [&userInfos] { return told(&userInfos); };
    LocalRecordCache cache(std::move(ports), {}, state, control);
    bool done = false;
    cache.refreshLocalStorageDirectory().then([&done] { done = true; });
    ASSERT_TRUE(done);
    EXPECT_EQ(state.recordDir, "/cache/7");
    EXPECT_EQ(userInfos, playerReady ? 1 : 0) << "the player is told only once it runs";
  }

  CacheWorld w;
  model::DeviceDesktop desktop(w.nvr);
  // The channel is noted as playing twice, as bit 2 of the mask and as the value 2 in slot 0 of
  // pindexs. Clearing has to undo both, and an empty slot holds -1 because 0 is a valid channel
  // index.
  desktop.nvrList[2] = w.channel;
  desktop.replayPlayMaskNvr.setBit(2);
  desktop.pindexs.setInt8(0, 2);
  w.state.recordType["nvr_2"] = LocalRecordSource::nvrSlot;
  w.state.currentPlayingFileName["nvr_2"] = kCard;
  w.state.currentDownloadFileName["nvr_2"] = kCard;
  // An entry of an unrelated device, which shows that clearing goes by the NVR's own channels
  // instead of emptying the maps.
  w.state.recordType["cam"] = LocalRecordSource::cardFile;
  w.cache->clearAllNvrReplayState(desktop);
  EXPECT_EQ(desktop.replayPlayMaskNvr.value(), 0);
  EXPECT_EQ(desktop.pindexs.getInt8(0), -1);
  EXPECT_FALSE(w.state.recordType.count("nvr_2"));
  EXPECT_FALSE(w.state.currentPlayingFileName.count("nvr_2"));
  EXPECT_FALSE(w.state.currentDownloadFileName.count("nvr_2"));
  EXPECT_TRUE(w.state.recordType.count("cam")) << "other devices keep theirs";
}

}  // namespace pages::local_record_cache_test

namespace pages::local_record_cache_test {

// Covers both waits of a batch: for the end of a running file, and for a device that is busy with
// something else. stop has to end the coroutine within the call, so that nothing resumes after its
// owner is gone.
TEST(LocalBatchDownload, TheTabsCloseEndsEveryWaitAtOnce) {
  {
    BatchWorld w;
    w.start(w.files({"20240305100000_001.mp4", "20240305101000_001.mp4"}));
    ASSERT_TRUE(w.running) << "waiting for the first file's end";
    w.batch->stop();
    EXPECT_FALSE(w.running);
    EXPECT_EQ(w.native.size(), 1u) << "no next file";
    EXPECT_TRUE(w.failedAsked.empty());
  }
  {
    BatchWorld w;
    w.cache->files().markCacheRequestStarted("cam", "other.mp4");  // another transfer runs
    w.start(w.files({"20240305100000_001.mp4"}));
    // Time passes but the other transfer still holds the camera, so the batch must keep waiting
    // and not start its file.
    w.clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(w.running) << "waiting for the device to be idle";
    w.batch->stop();
    EXPECT_FALSE(w.running);
    EXPECT_TRUE(w.native.empty());
  }
}

}  // namespace pages::local_record_cache_test
