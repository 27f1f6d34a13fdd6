// File attributes (extended attributes with the sidecar fallback) and the ".kq"
// duration that is stored in them.
#include <gtest/gtest.h>

#include "plugin/file_attributes.h"
#include "plugin/kq_duration.h"
#include "record_bytes.h"

namespace {

using namespace playertest;
using namespace player;

// Checks the file attribute calls against real files in a temporary folder, then the duration scan
// that stores its answer through them. The fixture gives each case a fresh three-byte file; a
// helper reads values back and can hand over the result code as well. One case also writes to the
// sidecar directly and reads through the general calls, which ties the two stores together. The
// duration test builds recordings from records, runs the scan and then looks for the "duration"
// attribute it leaves, so the scan has to come before the read.
class FileAttributesTest : public testing::Test {
 protected:
  void SetUp() override { WriteFile(file, Bytes{1, 2, 3}); }
  std::string Get(const std::string& key, FileAttributeCode* code = nullptr) {
    // Starts non-empty, so a read that leaves its output untouched on failure shows up as "stale"
    // instead of "".
    std::string value = "stale";
    const FileAttributeCode result = ReadFileAttribute(file, key, value);
    if (code != nullptr) *code = result;
    return value;
  }
  // Must stay declared before `file`, whose initializer uses it.
  TempDir dir;
  std::string file = (dir.path() / "clip.kq").string();
};

TEST_F(FileAttributesTest, SetGetListRemove) {
  EXPECT_EQ(WriteFileAttribute(file, "duration", "12"), FileAttributeCode::ok);
  EXPECT_EQ(Get("duration"), "12");
  // An empty value counts as present: it reads back as "" with ok, while a missing key gives ""
  // with unknown.
  EXPECT_EQ(WriteFileAttribute(file, "cloud_cache_format", ""), FileAttributeCode::ok);
  FileAttributeCode code = FileAttributeCode::unknown;
  EXPECT_EQ(Get("cloud_cache_format", &code), "");
  EXPECT_EQ(code, FileAttributeCode::ok);
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(ListFileAttributes(file, names), FileAttributeCode::ok);
  // Sorted by name, not in the order written, and the "stale" entry passed in is gone.
  EXPECT_EQ(names, (std::vector<std::string>{"cloud_cache_format", "duration"}));

  EXPECT_EQ(Get("never", &code), "");
  EXPECT_EQ(code, FileAttributeCode::unknown);
  EXPECT_EQ(RemoveFileAttribute(file, "duration"), FileAttributeCode::ok);
  EXPECT_EQ(RemoveFileAttribute(file, "duration"), FileAttributeCode::unknown);
  EXPECT_EQ(ListFileAttributes(file, names), FileAttributeCode::ok);
  EXPECT_EQ(names, (std::vector<std::string>{"cloud_cache_format"}));
  EXPECT_EQ(FileAttributeCodeName(FileAttributeCode::unknown), std::string("UNKNOWN"));
  EXPECT_EQ(FileAttributeCodeName(static_cast<FileAttributeCode>(-2)), std::string("PERMISSION_DENIED"));
  EXPECT_EQ(FileAttributeCodeName(static_cast<FileAttributeCode>(5)), std::string("UNKNOWN"));
}

TEST_F(FileAttributesTest, BadArgumentsAndMissingFiles) {
  const std::string missing = (dir.path() / "gone.kq").string();
  std::string value;
  std::vector<std::string> names;
  EXPECT_EQ(ReadFileAttribute(missing, "duration", value), FileAttributeCode::fileNotFound);
  EXPECT_EQ(WriteFileAttribute(missing, "duration", "1"), FileAttributeCode::fileNotFound);
  EXPECT_EQ(RemoveFileAttribute(missing, "duration"), FileAttributeCode::fileNotFound);
  EXPECT_EQ(ListFileAttributes(missing, names), FileAttributeCode::fileNotFound);
  EXPECT_EQ(WriteFileAttribute(file, "", "1"), FileAttributeCode::invalidParameter);
  EXPECT_EQ(WriteFileAttribute("", "duration", "1"), FileAttributeCode::invalidParameter);
  EXPECT_EQ(ListFileAttributes("", names), FileAttributeCode::invalidParameter);
  EXPECT_EQ(WriteFileAttribute(file, "../escape", "1"), FileAttributeCode::invalidParameter);
  // The refused writes above must leave no attribute behind on the existing file.
  EXPECT_EQ(ListFileAttributes(file, names), FileAttributeCode::ok);
  EXPECT_TRUE(names.empty());
}

TEST_F(FileAttributesTest, ValuesTooLargeForTheFileSystemGoToTheSidecar) {
  // 262144 bytes, past the 64 KiB that Linux allows for one extended attribute value.
  const std::string big(256 * 1024, 'x');
  ASSERT_EQ(WriteFileAttribute(file, "big", big), FileAttributeCode::ok);
  EXPECT_EQ(Get("big"), big);
  EXPECT_EQ(WriteFileAttribute(file, "big", "small"), FileAttributeCode::ok);  // back into the attribute
  EXPECT_EQ(Get("big"), "small");
  std::vector<std::string> names;
  EXPECT_EQ(ListFileAttributes(file, names), FileAttributeCode::ok);
  EXPECT_EQ(names, (std::vector<std::string>{"big"}));

  // The sidecar alone, as file systems without extended attributes use it.
  std::string value;
  EXPECT_EQ(sidecar::Write(file, "duration", "7"), FileAttributeCode::ok);
  EXPECT_EQ(sidecar::Read(file, "duration", value), FileAttributeCode::ok);
  EXPECT_EQ(value, "7");
  EXPECT_EQ(ReadFileAttribute(file, "duration", value), FileAttributeCode::ok);
  EXPECT_EQ(value, "7");
  // Drops "big" from the earlier listing. The sidecar must then list "duration" alone, which shows
  // that the small value moved "big" out of it; this needs a temporary folder whose file system
  // takes extended attributes.
  names.clear();
  EXPECT_EQ(sidecar::List(file, names), FileAttributeCode::ok);
  EXPECT_EQ(names, (std::vector<std::string>{"duration"}));
  EXPECT_EQ(RemoveFileAttribute(file, "duration"), FileAttributeCode::ok);
  EXPECT_EQ(ReadFileAttribute(file, "duration", value), FileAttributeCode::unknown);
}

// Joins the records into one file image, with `between` after each of them, the last included.
Bytes Recording(const std::vector<RecordSpec>& specs, const Bytes& between = {}) {
  Bytes bytes;
  for (const RecordSpec& spec : specs) {
    Append(bytes, RecordBytes(spec));
    Append(bytes, between);
  }
  return bytes;
}

TEST(KqDuration, FollowsTheVideoTimeFields) {
  TempDir dir;
  struct Case {
    const char* name;
    Bytes content;
    std::optional<int32_t> seconds;
  };
  // The span from first to last video record, rounded up to whole seconds and at least 1: caps.KQ
  // gives 4200 - 1000 = 3200 ms, so 4, and its audio record at 9000 does not count. Audio alone or
  // another extension gives no duration; the extension's case does not matter.
  const Case cases[] = {
      {"caps.KQ", Recording({{.type = 0, .time = 1000}, {.type = 1, .time = 1500}, {.type = 7, .time = 9000},
                             {.type = 17, .time = 4200}}),
       4},
      {"one.kq", Recording({{.type = 16, .time = 777}}), 1},
      {"long.kq", Recording({{.type = 0, .time = 1000, .timeMode = 0}, {.type = 1, .time = 61500, .timeMode = 0}}), 61},
      {"audio.kq", Recording({{.type = 7, .time = 1000}, {.type = 14, .time = 5000}}), std::nullopt},
      {"garbage.kq", Recording({{.type = 0, .time = 2000}, {.type = 1, .time = 5001}}, Bytes{0x55, 0xAA, 0, 9, 9}), 4},
      {"backwards.kq", Recording({{.type = 0, .time = 5000}, {.type = 1, .time = 100}}), 1},
      {"clip.mp4", Recording({{.type = 0, .time = 0}, {.type = 1, .time = 9000}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir.path() / c.name).string();
    WriteFile(path, c.content);
    EXPECT_EQ(ComputeKqFileDurationSeconds(path), c.seconds);
    std::string stored;
    if (c.seconds) {
      // Nothing in this test writes the attribute, so finding it proves the scan stored it.
      EXPECT_EQ(ReadFileAttribute(path, "duration", stored), FileAttributeCode::ok);
      EXPECT_EQ(stored, std::to_string(*c.seconds));
    } else {
      EXPECT_NE(ReadFileAttribute(path, "duration", stored), FileAttributeCode::ok);
    }
  }
  EXPECT_EQ(ComputeKqFileDurationSeconds((dir.path() / "missing.kq").string()), std::nullopt);
}

}  // namespace
