// The start of the compositor and the per-user folders.
#include <obs.h>

#include <filesystem>

#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

namespace fs = std::filesystem;

using EngineStartTest = SceneTest;

TEST_F(EngineStartTest, StartMakesTheConfigFolderAndASecondStartChangesNothing) {
  const std::string expected = configHome() + "/com.tolmek/Corvane Durud/osconfig/";
  EXPECT_EQ(manager().configDir(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_TRUE(manager().engineActive());
  EXPECT_FALSE(manager().sharedTextureGate());
  // The pages are laid out on our canvas; libobs's own (unread) main view is
  // kept small, at the canvas's rate.
  EXPECT_EQ(manager().canvasWidth(), static_cast<uint32_t>(kCanvasWidth));
  EXPECT_EQ(manager().canvasHeight(), static_cast<uint32_t>(kCanvasHeight));
  obs_video_info video{};
  ASSERT_TRUE(obs_get_video_info(&video));
  EXPECT_LE(video.base_width, 64u);
  EXPECT_LE(video.base_height, 36u);
  EXPECT_EQ(video.fps_num, 10u);

  EXPECT_TRUE(manager().InitializeOBS("/nowhere", 192.0, "other", "Other", {256, 256, 256}));
  EXPECT_EQ(manager().pageCount(1, 0), 16);
  EXPECT_EQ(manager().configDir(), expected);
}

TEST_F(EngineStartTest, UserFoldersComeFromTheUserInformation) {
  manager().UpdateUserInfo({{"account", "someone"}});
  const fs::path product = fs::path(configHome()) / "Corvane Durud";
  EXPECT_EQ(manager().userDir(), product.string());
  EXPECT_TRUE(fs::is_directory(product / "RecordPlayVideos"));
  EXPECT_TRUE(fs::is_directory(product / "RecordCloudPlayVideos"));
  EXPECT_EQ(manager().GetUserInfo("account", ""), "someone");
  EXPECT_EQ(manager().GetUserInfo("id", "none"), "none");

  manager().UpdateUserInfo({{"id", "u-17"}, {"company_name", "acme"}, {"product_name", "Viewer"}});
  const fs::path user = fs::path(configHome()) / "acme" / "Viewer" / "u-17";
  EXPECT_EQ(manager().userDir(), user.string());
  EXPECT_TRUE(fs::is_directory(user / "RecordPlayVideos"));

  // An id that would leave the configuration folder is refused; the folder stays.
  for (const char* id : {"../escape", "a/b", ".."}) {
    manager().UpdateUserInfo({{"id", id}});
    EXPECT_EQ(manager().userDir(), user.string()) << id;
  }
  EXPECT_FALSE(fs::exists(fs::path(configHome()) / "escape"));
}

}  // namespace
}  // namespace scenetest
