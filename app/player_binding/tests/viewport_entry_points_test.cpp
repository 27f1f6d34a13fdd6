#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoroTask>

#include "engine/engine.h"
#include "fake_player_channel.h"
#include "platform/platform_messenger.h"
#include "player_binding/app_player_desktop.h"

extern "C" int32_t fakeViewportCalls;
extern "C" double fakeViewportLast[6];

namespace player_binding {
namespace viewport_test {

class ViewportEntryPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setPlatformMessenger(engine_.app_messenger());
    channel_.answer("initialOBS", engine::EncodableValue(true));
    fakeViewportCalls = 0;
  }
  void TearDown() override { platform::setPlatformMessenger(nullptr); }
  void open(AppPlayerDesktop& player) {
    ASSERT_TRUE(isTrue(QCoro::waitFor(player.initialOBS("/a", 1, "", "", 0, 0, 0))));
  }

  engine::Engine engine_;
  testsupport::FakePlayerChannel channel_{engine_.native_messenger()};
};

TEST_F(ViewportEntryPointsTest, TheLoadedLibraryIsCalledDirectlyOnlyOnceOpen) {
  AppPlayerDesktop player("libfake_viewport_loaded.so");
  EXPECT_FALSE(player.setSceneItemViewportTransform(0, 1, 2, 2.0, 0.1, -0.2));
  EXPECT_FALSE(player.resetSceneItemViewportTransform(0, 1, 2));
  EXPECT_EQ(fakeViewportCalls, 0) << "nothing reaches the library before initialOBS answered true";
  open(player);
  EXPECT_TRUE(player.setSceneItemViewportTransform(0, 1, 2, 2.0, 0.1, -0.2));
  EXPECT_EQ(fakeViewportCalls, 1);
  const double expected[6] = {0, 1, 2, 2.0, 0.1, -0.2};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(fakeViewportLast[i], expected[i]) << i;
  EXPECT_FALSE(player.setSceneItemViewportTransform(0, 1, 300, 2.0, 0, 0)) << "a native 0 is false";
  EXPECT_TRUE(player.resetSceneItemViewportTransform(1, 4, 9));
  EXPECT_EQ(fakeViewportCalls, 3);
  EXPECT_DOUBLE_EQ(fakeViewportLast[2], 9);
}

TEST_F(ViewportEntryPointsTest, ALibraryThatIsNotLoadedIsNeverLoadedBySearch) {
  // The unloaded copy lies in the folder of the test binary (and so on its search
  // path), exporting the same functions.
  ASSERT_EQ(dlopen(UNLOADED_VIEWPORT_LIBRARY, RTLD_LAZY | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(ViewportEntryPoints::loadedPath("libfake_viewport_unloaded.so"), "");
  EXPECT_NE(ViewportEntryPoints::loadedPath("libfake_viewport_loaded.so"), "");
  AppPlayerDesktop player("libfake_viewport_unloaded.so");
  open(player);
  EXPECT_FALSE(player.setSceneItemViewportTransform(0, 1, 2, 2.0, 0, 0));
  EXPECT_FALSE(player.resetSceneItemViewportTransform(0, 1, 2));
  EXPECT_EQ(dlopen(UNLOADED_VIEWPORT_LIBRARY, RTLD_LAZY | RTLD_NOLOAD), nullptr) << "still not loaded";
  EXPECT_EQ(fakeViewportCalls, 0);
  // Tried again on the next call: once the library is loaded, the same facade finds it.
  void* loaded = dlopen(UNLOADED_VIEWPORT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(player.resetSceneItemViewportTransform(0, 1, 2));
  dlclose(loaded);
}

}  // namespace viewport_test
}  // namespace player_binding
