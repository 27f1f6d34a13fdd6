// Page textures of camsim streams on the product's canvas: 1-cell, 2 × 2 and 4 × 4 pages
// whose cells are fed by live sources reading camsim devices over P2P, as the live
// road will feed them. With CORVANE_SHOT_DIR set, the page pictures are written
// there as PNG files.
#include <obs.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "camsim_feed.h"
#include "camsim_fixture.h"
#include "layout_geometry/layout_geometry.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

static_assert(kCanvasWidth == 1920 && kCanvasHeight == 1080, "built for the full canvas");

using CamsimPageTest = SceneTest;

TEST_F(CamsimPageTest, TwoByTwoAndFourByFourPagesShowTheirStreams) {
  nlohmann::json devices = nlohmann::json::array();
  // The ids run from CAM100 to CAM115, one device for each cell of the largest page, and cell n
  // reads CAM(100 + n). The password has to equal the one CamsimFeed logs in with.
  for (int i = 0; i < 16; ++i) {
    devices.push_back({{"id", "CAM" + std::to_string(100 + i)},
                       {"password", "pw"},
                       {"media", {{"width", 640}, {"height", 360}, {"fps", 15}}}});
  }
  std::string error;
  std::unique_ptr<testsupport::CamsimFixture> camsim =
      testsupport::CamsimFixture::start({{"devices", devices}}, &error);
  ASSERT_TRUE(camsim) << error;
  const char* shots = std::getenv("CORVANE_SHOT_DIR");

  struct Page {
    int layoutType;
    int cells;
    const char* file;
  };
  for (const Page& page : {Page{0, 1, "page_1x1.png"}, Page{1, 4, "page_2x2.png"}, Page{7, 16, "page_4x4.png"}}) {
    SCOPED_TRACE(page.file);
    manager().SetLayoutType(0, page.layoutType);
    std::vector<obs_source_t*> cameras;
    std::vector<std::unique_ptr<CamsimFeed>> feeds;
    for (int cell = 0; cell < page.cells; ++cell) {
      obs_source_t* camera = BindCell("-30-" + std::to_string(cell), 0, cell, 27);
      ASSERT_NE(camera, nullptr);
      cameras.push_back(camera);
      feeds.push_back(std::make_unique<CamsimFeed>(*camsim, "CAM" + std::to_string(100 + cell), camera));
      // The feed's constructor gives up silently when connecting, logging in or creating the
      // source fails. Its pump thread is started last, so a running pump means that those steps
      // succeeded.
      ASSERT_TRUE(feeds.back()->running()) << cell;
    }
    const int64_t texture = manager().RenderRegisterScene2(0, page.layoutType, 0, 0);
    ASSERT_GT(texture, 0);
    Frame frame;
    // A single frame has to show all the streams at once; cells that fill in different frames do
    // not count.
    const bool all = WaitForFrame(
        texture,
        [&](const Frame& f) {
          for (int cell = 0; cell < page.cells; ++cell) {
            if (!ShowsStream(f, page.layoutType, cell)) return false;
          }
          return true;
        },
        &frame, 30000);
    EXPECT_TRUE(all);
    for (int cell = 0; !all && cell < page.cells && !frame.rgba.empty(); ++cell) {
      EXPECT_TRUE(ShowsStream(frame, page.layoutType, cell)) << "cell " << cell;
    }
    // The picture is written even when the check above failed, so a failed run can be looked at.
    if (shots != nullptr && !frame.rgba.empty()) {
      EXPECT_TRUE(WritePng(std::string(shots) + "/" + page.file, frame.rgba, frame.width, frame.height));
    }
    // Destroying the feeds joins their pump threads, which push into the cameras through plain
    // pointers. This has to come before the cameras are released.
    feeds.clear();
    EXPECT_TRUE(Unregister(texture));
    for (obs_source_t* camera : cameras) Release(camera, 0);
  }
  // The last page leaves layout type 7 set, so type 1 is set for what runs next.
  manager().SetLayoutType(0, 1);
}

}  // namespace
}  // namespace scenetest
