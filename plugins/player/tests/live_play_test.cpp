// Live play through the plugin's method channel: camsim streams over P2P, the
// compositor under the test display, events on the live event channel, the page
// texture pulled through the engine, snapshots checked with ffprobe, live
// recording read back, and the end of a stream that breaks down.
#include <gtest/gtest.h>
#include <obs.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <iostream>
#include <set>

#include <nlohmann/json.hpp>

#include "qt_main_thread_runner.h"
#include "basedeps/main_thread_runner.h"
#include "jack_sound_fixture.h"
#include "camsim_fixture.h"
#include "channel_calls.h"
#include "compositor_plugin.h"
#include "device_player/ruv_device.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "engine/method_channel.h"
#include "engine/method_result.h"
#include "ffmpeg_tool.h"
#include "media/record_file_reader.h"
#include "p2p/app_source.h"
#include "p2p/command_wire.h"
#include "p2p/p2p_client.h"
#include "plugin/desk_player_plugin.h"
#include "plugin/kq_duration.h"
#include "record_bytes.h"
#include "scene/scene_items.h"
#include "scene/video_layout_manager.h"

namespace livetest {
namespace {

using engine::EncodableList;
using engine::EncodableValue;
namespace fs = std::filesystem;

constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 360;
// Layout 1 (2 × 2): cell 0 is the top-left quarter of the canvas.
constexpr int kCellWidth = kCanvasWidth / 2;
constexpr int kCellHeight = kCanvasHeight / 2;

using QueuedRunner = playertest::QtMainThreadRunner;

using playertest::Pump;
using playertest::WaitUntil;

// Width and height of a picture file as ffprobe reports them; {0, 0} when it cannot.
std::pair<int, int> ProbeSize(const fs::path& file) {
  // ffprobe prints one CSV line with the codec first, such as "mjpeg,160,90", whatever order the
  // entries are requested in. Anything but three fields starting with mjpeg counts as a failure,
  // so the checks on a size also prove that the file is a JPEG.
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,codec_name",
                          "-of", "csv=p=0", QString::fromStdString(file.string())});
  // A missing tool, a timeout of 20 s and a file that ffprobe rejects all give {0, 0}, which
  // equals no expected size and so fails the calling check.
  if (!probe.waitForFinished(20000) || probe.exitCode() != 0) return {0, 0};
  const QStringList fields = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
  if (fields.size() != 3 || fields[0] != "mjpeg") return {0, 0};
  return {fields[1].toInt(), fields[2].toInt()};
}

using Event = playertest::PlayerEvent;

// The engine, the plugin and the sound card are started once and shared by the tests of the suite.
// Tests therefore use their own client handles to tell their events apart, and undo what they
// change in the shared layout. In the cell events the tests read a as the texture id, b as the
// position or pause state and c as the channel.
class LivePlayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* display = std::getenv("CORVANE_TEST_DISPLAY");
    // Without a test display nothing is started and engine_ stays null, which SetUp takes as the
    // sign to skip each test.
    if (display == nullptr || *display == '\0') return;
    // Has to happen before the compositor starts, because the display is looked up from the
    // environment then.
    setenv("DISPLAY", display, 1);
    configHome_ = new QTemporaryDir();
    // Live sound plays on a JACK dummy server whose recorder hears it.
    soundDevice_ = new testsupport::JackSoundFixture();
    std::string sound_error;
    // A sound card that does not start is only reported here; the tests that measure sound fail on
    // their own, while the picture tests can still run.
    if (!soundDevice_->start(&sound_error)) std::fprintf(stderr, "no JACK sound: %s\n", sound_error.c_str());
    setenv("XDG_CONFIG_HOME", configHome_->path().toUtf8().constData(), 1);
    // Must exist before the plugin starts, since the callback below writes into it. The weak
    // pointers let a test reach a player without keeping it alive after the plugin drops it.
    devices_ = new std::map<int64_t, std::weak_ptr<player::DevicePlayer>>();
    // The device players the plugin made, for sound listeners.
    const playertest::CompositorPlugin plugin = playertest::StartCompositorPlugin(
        kCanvasWidth, kCanvasHeight,
        [](int64_t handle, const std::shared_ptr<player::DevicePlayer>& device) { (*devices_)[handle] = device; });
    engine_ = plugin.engine;
    started_ = plugin.started;
    events_ = new std::vector<EncodableValue>();
    stream_ = new engine::EventStream(engine_->app_messenger(), "app_live_player_eChannel");
    // Stores the raw events of every handle in arrival order; Events picks out those of one handle
    // later. The vector is created first because the listener writes to it.
    stream_->Listen(EncodableValue("create_live_palyer_event"), [](const EncodableValue& e) { events_->push_back(e); });
  }

  static void TearDownTestSuite() {
    // Deleting a null pointer does nothing, so a suite that was skipped passes through here as
    // well.
    delete soundDevice_;  // its JACK server ends with it
    soundDevice_ = nullptr;
  }
  void SetUp() override {
    // The skip comes first because the lines after it rely on state that exists only when the
    // suite was set up.
    if (engine_ == nullptr) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    ASSERT_TRUE(started_);
    // Counts in WaitForEvent start from here, so a test never meets events left by the one before
    // it.
    events_->clear();
  }

  static EncodableValue Call(const std::string& method, EncodableValue arguments) {
    return playertest::CallMethod(*engine_, method, std::move(arguments));
  }
  // Wraps a plain argument list, the form most calls use. Calls that take a map or a single string
  // go to the other overload directly.
  static EncodableValue Call(const std::string& method, EncodableList arguments) {
    return Call(method, EncodableValue(std::move(arguments)));
  }

  // The live events of `handle` received so far.
  static std::vector<Event> Events(int64_t handle, const std::string& name = {}) {
    return playertest::PlayerEventsOf(*events_, handle, name);
  }
  static bool WaitForEvent(int64_t handle, const std::string& name, size_t count = 1, int seconds = 15) {
    // The count is the total since the test began, not the number of new events. After one
    // LivePlayOK has been seen, waiting for the next one needs a count of 2.
    return WaitUntil([&] { return Events(handle, name).size() >= count; }, seconds);
  }

  // Connects a client handle to a camsim device, logs in and starts its stream.
  static int64_t Connect(const testsupport::CamsimFixture& camsim, const std::string& device,
                         const std::string& start) {
    // Uses EXPECT and not ASSERT, because a function that returns a value cannot use the fatal
    // form; after a failure the test goes on and fails at its first wait. The login has to be sent
    // before the start message, and its password matches the one in the fixtures.
    int64_t handle = 0;
    EXPECT_EQ(p2p_client_create(device.c_str(), &handle), P2P_OK);
    EXPECT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
    Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")));
    if (!start.empty()) Send(handle, start);
    return handle;
  }
  static void Send(int64_t handle, const std::string& message) {
    // A short write counts as a failure too: the returned number must equal the whole message
    // length.
    EXPECT_EQ(p2p_client_write(handle, 0, message.data(), static_cast<int>(message.size())),
              static_cast<int>(message.size()));
  }

  // The page texture of live layout 1 page 0, pulled at the canvas size.
  static int64_t PageTexture() {
    const EncodableValue id =
        Call("renderRegisterScene2", EncodableList{EncodableValue(int32_t{0}), EncodableValue(int32_t{1}),
                                                   EncodableValue(int32_t{0}), EncodableValue(int32_t{0})});
    return id.LongValue();
  }
  // Callers index the result as RGBA rows of kCellWidth pixels, and check for an empty vector
  // first, which means that no picture is available yet.
  static std::vector<uint8_t> PullCell(int64_t texture_id) {
    return playertest::PullTopLeftCell(*engine_, texture_id, kCanvasWidth, kCanvasHeight);
  }
  // Pulls the cell as a view showing it would, for `ms`: the newest picture then.
  // (A page texture that no view pulls stops rendering until it is pulled again.)
  static std::vector<uint8_t> PullWhileShown(int64_t texture_id, int ms) {
    // Pulls at least once even when ms is 0, then about every 30 ms. The steady clock keeps the
    // length right if the system time changes.
    std::vector<uint8_t> cell = PullCell(texture_id);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      Pump(30);
      cell = PullCell(texture_id);
    }
    return cell;
  }
  static double MeanDifference(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
    return playertest::MeanDifference(x, y);
  }

  static fs::path UserDir() { return player::VideoLayoutManager::GetInstance()->userDir(); }

  // Page `page` of live layout 1 (2 × 2) as a PNG in CORVANE_SHOT_DIR (when set).
  static void SavePageShot(int32_t page_index, const std::string& name) {
    const int64_t id =
        Call("renderRegisterScene2", EncodableList{EncodableValue(int32_t{0}), EncodableValue(int32_t{1}),
                                                   EncodableValue(page_index), EncodableValue(int32_t{0})})
            .LongValue();
    std::vector<uint8_t> rgba;
    // The condition returns false on purpose, so the wait runs its full second and keeps pulling.
    // That gives the page time to render, and rgba ends with the newest picture of the right
    // width. If none came it stays empty and SaveShot writes nothing.
    WaitUntil(
        [&] {
          const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(id, kCanvasWidth, kCanvasHeight);
          if (frame != nullptr && frame->width == static_cast<size_t>(kCanvasWidth)) {
            rgba.assign(frame->buffer, frame->buffer + frame->width * frame->height * 4);
          }
          return false;
        },
        1);
    SaveShot(rgba, kCanvasWidth, kCanvasHeight, name);
    // Unregisters the page scene that was registered just for this picture, so it does not keep
    // rendering in later tests.
    Call("unregistRenderScene", EncodableList{EncodableValue(id)});
  }

  // The mean of R, G and B over a picture file.
  static int MeanLevel(const fs::path& file) {
    // Lets ffmpeg average the whole picture down to one RGB pixel and then takes the mean of its
    // three bytes: (90, 60, 120) gives 90. Every failure gives -1, which is below any threshold
    // the tests use, so a missing file cannot pass as a bright one.
    playertest::TempDir scratch;
    const fs::path pixel = scratch.path() / "mean.rgb";
    if (!playertest::RunFfmpeg({"-i", QString::fromStdString(file.string()), "-vf", "scale=1:1:flags=area", "-f",
                                "rawvideo", "-pix_fmt", "rgb24", QString::fromStdString(pixel.string())})) {
      return -1;
    }
    std::FILE* in = std::fopen(pixel.c_str(), "rb");
    if (in == nullptr) return -1;
    uint8_t rgb[3] = {0, 0, 0};
    const size_t read = std::fread(rgb, 1, 3, in);
    std::fclose(in);
    return read == 3 ? (rgb[0] + rgb[1] + rgb[2]) / 3 : -1;
  }

  static void KeepShot(const fs::path& file, const std::string& name) {
    // Keeping pictures is only an aid for looking at results. The copy uses the error_code form,
    // so a missing folder or a full disk neither throws nor fails the test.
    const char* dir = std::getenv("CORVANE_SHOT_DIR");
    std::error_code ec;
    if (dir != nullptr) fs::copy_file(file, fs::path(dir) / name, fs::copy_options::overwrite_existing, ec);
  }

  // The page picture of a cell as a PNG in CORVANE_SHOT_DIR (when set).
  static void SaveShot(const std::vector<uint8_t>& rgba, int width, int height, const std::string& name) {
    const char* dir = std::getenv("CORVANE_SHOT_DIR");
    // Does nothing without a target folder or without pixels. The raw RGBA bytes carry no size, so
    // width and height must match the buffer exactly for ffmpeg to read it as one picture.
    if (dir == nullptr || rgba.empty()) return;
    playertest::TempDir scratch;
    const fs::path raw = scratch.path() / "shot.rgba";
    std::FILE* file = std::fopen(raw.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(rgba.data(), 1, rgba.size(), file);
    std::fclose(file);
    (void)playertest::RunFfmpeg({"-f", "rawvideo", "-pix_fmt", "rgba", "-s", QString("%1x%2").arg(width).arg(height),
                                 "-i", QString::fromStdString(raw.string()),
                                 QString::fromStdString((fs::path(dir) / name).string())});
  }

  // Decodes the recording's pictures with the ffmpeg tool, scaled as the cell
  // shows them, and gives the smallest mean difference to the cell's picture.
  static double ClosestDecodedFrame(const fs::path& recording, const std::vector<uint8_t>& cell) {
    // Works in three steps: the video payloads of the recording go into a bare H.264 file, ffmpeg
    // decodes and scales them to raw RGBA, and each decoded picture is compared with the cell.
    // Failures give 1e9, far above the limit the test sets. The cell must hold a complete RGBA
    // picture, as the loops index it directly.
    playertest::TempDir scratch;
    const fs::path stream = scratch.path() / "stream.h264";
    const fs::path decoded = scratch.path() / "decoded.rgba";
    std::FILE* out = std::fopen(stream.c_str(), "wb");
    app_source_file* reader = app_source_file_create(recording.c_str());
    if (out == nullptr || reader == nullptr) return 1e9;
    app_source_frame frame;
    // A negative result ends the reading, and only a result of 1 carries a frame. Types 0 and 1
    // are the video frames; sound of type 7 in the same file would break the H.264 stream and is
    // left out.
    for (int r; (r = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0;) {
      if (r == 1 && (frame.head.type == 0 || frame.head.type == 1)) {
        std::fwrite(frame.payload.data(), 1, frame.payload.size(), out);
      }
    }
    app_source_file_destroy(reader);
    // Closing writes out the buffered bytes, so it must come before ffmpeg opens the file.
    std::fclose(out);
    constexpr int kShownWidth = kCellHeight * 4 / 3;  // 320 × 240 fitted into the cell
    // A 4:3 picture 180 high is 240 wide, which leaves (320 - 240) / 2 = 40 columns of border on
    // each side of the cell.
    constexpr int kLeft = (kCellWidth - kShownWidth) / 2;
    if (!playertest::RunFfmpeg({"-f", "h264", "-i", QString::fromStdString(stream.string()), "-vf",
                                QString("scale=%1:%2").arg(kShownWidth).arg(kCellHeight), "-f", "rawvideo", "-pix_fmt",
                                "rgba", QString::fromStdString(decoded.string())})) {
      return 1e9;
    }
    std::FILE* in = std::fopen(decoded.c_str(), "rb");
    if (in == nullptr) return 1e9;
    const size_t picture_bytes = static_cast<size_t>(kShownWidth) * kCellHeight * 4;
    std::vector<uint8_t> picture(picture_bytes);
    double best = 1e9;
    // Reads one picture of 240 × 180 × 4 = 172800 bytes at a time; a partial picture at the end
    // stops the loop and is not compared.
    while (std::fread(picture.data(), 1, picture_bytes, in) == picture_bytes) {
      double sum = 0;
      size_t n = 0;
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kShownWidth; ++x) {
          const uint8_t* a = &picture[(static_cast<size_t>(y) * kShownWidth + x) * 4];
          // Same row, but shifted right by the border, because the cell's rows are 320 pixels wide
          // and the decoded ones 240. The alpha byte is skipped by the loop over k.
          const uint8_t* b = &cell[(static_cast<size_t>(y) * kCellWidth + kLeft + x) * 4];
          for (int k = 0; k < 3; ++k) sum += std::abs(int(a[k]) - int(b[k]));
          n += 3;
        }
      }
      // n is 240 × 180 × 3 = 129600, so the result is the mean difference per colour channel on
      // the scale of 0 to 255.
      best = std::min(best, sum / n);
    }
    std::fclose(in);
    return best;
  }

  // Pointers rather than objects, so nothing is built before SetUpTestSuite has set the
  // environment, and null can stand for a suite that was not set up.
  static inline engine::Engine* engine_ = nullptr;
  static inline QTemporaryDir* configHome_ = nullptr;
  static inline testsupport::JackSoundFixture* soundDevice_ = nullptr;
  static inline std::map<int64_t, std::weak_ptr<player::DevicePlayer>>* devices_ = nullptr;
  static inline bool started_ = false;
  static inline std::vector<EncodableValue>* events_ = nullptr;
  static inline engine::EventStream* stream_ = nullptr;
};

// 320 × 240 at 15 frames a second. The tests depend on these numbers: the original-size snapshot,
// the 4:3 fit into the cell and the frame count of the recording.
nlohmann::json CameraFixture(const std::string& id) {
  return {{"id", id}, {"password", "pw"}, {"media", {{"width", 320}, {"height", 240}, {"fps", 15}}}};
}

const std::string kStartVideo =
    p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&");

// Follows one camera through a whole session, and the steps build on each other: the recording
// starts before the pause, so that the frozen cell can later be matched with a frame of the file,
// and the device drops its session last.
TEST_F(LivePlayTest, ACameraPlaysPausesSnapshotsRecordsAndBreaksDown) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM1")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM1", kStartVideo);
  Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "audiostream.cgi?streamid=7&"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  const int64_t page = PageTexture();
  ASSERT_GT(page, 0);

  ASSERT_EQ(Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                           EncodableValue(int64_t{-1})}),
            EncodableValue(true));
  // The pause state is the later of the two start events, so waiting for it guarantees that
  // LivePlayOK is in the list already and the order can be checked.
  ASSERT_TRUE(WaitForEvent(handle, "LivePauseState"));
  const std::vector<Event> first = Events(handle);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(first[0].name, "LivePlayOK");
  const int64_t cell_id = first[0].a;
  EXPECT_GE(cell_id, 2027);
  EXPECT_EQ(first[0].b, 0);  // position
  EXPECT_EQ(first[0].c, 0);  // channel
  EXPECT_EQ(first[1].name, "LivePauseState");
  EXPECT_EQ(first[1].a, cell_id);
  EXPECT_EQ(first[1].b, 0);

  // A second start while playing only reports that it plays (through the first callback).
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(3)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "live_playing"));
  const Event playing = Events(handle, "live_playing")[0];
  // This event differs from the cell events: a is the client handle and the other three values are
  // -1, as it concerns the device and not a cell.
  EXPECT_EQ(std::make_tuple(playing.a, playing.b, playing.c, playing.d), std::make_tuple(handle, -1, -1, -1));
  EXPECT_EQ(Events(handle, "LivePlayOK").size(), 1u);

  // The cell shows the moving test pattern: pictures differ over time.
  std::vector<uint8_t> before;
  // Waits for the first real picture. Red of 0x20 at the centre counts as not started yet; the
  // centre is pixel 90 × 320 + 160 = 28960 of the cell.
  ASSERT_TRUE(WaitUntil([&] {
    before = PullCell(page);
    return !before.empty() && before[(kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4] != 0x20;
  }));
  EXPECT_GT(MeanDifference(before, PullWhileShown(page, 700)), 0.5) << "the stream moves";

  // Sound on: the loop decodes it and records it with the pictures.
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true)});

  // Live recording (checked below): a file of the stream under
  // RecordPlayVideos/CAM1/<date>; it also holds the frames shown while paused.
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{1}), EncodableValue(0)});
  // Taken right after the request, as the reference for the duration check. Waiting for the file
  // counts towards the measured time.
  const auto recording_started = std::chrono::steady_clock::now();
  fs::path recording;
  ASSERT_TRUE(WaitUntil([&] {
    const fs::path folder = UserDir() / "RecordPlayVideos" / "CAM1";
    std::error_code ec;
    // With the error_code form a folder that does not exist yet gives an empty loop instead of an
    // exception, so the search is simply repeated until the file appears.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.path().string().ends_with("_000.mp4.kq")) recording = entry.path();
    }
    return !recording.empty();
  }));
  Pump(1500);

  // Pause freezes the cell; resume reports 0.
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true), EncodableValue(-1)});
  ASSERT_TRUE(WaitUntil([&] {
    for (const Event& e : Events(handle, "LivePauseState")) {
      if (e.b == 1) return true;
    }
    return false;
  }));
  // The first pull lets a picture that was still on its way arrive; the second one 700 ms later
  // must then be the same. At 15 frames a second a running cell would have moved on by about ten
  // frames.
  const std::vector<uint8_t> frozen = PullWhileShown(page, 400);
  const std::vector<uint8_t> later = PullWhileShown(page, 700);
  EXPECT_LT(MeanDifference(frozen, later), 0.5) << "a paused cell keeps its picture";
  SaveShot(frozen, kCellWidth, kCellHeight, "live_cell_paused.png");

  // Two requests while paused (no capture runs): only the second is written.
  const fs::path shots = UserDir() / "shots";
  fs::create_directories(shots);
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "first.jpg").string()), EncodableValue(1.0)});
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "half.jpg").string()), EncodableValue(0.5)});
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false), EncodableValue(-1)});
  // Resuming is what lets the capture run, so the file is expected only after the pause state has
  // returned to 0.
  ASSERT_TRUE(
      WaitUntil([&] { return Events(handle, "LivePauseState").back().b == 0 && fs::exists(shots / "half.jpg"); }));
  // Leaves time for a wrongly kept first request to be written too; without it the check that
  // first.jpg is absent could pass too early.
  Pump(300);
  EXPECT_FALSE(fs::exists(shots / "first.jpg"));
  EXPECT_EQ(ProbeSize(shots / "half.jpg"), std::make_pair(kCellWidth / 2, kCellHeight / 2));
  // The cell's page is composed on the CPU, so the graphics library does not hold
  // the cell's picture: the capture gets it first (colour bars, not black nor the
  // loading picture).
  EXPECT_GT(MeanLevel(shots / "half.jpg"), 80) << "the cell's picture";

  Call("snapshot",
       EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                     EncodableValue((shots / "original.jpg").string()), EncodableValue(1.0), EncodableValue(true)});
  // The last argument of the request asks for the stream's own picture, so the size is 320 × 240
  // and not that of the cell it is shown in.
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(shots / "original.jpg"); }));
  Pump(200);
  EXPECT_EQ(ProbeSize(shots / "original.jpg"), std::make_pair(320, 240)) << "the stream's own size";
  KeepShot(shots / "half.jpg", "snapshot_half.jpg");
  KeepShot(shots / "original.jpg", "snapshot_original.jpg");

  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue((shots / "missing" / "x.jpg").string()), EncodableValue(1.0)});
  // Absence cannot be waited for, so the test gives the capture a second and then checks that
  // neither the file nor its folder was made.
  Pump(1000);
  EXPECT_FALSE(fs::exists(shots / "missing" / "x.jpg"));

  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0}), EncodableValue(0)});
  Pump(300);  // the next frame closes the file
  // Measured after the stop request and its pump. The pumps and pulls since the start add up to at
  // least 4.4 s, so the lower bounds of two seconds on frames and sound leave room for a slow
  // start.
  const double recorded_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - recording_started).count();
  app_source_file* reader = app_source_file_create(recording.c_str());
  ASSERT_NE(reader, nullptr);
  app_source_frame frame;
  int frames = 0;
  int sound = 0;
  int result = 0;
  bool first_is_key = false;
  // A result of 1 is a frame, other values from 0 up are passed over, and a negative one ends the
  // file. Sound frames leave the loop before the video counter, so the first counted frame is the
  // first picture.
  while ((result = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0) {
    if (result != 1) continue;
    if (frame.head.type == 7) {
      ++sound;
      continue;
    }
    if (frames++ == 0) first_is_key = frame.head.type == 0;
  }
  EXPECT_GT(sound, 25 * 2) << "40 ms blocks of G.711 sound";
  app_source_file_destroy(reader);
  EXPECT_TRUE(first_is_key);
  // Two seconds at 15 frames a second.
  EXPECT_GT(frames, 15 * 2);
  const EncodableValue duration = Call("computeKqFileDurationSeconds", EncodableValue(recording.string()));
  ASSERT_NE(duration.GetIf<int32_t>(), nullptr);
  // The call returns whole seconds while the measured time has a fraction, and the file starts
  // with a key frame that may come later than the request; 1.5 s covers both.
  EXPECT_NEAR(*duration.GetIf<int32_t>(), recorded_seconds, 1.5);

  // The frozen cell against the same stream decoded by plain FFmpeg: the 4:3
  // picture sits centred in the 16:9 cell; one decoded frame matches it.
  const double closest = ClosestDecodedFrame(recording, frozen);
  EXPECT_LT(closest, 6.0) << "mean difference per channel of the closest frame";
  std::cout << "cell against FFmpeg's decoding: mean difference " << closest << " per channel\n";

  // The device drops its sessions: the cell shows the disconnected picture, then
  // 16 break-down events and no size-changed event.
  ASSERT_TRUE(camsim->control({{"cmd", "close_sessions"}, {"device", "CAM1"}}));
  // One event for each of 16 channels, in order. Channel 0 was the only one shown, so its event
  // carries the texture id and the other fifteen carry 0.
  ASSERT_TRUE(WaitForEvent(handle, "livePlayBreakDown", 16));
  const std::vector<Event> breakdowns = Events(handle, "livePlayBreakDown");
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(breakdowns[c].c, c);
    EXPECT_EQ(breakdowns[c].a, c == 0 ? cell_id : 0);
  }
  EXPECT_TRUE(Events(handle, "LiveModeTextureSizeChanged").empty());
  // The picture is recognised by its centre: red within 12 of 0x48 and green within 12 of 0x18,
  // which allows for scaling and colour conversion.
  EXPECT_TRUE(WaitUntil([&] {
    const std::vector<uint8_t> cell = PullCell(page);
    const size_t centre = (kCellHeight / 2 * kCellWidth + kCellWidth / 2) * 4;
    return !cell.empty() && std::abs(cell[centre] - 0x48) < 12 && std::abs(cell[centre + 1] - 0x18) < 12;
  })) << "the disconnected picture";
  p2p_client_destroy(handle);
}

// The picture a live cell's source is set to show ("currentFrame"), and the
// placeholder picture of a state key.
std::string SourceSetting(int32_t mode, int32_t position, const char* key) {
  // obs_source_get_settings adds a reference, so the data must be released here; the text is
  // copied into a std::string before that. Comparing two keys of the same source tells which
  // placeholder the cell shows.
  obs_source_t* source = player::VideoLayoutManager::GetInstance()->SourceAt(mode, position);
  if (source == nullptr) return {};
  obs_data_t* settings = obs_source_get_settings(source);
  std::string value = player::StringSetting(settings, key);
  obs_data_release(settings);
  return value;
}

// Four channels, where channel 2 sounds at 880 Hz and the others at 440 Hz, so a listener's sound
// shows by its pitch which channel it came from.
nlohmann::json NvrFixture() {
  nlohmann::json channels = nlohmann::json::array();
  for (int c = 0; c < 4; ++c) {
    channels.push_back(
        {{"chn", c}, {"media", {{"width", 160}, {"height", 120}, {"fps", 10}, {"tone_hz", c == 2 ? 880 : 440}}}});
  }
  return {{"id", "NVR1"}, {"kind", "nvr"}, {"password", "pw"}, {"channels", channels}};
}

// The device streams four channels (15 is 0b1111) but the play request masks two of them (0b101,
// channels 0 and 2), so the test can tell frames that arrive from frames that are shown.
TEST_F(LivePlayTest, AnNvrShowsTheChannelsOfItsMaskAndReleasesOneCell) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {NvrFixture()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle =
      Connect(*camsim, "NVR1",
              p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson, R"({"live_start":{"chns":15,"streammask":0}})"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVR1")},
                            {EncodableValue("isNvr"), EncodableValue("1")}};
  ASSERT_EQ(Call("updateDeviceInfo", EncodableValue(info)), EncodableValue(true));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(7)}),
                                 EncodableValue(int64_t{0b101})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  // Gives frames of the unmasked channels time to bind a cell by mistake; the count of exactly two
  // afterwards shows that they did not.
  Pump(1500);  // channels 1 and 3 stream too, but are never shown
  const std::vector<Event> bound = Events(handle, "LivePlayOK");
  ASSERT_EQ(bound.size(), 2u);
  int64_t position_of[4] = {-1, -1, -1, -1};
  int64_t id_of[4] = {0, 0, 0, 0};
  // The order in which the channels bind depends on whose frame comes first, so the events are
  // sorted by channel here. The ids and positions are needed again when the cells are released.
  for (const Event& e : bound) {
    ASSERT_TRUE(e.c == 0 || e.c == 2) << e.c;
    position_of[e.c] = e.b;
    id_of[e.c] = e.a;
  }
  EXPECT_EQ(position_of[0], 7);
  EXPECT_NE(position_of[2], 7) << "position 7 is taken: the next free one";
  EXPECT_GE(position_of[2], 0);
  const EncodableValue positions = Call("getLivePositions", EncodableList{EncodableValue(handle)});
  std::vector<int64_t> listed;
  if (const auto* list = positions.GetIf<std::vector<int32_t>>()) listed.assign(list->begin(), list->end());
  // One entry per channel up to the highest one shown: channel 0 at position 7, channel 1 with 0
  // because it is not shown, and channel 2 at the position it was given.
  EXPECT_EQ(listed, (std::vector<int64_t>{7, 0, position_of[2]}));

  // Recording channel 2 of the NVR: its own file under "NVR1_2", starting with its key frame.
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0b100}), EncodableValue(0)});
  fs::path channel_file;
  ASSERT_TRUE(WaitUntil([&] {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(UserDir() / "RecordPlayVideos" / "NVR1_2", ec)) {
      if (entry.path().string().ends_with(".kq")) channel_file = entry.path();
    }
    return !channel_file.empty();
  }));
  Pump(1200);
  Call("switchRecordLive", EncodableList{EncodableValue(handle), EncodableValue(int64_t{0}), EncodableValue(0)});
  Pump(300);
  {
    app_source_file* reader = app_source_file_create(channel_file.c_str());
    ASSERT_NE(reader, nullptr);
    app_source_frame frame;
    int frames = 0;
    // A set, so one foreign frame is enough to make it differ from {2}, however many correct
    // frames there are.
    std::set<int> channels;
    for (int r; (r = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0;) {
      if (r != 1) continue;
      if (frames++ == 0) {
        EXPECT_EQ(frame.head.type, 0) << "starts with a key frame";
      }
      channels.insert(frame.head.channel);
    }
    app_source_file_destroy(reader);
    EXPECT_GT(frames, 5);
    EXPECT_EQ(channels, std::set<int>{2});
  }

  // Sound listeners: one on channel 2 hears only channel 2, one on -1 hears every
  // channel (all four stream; channel 2 plays 880 Hz, the others 440 Hz).
  {
    // The locked pointer keeps the player alive for this block, even if the plugin were to drop it
    // meanwhile.
    const std::shared_ptr<player::DevicePlayer> device = (*devices_)[handle].lock();
    ASSERT_TRUE(device);
    struct Heard {
      std::mutex mutex;
      std::vector<int16_t> pcm;
      size_t calls = 0;
    };
    auto two = std::make_shared<Heard>();
    auto all = std::make_shared<Heard>();
    // The returned function holds its Heard by shared_ptr, so a call still under way when the
    // listener is removed has somewhere valid to write. Blocks of another rate or channel count
    // are not counted, because the pitch calculation assumes 8000 Hz mono.
    auto listener = [](std::shared_ptr<Heard> heard) {
      return [heard](const int16_t* samples, size_t count, int32_t rate, int32_t channels) {
        std::lock_guard<std::mutex> guard(heard->mutex);
        if (rate != 8000 || channels != 1) return;
        heard->pcm.insert(heard->pcm.end(), samples, samples + count);
        ++heard->calls;
      };
    };
    ASSERT_TRUE(device->AddAudioListener("two", 2, listener(two)));
    ASSERT_TRUE(device->AddAudioListener("all", -1, listener(all)));
    Pump(1500);
    device->RemoveAudioListener("two");
    device->RemoveAudioListener("all");
    // The listeners are removed first, and the locks then make the counts and samples stable while
    // they are read.
    std::lock_guard<std::mutex> g1(two->mutex);
    std::lock_guard<std::mutex> g2(all->mutex);
    EXPECT_GT(two->calls, 10u);
    // Four channels sound at the same block rate, so the listener on -1 should be called about
    // four times as often; 3 to 5 passes.
    EXPECT_NEAR(static_cast<double>(all->calls) / static_cast<double>(two->calls), 4.0, 1.0)
        << "every channel's sound reaches the listener on -1";
    // Finds the pitch by counting sign changes. A tone crosses zero twice per period: 880 Hz gives
    // about 70 crossings in a block of 320 samples (40 ms), and 70 / 2 × 8000 / 320 = 875. Only
    // blocks loud enough to be part of the tone add to the crossings and to the time, and no such
    // block at all gives 0.
    auto crossings_per_second = [](const std::vector<int16_t>& pcm) {
      size_t crossings = 0, counted = 0;
      for (size_t start = 0; start + 320 <= pcm.size(); start += 320) {
        int peak = 0;
        for (size_t i = start; i < start + 320; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        if (peak < 500) continue;  // the tone's silent half
        // Starts at the second sample, so each comparison stays inside its block and never joins
        // samples across a skipped silent part.
        for (size_t i = start + 1; i < start + 320; ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
        counted += 320;
      }
      return counted == 0 ? 0.0 : static_cast<double>(crossings) / 2 * 8000 / static_cast<double>(counted);
    };
    EXPECT_NEAR(crossings_per_second(two->pcm), 880, 60) << "only channel 2's tone (a mix would be near 550)";
  }

  // Quitting channel 0 releases only its cell; channel 2 keeps playing.
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  const Event released = Events(handle, "LiveModeTextureSizeChanged")[0];
  // For a released cell a is the old texture id and b is -1, as no new texture takes its place.
  EXPECT_EQ(released.a, id_of[0]);
  EXPECT_EQ(released.b, -1);
  EXPECT_EQ(released.c, 0);
  // A quit with reason 0 returns the cell to the empty picture. The later quits choose
  // differently: reason 1 gives the time-out picture, and -1 the last picture shown.
  EXPECT_EQ(SourceSetting(0, 7, "currentFrame"), SourceSetting(0, 7, "emptyFrame"));
  // Channel 0 keeps streaming from the device, so its frames still arrive during this time and
  // must not bind a cell again.
  Pump(800);
  EXPECT_EQ(Events(handle, "LivePlayOK").size(), 2u) << "channel 0 is off the mask now";
  EXPECT_EQ(Events(handle, "LiveModeTextureSizeChanged").size(), 1u);
  SavePageShot(2, "nvr_page_2.png");
  EXPECT_NE(SourceSetting(0, static_cast<int32_t>(position_of[2]), "currentFrame"),
            SourceSetting(0, static_cast<int32_t>(position_of[2]), "emptyFrame"));

  // Quitting the rest with reason 1: the last cell shows the time-out picture.
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(1)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged", 2));
  EXPECT_EQ(Events(handle, "LiveModeTextureSizeChanged")[1].c, 2);
  EXPECT_EQ(SourceSetting(0, static_cast<int32_t>(position_of[2]), "currentFrame"),
            SourceSetting(0, static_cast<int32_t>(position_of[2]), "timeOutFrame"));
  EXPECT_TRUE(Events(handle, "livePlayBreakDown").empty());
  p2p_client_destroy(handle);
}

// The device streams channels 0 and 2 (5 is 0b101) and the play mask is -1, so the device's
// channels decide what is shown and two cells are expected.
TEST_F(LivePlayTest, AQuitWithTheLastPictureWritesEachCellsPicture) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {NvrFixture()}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle =
      Connect(*camsim, "NVR1",
              p2p::wire::encodeCommand(p2p::wire::kRequestNvrJson, R"({"live_start":{"chns":5,"streammask":0}})"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("NVR1")},
                            {EncodableValue("isNvr"), EncodableValue("1")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(20)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  Pump(500);
  const fs::path shots = UserDir() / "last";
  fs::create_directories(shots);
  const fs::path base = shots / "cell.jpg";
  // The snapshot path is also the base of the last pictures.
  Call("snapshot", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(0),
                                 EncodableValue(base.string()), EncodableValue(1.0)});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(base); }));
  // Removes the snapshot, so that a file at this path after the quit can only be the last picture
  // and not the earlier capture.
  fs::remove(base);
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(-1)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged", 2));
  EXPECT_EQ(ProbeSize(base), std::make_pair(kCellWidth, kCellHeight));
  // Channel 0 writes to the base path itself, and a higher channel puts its number before the
  // extension: cell.jpg becomes cell_2.jpg.
  EXPECT_EQ(ProbeSize(shots / "cell_2.jpg"), std::make_pair(kCellWidth, kCellHeight));
  KeepShot(shots / "cell_2.jpg", "last_picture_channel_2.jpg");
  EXPECT_GT(MeanLevel(base), 40) << "channel 0's last picture, not a black one";
  EXPECT_GT(MeanLevel(shots / "cell_2.jpg"), 40) << "channel 2's last picture (a cell on no shown page)";
  for (const Event& e : Events(handle, "LivePlayOK")) {
    const std::string expected = e.c == 0 ? base.string() : (shots / "cell_2.jpg").string();
    // The cell keeps showing the file that was just written, so its source must point at exactly
    // that path.
    EXPECT_EQ(SourceSetting(0, static_cast<int32_t>(e.b), "currentFrame"), expected);
  }
  p2p_client_destroy(handle);
}

// No snapshot is requested here, so the player has no base path for a last picture when the quit
// asks for one. After that the same handle is started and stopped repeatedly.
TEST_F(LivePlayTest, AQuitWithTheLastPictureButNoPathFallsBackToTheTimeOutPicture) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM2")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM2", kStartVideo);
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM2")}};
  Call("updateDeviceInfo", EncodableValue(info));
  // Paused before its first frame: bound and reported playing, then paused with that frame.
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true), EncodableValue(-1)});
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(30)}),
                                 EncodableValue(int64_t{-1})});
  // Waits for both pause states, the 0 reported when the cell is bound and the 1 that applies the
  // earlier pause request, before their order is checked.
  ASSERT_TRUE(WaitForEvent(handle, "LivePauseState", 2));
  const std::vector<Event> started = Events(handle);
  ASSERT_GE(started.size(), 3u);
  EXPECT_EQ(started[0].name, "LivePlayOK");
  EXPECT_EQ(std::make_pair(started[1].name, started[1].b), std::make_pair(std::string("LivePauseState"), int64_t{0}));
  EXPECT_EQ(std::make_pair(started[2].name, started[2].b), std::make_pair(std::string("LivePauseState"), int64_t{1}));
  Call("setPause", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false), EncodableValue(-1)});
  // Read before the quit, because the released cell is later found by its position and not by its
  // texture id.
  const int32_t position = static_cast<int32_t>(Events(handle, "LivePlayOK")[0].b);
  Call("quitLivePlay", EncodableList{EncodableValue(handle), EncodableValue(-1), EncodableValue(-1)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  EXPECT_EQ(SourceSetting(0, position, "currentFrame"), SourceSetting(0, position, "timeOutFrame"));
  // Started again after the quit: a new source and task, the cell bound anew.
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{}), EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", 2));
  EXPECT_GT(Events(handle, "LivePlayOK")[1].a, Events(handle, "LivePlayOK")[0].a) << "a new texture id";
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged", 2));
  // Starts and quits in quick succession while frames flow: every quit takes the
  // source from under a running loop; the device plays again afterwards.
  for (int i = 0; i < 6; ++i) {
    Call("livePlay",
         EncodableList{EncodableValue(handle), EncodableValue(EncodableList{}), EncodableValue(int64_t{-1})});
    // Waits 0, 40, 80 up to 200 ms. At 15 frames a second a frame comes about every 67 ms, so the
    // quits fall both before and after the first frame of a run.
    Pump(i * 40);
    Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  }
  // How many of the six quick runs got as far as binding a cell depends on timing, so the last
  // start is checked against the current count and not a fixed number.
  const size_t bound_before = Events(handle, "LivePlayOK").size();
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{}), EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK", bound_before + 1));
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  p2p_client_destroy(handle);
}

// Record cells fed with camsim frames: a registered device texture whose pixels
// show the picture, and a new texture of the new size after a layout change.
TEST_F(LivePlayTest, RecordCellsShowPushedFramesInADeviceTexture) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM3")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  int64_t handle = Connect(*camsim, "CAM3", kStartVideo);
  // The source takes its parameters as an array of addresses, which is why handle is neither const
  // nor a temporary in this test.
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  ASSERT_TRUE(source);
  app_source_start(source.get());
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  // Switches the shared layout manager to record mode with 2 × 2 cells, so the first cell is 320 ×
  // 180. The last lines of the test return it to live mode, which the sound tests after it need.
  layouts.UpdateCurrMode(1);
  layouts.SetLayoutType(1, 1);
  auto device = std::make_shared<device_player::RUVDevice>(handle);
  std::vector<Event> events;
  std::mutex events_mutex;
  // Copies each event into the list under the mutex, since frames are pushed on the feeder thread
  // and the test thread reads at the same time.
  device->SetRecordCallback([&](const std::string& name, int64_t a, int64_t b, int32_t c, int32_t d) {
    std::lock_guard<std::mutex> guard(events_mutex);
    events.push_back(Event{name, a, b, c, d});
    return 0;
  });
  auto record_events = [&](const std::string& name) {
    std::lock_guard<std::mutex> guard(events_mutex);
    std::vector<Event> out;
    for (const Event& e : events) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  };
  std::atomic<bool> stop{false};
  // Pushes frames until stop is set. The flag is atomic because the test thread sets it, and the
  // short sleep on an empty read keeps the loop from using a whole core.
  std::thread feeder([&] {
    app_source_frame frame;
    while (!stop) {
      if (app_source_video_read(source.get(), &frame) > 0) {
        (void)device->PushRecordFrame(&frame, 0, 1);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return !record_events("RecordPlayOK").empty(); }));
  const int64_t first_id = record_events("RecordPlayOK")[0].a;
  EXPECT_GT(first_id, 2026);
  EXPECT_EQ(record_events("RecordPlayOK")[0].c, 0);
  // True only for a texture of exactly the requested size whose centre is opaque, not black and
  // not close to red 0x20 with green 0x30. For 320 × 180 the centre is byte (90 × 320 + 160) × 4 =
  // 115840.
  auto shows_video = [&](int64_t id, size_t width, size_t height) {
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(id, width, height);
    if (frame == nullptr || frame->width != width || frame->height != height) return false;
    const uint8_t* centre = frame->buffer + (height / 2 * width + width / 2) * 4;
    return !(std::abs(centre[0] - 0x20) < 8 && std::abs(centre[1] - 0x30) < 8) && centre[3] == 255 &&
           (centre[0] | centre[1] | centre[2]) != 0;
  };
  EXPECT_TRUE(WaitUntil([&] { return shows_video(first_id, kCellWidth, kCellHeight); }));

  layouts.SetLayoutType(1, 0);  // one cell: the whole canvas
  ASSERT_TRUE(WaitUntil([&] { return !record_events("RecordModeTextureSizeChanged").empty(); }));
  // The old id is in a and the new one in b; from here on the test pulls the new texture at 640 ×
  // 360.
  const Event resized = record_events("RecordModeTextureSizeChanged")[0];
  EXPECT_EQ(resized.a, first_id);
  EXPECT_GT(resized.b, first_id);
  EXPECT_EQ(resized.c, 0);
  EXPECT_TRUE(WaitUntil([&] { return shows_video(resized.b, kCanvasWidth, kCanvasHeight); }));
  if (const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(resized.b, kCanvasWidth, kCanvasHeight)) {
    SaveShot(std::vector<uint8_t>(frame->buffer, frame->buffer + frame->width * frame->height * 4),
             static_cast<int>(frame->width), static_cast<int>(frame->height), "record_cell_one_cell_layout.png");
  }
  // Ends the feeding before the bounds are changed, so a picture seen after the invalid bounds
  // cannot come from a new frame.
  stop = true;
  feeder.join();
  // Bounds outside 1..16384 give no picture (and a size of 0 × 0); valid ones again the last.
  obs_sceneitem_t* item = layouts.FindSceneItemBySource(device->renderTarget(1, 0).source, -1);
  ASSERT_NE(item, nullptr);
  vec2 kept;
  obs_sceneitem_get_bounds(item, &kept);
  // A width of 0.5 is too small and one of 20000 too large. The target must drop its buffer size
  // to 0 in both cases, and the saved bounds are put back afterwards.
  for (const vec2& invalid : {vec2{{{0.5f, 720.0f}}}, vec2{{{20000.0f, 100.0f}}}}) {
    obs_sceneitem_set_bounds(item, &invalid);
    EXPECT_EQ(engine_->texture_source()->CopyFrame(resized.b, kCanvasWidth, kCanvasHeight), nullptr) << invalid.x;
    EXPECT_EQ(device->renderTarget(1, 0).pixelsSize, 0u);
  }
  obs_sceneitem_set_bounds(item, &kept);
  // Gives back the reference that the search returned, once the item is no longer needed.
  obs_sceneitem_release(item);
  EXPECT_TRUE(shows_video(resized.b, kCanvasWidth, kCanvasHeight));
  app_source_destroy(source.get());
  // The device goes before the layout is changed back, so it does not react to that change and
  // report another texture.
  device.reset();
  layouts.SetLayoutType(1, 1);
  layouts.UpdateCurrMode(0);
  p2p_client_destroy(handle);
}

// Live sound through the loop: the output opens at the stream's rate, follows a type
// change from 7 to 12 (camsim's control line) to 16000 Hz, and the volume request
// points the output at the live volume.
TEST_F(LivePlayTest, LiveSoundFollowsATypeChangeToSixteenKilohertz) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM4")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM4", kStartVideo);
  Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "audiostream.cgi?streamid=7&"));
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM4")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK"));
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true)});
  // The map gives an empty weak_ptr for an unknown handle and the cast gives null for another
  // player type; the assertion covers both. The pointer does not own the player, which the plugin
  // must keep until the test is done with it.
  auto* device = dynamic_cast<device_player::RUVDevice*>((*devices_)[handle].lock().get());
  ASSERT_NE(device, nullptr);
  // Takes the queue's lock, as the live loop changes the same fields. Returning 0 for an inactive
  // queue makes the wait continue during a reopening.
  auto live_rate = [&] {
    std::lock_guard<std::mutex> guard(device->liveQueue().mutex);
    return device->liveQueue().active ? device->liveQueue().sampleRate : 0;
  };
  // Two conditions together: the queue runs at the stream's rate, and exactly one user holds the
  // sound library, which must drop to 0 once the sound is switched off.
  EXPECT_TRUE(WaitUntil([&] { return live_rate() == 8000 && device_player::PortAudioUsers() == 1; }));
  ASSERT_TRUE(camsim->control({{"cmd", "set_sound_type"}, {"device", "CAM4"}, {"values", {{"type", 12}}}}));
  EXPECT_TRUE(WaitUntil([&] { return live_rate() == 16000; })) << "the output reopened at 16000 Hz";
  EXPECT_TRUE(device->audioOnOf(0));
  Call("setAudioVolume", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(50)});
  EXPECT_FLOAT_EQ(device->audioVolumeOf(0), 0.5f);
  // Checks the value the output reads through its pointer; the line before checks the one stored
  // for the mode. A request of 50 becomes 0.5 in both.
  EXPECT_EQ(device->liveQueue().volume->load(), 0.5f);
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(false)});
  EXPECT_TRUE(WaitUntil([&] { return device_player::PortAudioUsers() == 0; })) << "sound off closes the output";
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  p2p_client_destroy(handle);
}

// The camera's live tone through the live loop to the sound card, for G.711 and IMA
// ADPCM, and "setAudioVolume" 50 halving its level.
TEST_F(LivePlayTest, LiveSoundReachesTheSoundCardAndFollowsTheVolume) {
  std::string error;
  auto camsim = testsupport::CamsimFixture::start({{"devices", {CameraFixture("CAM5")}}}, &error);
  ASSERT_TRUE(camsim) << error;
  const int64_t handle = Connect(*camsim, "CAM5", kStartVideo);
  engine::EncodableMap info{{EncodableValue("clientPtr"), EncodableValue(handle)},
                            {EncodableValue("id"), EncodableValue("CAM5")}};
  Call("updateDeviceInfo", EncodableValue(info));
  Call("livePlay", EncodableList{EncodableValue(handle), EncodableValue(EncodableList{EncodableValue(0)}),
                                 EncodableValue(int64_t{-1})});
  ASSERT_TRUE(WaitForEvent(handle, "LivePlayOK"));
  Call("switchAudio", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(true)});
  double level[3] = {};
  const char* streams[3] = {"audiostream.cgi?streamid=7&", "audiostream.cgi?streamid=1&adpcm_ver=1&",
                            "audiostream.cgi?streamid=7&"};
  // Each run requests its stream, waits 1.5 s for the change to reach the sound card, and then
  // records 2 s, which holds two of the tone's on and off periods. The second G.711 run differs
  // from the first in volume only.
  for (int run = 0; run < 3; ++run) {
    if (run == 2) Call("setAudioVolume", EncodableList{EncodableValue(handle), EncodableValue(0), EncodableValue(50)});
    Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestCgi, streams[run]));
    Pump(1500);  // the tone sounds for half of every second
    soundDevice_->clearRecording();
    Pump(2000);
    const auto recorded = soundDevice_->recorded();
    const double hz = testsupport::ToneFrequency(recorded, testsupport::JackSoundFixture::kRate);
    level[run] = testsupport::ToneLevel(recorded);
    std::printf("live %s: %.1f Hz, level %.4f\n", streams[run], hz, level[run]);
    // Accepts 410 to 470 Hz, wide enough for a few extra crossings but far from a tone played at
    // half or double speed.
    EXPECT_NEAR(hz, 440, 30) << streams[run];  // live trims under load add a few crossings
  }
  // Compares the two G.711 runs, so any level difference of the ADPCM decoder stays out of the
  // ratio.
  EXPECT_NEAR(level[2] / level[0], 0.5, 0.07) << "volume 50";
  Call("quitLivePlay", EncodableList{EncodableValue(handle)});
  ASSERT_TRUE(WaitForEvent(handle, "LiveModeTextureSizeChanged"));
  p2p_client_destroy(handle);
}

}  // namespace
}  // namespace livetest
