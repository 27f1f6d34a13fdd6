// The PTZ key bindings: key ids and labels, the lenient read of a stored profile, and
// the global and per-device profiles in the settings box.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <utility>

#include "core/kv_store.h"
#include "services/ptz/ptz_key_ids.h"
#include "services/ptz/ptz_keyboard_settings.h"

namespace services {
namespace {

// Walks each key both ways, from Qt key to stored id and back, so the two conversions cannot drift
// apart unnoticed.
TEST(PtzKeys, QtKeysToStoredIdsAndLabels) {
  struct Row {
    int qtKey;
    std::optional<int64_t> id;
    const char* label;
  };
  // Letters are stored as their lower-case code points, so A is 0x61, while the arrows have ids
  // above 32 bits and need int64_t. Space and the digit 1 have no id.
  const Row rows[] = {
      {Qt::Key_Up, 0x100000304, "↑"},   {Qt::Key_Down, 0x100000301, "↓"},  {Qt::Key_Left, 0x100000302, "←"},
      {Qt::Key_Right, 0x100000303, "→"}, {Qt::Key_A, 0x61, "A"},            {Qt::Key_W, 0x77, "W"},
      {Qt::Key_Z, 0x7A, "Z"},            {Qt::Key_Space, std::nullopt, ""}, {Qt::Key_1, std::nullopt, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ptzLogicalKeyIdOf(row.qtKey), row.id) << row.qtKey;
    // Rows without an id end here, as the checks below dereference it.
    if (!row.id) continue;
    EXPECT_EQ(ptzQtKeyOf(*row.id), row.qtKey);
    EXPECT_TRUE(PtzKeyboardSettings::isSupportedKeyId(*row.id));
    EXPECT_TRUE(PtzKeyboardSettings::isSupportedKey(row.qtKey));
    EXPECT_EQ(PtzKeyboardSettings::keyLabel(*row.id), row.label);
  }
  EXPECT_EQ(PtzKeyboardSettings::keyLabel(0x41), "?") << "upper-case code points are not letter keys";
  // One past the highest arrow id, 0x100000304.
  EXPECT_FALSE(PtzKeyboardSettings::isSupportedKeyId(0x100000305));
  EXPECT_FALSE(PtzKeyboardSettings::isSupportedKeyId(0x31)) << "the digit 1";
  EXPECT_FALSE(PtzKeyboardSettings::isSupportedKey(Qt::Key_1));
}

// A stored profile is read field by field: a bad field falls back to its default and the good ones
// still count. The numbers are letter ids: 119 is W, 115 S, 97 A and 100 D.
TEST(PtzKeys, StoredProfileReadRules) {
  const PtzKeyboardProfile defaults;
  struct Row {
    const char* what;
    std::string stored;
    PtzKeyboardProfile expected;
  };
  // Equal keys cost the profile its keys but not its enabled flag, so that row stays disabled. In
  // the swapped row 4294968065 is 0x100000301, the down arrow, and 4294968068 is 0x100000304, the
  // up arrow.
  const Row rows[] = {
      {"not JSON", "up", defaults},
      {"not a map", "[1,2]", defaults},
      {"enabled not a bool", R"({"enabled":"no","up":119})", defaults.copyWith(PtzKeyboardAction::up, true, 119)},
      {"disabled", R"({"enabled":false})", defaults.copyWith(std::nullopt, false)},
      {"a key that is not a number", R"({"up":"w","left":97})", defaults.copyWith(PtzKeyboardAction::left, {}, 97)},
      {"a key that cannot be bound", R"({"up":49,"down":115})", defaults.copyWith(PtzKeyboardAction::down, {}, 115)},
      {"two equal keys give the default keys", R"({"enabled":false,"up":119,"down":119})",
       defaults.copyWith(std::nullopt, false)},
      {"all four", R"({"enabled":true,"up":119,"down":115,"left":97,"right":100})",
       PtzKeyboardProfile::fromStoredText(R"({"up":119,"down":115,"left":97,"right":100})")},
      {"a number with a fraction is its integer", R"({"up":119.0})", defaults.copyWith(PtzKeyboardAction::up, {}, 0x77)},
      {"arrows as floating values, swapped", R"({"up":4294968065.0,"down":4294968068.0})",
       defaults.copyWith(PtzKeyboardAction::up, {}, kPtzKeyArrowDown).copyWith(PtzKeyboardAction::down, {}, kPtzKeyArrowUp)},
      {"a floating value beyond every key", R"({"up":1e300})", defaults},
      {"a negative number", R"({"up":-119})", defaults},
  };
  for (const auto& row : rows) EXPECT_EQ(PtzKeyboardProfile::fromStoredText(row.stored), row.expected) << row.what;
  // Index 7 is the "all four" row, so a row added above it would shift this.
  const auto wasd = rows[7].expected;
  const auto stored = PtzKeyboardProfile::fromStoredText(R"({"enabled":false,"up":119,"down":115,"left":97,"right":100})");
  EXPECT_FALSE(stored.enabled);
  // That row compares one parse with another, so a mistake shared by both would pass there. The
  // labels here pin each action to its actual key.
  for (auto [action, label] : {std::pair{PtzKeyboardAction::up, "W"}, std::pair{PtzKeyboardAction::down, "S"},
                               std::pair{PtzKeyboardAction::left, "A"}, std::pair{PtzKeyboardAction::right, "D"}})
    EXPECT_EQ(PtzKeyboardSettings::keyLabel(stored.keyIdOf(action)), label);
  EXPECT_EQ(wasd.actionForKeyId(0x61), PtzKeyboardAction::left);
  // Rebinding up to W replaced the arrow; a default key does not linger beside the new one.
  EXPECT_EQ(wasd.actionForKeyId(kPtzKeyArrowUp), std::nullopt);
  EXPECT_EQ(PtzKeyboardProfile::fromStoredText(wasd.toStoredText()), wasd);
  // copyWith lets a duplicate through, here up and the default down on one arrow. It is reading
  // stored text that turns duplicates away.
  EXPECT_TRUE(defaults.copyWith(PtzKeyboardAction::up, {}, kPtzKeyArrowDown).hasDuplicateKeys());
}

TEST(PtzKeys, ResolveAndSaveInTheSettingsBox) {
  // Without a store, reads give the defaults and saving reports failure.
  PtzKeyboardSettings closed(nullptr);
  EXPECT_EQ(closed.globalProfile(), PtzKeyboardProfile{});
  EXPECT_FALSE(closed.hasDeviceProfile("CAM1"));
  EXPECT_FALSE(closed.save("CAM1", PtzKeyboardProfile{}, PtzKeyboardConfigScope::device));

  QTemporaryDir dir;
  auto box = core::KvStore::open(dir.filePath("settings.db").toStdString());
  ASSERT_TRUE(box);
  PtzKeyboardSettings settings(box.get());
  // Differs from the defaults in one key, so the results below show which profile was resolved.
  const auto w = PtzKeyboardProfile{}.copyWith(PtzKeyboardAction::up, {}, 0x77);
  ASSERT_TRUE(settings.save("CAM1", w, PtzKeyboardConfigScope::device));
  EXPECT_TRUE(box->contains("PtzKeyboardProfileDevice_CAM1"));
  EXPECT_EQ(settings.resolve("CAM1"), w);
  // The global profile is still unsaved here, hence the defaults.
  EXPECT_EQ(settings.resolve("CAM2"), PtzKeyboardProfile{}) << "another device uses the global keys";
  EXPECT_FALSE(settings.hasDeviceProfile(""));
  EXPECT_EQ(settings.resolve(""), PtzKeyboardProfile{}) << "no device: the global profile";
  ASSERT_TRUE(settings.save("", w, PtzKeyboardConfigScope::device));
  EXPECT_EQ(settings.globalProfile(), w) << "the device scope without a device writes the global profile";

  // Saving for all devices from a device's dialog drops its own profile.
  const auto off = PtzKeyboardProfile{}.copyWith(std::nullopt, false);
  ASSERT_TRUE(settings.save("CAM1", off, PtzKeyboardConfigScope::global));
  EXPECT_FALSE(settings.hasDeviceProfile("CAM1"));
  EXPECT_EQ(settings.resolve("CAM1"), off);
  EXPECT_EQ(settings.globalProfile(), off);
}

}  // namespace
}  // namespace services
