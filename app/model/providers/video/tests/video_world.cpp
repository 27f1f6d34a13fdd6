/*
 * Builds the cloud contents that the recording tests read and resets shared state around them.
 * SetUpTestSuite() fixes one day, creates the folder for the served files, appends the devices of
 * videoDevices() to the default fixture and starts the simulator with the result. The fixture's
 * times derive from that day through at(), so the day has to be set before the devices are built.
 * SetUp() and TearDown() empty the index caches and the owner's messages, because these live
 * longer than a single test.
 */
#include "video_world.h"

#include <QProcess>

#include "cloud_environments.h"
#include "core/service_locator.h"
#include "model/providers/messages/message_manager.h"
#include "model/providers/video/video_index_common.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model::testing {

namespace video_world {

using Json = nlohmann::ordered_json;

QDate& suiteDay() {
  // Holds a null date until SetUpTestSuite() assigns it through the returned reference. It is set
  // once per suite, so a run that crosses midnight keeps working on the same day.
  static QDate day;
  return day;
}

Json device(const std::string& did, Json cloud) {
  Json entry{{"did", did}, {"owner", kVideoOwner}, {"record", {{"name", did}, {"type", "IPC"}}}};
  // With a null cloud the member is left out altogether, which differs from an empty object:
  // kNoCloudDevice has no "cloud" at all.
  if (!cloud.is_null()) entry["cloud"] = std::move(cloud);
  return entry;
}

Json segment(int64_t start, int64_t end, const std::string& key) {
  // Times stay in milliseconds while the duration is text in seconds: an end 4000 ms after the
  // start gives "4.000000".
  return Json{{"startTime", start}, {"endTime", end}, {"duration", std::to_string((end - start) / 1000.0)}, {"key", key}};
}

std::string segmentFile(int64_t start, int64_t end) {
  // The playlist text and the file on disk both take their name from here, so a served link finds
  // its file only while both pass the same start and end.
  return "seg_" + std::to_string(start) + "_" + std::to_string(end) + ".ts";
}

// A 4 s H.264 transport stream, as the unified cloud stores its segments.
bool makeSegment(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                          "testsrc=duration=4:size=160x120:rate=10", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f",
                          "mpegts", path});
  // waitForFinished() is also false when ffmpeg cannot be started or runs past 60 s, so the exit
  // code counts only for a process that has ended.
  return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

Json videoDevices(QTemporaryDir& files) {
  using T = VideoCloudTest;
  // Segments last 4 s, so a ends at 08:00:04, one second before b, and b ends at 08:00:09, two
  // seconds before c. The last one, d, stands alone an hour later.
  const int64_t a = T::at(8, 0, 0);
  const int64_t b = T::at(8, 0, 5);
  const int64_t c = T::at(8, 0, 11);
  const int64_t d = T::at(9, 0, 0);
  // The first line ends in a backslash and a line break on purpose: it gives the removal of line
  // continuations in fillUrls() something to do.
  Json playlist = "#EXTM3U\\\n\n#EXT-X-VERSION:3\n#EXTINF:4.0,\n{host}/files/" + segmentFile(a, a + 4000) +
                  "\n#EXTINF:4.0,\n{host}/files/" + segmentFile(b, b + 4000) + "\n#EXT-X-ENDLIST\n";
  // The playlist names just the segments a and b, so no files are made for c and d.
  for (const int64_t start : {a, b}) (void)makeSegment(files.filePath(QString::fromStdString(segmentFile(start, start + 4000))));
  // In the first device, a, b and c share key "A" while d has "B", which separates them by key as
  // well as by time. Its fifth channel, "X", lies beyond the four channels the manager has slots
  // for.
  Json devices = Json::array();
  // Channel 0 newest first, as the service answers.
  devices.push_back(device(
      kUcsDevice,
      {{"ucs",
        {{"channels", Json::array({Json::array({segment(d, d + 4000, "B"), segment(c, c + 4000, "A"),
                                                segment(b, b + 4000, "A"), segment(a, a + 4000, "A")}),
                                   Json::array({segment(d + 2000, d + 6000, "B1"), segment(a + 1999, a + 5999, "A1")}),
                                   Json::array({segment(a + 500, a + 4500, "A2")}),
                                   Json::array({segment(a + 10, a + 4010, "A3")}),
                                   Json::array({segment(a, a + 4000, "X")})})},
         {"summary", Json::array({{{"date", T::day().toString("yyyy-MM-dd").toStdString()}, {"count", 4}},
                                  {{"date", "2999-01-01"}, {"count", 1}}})},
         {"playlist", playlist}}}}));
  // Two recordings at 10:00 and 14:00 leave room for a visible start between them, which keeps the
  // later one and drops the earlier.
  devices.push_back(device(
      kVisibleDevice,
      {{"ucs", {{"channels", Json::array({Json::array({segment(T::at(14, 0, 0), T::at(14, 0, 4), "V"),
                                                       segment(T::at(10, 0, 0), T::at(10, 0, 4), "V")})})}}}}));
  const std::string dayText = T::day().toString("yyyy-MM-dd").toStdString();
  const auto dayBefore = [](int n) { return T::day().addDays(-n).toString("yyyy-MM-dd").toStdString(); };
  // Times under "days" are seconds from local midnight, so 3600 is 01:00 and 7200 is 02:00. The
  // second group has an empty "original", and "d9-a" lists a.mp4 twice beside an image.
  devices.push_back(device(
      kD004Device,
      {{"licenseKey", kD004Key},
       {"alarmFiles",
        {{"d9-a", Json::array({{{"file_name", "a.mp4"}, {"file_Type", "video"}},
                               {{"file_name", "a.mp4"}, {"file_Type", "video"}},
                               {{"file_name", "a.jpg"}, {"file_Type", "image"}}})},
         {"d9-b", Json::array({{{"file_name", "b.mp4"}, {"file_Type", "video"}}})},
         {"d9-served", Json::array({{{"file_name", "{host}/files/served.mp4"}, {"file_Type", "video"}}})}}},
       {"summary", {{dayBefore(3), 0}, {dayBefore(2), "0"}, {dayBefore(1), "3"}, {dayText, "x"}}},
       {"days",
        {{dayText, Json::array({{{"start", 3600},
                                  {"end", 3700},
                                  {"duration", 100},
                                  {"original", Json::array({{{"key", "seg-a"},
                                                             {"hour", "1"},
                                                             {"type", "t"},
                                                             {"eventMark", "f-77"},
                                                             {"start_index", 3605},
                                                             {"end_index", 3610}}})}},
                                 {{"start", 7200}, {"end", 7260}, {"duration", 60}, {"original", Json::array()}}})}}}}));
  // The end of 87000 exceeds the 86400 seconds of a day: the recording stays listed under the day
  // it began on, and 87000 - 86400 = 600 s puts its end at 00:10.
  devices.push_back(device(
      kMidnightDevice,
      {{"licenseKey", "lk-vid-08"},
       {"summary", {{dayBefore(1), 1}, {dayText, 1}}},
       {"days",
        {{dayBefore(1), Json::array({{{"start", 85800},
                                      {"end", 87000},
                                      {"duration", 1200},
                                      {"original", Json::array({{{"key", "seg-night"},
                                                                 {"hour", "23"},
                                                                 {"type", "t"},
                                                                 {"eventMark", ""},
                                                                 {"start_index", 85800},
                                                                 {"end_index", 86700}}})}}})},
         {dayText, Json::array({{{"start", 3600}, {"end", 3660}, {"duration", 60}, {"original", Json::array()}}})}}}}));
  devices.push_back(device(kEmptySummaryDevice, {{"licenseKey", "lk-vid-04"}, {"summary", Json::object()}}));
  devices.push_back(device(kNoCloudDevice, Json()));
  devices.push_back(device(kBatteryDevice, {{"licenseKey", "lk-vid-06"}}));
  // The AOV timeline counts in seconds since the epoch, whereas at() returns milliseconds.
  const int64_t aovStart = T::at(7, 0, 0) / 1000;
  // The first two entries cover the same 30 s on channels 0 and 2; the third comes 100 s later and
  // has no channel member.
  devices.push_back(device(
      kAovDevice,
      {{"aov",
        {{"timeline", Json::array({{{"start", aovStart}, {"end", aovStart + 30}, {"duration", 30}, {"key", "m0"}, {"channel", 0}},
                                   {{"start", aovStart}, {"end", aovStart + 30}, {"duration", 30}, {"key", "m2"}, {"channel", 2}},
                                   {{"start", aovStart + 100}, {"end", aovStart + 130}, {"duration", 30}, {"key", "n0"}}})}}}}));
  return devices;
}

}  // namespace video_world

QDate VideoCloudTest::day() { return video_world::suiteDay(); }

int64_t VideoCloudTest::at(int hour, int minute, int second, int ms) {
  return QDateTime(day(), QTime(hour, minute, second, ms)).toMSecsSinceEpoch();
}

void VideoCloudTest::SetUpTestSuite() {
  // Comes first because videoDevices() calls at(), which reads this day. Two days back, the whole
  // day and the one after it are already over.
  video_world::suiteDay() = QDate::currentDate().addDays(-2);
  files_ = new QTemporaryDir();
  testsupport::CloudsimFixture::Options options;
  options.fixture = testsupport::CloudsimFixture::defaultFixture();
  // Appending keeps the devices of the default fixture. The temporary folder must exist by now, as
  // videoDevices() writes its segment files there.
  for (auto& device : video_world::videoDevices(*files_)) options.fixture["devices"].push_back(device);
  options.fixture["fileFolder"] = files_->path().toStdString();
  startSim(options);
}

void VideoCloudTest::TearDownTestSuite() { stopSim(); }

void VideoCloudTest::SetUp() {
  StoreTest::SetUp();
  setUpWorld(kVideoOwner, kVideoOwnerKey, QDateTime::currentDateTime());
  // A fatal assertion inside setUpWorld() leaves just that function, so the failure has to be
  // checked here to stop the rest of the set-up.
  if (HasFatalFailure()) return;
  clearVideoIndexCaches();
  MessageManager::getInstance().clean(std::to_string(kVideoOwner));
}

void VideoCloudTest::TearDown() {
  clearVideoIndexCaches();
  MessageManager::getInstance().clean(std::to_string(kVideoOwner));
  tearDownWorld();
}

std::shared_ptr<DeviceInfo> VideoCloudTest::addDevice(const std::string& id, std::optional<QDateTime> added) {
  // By default the device was added ten days before day(), earlier than the recordings
  // videoDevices() writes, so a test that wants some of them hidden passes its own time.
  return addEntry(id, id, "IPC", added.value_or(QDateTime(day().addDays(-10), QTime(9, 0))), kVideoOwner);
}

}  // namespace model::testing
