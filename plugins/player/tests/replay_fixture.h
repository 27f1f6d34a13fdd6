// The plugin with its compositor under the test display, for replays through the
// method channel: the record and cloud event channels heard, cells pulled from
// page textures, screenshots for the notes (CORVANE_SHOT_DIR).
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "channel_calls.h"
#include "compositor_plugin.h"
#include "device_player/ruv_device.h"
#include "engine/engine.h"
#include "engine/event_stream.h"
#include "record_bytes.h"
#include "scene/video_layout_manager.h"

namespace playertest {

// The compositor's canvas: a layout of four cells shows each at a quarter of it.
inline constexpr int kReplayCanvasWidth = 640;
inline constexpr int kReplayCanvasHeight = 360;

class ReplayFixture : public ::testing::Test {
 protected:
  using EncodableList = engine::EncodableList;
  using EncodableValue = engine::EncodableValue;
  using Event = PlayerEvent;
  static constexpr int kCanvasWidth = kReplayCanvasWidth;
  static constexpr int kCanvasHeight = kReplayCanvasHeight;

  // The compositor runs until the process ends: the first suite of the process starts
  // it, the later ones play on it.
  static void SetUpTestSuite() {
    if (engine_ != nullptr) return;
    const char* display = std::getenv("CORVANE_TEST_DISPLAY");
    if (display == nullptr || *display == '\0') return;
    setenv("DISPLAY", display, 1);
    configHome_ = new QTemporaryDir();
    setenv("XDG_CONFIG_HOME", configHome_->path().toUtf8().constData(), 1);
    devices_ = new std::map<int64_t, std::shared_ptr<player::DevicePlayer>>();
    const CompositorPlugin plugin = StartCompositorPlugin(
        kCanvasWidth, kCanvasHeight,
        [](int64_t handle, const std::shared_ptr<player::DevicePlayer>& device) { (*devices_)[handle] = device; });
    engine_ = plugin.engine;
    started_ = plugin.started;
    events_ = new std::vector<EncodableValue>();
    streams_ = new std::vector<engine::EventStream*>();
    for (const auto& [channel, listen] : {std::pair{"app_record_player_eChannel", "create_record_palyer_event"},
                                          std::pair{"app_cloud_player_eChannel", "create_cloud_palyer_event"}}) {
      auto* stream = new engine::EventStream(engine_->app_messenger(), channel);
      stream->Listen(EncodableValue(listen), [](const EncodableValue& e) { events_->push_back(e); });
      streams_->push_back(stream);
    }
  }

  void SetUp() override {
    if (engine_ == nullptr) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
    ASSERT_TRUE(started_);
    events_->clear();
    EmptyReplayCaches();
  }

  // The user folder's replay caches emptied: a recording an earlier test cached would
  // otherwise play from the cache in this one.
  static void EmptyReplayCaches() {
    const std::string user = player::VideoLayoutManager::GetInstance()->userDir();
    if (user.empty()) return;
    for (const char* cache : {"RecordPlayVideos", "RecordCloudPlayVideos"}) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(user) / cache, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    }
  }

  static EncodableValue Call(const std::string& method, EncodableValue arguments) {
    return CallMethod(*engine_, method, std::move(arguments));
  }
  static EncodableValue Call(const std::string& method, EncodableList arguments) {
    return Call(method, EncodableValue(std::move(arguments)));
  }

  static std::vector<Event> Events(int64_t handle, const std::string& name = {}) {
    return PlayerEventsOf(*events_, handle, name);
  }
  static bool WaitForEvent(int64_t handle, const std::string& name, size_t count = 1, int seconds = 20) {
    return WaitUntil([&] { return Events(handle, name).size() >= count; }, seconds);
  }

  static device_player::RUVDevice& Device(int64_t handle) {
    return static_cast<device_player::RUVDevice&>(*(*devices_)[handle]);
  }

  static std::vector<uint8_t> PullCell(int64_t texture_id) {
    return PullTopLeftCell(*engine_, texture_id, kCanvasWidth, kCanvasHeight);
  }
  static double MeanDifference(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
    return ::playertest::MeanDifference(x, y);
  }
  static void SaveShot(int64_t texture_id, const std::string& name) {
    const char* dir = std::getenv("CORVANE_SHOT_DIR");
    if (dir == nullptr) return;
    // A page texture nobody pulls stops rendering: pull it as a view would first.
    for (int i = 0; i < 20; ++i) {
      (void)PullCell(texture_id);
      Pump(30);
    }
    const engine::PixelBuffer* frame = engine_->texture_source()->CopyFrame(texture_id, kCanvasWidth, kCanvasHeight);
    if (frame == nullptr) return;
    TempDir scratch;
    const std::filesystem::path raw = scratch.path() / "shot.rgba";
    WriteFile(raw, Bytes(frame->buffer, frame->buffer + frame->width * frame->height * 4));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
                            QString("%1x%2").arg(frame->width).arg(frame->height), "-i",
                            QString::fromStdString(raw.string()),
                            QString::fromStdString((std::filesystem::path(dir) / name).string())});
    ffmpeg.waitForFinished(20000);
  }

  static inline engine::Engine* engine_ = nullptr;
  static inline QTemporaryDir* configHome_ = nullptr;
  static inline std::map<int64_t, std::shared_ptr<player::DevicePlayer>>* devices_ = nullptr;
  static inline bool started_ = false;
  static inline std::vector<EncodableValue>* events_ = nullptr;
  static inline std::vector<engine::EventStream*>* streams_ = nullptr;
};

}  // namespace playertest
