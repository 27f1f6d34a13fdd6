// The live-play suite's fixture: the compositor plugin under the test display, the live
// event channel, camsim connections, page textures pulled through the engine, and the
// picture checks (ffprobe, decoded frames, mean levels) its tests share.
#pragma once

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
inline std::pair<int, int> ProbeSize(const fs::path& file) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,codec_name",
                          "-of", "csv=p=0", QString::fromStdString(file.string())});
  if (!probe.waitForFinished(20000) || probe.exitCode() != 0) return {0, 0};
  const QStringList fields = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
  // ffprobe prints the fields in its own order, codec name first, though the call asks for it
  // last: a cell snapshot gives "mjpeg,320,180". A picture in another format counts as unreadable,
  // so a size check also checks that the file is a JPEG.
  if (fields.size() != 3 || fields[0] != "mjpeg") return {0, 0};
  return {fields[1].toInt(), fields[2].toInt()};
}

using Event = playertest::PlayerEvent;

// The engine, the plugin and the event list are static: the suite starts them once and its tests
// share them. SetUp clears the events but not the plugin, so what a test leaves registered is
// still there for the next. Each test works with client handles of its own and reads events by
// handle.
class LivePlayTest : public ::testing::Test {
 protected:
  // The order matters. The display and the configuration folder go into the environment before the
  // plugin starts; devices_ exists before that start because the callback given there writes
  // through it, and events_ before Listen for the same reason. Without a test display it returns
  // early and leaves engine_ null, which SetUp turns into a skip.
  static void SetUpTestSuite() {
    const char* display = std::getenv("CORVANE_TEST_DISPLAY");
    if (display == nullptr || *display == '\0') return;
    setenv("DISPLAY", display, 1);
    configHome_ = new QTemporaryDir();
    // Live sound plays on a JACK dummy server whose recorder hears it.
    soundDevice_ = new testsupport::JackSoundFixture();
    std::string sound_error;
    if (!soundDevice_->start(&sound_error)) std::fprintf(stderr, "no JACK sound: %s\n", sound_error.c_str());
    setenv("XDG_CONFIG_HOME", configHome_->path().toUtf8().constData(), 1);
    devices_ = new std::map<int64_t, std::weak_ptr<player::DevicePlayer>>();
    // The device players the plugin made, for sound listeners.
    const playertest::CompositorPlugin plugin = playertest::StartCompositorPlugin(
        kCanvasWidth, kCanvasHeight,
        [](int64_t handle, const std::shared_ptr<player::DevicePlayer>& device) { (*devices_)[handle] = device; });
    engine_ = plugin.engine;
    started_ = plugin.started;
    events_ = new std::vector<EncodableValue>();
    stream_ = new engine::EventStream(engine_->app_messenger(), "app_live_player_eChannel");
    stream_->Listen(EncodableValue("create_live_palyer_event"), [](const EncodableValue& e) { events_->push_back(e); });
  }

  static void TearDownTestSuite() {
    delete soundDevice_;  // its JACK server ends with it
    soundDevice_ = nullptr;
  }
  // GTEST_SKIP returns from SetUp, so the null events_ of a run without a display is not touched.
  // Clearing the list makes each test's event counts and indexes start at zero.
  void SetUp() override {
    if (engine_ == nullptr) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    ASSERT_TRUE(started_);
    events_->clear();
  }

  static EncodableValue Call(const std::string& method, EncodableValue arguments) {
    return playertest::CallMethod(*engine_, method, std::move(arguments));
  }
  static EncodableValue Call(const std::string& method, EncodableList arguments) {
    return Call(method, EncodableValue(std::move(arguments)));
  }

  // The live events of `handle` received so far.
  static std::vector<Event> Events(int64_t handle, const std::string& name = {}) {
    return playertest::PlayerEventsOf(*events_, handle, name);
  }
  // The count is the total since SetUp, not the number of new events: to wait for one more, a test
  // passes the count it has seen plus one. A wait for two returns at once when two have already
  // arrived.
  static bool WaitForEvent(int64_t handle, const std::string& name, size_t count = 1, int seconds = 15) {
    return WaitUntil([&] { return Events(handle, name).size() >= count; }, seconds);
  }

  // Connects a client handle to a camsim device, logs in and starts its stream.
  static int64_t Connect(const testsupport::CamsimFixture& camsim, const std::string& device,
                         const std::string& start) {
    // The checks here are EXPECT, as gtest's ASSERT macros need a function that returns nothing. A
    // failed step is recorded against the test, but the handle is returned all the same.
    int64_t handle = 0;
    EXPECT_EQ(p2p_client_create(device.c_str(), &handle), P2P_OK);
    EXPECT_EQ(p2p_client_connect(handle, camsim.initString().c_str(), 5000), P2P_OK);
    // The login goes out before the stream request, with the password that CameraFixture and
    // NvrFixture give their devices. An empty start request leaves the client logged in with no
    // stream asked for.
    Send(handle, p2p::wire::encodeCommand(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw")));
    if (!start.empty()) Send(handle, start);
    return handle;
  }
  static void Send(int64_t handle, const std::string& message) {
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
  // Gives only cell 0, as rows of four-byte RGBA pixels; tests treat an empty result as no picture
  // yet. The centre pixel of the 320 × 180 cell is at (90 * 320 + 160) * 4 = 115840.
  static std::vector<uint8_t> PullCell(int64_t texture_id) {
    return playertest::PullTopLeftCell(*engine_, texture_id, kCanvasWidth, kCanvasHeight);
  }
  // Pulls the cell as a view showing it would, for `ms`: the newest picture then.
  // (A page texture that no view pulls stops rendering until it is pulled again.)
  static std::vector<uint8_t> PullWhileShown(int64_t texture_id, int ms) {
    // Pulling about every 30 ms keeps the page rendering, so 700 ms make at most some two dozen
    // pulls. Only the last one is returned, taken as the time runs out.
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
    // The condition never comes true: the wait serves as one second of steady pulling, and its
    // result is ignored. Each frame of the canvas width replaces the one before, so rgba ends with
    // the newest; with none it stays empty and SaveShot writes nothing.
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
    Call("unregistRenderScene", EncodableList{EncodableValue(id)});
  }

  // The mean of R, G and B over a picture file.
  static int MeanLevel(const fs::path& file) {
    // ffmpeg averages the whole picture down to one pixel, so its three bytes are the channel
    // means: 120, 90 and 45 give 255 / 3 = 85. A failure gives -1, below the limits the tests
    // compare with.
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
    const char* dir = std::getenv("CORVANE_SHOT_DIR");
    std::error_code ec;
    if (dir != nullptr) fs::copy_file(file, fs::path(dir) / name, fs::copy_options::overwrite_existing, ec);
  }

  // The page picture of a cell as a PNG in CORVANE_SHOT_DIR (when set).
  static void SaveShot(const std::vector<uint8_t>& rgba, int width, int height, const std::string& name) {
    const char* dir = std::getenv("CORVANE_SHOT_DIR");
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
    playertest::TempDir scratch;
    const fs::path stream = scratch.path() / "stream.h264";
    const fs::path decoded = scratch.path() / "decoded.rgba";
    std::FILE* out = std::fopen(stream.c_str(), "wb");
    app_source_file* reader = app_source_file_create(recording.c_str());
    if (out == nullptr || reader == nullptr) return 1e9;
    app_source_frame frame;
    for (int r; (r = app_source_file_read(reader, nullptr, nullptr, &frame)) >= 0;) {
      // Type 0 (key frame) and type 1 payloads written one after another make up a plain H.264
      // stream. Sound blocks, type 7, stay out, since ffmpeg would take their bytes for video.
      if (r == 1 && (frame.head.type == 0 || frame.head.type == 1)) {
        std::fwrite(frame.payload.data(), 1, frame.payload.size(), out);
      }
    }
    app_source_file_destroy(reader);
    // Closed before ffmpeg runs, so that buffered bytes have reached the file it reads.
    std::fclose(out);
    constexpr int kShownWidth = kCellHeight * 4 / 3;  // 320 × 240 fitted into the cell
    // The shown width is 180 * 4 / 3 = 240, which leaves (320 - 240) / 2 = 40 columns of the cell
    // on each side.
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
    // Each pass reads one picture of 240 × 180 × 4 = 172800 bytes; a short read ends the loop. If
    // ffmpeg decoded no picture, best stays at 1e9, which no caller takes for a match.
    while (std::fread(picture.data(), 1, picture_bytes, in) == picture_bytes) {
      double sum = 0;
      size_t n = 0;
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kShownWidth; ++x) {
          const uint8_t* a = &picture[(static_cast<size_t>(y) * kShownWidth + x) * 4];
          // The two pictures have different row lengths, 240 and 320 pixels: row 1, column 0 is
          // byte 960 of the decoded picture but byte (320 + 40) * 4 = 1440 of the cell. The cell
          // must hold a full picture for this index to stay inside it.
          const uint8_t* b = &cell[(static_cast<size_t>(y) * kCellWidth + kLeft + x) * 4];
          for (int k = 0; k < 3; ++k) sum += std::abs(int(a[k]) - int(b[k]));
          n += 3;
        }
      }
      best = std::min(best, sum / n);
    }
    std::fclose(in);
    return best;
  }

  static inline engine::Engine* engine_ = nullptr;
  static inline QTemporaryDir* configHome_ = nullptr;
  static inline testsupport::JackSoundFixture* soundDevice_ = nullptr;
  static inline std::map<int64_t, std::weak_ptr<player::DevicePlayer>>* devices_ = nullptr;
  static inline bool started_ = false;
  static inline std::vector<EncodableValue>* events_ = nullptr;
  static inline engine::EventStream* stream_ = nullptr;
};

// Other code relies on these numbers: the 4:3 shape gives the 240 columns that ClosestDecodedFrame
// compares, an original-size snapshot is expected at 320 × 240, and the stall test's clock assumes
// 15 pictures a second.
inline nlohmann::json CameraFixture(const std::string& id) {
  return {{"id", id}, {"password", "pw"}, {"media", {{"width", 320}, {"height", 240}, {"fps", 15}}}};
}

inline const std::string kStartVideo =
    p2p::wire::encodeCommand(p2p::wire::kRequestCgi, "livestream.cgi?streamid=10&substream=1&");

// The picture a live cell's source is set to show ("currentFrame"), and the
// placeholder picture of a state key.
inline std::string SourceSetting(int32_t mode, int32_t position, const char* key) {
  obs_source_t* source = player::VideoLayoutManager::GetInstance()->SourceAt(mode, position);
  if (source == nullptr) return {};
  // obs_source_get_settings returns a counted reference, so it is released below, after the value
  // has been copied into a string of its own.
  obs_data_t* settings = obs_source_get_settings(source);
  std::string value = player::StringSetting(settings, key);
  obs_data_release(settings);
  return value;
}

// Channel 2 is the odd one out with a tone of 880 Hz against 440 Hz, so a test can tell its sound
// from the others'. All four send 10 pictures a second, the rate behind the waits in the NVR
// tests.
inline nlohmann::json NvrFixture() {
  nlohmann::json channels = nlohmann::json::array();
  for (int c = 0; c < 4; ++c) {
    channels.push_back(
        {{"chn", c}, {"media", {{"width", 160}, {"height", 120}, {"fps", 10}, {"tone_hz", c == 2 ? 880 : 440}}}});
  }
  return {{"id", "NVR1"}, {"kind", "nvr"}, {"password", "pw"}, {"channels", channels}};
}

}  // namespace livetest
