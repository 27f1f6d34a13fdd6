// The timeline's message preview against cloudsim: the channel and key of a hovered
// message, each road to a picture (an https cover, a "/" cover, a bare alarm-picture
// name, a file id through the cloud day's groups, a unified-storage candidate with the
// capability configuration), the cache that keeps only whole pictures, and the loads
// that fail for good: 404, an empty body, a stall past 8 s.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "cloud_api/http/tls_config.h"
#include "core/coro.h"
#include "model/providers/messages/message_detail.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/aov_time_line_model.h"
#include "model/records/message_model.h"
#include "model/view_model/device_model.h"
#include "provider_cloud_test.h"
#include "stores/config_manager.h"
#include "widget_grab.h"
#include "widgets/timeline/device_timeline.h"
#include "widgets/timeline/device_timeline_row.h"
#include "widgets/timeline/message_picture_dialog.h"
#include "widgets/timeline/message_preview_card_layout.h"
#include "widgets/timeline/message_preview_picture.h"
#include "widgets/timeline/timeline_message_preview.h"

namespace widgets {
namespace message_preview_net {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kCamera = "MPV-CAM-01";  // covers and file ids
constexpr const char* kUnite = "MPV-UCS-02";   // unified storage
// In milliseconds. The name of the cover in the fixture and the begin sent to the cover call are
// both made from it, so they have to match.
constexpr int64_t kUniteBegin = 1700000000000;

// A small picture in a text form cloudsim's fixture can hold (PPM).
std::string picture(int red, int green, int blue) {
  // The PPM header: colours as text, 48 by 27 pixels, values up to 255.
  std::string text = "P3\n48 27\n255\n";
  for (int y = 0; y < 27; ++y)
    for (int x = 0; x < 48; ++x)
      text += std::to_string(red * x / 48) + " " + std::to_string(green) + " " + std::to_string(blue * y / 27) + "\n";
  return text;
}

// The cloud day in the fixture and the time of the messages both use the local date, so a message
// falls into the day that holds its recordings.
std::string today() { return QDate::currentDate().toString("yyyy-MM-dd").toStdString(); }

Json fixture() {
  // Extends the default fixture and does not replace it; only devices and files are added here.
  Json made = testsupport::CloudsimFixture::defaultFixture();
  // The later-listed file holds 10:00:00; the first one starts after it.
  Json groups = Json::array({{{"start", 35000}, {"end", 41000}, {"duration", 6000},
                              {"original", Json::array({{{"eventMark", "other"}, {"key", "seg-later"},
                                                         {"start_index", "40000"}, {"end_index", "40100"}},
                                                        {{"eventMark", "other"}, {"key", "seg-holds"},
                                                         {"start_index", "35990"}, {"end_index", "36100"}}})}}});
  // The groups are listed under today's date, and the licence key is the one that
  // AFileIdPlaysTheRecordingThatHoldsTheMessage later finds on the entry.
  made["devices"].push_back({{"did", kCamera}, {"owner", kOwner}, {"record", {{"name", kCamera}, {"type", "IPC"}}},
                             {"cloud", {{"licenseKey", "lk-mpv-01"}, {"days", {{today(), groups}}}}}});
  // This device has no cloud days, so its pictures cannot come from a recording group.
  made["devices"].push_back(
      {{"did", kUnite}, {"owner", kOwner}, {"record", {{"name", kUnite}, {"type", "IPC"}}}, {"cloud", Json::object()}});
  made["files"]["pic-a.jpg"] = picture(255, 80, 40);
  made["files"]["pic-slash.jpg"] = picture(40, 200, 90);
  made["files"]["pic-bare.jpg"] = picture(90, 90, 255);
  // The files are named after the keys of the recordings, so the request path tells which
  // recording was chosen.
  made["files"]["seg-holds"] = picture(255, 200, 0);
  made["files"]["seg-later"] = picture(0, 0, 0);
  made["files"]["cover-" + std::to_string(kUniteBegin) + ".jpg"] = picture(200, 0, 200);
  made["files"]["empty.jpg"] = "";
  // Comes with a body that is not empty and yet no image, so only looking at the content can tell
  // that it failed.
  made["files"]["not-a-picture.jpg"] = "<html>an error page</html>";
  // A proper picture: what makes its load fail is the delay set in the test, not the content.
  made["files"]["stall.jpg"] = picture(10, 10, 10);
  // Pictures cloudsim encodes: a wide JPEG and a tall PNG.
  made["files"]["shot-wide.jpg"] = {{"picture", {{"format", "jpeg"}, {"width", 1920}, {"height", 1080}, {"pattern", 2}}}};
  // Wide and tall sizes, 16:9 and 1:4, give the dialog two different widths.
  made["files"]["shot-tall.png"] = {{"picture", {{"format", "png"}, {"width", 100}, {"height", 400}, {"pattern", 3}}}};
  return made;
}

class MessagePreviewNet : public model::testing::ProviderCloudTest {
 protected:
  // One cloudsim serves the whole suite, so a test that changes it, such as with a delay, has to
  // put it back.
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    options.fixture = fixture();
    startSim(options);
  }
  static void TearDownTestSuite() { stopSim(); }

  void SetUp() override {
    // Starts from StoreTest and builds the world itself, since the account and its key are this
    // file's own.
    StoreTest::SetUp();
    setUpWorld(kOwner, kOwnerKey, QDateTime::currentDateTime());
    // A fatal failure inside a helper returns only from that helper, so it is checked here before
    // anything builds on the world.
    if (HasFatalFailure()) return;
    savedCache_ = qgetenv("XDG_CACHE_HOME");
    // Sends the picture cache into a directory of this test alone. Each test has a new one, so it
    // starts without cached pictures and leaves the user's cache alone.
    qputenv("XDG_CACHE_HOME", cacheHome_.path().toUtf8());
    // These caches live longer than a test and could answer from the index that an earlier one
    // loaded.
    model::clearVideoIndexCaches();
    // The picture downloads trust cloudsim's CA as every client of the process does.
    ASSERT_TRUE(cloud_api::http::setExtraCaFile(sim().caPath()));
    // Ten days back, so the devices were added well before today's messages.
    const QDateTime added(QDate::currentDate().addDays(-10), QTime(9, 0));
    camera_ = addEntry(kCamera, kCamera, "IPC", added, kOwner);
    unite_ = addEntry(kUnite, kUnite, "IPC", added, kOwner);
    window_.resize(900, 400);
    timeline_ = new QWidget(&window_);
    // The lower half of the window; the 200 px above it leave room for a preview card of 150 px.
    timeline_->setGeometry(0, 200, 900, 200);
    window_.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The preview goes first, while the widget it was given and the world still exist.
    preview_.reset();
    (void)cloud_api::http::setExtraCaFile({});
    // qgetenv() returns an empty array for a variable that was not set, so in that case it is
    // removed again and not set to an empty value.
    if (savedCache_.isEmpty()) qunsetenv("XDG_CACHE_HOME");
    else qputenv("XDG_CACHE_HOME", savedCache_);
    tearDownWorld();
  }

  // The cover and the file id go into the record only when given, so a test chooses the road to
  // the picture by what it leaves out. The default second, 36000, is 10:00:00.
  std::shared_ptr<model::MessageModel> message(const std::string& device, std::optional<std::string> cover,
                                               std::optional<std::string> fileId = std::nullopt, int second = 36000) {
    model::MessageJson record = {{"did", device}};
    if (cover) record["cover"] = *cover;
    if (fileId) record["fileid"] = *fileId;
    return messageOf(record, second);
  }
  // A message of the record as the cloud sends it.
  std::shared_ptr<model::MessageModel> messageOf(const model::MessageJson& record, int second = 36000) {
    const std::string device = record.value("did", "");
    const auto formed = model::MessageDetail::form(record);
    // Not an assertion, because those cannot be used in a function that returns a value; after a
    // failure the message gets an empty detail.
    EXPECT_TRUE(formed.ok()) << formed.errorMessage;
    const std::shared_ptr<model::MessageDetail> detail =
        formed.ok() ? *formed.value : std::make_shared<model::MessageDetail>();
    // The second counts from midnight of the current local day.
    const QDateTime at(QDate::currentDate(), QTime(0, 0).addSecs(second));
    auto made = std::make_shared<model::MessageModel>(std::nullopt, at, model::MessageType(1), device, true, false,
                                                      detail, std::nullopt, std::nullopt, std::nullopt);
    // Device and time form the key, and the cache key builds on it. Two messages of one device and
    // second share a picture, so tests that need separate ones use different seconds.
    made->key = device + "-" + std::to_string(at.toMSecsSinceEpoch());
    return made;
  }
  // A marker one second long at 36000, whatever the time of the message. The message travels in
  // usrData, and previewOnly marks a file that has a picture but nothing to play.
  TimelineFile fileOf(std::shared_ptr<model::MessageModel> message, std::string name = "alarm") {
    auto file = std::make_shared<RecordFileTimeline>();
    file->startTime = 36000;
    file->endTime = 36001;
    file->previewOnly = true;
    file->fileName = std::move(name);
    file->usrData = std::move(message);
    return file;
  }
  NvrCompatibleInfo plain(const std::string& id) {
    NvrCompatibleInfo info;
    info.deviceId = id;
    return info;
  }
  // Loads the message's picture for a channel and waits for the end.
  void load(const std::shared_ptr<model::MessageModel>& message, int channel) {
    // Runs the load to its end, so the cache and the message can be checked right after it. A
    // failed assertion leaves only this helper, not the test.
    ASSERT_TRUE(runVoid(preview()._loadMessagePreviewCover(message, channel)));
  }
  // Made on first use, so after preview_.reset() the next call gives a new preview that remembers
  // nothing of the old one.
  TimelineMessagePreview& preview() {
    if (!preview_) preview_ = std::make_unique<TimelineMessagePreview>(timeline_);
    return *preview_;
  }
  size_t asked(const std::string& path) const { return requestsSinceStart(path).size(); }
  std::string keyOf(const std::shared_ptr<model::MessageModel>& message, int channel) const {
    // Goes through the preview's own key function, so the tests follow its format; only
    // ChannelsAndKeys spells it out.
    return TimelineMessagePreview::_messagePreviewCacheKey(*message, channel);
  }
  // Looks at the disk and not at what the preview remembers.
  bool cached(const std::string& key) const { return std::filesystem::exists(messagePreviewCacheFile(key)); }
  // A timeline of the camera with one recording and the message, the pointer over it.
  DeviceTimeline* hover(const std::shared_ptr<model::MessageModel>& alarm) {
    auto device = std::make_shared<model::DeviceModel>(kCamera, camera_);
    device->name.set("Front door");
    TimelineFile marker = fileOf(alarm);
    auto recording = std::make_shared<RecordFileTimeline>();
    // Ends 2000 s before the marker, so the pointer over the message does not touch the recording.
    recording->startTime = 30000;
    recording->endTime = 34000;
    recording->recordCategory = 1;
    DeviceTimelineParams params;
    params.selectedDevices = {device};
    params.deviceRecordFiles[kCamera] = std::make_shared<const TimelineFiles>(TimelineFiles{recording, marker});
    params.getDeviceColor = [](const std::string&, int) { return QColor(0x4c, 0xaf, 0x50); };
    // The window is the parent and would delete the timeline with itself; a test may delete it
    // earlier.
    auto* timeline = new DeviceTimeline(params, &window_);
    // 836 px is 720 for the rows, 100 for the names and 16 for the margins.
    timeline->setGeometry(0, 200, 836, timeline->height());
    timeline->show();
    QApplication::processEvents();
    DeviceTimelineRow* row = timeline->rows().at(0);
    row->repaint();
    // With a row of 720 px this is 300.5 px. The marker is far narrower than a pixel, so the
    // pointer rests half a pixel past its start.
    const QPointF at(36000.0 * row->width() / kSecondsPerDay + 0.5, 12);
    QEnterEvent enter(at, row->mapTo(&window_, at), row->mapToGlobal(at));
    QApplication::sendEvent(row, &enter);
    QMouseEvent move(QEvent::MouseMove, at, row->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    return timeline;
  }

  QTemporaryDir cacheHome_;
  QByteArray savedCache_;
  std::shared_ptr<model::DeviceInfo> camera_, unite_;
  // The members below go before the window and the cache directory above after it, so the preview
  // never outlives its widget, and the files stay until the widgets are gone.
  QWidget window_;
  // Belongs to window_ as its child, so it is not deleted here.
  QWidget* timeline_ = nullptr;
  std::unique_ptr<TimelineMessagePreview> preview_;
};

TEST_F(MessagePreviewNet, ChannelsAndKeys) {
  NvrCompatibleInfo channel = plain("NVR1_2");
  // The device's own index must win over the number in the file name: rec_3_120 then gives 2 and
  // not 3.
  channel.nvrIndex = 2;
  const auto alarm = message(kCamera, "pic-bare.jpg");
  struct Case {
    const char* name;
    NvrCompatibleInfo device;
    int channel;
  };
  for (const Case& c : std::vector<Case>{{"rec_3_120", channel, 2},
                                          {"rec_3_120", plain(kCamera), 3},
                                          {"rec_1_merged", plain(kCamera), 1},
                                          {"rec_12_120", plain(kCamera), 0},
                                          {"plain", plain(kCamera), 0}}) {
    SCOPED_TRACE(c.name);
    // Without an index, a single digit after "rec_" is the channel. The two digits of rec_12_120
    // are not taken as one, and that name gives 0, as does a name of another form.
    EXPECT_EQ(TimelineMessagePreview::_resolveMessagePreviewChannel(fileOf(alarm, c.name), c.device), c.channel);
  }
  EXPECT_EQ(TimelineMessagePreview::_resolveMessagePreviewChannel(nullptr, plain(kCamera)), 0);
  // The channel is part of the key, so two channels of one message do not overwrite each other's
  // file. The middle part tells a message with a picture source from one without.
  EXPECT_EQ(keyOf(alarm, 1), alarm->key + "#msg_snapshot_v3#ch1");
  const auto bare = message(kUnite, std::nullopt);
  EXPECT_EQ(keyOf(bare, 0), bare->key + "#unite_fallback_v1#ch0");
  // Files of no message, or of a message without picture that is not picture-only.
  EXPECT_FALSE(TimelineMessagePreview::_canShowMessagePreviewForFile(std::make_shared<RecordFileTimeline>()));
  TimelineFile video = fileOf(bare);
  // The same message is refused for a file that can be played and accepted for a picture-only one,
  // so here previewOnly decides.
  video->previewOnly = false;
  EXPECT_FALSE(TimelineMessagePreview::_canShowMessagePreviewForFile(video));
  EXPECT_TRUE(TimelineMessagePreview::_canShowMessagePreviewForFile(fileOf(bare)));
  // The cache file's name keeps the key, unsafe characters replaced.
  EXPECT_EQ(messagePreviewCacheFile("a/b:c*d?e\"f<g>h|i\\j").filename(), "a_b_c_d_e_f_g_h_i_j.jpg");
  // The folder lies two levels below the cache directory set for the test, so nothing is written
  // to the user's own.
  EXPECT_EQ(messagePreviewCacheFolder().parent_path().parent_path(), cacheHome_.path().toStdString());
  // Only the owner may read, write or enter the folder; the mask leaves the special mode bits out
  // of the comparison.
  EXPECT_EQ(std::filesystem::status(messagePreviewCacheFolder()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(MessagePreviewNet, CoversByAddressSlashAndAlarmPictureName) {
  const std::string base = sim().baseUrl();
  // The messages here are a second apart, so each has its own key and none finds the picture of
  // another.
  const auto https = message(kCamera, base + "/files/pic-a.jpg", std::nullopt, 36001);
  load(https, 0);
  EXPECT_TRUE(cached(keyOf(https, 0)));
  EXPECT_EQ(asked("/files/pic-a.jpg"), 1u);
  // The message itself now holds the path of the cached file, which is what serves the other
  // channels below.
  EXPECT_EQ(https->imageFile.value(), messagePreviewCacheFile(keyOf(https, 0)).string());
  EXPECT_FALSE(https->imageLoading.value());
  EXPECT_FALSE(https->imageError.value());
  // The message's own picture now stands for its other channels.
  load(https, 1);
  EXPECT_EQ(asked("/files/pic-a.jpg"), 1u);
  // Two optionals are unpacked: the outer one is empty if the run did not finish, the inner one if
  // there is no picture. Both count as none here. The file is that of channel 0, although channel
  // 1 was asked for.
  EXPECT_EQ(run(preview()._ensureMessagePreviewCover(https, 1)).value_or(std::nullopt),
            messagePreviewCacheFile(keyOf(https, 0)));
  // Handing out a kept picture keeps it.
  EXPECT_EQ(run(preview()._ensureMessagePreviewCover(https, 0)).value_or(std::nullopt),
            messagePreviewCacheFile(keyOf(https, 0)));
  EXPECT_EQ(preview().pictureOf(keyOf(https, 0)), messagePreviewCacheFile(keyOf(https, 0)));
  // The downloads carried no API credentials.
  for (const auto& request : requestsSinceStart("/files/pic-a.jpg")) {
    // Pictures may lie on hosts other than the API's, so the account's token and id must not go
    // along with these requests.
    EXPECT_FALSE(request["headers"].contains("token"));
    EXPECT_FALSE(request["headers"].contains("uid"));
  }

  const auto slash = message(kCamera, "/files/pic-slash.jpg", std::nullopt, 36002);
  load(slash, 0);
  EXPECT_TRUE(cached(keyOf(slash, 0)));
  // A cover that begins with "/" is already a path, so no address is asked for.
  EXPECT_EQ(asked("/push/D1/imgurl"), 0u);

  const auto bare = message(kCamera, "pic-bare.jpg", std::nullopt, 36003);
  load(bare, 0);
  // A bare name says nothing of where the picture lies. Its address is asked for first, then the
  // picture is loaded from there.
  ASSERT_EQ(asked("/push/D1/imgurl"), 1u);
  EXPECT_EQ(requestsSinceStart("/push/D1/imgurl")[0]["body"]["filename"], "pic-bare.jpg");
  EXPECT_TRUE(cached(keyOf(bare, 0)));
  // Decodes the file, since its mere existence would not show that a whole picture was stored.
  EXPECT_FALSE(QImage(QString::fromStdString(messagePreviewCacheFile(keyOf(bare, 0)).string())).isNull());

  // A cached key needs no network, also for a new timeline and a new message object.
  preview_.reset();
  const auto again = message(kCamera, "pic-bare.jpg", std::nullopt, 36003);
  load(again, 0);
  // The new message has the same device and second, hence the same key; the count stays at 1
  // because the file on disk answers.
  EXPECT_EQ(asked("/push/D1/imgurl"), 1u);
  EXPECT_EQ(preview().pictureOf(keyOf(bare, 0)), messagePreviewCacheFile(keyOf(bare, 0)));
}

TEST_F(MessagePreviewNet, AFileIdPlaysTheRecordingThatHoldsTheMessage) {
  // No recording in the fixture carries this id as its mark, so the time has to decide.
  const auto alarm = message(kCamera, std::nullopt, "fid-no-mark");
  load(alarm, 0);
  ASSERT_EQ(asked("/cloudarea/D004/file/url"), 1u);
  // 36000 lies within 35990 to 36100. The recording listed first starts at 40000, so simply taking
  // the first would ask for seg-later.
  EXPECT_EQ(requestsSinceStart("/cloudarea/D004/file/url")[0]["body"]["time"], nlohmann::json::array({"seg-holds"}));
  // The cover call is made as well, and the picture then comes from the recording's own file.
  EXPECT_EQ(asked("/cloudarea/D004/cover"), 1u);
  EXPECT_EQ(asked("/files/seg-holds"), 1u);
  EXPECT_TRUE(cached(keyOf(alarm, 0)));
  EXPECT_EQ(camera_->cloudLicenseKey, "lk-mpv-01");  // kept on the entry
}

TEST_F(MessagePreviewNet, UnifiedStorageCoverWithTheCapabilityConfiguration) {
  // Appears as the userid of the cover request below.
  unite_->doubleCheck = "dc-7781";
  // Keyed by device id; the cover call goes to the address given here, which is cloudsim's.
  const Json capability = {{kUnite, {{"cloudStorage", {{"apis", {{"cover", sim().baseUrl() + "/UCS/cover"}}},
                                                       {"provider", ""},
                                                       {"bucket", "bk-7"}}}}}};
  // Stored under the owner's id, and before the load, which reads it.
  ASSERT_TRUE(stores::ConfigManager::getInstance().setCapabilityConfigData(std::to_string(kOwner), capability.dump()));
  const auto candidate = message(kUnite, std::nullopt);
  candidate->isUniteFile = true;
  candidate->aovTimeLineModel = std::make_shared<model::AovTimeLineModel>();
  candidate->aovTimeLineModel->channel = "0";
  // The begin is sent in milliseconds, as it stands here.
  candidate->aovTimeLineModel->startMilliseconds = kUniteBegin;
  candidate->aovTimeLineModel->endMilliseconds = kUniteBegin + 6000;
  candidate->aovTimeLineModel->recordNameKey = "rec-0001";
  load(candidate, 0);
  // Unlike a message with its own cover, this one gets no imageFile from the first load, so
  // channel 1 cannot borrow the picture and asks again.
  load(candidate, 1);
  const auto asks = requestsSinceStart("/UCS/cover");
  // An assertion, since the first request is read next.
  ASSERT_EQ(asks.size(), 2u);
  const auto& query = asks[0]["query"];
  EXPECT_EQ(query["provider"], "qiNiu");
  EXPECT_EQ(query["bucket"], "bk-7");
  EXPECT_EQ(query["userid"], "dc-7781");
  EXPECT_EQ(query["name"], "rec-0001");
  EXPECT_EQ(query["begin"], std::to_string(kUniteBegin));
  // Two channels: two keys, two files, two downloads.
  EXPECT_TRUE(cached(keyOf(candidate, 0)));
  EXPECT_TRUE(cached(keyOf(candidate, 1)));
  // The fixture has one cover for this begin, so both channels load the same path, once each.
  EXPECT_EQ(asked("/files/cover-" + std::to_string(kUniteBegin) + ".jpg"), 2u);
  // A unite candidate without a snapshot source keeps its own picture out.
  EXPECT_FALSE(candidate->imageFile.value());
}

TEST_F(MessagePreviewNet, FailedPicturesLeaveNoFileAndAreNotAskedAgain) {
  const std::string base = sim().baseUrl();
  int second = 40000;
  // Three ways to fail: a 404, a body without bytes, and a body that is no picture.
  for (const std::string name : {"missing.jpg", "empty.jpg", "not-a-picture.jpg"}) {
    SCOPED_TRACE(name);
    // A new second for each name gives a new key, so the failure of one does not block the next.
    const auto alarm = message(kCamera, base + "/files/" + name, std::nullopt, ++second);
    const TimelineFile file = fileOf(alarm);
    preview().hover(file, plain(kCamera), QPointF(100, 250));
    // Both conditions are needed: before the request goes out nothing is loading either, and when
    // it arrives the load has not yet ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked("/files/" + name) == 1 && !preview().loading(keyOf(alarm, 0)); },
                                10000));
    EXPECT_TRUE(preview().failed(keyOf(alarm, 0)));
    EXPECT_FALSE(cached(keyOf(alarm, 0)));
    EXPECT_TRUE(alarm->imageError.value());
    // Hovering again, after leaving, shows the placeholder without a new request.
    preview()._clearHoveredMessagePreview();
    preview().hover(file, plain(kCamera), QPointF(100, 250));
    // Real time, so that a wrong second request would have arrived before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(asked("/files/" + name), 1u);
    preview()._clearHoveredMessagePreview();
  }
}

TEST_F(MessagePreviewNet, AStallEndsAsFailedAfterEightSeconds) {
  // The delay runs in real time while the limit runs on the fake clock, so the 8 s can pass before
  // the answer comes.
  ASSERT_TRUE(sim().setDelay("/files/stall.jpg", 1500ms));
  const auto alarm = message(kCamera, sim().baseUrl() + "/files/stall.jpg");
  alarm->imageFile.set(std::nullopt);
  const std::string key = keyOf(alarm, 0);
  bool dialog = false;
  // Replaces the dialog with a note that it was called, so nothing opens on the screen.
  preview().setPictureDialog([&](const auto&, const auto&) { dialog = true; });
  preview().hover(fileOf(alarm), plain(kCamera), QPointF(100, 250));
  // The request has to be under way before the clock moves, or the limit would end a load that had
  // not yet reached the server.
  ASSERT_TRUE(sim().waitForRequests("/files/stall.jpg", 1));
  EXPECT_TRUE(preview().loading(key));
  EXPECT_TRUE(alarm->imageLoading.value());
  // A right click while the picture loads finds none yet: nothing opens.
  core::launch(preview()._showMessagePreviewImageDialog(alarm, 0), "dialog");
  QApplication::processEvents();
  EXPECT_FALSE(dialog);

  // Fires the limit at once; in real time the answer is still held back.
  clock_.advance(8s);
  EXPECT_FALSE(preview().loading(key));
  EXPECT_TRUE(preview().failed(key));
  EXPECT_FALSE(alarm->imageLoading.value());
  // A load that was cut off must not leave a file, since the cache would later take it for a whole
  // picture.
  EXPECT_FALSE(cached(key));
  // The late answer is awaited so that nothing outlives the test.
  QTest::qWait(2000);
  // The server is shared by the suite, so the delay must not reach the next test.
  ASSERT_TRUE(sim().setDelay("/files/stall.jpg", 0ms));
}

TEST_F(MessagePreviewNet, AHoveredMessageShowsItsPictureOverTheTimeline) {
  const auto alarm = message(kCamera, sim().baseUrl() + "/files/pic-a.jpg");
  auto* timeline = hover(alarm);
  auto& preview = timeline->messagePreview();
  ASSERT_TRUE(preview.entry());
  // The card takes no mouse events, so it cannot take the pointer from the row below and end the
  // hover that shows it.
  EXPECT_TRUE(preview.entry()->testAttribute(Qt::WA_TransparentForMouseEvents));
  auto* card = static_cast<MessagePreviewEntry*>(preview.entry());
  // The events were delivered directly and the event loop has not run since, so the download
  // cannot have ended yet.
  EXPECT_TRUE(card->placeholderLoading()) << "the picture is still on its way";
  EXPECT_EQ(card->size(), QSize(184, 150));
  EXPECT_FALSE(card->text().isEmpty());
  const std::string key = keyOf(alarm, 0);
  // Waits for the preview to know the picture; the events after it let the card change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.pictureOf(key).has_value(); }, 10000));
  QApplication::processEvents();
  // The entry is asked for again, since the one from before the load need not be the one shown
  // now.
  EXPECT_TRUE(static_cast<MessagePreviewEntry*>(preview.entry())->showsPicture());
  EXPECT_FALSE(testsupport::grabWidgetPng(&window_, "device_timeline_message_preview").isEmpty());

  // The entry goes first when the timeline goes.
  const QPointer<QWidget> entry = preview.entry();
  delete timeline;
  // The pointer turns null when its widget is destroyed, so this shows that the card does not stay
  // behind in the window.
  EXPECT_FALSE(entry);
}

// Records in the shapes the cloud sends (a JSON text data with payload.events; keys in
// other capitals in nested lists, an image list with an empty text) lead to cloudsim's
// JPEG and PNG: the card shows each, the size read from the picture's header makes
// the dialog 760 and 340 wide, and the dialog shows the picture.
TEST_F(MessagePreviewNet, CloudRecordShapesShowCloudsimJpegAndPngInTheCardAndTheDialog) {
  const std::string base = sim().baseUrl();
  // Goes in as text inside the record's data and has to be parsed a second time to reach the
  // address.
  const Json events = {{"payload", {{"events", {{{"type", 1}, {"imgUrl", base + "/files/shot-wide.jpg"}}}}}}};
  // The address lies in lists within lists, under keys in other capitals, so the search must not
  // depend on their spelling.
  const Json capitals = {{"Details", {{{{"ImageUrls", {"", base + "/files/shot-tall.png"}}}}}}};
  struct Case {
    const char* name;
    model::MessageJson record;
    int second;  // of the message: its picture's key
    QSize size;
    double dialogWidth;
  };
  const Case cases[] = {
      {"jpeg", {{"did", kCamera}, {"data", events.dump()}}, 36100, {1920, 1080}, 760},
      {"png", {{"did", kCamera}, {"DATA", capitals}}, 36200, {100, 400}, 340},
  };
  // The dialog is up to 760 px wide, so the window of 900 by 400 is made larger first.
  window_.resize(1280, 800);
  QApplication::processEvents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second changes only the message's key; its marker stays at 36000, where hover() puts the
    // pointer.
    const auto alarm = messageOf(c.record, c.second);
    auto* timeline = hover(alarm);
    auto& preview = timeline->messagePreview();
    const std::string key = keyOf(alarm, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.pictureOf(key).has_value(); }, 10000));
    QApplication::processEvents();
    ASSERT_TRUE(preview.entry());
    EXPECT_TRUE(static_cast<MessagePreviewEntry*>(preview.entry())->showsPicture());
    EXPECT_FALSE(testsupport::grabWidgetPng(&window_, QString("message_preview_card_cloudsim_") + c.name).isEmpty());
    const auto file = messagePreviewCacheFile(key);
    // The size is read from the cached file, so it also shows that the picture was stored at its
    // full size.
    EXPECT_EQ(_readMessagePreviewImagePixelSize(file), std::optional<QSize>(c.size));

    // The call waits until the dialog closes, so it is launched beside the test, which then finds
    // the dialog as a child of the window.
    core::launch(showMessagePictureDialog(&window_, alarm, file, {}), "dialog");
    MessagePictureDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          dialog = window_.findChild<MessagePictureDialog*>();
          // Found is not enough: the dialog may exist before it is shown.
          return dialog != nullptr && dialog->isVisible();
        },
        5000));
    QTest::qWait(300);  // the dialog's entrance
    EXPECT_DOUBLE_EQ(dialog->dialogWidth(), c.dialogWidth);
    EXPECT_TRUE(dialog->showsPicture());
    EXPECT_FALSE(testsupport::grabWidgetPng(&window_, QString("message_picture_dialog_cloudsim_") + c.name).isEmpty());
    dialog->reject();
    // Waits until the dialog is destroyed, or the search in the next round could find the old one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.findChild<MessagePictureDialog*>() == nullptr; }, 5000));
    // Takes the timeline and its card out of the window, so the next case starts with its own
    // alone.
    delete timeline;
  }
}

}  // namespace message_preview_net
}  // namespace widgets
