// Confinement of P2P log paths received over the channel, and the format cut rule.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bounded_text.h"
#include "p2p_log_path.h"
#include "test_files.h"

namespace {

struct ConfineCase {
  // A std::string, not a C string, so that the case with an embedded zero byte keeps all its 8
  // characters.
  std::string given;
  const char* file_name;  // null: refused
};

// Both kinds of slash separate components, so a Windows path is cut to its last name as well. A
// path that ends in a slash, "." or ".." leaves no file name and is refused, not mapped to the
// folder itself.
TEST(P2pLogPathTest, OnlyTheLastComponentNamesAFileInTheFolder) {
  const std::filesystem::path folder = "logs/KQLog";
  const ConfineCase cases[] = {
      {"p2p.log", "p2p.log"},
      {"../../etc/passwd", "passwd"},
      {"/var/tmp/elsewhere/p2p.log", "p2p.log"},
      {"C:\\Users\\me\\p2p.log", "p2p.log"},
      {"..\\..\\p2p.log", "p2p.log"},
      {"", nullptr},
      {"..", nullptr},
      {"logs/..", nullptr},
      {"logs/.", nullptr},
      {"logs/", nullptr},
      {std::string("p2p\0.log", 8), nullptr},
  };
  for (const ConfineCase& c : cases) {
    SCOPED_TRACE(c.given);
    const std::optional<std::filesystem::path> path = kq_log::ConfineToFolder(c.given, folder);
    if (c.file_name == nullptr) {
      EXPECT_FALSE(path.has_value());
    } else {
      ASSERT_TRUE(path.has_value());
      EXPECT_EQ(*path, folder / c.file_name);
    }
  }
  // Without a folder to confine to, even a plain name is refused.
  EXPECT_FALSE(kq_log::ConfineToFolder("p2p.log", {}).has_value());
}

TEST(P2pLogPathTest, LogFolderIsKqLogInTheAppDataFolderAndIsCreated) {
  TempDir data_home;
  setenv("XDG_DATA_HOME", data_home.path().c_str(), 1);
  const std::filesystem::path folder = kq_log::P2pLogFolder();
  EXPECT_EQ(folder.filename(), "KQLog");
  // rfind from position 0 can match only at the start, so 0 means the folder lies under the data
  // home.
  EXPECT_EQ(folder.string().rfind(data_home.path().string(), 0), 0u) << folder;

  const std::optional<std::filesystem::path> path = kq_log::P2pLogPathFor("../p2p.log");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, folder / "p2p.log");
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // The link's target is never created, so the refusal has to come from the link itself.
  std::filesystem::create_symlink(data_home.path() / "outside.log", folder / "link.log");
  EXPECT_FALSE(kq_log::P2pLogPathFor("link.log").has_value());
  unsetenv("XDG_DATA_HOME");
}

struct FormatCase {
  const char* format;
  // Length of the longest start without an unfinished conversion: "a%%%" gives 3, as the pair
  // stays and the single sign after it goes.
  size_t complete;
};

TEST(BoundedTextTest, IncompleteConversionAtTheEndIsFound) {
  const FormatCase cases[] = {
      {"abc", 3},     {"abc%", 3},     {"abc%-0", 3}, {"abc%5.2l", 3}, {"abc%lld", 7}, {"a%%", 3},
      {"a%%%", 3},    {"%1$", 0},      {"%1$s", 4},   {"%d%", 2},      {"x%*.*", 1},  {"x%s", 3},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(kq_log::CompleteFormatLength(c.format, std::char_traits<char>::length(c.format)), c.complete);
  }
}

// Each literal percent sign takes two characters. "ab%%" needs "ab%%%%", but 6 bytes hold 5
// characters and the zero; the fifth would be half a pair, so 4 remain.
TEST(BoundedTextTest, CutNeverSplitsADoubledPercentSignAndKeepsNothingAfterIt) {
  char buffer[6];
  kq_log::BoundedText text(buffer, sizeof buffer);
  text.AppendLiteral("ab%%");
  EXPECT_TRUE(text.cut());
  EXPECT_STREQ(text.c_str(), "ab%%");
  // One byte is still free here, yet a text that was cut takes nothing more.
  text.Append("x");
  EXPECT_STREQ(text.c_str(), "ab%%");
  kq_log::BoundedText shorter(buffer, 5);
  shorter.AppendLiteral("abc%");
  EXPECT_STREQ(shorter.c_str(), "abc");
}

}  // namespace
