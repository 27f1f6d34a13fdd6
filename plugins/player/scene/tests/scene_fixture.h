// The compositor of a test process: started once under the test display
// (CORVANE_TEST_DISPLAY) with a small canvas, live/record/cloud pools of 64, 16
// and 16, and the engine's texture registry as its texture part. Tests that
// bind sources or register textures release them again.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "encoded_frames.h"

typedef struct obs_source obs_source_t;

namespace engine {
class Engine;
}
namespace player {
class SceneRenderer;
class VideoLayoutManager;
}

namespace scenetest {

// The canvas of the test binary: small, or 1920 × 1080 where the binary is built
// with SCENE_TEST_CANVAS_WIDTH and SCENE_TEST_CANVAS_HEIGHT.
#ifndef SCENE_TEST_CANVAS_WIDTH
#define SCENE_TEST_CANVAS_WIDTH 320
#define SCENE_TEST_CANVAS_HEIGHT 180
#endif
inline constexpr int kCanvasWidth = SCENE_TEST_CANVAS_WIDTH;
inline constexpr int kCanvasHeight = SCENE_TEST_CANVAS_HEIGHT;
inline constexpr int kFrameWidth = 128;
inline constexpr int kFrameHeight = 72;

// Colours of the placeholder pictures in the data folder.
inline constexpr Rgb kEmptyColor{0x1E, 0x1E, 0x1E};
inline constexpr Rgb kLoadingColor{0x20, 0x30, 0x48};
inline constexpr Rgb kOfflineColor{0x48, 0x18, 0x18};
inline constexpr Rgb kTimeOutColor{0x48, 0x30, 0x10};
inline constexpr Rgb kGridColor{0x7F, 0x7F, 0x7F};
// Colours of the pictures the tests push.
inline constexpr Rgb kRed{230, 30, 30};
inline constexpr Rgb kGreen{30, 200, 40};
inline constexpr Rgb kBlue{30, 40, 220};

struct Frame {
  std::vector<uint8_t> rgba;
  int width = 0;
  int height = 0;
  Rgb At(int x, int y) const;
};

bool Near(Rgb actual, Rgb expected, int tolerance = 40);
std::string Describe(Rgb color);

// The process's renderer of a scene texture; null when none has the id.
std::shared_ptr<player::SceneRenderer> RendererOf(int64_t texture_id);

class SceneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  static player::VideoLayoutManager& manager();
  static engine::Engine& engine();
  static const std::string& configHome();

  // For its life the compositor's texture part is free for another's (the plugin's,
  // whose services hand theirs over only while none is set); the fixture's part comes
  // back at its end.
  class TexturePartAside {
   public:
    TexturePartAside();
    ~TexturePartAside();
    TexturePartAside(const TexturePartAside&) = delete;
    TexturePartAside& operator=(const TexturePartAside&) = delete;
  };

  // Processes events until `check` holds for the texture's newest frame, pulled
  // as a view of the given size would (the canvas size when 0); the last frame
  // seen is left in `last`.
  static bool WaitForFrame(int64_t texture_id, const std::function<bool(const Frame&)>& check, Frame* last = nullptr,
                           int timeout_ms = 10000, int view_width = 0, int view_height = 0);
  // Pictures the texture's renderer has read back so far.
  static uint64_t RenderedFrames(int64_t texture_id);
  // Processes events until `done` holds or the time is up.
  static bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 10000);
  // Unregisters a scene texture and waits for its completion; the result it gave.
  static bool Unregister(int64_t texture_id, int64_t source_texture_id = -1, int* completions = nullptr);

  // Binds a free source of the mode at `position` to `key` as a device would.
  static obs_source_t* BindCell(const std::string& key, int mode, int position, int codec_id);
  static void Push(obs_source_t* source, const Packets& packets, uint8_t frame_type, uint32_t extra_flags = 0);
  static void Release(obs_source_t* source, int mode);
};

}  // namespace scenetest
