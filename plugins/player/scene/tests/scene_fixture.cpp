/*
 * Starts one compositor for the whole process and lets tests drive it as if its calls were
 * synchronous. The first suite's setup fills the file-level state, which later suites share.
 * Waiting means running Qt events on the calling thread, and both frame checks and unregistration
 * rest on that loop. A typical test binds a source to a position, pushes packets into it, polls a
 * texture for the expected picture and then releases the source.
 */
#include "scene_fixture.h"

#include <obs.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "engine/engine.h"
#include "engine_texture_part.h"
#include "scene/scene_renderer.h"
#include "scene/source_entry.h"
#include "scene/video_layout_manager.h"

namespace scenetest {

namespace {

bool g_started = false;
bool g_hasDisplay = false;
engine::Engine* g_engine = nullptr;
QTemporaryDir* g_configHome = nullptr;
std::string g_configHomePath;
std::shared_ptr<EngineTexturePart> g_texturePart;

}  // namespace

Rgb Frame::At(int x, int y) const {
  // Rows are packed without padding at four bytes a pixel: in a frame 320 wide, (10, 10) starts at
  // (10 * 320 + 10) * 4 = 12840. The caller keeps x and y inside the frame.
  const size_t offset = (static_cast<size_t>(y) * width + x) * 4;
  return Rgb{rgba[offset], rgba[offset + 1], rgba[offset + 2]};
}

bool Near(Rgb actual, Rgb expected, int tolerance) {
  // The tolerance applies to each channel alone: at 40, (70, 160, 80) still matches (30, 200, 40).
  return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
         std::abs(actual.b - expected.b) <= tolerance;
}

std::string Describe(Rgb color) {
  std::ostringstream text;
  text << "(" << int(color.r) << "," << int(color.g) << "," << int(color.b) << ")";
  return text.str();
}

std::shared_ptr<player::SceneRenderer> RendererOf(int64_t texture_id) {
  for (const auto& renderer : player::VideoLayoutManager::GetInstance()->CopyRenderers()) {
    if (renderer->textureId == texture_id) return renderer;
  }
  return nullptr;
}

void SceneTest::SetUpTestSuite() {
  static bool tried = false;
  if (tried) return;
  // Set before the display check, so later suites neither repeat the start nor retry one that
  // failed.
  tried = true;
  const char* display = std::getenv("CORVANE_TEST_DISPLAY");
  if (display == nullptr || *display == '\0') return;
  g_hasDisplay = true;
  setenv("DISPLAY", display, 1);
  // Held by a plain pointer and not deleted, because the QTemporaryDir destructor removes the
  // directory the compositor's configuration lives in.
  g_configHome = new QTemporaryDir();
  g_configHomePath = g_configHome->path().toStdString();
  setenv("XDG_CONFIG_HOME", g_configHomePath.c_str(), 1);
  g_engine = new engine::Engine();
  player::VideoLayoutManager& layouts = *player::VideoLayoutManager::GetInstance();
  layouts.SetCanvas(player::CanvasSettings{kCanvasWidth, kCanvasHeight, 10});
  g_started = layouts.InitializeOBS(QCoreApplication::applicationDirPath().toStdString(), 96.0, "", "", {64, 16, 16});
  g_texturePart = std::make_shared<EngineTexturePart>(g_engine->texture_registrar());
  layouts.SetTexturePart(g_texturePart);
}

SceneTest::TexturePartAside::TexturePartAside() { manager().ReleaseTexturePart(g_texturePart); }

SceneTest::TexturePartAside::~TexturePartAside() { manager().SetTexturePart(g_texturePart); }

void SceneTest::SetUp() {
  // Without a display the test is skipped; with one, a compositor that did not start is a failure.
  if (!g_hasDisplay) GTEST_SKIP() << "CORVANE_TEST_DISPLAY is not set";
  ASSERT_TRUE(g_started) << "the compositor did not start";
}

player::VideoLayoutManager& SceneTest::manager() { return *player::VideoLayoutManager::GetInstance(); }
engine::Engine& SceneTest::engine() { return *g_engine; }
const std::string& SceneTest::configHome() { return g_configHomePath; }

bool SceneTest::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    QCoreApplication::processEvents();
    // Checked before the deadline, so the condition is tested at least once even with a timeout of
    // 0, and once more after the last sleep.
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    QThread::msleep(10);
  }
}

bool SceneTest::WaitForFrame(int64_t texture_id, const std::function<bool(const Frame&)>& check, Frame* last,
                             int timeout_ms, int view_width, int view_height) {
  Frame frame;
  const bool seen = WaitUntil(
      [&] {
        const engine::PixelBuffer* pixels = g_engine->texture_source()->CopyFrame(
            texture_id, view_width > 0 ? view_width : kCanvasWidth, view_height > 0 ? view_height : kCanvasHeight);
        if (pixels == nullptr || pixels->buffer == nullptr) return false;
        frame.width = static_cast<int>(pixels->width);
        frame.height = static_cast<int>(pixels->height);
        frame.rgba.assign(pixels->buffer, pixels->buffer + pixels->width * pixels->height * 4);
        return check(frame);
      },
      timeout_ms);
  // After a timeout this is the last frame that failed the check, or an empty Frame of size 0 if
  // no pixels ever came.
  if (last != nullptr) *last = frame;
  return seen;
}

uint64_t SceneTest::RenderedFrames(int64_t texture_id) {
  for (const auto& renderer : manager().CopyRenderers()) {
    if (renderer->textureId == texture_id) return renderer->stats().frames;
  }
  return 0;
}

bool SceneTest::Unregister(int64_t texture_id, int64_t source_texture_id, int* completions) {
  int calls = 0;
  bool result = false;
  manager().UnRenderRegisterScene(texture_id, source_texture_id, [&](bool ok) {
    ++calls;
    result = ok;
  });
  // A refusal and a timeout both return false; the completion count tells them apart, 1 for a
  // refusal and 0 for a timeout.
  WaitUntil([&] { return calls > 0; });
  // Give a second completion every chance to show up.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  if (completions != nullptr) *completions = calls;
  return result;
}

obs_source_t* SceneTest::BindCell(const std::string& key, int mode, int position, int codec_id) {
  int32_t bound = position;
  obs_sceneitem_t* item = manager().BindPlaySource(key, bound, mode);
  // The manager writes the position it chose back into `bound`. Another position than the one
  // asked for fails the test, since callers go on to address the cell by number.
  if (item == nullptr || bound != position) {
    ADD_FAILURE() << "position " << position << " of mode " << mode << " was not free (got " << bound << ")";
    return nullptr;
  }
  obs_source_t* source = obs_sceneitem_get_source(item);
  obs_data_t* settings = obs_source_get_settings(source);
  obs_data_set_int(settings, "decode_id", codec_id);
  obs_data_set_int(settings, "sensor_id", 0);
  obs_data_set_string(settings, "currentFrame", obs_data_get_string(settings, "loaddingFrame"));
  obs_data_release(settings);
  return source;
}

void SceneTest::Push(obs_source_t* source, const Packets& packets, uint8_t frame_type, uint32_t extra_flags) {
  for (size_t i = 0; i < packets.size(); ++i) {
    // Only the first packet is marked as a key frame, so each Push has to begin with a picture
    // that decodes on its own.
    corvane_frame_desc frame{frame_type, static_cast<uint32_t>(packets[i].size()),
                             CORVANE_FRAME_DECODE | extra_flags | (i == 0 ? CORVANE_FRAME_KEY : 0u),
                             packets[i].data()};
    corvane_source_user_func(source, &frame, frame.length, 0, nullptr);
  }
}

void SceneTest::Release(obs_source_t* source, int mode) {
  manager().UpdateSourceFrameState(source, mode, player::kPlaceholderEmpty, "");
}

}  // namespace scenetest
