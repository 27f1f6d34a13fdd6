// The camera-source pool: growth of the live pool, binding in the search order,
// release to placeholder pictures and swapping of positions.
#include <obs.h>

#include <string>
#include <vector>

#include "scene/video_layout_manager.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

using SourcePoolTest = SceneTest;

std::string NameOf(obs_source_t* source) { return obs_source_get_name(source); }

std::string Setting(obs_source_t* source, const char* key) {
  obs_data_t* settings = obs_source_get_settings(source);
  // Copied into a std::string before the release, because the returned characters belong to the
  // settings object.
  std::string value = obs_data_get_string(settings, key);
  obs_data_release(settings);
  return value;
}

int64_t IntSetting(obs_source_t* source, const char* key) {
  obs_data_t* settings = obs_source_get_settings(source);
  // A key that was never set reads as its default, or 0 without one, so a result of 0 does not
  // prove that the key exists.
  const int64_t value = obs_data_get_int(settings, key);
  obs_data_release(settings);
  return value;
}

TEST_F(SourcePoolTest, LivePoolGrowsInBlocksOf64) {
  // 100 is no multiple of 64, 320 is one but lies beyond the 256 positions a mode can have, and 0
  // asks for no block at all.
  EXPECT_FALSE(manager().ExpandLiveSources(100));
  EXPECT_FALSE(manager().ExpandLiveSources(320));
  EXPECT_FALSE(manager().ExpandLiveSources(0));
  ASSERT_TRUE(manager().ExpandLiveSources(128));
  EXPECT_EQ(manager().livePoolCount(), 128);
  EXPECT_GE(manager().maxPoolCount(), 128);
  // Position 100 lies in the second block, 64 to 127, so its source can only come from an
  // expansion. Its default name is built from mode and position.
  obs_source_t* added = manager().SourceAt(0, 100);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(NameOf(added), "default_ppcs.0-100");
  EXPECT_EQ(IntSetting(added, "position_id"), 100);
  EXPECT_EQ(manager().SourceAt(0, 128), nullptr);
  obs_scene_t* holder = obs_get_scene_by_name("LiveExpansion.Source.Scene_1");
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(obs_scene_sceneitem_from_source(holder, added), nullptr);
  obs_sceneitem_release(obs_scene_sceneitem_from_source(holder, added));
  obs_scene_release(holder);
  // Expansion does not add page scenes.
  EXPECT_EQ(manager().pageCount(0, 0), 64);
  // A size the pool already has, or has passed, counts as success. Other tests rely on this when
  // they ask for 128 without knowing whether the pool has grown.
  EXPECT_TRUE(manager().ExpandLiveSources(128));
  EXPECT_TRUE(manager().ExpandLiveSources(64));
}

TEST_F(SourcePoolTest, LiveBindSearchesTheBlockOfTheRequestedPosition) {
  ASSERT_TRUE(manager().ExpandLiveSources(128));
  std::vector<obs_source_t*> bound;
  // Each new channel asked at 70 takes the first free position from 70 upwards.
  for (int expected = 70; expected < 128; ++expected) {
    int32_t position = 70;
    // `position` goes in as the wish and comes back as the place taken, so it is set to 70 anew on
    // each pass. The key differs each time, as a known key would get its old position back.
    obs_sceneitem_t* item = manager().BindPlaySource("-9-" + std::to_string(expected), position, 0);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(position, expected);
    bound.push_back(obs_sceneitem_get_source(item));
  }
  // A bound source is named after its mode's prefix and the key, which is why keys begin with a
  // dash: "liveplay" and "-9-70".
  EXPECT_EQ(NameOf(bound.front()), "liveplay-9-70");
  // With 70..127 taken the search turns downwards: 69, then 68.
  for (int expected : {69, 68}) {
    int32_t position = 70;
    obs_sceneitem_t* item = manager().BindPlaySource("-8-" + std::to_string(expected), position, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(position, expected);
    bound.push_back(obs_sceneitem_get_source(item));
  }
  // A channel bound before is found again where it is.
  int32_t position = 70;
  // The key was bound at 90 by the first loop, so the wish for 70 is overwritten with 90 and no
  // further position is used up.
  obs_sceneitem_t* again = manager().BindPlaySource("-9-90", position, 0);
  EXPECT_EQ(position, 90);
  EXPECT_EQ(obs_sceneitem_get_source(again), manager().SourceAt(0, 90));
  // Gives back all 60 positions, 58 from the upward search and 2 from the downward one. The
  // repeated bind needs no entry of its own, since its source is already in the list.
  for (obs_source_t* source : bound) Release(source, 0);
  EXPECT_EQ(NameOf(manager().SourceAt(0, 90)), "default_ppcs.0-90");
}

TEST_F(SourcePoolTest, FullBlockAndRecordPoolEnds) {
  // A record position beyond the pool is clamped and the search runs downwards.
  int32_t position = 300;
  // 300 becomes 15, the last position of the 16 in the record pool, and that one is free.
  obs_sceneitem_t* item = manager().BindPlaySource("-5-0", position, 1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(position, 15);
  EXPECT_EQ(NameOf(obs_sceneitem_get_source(item)), "recordplay-5-0");
  Release(obs_sceneitem_get_source(item), 1);

  std::vector<obs_source_t*> bound;
  for (int p = 0; p < 16; ++p) {
    int32_t at = 0;
    // Sixteen different keys, all asking for position 0, fill the pool of mode 2 whatever order
    // the search takes.
    obs_sceneitem_t* taken = manager().BindPlaySource("-6-" + std::to_string(p), at, 2);
    ASSERT_NE(taken, nullptr);
    bound.push_back(obs_sceneitem_get_source(taken));
  }
  int32_t at = 3;
  // With the pool full a new key gets no item, and the requested position is left as it was.
  EXPECT_EQ(manager().BindPlaySource("-6-99", at, 2), nullptr);
  EXPECT_EQ(at, 3);
  for (obs_source_t* source : bound) Release(source, 2);
}

TEST_F(SourcePoolTest, ReleaseShowsThePlaceholderOfItsState) {
  obs_source_t* source = BindCell("-7-0", 0, 30, 27);
  ASSERT_NE(source, nullptr);
  obs_data_t* settings = obs_source_get_settings(source);
  // Seeded with values other than 0, so that the zeros read after the release show that it cleared
  // them.
  obs_data_set_int(settings, "client_pid", 77);
  obs_data_set_int(settings, "croped_per", 20);
  obs_data_release(settings);

  manager().ReleaseVideoSourceAtPosition(30, 0, player::kPlaceholderTimeOut, "");
  EXPECT_EQ(NameOf(source), "default_ppcs.0-30");
  EXPECT_EQ(Setting(source, "currentFrame"), Setting(source, "timeOutFrame"));
  EXPECT_EQ(IntSetting(source, "client_pid"), 0);
  EXPECT_EQ(IntSetting(source, "croped_per"), 0);

  // Layout type 0 has one page for each of the 64 initial positions, so page 30 shows position 30
  // alone and the middle of the canvas falls in its picture.
  const int64_t texture = manager().RenderRegisterScene2(0, 0, 30, 0);
  ASSERT_GT(texture, 0);
  Frame frame;
  // The default tolerance of 40 would also accept the offline picture, whose green differs by only
  // 24 (0x30 against 0x18); 12 tells them apart.
  EXPECT_TRUE(WaitForFrame(texture, [](const Frame& f) { return Near(f.At(160, 90), kTimeOutColor, 12); }, &frame))
      << Describe(frame.At(160, 90));

  // A state without placeholder keeps the picture unless a path is given.
  ASSERT_NE(BindCell("-7-0", 0, 30, 27), nullptr);
  // BindCell had set the loading picture as the current frame, so that is the one kept here,
  // although the source gets its default name back.
  manager().ReleaseVideoSourceAtPosition(30, 0, 5, "");
  EXPECT_EQ(NameOf(source), "default_ppcs.0-30");
  EXPECT_EQ(Setting(source, "currentFrame"), Setting(source, "loaddingFrame"));
  const std::string offline = Setting(source, "disconnectFrame");
  // The position is already released at this point; a second release with a path still replaces
  // its picture.
  manager().ReleaseVideoSourceAtPosition(30, 0, 5, offline);
  EXPECT_EQ(Setting(source, "currentFrame"), offline);
  EXPECT_TRUE(WaitForFrame(texture, [](const Frame& f) { return Near(f.At(160, 90), kOfflineColor, 12); }, &frame))
      << Describe(frame.At(160, 90));

  manager().ReleaseVideoSourceAtPosition(30, 0, player::kPlaceholderEmpty, "");
  EXPECT_TRUE(Unregister(texture));
}

TEST_F(SourcePoolTest, SwitchingPositionsMovesSourcesZoomAndFreeNames) {
  obs_source_t* a = manager().SourceAt(0, 2);
  obs_source_t* b = manager().SourceAt(0, 5);
  // Zooms position 2 only, so that the checks below can tell whether the zoom travels with the
  // source to position 5.
  ASSERT_TRUE(manager().SetSceneItemViewportTransform(0, 1, 2, 2.0, 0.1, 0));
  manager().SwitchPosition(0, 2, 5);
  EXPECT_EQ(manager().SourceAt(0, 2), b);
  EXPECT_EQ(manager().SourceAt(0, 5), a);
  // Layout type 1: position 2 is on page 0, position 5 on page 1.
  EXPECT_EQ(obs_sceneitem_get_source(manager().SceneItemAt(0, 1, 2)), b);
  EXPECT_EQ(obs_sceneitem_get_source(manager().SceneItemAt(0, 1, 5)), a);
  EXPECT_NE(obs_scene_sceneitem_from_source(manager().GetPageScene(1, 0, 1), a), nullptr);
  obs_sceneitem_release(obs_scene_sceneitem_from_source(manager().GetPageScene(1, 0, 1), a));
  EXPECT_EQ(obs_scene_sceneitem_from_source(manager().GetPageScene(1, 0, 0), a), nullptr);
  // Layout type 7: both on page 0, each in the other's cell.
  vec2 pos;
  // With four columns, position 5 is row 1, column 1: on a 320 x 180 canvas its corner is at (80,
  // 45).
  obs_sceneitem_get_pos(manager().SceneItemAt(0, 7, 5), &pos);
  EXPECT_FLOAT_EQ(pos.x, kCanvasWidth / 4.0f);
  EXPECT_FLOAT_EQ(pos.y, kCanvasHeight / 4.0f);
  EXPECT_EQ(obs_sceneitem_get_source(manager().SceneItemAt(0, 7, 5)), a);
  EXPECT_TRUE(manager().ViewportTransformAt(0, 1, 5).set);
  EXPECT_FALSE(manager().ViewportTransformAt(0, 1, 2).set);
  // The default name follows the position and not the source, so `a` now carries the name of
  // position 5.
  EXPECT_EQ(Setting(a, "initName"), "default_ppcs.0-5");
  EXPECT_EQ(IntSetting(a, "position_id"), 5);
  EXPECT_EQ(Setting(b, "initName"), "default_ppcs.0-2");

  // Bad requests change nothing.
  manager().SwitchPosition(0, 5, 5);
  // There is no mode 3, and 256 is one past the highest position.
  manager().SwitchPosition(3, 2, 5);
  manager().SwitchPosition(0, 2, 256);
  EXPECT_EQ(manager().SourceAt(0, 2), b);

  // Swapping the same pair again, in either order, undoes the first swap.
  manager().SwitchPosition(0, 5, 2);
  EXPECT_EQ(manager().SourceAt(0, 2), a);
  EXPECT_EQ(Setting(a, "initName"), "default_ppcs.0-2");
  // The zoom came back to position 2 together with `a`; it is cleared so that later tests find the
  // cell unzoomed.
  EXPECT_TRUE(manager().ResetSceneItemViewportTransform(0, 1, 2));
}

}  // namespace
}  // namespace scenetest
