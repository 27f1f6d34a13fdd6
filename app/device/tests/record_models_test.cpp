// The card record models: the day index parser and scan, card listing entries and
// their fold, the type table and the time texts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "device/records/record_file.h"
#include "device/records/record_listing.h"
#include "device/records/record_time.h"
#include "device/records/record_timeline.h"
#include "device/records/record_types.h"

namespace device {
namespace record_models_test {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kStart = 1797505200;  // 2026-12-17 11:00:00 read as UTC
// The fallback for names whose start time cannot be read. It differs from every time in the
// listings, so finding it in a result proves that the fallback was used.
const CivilTime kParsedAt{2030, 1, 2, 3, 4, 5};

// Appends the lowest byte first: 0x0102 with width 2 becomes 02 01. Bits above the width are
// dropped.
void put(Bytes& b, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// Eight bytes: kind and type, start time, entry count, interval. The low two bits of the first
// byte are the kind, 0 for a head, and the type sits above them, so 0x04 is type 1 and 0x08 is
// type 2.
Bytes head(uint8_t first, uint32_t start, uint16_t count, uint8_t interval) {
  Bytes b{first};
  put(b, start, 4);
  put(b, count, 2);
  b.push_back(interval);
  return b;
}
// Kind 1 and again eight bytes, so a file with one frame takes 8 + 8 + 8 = 24 bytes.
Bytes frame(uint32_t time, uint16_t number, uint8_t gop) {
  Bytes b{0x01};
  put(b, time, 4);
  put(b, number, 2);
  b.push_back(gop);
  return b;
}
// Kind 2, with the end time and the final frame count. The last byte is filler, but the parser
// still needs it to be there.
Bytes tail(uint32_t end, uint16_t count) {
  Bytes b{0x02};
  put(b, end, 4);
  put(b, count, 2);
  b.push_back(0);
  return b;
}
// Pieces are put together without separators, because the parser finds its way by kind bytes and
// fixed sizes alone.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Expected outcome of one parse. The bytes consumed matter for failures too, while the fields
// after them are compared only when a file comes out.
struct ParseCase {
  const char* what;
  Bytes bytes;
  bool file;
  size_t consumed;
  std::string name;
  int frames;
  int frameLen;
  int interval;
};

TEST(RecordTimeLineTest, ParserCases) {
  // The consumed counts follow from the sizes. The stray byte uses up one of the two announced
  // entries: 8 + 8 + 1 + 8 = 25. Count 0 stops after the tail's kind and time: 8 + 5 = 13. A cut
  // frame costs only its kind byte: 8 + 1 = 9. A wrong kind in the tail's place gives 8 + 8 + 1 =
  // 17.
  const std::vector<ParseCase> cases = {
      {"head byte 0x04: type 1, code 010", join({head(0x04, kStart, 1, 1), frame(kStart, 0, 15), tail(kStart + 2, 30)}),
       true, 24, "20261217110000_010.mp4", 1, 30, 1},
      {"a stray kind-3 byte among the entries",
       join({head(0x00, kStart, 2, 1), frame(kStart, 0, 15), Bytes{0x03}, tail(kStart + 2, 30)}), true, 25,
       "20261217110000_100.mp4", 1, 30, 1},
      {"frame count 0: no file after 13 bytes", join({head(0x00, kStart, 0, 1), tail(kStart + 2, 30)}), false, 13, "",
       0, 0, 0},
      {"group size 45 sets the interval to 3", join({head(0x08, kStart, 1, 1), frame(kStart, 0, 45), tail(kStart + 3, 45)}),
       true, 24, "20261217110000_011.mp4", 1, 45, 3},
      {"the tail's count replaces the head's",
       join({head(0x00, kStart, 2, 2), frame(kStart, 0, 15), frame(kStart + 1, 15, 15), tail(kStart + 2, 31)}), true, 32,
       "20261217110000_100.mp4", 2, 31, 2},
      {"a type above 21 has no code", join({head(0xFC, kStart, 1, 1), frame(kStart, 0, 15), tail(kStart + 1, 15)}), true,
       24, "20261217110000_.mp4", 1, 15, 1},
      {"wrong kind first: one byte", Bytes{0x01, 0, 0}, false, 1, "", 0, 0, 0},
      {"start time cut: nothing consumed", Bytes{0x00, 1, 2}, false, 0, "", 0, 0, 0},
      {"cut inside a frame entry", join({head(0x00, kStart, 1, 1), Bytes{0x01, 1, 2}}), false, 9, "", 0, 0, 0},
      {"the tail is not of kind 2", join({head(0x00, kStart, 1, 1), frame(kStart, 0, 15), Bytes{0x00}}), false, 17, "", 0,
       0, 0},
      {"the tail's last byte is missing",
       [] {
         // A complete file of 24 bytes loses its last one. The 23 that remain are all consumed,
         // yet no file comes out.
         auto b = join({head(0x00, kStart, 1, 1), frame(kStart, 0, 15), tail(kStart + 2, 30)});
         b.pop_back();
         return b;
       }(),
       false, 23, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    RecordTimeLineData data(c.bytes, 0);
    const auto file = RecordTimeLineFile::fromData(data);
    EXPECT_EQ(file.has_value(), c.file) << c.what;
    // Checked for failed parses as well, because the day scan goes on from this offset.
    EXPECT_EQ(data.offset, c.consumed) << c.what;
    // A mismatch was already reported above, and without a file there is nothing to read the
    // fields from.
    if (!file || !c.file) continue;
    EXPECT_EQ(file->record_name, c.name) << c.what;
    EXPECT_EQ(file->frames.size(), static_cast<size_t>(c.frames)) << c.what;
    EXPECT_EQ(file->frame_len, c.frameLen) << c.what;
    EXPECT_EQ(file->frame_interval, c.interval) << c.what;
    EXPECT_EQ(file->record_time, kStart) << c.what;
    // Both times come from the head, so they stay at the start time even when the frames or the
    // tail carry later ones.
    EXPECT_EQ(file->record_start, kStart) << c.what;
  }
}

TEST(RecordTimeLineTest, TheDayScanSkipsWhatDoesNotParseAndEndsWhenNothingIsConsumed) {
  const Bytes one = join({head(0x04, kStart, 1, 1), frame(kStart, 0, 15), tail(kStart + 2, 30)});
  const Bytes two = join({head(0x00, kStart + 60, 1, 1), frame(kStart + 60, 0, 15), tail(kStart + 62, 30)});
  // Static, so that the lambda below can use it without a capture. It therefore survives a
  // repeated run of the test, which is why it is cleared first.
  static std::vector<size_t> failures;
  failures.clear();
  const auto record = [](const std::string&, size_t position) { failures.push_back(position); };
  // A stray byte between files, then a frameless file: its parse stops 3 bytes short of
  // its end, and those bytes read as a head whose start time is cut: nothing consumed,
  // the scan ends.
  const Bytes day = join({one, Bytes{0x03}, two, head(0x00, kStart, 0, 1), tail(kStart, 0)});
  // Positions by size: the first file fills 0 to 23, the stray byte is at 24, the second file
  // fills 25 to 48 and the frameless head starts at 49. Its parse consumes 13 bytes, which leads
  // to 62, where three bytes are left.
  const auto files = scanDayIndex(day, "20261217", record);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].record_name, "20261217110000_010.mp4");
  EXPECT_EQ(files[1].record_name, "20261217110100_100.mp4");
  // The tail's end minus the head's start: 62 - 60 seconds.
  EXPECT_EQ(files[1].record_duration, 2);
  // Each position is where a failed parse began. The last one consumed nothing, and going on from
  // there would repeat it forever.
  EXPECT_EQ(failures, (std::vector<size_t>{24, 49, 62}));
}

TEST(RecordTimeLineTest, DownloadEntriesAndTimeTexts) {
  // The texts are compared, so the order of the keys counts as well as their values.
  EXPECT_EQ((RecordTimeLineDown{"20261217110000_010.mp4", 0, 30}.getData().dump()),
            R"({"f":"20261217110000_010.mp4","s":0,"e":30})");
  EXPECT_EQ(dateTimeString(civilFromUtcSeconds(kStart)), "20261217110000");
  EXPECT_EQ(dateTimeString(civilFromUtcSeconds(0)), "19700101000000");
  // Years are padded to four digits. A negative one keeps its sign in front of the padding, which
  // makes the next text one character longer.
  EXPECT_EQ(dateString(CivilTime{987, 3, 4, 0, 0, 0}), "09870304");
  EXPECT_EQ(dateString(CivilTime{-5, 1, 2, 0, 0, 0}), "-00050102");
  EXPECT_EQ(dateTimeString(civilFromUtcSeconds(951782400)), "20000229000000");  // a leap day
}

TEST(RecordTypesTest, CodesAndTheFirstContainedCode) {
  EXPECT_EQ(recordTypeCode(0), "100");
  EXPECT_EQ(recordTypeCode(20), "071");
  EXPECT_EQ(recordTypeCode(21), "050");
  // 21 is the last type with a code. Beyond it the result is an empty text and not an error, which
  // is how a record name can end in "_.mp4".
  EXPECT_EQ(recordTypeCode(22), "");
  EXPECT_EQ(recordTypeInText("010.mp4"), 1);
  EXPECT_EQ(recordTypeInText("100.mp4"), 0);
  EXPECT_EQ(recordTypeInText("0280"), 19);  // "028" before "050"
}

// Builds the map directly, so these tests do not depend on how a reply text is parsed.
ReplyMap mapOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
  ReplyMap map;
  for (const auto& [name, value] : entries) map.insert(name, value);
  return map;
}

TEST(RecordFileTest, EntriesOfAListingReply) {
  // Holds two families of keys, with and without the 0 after the field name. The fourth argument
  // of fromData picks one: index 0 is the 050 file when it is false and the 011 file when it is
  // true.
  const ReplyMap reply = mapOf({{"record_name0[0]", "20261217100000_050.mp4"},
                                {"record_size0[0]", "1234"},
                                {"record_event[0]", "7"},
                                {"record_name0[1]", "20261217100500_100.mp4"},
                                {"record_name0[2]", "20261217101000"},
                                {"record_name0[3]", "20261217101500_010.mp4"},
                                {"record_size0[3]", "big"},
                                {"record_name0[4]", "2026121710_010.mp4"},
                                {"record_name0[5]", "2026121710xx00_010.mp4"},
                                {"record_name[0]", "20261217102000_011.mp4"},
                                {"record_size[0]", "99"}});
  const auto live = RecordFile::fromData(0, true, reply, false, kParsedAt);
  ASSERT_TRUE(live);
  // The code after the underscore, 050, is looked up in the type table and gives 21.
  EXPECT_EQ(live.value->record_alarm, 21);
  EXPECT_EQ(live.value->recordEvent, 7);
  EXPECT_EQ(live.value->record_size, 1234);
  EXPECT_TRUE(live.value->record_head);
  EXPECT_EQ(live.value->record_time, (CivilTime{2026, 12, 17, 10, 0, 0}));
  const auto normal = RecordFile::fromData(1, false, reply, false, kParsedAt);
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal.value->record_alarm, 0);
  EXPECT_EQ(normal.value->record_size, 0);  // absent counts as 0
  const auto noType = RecordFile::fromData(2, false, reply, false, kParsedAt);
  EXPECT_EQ(noType.value->record_alarm, 0);  // no "_"
  EXPECT_EQ(noType.value->record_time, (CivilTime{2026, 12, 17, 10, 10, 0}));
  // A size that is present but not a number makes the entry invalid, unlike a missing one, which
  // counts as 0.
  EXPECT_EQ(RecordFile::fromData(3, false, reply, false, kParsedAt).errorCode, "format");
  EXPECT_EQ(RecordFile::fromData(4, false, reply, false, kParsedAt).errorCode, "format");  // start time too short
  // This start time has the full 14 characters but is not all digits. The entry is kept and takes
  // the time passed in, while the shorter one at index 4 is rejected.
  EXPECT_EQ(RecordFile::fromData(5, false, reply, false, kParsedAt).value->record_time, kParsedAt);
  // With true the other key family is read, and code 011 gives type 2.
  EXPECT_EQ(RecordFile::fromData(0, false, reply, true, kParsedAt).value->record_alarm, 2);
  RecordFile sameName = *live.value;
  sameName.record_size = 1;
  // Equality holds although the sizes differ, so a listing that reports a new size still means the
  // same file.
  EXPECT_EQ(sameName, *live.value);
}

TEST(RecordListingTest, EntriesAreReadOnTheirOwnAndMergedByName) {
  std::vector<RecordFile> known;
  std::vector<RecordFile> page;
  int pageCount = 1;
  // Of six entries two remain. Index 1 is too short, 2 has an unreadable size and 3 contains path
  // characters. Index 4 repeats the name of 0 and only updates its size from 10 to 20. Index 5 is
  // a bare start time and is accepted.
  foldPagedListing(mapOf({{"result", "0"},
                          {"PageCount", "3"},
                          {"record_num0", "6"},
                          {"record_name0[0]", "20261217100000_010.mp4"},
                          {"record_size0[0]", "10"},
                          {"record_name0[1]", "2026121710000"},  // 13 characters
                          {"record_name0[2]", "20261217100500_010.mp4"},
                          {"record_size0[2]", "x"},
                          {"record_name0[3]", "20261217101000_../../x"},
                          {"record_name0[4]", "20261217100000_010.mp4"},
                          {"record_size0[4]", "20"},
                          {"record_name0[5]", "20261217101500"}}),
                   known, page, pageCount, kParsedAt);
  EXPECT_EQ(pageCount, 3);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].record_size, 20);  // the later entry's size
  EXPECT_EQ(page[1].record_name, "20261217101500");

  // A file the session already holds takes the new size there.
  known = page;
  std::vector<RecordFile> next;
  // The announced count is far above the single entry present, so the fold must not rely on it for
  // the number of files. The page count is not a number and leaves the earlier 3 in place.
  foldPagedListing(mapOf({{"result", "0"},
                          {"PageCount", "many"},
                          {"record_num0", "2147483647"},
                          {"record_name0[0]", "20261217100000_010.mp4"},
                          {"record_size0[0]", "30"}}),
                   known, next, pageCount, kParsedAt);
  EXPECT_EQ(pageCount, 3);  // kept
  // The name is already known, so only its size changes, and it is not listed again as new.
  EXPECT_TRUE(next.empty());
  EXPECT_EQ(known[0].record_size, 30);

  std::vector<RecordFile> none;
  foldPagedListing(mapOf({{"result", "-1"}, {"record_num0", "1"}, {"record_name0[0]", "20261217100000_010.mp4"}}),
                   known, none, pageCount, kParsedAt);
  foldDateListing(mapOf({{"record_filenum", "1"}, {"record_name[0]", "20261217100000_010.mp4"}}), known, none, kParsedAt);
  EXPECT_TRUE(none.empty());
  // A name from another day that the session does not hold yet, so it is added to the page list.
  // This listing uses the keys without the 0.
  foldDateListing(mapOf({{"result", "0"}, {"record_filenum", "1"}, {"record_name[0]", "20261218100000_011.mp4"}}), known,
                  none, kParsedAt);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].record_alarm, 2);
}

// The index of a session's files follows a list others clear and refill, and a merge
// whose listing ran out of time stops with what it merged.
TEST(RecordListingTest, MergesFollowTheHeldListAndStopWhenTheTimeIsUp) {
  auto named = [](const std::string& name, int64_t size) {
    RecordFile file;
    file.record_name = name;
    file.record_size = size;
    return file;
  };
  // The name indexes start empty beside a list that already has two files, so the merge has to
  // fill them itself.
  std::vector<RecordFile> known{named("a", 1), named("b", 1)};
  RecordNameIndex knownNames;
  std::vector<RecordFile> page;
  RecordNameIndex pageNames;
  // The name b is known and is updated in place. The name c is new and comes twice, which must
  // give one page entry with the last size, 3.
  std::vector<RecordFile> first{named("b", 2), named("c", 2), named("c", 3)};
  ASSERT_TRUE(mergeByName(first, {known, knownNames, page, pageNames}));
  EXPECT_EQ(known[1].record_size, 2);
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].record_size, 3);

  // The index still remembers a and b from the old list. Relying on it would miss x and would look
  // for a at a place where it no longer is.
  known = {named("x", 1)};  // cleared and refilled by another part of the app
  // The page list is emptied as well while its index is kept, so that one has to be brought up to
  // date too.
  page.clear();
  std::vector<RecordFile> second{named("a", 5), named("x", 5)};
  ASSERT_TRUE(mergeByName(second, {known, knownNames, page, pageNames}));
  EXPECT_EQ(known[0].record_size, 5);
  // The name a was known before the refill but is not any more, so it counts as new.
  ASSERT_EQ(page.size(), 1u);
  EXPECT_EQ(page[0].record_name, "a");

  std::vector<RecordFile> many;
  for (int i = 0; i < 2000; ++i) many.push_back(named("f" + std::to_string(i), i));
  page.clear();
  int asked = 0;
  // The callback says whether the time is up. It answers no after 512 files and yes after 1024,
  // and the merge then returns false.
  EXPECT_FALSE(mergeByName(many, {known, knownNames, page, pageNames}, [&asked] { return ++asked == 2; }));
  // What was merged before the stop is kept: 2 x 512 of the 2000 files.
  EXPECT_EQ(page.size(), 1024u);  // asked every 512 files
}

TEST(RecordListingTest, CardNamesThatMayGoIntoCommandsAndPaths) {
  EXPECT_TRUE(isSafeCardName("20261217100000_010.mp4"));
  // In command texts "&" ends a parameter and "#" can introduce a channel, while "/" and ".."
  // would change a path. Blanks, line breaks, non-ASCII letters, an empty name and one of 129
  // characters are refused as well.
  for (const std::string& bad : std::vector<std::string>{"", "a/b", "..", "x..y", "a b", "a&b", "a#b", "a\nb", std::string(129, 'a'), "名前"})
    EXPECT_FALSE(isSafeCardName(bad)) << bad;
}

}  // namespace record_models_test
}  // namespace device
