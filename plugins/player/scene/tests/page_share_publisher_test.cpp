// A shared page end to end: a 2 × 2 live page of camsim cameras on the compositor,
// published by the page-share publisher with the product's frame hooks (the
// compositor's I420 capture of the page texture) to a VP8-only viewer on loopback,
// in the test's own network namespace. With CORVANE_SHOT_DIR set, two decoded
// pictures a second apart are written there as PNG files.
#include <obs.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "camsim_feed.h"
#include "camsim_fixture.h"
#include "connected_viewer.h"
#include "netns_main.h"
#include "page_share/native_page_share_factory.h"
#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share_fakes.h"
#include "plugin/scene_compositor.h"
#include "scene/video_layout_manager.h"
#include "scene_fixture.h"
#include "test_viewer.h"

namespace scenetest {
namespace {

using namespace std::chrono_literals;

constexpr auto kSignalling = 20s;
constexpr int kLayout = 1;  // 2 × 2
constexpr int kCells = 4;

using PageSharePublisherTest = SceneTest;

// A cell of the decoded page shows camsim's bars: many grey levels across it.
bool CellShowsBars(const rtc_test::DecodedPicture& picture, int cell) {
  layout_geometry::Rect rect;
  // Gives the cell's place in the decoded picture's own size. A cell the layout does not have
  // counts as showing no bars.
  if (!layout_geometry::CellRect(kLayout, cell, static_cast<float>(picture.width), static_cast<float>(picture.height),
                                 &rect)) {
    return false;
  }
  std::set<int> levels;
  const int y = static_cast<int>(rect.y + rect.h * 0.6f);
  // Fifteen points inside the cell on one row, leaving out its left and right edges.
  for (int i = 1; i < 16; ++i) {
    const int x = static_cast<int>(rect.x + rect.w * i / 16.0f);
    // Steps of 24 keep small coding differences from counting as new levels: 100 and 110 both fall
    // into band 4, while 100 and 130 fall into 4 and 5.
    levels.insert(picture.luma[static_cast<size_t>(y) * picture.width + x] / 24);
  }
  // A black or evenly grey cell yields a band or two, far from the four asked for here.
  return levels.size() >= 4;
}

void SaveShot(const rtc_test::DecodedPicture& picture, const char* name) {
  const char* folder = std::getenv("CORVANE_SHOT_DIR");
  // Without the variable nothing is written and nothing fails, so the pictures are an extra for
  // whoever runs the test by hand.
  if (folder == nullptr || picture.luma.empty()) return;
  std::vector<uint8_t> rgba;
  rgba.reserve(picture.luma.size() * 4);
  // Only the luma is used, so the PNG is a grey, fully opaque picture.
  for (uint8_t level : picture.luma) rgba.insert(rgba.end(), {level, level, level, 255});
  EXPECT_TRUE(WritePng(std::string(folder) + "/" + name, rgba, picture.width, picture.height));
}

TEST_F(PageSharePublisherTest, AVp8OnlyViewerSeesTheSharedTwoByTwoPageOfCamerasMoving) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  nlohmann::json devices = nlohmann::json::array();
  for (int i = 0; i < kCells; ++i) {
    devices.push_back({{"id", "CAM" + std::to_string(200 + i)},
                       {"password", "pw"},
                       {"media", {{"width", 320}, {"height", 180}, {"fps", 10}}}});
  }
  std::string error;
  const std::unique_ptr<testsupport::CamsimFixture> camsim =
      testsupport::CamsimFixture::start({{"devices", devices}}, &error);
  ASSERT_TRUE(camsim) << error;
  manager().SetLayoutType(0, kLayout);
  std::vector<obs_source_t*> cameras;
  // Each feed works on a camera source it does not own, so the feeds have to go before the cameras
  // are released.
  std::vector<std::unique_ptr<CamsimFeed>> feeds;
  for (int cell = 0; cell < kCells; ++cell) {
    obs_source_t* camera = BindCell("-share-" + std::to_string(cell), 0, cell, 27);
    ASSERT_NE(camera, nullptr);
    cameras.push_back(camera);
    feeds.push_back(std::make_unique<CamsimFeed>(*camsim, "CAM" + std::to_string(200 + cell), camera));
    ASSERT_TRUE(feeds.back()->running()) << cell;
  }
  const int64_t texture = manager().RenderRegisterScene2(0, kLayout, 0, 0);
  ASSERT_GT(texture, 0);
  ASSERT_TRUE(WaitForFrame(
      texture,
      [](const Frame& f) {
        // All four cells must show their stream before anything is published, so a later failure
        // points to the sharing and not to the cameras.
        for (int cell = 0; cell < kCells; ++cell) {
          if (!ShowsStream(f, kLayout, cell)) return false;
        }
        return true;
      },
      nullptr, 30000));

  // The product's road: the publisher's frame hooks over the plugin's compositor.
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  page_share_test::EventLog events;
  rtc::PeerConfig network;
  // Keeps both the publisher's and the viewer's traffic on loopback.
  network.localAddresses = {"127.0.0.1"};
  auto publisher = std::make_shared<app_player_desktop::PageShareNativeWebRtcPublisher>(
      factory, player::PublisherSettings{"share-page", texture, kCanvasWidth, kCanvasHeight, 10, 600000},
      events.callback(), app_player_desktop::CompositorPageShareFrames(player::MakeSceneCompositor()), network);
  ASSERT_TRUE(publisher->Start());
  // The order is fixed: the publisher's offer comes out as an event, the viewer answers that text,
  // and only with the answer set can the two connect.
  const auto offer = events.wait("offer", kSignalling);
  ASSERT_TRUE(offer);
  const auto viewer = rtc_test::TestViewer::create(*factory, false);
  ASSERT_NE(viewer, nullptr);
  const auto answer = viewer->answer(offer->sdp, kSignalling);
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->find("VP8"), std::string::npos);
  ASSERT_TRUE(publisher->SetRemoteAnswer(*answer));
  ASSERT_TRUE(page_share_test::WaitConnected(*publisher, events, *viewer, kSignalling));
  ASSERT_TRUE(viewer->waitFrames(5, kSignalling)) << "the page's pictures reach the viewer";

  // A copy of its own, so pictures decoded during the next second leave it unchanged.
  const rtc_test::DecodedPicture early = viewer->lastPicture();
  const auto later = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < later) {
    // Connection candidates can still turn up after the connection stands, so the second is spent
    // handing them over instead of in one long sleep.
    page_share_test::PumpCandidates(*publisher, events, *viewer);
    std::this_thread::sleep_for(20ms);
  }
  const rtc_test::DecodedPicture late = viewer->lastPicture();
  SaveShot(early, "page_share_2x2_early.png");
  SaveShot(late, "page_share_2x2_late.png");
  // Stops here on another size, since CellShowsBars computes its cells and indexes from width and
  // height.
  ASSERT_EQ(late.width, kCanvasWidth);
  ASSERT_EQ(late.height, kCanvasHeight);
  // Vectors of different length are unequal anyway; with equal sizes the check below can only pass
  // because the content changed.
  ASSERT_EQ(early.luma.size(), late.luma.size());
  EXPECT_NE(early.luma, late.luma) << "the cameras' bars move";
  for (int cell = 0; cell < kCells; ++cell) EXPECT_TRUE(CellShowsBars(late, cell)) << "cell " << cell;
  EXPECT_EQ(events.count("error"), 0);

  // The publisher's stop ends the capture.
  publisher->Stop();
  viewer->close();
  // False means there was no capture left to stop: Stop had already ended it. True would show that
  // it had outlived its publisher.
  EXPECT_FALSE(manager().StopPageShareCapture(texture, "share-page"));
  // Takes the teardown in reverse: first the feeds that push into the cameras, then the texture
  // that draws them, then the cameras themselves.
  feeds.clear();
  EXPECT_TRUE(Unregister(texture));
  for (obs_source_t* camera : cameras) Release(camera, 0);
  manager().SetLayoutType(0, 1);
}

}  // namespace
}  // namespace scenetest
