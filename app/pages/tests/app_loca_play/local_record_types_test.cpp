/*
 * Checks the table from record type to name, colour and cache code, and the rules of the type
 * filter. The filter tests follow one set of chosen types through loading, tapping and reloading;
 * an empty set means that no choice was made and everything shows.
 */
#include <gtest/gtest.h>

#include "pages/app_loca_play/local_record_types.h"
#include "translations/app_translation_service.h"

namespace pages::local_play {
namespace {

widgets::RecordFileTimeline entryOf(int type, bool preview = false) {
  widgets::RecordFileTimeline entry;
  entry.fileType = type;
  entry.previewOnly = preview;
  return entry;
}

TEST(LocalRecordTypesTest, NamesColoursAndCacheCodes) {
  // The locale is shared by the whole process, so the destructor puts the saved one back however
  // the test ends.
  struct LocaleBack {
    std::optional<shell::UiLocale> saved = shell::AppTranslationService::currentLocale();
    ~LocaleBack() { shell::AppTranslationService::setCurrentLocale(saved); }
  } localeBack;
  shell::AppTranslationService::setCurrentLocale(shell::UiLocale{"en", "", ""});
  EXPECT_EQ(localReplayRecordTypeName(1), "Motion detection");
  EXPECT_EQ(localReplayRecordTypeName(14), "24HTime-lapse recording");
  EXPECT_EQ(localReplayRecordTypeName(22), "Unknown");
  EXPECT_EQ(localReplayRecordTypeName(-1), "Unknown");
  EXPECT_EQ(localRecordTypeColor(0), 0xFF2195F3u);
  EXPECT_EQ(localRecordTypeColor(21), 0xFF00BFA5u);
  EXPECT_EQ(localRecordTypeColor(22), 0xFF00E196u);
  // Codes 010 to 028 map to the code minus 9, so 013 gives 4 and 028 gives 19, while 000 is a case
  // of its own. Codes just outside that range, with a letter or too short, give 0.
  for (const auto& [code, type] : std::vector<std::pair<const char*, int>>{
           {"100", 0}, {"000", 21}, {"010", 1}, {"013", 4}, {"028", 19}, {"029", 0}, {"009", 0}, {"01a", 0}, {"10", 0}}) {
    EXPECT_EQ(recordAlarmFromLocalCacheCode(code), type) << code;
  }
}

TEST(LocalRecordTypesTest, TheTypeFilterStartsWithAllAndFollowsWhatIsLoaded) {
  EXPECT_EQ(availableRecordTypes({}), (std::vector<int>{0, 1, 2, 3, 4})) << "nothing loaded";
  const std::map<std::string, Timeline> all = {{"A", {entryOf(2), entryOf(1)}}, {"B", {entryOf(5), entryOf(9, true)}}};
  const std::set<int> actual = actualRecordTypes(all);
  EXPECT_EQ(actual, (std::set<int>{1, 2, 5})) << "a picture-only entry adds no type";
  const std::vector<int> available = availableRecordTypes(actual);

  // Nothing chosen: every entry shows; a tap hides only that type.
  EXPECT_TRUE(isRecordTypeVisible({}, 7));
  EXPECT_EQ(filterLocalReplayTimelineFiles(all.at("A"), {}).size(), 2u);
  // An empty choice counts as all available types, so the tap takes 2 out of {1, 2, 5}.
  std::set<int> visible = toggledRecordType({}, available, 2);
  EXPECT_EQ(visible, (std::set<int>{1, 5}));
  EXPECT_EQ(filterLocalReplayTimelineFiles(all.at("A"), visible).size(), 1u);
  // Taking the last visible type away shows every available type again.
  visible = toggledRecordType(toggledRecordType(visible, available, 1), available, 5);
  EXPECT_EQ(visible, (std::set<int>{1, 2, 5}));

  // After a load, chosen types that no longer occur are dropped; when none is left,
  // every type that occurs shows.
  EXPECT_EQ(syncVisibleWithActual({1, 7}, actual), (std::set<int>{1}));
  EXPECT_EQ(syncVisibleWithActual({7}, actual), actual);
  // No choice stays no choice; filling the set here would hide types that a later load brings.
  EXPECT_TRUE(syncVisibleWithActual({}, actual).empty());
  // With nothing loaded there is nothing to compare with, so the choice is kept.
  EXPECT_EQ(syncVisibleWithActual({7}, {}), (std::set<int>{7}));
}

}  // namespace
}  // namespace pages::local_play
