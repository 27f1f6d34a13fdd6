// Page-share captures of scene textures on the running compositor: the start hooks'
// refusals, one capture per renderer and its replacement, the stop rules, a capture
// that keeps an unpulled texture drawing at its size, and a view's new size.
#include <obs.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "layout_geometry/layout_geometry.h"
#include "scene/scene_renderer.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using Bytes = std::vector<uint8_t>;

// The I420 frames one callback got.
struct Frames {
  std::mutex mutex;
  std::vector<std::pair<int32_t, int32_t>> sizes;
  Bytes last;
  std::atomic<int> count{0};

  player::PageShareFrameSink Sink() {
    return [this](const std::string&, Bytes bytes, int64_t, int32_t width, int32_t height) {
      std::lock_guard<std::mutex> hold(mutex);
      sizes.emplace_back(width, height);
      last = std::move(bytes);
      ++count;
    };
  }
  int Luma(int x, int y, int width) {
    std::lock_guard<std::mutex> hold(mutex);
    return last.empty() ? -1 : last[static_cast<size_t>(y) * width + x];
  }
};

class PageShareSceneTest : public SceneTest {
 protected:
  // A few more frames come within 5 s.
  static bool Grows(Frames& frames) {
    const int before = frames.count.load();
    return WaitUntil([&] { return frames.count.load() >= before + 3; }, 5000);
  }
  static void Pause(int ms) {
    (void)WaitUntil([] { return false; }, ms);
  }
};

TEST_F(PageShareSceneTest, TheStartHooksRefuseBadArgumentsAndTexturesTheyCannotCapture) {
  const int64_t texture = manager().RenderRegisterScene2(1, 1, 2, 0);
  const int64_t other = manager().RenderRegisterScene2(1, 1, 3, 0);
  ASSERT_GT(texture, 0);
  ASSERT_GT(other, 0);
  ASSERT_EQ(manager().RenderRegisterScene2(1, 1, 2, 0), texture);  // `other` is no longer rendered

  struct Case {
    const char* what;
    int64_t texture;
    std::string session;
    int32_t width, height, fps, bitrate;
  };
  const std::string ok_id = "s";
  const std::vector<Case> cases = {
      {"negative texture id", -1, ok_id, 640, 360, 15, 500000},
      {"texture without renderer", 987654, ok_id, 640, 360, 15, 500000},
      {"renderer not rendered", other, ok_id, 640, 360, 15, 500000},
      {"empty session id", texture, "", 640, 360, 15, 500000},
      {"session id of 129 bytes", texture, std::string(129, 'x'), 640, 360, 15, 500000},
      {"width 1", texture, ok_id, 1, 360, 15, 500000},
      {"width 3841", texture, ok_id, 3841, 360, 15, 500000},
      {"height 1", texture, ok_id, 640, 1, 15, 500000},
      {"height 2161", texture, ok_id, 640, 2161, 15, 500000},
      {"0 frames a second", texture, ok_id, 640, 360, 0, 500000},
      {"31 frames a second", texture, ok_id, 640, 360, 31, 500000},
      {"bitrate 127999", texture, ok_id, 640, 360, 15, 127999},
      {"bitrate 20000001", texture, ok_id, 640, 360, 15, 20000001},
  };
  const auto packets = [](const std::string&, Bytes, int64_t, bool, int32_t, int32_t) {};
  const auto frames = [](const std::string&, Bytes, int64_t, int32_t, int32_t) {};
  for (const Case& c : cases) {
    EXPECT_FALSE(manager().StartPageShareH264(c.texture, c.session, c.width, c.height, c.fps, c.bitrate, packets))
        << c.what;
    // The frame source has no bitrate.
    if (c.bitrate >= 128000 && c.bitrate <= 20000000) {
      EXPECT_FALSE(manager().StartPageShareFrameSource(c.texture, c.session, c.width, c.height, c.fps, frames))
          << c.what;
    }
  }
  EXPECT_FALSE(manager().StartPageShareH264(texture, ok_id, 640, 360, 15, 500000, nullptr)) << "no callback";
  EXPECT_FALSE(manager().StartPageShareFrameSource(texture, ok_id, 640, 360, 15, nullptr)) << "no callback";
  // The limits themselves are accepted.
  EXPECT_TRUE(manager().StartPageShareH264(texture, std::string(128, 'x'), 3840, 2160, 30, 20000000, packets));
  EXPECT_TRUE(manager().StartPageShareFrameSource(texture, "y", 2, 2, 1, frames));
  EXPECT_TRUE(manager().StopPageShareCapture(texture, "y"));
  EXPECT_TRUE(Unregister(texture));
  EXPECT_TRUE(Unregister(other));
}

TEST_F(PageShareSceneTest, ACaptureKeepsAnUnpulledPageDrawingAndOnlyItsOwnSessionStopsIt) {
  obs_source_t* source = BindCell("-share-0", 0, 0, 27);
  ASSERT_NE(source, nullptr);
  Push(source, EncodePictures("libx264", kFrameWidth, kFrameHeight, 3, Solid(kGreen)), 0);
  const int64_t texture = manager().RenderRegisterScene2(0, 1, 0, 0);
  ASSERT_GT(texture, 0);

  // No view pulls the texture: the capture does, at its size.
  Frames first;
  ASSERT_TRUE(manager().StartPageShareFrameSource(texture, "s1", 161, 91, 10, first.Sink()));
  ASSERT_TRUE(WaitUntil([&] { return first.Luma(2, 2, 160) > 100; })) << "luma " << first.Luma(2, 2, 160);
  Pause(1500);
  EXPECT_TRUE(Grows(first)) << "still drawn after the idle second";
  {
    std::lock_guard<std::mutex> hold(first.mutex);
    for (const auto& size : first.sizes) EXPECT_EQ(size, std::make_pair(160, 90));
  }

  // The same session again: the first capture and its callback stay.
  Frames ignored;
  EXPECT_TRUE(manager().StartPageShareH264(
      texture, "s1", 640, 360, 30, 500000,
      [&](const std::string&, Bytes, int64_t, bool, int32_t, int32_t) { ++ignored.count; }));
  EXPECT_TRUE(Grows(first));
  EXPECT_EQ(ignored.count.load(), 0);

  // A view asks a larger picture: the capture's frames keep their size.
  Frame frame;
  EXPECT_TRUE(WaitForFrame(
      texture, [](const Frame& f) { return f.width == kCanvasWidth; }, &frame, 10000, kCanvasWidth, kCanvasHeight));
  EXPECT_TRUE(Grows(first));
  {
    std::lock_guard<std::mutex> hold(first.mutex);
    EXPECT_EQ(first.sizes.back(), std::make_pair(160, 90));
  }

  // Another session replaces it.
  Frames second;
  ASSERT_TRUE(manager().StartPageShareFrameSource(texture, "s2", 64, 36, 10, second.Sink()));
  const int first_count = first.count.load();
  EXPECT_TRUE(Grows(second));
  EXPECT_EQ(first.count.load(), first_count);

  EXPECT_FALSE(manager().StopPageShareCapture(texture, "s1")) << "not the owner";
  EXPECT_FALSE(manager().StopPageShareCapture(texture, "")) << "no session";
  EXPECT_FALSE(manager().StopPageShareCapture(-1, "s2"));
  EXPECT_TRUE(Grows(second));
  EXPECT_TRUE(manager().StopPageShareCapture(texture, "s2"));
  EXPECT_FALSE(manager().StopPageShareCapture(texture, "s2")) << "already stopped";

  // The plugin's end stops every capture.
  Frames third;
  ASSERT_TRUE(manager().StartPageShareFrameSource(texture, "s3", 64, 36, 10, third.Sink()));
  EXPECT_TRUE(Grows(third));
  manager().StopAllPageShareCaptures();
  const int third_count = third.count.load();
  Pause(400);
  EXPECT_EQ(third.count.load(), third_count);
  EXPECT_FALSE(manager().StopPageShareCapture(texture, "s3"));

  EXPECT_TRUE(Unregister(texture));
  Release(source, 0);
}

// A page the graphics library draws (its empty cells show the empty picture) with a
// capture far slower than the engine's ticks: the library hands a camera's picture to
// its texture only when the camera is drawn in the tick after the picture arrived, so
// each new picture must still reach the captured page, whichever tick it came on.
TEST_F(PageShareSceneTest, EachNewPictureOfACameraReachesACaptureWhoseTicksAreFarApart) {
  obs_source_t* source = BindCell("-share-slow", 0, 0, 27);
  ASSERT_NE(source, nullptr);
  const int32_t layout = 4;  // 3 x 3, eight cells empty
  const int64_t texture = manager().RenderRegisterRangeScene(0, layout, 0, 9, 0, 0);
  ASSERT_GT(texture, 0);
  constexpr int kWidth = 320;
  constexpr int kHeight = 180;
  layout_geometry::Rect cell;
  ASSERT_TRUE(layout_geometry::CellRect(layout, 0, kWidth, kHeight, &cell));
  const int x = static_cast<int>(cell.x + cell.w / 2);
  const int y = static_cast<int>(cell.y + cell.h / 2);
  Frames frames;
  ASSERT_TRUE(manager().StartPageShareFrameSource(texture, "slow", kWidth, kHeight, 10, frames.Sink()));
  struct Step {
    Rgb color;
    int low, high;  // the luma the captured cell shows
  };
  const std::vector<Step> steps = {
      {{230, 230, 230}, 180, 255}, {{128, 128, 128}, 95, 160}, {{230, 230, 230}, 180, 255},
      {{128, 128, 128}, 95, 160},  {{230, 230, 230}, 180, 255}, {{128, 128, 128}, 95, 160},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    // One picture, shown once: nothing after it hands it over again.
    Push(source, EncodePictures("libx264", kFrameWidth, kFrameHeight, 1, Solid(step.color)), 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
          const int luma = frames.Luma(x, y, kWidth);
          return luma >= step.low && luma <= step.high;
        },
        3000))
        << "picture " << i << ": luma " << frames.Luma(x, y, kWidth);
  }
  EXPECT_TRUE(manager().StopPageShareCapture(texture, "slow"));
  EXPECT_TRUE(Unregister(texture));
  Release(source, 0);
}

}  // namespace
}  // namespace scenetest
